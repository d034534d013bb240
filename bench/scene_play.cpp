// The busiest real scene: the scene of the build order with the most objects,
// played frame by frame with drawing (software renderer, 1920x1080 offscreen),
// and the game's peak resident memory while it plays that scene.

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/Engine.h"
#include "engine/backend/sdl/SdlRenderer.h"
#include "engine/scene/SceneManager.h"

namespace {

// The name of the build-order scene with the most objects.
std::string BusiestScene(hv::Engine& engine, size_t& objects) {
  std::string best;
  objects = 0;
  for (const auto& entry : engine.scenes().buildOrder().entries()) {
    hv::LoadErrors errors = engine.scenes().LoadNow(entry.name);
    if (!errors.ok()) continue;
    size_t n = engine.world().ObjectCount();
    if (n > objects) {
      objects = n;
      best = entry.name;
    }
  }
  return best;
}

void BM_BusiestSceneFrame(benchmark::State& state) {
  hv::Engine engine(hv::Engine::Options{});
  size_t objects = 0;
  std::string scene = BusiestScene(engine, objects);
  hv::LoadErrors errors;
  if (scene.empty() || !(errors = engine.scenes().LoadNow(scene)).ok())
    return state.SkipWithError("no scene could be loaded");
  SDL_Surface* surface =
      SDL_CreateRGBSurfaceWithFormat(0, 1920, 1080, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
  {
    hv::SdlRenderer drawer(renderer);
    for (int i = 0; i < 60; ++i) {  // let start-up sequences and tweens settle
      engine.Frame(1.0 / 60);
      drawer.Draw(engine.world());
    }
    for (auto _ : state) {
      engine.Frame(1.0 / 60);
      drawer.Draw(engine.world());
    }
  }
  SDL_DestroyRenderer(renderer);
  SDL_FreeSurface(surface);
  state.SetLabel(scene);
  state.counters["objects"] = static_cast<double>(objects);
  state.counters["fps"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BusiestSceneFrame)->Unit(benchmark::kMillisecond);

// Runs a command line of the game and reads the peak resident memory it reports at exit.
long PeakMemoryKb(const std::string& command) {
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return -1;
  char line[256];
  long kb = -1;
  while (fgets(line, sizeof line, pipe))
    if (std::sscanf(line, "Peak memory: %ld kB", &kb) == 1) break;
  while (fgets(line, sizeof line, pipe)) {
  }
  return pclose(pipe) == 0 ? kb : -1;
}

// The game playing the busiest scene for 600 frames: headless, and in a window on a virtual
// display with the software renderer (when xvfb-run is there).
void BM_GamePeakMemory(benchmark::State& state) {
  hv::Engine engine(hv::Engine::Options{});
  size_t objects = 0;
  std::string scene = BusiestScene(engine, objects);
  if (scene.empty()) return state.SkipWithError("no scene could be loaded");
  bool window = state.range(0) == 1;
  if (window && std::system("command -v xvfb-run >/dev/null 2>&1") != 0)
    return state.SkipWithError("xvfb-run is not installed");
  std::string game =
      std::string(HV_HARROWVALE) + " --print-peak-memory --scene '" + scene + "' --frames 600";
  std::string command =
      window ? "SDL_RENDER_DRIVER=software SDL_AUDIODRIVER=dummy xvfb-run -a -s '-screen 0 "
               "1920x1080x24' " +
                   game + " --window 1920x1080 2>/dev/null"
             : game + " --headless 2>/dev/null";
  long kb = -1;
  for (auto _ : state) kb = PeakMemoryKb(command);
  if (kb < 0) return state.SkipWithError("the game did not run the scene");
  state.SetLabel(scene + (window ? " (window)" : " (headless)"));
  state.counters["peak_MB"] = static_cast<double>(kb) / 1024.0;
}
BENCHMARK(BM_GamePeakMemory)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
