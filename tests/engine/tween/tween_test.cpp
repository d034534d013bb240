// Tween module: end values, timing, loops, control per object and safety.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/World.h"
#include "engine/tween/Tween.h"

namespace hv {
namespace {

// Frames of 1/8 s, exact in binary, so times add up without rounding.
constexpr double kFrame = 0.125;

// Runs tweens in a bare World without an Engine. Stepping the world is enough to advance them, so
// no test calls the manager's update itself.
class TweenTest : public ::testing::Test {
 protected:
  void Frames(int n) {
    for (int i = 0; i < n; ++i) world.Step(kFrame);
  }
  // Rounds to whole frames, so 0.5 s is 4 frames; times used with it should be multiples of 1/8 s.
  void Seconds(double s) { Frames(static_cast<int>(std::lround(s / kFrame))); }
  GameObject* Object(const char* name, Vector3 position = {}) {
    GameObject* go = world.CreateObject(name);
    go->transform()->SetLocalPosition(position);
    return go;
  }

  // Declared before the manager, which is built from it, so the world also outlives the manager at
  // teardown.
  World world;
  TweenManager tweens{world};
};

// From these to kTo, from + (to - from) * 1 misses `to` in float.
constexpr Vector3 kFrom{1000.3f, -2000.7f, 3000.9f};
constexpr Vector3 kTo{0.7f, -1.3f, 2.9f};

// One tween kind: start returns the handle so that the test can chain settings, and check looks at
// the object after the end. A name beginning with Local makes the test put the object under the
// transformed parent.
struct EndCase {
  const char* name;
  std::function<Tween(TweenManager&, GameObject*)> start;
  std::function<void(GameObject*)> check;
};

Vector3 Pos(GameObject* go) {
  return go->transform()->position();
}
Vector3 Local(GameObject* go) {
  return go->transform()->localPosition();
}

TEST_F(TweenTest, EveryKindEndsExactlyOnItsTarget) {
  const EndCase cases[] = {
      {"Move", [](TweenManager& t, GameObject* go) { return t.Move(go, kTo, 0.5f); },
       [](GameObject* go) { EXPECT_EQ(Pos(go), kTo); }},
      {"MoveX", [](TweenManager& t, GameObject* go) { return t.MoveX(go, kTo.x, 0.5f); },
       [](GameObject* go) {
         // A tween of one axis must leave the other two at their starting values, to the last bit.
         EXPECT_EQ(Pos(go), (Vector3{kTo.x, kFrom.y, kFrom.z}));
       }},
      {"MoveY", [](TweenManager& t, GameObject* go) { return t.MoveY(go, kTo.y, 0.5f); },
       [](GameObject* go) {
         EXPECT_EQ(Pos(go), (Vector3{kFrom.x, kTo.y, kFrom.z}));
       }},
      {"MoveZ", [](TweenManager& t, GameObject* go) { return t.MoveZ(go, kTo.z, 0.5f); },
       [](GameObject* go) {
         EXPECT_EQ(Pos(go), (Vector3{kFrom.x, kFrom.y, kTo.z}));
       }},
      {"LocalMove", [](TweenManager& t, GameObject* go) { return t.LocalMove(go, kTo, 0.5f); },
       [](GameObject* go) { EXPECT_EQ(Local(go), kTo); }},
      {"LocalMoveX", [](TweenManager& t, GameObject* go) { return t.LocalMoveX(go, kTo.x, 0.5f); },
       [](GameObject* go) {
         EXPECT_EQ(Local(go), (Vector3{kTo.x, kFrom.y, kFrom.z}));
       }},
      {"LocalMoveY", [](TweenManager& t, GameObject* go) { return t.LocalMoveY(go, kTo.y, 0.5f); },
       [](GameObject* go) {
         EXPECT_EQ(Local(go), (Vector3{kFrom.x, kTo.y, kFrom.z}));
       }},
      {"Scale", [](TweenManager& t, GameObject* go) { return t.Scale(go, kTo, 0.5f); },
       [](GameObject* go) { EXPECT_EQ(go->transform()->localScale(), kTo); }},
      {"ScaleUniform", [](TweenManager& t, GameObject* go) { return t.Scale(go, 1.4f, 0.5f); },
       [](GameObject* go) {
         EXPECT_EQ(go->transform()->localScale(), (Vector3{1.4f, 1.4f, 1.4f}));
       }},
      {"ScaleY", [](TweenManager& t, GameObject* go) { return t.ScaleY(go, 0.3f, 0.5f); },
       [](GameObject* go) {
         EXPECT_EQ(go->transform()->localScale(), (Vector3{kFrom.x, 0.3f, kFrom.z}));
       }},
      {"Rotate",
       [](TweenManager& t, GameObject* go) {
         return t.Rotate(go, {10.1f, 20.2f, 150.3f}, 0.5f);
       },
       [](GameObject* go) {
         EXPECT_EQ(go->transform()->localEulerAngles(), (Vector3{10.1f, 20.2f, 150.3f}));
       }},
      {"RotateZ", [](TweenManager& t, GameObject* go) { return t.RotateZ(go, 150.7f, 0.5f); },
       [](GameObject* go) {
         // The untouched angles are expected back as they were set, so 1000.3 degrees is not
         // wrapped into one turn.
         EXPECT_EQ(go->transform()->localEulerAngles(), (Vector3{kFrom.x, kFrom.y, 150.7f}));
       }},
      {"Jump", [](TweenManager& t, GameObject* go) { return t.Jump(go, kTo, 2.5f, 0.5f); },
       [](GameObject* go) { EXPECT_EQ(Pos(go), kTo); }},
      {"LocalJump",
       [](TweenManager& t, GameObject* go) { return t.LocalJump(go, kTo, 150, 0.5f, 3); },
       [](GameObject* go) { EXPECT_EQ(Local(go), kTo); }},
      {"Path",
       [](TweenManager& t, GameObject* go) {
         // The path has to finish on its last point exactly, whatever rounding the leg lengths
         // bring.
         return t.Path(go, {{1.1f, 0, 0}, {2.3f, 4.7f, 0}, kTo}, 0.5f);
       },
       [](GameObject* go) { EXPECT_EQ(Pos(go), kTo); }},
      {"LocalPath",
       [](TweenManager& t, GameObject* go) {
         return t.LocalPath(go, {{1.1f, 0, 0}, kTo}, 0.5f);
       },
       [](GameObject* go) { EXPECT_EQ(Local(go), kTo); }},
  };
  // A parent that is moved, turned and scaled makes local and world differ.
  GameObject* parent = Object("Parent", {3, -2, 0});
  // With this parent, a local tween that wrote world values, or the reverse, would miss its target
  // clearly.
  parent->transform()->SetLocalEulerAngles({0, 0, 30});
  parent->transform()->SetLocalScale({2, 2, 1});
  for (const EndCase& c : cases) {
    SCOPED_TRACE(c.name);
    bool local = std::string(c.name).starts_with("Local");
    GameObject* go = Object(c.name);
    // Passing false keeps the local values instead of the world pose; the local start is then set
    // below, in the parent's space.
    if (local) go->transform()->SetParent(parent->transform(), false);
    go->transform()->SetLocalPosition(kFrom);
    if (!local) go->transform()->SetPosition(kFrom);
    go->transform()->SetLocalScale(kFrom);
    go->transform()->SetLocalEulerAngles(kFrom);
    bool completed = false;
    c.start(tweens, go).SetEase(Ease::InOutSine).SetOnComplete([&] { completed = true; });
    // 0.5 s is four frames: after three the tween must still run, and the fourth must both place
    // the value and call the callback.
    Frames(3);
    EXPECT_TRUE(tweens.IsTweening(go));
    EXPECT_FALSE(completed);
    Frames(1);
    EXPECT_TRUE(completed);
    EXPECT_FALSE(tweens.IsTweening(go));
    if (!local) {
      // World tweens on a root object: world and local agree exactly.
      go->transform()->SetParent(nullptr, true);
    }
    c.check(go);
  }
  // Finished tweens leave the manager, so nothing piles up over the cases.
  EXPECT_EQ(tweens.Count(), 0u);
}

TEST_F(TweenTest, ValueTweenDrivesAFloatFromItsCurrentValue) {
  GameObject* go = Object("Fill");
  float fill = 0.2f;
  std::vector<float> seen;
  // The getter supplies the start value 0.2, so halfway the linear tween is at 0.2 + 0.7 * 0.5 =
  // 0.55.
  tweens
      .Value(
          go, [&] { return fill; },
          [&](float v) {
            fill = v;
            seen.push_back(v);
          },
          0.9f, 1.0f)
      .SetEase(Ease::Linear);
  Seconds(0.5);
  EXPECT_NEAR(fill, 0.55f, 1e-6);
  Seconds(0.5);
  EXPECT_EQ(fill, 0.9f);
  // One setter call per frame, 8 in 1 s, with the last one delivering the exact end value.
  EXPECT_EQ(seen.size(), 8u);
  Seconds(1);
  EXPECT_EQ(seen.size(), 8u) << "setter called after the end";
}

TEST_F(TweenTest, MidwayValuesFollowTheCurve) {
  GameObject* mover = Object("Mover");
  GameObject* jumper = Object("Jumper", {2, 1, 0});
  GameObject* walker = Object("Walker");
  tweens.Move(mover, {4, 8, 0}, 1.0f);  // default ease: easeOutQuad
  tweens.Jump(jumper, {6, 1, 0}, 3.0f, 1.0f).SetEase(Ease::Linear);
  // 1 + 3 units long; even speed puts the halfway point on the second leg.
  tweens.Path(walker, {{0, 0, 0}, {1, 0, 0}, {1, 3, 0}}, 1.0f).SetEase(Ease::Linear);
  Seconds(0.5);
  // easeOutQuad at 0.5 is 0.5 * (2 - 0.5) = 0.75, so the mover has covered three quarters of the
  // way.
  EXPECT_NEAR(Pos(mover).x, 4 * 0.75f, 1e-5);
  EXPECT_NEAR(Pos(mover).y, 8 * 0.75f, 1e-5);
  EXPECT_NEAR(Pos(jumper).x, 4.0f, 1e-5);
  EXPECT_NEAR(Pos(jumper).y, 1.0f + 3.0f, 1e-5);  // top of the arc
  // Half of the 4 units is 2: the first leg uses 1, and the other carries the walker 1 unit up the
  // second.
  EXPECT_NEAR(Pos(walker).x, 1.0f, 1e-5);
  EXPECT_NEAR(Pos(walker).y, 1.0f, 1e-5);
  Seconds(0.25);
  // The arc is a parabola, 4t(1 - t) of the height: at t = 0.75 that is 4 * 0.75 * 0.25 = 0.75.
  EXPECT_NEAR(Pos(jumper).y, 1.0f + 3.0f * 0.75f, 1e-5);
}

TEST_F(TweenTest, DelayWaitsAndReadsTheStartValueWhenItEnds) {
  GameObject* go = Object("Box");
  Tween t = tweens.MoveX(go, 10, 1.0f).SetDelay(0.5f).SetEase(Ease::Linear);
  Seconds(0.25);
  EXPECT_EQ(Pos(go).x, 0.0f);
  EXPECT_TRUE(t.IsAlive());
  go->transform()->SetLocalPosition({2, 0, 0});  // moved while the tween waits
  Seconds(0.25);
  // The delay ends on this frame, and the start is read now as 2, not the 0 from when the tween
  // was made. Halfway is then 2 + 8 * 0.5 = 6.
  EXPECT_EQ(Pos(go).x, 2.0f);
  Seconds(0.5);
  EXPECT_NEAR(Pos(go).x, 6.0f, 1e-5);
  Seconds(0.5);
  EXPECT_EQ(Pos(go).x, 10.0f);
  EXPECT_FALSE(t.IsAlive());
}

// count is the number of one-second legs. For PingPong a leg is one direction only, so 2 is a
// single trip there and back, and an even count ends at the start. -1 never ends.
struct LoopCase {
  LoopType type;
  int count;
  double sampleAt;  // seconds
  float sampleX;    // x then (linear, 0 -> 8 over 1 s)
  double endsAt;    // < 0: still running at 20 s
  float endX;
};

TEST_F(TweenTest, LoopsAndPingPongPlayTheirLegs) {
  // PingPong at 1.25 s is a quarter into its second, backward leg: 8 - 2 = 6. At 17.25 s, 17 legs
  // are done, so Loop is a quarter into a forward leg at 2 and PingPong into a backward one at 6.
  const LoopCase cases[] = {
      {LoopType::None, 5, 0.5, 4, 1.0, 8},  // count ignored without a loop type
      {LoopType::Loop, 3, 1.25, 2, 3.0, 8},      {LoopType::Loop, 3, 2.75, 6, 3.0, 8},
      {LoopType::PingPong, 2, 1.25, 6, 2.0, 0},  {LoopType::PingPong, 3, 2.25, 2, 3.0, 8},
      {LoopType::PingPong, 4, 3.5, 4, 4.0, 0},   {LoopType::Loop, -1, 17.25, 2, -1, 0},
      {LoopType::PingPong, -1, 17.25, 6, -1, 0},
  };
  for (const LoopCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "type " << static_cast<int>(c.type) << " count " << c.count);
    GameObject* go = Object("Looper");
    int completed = 0;
    tweens.MoveX(go, 8, 1.0f).SetEase(Ease::Linear).SetLoops(c.count, c.type).SetOnComplete([&] {
      ++completed;
    });
    Seconds(c.sampleAt);
    EXPECT_NEAR(Pos(go).x, c.sampleX, 1e-5);
    if (c.endsAt < 0) {
      Seconds(20 - c.sampleAt);
      EXPECT_TRUE(tweens.IsTweening(go));
      EXPECT_EQ(completed, 0);
      // An endless tween has to be cancelled by hand, or it would still be running beside the next
      // case.
      tweens.Cancel(go);
    } else {
      // Stops one frame short of the end, so that the next single frame shows the tween finishing
      // on time and not early.
      Seconds(c.endsAt - c.sampleAt - kFrame);
      EXPECT_TRUE(tweens.IsTweening(go));
      Frames(1);
      EXPECT_FALSE(tweens.IsTweening(go));
      EXPECT_EQ(Pos(go).x, c.endX);
      Seconds(2);
      // The callback comes once for the whole tween, not once per leg, and the extra 2 s show that
      // it does not repeat.
      EXPECT_EQ(completed, 1);
    }
    world.Destroy(go);
    Frames(1);
  }
}

TEST_F(TweenTest, PauseHoldsAndResumeGoesOn) {
  GameObject* a = Object("A");
  GameObject* b = Object("B");
  tweens.MoveX(a, 8, 1.0f).SetEase(Ease::Linear);
  Tween tb = tweens.MoveX(b, 8, 1.0f).SetEase(Ease::Linear);
  Seconds(0.25);
  // Two ways to pause: through the manager for an object's tweens, or through the handle for one
  // tween. Both hold at 0.25 s, where x is 2.
  tweens.Pause(a);
  tb.Pause();
  Seconds(3);
  EXPECT_EQ(Pos(a).x, 2.0f);
  EXPECT_EQ(Pos(b).x, 2.0f);
  EXPECT_TRUE(tweens.IsTweening(a)) << "a paused tween still counts";
  tweens.Resume(a);
  Seconds(0.5);
  // Only unpaused time counts: 0.25 + 0.5 = 0.75 s, which gives 8 * 0.75 = 6.
  EXPECT_NEAR(Pos(a).x, 6.0f, 1e-5);
  EXPECT_EQ(Pos(b).x, 2.0f);
  tb.Resume();
  Seconds(0.75);
  EXPECT_EQ(Pos(a).x, 8.0f);
  EXPECT_EQ(Pos(b).x, 8.0f);
}

TEST_F(TweenTest, CancelStopsWithoutCompleting) {
  GameObject* a = Object("A");
  GameObject* b = Object("B");
  int completed = 0;
  tweens.MoveX(a, 8, 1.0f).SetEase(Ease::Linear).SetOnComplete([&] { ++completed; });
  tweens.ScaleX(a, 3, 1.0f).SetOnComplete([&] { ++completed; });
  Tween keep = tweens.MoveX(b, 8, 1.0f).SetEase(Ease::Linear);
  Tween drop = tweens.MoveY(b, 8, 1.0f).SetEase(Ease::Linear);
  Seconds(0.5);
  // Cancelling by object returns how many tweens were stopped; cancelling by id returns whether a
  // live one was found, so the second try below gives false.
  EXPECT_EQ(tweens.Cancel(a), 2);
  EXPECT_FALSE(tweens.IsTweening(a));
  EXPECT_TRUE(tweens.Cancel(drop.id()));
  EXPECT_FALSE(tweens.Cancel(drop.id()));
  EXPECT_FALSE(drop.IsAlive());
  drop.SetDuration(10).SetOnComplete([&] { ++completed; });  // no effect on a dead tween
  Seconds(1);
  EXPECT_EQ(Pos(a).x, 4.0f);
  // The two tweens on b are independent: x went on to 8, while y stays at 4, where it was dropped
  // halfway.
  EXPECT_EQ(Pos(b), (Vector3{8, 4, 0}));
  EXPECT_EQ(completed, 0);
  EXPECT_FALSE(keep.IsAlive());
  // Looking up the id of a finished tween gives a handle that reports itself dead, so stale ids
  // can be queried.
  EXPECT_FALSE(tweens.Find(keep.id()).IsAlive());
}

TEST_F(TweenTest, TimeScaleZeroFreezesAllButRealTimeTweens) {
  GameObject* game = Object("Game");
  GameObject* real = Object("Real");
  tweens.MoveX(game, 8, 1.0f).SetEase(Ease::Linear);
  tweens.MoveX(real, 8, 1.0f).SetEase(Ease::Linear).SetIgnoreTimeScale();
  Seconds(0.25);
  world.time().timeScale = 0;
  Seconds(0.5);
  // The scaled tween has had no time since 0.25 s, while the real-time one has had 0.75 s and
  // stands at 6.
  EXPECT_EQ(Pos(game).x, 2.0f);
  EXPECT_NEAR(Pos(real).x, 6.0f, 1e-5);
  world.time().timeScale = 0.5f;
  Seconds(0.5);
  // At half speed 0.5 s counts as 0.25 s, which adds 2 to the 2 already reached.
  EXPECT_NEAR(Pos(game).x, 4.0f, 1e-5);
  EXPECT_EQ(Pos(real).x, 8.0f);
}

// A tween target that can be destroyed while its object lives on.
class Gauge : public Component {
 public:
  float value = 0;
};

TEST_F(TweenTest, TweensOfDestroyedTargetsAreDroppedSilently) {
  GameObject* gone = Object("Gone");
  GameObject* holder = Object("Holder");
  Gauge* gauge = holder->AddComponent<Gauge>();
  int completed = 0;
  int sets = 0;
  tweens.Move(gone, {5, 5, 0}, 1.0f).SetOnComplete([&] { ++completed; });
  // This tween has no end of its own, so the final count of 0 shows that it was dropped with its
  // object.
  tweens.RotateAtSpeed(gone, 90);
  // The gauge itself is the target, so the tween follows the component's life. Both lambdas hold a
  // raw pointer to it and must not be called once it is gone.
  tweens
      .Value(
          gauge, [gauge] { return gauge->value; },
          [&sets, gauge](float v) {
            ++sets;
            gauge->value = v;
          },
          1.0f, 1.0f)
      .SetOnComplete([&] { ++completed; });
  Seconds(0.25);
  ASSERT_EQ(sets, 2);
  LogCapture log;
  world.Destroy(gone);
  // Only the component is destroyed; holder stays alive and must end up without a tween.
  world.Destroy(gauge);
  Seconds(2);
  EXPECT_EQ(completed, 0);
  EXPECT_EQ(sets, 3) << "only the frame that queued the destruction still runs";
  EXPECT_EQ(tweens.Count(), 0u);
  EXPECT_TRUE(log.Entries().empty());
  EXPECT_FALSE(tweens.IsTweening(holder));
}

TEST_F(TweenTest, CallbacksMayStartAndCancelTweens) {
  GameObject* ball = Object("Ball");
  GameObject* other = Object("Other");
  Tween otherTween = tweens.MoveY(other, 8, 2.0f).SetEase(Ease::Linear);
  int legs = 0;
  // The callback runs while the manager is advancing tweens, and it both adds one and removes
  // another, so the manager's list must stand changes during its own pass.
  tweens.MoveX(ball, 4, 0.5f).SetEase(Ease::Linear).SetOnComplete([&] {
    ++legs;
    EXPECT_FALSE(tweens.IsTweening(ball)) << "the finished tween must not block the next";
    tweens.MoveX(ball, 0, 0.5f).SetEase(Ease::Linear).SetOnComplete([&] { ++legs; });
    tweens.Cancel(other);
  });
  Seconds(0.5);
  EXPECT_EQ(legs, 1);
  // The second tween was added during this frame but has not moved the ball yet; it starts
  // counting with the next frame.
  EXPECT_EQ(Pos(ball).x, 4.0f);
  EXPECT_TRUE(tweens.IsTweening(ball));
  EXPECT_FALSE(otherTween.IsAlive());
  // The height is noted rather than computed; what matters is that the cancelled tween does not
  // move the object any further.
  float otherY = Pos(other).y;
  Seconds(0.25);
  EXPECT_NEAR(Pos(ball).x, 2.0f, 1e-5);
  Seconds(0.25);
  EXPECT_EQ(legs, 2);
  EXPECT_EQ(Pos(ball).x, 0.0f);
  EXPECT_EQ(Pos(other).y, otherY);
}

TEST_F(TweenTest, AThrowingCallbackIsLoggedAndTheFrameGoesOn) {
  GameObject* a = Object("Thrower");
  GameObject* b = Object("Bystander");
  // An exception in a completion callback comes after the value is set, so x still ends at 1.
  tweens.MoveX(a, 1, 0.25f).SetOnComplete([] { throw std::runtime_error("boom"); });
  tweens.MoveX(b, 8, 1.0f).SetEase(Ease::Linear);
  int calls = 0;
  Tween failing = tweens.Value(
      b, [] { return 0.0f; },
      [&](float) {
        ++calls;
        // A setter that throws ends its own tween after the first call, or the same error would be
        // logged on every frame. The other tween on the same object keeps running.
        throw std::runtime_error("no image");
      },
      1.0f, 1.0f);
  LogCapture log;
  Seconds(0.5);
  // The log line names the stage and the target object, which is how a failing callback is found.
  EXPECT_TRUE(log.Contains("Tween.OnComplete on 'Thrower': boom"));
  EXPECT_TRUE(log.Contains("Tween.Update on 'Bystander': no image"));
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(failing.IsAlive());
  EXPECT_EQ(Pos(a).x, 1.0f);
  EXPECT_NEAR(Pos(b).x, 4.0f, 1e-5);
}

TEST_F(TweenTest, RotateAtSpeedSpinsUntilCancelled) {
  GameObject* wheel = Object("Wheel");
  wheel->transform()->SetLocalEulerAngles({0, 0, 5});
  Tween spin = tweens.RotateAtSpeed(wheel, 200);
  Seconds(0.5);
  // The spin adds to the starting angle: 5 + 200 * 0.5 = 105 degrees.
  EXPECT_NEAR(wheel->transform()->localEulerAngles().z, 105.0f, 1e-3);
  Seconds(100);
  // 100.5 s * 200 deg/s = 20100 deg = 55 turns + 300 deg.
  EXPECT_NEAR(wheel->transform()->localEulerAngles().z, 305.0f, 1e-2);
  EXPECT_TRUE(spin.IsAlive());
  spin.Cancel();
  float z = wheel->transform()->localEulerAngles().z;
  Seconds(1);
  // A cancelled spin stays at the angle it had and does not turn back to the start.
  EXPECT_EQ(wheel->transform()->localEulerAngles().z, z);
}

TEST_F(TweenTest, NamedPathsFollowSceneData) {
  GameObject* route = Object("star_path2", {10, 0, 0});
  auto* path = route->AddComponent<TweenPath>();
  path->points = {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}};
  // Local points are measured from the object that holds the path, at x = 10, so the route runs
  // from (10, 0, 0) to (12, 2, 0).
  path->local = true;
  GameObject* star = Object("Star");
  tweens.Path(star, "star_path2", 1.0f).SetEase(Ease::Linear);
  Seconds(0.25);
  // The tween starts at the path's first point, not where the star stood. A quarter of the 4 units
  // is 1, so x is 10 + 1.
  EXPECT_NEAR(Pos(star).x, 11.0f, 1e-5);
  Seconds(0.75);
  EXPECT_EQ(Pos(star), (Vector3{12, 2, 0}));

