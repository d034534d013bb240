// The ice ball's push: every touch draws a force from -100 to 100 on each axis, logs it and hands
// exactly that force to the ball's 3D body for the next physics step.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/core/Log.h"
#include "scenes/snowpark/SnowPark.h"
#include "tests/engine/physics/PhysicsFixture.h"

namespace hv::testing {
namespace {

std::string Trimmed(float v) {
  std::string s = std::to_string(v);
  while (s.back() == '0') s.pop_back();
  if (s.back() == '.') s.pop_back();
  return s;
}

TEST_F(PhysicsTest, IceBallPushesAreRandomWithinRangeAndLogged) {
  GameObject* go = world.CreateObject("IceBall");
  auto* body = go->AddComponent<Rigidbody>();
  body->useGravity = false;
  auto* ball = go->AddComponent<IceBallForce>();
  Steps(1);  // Start looks up the body
  LogCapture log;
  std::set<float> seen;
  for (int i = 0; i < 200; ++i) {
    log.Clear();
    ball->OnMouseDown();
    EXPECT_GE(ball->x, -100.0f);
    EXPECT_LE(ball->x, 100.0f);
    EXPECT_GE(ball->y, -100.0f);
    EXPECT_LE(ball->y, 100.0f);
    EXPECT_EQ(body->pendingForce(), (Vector3{ball->x, ball->y, 0}));
    ASSERT_TRUE(log.Contains("Down"));
    EXPECT_TRUE(log.Contains(Trimmed(ball->x) + " : " + Trimmed(ball->y)));
    seen.insert(ball->x);
    Steps(1);  // the force is used up by the step
    EXPECT_EQ(body->pendingForce(), Vector3{});
  }
  EXPECT_GT(seen.size(), 150u);  // not one fixed push
}

}  // namespace
}  // namespace hv::testing
