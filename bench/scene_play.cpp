// The busiest real scene: the scene of the build order with the most objects,
// played frame by frame with drawing (software renderer, 1920x1080 offscreen),
// and the game's peak resident memory while it plays that scene headless.

#include <SDL.h>
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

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
    std::vector<std::string> errors;
    if (!engine.scenes().LoadNow(entry.name, errors)) continue;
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
  std::vector<std::string> errors;
  if (scene.empty() || !engine.scenes().LoadNow(scene, errors))
    return state.SkipWithError("no scene could be loaded");
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 1920, 1080, 32, SDL_PIXELFORMAT_ARGB8888);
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

// Runs the game headless on the busiest scene for ten seconds of frames and reads its peak
// resident memory from the kernel.
void BM_GamePeakMemory(benchmark::State& state) {
  hv::Engine engine(hv::Engine::Options{});
  size_t objects = 0;
  std::string scene = BusiestScene(engine, objects);
  if (scene.empty()) return state.SkipWithError("no scene could be loaded");
  long peakKb = 0;
  for (auto _ : state) {
    pid_t pid = fork();
    if (pid == 0) {
      execl(HV_HARROWVALE, "harrowvale", "--headless", "--scene", scene.c_str(), "--frames",
            "600", static_cast<char*>(nullptr));
      _exit(127);
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
      return state.SkipWithError("the game did not run the scene");
    peakKb = usage.ru_maxrss;
  }
  state.SetLabel(scene);
  state.counters["peak_MB"] = static_cast<double>(peakKb) / 1024.0;
}
BENCHMARK(BM_GamePeakMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
