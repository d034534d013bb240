// Ray casts and point overlaps: ordering by distance and draw order, colliders that
// contain the origin, trigger filtering; the draw order helper; the collider data check.

#include <gmock/gmock.h>

#include "engine/render/DrawOrder.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/SceneLoader.h"
#include "tests/engine/physics/PhysicsFixture.h"

namespace hv::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

using PhysicsQueries = PhysicsTest;

// Keeps the order of the hits, so comparing the result with a list of names checks both which
// colliders were hit and how they were ranked.
std::vector<std::string> Names(const std::vector<RaycastHit2D>& hits) {
  std::vector<std::string> out;
  for (const auto& h : hits) out.push_back(h.collider->gameObject()->name);
  return out;
}

// The sorting order is held by a SpriteRenderer, so an object needs one before it can be ranked by
// order.
void Sorting(GameObject* go, int order) {
  go->AddComponent<SpriteRenderer>()->sortingOrder = order;
}

// A press lands inside three stacked items and a table; a shelf lies further along the ray.
class PhysicsPress : public PhysicsTest {
 protected:
  // Creation order matters here: Cup and Plate share sorting order 1, so only their sibling order
  // under Items decides which is in front.
  PhysicsPress() {
    GameObject* items = world.CreateObject("Items");
    // Spans -2 to 2 on both axes, so it holds the origin and also reaches well past the items,
    // which end at 0.5.
    Box("Table", {0, 0}, {4, 4});
    // The fourth argument makes the cup a trigger; it is the one collider that drops out when
    // triggers are filtered.
    Sorting(Box("Cup", {0, 0}, {1, 1}, true, items->transform()), 1);
    Sorting(Box("Plate", {0, 0}, {1, 1}, false, items->transform()), 1);  // later sibling: in front
    // Order 5 beats the 1 of its siblings, so the towel stays first even when they are rearranged.
    Sorting(Box("Towel", {0, 0}, {1, 1}, false, items->transform()), 5);
    // Spans x from 2.5 to 3.5 and does not hold the origin, so a ray along +x enters it at 2.5.
    Box("Shelf", {3, 0}, {1, 1});
  }
};

struct RayCase {
  const char* label;
  // The first flag includes triggers, the second includes colliders that contain the ray's start.
  QueryOptions2D options;
  std::vector<std::string> expected;
};

class PhysicsRayOptions : public PhysicsPress, public ::testing::WithParamInterface<RayCase> {};

