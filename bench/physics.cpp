// 2D physics cost: 500 dynamic boxes (half with a second, trigger collider) dropped on a
// ground, stepped through the engine and, for comparison, as the same bodies in a bare
// Box2D world; and the press ray cast among 500 colliders.
//
// Settle: the first 300 steps after the drop (bodies landing and piling up).
// Resting: 100 steps after those, when most bodies sleep.

#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <chrono>
#include <memory>

#include "engine/core/World.h"
#include "engine/physics/PhysicsWorld.h"

namespace {

constexpr int kBodies = 500;
constexpr int kColumns = 25;
constexpr float kSize = 0.5f;
constexpr float kSensorSize = 0.8f;
constexpr float kSpacing = 0.6f;
constexpr float kStep = 0.02f;
constexpr int kSettleSteps = 300;
constexpr int kRestingSteps = 100;

hv::Vector2 Slot(int i) {
  return {(i % kColumns - kColumns / 2) * kSpacing, 1.0f + (i / kColumns) * kSpacing};
}

// ---- through the engine

struct EngineScene {
  hv::World world;
  std::unique_ptr<hv::PhysicsWorld> physics = std::make_unique<hv::PhysicsWorld>(world);

  EngineScene() {
    hv::GameObject* ground = world.CreateObject("Ground");
    ground->AddComponent<hv::BoxCollider2D>()->size = {40, 1};
    for (int i = 0; i < kBodies; ++i) {
      hv::GameObject* go = world.CreateObject("Box");
      hv::Vector2 p = Slot(i);
      go->transform()->SetPosition({p.x, p.y, 0});
      go->AddComponent<hv::BoxCollider2D>()->size = {kSize, kSize};
      if (i % 2 == 0) {
        auto* sensor = go->AddComponent<hv::BoxCollider2D>();
        sensor->size = {kSensorSize, kSensorSize};
        sensor->isTrigger = true;
      }
      go->AddComponent<hv::Rigidbody2D>();
    }
  }
  void Steps(int n) {
    for (int i = 0; i < n; ++i) world.Step(kStep);  // one fixed step per frame
  }
};

// ---- the same bodies in bare Box2D

struct RawScene {
  b2World world{b2Vec2(0, -9.81f)};

  RawScene() {
    b2BodyDef groundDef;
    b2Body* ground = world.CreateBody(&groundDef);
    b2PolygonShape groundShape;
    groundShape.SetAsBox(20, 0.5f);
    ground->CreateFixture(&groundShape, 0);
    for (int i = 0; i < kBodies; ++i) {
      b2BodyDef def;
      def.type = b2_dynamicBody;
      hv::Vector2 p = Slot(i);
      def.position.Set(p.x, p.y);
      b2Body* body = world.CreateBody(&def);
      b2PolygonShape box;
      box.SetAsBox(kSize / 2, kSize / 2);
      b2FixtureDef fd;
      fd.shape = &box;
      fd.density = 1;
      fd.friction = 0.4f;
      body->CreateFixture(&fd);
      if (i % 2 == 0) {
        b2PolygonShape sensor;
        sensor.SetAsBox(kSensorSize / 2, kSensorSize / 2);
        b2FixtureDef sd;
        sd.shape = &sensor;
        sd.isSensor = true;
        body->CreateFixture(&sd);
      }
    }
  }
  void Steps(int n) {
    for (int i = 0; i < n; ++i) world.Step(kStep, 8, 3);
  }
};

// Runs setup untimed and then `steps` timed steps; reports the mean time of one step.
template <class Scene>
void TimeSteps(benchmark::State& state, int warmup, int steps) {
  double seconds = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto scene = std::make_unique<Scene>();
    scene->Steps(warmup);
    state.ResumeTiming();
    auto start = std::chrono::steady_clock::now();
    scene->Steps(steps);
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.PauseTiming();
    scene.reset();
    state.ResumeTiming();
  }
  state.counters["ms_per_step"] = seconds * 1e3 / (static_cast<double>(state.iterations()) * steps);
}

template <class Scene>
void Settle(benchmark::State& state) {
  TimeSteps<Scene>(state, 0, kSettleSteps);
}

template <class Scene>
void Resting(benchmark::State& state) {
  TimeSteps<Scene>(state, kSettleSteps, kRestingSteps);
}

void BM_SettleEngine(benchmark::State& state) {
  Settle<EngineScene>(state);
}
void BM_SettleRawBox2D(benchmark::State& state) {
  Settle<RawScene>(state);
}
void BM_RestingEngine(benchmark::State& state) {
  Resting<EngineScene>(state);
}
void BM_RestingRawBox2D(benchmark::State& state) {
  Resting<RawScene>(state);
}

BENCHMARK(BM_SettleEngine)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_SettleRawBox2D)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_RestingEngine)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_RestingRawBox2D)->Unit(benchmark::kMillisecond)->Iterations(5);

// The drag controller's press: a 0.7-unit ray from the pointer, triggers and colliders that
// contain the start included, among 500 colliders laid out on the screen.
void BM_PressRaycast(benchmark::State& state) {
  hv::World world;
  hv::PhysicsWorld physics(world);
  for (int i = 0; i < kBodies; ++i) {
    hv::GameObject* go = world.CreateObject("Item");
    go->transform()->SetPosition({(i % 25) * 0.7f - 8.4f, (i / 25) * 0.5f - 5.0f, 0});
    auto* c = go->AddComponent<hv::BoxCollider2D>();
    c->size = {0.9f, 0.9f};
    c->isTrigger = i % 3 == 0;
  }
  physics.SyncTransforms();
  int presses = 0;
  size_t hits = 0;
  for (auto _ : state) {
    hv::Vector2 p{(presses % 37) * 0.45f - 8.0f, (presses % 23) * 0.4f - 4.5f};
    auto found = physics.RaycastAll(p, p, 0.7f);
    hits += found.size();
    benchmark::DoNotOptimize(found.data());
    ++presses;
  }
  state.counters["hits_per_press"] =
      benchmark::Counter(static_cast<double>(hits) / std::max(presses, 1));
}
BENCHMARK(BM_PressRaycast)->Unit(benchmark::kMicrosecond);

// The same press in bare Box2D: the ray alone, all hits, no sync, sorting or inside test.
void BM_PressRaycastRawBox2D(benchmark::State& state) {
  b2World world(b2Vec2(0, -9.81f));
  for (int i = 0; i < kBodies; ++i) {
    b2BodyDef def;
    def.position.Set((i % 25) * 0.7f - 8.4f, (i / 25) * 0.5f - 5.0f);
    b2PolygonShape box;
    box.SetAsBox(0.45f, 0.45f);
    b2FixtureDef fd;
    fd.shape = &box;
    fd.isSensor = i % 3 == 0;
    world.CreateBody(&def)->CreateFixture(&fd);
  }
  struct All : b2RayCastCallback {
    int hits = 0;
    float ReportFixture(b2Fixture*, const b2Vec2&, const b2Vec2&, float) override {
      ++hits;
      return 1;
    }
  } all;
  int presses = 0;
  for (auto _ : state) {
    b2Vec2 p((presses % 37) * 0.45f - 8.0f, (presses % 23) * 0.4f - 4.5f);
    b2Vec2 d = p;
    d.Normalize();
    world.RayCast(&all, p, p + 0.7f * d);
    ++presses;
  }
  benchmark::DoNotOptimize(all.hits);
}
BENCHMARK(BM_PressRaycastRawBox2D)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
