// The star game on the real play scenes: the gift's pick rule, the flying star's cycles,
// the stars' timing after taps and after a gift, unlocks across a restart, and a long
// seeded run of taps in every scene that carries the game.

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>

#include "engine/anim/ParticleSystem.h"
#include "engine/audio/AudioModule.h"
#include "engine/render/DrawOrder.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "tests/progress/StarSceneFixture.h"

namespace hv::test {
namespace {

constexpr const char* kGarden = "5.GardenScene";
// The gift items in list order, with their keys; the last one is given last.
const std::vector<std::pair<std::string, std::string>> kItems = {
    {"Teddy", "gift_teddy"}, {"Duck", "gift_duck"}, {"Rocket", "gift_rocket"}};
// Where the items rest in their group beside the box; a gift pops one up to 100.
constexpr float kRestY = 60.0f;

class StarGame : public StarScene {
 protected:
  /// Opens the garden with the gift keys and "CycleComplete" stored first.
  void OpenWith(int unlocked, int cycleComplete, uint64_t seed = 1) {
    {
      Engine::Options o;
      o.dataDir = data.path();
      Engine writer(o);
      for (const auto& [name, key] : kItems) writer.prefs().SetInt(key, unlocked);
      writer.prefs().SetInt("CycleComplete", cycleComplete);
      writer.prefs().Save();
    }
    Open(kGarden, seed);
  }
  /// The item that the last gift handed out (its key turned 1 or it popped up).
  std::string Gifted() {
    gift_Script* gift = Gift();
    if (!gift->flag) return "";
    return gift->MyList.at(static_cast<size_t>(gift->randomno))->name;
  }
  std::vector<int> Keys() {
    std::vector<int> out;
    for (const auto& item : kItems) out.push_back(Prefs().GetInt(item.second, 0));
    return out;
  }
  /// Lights slots so that the next star is the n-th (as after n - 1 taps).
  void FillBar(int lit) {
    auto slots = world().FindGameObjectsWithTag("chk_pos");
    for (int i = 0; i < lit; ++i)
      slots.at(static_cast<size_t>(i))->transform()->SetLocalScale({1, 1, 0});
    star_gotopos::counter = lit - 1;
  }
  std::vector<std::string> Sounds() {
    std::vector<std::string> out;
    for (const auto& s : world().Get<AudioModule>()->TakeNewSounds()) out.push_back(s.clip);
    return out;
  }
  Vector3 FlyerPosition() { return Obj("FlyingStar")->transform()->position(); }
};

TEST_F(StarGame, LockedItemsAreGivenInAnOrderThatEndsWithTheLastOne) {
  std::set<std::string> firsts;
  for (uint64_t seed = 1; seed <= 24; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    OpenWith(0, 0, seed);
    for (const auto& item : kItems) EXPECT_FALSE(Obj(item.first)->activeInHierarchy());
    std::vector<std::string> order;
    for (int gift = 0; gift < 3; ++gift) {
      Gift()->gift_box();
      order.push_back(Gifted());
      EXPECT_TRUE(Obj(order.back())->activeInHierarchy());
      EXPECT_EQ(Prefs().GetInt("CycleComplete", 0), gift == 2 ? 1 : 0) << "after gift " << gift;
      Wait(0.1);
    }
    ASSERT_EQ(order.size(), 3u);
    EXPECT_NE(order[0], "Rocket");
    EXPECT_NE(order[1], "Rocket");
    EXPECT_EQ(order[2], "Rocket");
    EXPECT_EQ(std::set<std::string>(order.begin(), order.end()).size(), 3u)
        << "a locked item twice";
    EXPECT_EQ(Keys(), (std::vector<int>{1, 1, 1}));
    firsts.insert(order[0]);
    Quit();
  }
  // The pick is random: both of the first two come first on some seed.
  EXPECT_EQ(firsts, (std::set<std::string>{"Teddy", "Duck"}));
}

TEST_F(StarGame, OnceTheCycleIsCompleteGiftsPickAnyButTheLastAndPopItUp) {
  std::map<std::string, int> picks;
  for (uint64_t seed = 1; seed <= 24; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    OpenWith(1, 1, seed);
    Gift()->gift_box();
    std::string picked = Gifted();
    ASSERT_FALSE(picked.empty());
    ++picks[picked];
    Wait(0.6);
    for (const auto& item : kItems) {
      float y = Obj(item.first)->transform()->localPosition().y;
      EXPECT_NEAR(y, item.first == picked ? 100.0f : kRestY, 0.01f) << item.first;
    }
    EXPECT_EQ(Keys(), (std::vector<int>{1, 1, 1}));
    EXPECT_EQ(Prefs().GetInt("CycleComplete", 0), 1);
    Quit();
  }
  EXPECT_EQ(picks.count("Rocket"), 0u);
  EXPECT_GT(picks["Teddy"], 0);
  EXPECT_GT(picks["Duck"], 0);
}

TEST_F(StarGame, AGiftWithNothingLeftToUnlockGivesNothingAndResetsNothing) {
  OpenWith(1, 0);
  Wait(1);
  FillBar(6);
  Obj("Star1")->transform()->SetLocalScale({0, 0, 0});
  LogCapture log;
  Gift()->gift_box();
  EXPECT_FALSE(Gift()->flag);
  EXPECT_FALSE(log.Contains("inssssssss"));
  Wait(6);
  EXPECT_EQ(star_gotopos::counter, 5);
  EXPECT_EQ(LitSlots(), 6);
  EXPECT_EQ(ScaleX("Star1"), 0.0f) << "the stars came back without a gift";
  EXPECT_FALSE(Prefs().HasKey("CycleComplete") && Prefs().GetInt("CycleComplete") != 0);
}

TEST_F(StarGame, TheFlyingStarTappedMidFlightLightsASlotAndStartsASecondCycle) {
  Open(kGarden);
  WaitUntil(10.0);  // the first flight runs from 9 s to 16 s
  Vector3 before = FlyerPosition();
  Frames(1);
  ASSERT_GT(std::abs(FlyerPosition().x - before.x) + std::abs(FlyerPosition().y - before.y), 0.001f)
      << "the star is not flying";
  Tap("FlyingStar");
  const double tapped = Now();
  EXPECT_EQ(ScaleX("FlyingStar"), 0.0f);
  EXPECT_EQ(star_gotopos::counter, -1);

  Wait(0.4);
  EXPECT_EQ(LitSlots(), 0);
  Wait(0.15);
  EXPECT_EQ(LitSlots(), 1);
  EXPECT_NEAR(ScaleX("FlyingStar"), 1.4f, 1e-4);
  EXPECT_NEAR(Obj("FlyingStar")->transform()->localPosition().x, -1624.0f, 0.5f);

  // The new cycle starts 4.5 s after the tap and flies 9 s after that.
  WaitUntil(tapped + 13.3);
  EXPECT_NEAR(Obj("FlyingStar")->transform()->localPosition().x, -1624.0f, 0.5f);
  WaitUntil(tapped + 13.8);
  EXPECT_GT(std::abs(Obj("FlyingStar")->transform()->localPosition().x + 1624.0f), 100.0f)
      << "no flight 13.5 s after the tap";

  // The new cycle's flight ends at about 30.5 s; the first cycle flies again from 26 s to
  // 33 s, so the star is still on its way in between.
  WaitUntil(31.0);
  Vector3 a = FlyerPosition();
  WaitUntil(32.0);
  Vector3 b = FlyerPosition();
  EXPECT_GT(std::hypot(b.x - a.x, b.y - a.y), 0.1f) << "the first cycle stopped";
}

TEST_F(StarGame, StandingStarsTakeNoSecondTapWithinHalfASecond) {
  Open(kGarden);
  Wait(1);
  Tap("Star1");
  const double tapped = Now();
  EXPECT_EQ(ScaleX("Star1"), 0.0f);
  EXPECT_FALSE(Interactable("Star2"));
  Wait(0.25);
  Tap("Star2");
  EXPECT_NEAR(ScaleX("Star2"), 1.4f, 1e-4) << "a second tap within 0.5 s went through";
  WaitUntil(tapped + 0.55);
  EXPECT_EQ(LitSlots(), 1);
  EXPECT_TRUE(Interactable("Star2"));
  Tap("Star2");
  Wait(0.6);
  EXPECT_EQ(LitSlots(), 2);
  EXPECT_EQ(star_gotopos::counter, 1);
  // The copies switch themselves off once their sparkles are gone.
  auto copies = [&] {
    int live = 0, all = 0;
    world().ForEachObject([&](GameObject* go) {
      if (go->name != "StarSparkle(Clone)") return;
      ++all;
      if (go->activeInHierarchy()) ++live;
    });
    return std::pair{live, all};
  };
  EXPECT_GE(copies().first, 1);
  Wait(1.0);
  EXPECT_EQ(copies(), (std::pair{0, 2}));
}

TEST_F(StarGame, TheSixthStarOpensTheBoxAndKeepsTheStarsOffUntilFiveSecondsAfterTheGift) {
  Open(kGarden);
  Wait(1);
  FillBar(5);
  Sounds();
  Tap("Star1");
  Wait(0.55);
  EXPECT_EQ(LitSlots(), 6);
  EXPECT_EQ(star_gotopos::counter, -1);
  EXPECT_FALSE(Interactable("Star2"));
  EXPECT_FALSE(Interactable("star_bar"));
  Wait(1.1);
  EXPECT_NEAR(ScaleX("Box"), 2.0f, 1e-3);
  EXPECT_TRUE(Obj("Glow")->GetComponent<Graphic>()->shown());
  std::vector<std::string> sounds = Sounds();
  EXPECT_NE(std::find(sounds.begin(), sounds.end(), "stars/star_tap"), sounds.end());
  EXPECT_NE(std::find(sounds.begin(), sounds.end(), "stars/bar_full"), sounds.end());
  EXPECT_NE(std::find(sounds.begin(), sounds.end(), "stars/reward"), sounds.end());

  Tap("GiftBox");
  const double gifted = Now();
  std::string item = Gifted();
  ASSERT_FALSE(item.empty());
  EXPECT_EQ(LitSlots(), 0);
  EXPECT_FALSE(Interactable("GiftBox"));
  Wait(0.8);
  EXPECT_NEAR(Obj("Lid")->transform()->localEulerAngles().z, 150.0f, 0.5f);
  WaitUntil(gifted + 4.8);
  EXPECT_FALSE(Interactable("Star2"));
  EXPECT_EQ(ScaleX("Star1"), 0.0f);
  WaitUntil(gifted + 5.2);
  EXPECT_TRUE(Interactable("Star1"));
  EXPECT_TRUE(Interactable("Star2"));
  EXPECT_NEAR(ScaleX("Star1"), 1.4f, 1e-4);
  EXPECT_FALSE(Interactable("star_bar")) << "nothing enables the bar's button again";
  EXPECT_FALSE(Interactable("GiftBox"));

  // Tapping the toy that came out folds the box away.
  Tap(item);
  EXPECT_EQ(ScaleX("Box"), 0.0f);
  EXPECT_TRUE(Interactable("GiftBox"));
}

TEST_F(StarGame, AnUnlockedItemStaysUnlockedAfterARestart) {
  OpenWith(0, 0);
  Gift()->gift_box();
  const std::string item = Gifted();
  ASSERT_FALSE(item.empty());
  Quit();

  Open(kGarden);
  for (const auto& [name, key] : kItems) {
    SCOPED_TRACE(name);
    const bool unlocked = name == item;
    EXPECT_EQ(Prefs().GetInt(key, 0), unlocked ? 1 : 0);
    EXPECT_EQ(Obj(name)->activeInHierarchy(), unlocked);
    EXPECT_EQ(Obj(name)->transform()->localPosition().y, kRestY) << "the item rests in its place";
    EXPECT_EQ(Obj(name + "Locked")->GetComponent<Graphic>()->shown(), !unlocked);
    // Each padlock shows the grey shadow of its own toy, drawn over the toy's coloured picture,
    // which is what shows in its place once the toy is won.
    std::string toy = name;
    toy[0] = static_cast<char>(std::tolower(toy[0]));
    const std::string shadow = "stars/locked_" + toy;
    EXPECT_EQ(Obj(name + "Locked")->GetComponent<Image>()->sprite->name, shadow);
    GameObject* won = Obj(name + "Won");
    EXPECT_TRUE(won->GetComponent<Graphic>()->shown());
    EXPECT_TRUE(DrawnInFront(Obj(name + "Locked"), won));
  }
}

// ---------------------------------------------------------------- a long run

struct Bounds {
  float left, bottom, right, top;
};

// The world rectangle that a UI object covers at its current scale.
Bounds WorldBounds(GameObject* go) {
  RectTransform* rt = go->rectTransform();
  Rect r = rt->rect();
  Bounds b{1e9f, 1e9f, -1e9f, -1e9f};
  for (Vector2 c : {Vector2{r.x, r.y}, Vector2{r.x + r.width, r.y}, Vector2{r.x, r.y + r.height},
                    Vector2{r.x + r.width, r.y + r.height}}) {
    Vector3 w = rt->TransformPoint({c.x, c.y, 0});
    b.left = std::min(b.left, w.x);
    b.right = std::max(b.right, w.x);
    b.bottom = std::min(b.bottom, w.y);
    b.top = std::max(b.top, w.y);
  }
  return b;
}

class StarRun : public StarScene, public ::testing::WithParamInterface<std::string> {};

// Every scene of the game that takes the star game prefab.
std::vector<std::string> ScenesWithStars() {
  std::vector<std::string> out;
  for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(HV_TEST_DIR) /
                                                               "../assets/scenes")) {
    std::ifstream in(entry.path());
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (text.find("\"prefab\": \"star_game\"") != std::string::npos)
      out.push_back(entry.path().stem().string());
  }
  std::sort(out.begin(), out.end());
  return out;
}

