/*
 * Steps emitters through a World with an AnimationModule attached and checks how many particles
 * exist, where they are and what play state the emitter reports. The emitters are built on
 * inactive objects, so their settings are in place before activation can start them. Time then
 * moves in steps of 0.1, except in the extreme-settings cases, which call Simulate directly to
 * choose their own step length. The table-driven tests reuse one World and destroy each case's
 * emitter before building the next.
 */
#include "engine/anim/ParticleSystem.h"

#include <gtest/gtest.h>

#include "engine/anim/AnimationModule.h"

namespace hv {
namespace {

class ParticleTest : public ::testing::Test {
 protected:
  // An emitter filled in while its object is inactive, then woken.
  ParticleSystem* Emitter(const std::function<void(ParticleSystem&)>& setup) {
    GameObject* go = world.CreateObject("Smoke");
    go->SetActive(false);
    auto* ps = go->AddComponent<ParticleSystem>();
    setup(*ps);
    // Waking the object starts an emitter whose playOnAwake is on, so every setting has to be
    // written before this line.
    go->SetActive(true);
    return ps;
  }
  // Turns seconds into whole steps of 0.1. Adding 0.5 before the cast rounds to the nearest step,
  // so a product that lands just under an integer loses none: Run(1.2) casts 12.5 and takes 12
  // steps.
  void Run(double seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 10 + 0.5); ++i) world.Step(0.1);
  }

  World world;
  // Built from world and declared after it, so it is also destroyed first.
  AnimationModule module{world};
};

TEST_F(ParticleTest, EmissionCountsFollowRateBurstAndCap) {
  struct Case {
    const char* name;
    float rate;
    int burst;
    int maxParticles;
    float lifetime;
    double run;
    int count;
  };
  // A rate of 10 over 1.0 s gives 10 particles. The burst of 7 is added once, as the run stays
  // inside the first 5 s cycle. At a rate of 50 the cap of 12 decides.
  const Case cases[] = {
      {"rate alone", 10, 0, 100, 5, 1.0, 10},
      {"rate plus burst", 10, 7, 100, 5, 1.0, 17},
      {"capped", 50, 0, 12, 5, 1.0, 12},
      {"old ones die", 10, 0, 100, 0.35f, 2.0, 4},  // ages 0, 0.1, 0.2 and 0.3 survive
      {"burst only", 0, 5, 100, 5, 0.5, 5},
  };
  for (const auto& c : cases) {
    auto* ps = Emitter([&](ParticleSystem& p) {
      p.rateOverTime = c.rate;
      p.burstCount = c.burst;
      p.maxParticles = c.maxParticles;
      // Equal ends of the range leave nothing to chance, so an exact count can be expected.
      p.lifetime = {c.lifetime, c.lifetime};
      p.duration = 5;
    });
    Run(c.run);
    EXPECT_EQ(ps->particleCount(), c.count) << c.name;
    world.Destroy(ps->gameObject());
    world.Step(0);
  }
}

TEST_F(ParticleTest, ExtremeSettingsFinishTheStepWithinTheParticleLimit) {
  // Settings scene data or code can reach: each step returns, and no more particles are
  // made than the engine's limit of 10000 (or the emitter's own cap below it).
  struct Case {
    const char* name;
    float duration;
    bool looping;
    float rate;
    int burst;
    int maxParticles;
    float step;
    int count;
  };
  // A step of 0.1 holds about 1e8 cycles of 1e-9, so the looping bursts must be cut off at the cap
  // of 100, while the same cycle run once gives its single burst of 3. Adding 1e-30 to a float
  // near 0.1 does not change it, so a loop that advanced by whole cycles would never get on.
  const Case cases[] = {
      {"cycle of a nanosecond", 1e-9f, true, 0, 1, 100, 0.1f, 100},
      {"cycle of a nanosecond, once", 1e-9f, false, 0, 3, 100, 0.1f, 3},
      {"cycle below float steps", 1e-30f, true, 5, 1, 50, 0.1f, 50},
      {"huge burst and cap", 5, true, 0, 2147483647, 2147483647, 0.1f, 10000},
      {"huge rate", 5, true, 1e30f, 0, 2147483647, 0.1f, 10000},
      {"huge step", 0.001f, true, 10, 1, 500, 1e30f, 500},
  };
  for (const auto& c : cases) {
    auto* ps = Emitter([&](ParticleSystem& p) {
      p.duration = c.duration;
      p.looping = c.looping;
      p.rateOverTime = c.rate;
      p.burstCount = c.burst;
      p.maxParticles = c.maxParticles;
      // Longer than even two steps of 1e30, so no particle dies and the count shows emission
      // alone.
      p.lifetime = {1e36f, 1e36f};
    });
    // The second step starts with the first one's particles in place, so the limit has to hold
    // across steps too.
    ps->Simulate(c.step);
    ps->Simulate(c.step);
    EXPECT_EQ(ps->particleCount(), c.count) << c.name;
    world.Destroy(ps->gameObject());
    world.Step(0);
  }
}

TEST_F(ParticleTest, LoopingBurstRepeatsEachCycle) {
  auto* ps = Emitter([](ParticleSystem& p) {
    p.rateOverTime = 0;
    p.burstCount = 4;
    p.duration = 0.5f;
    // Outlasts the run, so the first cycle's particles are still there at the end: 3 bursts of 4
    // make 12.
    p.lifetime = {10, 10};
  });
  Run(1.2);
  EXPECT_EQ(ps->particleCount(), 12);  // cycles starting at 0, 0.5 and 1.0
}

