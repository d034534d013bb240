// The washroom, cafeteria and nursery as built from their scene files: rules that several props
// share, checked prop by prop, and the sleeping places' answers to names they do not know.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Image.h"
#include "scenes/beds/BedCollider.h"
#include "scenes/cafeteria/Cafeteria.h"
#include "scenes/washroom/WashRoom.h"
#include "scenes/washroom/WashroomProps.h"

namespace hv {
namespace {

// Builds real scenes in a fresh engine and calls the props' click, trigger and collision handlers
// directly, with hand-made arguments where one is needed. Effects are then read back from images,
// colliders, transforms, preferences and captured log lines, with fixed steps of a sixtieth of a
// second standing in for time. Load has to run before the other helpers, because the engine
// pointer is empty until then. A further Load replaces the engine, so component and object
// pointers taken earlier must be fetched again.
class RoomTest : public ::testing::Test {
 public:
  // The assertion needs a void function and leaves only Load when it fails; the calling test
  // carries on. The two frames let the new scene run before anything is checked.
  void Load(const std::string& scene) {
    engine = std::make_unique<Engine>(Engine::Options{});
    LoadErrors errors = engine->scenes().LoadNow(scene);
    ASSERT_TRUE(errors.ok()) << errors;
    Frames(2);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine->Frame(1.0 / 60.0);
  }
  // Adding a half rounds to the nearest frame, so a product just under a whole number does not
  // lose one: 0.9 s gives 54 frames and 0.15 s gives 9.
  void Wait(double seconds) { Frames(static_cast<int>(seconds * 60 + 0.5)); }
  World& world() { return engine->world(); }
  // Throws instead of returning null, so a mistyped path fails the test with that path in the
  // message rather than crashing in a later call. Only the active scene is searched.
  GameObject* Obj(const std::string& path) {
    GameObject* go = world().FindByPath(path, world().activeSceneId());
    if (!go) throw std::runtime_error("no object " + path);
    return go;
  }
  Image* Img(const std::string& path) { return Obj(path)->GetComponent<Image>(); }
  template <class T>
  T* Get(const std::string& path) {
    return Obj(path)->GetComponent<T>();
  }
  // Compares the full text, so a longer line that merely contains the words is not counted.
  static int Count(const LogCapture& log, const std::string& text) {
    auto e = log.Entries();
    return static_cast<int>(
        std::count_if(e.begin(), e.end(), [&](const LogEntry& l) { return l.text == text; }));
  }

