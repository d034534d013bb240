// The all-in-one characters at the park gate: hand items by name, glasses, whole foods,
// the chair and the way back to their own bench of the character panel.

#include <set>
#include <string>

#include "characters/PlayerController.h"
#include "engine/anim/Animator.h"
#include "engine/physics/Rigidbody2D.h"
#include "tests/characters/RealSceneFixture.h"

namespace hv {
namespace {

using testing::RealScene;

class ParkGateTest : public RealScene {
 protected:
  void SetUp() override { LoadScene("14.ParkGate"); }

  PlayerController* Person(const std::string& name) {
    return world().Find(name)->GetComponent<PlayerController>();
  }
  GameObject* Item(const std::string& name) { return Obj("Canvas/ItemParent/" + name); }
  /// Takes a person off its bench onto the open ground left of the chair.
  PlayerController* Out(const std::string& name, Vector2 to = {-1.5f, -1.0f}) {
    TakeOut(world().Find(name), to);
    return Person(name);
  }
  /// Brings an item from wherever it is over a person and lets go.
  void Give(GameObject* item, PlayerController* who) {
    DropAt(item, ColliderCentre(who->gameObject()));
  }
  GameObject* StandBody(PlayerController* p) { return p->transform()->GetChild(0)->gameObject(); }
  GameObject* SitBody(PlayerController* p) { return p->transform()->GetChild(1)->gameObject(); }
};

TEST_F(ParkGateTest, HandItemsShowThePictureOfTheirNameInBothHands) {
  struct Case {
    const char* name;
    const char* picture;  // empty: not a hand item
  };
  const Case cases[] = {
      {"Ticket", "props/hand/can1"},
      {"Can1", "props/hand/can1"},
      {"Can4_4", "props/hand/can1"},
      {"Can1_4", "props/hand/can2"},
      {"Cash3", "props/hand/cash3"},
      {"Bag2_3", "props/hand/bag3"},
      {"Bag_3", "props/hand/bag4"},
      {"Bag3_3", "props/hand/bag6"},
      {"Pencle", "props/hand/pencil"},
      {"CupPencle2", "props/hand/pencil"},
      {"CupPencle", "props/hand/cup_pencils"},
      {"cokeBottle3", "props/hand/cola"},
      {"ChocoMilk2_4", "props/hand/choco_milk"},
      {"JuiceGlass2", "props/hand/juice_glass2"},
      {"WaterBottel", "props/hand/water_bottle"},
      {"Apple", ""},
      {"can1", ""},
  };
  PlayerController* visitor = Person("Visitor");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    visitor->StandPicker->Hide();
    visitor->SitPicker->Hide();
    visitor->PickAbleItemsActivated(c.name);
    bool known = *c.picture != 0;
    EXPECT_EQ(visitor->PickingPos->shown(), known);
    EXPECT_EQ(visitor->NormalPos->shown(), !known);
    EXPECT_EQ(visitor->StandPicker->shown(), known);
    EXPECT_EQ(visitor->SitPicker->shown(), known);
    if (known) {
      EXPECT_EQ(visitor->StandPicker->sprite->name, c.picture);
      EXPECT_EQ(visitor->SitPicker->sprite->name, c.picture);
    }
  }
}

TEST_F(ParkGateTest, ItemsDroppedOnAPersonGoIntoTheHandExceptForTheTicketLady) {
  PlayerController* visitor = Out("Visitor");
  EXPECT_FALSE(visitor->inPanel);
  Give(Item("Ticket"), visitor);
  EXPECT_FALSE(Item("Ticket")->activeSelf());
  EXPECT_EQ(visitor->StandPicker->sprite->name, "props/hand/can1");
  EXPECT_TRUE(visitor->PickingPos->shown());

  // A thing that is not a hand item is used up; the arm goes back to rest.
  Give(Item("Ball"), visitor);
  EXPECT_FALSE(Item("Ball")->activeSelf());
  EXPECT_TRUE(visitor->NormalPos->shown());
  EXPECT_FALSE(visitor->PickingPos->shown());

  PlayerController* lady = Out("EntryWomen", {4.2f, -1.0f});
  EXPECT_FALSE(lady->inPanel);
  Give(Item("Cash1"), lady);
  EXPECT_TRUE(Item("Cash1")->activeSelf());
  EXPECT_FALSE(lady->StandPicker->shown());
  EXPECT_TRUE(lady->NormalPos->shown());
  // Still on her bench, nobody takes anything.
  Give(Item("Can1"), Person("Zoe"));
  EXPECT_TRUE(Item("Can1")->activeSelf());
  EXPECT_FALSE(Person("Zoe")->StandPicker->shown());
}

TEST_F(ParkGateTest, GlassesAreWornByNameAndGoBackToARandomPeg) {
  PlayerController* visitor = Out("Visitor");
  GameObject* glasses = Item("GLasses2");
  // The other pairs off the stand, so that nothing on a peg pushes the returning pair.
  Place(Item("GLasses1"), -8.0f, 4.6f);
  Place(Item("GLasses7"), -6.6f, 4.6f);
  std::set<int> pegs;
  for (int i = 0; i < 24; ++i) {
    SCOPED_TRACE(i);
    Give(glasses, visitor);
    int peg = visitor->RandPosForGlasses;
    ASSERT_GE(peg, 0);
    ASSERT_LT(peg, 3);
    pegs.insert(peg);
    Vector3 want = visitor->GlassesPositions[peg]->position();
    Vector3 got = glasses->transform()->position();
    EXPECT_NEAR(got.x, want.x, 0.01);
    EXPECT_NEAR(got.y, want.y, 0.01);
    EXPECT_TRUE(glasses->activeSelf());
    EXPECT_TRUE(visitor->GlassesStand->shown());
    EXPECT_EQ(visitor->GlassesStand->sprite->name, "props/glasses_sky");
    EXPECT_EQ(visitor->GlassesSit->sprite->name, "props/glasses_sky");
    Frames(30);  // the visitor, picked up by the finger that let go, settles again
  }
  EXPECT_GT(pegs.size(), 1u);

  Give(Item("GLasses7"), visitor);
  EXPECT_EQ(visitor->GlassesStand->sprite->name, "characters/player/star_glasses");
  // A name outside the set keeps the pair worn and shows it.
  visitor->GlassesStand->Hide();
  visitor->GlassesActivate("Sunnies");
  EXPECT_TRUE(visitor->GlassesStand->shown());
  EXPECT_EQ(visitor->GlassesStand->sprite->name, "characters/player/star_glasses");
}

TEST_F(ParkGateTest, BackOnTheBenchAtARandomPlaceOfTheRow) {
  struct Row {
    const char* person;
    const char* row;
    int xMin, xMax;  // xMax excluded
    float y;
  };
  const Row rows[] = {
      {"Visitor", "Parents", -396, 409, 36},
      {"EntryWomen", "Adults", -386, 320, 0},
      {"Zoe", "Baby", -350, 328, -26},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.row);
    GameObject* bench = Obj(std::string("Canvas/Rows/") + r.row + "/Bench");
    int lowest = 1000, highest = -1000;
    for (int i = 0; i < 12; ++i) {
      PlayerController* p = Out(r.person);
      // Let go as soon as the bench has taken the person back.
      Vector3 at = p->transform()->position();
      Finger(at.x, at.y, true);
      Frames(1);
      Vector2 c = ColliderCentre(bench);
      Finger(c.x, c.y, true);
      for (int f = 0; f < 6 && !p->inPanel; ++f) Frames(1);
      LetGo(c);
      ASSERT_TRUE(p->inPanel);
      ASSERT_EQ(p->transform()->parent(), bench->transform()->parent());
      Vector3 local = p->transform()->localPosition();
      // Within the float round trip of the physics' copy of its place (its box, which reaches
      // over the head, meets the bench's).
      EXPECT_NEAR(local.y, r.y, 1e-3);
      EXPECT_FLOAT_EQ(local.x, static_cast<float>(static_cast<int>(local.x)));
      EXPECT_GE(local.x, r.xMin);
      EXPECT_LT(local.x, r.xMax);
      lowest = std::min(lowest, static_cast<int>(local.x));
      highest = std::max(highest, static_cast<int>(local.x));
      EXPECT_TRUE(StandBody(p)->activeSelf());
      EXPECT_FALSE(SitBody(p)->activeSelf());
      EXPECT_TRUE(p->GetComponent<BoxCollider2D>()->isTrigger);
      EXPECT_FLOAT_EQ(p->GetComponent<Rigidbody2D>()->gravityScale, 0);
    }
    EXPECT_LT(lowest, highest);
  }
}

