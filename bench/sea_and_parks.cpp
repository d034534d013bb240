// The dino park, beach, snow park, underwater and surfing scenes: loading time, one headless frame
// of play, one frame of play drawn at 1920x1080 by the software renderer, and the game's peak
// resident memory while it plays each scene. Frames are measured with the scene's liveliest
// sequences running (volcano erupting, dragons hatched; night falling, coconuts dropping, ball in
// the air; snow falling from every tree, penguins waving and skating; the puffer deflating and the
// rod casting; the little fish hopping and the sea fish leaping on its own).

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/Engine.h"
#include "engine/backend/sdl/SdlRenderer.h"
#include "engine/scene/SceneManager.h"
#include "scenes/beach/BeachScene.h"
#include "scenes/dinopark/DinoPark.h"
#include "scenes/snowpark/SnowPark.h"
#include "scenes/underwater/UnderWater.h"

namespace {

const char* const kScenes[] = {"13.DinoPark", "10.Beach", "16.SnowPark", "19.UnderWater",
                               "20.Surfing"};

const char* SceneOf(const benchmark::State& state) {
  return kScenes[static_cast<size_t>(state.range(0))];
}

// Starts the liveliest sequences of each scene, as a child tapping everything would.
void Liven(hv::World& w) {
  if (auto* d = w.FindObjectOfType<hv::DinoPark>()) {
    d->ValcanoClicked();
    d->ValcanoClicked();  // erupting, lava flying
    for (int i = 0; i < 3; ++i)
      for (int tap = 0; tap < 3; ++tap) d->EggClicked(i);  // three dragons out
    d->SandSkeltonClicked();
  }
  if (auto* b = w.FindObjectOfType<hv::BeachScene>()) {
    b->VallyBallClicked();
    b->SunClicked();
    b->CocoTreeClicked(0);
    b->CocoTreeClicked(1);
    b->WormClicked(0);
    b->WormClicked(1);
    b->SandBucketClicked();
    b->SandBucketClicked();
  }
  if (auto* s = w.FindObjectOfType<hv::SnowPark>()) {
    for (int i = 0; i < 3; ++i) s->TreeClicked(i);
    s->WavePenguinHand(0);
    s->WavePenguinHand(1);
    s->SnowManClicked();
    s->PlayIceSkateAnim();
  }
  if (auto* u = w.FindObjectOfType<hv::UnderWater>()) u->FishFatClicked();
  if (auto* rod = w.FindObjectOfType<hv::FishingRodController>()) rod->FishingRodClicked();
  if (auto* surf = w.FindObjectOfType<hv::SurfingScene>()) surf->SmallFishClicked();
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
BENCHMARK(BM_SceneLoad)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

void BM_SceneFrameHeadless(benchmark::State& state) {
  hv::Engine engine(hv::Engine::Options{});
  Load(state, engine);
  for (int i = 0; i < 30; ++i) engine.Frame(1.0 / 60);
  Liven(engine.world());
  for (int i = 0; i < 30; ++i) engine.Frame(1.0 / 60);
  for (auto _ : state) engine.Frame(1.0 / 60);
  state.SetLabel(SceneOf(state));
}
BENCHMARK(BM_SceneFrameHeadless)->DenseRange(0, 4)->Unit(benchmark::kMicrosecond);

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
BENCHMARK(BM_SceneFrameDrawn)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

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
    ->DenseRange(0, 4)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
