// Faces of town and player-type characters: the chewing rhythm and its sounds, food pulled
// away, drinks, characters in the panel, worn items pressed on a body, and the guards.

#include <algorithm>
#include <string>
#include <vector>

#include "characters/CobbleEating.h"
#include "characters/PlayerEatingController.h"
#include "characters/PlayerItems.h"
#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "shell/SoundManager.h"
#include "tests/characters/CharacterSceneFixture.h"

namespace hv {
namespace {

using testing::CharacterScene;

constexpr const char* kDadLips = "Canvas/Dad/Lips";
constexpr const char* kDadFace = "Canvas/Dad/Head";
// These are the lips pictures of the man's face. Pia's lips use pictures under characters/player,
// so the drink test compares with a literal name instead.
constexpr const char* kOpen = "characters/man/lips_open";
constexpr const char* kClosed = "characters/man/lips_closed";

// The tests share one pattern: HoldAt brings a held item onto a face, Frames lets the contact run,
// and then sprites, sounds and the dragged object are read back. TakeSounds hands over what has
// played since its last call, so a test that wants only later sounds has to empty it first.
class EatingTest : public CharacterScene {
 protected:
  void SetUp() override { Load("eating"); }
  GameObject* Item(const std::string& name) { return Obj("Canvas/ItemParent/" + name); }
  /// Holds an item by a point well above it (so the finger is never on the character) and
  /// carries it onto a face.
  void HoldAt(GameObject* item, const std::string& face) {
    // The collider's centre is the target, not the transform's position, because the contact is
    // between colliders. A face at y = 2 or higher flips the grip: the offset becomes -1.2, so the
    // finger is below the item instead of above it.
    Vector2 at = ColliderCentre(Obj(face));
    Hold(item, {0, at.y < 2 ? 2.0f : -1.2f});
    Carry(at.x, at.y);
  }
  static int Count(const std::vector<std::string>& v, const std::string& s) {
    return static_cast<int>(std::count(v.begin(), v.end(), s));
  }
};

// Samples the lips and the sounds once per frame, so an index into lips and a value in eatFrames
// mean the same frame. Times become frame counts at 60 per second: 0.2 s is 12 frames and 0.9 s is
// 54. The 80 frames have to cover the wait for the contact, the whole chewing and at least one
// closed frame at the end.
TEST_F(EatingTest, HeldFoodChewsThreeTimesAndPlaysTheEatSoundTwice) {
  GameObject* sandwich = Item("Sandwich");
  HoldAt(sandwich, kDadFace);
  std::vector<std::string> lips;
  std::vector<int> eatFrames;
  for (int frame = 0; frame < 80; ++frame) {
    Frames(1);
    lips.push_back(SpriteOf(kDadLips));
    for (const std::string& clip : TakeSounds())
      if (clip == "objects/eat") eatFrames.push_back(frame);
  }
  // The lips open in the frame of the contact, together with the first eat sound.
  auto first = std::find(lips.begin(), lips.end(), kOpen);
  // Stops here if the lips never opened, since start is the origin of every later measurement.
  ASSERT_NE(first, lips.end());
  int start = static_cast<int>(first - lips.begin());
  ASSERT_EQ(eatFrames.size(), 2u);
  EXPECT_EQ(eatFrames[0], start);
  EXPECT_NEAR(eatFrames[1] - start, 12, 1) << "second eat sound 0.2 s after the first";

  // An opening is an open frame that follows a closed one. The start frame is counted by its own
  // test, which also keeps lips[i - 1] from being read when start is 0.
  int openings = 0;
  for (size_t i = start; i < lips.size(); ++i)
    if (lips[i] == kOpen && (i == static_cast<size_t>(start) || lips[i - 1] == kClosed)) ++openings;
  EXPECT_EQ(openings, 3);
  // 0.9 s of chewing (54 frames), then the lips rest closed.
  int lastOpen =
      static_cast<int>(std::find(lips.rbegin(), lips.rend(), kOpen).base() - lips.begin()) - 1;
  EXPECT_NEAR(lastOpen - start, 53, 2);
  EXPECT_EQ(lips.back(), kClosed);
  EXPECT_TRUE(sandwich->GetComponent<Animator>()->enabled());
}

TEST_F(EatingTest, PullingFoodAwayStopsChewingSoundAndAnimationUntilItComesBack) {
  GameObject* sandwich = Item("Sandwich");
  HoldAt(sandwich, kDadFace);
  Frames(3);
  // The chewing and its sound must be running before the food is pulled away, or the checks for
  // silence and closed lips would pass without anything having been stopped.
  ASSERT_EQ(SpriteOf(kDadLips), kOpen);
  ASSERT_TRUE(SoundManager::Instance->Controller->isPlaying());
  // Discards the sound of the first contact, so that whatever is collected later was played after
  // this point.
  TakeSounds();

  Carry(-5, 1);
  Frames(3);
  EXPECT_EQ(SpriteOf(kDadLips), kClosed);
  EXPECT_FALSE(sandwich->GetComponent<Animator>()->enabled());
  EXPECT_FALSE(SoundManager::Instance->Controller->isPlaying());
  // The stopped sequence must not reopen the lips or play its second sound later.
  std::vector<std::string> later;
  // Sixty frames are 1 s, longer than the full 0.9 s of chewing, so any leftover step of the
  // stopped sequence would fall inside this loop. The first TakeSounds here also returns sounds
  // from the three frames just after the food was moved.
  for (int i = 0; i < 60; ++i) {
    Frames(1);
    EXPECT_EQ(SpriteOf(kDadLips), kClosed) << "frame " << i;
    for (auto& s : TakeSounds()) later.push_back(s);
  }
  EXPECT_TRUE(later.empty());

  Vector2 face = ColliderCentre(Obj(kDadFace));
  Carry(face.x, face.y);
  Frames(2);
  // Two frames after the new contact only the first eat sound is due, as the second comes about 12
  // frames later. One sound together with open lips shows that the sequence starts over.
  EXPECT_EQ(Count(TakeSounds(), "objects/eat"), 1);
  EXPECT_EQ(SpriteOf(kDadLips), kOpen);
  EXPECT_TRUE(sandwich->GetComponent<Animator>()->enabled());
}

TEST_F(EatingTest, FoodReactsOnlyWhileThePlayerHoldsFood) {
  // Two ways for food to touch the mouth without being the held item: an empty hand, and a hand
  // holding a drink elsewhere.
  struct Case {
    const char* held;  // what the finger holds while the sandwich touches the mouth
  } cases[] = {{nullptr}, {"Juice"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.held ? c.held : "nothing held");
    // A fresh scene for each case keeps the first case's sandwich and lips from affecting the
    // second. The sandwich is therefore looked up again after the load.
    Load("eating");
    GameObject* sandwich = Item("Sandwich");
    sandwich->GetComponent<BoxCollider2D>()->isTrigger = true;  // falls through, not onto, the face
    if (c.held) Hold(Item(c.held));
    Vector2 face = ColliderCentre(Obj(kDadFace));
    Place(sandwich, face.x, face.y);
    Frames(10);
    EXPECT_TRUE(TakeSounds().empty());
    EXPECT_EQ(SpriteOf(kDadLips), kClosed);
    EXPECT_FALSE(sandwich->GetComponent<Animator>()->enabled());
  }
}

// Stands in for the cafeteria's glass: records what ChangeSprite was asked to show.
class RecordingGlass : public Component {
 public:
  // Keeps each index in call order, so a test can check how often the call came as well as its
  // value.
  std::vector<int> shown;
  void ChangeSprite(int index) { shown.push_back(index); }
};

// Three frames are enough to tell a drink from food: by then a sandwich would have opened the lips
// and played the eat sound.
TEST_F(EatingTest, AHeldDrinkGulpsWithoutChewing) {
  HoldAt(Item("Juice"), "Canvas/Pia/Face");
  Frames(3);
  std::vector<std::string> sounds = TakeSounds();
  EXPECT_EQ(Count(sounds, "objects/drink"), 1);
  EXPECT_EQ(Count(sounds, "objects/eat"), 0);
  EXPECT_EQ(SpriteOf("Canvas/Pia/Stand/Lips"), "characters/player/lips_closed");
  EXPECT_EQ(Drag()->draggedObject.get(), Item("Juice")) << "the drink stays in the hand";
}

TEST_F(EatingTest, AHeldDrinkShowsItsCafeteriaGlassEmpty) {
  // The name can stand for only one type in this test. If another class already holds it, the
  // recorder cannot take its place and the test is skipped.
  if (const TypeInfo* existing = Registry::Get().Find("CoffeeCups_WaterGlass");
      existing && existing->type != typeid(RecordingGlass))
    GTEST_SKIP() << "the real glass is linked in; its own tests cover ChangeSprite";
  // The stand-in glass is taken out of the registry again when the test ends.
  struct Unregister {
    bool added = false;
    // Runs on every way out of the test, including a failed assertion, because the registry
    // outlives a single test. The added flag leaves alone an entry that was there before.
    ~Unregister() {
      if (added) Registry::Get().Remove("CoffeeCups_WaterGlass");
    }
  } unregister;
  if (!Registry::Get().Find("CoffeeCups_WaterGlass")) {
    Registry::Add<RecordingGlass>("CoffeeCups_WaterGlass", [](TypeBuilder<RecordingGlass>& r) {
      r.Op("ChangeSprite", &RecordingGlass::ChangeSprite);
    });
    unregister.added = true;
  }
  GameObject* juice = Item("Juice");
  auto* glass = juice->AddComponent<RecordingGlass>();
  HoldAt(juice, "Canvas/Pia/Face");
  Frames(3);
  // Comparing the whole list demands exactly one call, with index 2, although the contact lasts
  // several frames.
  EXPECT_EQ(glass->shown, std::vector<int>{2});
}

// Tries each of the two panel faces with each of the five items, ten scenes in all. An ignored
// item makes no sound, stays in the hand, is not queued for destruction and shows no worn picture.
TEST_F(EatingTest, CharactersInThePanelIgnoreEveryItem) {
  struct Face {
    const char* face;
    const char* root;
    std::vector<const char*> wornImages;
  };
  // Worn images are paths relative to root. Mum has one set directly below her, while Kit has a
  // standing and a sitting body, so both sets are listed.
  const Face faces[] = {
      {"Canvas/PanelRoot/Scroll/Content/Mum/Head",
       "Canvas/PanelRoot/Scroll/Content/Mum",
       {"Glasses", "Hat", "Mask"}},
      {"Canvas/PanelRoot/Scroll/Content/Kit/Face",
       "Canvas/PanelRoot/Scroll/Content/Kit",
       {"Stand/Glasses", "Stand/Hat", "Stand/Mask", "Sit/Glasses", "Sit/Hat", "Sit/Mask"}},
  };
  const char* items[] = {"Sandwich", "Juice", "Hat", "Glasses", "FaceMask"};
  for (const Face& f : faces) {
    for (const char* name : items) {
      SCOPED_TRACE(std::string(f.face) + " + " + name);
      Load("eating");
      GameObject* item = Item(name);
      HoldAt(item, f.face);
      Frames(5);
      EXPECT_TRUE(TakeSounds().empty());
      EXPECT_EQ(Drag()->draggedObject.get(), item) << "the item stays in the hand";
      EXPECT_FALSE(item->destroyQueued());
      for (const char* worn : f.wornImages)
        EXPECT_FALSE(Img(std::string(f.root) + "/" + worn)->shown()) << worn;
      // The animator is optional here, so the check applies only to items that carry one.
      if (auto* animator = item->GetComponent<Animator>()) {
        EXPECT_FALSE(animator->enabled());
      }
    }
  }
  // The same items do reach a character in the scene.
  Load("eating");
  // This contrast gives the checks above their meaning: they would also pass if HoldAt never
  // brought an item into contact with a face.
  HoldAt(Item("Hat"), kDadFace);
  Frames(2);
  EXPECT_TRUE(Img("Canvas/Dad/Hat")->shown());
}

TEST_F(EatingTest, AWearableOnAPlayerReplacesTheOldOneOnBothBodiesWithoutGivingItBack) {
  HoldAt(Item("PartyHat"), "Canvas/Pia/Face");
  Frames(2);
  HoldAt(Item("Hat"), "Canvas/Pia/Face");
  Frames(2);
  EXPECT_EQ(SpriteOf("Canvas/Pia/Stand/Hat"), "props/hat");
  EXPECT_EQ(SpriteOf("Canvas/Pia/Sit/Hat"), "props/hat");
  EXPECT_EQ(world().Find("PartyHat(Clone)"), nullptr);
  EXPECT_EQ(world().Find("Hat(Clone)"), nullptr);
  // Searching by tag also catches a hat that came back under another name, and it requires that no
  // tagged original is left either.
  EXPECT_TRUE(world().FindGameObjectsWithTag("Hats").empty());
}

TEST_F(EatingTest, ASecondHatOnATownCharacterComesBackAsAnItemRightOfTheFace) {
  HoldAt(Item("Hat"), kDadFace);
  Frames(2);
  // Taken while the party hat is still an untouched item, because putting it on uses it up.
  Vector3 itemScale = Item("PartyHat")->transform()->lossyScale();
  HoldAt(Item("PartyHat"), kDadFace);
  Frames(3);
  EXPECT_EQ(SpriteOf("Canvas/Dad/Hat"), "characters/player/party_hat");
  // The returned object mixes both hats: its name comes from the party hat just put on, while its
  // picture is props/hat, the one worn before. Looking for "Hat(Clone)" would miss it.
  GameObject* back = world().Find("PartyHat(Clone)");
  ASSERT_NE(back, nullptr);
  // Given back at the size of the items in the scene, not at the scale of the face.
  EXPECT_NEAR(back->transform()->lossyScale().x, itemScale.x, 1e-5f);
  EXPECT_NEAR(back->transform()->lossyScale().y, itemScale.y, 1e-5f);
  EXPECT_EQ(back->transform()->parent(), Obj("Canvas/ItemParent")->transform());
  EXPECT_EQ(back->GetComponent<Image>()->sprite->name, "props/hat");
  EXPECT_FALSE(back->GetComponent<BoxCollider2D>()->isTrigger);
  // 300 face units to the right of the face, which is scaled 0.6 on a 0.01 canvas.
  Vector3 face = Obj(kDadFace)->transform()->position();
  Vector3 at = back->transform()->position();
  // 300 face units x 0.6 x 0.01 = 1.8 world units, measured from the face's transform and not from
  // its collider centre.
  EXPECT_NEAR(at.x - face.x, 1.8f, 0.01f);
  EXPECT_NEAR(at.y, face.y, 0.1f);
  EXPECT_FALSE(static_cast<CobbleEating*>(Obj(kDadFace)->GetComponent<CobbleEating>())->change);
}

// Covers two contacts that fail at different points: the bun fails after its sound has played, the
// glasses before the item is taken from the hand.
TEST_F(EatingTest, FailuresInsideAContactAreLoggedAndTheRestSkipped) {
  LogCapture log;
  // Food without an animator: the eat sound has played, the chewing never starts.
  GameObject* bun = world().CreateObject("Bun", Obj("Canvas/ItemParent")->transform(), true);
  bun->tag = "CanEat";
  bun->AddComponent<BoxCollider2D>()->size = {80, 80};
  HoldAt(bun, kDadFace);
  Frames(3);
  EXPECT_EQ(Count(TakeSounds(), "objects/eat"), 1);
  EXPECT_EQ(SpriteOf(kDadLips), kClosed);
  bool logged = false;
  for (const LogEntry& e : log.Entries())
    logged |= e.level == LogLevel::Error && e.text.find("has no Animator") != std::string::npos;
  EXPECT_TRUE(logged);

  // A face with no character above it keeps the glasses it was given.
  log.Clear();
  GameObject* loose = world().CreateObject("LooseFace", Obj("Canvas")->transform(), true);
  loose->transform()->SetPosition({0, -4, 0});
  loose->AddComponent<BoxCollider2D>()->size = {100, 100};
  loose->AddComponent<CobbleEating>();
  // Gives the new face a frame of its own before anything touches it.
  Frames(1);
  GameObject* glasses = Item("Glasses");
  Hold(glasses, {0, 2});
  Carry(0, -4);
  Frames(3);
  EXPECT_FALSE(glasses->destroyQueued());
  EXPECT_EQ(Drag()->draggedObject.get(), glasses);
  // The flag is reused, so it must be reset or the bun's error would count for the glasses too.
  logged = false;
  for (const LogEntry& e : log.Entries())
    logged |=
        e.level == LogLevel::Error && e.text.find("no character above it") != std::string::npos;
  EXPECT_TRUE(logged);
}

TEST_F(EatingTest, APlayerFaceInASceneWithoutDragControllerNamesItsCharacter) {
  world().Destroy(Obj("DragController"));
  // Lets the destruction take effect before the new face exists. The log capture begins only
  // afterwards, so the message must come from that face.
  Frames(1);
  LogCapture log;
  GameObject* lonely = world().CreateObject("Lonely", Obj("Canvas")->transform(), true);
  world().CreateObject("Face", lonely->transform(), true)->AddComponent<PlayerEatingController>();
  Frames(1);
  // The component sits on the child called Face, yet the message must carry the name of its
  // parent, Lonely.
  EXPECT_TRUE(log.Contains("Player : Lonely"));
}

TEST_F(EatingTest, PressingAWornItemOnABodyLeavesACopyInItsPlace) {
  GameObject* face = Obj("Canvas/Pia/Face");
  // Builds Face > Body > Ribbon, Bow, and puts Loose directly under Face. Bow is thus a worn item
  // inside a body part, and Loose is the counterexample without one.
  GameObject* bodyPart = world().CreateObject("Body", face->transform(), true);
  GameObject* other = world().CreateObject("Ribbon", bodyPart->transform(), true);
  GameObject* bow = world().CreateObject("Bow", bodyPart->transform(), true);
  bow->transform()->SetLocalPosition({12, 34, 0});
  bow->AddComponent<Image>();
  auto* items = bow->AddComponent<PlayerItems>();
  GameObject* loose = world().CreateObject("Loose", face->transform(), true);
  auto* looseItems = loose->AddComponent<PlayerItems>();
  Frames(1);
  // The controller is found two levels up, on the face, within the single frame that has run.
  ASSERT_EQ(items->pec.get(), face->GetComponent<PlayerEatingController>());

  LogCapture log;
  items->OnMouseDown();
  GameObject* copy = items->tempObj.get();
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->name, "Bow(Clone)");
  EXPECT_EQ(copy->transform()->parent(), bodyPart->transform());
  EXPECT_EQ(copy->transform()->localPosition(), (Vector3{12, 34, 0}));
  // The copy takes over the bow's old index 1 and the bow moves behind it to 2, while Ribbon stays
  // at 0.
  EXPECT_EQ(copy->transform()->GetSiblingIndex(), 1);
  EXPECT_EQ(bow->transform()->GetSiblingIndex(), 2);
  EXPECT_EQ(other->transform()->GetSiblingIndex(), 0);
  EXPECT_FALSE(Obj("Canvas/Pia/Stand/Glasses")->activeSelf());
  EXPECT_FALSE(Obj("Canvas/Pia/Sit/Glasses")->activeSelf());
  std::vector<std::string> lines;
  for (const LogEntry& e : log.Entries()) lines.push_back(e.text);
  // The complete list is compared, so an extra, missing or reordered log line fails as well.
  EXPECT_EQ(lines, (std::vector<std::string>{"MouseDown : Hello", "MouseDown : Generate",
                                             "Generate Obj Name : Bow(Clone)"}));

  // Outside a body nothing is copied.
  log.Clear();
  looseItems->OnMouseDown();
  EXPECT_EQ(looseItems->tempObj.get(), nullptr);
  // The two children are Body and Loose; a copy of Loose beside it would make three.
  EXPECT_EQ(face->transform()->childCount(), 2);
}

}  // namespace
}  // namespace hv
