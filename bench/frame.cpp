// One frame of a busy world: 1,000 objects with 3 updating components each,
// 100 running sequences and 100 running tweens; and a quiet world of 1,000
// objects where only 100 components have an Update.

#include <benchmark/benchmark.h>

#include "engine/Engine.h"
#include "engine/tween/Tween.h"

namespace {

// Small per-frame work, as game components do: read time, move a little.
class Bob : public hv::Component {
 public:
  void Update() override {
    phase += time().deltaTime;
    if (phase > 1) phase -= 1;
  }
  float phase = 0;
};

class Spin : public hv::Component {
 public:
  void Update() override {
    hv::Transform* t = transform();
    t->SetLocalEulerAngles({0, 0, t->localEulerAngles().z + 10 * time().deltaTime});
  }
};

class Counter : public hv::Component {
 public:
  void Update() override { ++frames; }
  long frames = 0;
};

class Blinker : public hv::Component {
 public:
  hv::Sequence Blink() {
    for (;;) {
      co_await hv::WaitForSeconds(0.1);
      ++blinks;
    }
  }
  int blinks = 0;
};

void BM_Frame(benchmark::State& state) {
  hv::Engine engine(hv::Engine::Options{});
  hv::World& world = engine.world();
  hv::TweenManager& tweens = hv::TweenManager::Of(world);
  for (int i = 0; i < 1000; ++i) {
    hv::GameObject* go = world.CreateObject("Object" + std::to_string(i));
    go->AddComponent<Bob>();
    go->AddComponent<Spin>();
    go->AddComponent<Counter>();
    if (i < 100) {
      auto* b = go->AddComponent<Blinker>();
      b->StartSequence(b->Blink());
      tweens.Move(go, {static_cast<float>(i), 5, 0}, 2.0f).SetLoops(-1, hv::LoopType::PingPong);
    }
  }
  engine.Frame(1.0 / 60);  // Start
  for (auto _ : state) engine.Frame(1.0 / 60);
  state.counters["objects"] = static_cast<double>(world.ObjectCount());
  state.counters["sequences"] = static_cast<double>(world.RunningSequences());
  state.counters["tweens"] = static_cast<double>(tweens.Count());
}
BENCHMARK(BM_Frame)->Unit(benchmark::kMillisecond);

// Holds data only, as most scene components do (sprites, colliders, markers).
class Marker : public hv::Component {
 public:
  int value = 0;
};

void BM_FrameFewUpdates(benchmark::State& state) {
  hv::Engine engine(hv::Engine::Options{});
  hv::World& world = engine.world();
  for (int i = 0; i < 1000; ++i) {
    hv::GameObject* go = world.CreateObject("Object" + std::to_string(i));
    go->AddComponent<Marker>();
    go->AddComponent<Marker>();
    if (i % 10 == 0) go->AddComponent<Counter>();
  }
  engine.Frame(1.0 / 60);  // Start
  for (auto _ : state) engine.Frame(1.0 / 60);
  state.counters["objects"] = static_cast<double>(world.ObjectCount());
}
BENCHMARK(BM_FrameFewUpdates)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
