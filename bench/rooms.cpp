// The washroom, the cafeteria and the nursery, each with its liveliest sequences running (bath
// tap and shower, a basin filling, the vacuum; the juicer spinning; a baby asleep under a
// blanket): one headless frame of play, one frame drawn at 1920x1080 by the software renderer,
// loading the scene, and the game's peak resident memory while it plays the scene.

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/backend/sdl/SdlRenderer.h"
#include "engine/scene/SceneManager.h"
#include "scenes/beds/BedCollider.h"
#include "scenes/cafeteria/Cafeteria.h"
#include "scenes/washroom/WashRoom.h"

namespace {

const char* const kRooms[] = {"8.Washroom", "9.Cafeteria", "18.Nursery"};

// Loads a room and starts what moves in it; false when the scene is missing.
bool Start(hv::Engine& engine, const std::string& room) {
  hv::LoadErrors errors = engine.scenes().LoadNow(room);
  if (!errors.ok()) return false;
  engine.Frame(1.0 / 60);
  hv::World& w = engine.world();
  if (auto* wash = w.FindObjectOfType<hv::WashRoom>()) {
    wash->TubTapClicked();
    wash->BasinTapClicked(1);
    wash->VacuumClicked();
  }
  if (auto* cafe = w.FindObjectOfType<hv::Cafeteria>()) cafe->JuicerBtnCliked();
  if (auto* beds = w.FindObjectOfType<hv::BedCollider>()) beds->BedTrigger("BabyGirl2", "Ghada2");
  return true;
}

void BM_RoomHeadlessFrame(benchmark::State& state) {
  std::string room = kRooms[state.range(0)];
  hv::Engine engine(hv::Engine::Options{});
  if (!Start(engine, room)) return state.SkipWithError("the room could not be loaded");
  for (auto _ : state) engine.Frame(1.0 / 60);
  state.SetLabel(room);
  state.counters["objects"] = static_cast<double>(engine.world().ObjectCount());
}
BENCHMARK(BM_RoomHeadlessFrame)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

void BM_RoomDrawnFrame(benchmark::State& state) {
  std::string room = kRooms[state.range(0)];
  hv::Engine engine(hv::Engine::Options{});
  if (!Start(engine, room)) return state.SkipWithError("the room could not be loaded");
  SDL_Surface* surface =
      SDL_CreateRGBSurfaceWithFormat(0, 1920, 1080, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
  {
    hv::SdlRenderer drawer(renderer);
    for (int i = 0; i < 30; ++i) {  // pictures scaled once, caches warm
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
  state.SetLabel(room);
  state.counters["fps"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RoomDrawnFrame)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

void BM_RoomLoad(benchmark::State& state) {
  std::string room = kRooms[state.range(0)];
  hv::Engine engine(hv::Engine::Options{});
  hv::LoadErrors errors;
  for (auto _ : state) {
    errors = engine.scenes().LoadNow(room);
    if (!errors.ok()) return state.SkipWithError("load failed");
    engine.Frame(1.0 / 60);  // the first frame wakes and starts every object
  }
  state.SetLabel(room);
}
BENCHMARK(BM_RoomLoad)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// The game playing the room for 600 frames in a window on a virtual display with the software
// renderer, and the peak resident memory it reports at exit.
void BM_RoomPeakMemoryInWindow(benchmark::State& state) {
  std::string room = kRooms[state.range(0)];
  if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0)
    return state.SkipWithError("xvfb-run is not installed");
  std::string command =
      "SDL_RENDER_DRIVER=software SDL_AUDIODRIVER=dummy xvfb-run -a -s '-screen 0 1920x1080x24' " +
      std::string(HV_HARROWVALE) + " --print-peak-memory --scene '" + room +
      "' --frames 600 --window 1920x1080 2>/dev/null";
  long kb = -1;
  for (auto _ : state) {
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) break;
    char line[256];
    while (fgets(line, sizeof line, pipe)) std::sscanf(line, "Peak memory: %ld kB", &kb);
    if (pclose(pipe) != 0) kb = -1;
  }
  if (kb < 0) return state.SkipWithError("the game did not run the room");
  state.SetLabel(room);
  state.counters["peak_MB"] = static_cast<double>(kb) / 1024.0;
}
BENCHMARK(BM_RoomPeakMemoryInWindow)
    ->DenseRange(0, 2)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
