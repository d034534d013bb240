#pragma once
// What the play-scene benchmarks share: the game's peak memory read from a run of the game, and
// the four measurements of a set of play scenes (loading, a headless frame, a frame drawn at
// 1920x1080 by the software renderer, peak memory in a window), each taken with the scene's
// liveliest sequences started by the caller's `liven`.

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/backend/sdl/SdlRenderer.h"
#include "engine/scene/SceneManager.h"

namespace hvbench {

/// Runs the game on a command line and reads the peak resident memory it reports at exit;
/// -1 when it failed.
inline long PeakMemoryKb(const std::string& command) {
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return -1;
  char line[256];
  long kb = -1;
  while (fgets(line, sizeof line, pipe)) std::sscanf(line, "Peak memory: %ld kB", &kb);
  return pclose(pipe) == 0 ? kb : -1;
}

/// The start of a command line that runs the game in a window on a virtual display with the
/// software renderer; empty when xvfb-run is not installed.
inline std::string InWindow() {
  if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) return {};
  return "SDL_RENDER_DRIVER=software SDL_AUDIODRIVER=dummy xvfb-run -a -s '-screen 0 "
         "1920x1080x24' ";
}

/// Peak memory (kB) of the game playing `script` on a fresh data folder, headless or in a window
/// on a virtual display; -1 when it failed. The data folder is removed afterwards.
inline long ScriptPeakMemoryKb(const std::string& script, bool window) {
  std::string data = script + ".data";
  std::string game = std::string(HV_HARROWVALE) + " --print-peak-memory --data-dir " + data +
                     " --script " + script;
  std::string command = window ? InWindow() + game + " --window 1920x1080 --software 2>/dev/null"
                               : game + " --headless 2>/dev/null";
  long kb = PeakMemoryKb(command);
  std::error_code ec;
  std::filesystem::remove_all(data, ec);
  return kb;
}

/// Registers the four measurements for each of `scenes`.
inline bool RegisterPlaySceneBenchmarks(std::vector<std::string> scenes,
                                        std::function<void(hv::World&)> liven) {
  auto load = [](benchmark::State& state, hv::Engine& engine, const std::string& scene) {
    hv::LoadErrors errors = engine.scenes().LoadNow(scene);
    if (!errors.ok()) {
      state.SkipWithError(("cannot load " + scene).c_str());
      return false;
    }
    return true;
  };
  for (const std::string& scene : scenes) {
    benchmark::RegisterBenchmark(("BM_SceneLoad/" + scene).c_str(), [scene](
                                                                        benchmark::State& state) {
      hv::Engine engine(hv::Engine::Options{});
      for (auto _ : state) {
        hv::LoadErrors errors = engine.scenes().LoadNow(scene);
        if (!errors.ok()) return state.SkipWithError("cannot load the scene");
      }
    })->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("BM_SceneFrameHeadless/" + scene).c_str(),
                                 [scene, liven, load](benchmark::State& state) {
                                   hv::Engine engine(hv::Engine::Options{});
                                   if (!load(state, engine, scene)) return;
                                   for (int i = 0; i < 30; ++i) engine.Frame(1.0 / 60);
                                   liven(engine.world());
                                   for (int i = 0; i < 30; ++i) engine.Frame(1.0 / 60);
                                   for (auto _ : state) engine.Frame(1.0 / 60);
                                 })
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(("BM_SceneFrameDrawn/" + scene).c_str(),
                                 [scene, liven, load](benchmark::State& state) {
                                   hv::Engine engine(hv::Engine::Options{});
                                   if (!load(state, engine, scene)) return;
                                   SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(
                                       0, 1920, 1080, 32, SDL_PIXELFORMAT_ARGB8888);
                                   SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
                                   {
                                     hv::SdlRenderer drawer(renderer);
                                     auto frame = [&] {
                                       engine.Frame(1.0 / 60);
                                       drawer.Draw(engine.world());
                                     };
                                     for (int i = 0; i < 30; ++i) frame();
                                     liven(engine.world());
                                     for (int i = 0; i < 30; ++i) frame();
                                     for (auto _ : state) frame();
                                   }
                                   SDL_DestroyRenderer(renderer);
                                   SDL_FreeSurface(surface);
                                   state.counters["fps"] =
                                       benchmark::Counter(static_cast<double>(state.iterations()),
                                                          benchmark::Counter::kIsRate);
                                 })
        ->Unit(benchmark::kMillisecond);
    // The game in a window playing the scene for 600 frames.
    benchmark::RegisterBenchmark(("BM_ScenePeakMemoryInWindow/" + scene).c_str(),
                                 [scene](benchmark::State& state) {
                                   std::string window = InWindow();
                                   if (window.empty())
                                     return state.SkipWithError("xvfb-run is not installed");
                                   std::string command =
                                       window + std::string(HV_HARROWVALE) +
                                       " --print-peak-memory --scene '" + scene +
                                       "' --frames 600 --window 1920x1080 2>/dev/null";
                                   long kb = -1;
                                   for (auto _ : state) kb = PeakMemoryKb(command);
                                   if (kb < 0)
                                     return state.SkipWithError("the game did not run the scene");
                                   state.counters["peak_MB"] = static_cast<double>(kb) / 1024.0;
                                 })
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
  }
  return true;
}

}  // namespace hvbench