  // Now the same points are world positions, and the route object's own place no longer matters.
  path->local = false;
  tweens.Path(star, path, 1.0f);
  Seconds(1);
  EXPECT_EQ(Pos(star), (Vector3{2, 2, 0}));

  // An unknown path name, an empty list and a null target are each refused when the tween is made,
  // not later in a frame.
  EXPECT_THROW(tweens.Path(star, "star_path9", 1.0f), std::invalid_argument);
  EXPECT_THROW(tweens.Path(star, std::vector<Vector3>{}, 1.0f), std::invalid_argument);
  EXPECT_THROW(tweens.Move(nullptr, {}, 1.0f), std::invalid_argument);
}

TEST_F(TweenTest, EaseNamesAreCheckedWhenSet) {
  GameObject* go = Object("Box");
  Tween t = tweens.MoveX(go, 8, 1.0f);
  // A refused name throws but leaves the tween alive, so it can still be given a valid curve.
  // easeInQuad at 0.5 is 0.25, hence 2.
  EXPECT_THROW(t.SetEase("easeOutWobble"), std::invalid_argument);
  t.SetEase("easeInQuad");
  Seconds(0.5);
  EXPECT_NEAR(Pos(go).x, 2.0f, 1e-5);
}

TEST_F(TweenTest, ZeroDurationLandsOnTheNextFrame) {
  GameObject* go = Object("Box");
  bool done = false;
  // Even with no duration the value is set by the next step, and the callback comes in that same
  // frame.
  tweens.LocalMoveX(go, -1624, 0.0f).SetOnComplete([&] { done = true; });
  Frames(1);
  EXPECT_EQ(Local(go).x, -1624.0f);
  EXPECT_TRUE(done);
}