// The four colliders around the origin tie on distance and are ranked by draw order. The shelf is
// farther away, so it comes last whatever its draw order.
TEST_P(PhysicsRayOptions, HitsComeNearestFirstThenFrontMostFirst) {
  auto hits = physics->RaycastAll({0, 0}, {1, 0}, 10, GetParam().options);
  EXPECT_EQ(Names(hits), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Options, PhysicsRayOptions,
    ::testing::Values(
        RayCase{"Everything", {true, true}, {"Towel", "Plate", "Cup", "Table", "Shelf"}},
        RayCase{"NoTriggers", {false, true}, {"Towel", "Plate", "Table", "Shelf"}},
        RayCase{"OutsideStartOnly", {true, false}, {"Shelf"}}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(PhysicsPress, RayHitGeometry) {
  // The direction has length 2 on purpose: the distance must still come out in world units, not in
  // multiples of the direction.
  auto hits = physics->RaycastAll({0, 0}, {2, 0}, 10, {true, false});
  // Stops the test here if the count is wrong, since the lines below index the first hit.
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_NEAR(hits[0].distance, 2.5f, 1e-4f);  // the shelf's near face
  // The fraction is relative to the ray's length: 2.5 / 10 = 0.25.
  EXPECT_NEAR(hits[0].fraction, 0.25f, 1e-4f);
  EXPECT_NEAR(hits[0].point.x, 2.5f, 1e-4f);
  // The normal points back against the ray.
  EXPECT_NEAR(hits[0].normal.x, -1.0f, 1e-4f);
  EXPECT_EQ(hits[0].transform->gameObject()->name, "Shelf");
  // Too short to reach it, or pointing away.
  EXPECT_THAT(physics->RaycastAll({0, 0}, {1, 0}, 2, {true, false}), IsEmpty());
  EXPECT_THAT(physics->RaycastAll({0, 0}, {-1, 0}, 10, {true, false}), IsEmpty());
  // No direction: only what contains the origin.
  EXPECT_THAT(Names(physics->RaycastAll({0, 0}, {0, 0}, 0.7f)),
              ElementsAre("Towel", "Plate", "Cup", "Table"));
}

TEST_F(PhysicsPress, HierarchyChangesReorderTies) {
  GameObject* plate = world.Find("Items/Plate");
  plate->transform()->SetAsFirstSibling();  // now behind the cup
  // A length of 0.1 ends far short of the shelf at 2.5, so only the colliders around the origin
  // answer.
  EXPECT_THAT(Names(physics->RaycastAll({0, 0}, {1, 0}, 0.1f)),
              ElementsAre("Towel", "Cup", "Plate", "Table"));
}

TEST_F(PhysicsPress, OverlapPointIsFrontMostFirst) {
  EXPECT_EQ(physics->OverlapPoint({0.2f, 0.2f})->gameObject()->name, "Towel");
  std::vector<std::string> all;
  // The point lies in all three items and the table, but the options leave out triggers, so the
  // cup is missing.
  for (Collider2D* c : physics->OverlapPointAll({0.2f, 0.2f}, {false, true}))
    all.push_back(c->gameObject()->name);
  EXPECT_THAT(all, ElementsAre("Towel", "Plate", "Table"));
  // 1.8 is past the items' edge at 0.5 but within the table's at 2.
  EXPECT_EQ(physics->OverlapPoint({1.8f, 1.8f})->gameObject()->name, "Table");
  EXPECT_EQ(physics->OverlapPoint({9, 9}), nullptr);
}

// No step runs between the move and the queries, so the queries themselves have to pick up the new
// transform. The old place must be empty as well as the new one filled.
TEST_F(PhysicsQueries, QueriesSeeTransformsMovedSinceTheLastStep) {
  GameObject* box = Box("Box", {0, 0});
  Body(box);
  Steps(1);
  box->transform()->SetPosition({5, 5, 0});
  EXPECT_EQ(physics->OverlapPoint({0, 0}), nullptr);
  EXPECT_EQ(physics->OverlapPoint({5, 5}), box->GetComponent<Collider2D>());
  // The collider's own test has to follow the move too; the point is 0.4 from the new centre on
  // both axes.
  EXPECT_TRUE(box->GetComponent<Collider2D>()->OverlapPoint({5.4f, 4.6f}));
}

TEST(PhysicsDrawOrder, SortingOrderThenHierarchy) {
  World world;
  GameObject* back = world.CreateObject("Back");
  GameObject* child = world.CreateObject("Child", back->transform());
  GameObject* front = world.CreateObject("Front");
  EXPECT_TRUE(DrawnInFront(front, back));
  EXPECT_TRUE(DrawnInFront(child, back));  // children draw over their parent
  EXPECT_TRUE(DrawnInFront(front, child));
  // The order is strict: an object is never in front of itself, which a sort comparison requires.
  EXPECT_FALSE(DrawnInFront(back, back));
  // From here the sorting order outranks the hierarchy: Back passes Front although Front is the
  // later root.
  back->AddComponent<SpriteRenderer>()->sortingOrder = 3;
  EXPECT_TRUE(DrawnInFront(back, front));
  EXPECT_TRUE(DrawnInFront(front, child));  // the child has no renderer of its own
}

// A size of zero is accepted and only the negative one is reported, so the two objects must give
// exactly one error.
TEST(PhysicsColliderData, NegativeSizeIsReportedWhenLoading) {
  World world;
  PrefabLibrary prefabs(world, {});
  SceneLoader loader(world, prefabs);
  json doc = json::parse(R"({"objects": [
      {"name": "Good", "components": [{"type": "BoxCollider2D", "size": [0, 2]}]},
      {"name": "Bad", "components": [{"type": "BoxCollider2D", "size": [1, -2]}]}]})");
  BuiltFile built;
  LoadErrors errors = loader.BuildScene(doc, "test.json", world.activeSceneId(), built);
  EXPECT_FALSE(errors.ok());
  ASSERT_EQ(errors.size(), 1u);
  // The message has to name the object as well as the component and field, so that an author can
  // find the entry in the scene file.
  EXPECT_NE(errors[0].find("Bad"), std::string::npos) << errors[0];
  EXPECT_NE(errors[0].find("BoxCollider2D.size: must not be negative"), std::string::npos)
      << errors[0];
}

TEST(PhysicsColliderData, FieldsLoad) {
  World world;
  PrefabLibrary prefabs(world, {});
  SceneLoader loader(world, prefabs);
  json doc = json::parse(R"({"objects": [
      {"name": "Chair", "components": [
         {"type": "BoxCollider2D", "size": [2, 3], "offset": [0.5, 0], "isTrigger": true},
         {"type": "Rigidbody2D", "bodyType": "Kinematic", "gravityScale": 0,
          "constraints": "FreezeRotation"}]}]})");
  BuiltFile built;
  LoadErrors errors = loader.BuildScene(doc, "test.json", world.activeSceneId(), built);
  // Ends the test with the load errors printed, before the first root is looked up.
  ASSERT_TRUE(errors.ok()) << errors;
  GameObject* chair = built.roots.at(0);
  auto* box = chair->GetComponent<BoxCollider2D>();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->size, (Vector2{2, 3}));
  EXPECT_EQ(box->offset, (Vector2{0.5f, 0}));
  EXPECT_TRUE(box->isTrigger);
  auto* rb = chair->GetComponent<Rigidbody2D>();
  EXPECT_EQ(rb->bodyType, RigidbodyType2D::Kinematic);
  // The constraint is given as text in the scene file and read back here as a flag.
  EXPECT_TRUE(rb->freezeRotation());
}

}  // namespace
}  // namespace hv::testing
