// Trigger and collision delivery: order, counts, exits when contacts end by code,
// bodies moved by transforms or parents, and settings changed at run time.

#include <gmock/gmock.h>

#include "engine/core/Log.h"
#include "tests/engine/physics/PhysicsFixture.h"

namespace hv::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

using PhysicsContacts = PhysicsTest;

struct TriggerCase {
  const char* label;
  bool moverTrigger;
  bool zoneTrigger;
};

class PhysicsTriggerKinds : public PhysicsTest,
                            public ::testing::WithParamInterface<TriggerCase> {};

// A body moved by its transform into a zone, held there, then moved out: one enter, a
// stay per step while inside, one exit, whichever side is the trigger.
TEST_P(PhysicsTriggerKinds, EnterStayExitFollowTheOverlap) {
  GameObject* zone = Box("Zone", {0, 0}, {2, 2}, GetParam().zoneTrigger);
  GameObject* mover = Box("Mover", {5, 0}, {1, 1}, GetParam().moverTrigger);
  Body(mover);
  Steps(2);
  EXPECT_THAT(Take(), IsEmpty());

  mover->transform()->SetPosition({0.5f, 0, 0});
  Steps(1);
  EXPECT_THAT(Take(), ElementsAre("Zone: enter Mover", "Mover: enter Zone"));
  Steps(2);
  EXPECT_THAT(Take(), ElementsAre("Zone: stay Mover", "Mover: stay Zone", "Zone: stay Mover",
                                  "Mover: stay Zone"));
  mover->transform()->SetPosition({5, 0, 0});
  Steps(2);
  EXPECT_THAT(Take(), ElementsAre("Zone: exit Mover", "Mover: exit Zone"));
  EXPECT_EQ(physics->triggerPairCount(), 0u);
  (void)zone;
}