// Notes the x position seen in each phase of a frame; the -1 start values differ from both
// expected readings, so a phase that did not run would show.
class Watcher : public Component {
 public:
  float inUpdate = -1;
  float inLateUpdate = -1;
  void Update() override { inUpdate = transform()->position().x; }
  void LateUpdate() override { inLateUpdate = transform()->position().x; }
};

TEST_F(TweenTest, TweensAdvanceBetweenUpdateAndLateUpdate) {
  GameObject* go = Object("Watched");
  auto* watcher = go->AddComponent<Watcher>();
  tweens.MoveX(go, 8, 1.0f).SetEase(Ease::Linear);
  Frames(1);
  // Update still sees the old position, and LateUpdate sees this frame's 8 * 0.125 = 1. Code that
  // follows a tweened object belongs in LateUpdate.
  EXPECT_EQ(watcher->inUpdate, 0.0f);
  EXPECT_EQ(watcher->inLateUpdate, 1.0f);
}

TEST_F(TweenTest, ManagerIsReachableFromTheWorld) {
  // Building a manager on a world is what makes it findable there; a world without one throws
  // instead of returning null.
  EXPECT_EQ(&TweenManager::Of(world), &tweens);
  World bare;
  EXPECT_THROW(TweenManager::Of(bare), std::logic_error);
}