TEST_F(ParkGateTest, AChairSeatsAPersonSevenTenthsAboveItAndLetsGoWhenPickedUp) {
  GameObject* chair = Obj("Canvas/Chair");
  Vector3 seat = chair->transform()->position();
  PlayerController* visitor = Out("Visitor", {seat.x, seat.y + 0.2f});
  ASSERT_EQ(visitor->TempChair.get(), chair);
  Vector3 at = visitor->transform()->position();
  EXPECT_NEAR(at.x, seat.x, 0.01);
  EXPECT_NEAR(at.y, seat.y + 0.7f, 0.01);
  EXPECT_TRUE(SitBody(visitor)->activeSelf());
  EXPECT_FALSE(StandBody(visitor)->activeSelf());
  EXPECT_FALSE(chair->GetComponent<BoxCollider2D>()->enabled());

  // Carried off the chair, the visitor stands and the chair is free for the next one.
  DropAt(visitor->gameObject(), {-1.5f, -1.0f});
  EXPECT_EQ(visitor->TempChair.get(), nullptr);
  EXPECT_TRUE(StandBody(visitor)->activeSelf());
  EXPECT_TRUE(chair->GetComponent<BoxCollider2D>()->enabled());
  Frames(60);
  EXPECT_EQ(visitor->TempChair.get(), nullptr);
}

TEST_F(ParkGateTest, AWholeFoodIsEatenInOneBiteSequenceAndVanishes) {
  PlayerController* visitor = Out("Visitor");
  GameObject* sandwich = Item("Sandwich");
  PressAndCarry(sandwich, ColliderCentre(visitor->gameObject()));
  EXPECT_FALSE(sandwich->GetComponent<BoxCollider2D>()->enabled());
  EXPECT_EQ(sandwich->GetComponent<Rigidbody2D>(), nullptr);
  Animator* animator = sandwich->GetComponent<Animator>();
  ASSERT_NE(animator, nullptr);
  EXPECT_TRUE(animator->enabled());
  EXPECT_EQ(visitor->StandLips->sprite->name, "characters/man_visitor/lips_open");
  EXPECT_EQ(visitor->SitLips->sprite->name, "characters/man_visitor/lips_open");
  Frames(30);
  EXPECT_TRUE(sandwich->activeSelf());
  Frames(40);
  EXPECT_FALSE(sandwich->activeSelf());
  EXPECT_EQ(visitor->StandLips->sprite->name, "characters/man_visitor/lips_closed");
  LetGo(ColliderCentre(visitor->gameObject()));
}

}  // namespace
}  // namespace hv