INSTANTIATE_TEST_SUITE_P(Sides, PhysicsTriggerKinds,
                         ::testing::Values(TriggerCase{"ZoneIsTrigger", false, true},
                                           TriggerCase{"MoverIsTrigger", true, false},
                                           TriggerCase{"BothTriggers", true, true}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(PhysicsContacts, SolidBodiesCollideOnceWithoutTriggerCalls) {
  GameObject* ground = Box("Ground", {0, -1}, {10, 1});
  GameObject* crate = Box("Crate", {0, 1}, {1, 1});
  Body(crate, 1);
  Steps(100);
  auto got = Take();
  EXPECT_THAT(got, ElementsAre("Ground: collide Crate", "Crate: collide Ground"));
  // Resting on the ground: its top is 0.5 below zero, the crate's half height above.
  EXPECT_NEAR(crate->transform()->position().y, 0.0f, 0.03f);
  auto& seen = crate->GetComponent<Journal>()->last;
  EXPECT_EQ(seen.gameObject, ground);
  EXPECT_EQ(seen.otherCollider, crate->GetComponent<Collider2D>());
  ASSERT_FALSE(seen.contacts.empty());
  // The normal points from the other side (the ground) towards the receiver.
  EXPECT_GT(seen.contacts[0].normal.y, 0.9f);
  EXPECT_GT(seen.relativeVelocity.y, 0.0f);  // the ground, seen from the falling crate, rises
  EXPECT_EQ(ground->GetComponent<Journal>()->last.rigidbody, crate->GetComponent<Rigidbody2D>());
}

enum class Ending {
  DisableZoneCollider,
  DeactivateZone,
  DestroyZone,
  DisableMoverCollider,
  DeactivateMover,
  DestroyMover
};

struct EndingCase {
  const char* label;
  Ending ending;
  std::vector<std::string> expected;
};

class PhysicsContactEndings : public PhysicsTest,
                              public ::testing::WithParamInterface<EndingCase> {};

// Code that ends an overlap gets exit calls at once: to both sides when only the collider
// goes, to the other side alone when its whole object goes. Nothing follows afterwards.
TEST_P(PhysicsContactEndings, ExitCallsEndTheContact) {
  GameObject* zone = Box("Zone", {0, 0}, {2, 2}, true);
  GameObject* mover = Box("Mover", {0.5f, 0}, {1, 1});
  Body(mover);
  Steps(1);
  ASSERT_THAT(Take(), ElementsAre("Zone: enter Mover", "Mover: enter Zone"));

  switch (GetParam().ending) {
    case Ending::DisableZoneCollider:
      zone->GetComponent<Collider2D>()->SetEnabled(false);
      break;
    case Ending::DeactivateZone:
      zone->SetActive(false);
      break;
    case Ending::DestroyZone:
      world.Destroy(zone);
      break;
    case Ending::DisableMoverCollider:
      mover->GetComponent<Collider2D>()->SetEnabled(false);
      break;
    case Ending::DeactivateMover:
      mover->SetActive(false);
      break;
    case Ending::DestroyMover:
      world.Destroy(mover);
      break;
  }
  world.Step(0);  // runs the end of frame, where destruction happens
  EXPECT_EQ(Take(), GetParam().expected);
  Steps(3);
  EXPECT_THAT(Take(), IsEmpty());
  EXPECT_EQ(physics->triggerPairCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, PhysicsContactEndings,
    ::testing::Values(EndingCase{"DisableZoneCollider",
                                 Ending::DisableZoneCollider,
                                 {"Zone: exit Mover", "Mover: exit Zone"}},
                      EndingCase{"DeactivateZone", Ending::DeactivateZone, {"Mover: exit Zone"}},
                      EndingCase{"DestroyZone", Ending::DestroyZone, {"Mover: exit Zone"}},
                      EndingCase{"DisableMoverCollider",
                                 Ending::DisableMoverCollider,
                                 {"Zone: exit Mover", "Mover: exit Zone"}},
                      EndingCase{"DeactivateMover", Ending::DeactivateMover, {"Zone: exit Mover"}},
                      EndingCase{"DestroyMover", Ending::DestroyMover, {"Zone: exit Mover"}}),
    [](const auto& info) { return std::string(info.param.label); });

// The bed pattern: a handler switches off its own collider inside the enter call.
class DisableOnEnter : public Component {
 public:
  void OnTriggerEnter2D(Collider2D*) override { GetComponent<Collider2D>()->SetEnabled(false); }
};

TEST_F(PhysicsContacts, HandlerMayEndTheContactItIsToldAbout) {
  GameObject* bed = Box("Bed", {0, 0}, {2, 2}, true);
  bed->AddComponent<DisableOnEnter>();
  GameObject* other = Box("Other", {0.4f, 0}, {1, 1}, true);
  GameObject* mover = Box("Mover", {0.5f, 0}, {1, 1});
  Body(mover);
  Steps(1);
  // Exits come right after the enter that ended the contact; the pair Other/Mover lives on.
  EXPECT_THAT(Take(), ElementsAre("Bed: enter Mover", "Mover: enter Bed", "Bed: exit Mover",
                                  "Mover: exit Bed", "Other: enter Mover", "Mover: enter Other"));
  Steps(1);
  EXPECT_THAT(Take(), ElementsAre("Other: stay Mover", "Mover: stay Other"));
  (void)other;
}

class DestroyOtherOnEnter : public Component {
 public:
  void OnTriggerEnter2D(Collider2D* other) override {
    world().DestroyImmediate(other->gameObject());
  }
};

TEST_F(PhysicsContacts, HandlerMayDestroyTheOtherSideAtOnce) {
  GameObject* furnace = Box("Furnace", {0, 0}, {2, 2}, true);
  furnace->AddComponent<DestroyOtherOnEnter>();
  GameObject* log = Box("Log", {0.2f, 0}, {1, 1});
  Body(log);
  Ref<GameObject> logRef(log);
  Steps(1);
  EXPECT_FALSE(logRef);
  EXPECT_THAT(Take(), ElementsAre("Furnace: enter Log", "Furnace: exit Log"));
  Steps(1);
  EXPECT_THAT(Take(), IsEmpty());
}

// Box2D leaves a sleeping body without new contacts; moving it by code must wake it.
TEST_F(PhysicsContacts, SleepingBodyMovedByCodeEntersTrigger) {
  Box("Chair", {3, 0}, {1, 1}, true);
  Box("Floor", {0, -1}, {10, 1});
  GameObject* kid = Box("Kid", {0, 0.05f}, {1, 1});
  Body(kid, 1);
  Steps(120);
  Take();
  ASSERT_TRUE(kid->GetComponent<Rigidbody2D>()->IsSleeping());

  kid->transform()->SetPosition({3, 0.2f, 0});
  Steps(1);
  EXPECT_THAT(Take(), ::testing::Contains("Kid: enter Chair"));
}

// A static trigger moved onto a sleeping body is found as well.
TEST_F(PhysicsContacts, StaticTriggerMovedOntoSleepingBody) {
  GameObject* zone = Box("Zone", {4, 0}, {1, 1}, true);
  GameObject* kid = Box("Kid", {0, 0}, {1, 1});
  Body(kid);
  Steps(60);
  ASSERT_TRUE(kid->GetComponent<Rigidbody2D>()->IsSleeping());
  Take();
  zone->transform()->SetPosition({0.2f, 0, 0});
  Steps(1);
  EXPECT_THAT(Take(), ElementsAre("Zone: enter Kid", "Kid: enter Zone"));
}

// Colliders on children of a body belong to it: the body's object hears their contacts too.
TEST_F(PhysicsContacts, ChildColliderContactsReachTheBodyObject) {
  GameObject* kid = Box("Kid", {-5, 0}, {1, 1}, true);
  Body(kid);
  GameObject* hand = Box("Hand", {-4, 0}, {0.5f, 0.5f}, true, kid->transform());
  GameObject* cup = Box("Cup", {0, 0}, {0.5f, 0.5f}, true);
  Steps(1);
  EXPECT_THAT(Take(), IsEmpty());
  EXPECT_EQ(hand->GetComponent<Collider2D>()->attachedRigidbody(),
            kid->GetComponent<Rigidbody2D>());
  // Move the kid so that only the hand reaches the cup.
  kid->transform()->SetPosition({-1.1f, 0, 0});
  Steps(1);
  EXPECT_THAT(Take(), ElementsAre("Hand: enter Cup", "Kid: enter Cup", "Cup: enter Hand"));
  (void)cup;
}

TEST_F(PhysicsContacts, SettingsChangedAtRunTimeTakeEffect) {
  GameObject* zone = Box("Zone", {0, 0}, {1, 1});
  GameObject* mover = Box("Mover", {1.5f, 0}, {1, 1});
  Body(mover);
  Steps(1);
  EXPECT_THAT(Take(), IsEmpty());

  auto* box = static_cast<BoxCollider2D*>(zone->GetComponent<Collider2D>());
  box->size = {3, 3};  // now reaches the mover: a solid contact
  Steps(1);
  EXPECT_THAT(Take(), ElementsAre("Zone: collide Mover", "Mover: collide Zone"));

  box->isTrigger = true;  // the same overlap now counts as a trigger
  mover->transform()->SetPosition({1.5f, 0, 0});
  Steps(1);
  EXPECT_THAT(Take(), ElementsAre("Zone: enter Mover", "Mover: enter Zone"));

  box->size = {1, 1};
  Steps(1);
  EXPECT_THAT(Take(), ElementsAre("Zone: exit Mover", "Mover: exit Zone"));

  box->size = {3, 3};
  box->SetEnabled(false);
  Steps(1);
  EXPECT_THAT(Take(), IsEmpty());
  box->SetEnabled(true);
  Steps(1);
  EXPECT_THAT(Take(), ElementsAre("Zone: enter Mover", "Mover: enter Zone"));
}

// Dropping a held character: its trigger colliders turn solid over a bed. The switch makes
// them new colliders, so the bed hears an exit and then an enter from the dropped one.
TEST_F(PhysicsContacts, SwitchingKindWhileOverlappingEntersAgain) {
  Box("Bed", {0, 0}, {2, 2}, true);
  GameObject* kid = Box("Kid", {0.3f, 0}, {1, 1}, true);
  Body(kid);
  Steps(1);
  ASSERT_THAT(Take(), ElementsAre("Bed: enter Kid", "Kid: enter Bed"));
  kid->GetComponent<Collider2D>()->isTrigger = false;
  Steps(1);
  EXPECT_THAT(Take(),
              ElementsAre("Bed: exit Kid", "Kid: exit Bed", "Bed: enter Kid", "Kid: enter Bed"));
  Steps(1);
  EXPECT_THAT(Take(), ElementsAre("Bed: stay Kid", "Kid: stay Bed"));
}

// A body re-parented under an object rides it, whether code or physics moves the parent.
TEST_F(PhysicsContacts, ReparentedBodyRidesItsParent) {
  GameObject* bed = world.CreateObject("Bed");
  GameObject* raft = world.CreateObject("Raft");
  auto* raftBody = raft->AddComponent<Rigidbody2D>();
  raftBody->bodyType = RigidbodyType2D::Kinematic;
  raftBody->velocity = {1, 0};
  GameObject* kid = Box("Kid", {0, 0}, {1, 1});
  Body(kid);
  Steps(1);

  kid->transform()->SetParent(bed->transform());
  for (int i = 0; i < 10; ++i) {
    bed->transform()->SetPosition({0.1f * (i + 1), 2, 0});
    Steps(1);
  }
  EXPECT_NEAR(kid->transform()->position().x, 1.0f, 1e-4f);
  EXPECT_NEAR(kid->transform()->position().y, 2.0f, 1e-4f);
  EXPECT_EQ(physics->OverlapPoint({1.0f, 2.0f}), kid->GetComponent<Collider2D>());

  Vector3 before = kid->transform()->position();
  Vector3 raftBefore = raft->transform()->position();
  kid->transform()->SetParent(raft->transform());
  Steps(50);  // one second at 1 unit per second
  float raftMoved = raft->transform()->position().x - raftBefore.x;
  EXPECT_NEAR(raftMoved, 1.0f, 1e-3f);
  EXPECT_NEAR(kid->transform()->position().x - before.x, raftMoved, 1e-3f);
  Vector3 now = kid->transform()->position();
  EXPECT_EQ(physics->OverlapPoint({now.x, now.y}), kid->GetComponent<Collider2D>());
}

TEST_F(PhysicsContacts, BodiesFallAndReportVelocity) {
  GameObject* ball = Box("Ball", {0, 0}, {1, 1});
  auto* rb = Body(ball, 1);
  Steps(50);
  // One second of free fall: about g/2 down, at about g per second.
  EXPECT_NEAR(ball->transform()->position().y, -9.81f / 2, 0.15f);
  EXPECT_NEAR(rb->velocity.y, -9.81f, 0.05f);

  rb->gravityScale = 0;
  rb->velocity = {2, 0};
  float y = ball->transform()->position().y;
  Steps(25);
  EXPECT_NEAR(ball->transform()->position().x, 1.0f, 0.01f);
  EXPECT_NEAR(ball->transform()->position().y, y, 1e-4f);

  rb->simulated = false;
  Box("Wall", {1.5f, 0}, {1, 20}, true);
  Steps(25);
  EXPECT_NEAR(ball->transform()->position().x, 1.0f, 0.01f);
  EXPECT_EQ(physics->OverlapPoint({0.7f, y}), nullptr);
  EXPECT_THAT(Take(), IsEmpty());
}

TEST_F(PhysicsContacts, FreezeRotationKeepsTheAngle) {
  Box("Ground", {0, -1}, {10, 1});
  GameObject* plank = Box("Plank", {0.9f, 0.5f}, {1, 0.2f});
  plank->transform()->SetEulerAngles({0, 0, 30});
  auto* rb = Body(plank, 1);
  rb->SetFreezeRotation(true);
  Steps(60);
  EXPECT_NEAR(plank->transform()->eulerAngles().z, 30.0f, 1e-3f);
  rb->SetFreezeRotation(false);
  Steps(60);
  EXPECT_GT(std::fabs(Mathf::DeltaAngle(plank->transform()->eulerAngles().z, 30.0f)), 1.0f);
}

TEST_F(PhysicsContacts, ColliderFollowsWorldScaleAndOffset) {
  GameObject* canvas = world.CreateObject("Canvas");
  canvas->transform()->SetLocalScale({0.01f, 0.01f, 1});
  GameObject* item = Box("Item", {0, 0}, {200, 100}, false, canvas->transform());
  static_cast<BoxCollider2D*>(item->GetComponent<Collider2D>())->offset = {100, 0};
  Rect r = item->GetComponent<Collider2D>()->bounds();
  EXPECT_NEAR(r.x, 0.0f, 0.02f);
  EXPECT_NEAR(r.width, 2.0f, 0.03f);
  EXPECT_NEAR(r.height, 1.0f, 0.03f);
  EXPECT_TRUE(item->GetComponent<Collider2D>()->OverlapPoint({1.9f, 0}));
  EXPECT_FALSE(item->GetComponent<Collider2D>()->OverlapPoint({-0.1f, 0}));
  canvas->transform()->SetLocalScale({0.02f, 0.02f, 1});
  EXPECT_TRUE(item->GetComponent<Collider2D>()->OverlapPoint({3.9f, 0}));
}

TEST_F(PhysicsContacts, ZeroSizedColliderTakesNoPart) {
  GameObject* flat = Box("Flat", {0, 0}, {0, 1}, true);
  GameObject* mover = Box("Mover", {0, 0}, {1, 1});
  Body(mover);
  Steps(2);
  EXPECT_THAT(Take(), IsEmpty());
  EXPECT_EQ(physics->OverlapPoint({0, 0}), mover->GetComponent<Collider2D>());
  static_cast<BoxCollider2D*>(flat->GetComponent<Collider2D>())->size = {1, 1};
  Steps(1);
  EXPECT_THAT(Take(), ElementsAre("Flat: enter Mover", "Mover: enter Flat"));
}

struct KinematicCase {
  const char* label;
  bool moverTrigger;
  bool gateTrigger;
  bool gateKinematic;
  bool expectCalls;
};

class PhysicsKinematicTriggers : public PhysicsTest,
                                 public ::testing::WithParamInterface<KinematicCase> {};

// A kinematic body's triggers meet static and kinematic colliders too, which Box2D alone
// never reports; two solids of those kinds never touch.
TEST_P(PhysicsKinematicTriggers, MovingKinematicBodyPassesAGate) {
  const KinematicCase& c = GetParam();
  GameObject* gate = Box("Gate", {2, 0}, {0.5f, 2}, c.gateTrigger);
  if (c.gateKinematic) gate->AddComponent<Rigidbody2D>()->bodyType = RigidbodyType2D::Kinematic;
  GameObject* cart = Box("Cart", {0, 0}, {1, 1}, c.moverTrigger);
  auto* rb = cart->AddComponent<Rigidbody2D>();
  rb->bodyType = RigidbodyType2D::Kinematic;
  rb->velocity = {2.5f, 0};
  Steps(40);  // from x 0 to x 2: inside the gate between about 1.25 and 2.75
  auto got = Take();
  Steps(40);
  auto later = Take();
  if (!c.expectCalls) {
    EXPECT_THAT(got, IsEmpty());
    EXPECT_THAT(later, IsEmpty());
    return;
  }
  ASSERT_GE(got.size(), 4u);
  EXPECT_EQ(got[0], "Gate: enter Cart");
  EXPECT_EQ(got[1], "Cart: enter Gate");
  EXPECT_EQ(got[2], "Gate: stay Cart");
  EXPECT_EQ(std::count(got.begin(), got.end(), "Gate: exit Cart"), 0);
  EXPECT_EQ(std::count(later.begin(), later.end(), "Gate: exit Cart"), 1);
  EXPECT_EQ(std::count(later.begin(), later.end(), "Cart: exit Gate"), 1);
  EXPECT_EQ(later.back(), "Cart: exit Gate");
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, PhysicsKinematicTriggers,
    ::testing::Values(KinematicCase{"TriggerThroughStaticSolid", true, false, false, true},
                      KinematicCase{"SolidThroughStaticTrigger", false, true, false, true},
                      KinematicCase{"TriggerThroughKinematicSolid", true, false, true, true},
                      KinematicCase{"SolidThroughStaticSolid", false, false, false, false}),
    [](const auto& info) { return std::string(info.param.label); });

// Colliders move with the nearest rigid body above them, found again when bodies come and go.
TEST_F(PhysicsContacts, BodiesAddedAndRemovedTakeTheirChildColliders) {
  GameObject* kid = world.CreateObject("Kid");
  GameObject* arm = Box("Arm", {1, 0}, {0.5f, 0.5f}, false, kid->transform());
  auto* armCollider = arm->GetComponent<Collider2D>();
  Steps(5);
  EXPECT_EQ(armCollider->attachedRigidbody(), nullptr);
  EXPECT_NEAR(armCollider->bounds().y, -0.25f, 1e-4f);

  auto* rb = Body(kid, 1);
  Steps(25);
  EXPECT_EQ(armCollider->attachedRigidbody(), rb);
  float fallen = armCollider->bounds().y;
  EXPECT_LT(fallen, -0.25f - 0.5f);  // half a second of falling, arm with it
  EXPECT_NEAR(arm->transform()->position().y, kid->transform()->position().y, 1e-4f);

  world.Destroy(rb);
  Steps(25);
  EXPECT_EQ(armCollider->attachedRigidbody(), nullptr);
  EXPECT_LT(armCollider->bounds().y, fallen);  // fell on until the body went
  float stopped = armCollider->bounds().y;
  Steps(10);
  EXPECT_EQ(armCollider->bounds().y, stopped);  // static since
}

// The same pile dropped twice gives the same calls in the same order and the same poses.
TEST(PhysicsReplay, SameSceneSameCallsAndPoses) {
  auto run = [] {
    std::vector<std::string> lines;
    World world;
    PhysicsWorld physics(world);
    GameObject* ground = world.CreateObject("Ground");
    ground->transform()->SetPosition({0, -1, 0});
    ground->AddComponent<BoxCollider2D>()->size = {20, 1};
    ground->AddComponent<Journal>()->lines = &lines;
    for (int i = 0; i < 40; ++i) {
      GameObject* go = world.CreateObject("B" + std::to_string(i));
      go->transform()->SetPosition({(i % 8) * 0.55f - 2, 1.0f + (i / 8) * 0.6f, 0});
      go->AddComponent<BoxCollider2D>()->size = {0.5f, 0.5f};
      if (i % 3 == 0) {
        auto* sensor = go->AddComponent<BoxCollider2D>();
        sensor->size = {0.9f, 0.9f};
        sensor->isTrigger = true;
      }
      go->AddComponent<Rigidbody2D>();
      go->AddComponent<Journal>()->lines = &lines;
    }
    for (int i = 0; i < 100; ++i) world.Step(0.02);
    std::string poses;
    world.ForEachObject([&](GameObject* go) {
      Vector3 p = go->transform()->position();
      poses += go->name + " " + std::to_string(p.x) + " " + std::to_string(p.y) + "\n";
    });
    return std::make_pair(lines, poses);
  };
  auto first = run();
  auto second = run();
  EXPECT_GT(first.first.size(), 100u);  // plenty happened
  EXPECT_EQ(first.first, second.first);
  EXPECT_EQ(first.second, second.second);
}

TEST_F(PhysicsContacts, HandlerErrorsAreLoggedAndDeliveryGoesOn) {
  struct Throws : Component {
    void OnTriggerEnter2D(Collider2D*) override { throw std::runtime_error("boom"); }
  };
  GameObject* zone = Box("Zone", {0, 0}, {2, 2}, true);
  zone->AddComponent<Throws>();
  GameObject* mover = Box("Mover", {0, 0}, {1, 1});
  Body(mover);
  LogCapture log;
  Steps(1);
  EXPECT_THAT(Take(), ElementsAre("Zone: enter Mover", "Mover: enter Zone"));
  EXPECT_TRUE(log.Contains("Throws.OnTriggerEnter2D on 'Zone': boom"));
}

}  // namespace
}  // namespace hv::testing

namespace hv::testing {
namespace {

// Poses, sizes and settings beyond what the simulation can take: the step goes
// on (no Box2D assertion), and an ordinary body beside them still falls and lands.
TEST_F(PhysicsContacts, BodiesOutOfRangeNeitherAbortNorStopTheOthers) {
  constexpr float inf = std::numeric_limits<float>::infinity();
  constexpr float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* label;
    Vector2 position;
    Vector3 scale;
    Vector2 size;
    Vector2 velocity;
    float gravityScale;
  };
  const Case cases[] = {
      {"far right", {3.0e38f, 0}, {1, 1, 1}, {1, 1}, {0, 0}, 1},
      {"infinitely left", {-inf, 0}, {1, 1, 1}, {1, 1}, {0, 0}, 1},
      {"not a number", {nan, nan}, {1, 1, 1}, {1, 1}, {0, 0}, 1},
      {"huge scale", {0, 40}, {1e30f, 1e30f, 1}, {1, 1}, {0, 0}, 1},
      {"infinite scale", {0, 40}, {inf, 1, 1}, {1, 1}, {0, 0}, 1},
      {"infinite size", {0, 40}, {1, 1, 1}, {inf, 2}, {0, 0}, 1},
      {"size not a number", {0, 40}, {1, 1, 1}, {nan, 1}, {0, 0}, 1},
      {"infinite velocity", {20, 40}, {1, 1, 1}, {1, 1}, {inf, -inf}, 1},
      {"infinite gravity", {-20, 40}, {1, 1, 1}, {1, 1}, {0, 0}, inf},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    World w;
    PhysicsWorld p(w);
    GameObject* odd = w.CreateObject("Odd");
    odd->transform()->SetPosition({c.position.x, c.position.y, 0});
    odd->transform()->SetLocalScale(c.scale);
    odd->AddComponent<BoxCollider2D>()->size = c.size;
    auto* rb = odd->AddComponent<Rigidbody2D>();
    rb->velocity = c.velocity;
    rb->gravityScale = c.gravityScale;
    GameObject* ground = w.CreateObject("Ground");
    ground->transform()->SetPosition({100, -1, 0});
    ground->AddComponent<BoxCollider2D>()->size = {10, 1};
    GameObject* crate = w.CreateObject("Crate");
    crate->transform()->SetPosition({100, 2, 0});
    crate->AddComponent<BoxCollider2D>();
    crate->AddComponent<Rigidbody2D>();
    for (int i = 0; i < 120; ++i) w.Step(w.time().fixedDeltaTime);
    EXPECT_NEAR(crate->transform()->position().y, 0.0f, 0.05f);
  }
}

}  // namespace
}  // namespace hv::testing