TEST(TweenModule, EveryEngineHasOne) {
  Engine engine(Engine::Options{});
  TweenManager& tweens = TweenManager::Of(engine.world());
  GameObject* go = engine.world().CreateObject("Box");
  tweens.MoveX(go, 3, 0.1f);
  // 0.1 s is about 6 frames at 60 per second, so 10 leave room for rounding, and the end value is
  // still exact.
  for (int i = 0; i < 10; ++i) engine.Frame(1.0 / 60);
  EXPECT_EQ(go->transform()->position().x, 3.0f);
}

// A context that resolves no object or prefab: the path's fields are plain data and must load
// without one.
class NoReferences : public FieldContext {
 public:
  GameObject* ResolvePath(const std::string&) override { return nullptr; }
  LoadErrors ResolvePrefab(const std::string&, GameObject*& out) override {
    out = nullptr;
    return "no prefabs here";
  }
};

TEST_F(TweenTest, PathsAreSceneData) {
  const TypeInfo* type = Registry::Get().Find("TweenPath");
  ASSERT_NE(type, nullptr);
  GameObject* go = Object("star_path1");
  // The component is made through the registry, as from data; the cast holds because the type was
  // looked up as TweenPath.
  auto* path = static_cast<TweenPath*>(go->AddComponent(type->create()));
  NoReferences context;
  EXPECT_EQ(type->FindField("points")->read(*path, json::parse("[[0, 1, 0], [2, 3]]"), context),
            "");
  EXPECT_EQ(type->FindField("local")->read(*path, json(true), context), "");
  // A point given with two numbers gets z = 0.
  EXPECT_EQ(path->points, (std::vector<Vector3>{{0, 1, 0}, {2, 3, 0}}));
  EXPECT_TRUE(path->local);
  // Text in place of a list must give an error message; an empty result would mean success.
  EXPECT_NE(type->FindField("points")->read(*path, json("left"), context), "");
  for (const auto& check : type->checks) EXPECT_EQ(check(*path), "");
  path->points.clear();
  // The messages are joined because it does not matter which check complains about the empty path,
  // only that one names the points field.
  std::string problems;
  for (const auto& check : type->checks) problems += check(*path);
  EXPECT_NE(problems.find("points"), std::string::npos);
}

}  // namespace
}  // namespace hv
