// The shared scene props on a small scene of their own (tests/scenarios/props/scenes/props.json):
// train pieces snapping into their slots, the hoop and slides taking an item and giving it back,
// the bee net, the paint brush, and the props that run by themselves.

#include <gtest/gtest.h>

#include "engine/anim/Animation.h"
#include "engine/physics/Rigidbody2D.h"
#include "scenes/props/Props.h"
#include "tests/characters/CharacterSceneFixture.h"

namespace hv::testing {
namespace {

// Each test starts from a freshly loaded props scene. The table-driven tests load it again for
// every row, because a row leaves renamed, moved or destroyed objects behind that would spoil the
// next one.
class PropsTest : public CharacterScene {
 protected:
  void SetUp() override { LoadFile("props"); }
  // Swaps in a whole new engine, so every object or component pointer taken before the call is
  // dead afterwards; look objects up again. A failed ASSERT returns from this helper alone: after
  // SetUp gtest skips the test body, but a test that calls this in its loop carries on.
  void LoadFile(const std::string& name) {
    engine = std::make_unique<Engine>(Engine::Options{});
    LoadErrors errors;
    // The splash brings the sound manager, which stays.
    errors = engine->scenes().LoadNow("0.Splash");
    ASSERT_TRUE(errors.ok());
    Frames(2);
    std::string file = std::string(HV_TEST_DIR) + "/scenarios/props/scenes/" + name + ".json";
    errors = engine->scenes().LoadNow(file);
    ASSERT_TRUE(errors.ok()) << errors;
    Frames(2);
  }
  /// Holds an item and carries its centre onto an object's centre, then lets a few frames pass.
  void CarryOnto(GameObject* item, const std::string& target) {
    // The item is still held when this returns, so a prop can be checked with the item in the
    // hand. The caller has to call Release() itself before it picks up something else.
    Hold(item);
    Frames(1);
    Vector3 at = Obj(target)->transform()->position();
    Carry(at.x, at.y);
    Frames(4);
  }
};

// The slot is looked up under Canvas and the piece under Canvas/ItemParent. An empty sprite marks
// a row that must not match, and its snap value is then ignored.
struct PieceCase {
  const char* slot;
  const char* piece;
  const char* sprite;  // the slot's picture after the contact; "" = unchanged
  Vector2 snap;        // the piece's local position after a match
};

// Every row of the table, pieces that share a snap spot, and pieces or slots outside it.
const PieceCase kPieces[] = {
    {"Enginr", "ToyTrain", "egypt/diamond_3", {10, 1}},
    {"Enginr", "ToyTrain2", "egypt/diamond_2", {20, 2}},
    {"Enginr", "ToyTrain3", "egypt/diamond_1", {30, 3}},
    {"Boggi1", "CenterRed", "reception/paper_4", {40, 4}},
    {"Boggi2", "CenterYellow", "reception/paper_2", {50, 5}},
    {"Boggi1", "Center3", "reception/paper_1", {60, 6}},
    {"Boggi2", "End3", "reception/paper_1", {60, 6}},
    {"Boggi1", "Center1", "reception/tv_screen_1", {70, 7}},
    {"Boggi2", "End1", "reception/tv_screen_1", {80, 8}},
    {"Boggi1", "End2", "reception/paper_3", {90, 9}},
    // A wagon in the engine slot, an engine in a wagon slot, a name outside the table, and a
    // slot of another name: nothing changes.
    {"Enginr", "CenterRed", "", {}},
    {"Boggi1", "ToyTrain", "", {}},
    {"Boggi1", "Caboose", "", {}},
    {"Enginr", "Whistle", "", {}},
    {"Siding", "CenterRed", "", {}},
};

// Each piece is carried onto its slot and inspected before the release, since whether it is still
// in the hand is part of the result.
TEST_F(PropsTest, TrainPiecesSnapIntoTheSlotsTheirTagAndNameMatch) {
  for (const PieceCase& c : kPieces) {
    SCOPED_TRACE(std::string(c.piece) + " into " + c.slot);
    LoadFile("props");
    GameObject* piece = Obj(std::string("Canvas/ItemParent/") + c.piece);
    Vector3 before = piece->transform()->localPosition();
    CarryOnto(piece, std::string("Canvas/") + c.slot);
    bool matched = *c.sprite != '\0';
    // A row without a match expects an empty picture name, so the slots in props.json have to
    // start without a picture.
    EXPECT_EQ(SpriteOf(std::string("Canvas/") + c.slot), matched ? c.sprite : "");
    auto* box = piece->GetComponent<BoxCollider2D>();
    if (matched) {
      Vector3 p = piece->transform()->localPosition();
      EXPECT_NEAR(p.x, c.snap.x, 1e-3);
      EXPECT_NEAR(p.y, c.snap.y, 1e-3);
      EXPECT_FALSE(box->isTrigger) << "a snapped piece is solid";
      EXPECT_EQ(piece->GetComponent<Rigidbody2D>()->gravityScale, 0) << "and stays on the train";
      EXPECT_EQ(Drag()->draggedObject.get(), nullptr) << "a snapped piece leaves the hand";
    } else {
      EXPECT_EQ(Drag()->draggedObject.get(), piece) << "still in the hand";
      // Just x is compared, so a piece must not start at the same x as the slot it is carried to.
      EXPECT_NE(piece->transform()->localPosition().x, before.x) << "it was carried";
    }
    Release();
    Frames(2);
  }
}

// The prop renames the item it takes, so takenName finds the old item under the prop while
// copyName finds the new one under ItemParent.
struct CatchCase {
  const char* prop;
  const char* item;
  const char* takenName;  // the item's name while the prop has it
  int sibling;            // its place among the prop's children
  const char* copyName;   // the name of the item given back
  Vector2 copyAt;         // its local position under the item parent
  const char* sound;      // started 0.1 s after the catch ("" = none)
};

const CatchCase kCatches[] = {
    {"Hoop",
     "Ball",
     "BasketBall",
     0,
     "Ball(Clone)",
     {-247.0988f, 40.54549f},
     "objects/celebration"},
    {"Slide", "Teddy", "Bunny", 0, "Teddy", {-768.9f, -6.5f}, ""},
    {"SmallSlide", "Teddy", "Bunny", 0, "Teddy", {-493.9745f, 6.577698f}, ""},
};

// Follows one catch through its stages: the item is taken within the frames of CarryOnto, the
// animation starts 0.1 s later, and at its end the taken item is destroyed and a new one appears
// under ItemParent.
TEST_F(PropsTest, TheHoopAndTheSlidesTakeAnItemAndGiveAFreshOneBackWhenTheirAnimationEnds) {
  for (const CatchCase& c : kCatches) {
    SCOPED_TRACE(std::string(c.item) + " onto " + c.prop);
    LoadFile("props");
    GameObject* item = Obj(std::string("Canvas/ItemParent/") + c.item);
    GameObject* prop = Obj(std::string("Canvas/") + c.prop);
    CarryOnto(item, std::string("Canvas/") + c.prop);
    EXPECT_EQ(Drag()->draggedObject.get(), nullptr) << "taken out of the hand";
    EXPECT_EQ(item->transform()->parent(), prop->transform());
    EXPECT_EQ(item->name, c.takenName);
    EXPECT_EQ(item->transform()->GetSiblingIndex(), c.sibling);
    EXPECT_FALSE(item->GetComponent<BoxCollider2D>()->enabled());
    EXPECT_EQ(item->GetComponent<Rigidbody2D>()->gravityScale, 0);
    Release();
    // Drops the sounds gathered so far, so a sound found below was started after the catch.
    TakeSounds();
    EXPECT_FALSE(prop->GetComponent<Animation>()->isPlaying());
    Frames(6);  // 0.1 s
    EXPECT_TRUE(prop->GetComponent<Animation>()->isPlaying());
    std::vector<std::string> sounds = TakeSounds();
    if (*c.sound) {
      EXPECT_NE(std::find(sounds.begin(), sounds.end(), c.sound), sounds.end());
    }
    // From here on the taken item is expected to be destroyed, so the item pointer must not be
    // used again.
    Frames(62);  // the animation's end
    EXPECT_EQ(world().FindByPath(std::string("Canvas/") + c.prop + "/" + c.takenName,
                                 world().activeSceneId()),
              nullptr)
        << "the taken item is gone";
    // The slides give back a "Teddy" under the original name. The taken one was renamed and moved
    // under the prop, so whatever this path finds is the new object.
    GameObject* copy =
        world().FindByPath(std::string("Canvas/ItemParent/") + c.copyName, world().activeSceneId());
    ASSERT_NE(copy, nullptr);
    Vector3 p = copy->transform()->localPosition();
    EXPECT_NEAR(p.x, c.copyAt.x, 1e-3);
    EXPECT_NEAR(p.y, c.copyAt.y, 1e-3);
    EXPECT_TRUE(copy->GetComponent<BoxCollider2D>()->enabled());
    EXPECT_TRUE(copy->GetComponent<Image>()->shown());
  }
}

// Calls the animation-end handlers directly, with no catch before them. The child count shows that
// neither one adds an item in that case.
TEST_F(PropsTest, AHoopWithNothingTakenGivesNothingBack) {
  size_t before = Obj("Canvas/ItemParent")->transform()->childCount();
  Obj("Canvas/Hoop")->GetComponent<BasketBallColliderController>()->EnableBallCollider();
  Obj("Canvas/Slide")->GetComponent<SlideController>()->EnableBallCollider();
  Frames(1);
  EXPECT_EQ(Obj("Canvas/ItemParent")->transform()->childCount(), before);
}

// The timing rests on frame counts at 60 per second. The bee is due back after 300 frames, and the
// second carry uses up part of that time.
TEST_F(PropsTest, TheNetHoldsOneBeeForFiveSecondsAndASecondBeeStaysFree) {
  GameObject* bee1 = Obj("Canvas/ItemParent/Bee1");
  GameObject* bee2 = Obj("Canvas/ItemParent/Bee2");
  GameObject* netBee = Obj("Canvas/Net/NetBee");
  CarryOnto(bee1, "Canvas/Net");
  EXPECT_FALSE(bee1->activeSelf());
  EXPECT_TRUE(netBee->activeSelf());
  Release();
  Frames(2);
  CarryOnto(bee2, "Canvas/Net");
  EXPECT_TRUE(bee2->activeSelf()) << "one bee at a time";
  Release();
  // The net moves on, so the bee is let go into the open.
  Place(Obj("Canvas/Net"), 0, -3);
  // With the 7 frames stepped since the first catch this makes about 247, short of 300. The 70
  // frames after the next check bring it to about 317, just past the five seconds.
  Frames(60 * 4);
  EXPECT_FALSE(bee1->activeSelf());
  Frames(60 + 10);
  EXPECT_TRUE(bee1->activeSelf());
  EXPECT_FALSE(netBee->activeSelf());
}

// The brush stays in the hand throughout, going from pot to picture and back. tempcolor is static,
// so it is read through the class and not through the brush.
TEST_F(PropsTest, ABrushTakesThePotsNameAndPaintsThePictureInFromTransparent) {
  GameObject* brush = Obj("Canvas/ItemParent/Brush");
  GameObject* pot = Obj("Canvas/ItemParent/Orange");  // before the brush takes its name
  CarryOnto(brush, "Canvas/ItemParent/Orange");
  EXPECT_EQ(brush->name, "Orange");
  EXPECT_FLOAT_EQ(BurshTipHandler::tempcolor, 0);
  Vector3 at = Obj("Canvas/ItemParent/CharacterImgs")->transform()->position();
  Carry(at.x, at.y);
  Frames(3);
  std::vector<std::string> sounds = TakeSounds();
  EXPECT_NE(std::find(sounds.begin(), sounds.end(), "objects/painting"), sounds.end());
  // Together with the 3 frames above this is one second of painting: 50 steps of 0.005 give an
  // alpha of 0.25, the middle of the range checked below.
  Frames(57);
  // Steps of 0.005 per physics step: about 50 steps in a second.
  float alpha = Img("Canvas/ItemParent/CharacterImgs")->color.a;
  EXPECT_GT(alpha, 0.2f);
  EXPECT_LT(alpha, 0.3f);
  // Dipped again: from the first step on the picture it is painted in from transparent again.
  Vector3 back = pot->transform()->position();
  Carry(back.x, back.y);
  Frames(4);
  EXPECT_FLOAT_EQ(BurshTipHandler::tempcolor, 0);
  Carry(at.x, at.y);
  Frames(3);
  // Three frames are 0.05 s, two or three steps, so alpha is about 0.015 at most. Without the new
  // start it would still be near the 0.25 reached before.
  EXPECT_LT(Img("Canvas/ItemParent/CharacterImgs")->color.a, 0.02f);
  Release();
}

// Both times are in seconds. The unnamed namespace keeps this type apart from the BlinkCase in
// PlacedProps_test.cpp as long as the two files are compiled separately.
struct BlinkCase {
  bool single;
  double open, closed;
};

TEST_F(PropsTest, EyesBlinkOpenForOneAndAHalfSecondsAndShutForHalfOrAThirdOfOne) {
  for (BlinkCase c : {BlinkCase{false, 1.5, 0.5}, BlinkCase{true, 1.5, 0.3}}) {
    SCOPED_TRACE(c.single ? "a single overlay" : "closed and open pictures");
    LoadFile("props");
    GameObject* face = world().CreateObject("Face", Obj("Canvas")->transform(), true);
    auto* close = world().CreateObject("Close", face->transform(), true)->AddComponent<Image>();
    auto* open = world().CreateObject("Open", face->transform(), true)->AddComponent<Image>();
    // Hidden beforehand, so the shut eyes seen after the first frame must come from the component.
    close->Hide();
    auto* eyes = face->AddComponent<EyeCloseEffect>();
    eyes->close = close;
    eyes->open = open;
    if (c.single) eyes->singleCloseImage = close;
    Frames(1);  // starts: shut at once
    auto shut = [&] { return c.single ? close->shown() : close->shown() && !open->shown(); };
    EXPECT_TRUE(shut());
    // The samples lie 3 frames either side of each change. With 0.5 s shut they fall at frames 27
    // and 33 around the opening at 30, then at 117 and 123 around the next shutting at 120.
    Frames(static_cast<int>(c.closed * 60) - 3);
    EXPECT_TRUE(shut());
    Frames(6);
    EXPECT_FALSE(shut());
    Frames(static_cast<int>(c.open * 60) - 6);
    EXPECT_FALSE(shut());
    Frames(6);
    EXPECT_TRUE(shut());
  }
}

struct LayerCase {
  int net, mine;  // sibling indices before
  int after;      // this object's index after; -1 = the last
};

// The rows cover a move to the end, a move to the front of the list and, for net 1 with this at 3
// and net 3 with this at 1, no move at all.
TEST_F(PropsTest, TheNetSwitchPutsAnObjectInFrontOfOrBehindTheNet) {
  const LayerCase cases[] = {{2, 0, -1}, {2, 1, -1}, {1, 2, 0}, {1, 0, -1},
                             {1, 3, 3},  {0, 2, 0},  {0, 3, 0}, {3, 1, 1}};
  for (LayerCase c : cases) {
    SCOPED_TRACE("net " + std::to_string(c.net) + ", this " + std::to_string(c.mine));
    LoadFile("props");
    GameObject* parent = world().CreateObject("Row", Obj("Canvas")->transform(), true);
    std::vector<GameObject*> kids;
    for (int i = 0; i < 5; ++i)
      kids.push_back(world().CreateObject("K" + std::to_string(i), parent->transform(), true));
    // The children are created in order under an empty parent, so the number in kids is also the
    // sibling index.
    auto* sw = kids[static_cast<size_t>(c.mine)]->AddComponent<ChangeChildIndex>();
    sw->parent = parent->transform();
    sw->net = kids[static_cast<size_t>(c.net)];
    sw->ChangeLayer();
    // Both fields keep the indices from before the move, even in rows where this object ends up
    // elsewhere.
    EXPECT_EQ(sw->netLayer, c.net);
    EXPECT_EQ(sw->myLayer, c.mine);
    int want = c.after < 0 ? 4 : c.after;
    EXPECT_EQ(kids[static_cast<size_t>(c.mine)]->transform()->GetSiblingIndex(), want);
  }
}

// BoxClicked is called directly, so the lock is checked through the button's enabled state. The
// third round expects the first joker again, which shows that they take turns.
TEST_F(PropsTest, TheMagicBoxAlternatesItsJokersAndIsLockedWhileOneIsOut) {
  Transform* canvas = Obj("Canvas")->transform();
  GameObject* box = world().CreateObject("Box", canvas, true);
  auto* lid = box->AddComponent<Image>();
  auto* button = box->AddComponent<Button>();
  GameObject* j1 = world().CreateObject("J1", canvas, true);
  GameObject* j2 = world().CreateObject("J2", canvas, true);
  j1->SetActive(false);
  j2->SetActive(false);
  auto* magic = box->AddComponent<MagicBoxController>();
  magic->boxLid = lid;
  magic->boxBtn = button;
  magic->joker1 = j1;
  magic->joker2 = j2;
  for (GameObject* want : {j1, j2, j1}) {
    magic->BoxClicked();
    EXPECT_TRUE(want->activeSelf());
    EXPECT_FALSE(button->enabled());
    EXPECT_FALSE(lid->shown());
    // 115 frames are 1.92 s, just before the joker leaves; the 10 more make 2.08 s, just after.
    Frames(115);
    EXPECT_TRUE(want->activeSelf()) << "out for 2 s";
    Frames(10);
    EXPECT_FALSE(j1->activeSelf());
    EXPECT_FALSE(j2->activeSelf());
    EXPECT_TRUE(button->enabled());
    EXPECT_TRUE(lid->shown());
  }
}

TEST_F(PropsTest, LipsWithOneSpriteKeepShowingIt) {
  GameObject* go = world().CreateObject("Lips", Obj("Canvas")->transform(), true);
  auto* image = go->AddComponent<Image>();
  auto* lips = go->AddComponent<MainMenuLips>();
  lips->lips = {Assets::Get().GetSprite("reception/note")};
  for (int i = 0; i < 4; ++i) {
    // 181 frames are just over three seconds, so each pass takes in one new pick. With a single
    // sprite to choose from, the pick must neither fail nor clear the picture.
    Frames(181);
    ASSERT_TRUE(image->sprite);
    EXPECT_EQ(image->sprite->name, "reception/note");
  }
}

// The train moves towards smaller x. It is placed between its two ends, with a z of 3 so that the
// later check for 0 shows that the train resets it.
TEST_F(PropsTest, TheTrainRunsFromTheStartWithItsHornAndStartsItsRunAgainPastItsEnd) {
  GameObject* go = world().CreateObject("Train", Obj("Canvas")->transform(), true);
  GameObject* tyre = world().CreateObject("Tyre", go->transform(), true);
  go->transform()->SetLocalPosition({100, 5, 3});
  auto* train = go->AddComponent<Train>();
  train->StartPosition = 300;
  train->EndingPosition = -200;
  train->Speed = 60;
  train->Tyres = {tyre};
  TakeSounds();
  Frames(1);
  EXPECT_TRUE(train->IsStart);
  std::vector<std::string> sounds = TakeSounds();
  EXPECT_NE(std::find(sounds.begin(), sounds.end(), "objects/train_horn"), sounds.end());
  Frames(60);
  Vector3 p = go->transform()->localPosition();
  // It runs on from x 100 where it was placed, not from StartPosition: one second at speed 60
  // brings it to about 40.
  EXPECT_NEAR(p.x, 100 - 60, 2);
  EXPECT_EQ(p.y, 5);
  EXPECT_EQ(p.z, 0);
  // The tyre turns 5 degrees a frame, and 1 + 60 frames have run, so it stands at 305.
  EXPECT_NEAR(tyre->transform()->localEulerAngles().z, 5 * 61 % 360, 1);
  // The end at -200 is reached after 300 / 60 = 5 s. By now about 6 s have passed, so without the
  // jump back x would be near -261 and fail the check.
  Frames(60 * 5);
  EXPECT_GT(go->transform()->localPosition().x, -200) << "back at its start after passing the end";
  // Called while the train is running, StartTrain acts as a switch and stops it, so x must hold
  // still for the next 30 frames.
  train->StartTrain();
  float x = go->transform()->localPosition().x;
  Frames(30);
  EXPECT_EQ(go->transform()->localPosition().x, x) << "a tap stops it";
}

}  // namespace
}  // namespace hv::testing
