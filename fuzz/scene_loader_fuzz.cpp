// libFuzzer target: bytes taken as a scene file and loaded the way the game loads one (read,
// parsed, built through the registry, activated); a file that loads is then played for a few
// frames. Whatever the bytes, the result must be a located error or a running scene, never a
// crash, a hang or a sanitizer report.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "engine/Engine.h"
#include "engine/scene/SceneManager.h"

namespace {

struct Harness {
  std::filesystem::path folder;
  std::unique_ptr<hv::Engine> engine;

  Harness() {
    folder = std::filesystem::temp_directory_path() /
             ("harrowvale-fuzz-" + std::to_string(static_cast<long>(getpid())));
    std::filesystem::create_directories(folder / "data");
    hv::Engine::Options options;
    options.dataDir = folder / "data";
    options.assetSource = hv::Engine::DefaultAssetSource();
    options.assetBuilt = hv::Engine::DefaultAssetBuilt();
    options.offline = true;
    engine = std::make_unique<hv::Engine>(options);
  }
  ~Harness() {
    engine.reset();
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Harness harness;
  // Through a file, so the reading and the parsing are the game's own too.
  const std::filesystem::path file = harness.folder / "input.json";
  {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  hv::LoadErrors errors = harness.engine->scenes().LoadNow(file.string());
  if (errors.ok())
    for (int i = 0; i < 3; ++i) harness.engine->Frame(1.0 / 60.0);
  return 0;
}
