// The game's peak resident memory after visiting every scene of the build order in turn,
// headless and in a window on a virtual display with the software renderer (when xvfb-run
// is there). Pictures and sounds that no loaded scene uses are let go at each scene change,
// so the peak should stay near that of the largest single scene.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/PlaySceneBench.h"
#include "engine/Engine.h"
#include "engine/scene/SceneManager.h"

namespace {

// A scenario script that loads every build-order scene by index and plays a second of each.
std::filesystem::path VisitEveryScene(int& scenes) {
  hv::Engine engine(hv::Engine::Options{});
  auto file =
      std::filesystem::temp_directory_path() / ("every-scene-" + std::to_string(getpid()) + ".hvs");
  std::ofstream out(file);
  out << "setpref privacy 1\n";
  scenes = 0;
  for (const auto& entry : engine.scenes().buildOrder().entries()) {
    if (entry.file.empty()) continue;
    out << "scene " << entry.index << "\nframes 60\n";
    ++scenes;
  }
  return file;
}

void BM_EverySceneVisitedPeakMemory(benchmark::State& state) {
  bool window = state.range(0) == 1;
  if (window && hvbench::InWindow().empty())
    return state.SkipWithError("xvfb-run is not installed");
  int scenes = 0;
  std::filesystem::path script = VisitEveryScene(scenes);
  long kb = -1;
  for (auto _ : state) kb = hvbench::ScriptPeakMemoryKb(script.string(), window);
  std::error_code ec;
  std::filesystem::remove(script, ec);
  if (kb < 0) return state.SkipWithError("the game did not play every scene");
  state.SetLabel(std::to_string(scenes) + " scenes" + (window ? " (window)" : " (headless)"));
  state.counters["peak_MB"] = static_cast<double>(kb) / 1024.0;
}
BENCHMARK(BM_EverySceneVisitedPeakMemory)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