TEST_P(StarRun, TenMinutesOfTapsKeepEveryStarOnScreenAndTheBarWithinSixSlots) {
  Open(GetParam(), 7);
  std::mt19937 finger(11);
  const Rect view = Camera::Main(world())->ViewRect();
  GameObject* panel = world().FindWithTag("CharacterPanel");
  ASSERT_NE(panel, nullptr);
  const Bounds under = WorldBounds(panel);
  GameObject* box = Obj("Box");

  LogCapture log;
  int taps = 0, flyingTaps = 0, maxLit = 0;
  double nextAction = 1.0;
  while (Now() < 600.0) {
    Frames(1);
    // Every drawn star lies inside the view and clear of the character panel. The flying
    // star's only way out of sight is its parking place after a tap.
    std::vector<GameObject*> shown = world().FindGameObjectsWithTag("star");
    for (GameObject* f : world().FindGameObjectsWithTag("flying_star")) shown.push_back(f);
    for (GameObject* star : shown) {
      if (star->transform()->localScale().x <= 0) continue;
      if (star->CompareTag("flying_star") &&
          std::abs(star->transform()->localPosition().x + 1624.0f) < 0.5f)
        continue;
      Bounds b = WorldBounds(star);
      ASSERT_TRUE(b.left >= view.x && b.right <= view.x + view.width && b.bottom >= view.y &&
                  b.top <= view.y + view.height)
          << star->Path() << " off screen at " << Now() << " s";
      ASSERT_TRUE(b.bottom > under.top || b.right < under.left || b.left > under.right)
          << star->Path() << " over the character panel at " << Now() << " s";
    }
    const int lit = LitSlots();
    maxLit = std::max(maxLit, lit);
    ASSERT_LE(lit, 6) << "at " << Now() << " s";
    if (box->transform()->localScale().x == 0) {
      ASSERT_EQ(lit, star_gotopos::counter + 1) << "bar and counter apart at " << Now() << " s";
    }

    if (Now() < nextAction) continue;
    nextAction = Now() + std::uniform_real_distribution<double>(0.3, 2.5)(finger);

    // A child's next move: the waiting gift box first, then the toy that came out of it,
    // else any star that can be tapped.
    if (Interactable("GiftBox") && box->transform()->localScale().x > 1.9f) {
      Tap("GiftBox");
      continue;
    }
    if (!Interactable("GiftBox") && box->transform()->localScale().x > 0 && Gift()->flag) {
      GameObject* toy = Gift()->MyList.at(static_cast<size_t>(Gift()->randomno)).get();
      if (toy && toy->transform()->localPosition().y > 99) {
        Tap(toy);
        continue;
      }
    }
    std::vector<GameObject*> candidates;
    for (GameObject* star : shown) {
      auto* button = star->GetComponent<Button>();
      if (!button || !button->IsInteractable() || star->transform()->localScale().x <= 0) continue;
      Bounds b = WorldBounds(star);
      if (b.left < view.x || b.right > view.x + view.width) continue;
      candidates.push_back(star);
    }
    if (candidates.empty()) continue;
    GameObject* pick =
        candidates[std::uniform_int_distribution<size_t>(0, candidates.size() - 1)(finger)];
    if (pick->CompareTag("flying_star")) ++flyingTaps;
    ++taps;
    Tap(pick);
  }
  // The run did play the game: stars were tapped, the bar filled and gifts came out.
  EXPECT_GT(flyingTaps, 10);
  EXPECT_GT(taps, 30);
  EXPECT_EQ(maxLit, 6);
  const auto lines = log.Entries();
  EXPECT_GE(std::count_if(lines.begin(), lines.end(),
                          [](const LogEntry& e) { return e.text == "inssssssss"; }),
            3);
  EXPECT_EQ(Prefs().GetInt("CycleComplete", 0), 1);
}

INSTANTIATE_TEST_SUITE_P(PlayScenes, StarRun, ::testing::ValuesIn(ScenesWithStars()),
                         [](const auto& info) {
                           std::string name = info.param;
                           name.erase(std::remove_if(name.begin(), name.end(),
                                                     [](char c) { return !std::isalnum(c); }),
                                      name.end());
                           return name;
                         });

}  // namespace
}  // namespace hv::test
