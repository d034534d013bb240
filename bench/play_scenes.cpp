// The Egypt, eating, reception and rooftop scenes: loading time, one headless frame of play, one
// frame of play drawn at 1920x1080 by the software renderer, and the game's peak resident memory
// while it plays each scene. Frames are measured with the scene's liveliest sequences running
// (coffins open, dancers dancing; lamps, radio, globe, printer and clock going; swings and shower
// on; forty bites in the cake).

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/Engine.h"
#include "engine/backend/sdl/SdlRenderer.h"
#include "engine/scene/SceneManager.h"
#include "scenes/eating/EatingScene.h"
#include "scenes/egypt/Egypt.h"
#include "scenes/reception/ReceptionScene.h"
#include "scenes/rooftop/RoofTopScene.h"

namespace {

const char* const kScenes[] = {"12.Egypt", "15.Eating", "3.Reception", "2.RoofTop"};

const char* SceneOf(const benchmark::State& state) {
  return kScenes[static_cast<size_t>(state.range(0))];
}

// Starts what moves in the scene, as a child tapping everything would.
void Liven(hv::World& w) {
  if (auto* e = w.FindObjectOfType<hv::Egypt>()) {
    for (int i = 0; i < 3; ++i) e->TabootClicked(i);
    e->DancingChar(0);
    e->DancingChar(1);
    e->HandCharacter();
  }
  if (auto* r = w.FindObjectOfType<hv::ReceptionScene>()) {
    r->LampClicked(0);
    r->LampClicked(1);
    r->WallPotraitClicked();
    r->RadioClicked();
    r->GlobClicked();
    r->TelePhoneClicked();
    r->PrinterClick();
  }
  if (auto* roof = w.FindObjectOfType<hv::RoofTopScene>()) {
    roof->ToySwingClicked(0);
    roof->ToySwingClicked(1);
    if (auto* doors = w.FindObjectOfType<hv::Door>()) doors->DoorClicked(2);
    roof->ShowerClicked();
  }
  for (hv::WallClock* clock : w.FindObjectsOfType<hv::WallClock>()) clock->StartClock();
  if (auto* plate = w.FindObjectOfType<hv::FinalScene>()) {
    for (int i = 0; i < 40; ++i)
      plate->AddMask(-2.2f + 0.11f * static_cast<float>(i), -0.3f - 0.035f * static_cast<float>(i));
  }
}

void Load(benchmark::State& state, hv::Engine& engine) {
  std::vector<std::string> errors;
  if (!engine.scenes().LoadNow(SceneOf(state), errors))
    state.SkipWithError(("cannot load " + std::string(SceneOf(state))).c_str());
}

void BM_SceneLoad(benchmark::State& state) {
  hv::Engine engine(hv::Engine::Options{});
  for (auto _ : state) {
    std::vector<std::string> errors;
    if (!engine.scenes().LoadNow(SceneOf(state), errors))
      return state.SkipWithError("cannot load the scene");
  }
  state.SetLabel(SceneOf(state));
}
BENCHMARK(BM_SceneLoad)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

void BM_SceneFrameHeadless(benchmark::State& state) {
  hv::Engine engine(hv::Engine::Options{});
  Load(state, engine);
  for (int i = 0; i < 30; ++i) engine.Frame(1.0 / 60);
  Liven(engine.world());
  for (int i = 0; i < 30; ++i) engine.Frame(1.0 / 60);
  for (auto _ : state) engine.Frame(1.0 / 60);
  state.SetLabel(SceneOf(state));
}
BENCHMARK(BM_SceneFrameHeadless)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

void BM_SceneFrameDrawn(benchmark::State& state) {
  hv::Engine engine(hv::Engine::Options{});
  Load(state, engine);
  SDL_Surface* surface =
      SDL_CreateRGBSurfaceWithFormat(0, 1920, 1080, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
  {
    hv::SdlRenderer drawer(renderer);
    for (int i = 0; i < 30; ++i) {
      engine.Frame(1.0 / 60);
      drawer.Draw(engine.world());
    }
    Liven(engine.world());
    for (int i = 0; i < 30; ++i) {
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
  state.SetLabel(SceneOf(state));
  state.counters["fps"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SceneFrameDrawn)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

// Runs the game on a command line and reads the peak resident memory it reports at exit.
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

// The game in a window on a virtual display (software renderer) playing the scene for 600
// frames, when xvfb-run is there.
void BM_ScenePeakMemoryInWindow(benchmark::State& state) {
  if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0)
    return state.SkipWithError("xvfb-run is not installed");
  std::string command =
      "SDL_RENDER_DRIVER=software SDL_AUDIODRIVER=dummy xvfb-run -a -s '-screen 0 1920x1080x24' " +
      std::string(HV_HARROWVALE) + " --print-peak-memory --scene '" + SceneOf(state) +
      "' --frames 600 --window 1920x1080 2>/dev/null";
  long kb = -1;
  for (auto _ : state) kb = PeakMemoryKb(command);
  if (kb < 0) return state.SkipWithError("the game did not run the scene");
  state.SetLabel(SceneOf(state));
  state.counters["peak_MB"] = static_cast<double>(kb) / 1024.0;
}
BENCHMARK(BM_ScenePeakMemoryInWindow)
    ->DenseRange(0, 3)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