  std::unique_ptr<Engine> engine;
};

TEST_F(RoomTest, EachBathToySqueezesForOneSecondAndOnlyItself) {
  struct Toy {
    int index;
    const char* name;
  };
  const Toy toys[] = {{1, "Frog"}, {2, "Duck"}, {3, "Osworld"}};
  for (const Toy& toy : toys) {
    SCOPED_TRACE(toy.name);
    Load("8.Washroom");
    auto* room = Get<WashRoom>("WashRoom");
    room->ToysClicked(toy.index);
    std::string base = std::string("Canvas/") + toy.name;
    EXPECT_FALSE(Img(base + "/Rest")->shown());
    EXPECT_TRUE(Img(base + "/Squeezed")->shown());
    // The check runs before time passes, while the tapped toy is still squeezed, so a tap that
    // squeezed a neighbour too would show here.
    for (const Toy& other : toys) {
      if (other.index != toy.index) {
        EXPECT_TRUE(Img(std::string("Canvas/") + other.name + "/Rest")->shown()) << other.name;
      }
    }
    // 54 frames, then 9 more below, bracket the one-second squeeze: still on at 0.9 s, over by
    // 1.05 s.
    Wait(0.9);
    EXPECT_TRUE(Img(base + "/Squeezed")->shown());
    Wait(0.15);
    EXPECT_TRUE(Img(base + "/Rest")->shown());
    EXPECT_FALSE(Img(base + "/Squeezed")->shown());
  }
  // Numbers of no toy squeeze nothing.
  Load("8.Washroom");
  // 0 and 4 lie just outside the valid numbers 1 to 3. No frame runs before the check, so a wrong
  // squeeze could not have ended unnoticed.
  for (int index : {0, 4, -1}) Get<WashRoom>("WashRoom")->ToysClicked(index);
  for (const Toy& toy : toys)
    EXPECT_TRUE(Img(std::string("Canvas/") + toy.name + "/Rest")->shown()) << toy.name;
}

TEST_F(RoomTest, PaperAndTissueDispensersGiveFivePiecesAVisit) {
  struct Dispenser {
    const char* scene;
    const char* where;  // the holder the pieces appear under
    Vector3 local;      // their local position there
    // Takes the fixture and looks the component up at each tap, because this table is built before
    // Load has made an engine.
    std::function<void(RoomTest&)> tap;
  };
  const Dispenser dispensers[] = {
      {"8.Washroom",
       "Canvas/ToiletCabin/PaperPosition",
       {0, 0, 0},
       [](RoomTest& t) { t.Get<WashRoom>("WashRoom")->ToiletRollerClicked(); }},
      {"8.Washroom",
       "Canvas/TissueBox/TissueMask",
       {0, -30, 0},
       [](RoomTest& t) { t.Get<TissueController>("Canvas/TissueBox")->TissueBoxClicked(); }},
      {"9.Cafeteria",
       "Canvas/NapkinBox/TissueMask",
       {0, -30, 0},
       [](RoomTest& t) { t.Get<TissueController>("Canvas/NapkinBox")->TissueBoxClicked(); }},
  };
  for (const Dispenser& d : dispensers) {
    SCOPED_TRACE(d.where);
    Load(d.scene);
    Transform* holder = Obj(d.where)->transform();
    // Two taps more than the five pieces, to show that the limit holds on repeated tries and not
    // just once.
    for (int i = 0; i < 7; ++i) {
      // The count before the tap is also the index of the new piece, since it is added as the last
      // child.
      size_t before = holder->childCount();
      d.tap(*this);
      if (i < 5) {
        // Each new piece comes out at the dispenser's spot (pieces then push each other aside).
        ASSERT_EQ(holder->childCount(), before + 1) << "tap " << i + 1;
        // Read before the frame at the end of the loop runs, while the piece is still where it was
        // created.
        Vector3 p = holder->GetChild(static_cast<int>(before))->localPosition();
        EXPECT_NEAR(p.x, d.local.x, 0.01);
        EXPECT_NEAR(p.y, d.local.y, 0.01);
      } else {
        EXPECT_EQ(holder->childCount(), 5u) << "tap " << i + 1;
      }
      Frames(1);
    }
  }
}

TEST_F(RoomTest, DirtAndMudFadeATenthPerRubAndComeBackFiveSecondsAfterTheyAreGone) {
  for (const char* patch : {"Canvas/Mud", "Canvas/Dirt"}) {
    SCOPED_TRACE(patch);
    Load("8.Washroom");
    auto* splash = Get<WaterSplashCollider>(patch);
    Collider2D* sponge = Get<Collider2D>("Canvas/ItemParent/Sponge");
    Collider2D* towel = Get<Collider2D>("Canvas/ItemParent/Towel");
    // Only water (the sponge) washes.
    splash->OnTriggerEnter2D(towel);
    EXPECT_FLOAT_EQ(Img(patch)->color.a, 1.0f);
    // Rub 3 must leave 0.7, for example. At rub 10 the expected value is 0, where the float
    // comparison has practically no tolerance, so a rounding remainder in the alpha would fail.
    for (int rub = 1; rub <= 10; ++rub) {
      splash->OnTriggerEnter2D(sponge);
      EXPECT_FLOAT_EQ(Img(patch)->color.a, static_cast<float>(10 - rub) / 10) << "rub " << rub;
    }
    auto* box = Get<BoxCollider2D>(patch);
    EXPECT_TRUE(box->enabled());
    // The tenth rub makes the patch invisible but leaves its collider on. It takes this eleventh
    // touch to switch the collider off, and the five seconds are measured from here.
    splash->OnTriggerEnter2D(sponge);
    EXPECT_FALSE(box->enabled());
    // 294 frames, then 12 more below, put the return between 4.9 and 5.1 seconds.
    Wait(4.9);
    EXPECT_FALSE(box->enabled());
    EXPECT_FLOAT_EQ(Img(patch)->color.a, 0.0f);
    Wait(0.2);
    EXPECT_TRUE(box->enabled());
    EXPECT_FLOAT_EQ(Img(patch)->color.a, 1.0f);
  }
}

TEST_F(RoomTest, TheCabinetSideCatchesWhatFallsOnItButNotACharacter) {
  struct Case {
    const char* tag;
    bool caught;
  };
  // "Male" is caught like an untagged thing when the object stands alone; of these tags only
  // "Player" exempts it.
  for (const Case& c : {Case{"Untagged", true}, Case{"Male", true}, Case{"Player", false}}) {
    SCOPED_TRACE(c.tag);
    Load("8.Washroom");
    LogCapture log;
    GameObject* thing = Obj("Canvas/ItemParent/Sponge");
    thing->tag = c.tag;
    auto* body = thing->GetComponent<Rigidbody2D>();
    // Gravity and speed start away from zero so that the catch can be seen to clear both.
    body->gravityScale = 1;
    body->velocity = {0, -3};
    Vector3 before = thing->transform()->position();
    Collision2D hit;
    // The collision's rigidbody is left unset here; the character cases below fill it in.
    hit.gameObject = thing;
    Get<CabinetLeftCollider>("Canvas/Cabinet/CabinetLeft")->OnCollisionEnter2D(hit);
    if (c.caught) {
      EXPECT_EQ(thing->transform()->parent()->gameObject(), Obj("Canvas/Cabinet"));
      // Index 4 makes the caught thing the fifth child of the cabinet, so its place among the
      // siblings is part of the rule, not just its parent.
      EXPECT_EQ(thing->transform()->GetSiblingIndex(), 4);
      EXPECT_EQ(body->gravityScale, 0);
      EXPECT_EQ(body->velocity.y, 0);
      // World positions are compared, so the change of parent must not make the thing jump even
      // though its local position may change.
      Vector3 after = thing->transform()->position();
      EXPECT_NEAR(after.x, before.x, 0.001);
      EXPECT_NEAR(after.y, before.y, 0.001);
      EXPECT_EQ(Count(log, "Done"), 1);
    } else {
      EXPECT_EQ(thing->transform()->parent()->gameObject(), Obj("Canvas/ItemParent"));
      EXPECT_EQ(body->gravityScale, 1);
      EXPECT_EQ(Count(log, "Done"), 0);
    }
  }
  // A character's head bumping the cabinet stays on the character.
  Load("8.Washroom");
  GameObject* head = Obj("Canvas/PanelRoot/Scroll/Content/Dad/Head");
  Collision2D hit;
  hit.gameObject = head;
  // The head itself has no exempting tag set here; the collision carries the body of the whole
  // character, as a contact with a body part does.
  hit.rigidbody = Obj("Canvas/PanelRoot/Scroll/Content/Dad")->GetComponent<Rigidbody2D>();
  Get<CabinetLeftCollider>("Canvas/Cabinet/CabinetLeft")->OnCollisionEnter2D(hit);
  EXPECT_EQ(head->transform()->parent()->gameObject(), Obj("Canvas/PanelRoot/Scroll/Content/Dad"));
  // Nor is a whole town character caught, though it is tagged by kind rather than "Player".
  GameObject* dad = Obj("Canvas/PanelRoot/Scroll/Content/Dad");
  // The rigidbody from the head case stays in place, so object and body now both belong to Dad.
  hit.gameObject = dad;
  Get<CabinetLeftCollider>("Canvas/Cabinet/CabinetLeft")->OnCollisionEnter2D(hit);
  EXPECT_EQ(dad->transform()->parent()->gameObject(), Obj("Canvas/PanelRoot/Scroll/Content"));
}

TEST_F(RoomTest, ASleeperOutsideTheListStillShowsItsPlaceButKeepsTheHeadPicture) {
  struct Place {
    const char* name;
    const char* head;
    const char* blanket;  // nullptr for a bed
  };
  const Place places[] = {{"Bed1", "Canvas/Bed1/SleepingHead", nullptr},
                          {"Bed2", "Canvas/Bed2/SleepingHead", nullptr},
                          {"Ghada1", "Canvas/Ghada1/SleepingHead", "Canvas/Ghada1/Blanket"},
                          {"Ghada2", "Canvas/Ghada2/SleepingHead", "Canvas/Ghada2/Blanket"},
                          {"Ghada3", "Canvas/Ghada3/SleepingHead", "Canvas/Ghada3/Blanket"}};
  for (const Place& p : places) {
    SCOPED_TRACE(p.name);
    Load("18.Nursery");
    LogCapture log;
    auto* beds = Get<BedCollider>("Nursery");
    // Taken before the call, because an unknown name has to leave whatever picture was there.
    SpritePtr before = Img(p.head)->sprite;
    beds->BedTrigger("Teddy", p.name);
    EXPECT_TRUE(Img(p.head)->shown());
    if (p.blanket) {
      EXPECT_TRUE(Obj(p.blanket)->activeSelf());
    }
    EXPECT_EQ(Img(p.head)->sprite, before);
    // One line for the whole call, not one for each name in the list that failed to match.
    EXPECT_EQ(Count(log, "Character Not Matched"), 1);
  }
}

TEST_F(RoomTest, EveryBabyHasItsOwnHeadPictureOnThePillow) {
  // The order is that of Heads: boys 1 to 5 take indices 0 to 4, then the girls run backwards, so
  // BabyGirl5 is index 5 and BabyGirl1 is index 9. Sorting this list would pair names with the
  // wrong pictures.
  const char* babies[] = {"BabyBoy1",  "BabyBoy2",  "BabyBoy3",  "BabyBoy4",  "BabyBoy5",
                          "BabyGirl5", "BabyGirl4", "BabyGirl3", "BabyGirl2", "BabyGirl1"};
  Load("18.Nursery");
  auto* beds = Get<BedCollider>("Nursery");
  ASSERT_EQ(beds->Heads.size(), 10u);
  std::vector<std::string> seen;
  for (int i = 0; i < 10; ++i) {
    SCOPED_TRACE(babies[i]);
    // The same bed is used throughout without waking anyone, so each call must replace the
    // previous baby's picture.
    beds->BedTrigger(babies[i], "Bed2");
    EXPECT_EQ(Img("Canvas/Bed2/SleepingHead")->sprite, beds->Heads[static_cast<size_t>(i)]);
    seen.push_back(beds->Heads[static_cast<size_t>(i)]->name);
  }
  // std::unique only finds neighbouring duplicates, hence the sort; it returns the end when there
  // are none.
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(std::unique(seen.begin(), seen.end()), seen.end()) << "two babies share a head picture";
}

TEST_F(RoomTest, WakingLogsEveryBabyThatIsNotTheSleeper) {
  Load("18.Nursery");
  auto* beds = Get<BedCollider>("Nursery");
  GameObject* girl = Obj("Canvas/PanelRoot/Scroll/Content/BabyGirl3");
  // Switched off first, so that waking her makes a visible difference.
  girl->SetActive(false);
  {
    // Each block has its own capture, which keeps the two counts apart.
    LogCapture log;
    beds->ActivateCharacter("BabyGirl3");
    EXPECT_TRUE(girl->activeSelf());
    // Ten babies are compared and one matches, which leaves nine lines; without a match the count
    // below is ten.
    EXPECT_EQ(Count(log, "NotMatched"), 9);
  }
  {
    LogCapture log;
    beds->ActivateCharacter("");
    EXPECT_EQ(Count(log, "NotMatched"), 10);
  }
}

TEST_F(RoomTest, TheOvenHintKeyIsCreatedOnceAndNeverReset) {
  Load("9.Cafeteria");
  EXPECT_TRUE(engine->prefs().HasKey("IsFirstTimeClicked"));
  // The fallback of -1 differs from the expected 0, so a missing key could not pass as a stored
  // zero.
  EXPECT_EQ(engine->prefs().GetInt("IsFirstTimeClicked", -1), 0);
  engine->prefs().SetInt("IsFirstTimeClicked", 1);
  // Goes through the running engine instead of Load, so the same preference store sees the scene
  // start a second time.
  LoadErrors errors = engine->scenes().LoadNow("9.Cafeteria");
  ASSERT_TRUE(errors.ok());
  Frames(2);
  EXPECT_EQ(engine->prefs().GetInt("IsFirstTimeClicked", -1), 1);
  Get<Cafeteria>("Cafeteria")->OvenBtnController();
  EXPECT_FALSE(Obj("Canvas/Oven/OvenitemIndicator")->activeSelf());
}

}  // namespace
}  // namespace hv
