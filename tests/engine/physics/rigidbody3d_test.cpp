// The minimal 3D rigid body (forces, impulses, gravity, drag) and the physics module's
// place in an engine.

#include <gtest/gtest.h>

#include <cmath>

#include "engine/Engine.h"
#include "engine/input/PointerEvents.h"
#include "tests/engine/physics/PhysicsFixture.h"

namespace hv::testing {
namespace {

// Pushes its body with a constant force every fixed step, as force-driven props do.
class Pusher : public Component {
 public:
  Vector3 force;
  void FixedUpdate() override { GetComponent<Rigidbody>()->AddForce(force); }
};

struct Body3DCase {
  const char* label;
  float mass;
  float drag;
  bool useGravity;
  bool kinematic;
  Vector3 impulse;
  Vector3 forcePerStep;
  Vector3 velocityAfterOneSecond;
};

class PhysicsBody3D : public PhysicsTest, public ::testing::WithParamInterface<Body3DCase> {};

TEST_P(PhysicsBody3D, VelocityAfterOneSecond) {
  const Body3DCase& c = GetParam();
  GameObject* go = world.CreateObject("Ball");
  auto* rb = go->AddComponent<Rigidbody>();
  rb->mass = c.mass;
  rb->drag = c.drag;
  rb->useGravity = c.useGravity;
  rb->isKinematic = c.kinematic;
  go->AddComponent<Pusher>()->force = c.forcePerStep;
  rb->AddForce(c.impulse, ForceMode::Impulse);
  Steps(50);
  EXPECT_NEAR(rb->velocity.x, c.velocityAfterOneSecond.x, 1e-3f);
  EXPECT_NEAR(rb->velocity.y, c.velocityAfterOneSecond.y, 1e-3f);
  EXPECT_NEAR(rb->velocity.z, c.velocityAfterOneSecond.z, 1e-3f);
  EXPECT_EQ(rb->pendingForce(), Vector3{});  // forces last one step
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PhysicsBody3D,
    ::testing::Values(Body3DCase{"ForceOverMass", 2, 0, false, false, {}, {4, 0, 0}, {2, 0, 0}},
                      Body3DCase{"ImpulseAtOnce", 2, 0, false, false, {2, 0, 6}, {}, {1, 0, 3}},
                      Body3DCase{"Gravity", 1, 0, true, false, {}, {}, {0, -9.81f, 0}},
                      Body3DCase{"GravityIgnoresMass", 5, 0, true, false, {}, {}, {0, -9.81f, 0}},
                      // Each step keeps 1 - drag * dt of the velocity: 0.98^50.
                      Body3DCase{"Drag", 1, 1, false, false, {1, 0, 0}, {}, {0.36417f, 0, 0}},
                      Body3DCase{
                          "KinematicIgnoresForces", 1, 0, true, true, {1, 0, 0}, {1, 1, 1}, {}}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(PhysicsTest, Body3DMovesItsTransform) {
  GameObject* go = world.CreateObject("Ball");
  go->transform()->SetPosition({1, 2, 3});
  auto* rb = go->AddComponent<Rigidbody>();
  rb->useGravity = false;
  rb->AddForce({0, 0, 1}, ForceMode::Impulse);
  Steps(50);
  EXPECT_NEAR(go->transform()->position().z, 4.0f, 1e-3f);
  rb->SetEnabled(false);
  Steps(10);
  EXPECT_NEAR(go->transform()->position().z, 4.0f, 1e-3f);
}

// A body kept in bounds stops at the edge it runs into and comes back with part of its speed;
// the other axis moves on untouched.
TEST_F(PhysicsTest, Body3DKeptInBoundsBouncesOffTheEdge) {
  GameObject* go = world.CreateObject("IceBall");
  auto* rb = go->AddComponent<Rigidbody>();
  rb->useGravity = false;
  rb->keepInBounds = true;
  rb->boundsMin = {-1, -1};
  rb->boundsMax = {1, 1};
  rb->bounce = 0.5f;
  rb->AddForce({4, -0.5f, 0}, ForceMode::Impulse);
  Steps(25);  // half a second: 2 units to the right, so it meets x = 1 on the way
  EXPECT_LE(go->transform()->position().x, 1.0f);
  EXPECT_NEAR(rb->velocity.x, -2.0f, 1e-4f);
  EXPECT_NEAR(rb->velocity.y, -0.5f, 1e-4f);
  EXPECT_NEAR(go->transform()->position().y, -0.25f, 1e-3f);
  Steps(200);  // back across to the left edge and bouncing on; never outside
  Vector3 p = go->transform()->position();
  EXPECT_GE(p.x, -1.0f);
  EXPECT_LE(p.x, 1.0f);
  // y met the bottom after 2 s and has come up since at half its speed.
  EXPECT_NEAR(rb->velocity.y, 0.25f, 1e-4f);
  EXPECT_NEAR(p.y, -1.0f + 0.25f * 2.5f, 0.01f);  // within a step of it
}

TEST(PhysicsModule, EngineCreatesPhysicsAndPointerEvents) {
  Engine engine(Engine::Options{});
  PhysicsWorld* physics = PhysicsWorld::Of(engine.world());
  ASSERT_NE(physics, nullptr);
  EXPECT_NE(PointerEvents::Of(engine.world()), nullptr);
  EXPECT_EQ(physics->gravity(), (Vector2{0, -9.81f}));
  GameObject* ball = engine.world().CreateObject("Ball");
  ball->AddComponent<BoxCollider2D>();
  ball->AddComponent<Rigidbody2D>();
  for (int i = 0; i < 30; ++i) engine.Frame(1.0 / 60.0);
  EXPECT_LT(ball->transform()->position().y, -0.5f);  // about half a second of falling
}

}  // namespace
}  // namespace hv::testing
