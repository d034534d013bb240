// The loading screen under load: (1) the longest frame while a play scene loads behind it,
// each frame drawn at 1920x1080 in the software renderer as the window would; (2) the game's
// peak resident memory after two and after twenty switches between the heaviest play scenes
// through the loading screen (two runs of the game; a process's peak only grows, so the
// first run is the second's peak after its first two switches).

#include <SDL.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/PlaySceneBench.h"
#include "engine/Engine.h"
#include "engine/backend/sdl/SdlRenderer.h"
#include "engine/scene/SceneManager.h"
#include "shell/LoadingHandeler_TQ.h"

namespace {

// The play scenes with the most pictures, by build-order name.
const std::vector<std::string> kHeavy = {"6.Kitchen", "4.Bedroom", "8.Washroom", "12.Egypt"};

int IndexOf(hv::Engine& engine, const std::string& name) {
  const hv::BuildEntry* e = engine.scenes().buildOrder().ByName(name);
  return e ? e->index : -1;
}

void BM_LoadingScreenLongestFrame(benchmark::State& state) {
  SDL_Surface* surface =
      SDL_CreateRGBSurfaceWithFormat(0, 1920, 1080, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_Renderer* renderer = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
  if (!renderer) return state.SkipWithError(SDL_GetError());
  hv::Engine::Options options;
  options.headless = false;  // background loads run on their worker, as in the window
  hv::Engine engine(options);
  double longest = 0, first = 0;
  int frames = 0;
  for (auto _ : state) {
    hv::SdlRenderer drawer(renderer);
    hv::LoadErrors errors;
    hv::LoadingHandeler_TQ::SetNextTarget(IndexOf(engine, kHeavy[0]));
    errors = engine.scenes().LoadNow("Loading");
    if (!errors.ok()) return state.SkipWithError("no loading scene");
    // From the load's start until the bar is full: about 3.3 s of frames at 60 a second.
    for (int i = 0; i < 220; ++i) {
      auto t0 = std::chrono::steady_clock::now();
      engine.Frame(1.0 / 60.0);
      drawer.Draw(engine.world());
      double ms =
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
      // The first frame draws the loading screen's pictures for the first time; the load
      // runs behind the frames after it.
      if (i == 0)
        first = ms;
      else
        longest = std::max(longest, ms);
      ++frames;
    }
  }
  state.counters["first_frame_ms"] = first;
  state.counters["longest_later_frame_ms"] = longest;
  state.counters["frames"] = frames;
  SDL_DestroyRenderer(renderer);
  SDL_FreeSurface(surface);
}
BENCHMARK(BM_LoadingScreenLongestFrame)->Unit(benchmark::kMillisecond)->Iterations(1);

// A script that makes `switches` switches between the heavy scenes through the loading screen.
std::filesystem::path SwitchScript(int switches) {
  hv::Engine engine(hv::Engine::Options{});
  auto file =
      std::filesystem::temp_directory_path() /
      ("loading-switches-" + std::to_string(getpid()) + "-" + std::to_string(switches) + ".hvs");
  std::ofstream out(file);
  out << "setpref privacy 1\nscene 2.Selection\nframes 2\n";
  for (int i = 0; i < switches; ++i) {
    int index = IndexOf(engine, kHeavy[static_cast<size_t>(i) % kHeavy.size()]);
    out << "call Canvas/Container/Cards/BedroomButton LoadThroughLoading.Open " << index << "\n"
        << "frames 2\nwait 6.5\nclick Canvas/Loader\nframes 60\nscene 2.Selection\nframes 2\n";
  }
  return file;
}

void BM_LoadingScreenSwitchMemory(benchmark::State& state) {
  bool window = state.range(0) == 1;
  if (window && hvbench::InWindow().empty())
    return state.SkipWithError("xvfb-run is not installed");
  long peak[2] = {-1, -1};
  const int runs[2] = {2, 20};
  for (auto _ : state) {
    for (int r = 0; r < 2; ++r) {
      std::filesystem::path script = SwitchScript(runs[r]);
      peak[r] = hvbench::ScriptPeakMemoryKb(script.string(), window);
      std::error_code ec;
      std::filesystem::remove(script, ec);
    }
  }
  if (peak[0] < 0 || peak[1] < 0) return state.SkipWithError("the game did not play the switches");
  state.SetLabel(window ? "window" : "headless");
  state.counters["peak_after_2_MB"] = peak[0] / 1024.0;
  state.counters["peak_after_20_MB"] = peak[1] / 1024.0;
  state.counters["growth_MB"] = (peak[1] - peak[0]) / 1024.0;
}
BENCHMARK(BM_LoadingScreenSwitchMemory)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