TEST_F(ParticleTest, NonLoopingSystemStopsPlayingWhenItsParticlesAreGone) {
  auto* ps = Emitter([](ParticleSystem& p) {
    p.looping = false;
    p.duration = 0.5f;
    p.rateOverTime = 10;
    p.lifetime = {0.3f, 0.3f};
  });
  // At 0.6 the 0.5 cycle is over, but particles made near its end have a lifetime of 0.3 and keep
  // the system playing. By 1.0 the last of them is gone.
  Run(0.6);
  EXPECT_FALSE(ps->isEmitting());
  EXPECT_TRUE(ps->isPlaying());
  EXPECT_GT(ps->particleCount(), 0);
  Run(0.4);
  EXPECT_EQ(ps->particleCount(), 0);
  EXPECT_FALSE(ps->isPlaying());
}

TEST_F(ParticleTest, StopEndsEmissionAndLetsParticlesDieOut) {
  auto* ps = Emitter([](ParticleSystem& p) {
    p.rateOverTime = 20;
    p.lifetime = {0.5f, 0.5f};
  });
  Run(0.5);
  ps->Stop();
  // After Stop the playing state ends at once, even with particles left, unlike a cycle that runs
  // out by itself.
  EXPECT_FALSE(ps->isPlaying());
  int left = ps->particleCount();
  EXPECT_GT(left, 0);
  Run(0.2);
  EXPECT_LT(ps->particleCount(), left);
  Run(0.4);
  EXPECT_EQ(ps->particleCount(), 0);
  ps->Play();
  // The restart makes 20 * 0.5 = 10 new particles, none old enough to have died.
  Run(0.5);
  EXPECT_EQ(ps->particleCount(), 10);
}

TEST_F(ParticleTest, PlayOnAwakeOffWaitsAndDeactivationClears) {
  auto* ps = Emitter([](ParticleSystem& p) { p.playOnAwake = false; });
  Run(1);
  EXPECT_FALSE(ps->isPlaying());
  EXPECT_EQ(ps->particleCount(), 0);
  ps->Play();
  Run(1);
  // This count rests on the component's default rate, burst and lifetime, since the setup changes
  // only playOnAwake.
  EXPECT_EQ(ps->particleCount(), 10);
  ps->gameObject()->SetActive(false);
  EXPECT_EQ(ps->particleCount(), 0);
  EXPECT_FALSE(ps->isPlaying());
}

TEST_F(ParticleTest, ParticlesMoveFallAndChangeColourOverTheirLife) {
  auto* ps = Emitter([](ParticleSystem& p) {
    p.rateOverTime = 0;
    p.burstCount = 1;
    p.spreadAngle = 0;  // straight up
    p.speed = {2, 2};
    p.lifetime = {1, 1};
    p.gravityModifier = 1;
    p.startColor = {1, 1, 1, 1};
    p.colorOverLifetime = {{1, 0, 0, 1}, {1, 0, 0, 0}};
  });
  ps->gameObject()->transform()->SetPosition({3, 1, 0});
  // Waking already started the emitter at its old position; clearing and playing again gives the
  // single burst a fresh start after the move.
  ps->Clear();
  ps->Play();
  world.Step(0.1);  // emitted at the emitter, not yet moved
  ASSERT_EQ(ps->particleCount(), 1);
  EXPECT_EQ(ps->particles()[0].position, Vector3(3, 1, 0));
  Run(0.5);
  const Particle& p = ps->particles()[0];
  EXPECT_NEAR(p.position.x, 3, 1e-5);
  // The bound allows 0.4 s of fall, one step less than the particle's age of 0.5, so it does not
  // depend on the exact order of work within a step.
  EXPECT_LT(p.velocity.y, 2 - 9.81f * 0.4f);  // gravity pulled it down
  // At age 0.5 of a lifetime of 1 the gradient is halfway from alpha 1 to 0.
  EXPECT_NEAR(p.color.a, 0.5f, 1e-4);
  EXPECT_EQ(p.color.g, 0);
}

TEST_F(ParticleTest, SameSeedSameParticles) {
  // Each call builds its own World and seeds it before the emitter exists, so the seed alone
  // separates two runs. The ranges for speed, size and lifetime are wide enough for different
  // random draws to show in the result.
  auto snapshot = [](uint64_t seed) {
    World w;
    AnimationModule m{w};
    w.random().Seed(seed);
    GameObject* go = w.CreateObject("Sparks");
    go->SetActive(false);
    auto* ps = go->AddComponent<ParticleSystem>();
    ps->speed = {1, 3};
    ps->size = {0.1f, 0.4f};
    ps->lifetime = {1, 2};
    ps->radius = 0.5f;
    go->SetActive(true);
    for (int i = 0; i < 10; ++i) w.Step(0.1);
    std::vector<float> out;
    for (const auto& p : ps->particles()) {
      out.push_back(p.position.x);
      out.push_back(p.velocity.y);
      out.push_back(p.size);
    }
    return out;
  };
  EXPECT_EQ(snapshot(7), snapshot(7));
  EXPECT_NE(snapshot(7), snapshot(8));
}

}  // namespace
}  // namespace hv
