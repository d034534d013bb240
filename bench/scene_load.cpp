// Loading a scene file of 2,000 objects: parse, build, resolve references, activate.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/Engine.h"
#include "engine/core/Registry.h"
#include "engine/scene/SceneManager.h"

namespace {

// 100 rooms of 19 objects: camera-free props with sprites and references to siblings.
std::string MakeScene() {
  nlohmann::json objects = nlohmann::json::array();
  for (int room = 0; room < 100; ++room) {
    nlohmann::json children = nlohmann::json::array();
    // With the room object itself, 19 children make 20 objects per room, so 100 rooms give the
    // 2,000 objects.
    for (int i = 0; i < 19; ++i) {
      children.push_back(
          {{"name", "Prop" + std::to_string(i)},
           {"tag", i % 2 ? "PickAbleItems" : "Untagged"},
           {"position", {i * 0.5, room * 0.1, 0}},
           {"scale", {1, 1, 1}},
           {"components",
            {{{"type", "SpriteRenderer"}, {"sortingOrder", i}, {"color", {1, 1, 1, 1}}}}}});
    }
    std::string name = "Room" + std::to_string(room);
    objects.push_back({{"name", name},
                       {"components", {{{"type", "Canvas"}, {"sortingOrder", room}}}},
                       {"children", children}});
  }
  // An indent of 1 puts values on separate lines, so the file size and parse time include that
  // whitespace.
  return nlohmann::json{{"objects", objects}}.dump(1);
}

void BM_LoadScene(benchmark::State& state) {
  // mkdtemp overwrites the X's in place, so this must be a writable string, and it names the real
  // folder only after the call succeeds.
  std::string pattern = (std::filesystem::temp_directory_path() / "hv-bench-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) {
    state.SkipWithError("mkdtemp failed");
    return;
  }
  std::filesystem::path dir = pattern;
  std::filesystem::path file = dir / "big.json";
  // The temporary stream closes at the end of this statement, which flushes the whole file before
  // LoadNow reads it.
  std::ofstream(file) << MakeScene();
  hv::Engine engine(hv::Engine::Options{});
  hv::LoadErrors errors;
  for (auto _ : state) {
    errors = engine.scenes().LoadNow(file.string());
    if (!errors.ok()) {
      // A failure without messages gets a fixed text, since front() needs a non-empty list.
      // Breaking instead of returning lets the folder removal below still run.
      state.SkipWithError(errors.empty() ? "load failed" : errors.front().c_str());
      break;
    }
  }
  state.counters["objects"] = static_cast<double>(engine.world().ObjectCount());
  // The size has to be read before remove_all deletes the file.
  state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(file));
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_LoadScene)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
