// One frame of a busy world: 1,000 objects with 3 updating components each,
// 100 running sequences and 100 running tweens; a quiet world of 1,000
// objects where only 100 components have an Update; and 300 objects whose
// animation clips move, turn and scale them every frame.

#include <benchmark/benchmark.h>

#include "engine/Engine.h"
#include "engine/anim/Animation.h"
#include "engine/anim/AnimationClip.h"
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

void BM_FrameAnimated(benchmark::State& state) {
  hv::Engine engine(hv::Engine::Options{});
  hv::World& world = engine.world();
  hv::AnimationClip clip;
  std::string err = hv::ParseAnimationClip(hv::json::parse(R"({"length": 2, "wrapMode": "Loop",
      "tracks": [
        {"property": "position", "keys": [{"time": 0, "value": [0, 0]}, {"time": 1, "value": [3, 1]},
                                          {"time": 2, "value": [0, 0]}]},
        {"property": "rotation", "keys": [{"time": 0, "value": 0}, {"time": 2, "value": 360}]},
        {"property": "scale", "keys": [{"time": 0, "value": [1, 1]}, {"time": 1, "value": [2, 2]},
                                       {"time": 2, "value": [1, 1]}]}]})"),
                                           clip)
                        .Joined();
  if (!err.empty()) {
    state.SkipWithError(err.c_str());
    return;
  }
  auto shared = std::make_shared<const hv::AnimationClip>(std::move(clip));
  std::vector<hv::GameObject*> animated;
  for (int i = 0; i < 300; ++i) {
    animated.push_back(world.CreateObject("Animated" + std::to_string(i)));
    auto* animation = animated.back()->AddComponent<hv::Animation>();
    animation->clip = shared;
    animation->Play();
  }
  engine.Frame(1.0 / 60);  // Start
  for (auto _ : state) engine.Frame(1.0 / 60);
  // How many the clips really moved: a clip that did not play would leave them at the origin.
  int moved = 0;
  for (hv::GameObject* go : animated) moved += go->transform()->localPosition().x != 0;
  state.counters["moved"] = moved;
  state.counters["objects"] = static_cast<double>(world.ObjectCount());
}
BENCHMARK(BM_FrameAnimated)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
