// Progress notices, unlock notices and the badge, driven through AchievementUpdater::Add.

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "progress/AchivementButton.h"
#include "tests/progress/ProgressFixture.h"

namespace hv::test {
namespace {

// Scene paths of the two panels; their text children are reached by appending "/Name", "/Adding"
// and so on.
constexpr const char* kProgress = "Overlay/ProgressNotice";
constexpr const char* kUnlock = "Overlay/UnlockNotice";

// One sighting of the progress panel: the engine time at the end of the frame in which it was
// noticed, and the texts it showed then.
struct Shown {
  double at;
  std::string name, already, adding;
};

// Boots with no preset totals, so each test begins at zero progress with nothing unlocked, and the
// delays it measures start from its own Add calls.
class NoticeTest : public ProgressTest {
 protected:
  void SetUp() override {
    ProgressTest::SetUp();
    Boot();
  }
  // Steps frame by frame for `seconds`, noting each time the progress panel starts showing
  // a new text (it appears or its texts change).
  std::vector<Shown> Watch(double seconds) {
    std::vector<Shown> seen;
    const double end = Now() + seconds;
    bool was = Active(kProgress);
    std::string last;
    while (Now() < end) {
      Frames(1);
      bool now = Active(kProgress);
      // Name and amount together identify a notice, for example "bed|+50". The "Already" text is
      // not part of it, so a change in that text alone is not noted as a new notice.
      std::string text = TextOf(std::string(kProgress) + "/Name") + "|" +
                         TextOf(std::string(kProgress) + "/Adding");
      // Noted when the panel goes from hidden to visible, even with the same text as before, or
      // when the text changes while it stays visible.
      if (now && (!was || text != last))
        seen.push_back({Now(), TextOf(std::string(kProgress) + "/Name"),
                        TextOf(std::string(kProgress) + "/Already"),
                        TextOf(std::string(kProgress) + "/Adding")});
      if (now) last = text;
      was = now;
    }
    return seen;
  }
};

TEST_F(NoticeTest, TwoAddsInOneFrameQueueTwoNoticesShownOneAfterTheOther) {
  LogCapture log;
  const double start = Now();
  Updater().Add("bed", 50);
  Updater().Add("garbage", 10);
  // The count is the number given to the latest queued notice and also its key in the queue, so
  // the ordered map hands notices out oldest first.
  EXPECT_EQ(Updater().count, 2);
  ASSERT_EQ(Updater().dictionaryToQue.size(), 2u) << "the first entry stays queued during 0.1 s";
  EXPECT_EQ(Updater().dictionaryToQue.begin()->first, 1);
  EXPECT_TRUE(log.Contains("dictionaryToQue: 1"));
  EXPECT_TRUE(log.Contains("dictionaryToQue: 2"));
  EXPECT_TRUE(Updater().playing);

  // Two notices take 0.1 + 2 + 0.1 + 2 = 4.2 s, so five seconds cover both and leave the queue
  // idle for the checks that follow.
  std::vector<Shown> seen = Watch(5.0);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].name, "bed");
  EXPECT_EQ(seen[0].already, "0");
  EXPECT_EQ(seen[0].adding, "+50");
  // Sightings happen only at frame ends, hence a tolerance of one and a half frames.
  EXPECT_NEAR(seen[0].at - start, 0.1, 1.5 * kFrame);
  EXPECT_EQ(seen[1].name, "garbage");
  EXPECT_EQ(seen[1].adding, "+10");
  // The second comes 0.1 s after the first one's 2 s.
  EXPECT_NEAR(seen[1].at - seen[0].at, 2.1, 1.5 * kFrame);
  EXPECT_FALSE(Active(kProgress));
  EXPECT_FALSE(Updater().playing);
  EXPECT_TRUE(Updater().dictionaryToQue.empty());
  EXPECT_FLOAT_EQ(Prefs().GetFloat("bed"), 50);
  EXPECT_FLOAT_EQ(Prefs().GetFloat("garbage"), 10);
}

TEST_F(NoticeTest, NoticeShowsTheTotalBeforeAndTheAmountAdded) {
  Updater().Add("bed", 50.0f);
  // Longer than the 0.1 s delay plus 2 s of display, so the first notice is gone and the second
  // does not have to wait for it.
  Wait(2.5);
  Updater().Add("bed", 7.5f);
  // This holds the total before the latest Add, which the notice shows as "Already"; the store
  // already has 57.5.
  EXPECT_FLOAT_EQ(Updater().data, 50);
  Wait(0.2);
  EXPECT_TRUE(Active(kProgress));
  EXPECT_EQ(TextOf(std::string(kProgress) + "/Already"), "50");
  EXPECT_EQ(TextOf(std::string(kProgress) + "/Adding"), "+7.5");
  EXPECT_FLOAT_EQ(Prefs().GetFloat("bed"), 57.5f);
  // Queue numbers only grow.
  EXPECT_EQ(Updater().count, 2);
}

TEST_F(NoticeTest, ReachingTheTargetShowsTheUnlockNoticeAndRaisesTheBadge) {
  EXPECT_FALSE(Active("Overlay/AchievementsButton/Badge"));
  Updater().Add("snowman", 50);  // the target exactly
  EXPECT_TRUE(Active(kUnlock));
  EXPECT_EQ(TextOf(std::string(kUnlock) + "/Text"), "snowman is Unlocked");
  EXPECT_EQ(MWD_GlobalConstant::notificationCount, 1);
  EXPECT_EQ(Prefs().GetInt("snowmanunlock"), 1);
  EXPECT_TRUE(Updater().dictionaryToQue.empty());
  // An unlock goes straight to its own panel: it uses up no queue number and leaves no entry.
  EXPECT_EQ(Updater().count, 0);
  Frames(1);
  EXPECT_TRUE(Active("Overlay/AchievementsButton/Badge"));
  EXPECT_EQ(TextOf("Overlay/AchievementsButton/Badge/Count"), "1");
  // Together with the frame above this stays just inside the panel's 2 s; the next wait steps past
  // them.
  Wait(1.9);
  EXPECT_TRUE(Active(kUnlock));
  Wait(0.2);
  EXPECT_FALSE(Active(kUnlock));
  EXPECT_FALSE(Active(kProgress)) << "an unlock queues no progress notice";
}

TEST_F(NoticeTest, TotalsAfterUnlockingAreStoredSilently) {
  Updater().Add("snowman", 60);  // past the target
  Wait(2.5);
  ASSERT_FALSE(Active(kUnlock));
  // With the unlock flag stored, Add only accumulates: 60 + 3 * 50 = 210, with no notice and no
  // second rise of the badge.
  for (int i = 0; i < 3; ++i) Updater().Add("snowman", 50);
  EXPECT_FLOAT_EQ(Prefs().GetFloat("snowman"), 210);
  EXPECT_TRUE(Updater().dictionaryToQue.empty());
  EXPECT_EQ(MWD_GlobalConstant::notificationCount, 1);
  Wait(0.5);
  EXPECT_FALSE(Active(kUnlock));
  EXPECT_FALSE(Active(kProgress));
}

// A key without a registered target has nothing to be measured against, so Add keeps the total but
// creates no unlock flag and queues nothing.
TEST_F(NoticeTest, UnregisteredKeyIsStoredWithoutNotice) {
  LogCapture log;
  Updater().Add("dragon", 50);  // not in this list's table
  EXPECT_FLOAT_EQ(Prefs().GetFloat("dragon"), 50);
  EXPECT_FALSE(Prefs().HasKey("dragonunlock"));
  EXPECT_EQ(Updater().count, 0);
  EXPECT_FALSE(log.Contains("dictionaryToQue: 1"));
  Wait(0.5);
  EXPECT_FALSE(Active(kProgress));
  EXPECT_FALSE(Active(kUnlock));
}

TEST_F(NoticeTest, UnlockTimerEndingPullsTheNextQueuedNotice) {
  Updater().Add("snowman", 50);  // unlock panel up for 2 s
  Wait(0.5);
  // The unlock panel does not hold up the queue: although it is still visible, the bed notice
  // appears after the usual 0.1 s.
  Updater().Add("bed", 50);  // shown from 0.6 s to 2.6 s
  Wait(0.5);
  Updater().Add("garbage", 10);  // waits: a notice is playing
  Wait(0.5);
  ASSERT_EQ(TextOf(std::string(kProgress) + "/Name"), "bed");
  EXPECT_EQ(Updater().dictionaryToQue.size(), 1u);
  // At 2.0 s the unlock panel's end clears `playing` and pulls "garbage" into the progress panel
  // 0.1 s later, while the bed notice is still up; the panel's own timer is not extended.
  Wait(0.65);  // 2.15 s
  EXPECT_FALSE(Active(kUnlock));
  EXPECT_TRUE(Active(kProgress));
  EXPECT_EQ(TextOf(std::string(kProgress) + "/Name"), "garbage");
  EXPECT_EQ(TextOf(std::string(kProgress) + "/Adding"), "+10");
  // The progress panel closes at 2.6 s on the timer started for bed, so garbage is visible for
  // only about half a second instead of two.
  Wait(0.5);  // 2.65 s
  EXPECT_FALSE(Active(kProgress));
  EXPECT_FALSE(Updater().playing);
}

TEST_F(NoticeTest, NoticesQueuedBeforeASceneChangeAreShownAfterIt) {
  Updater().Add("bed", 50);
  Updater().Add("garbage", 10);
  ASSERT_TRUE(engine->scenes().LoadScene(0));
  // Bed takes 0.1 s to 2.1 s and garbage follows from 2.2 s, so at 2.3 s the second notice is up,
  // which needs both the queue and its running timer to outlive the load.
  Wait(2.3);
  EXPECT_TRUE(Active(kProgress));
  EXPECT_EQ(TextOf(std::string(kProgress) + "/Name"), "garbage");
  EXPECT_NE(MWD_GameData::Instance, nullptr);
}

TEST_F(NoticeTest, BadgeFollowsTheCountEveryFrame) {
  struct Case {
    int count;
    bool shown;
    const char* text;
  };
  // The -1 case pins the rule that the badge shows for a count other than zero, not just a
  // positive one; the closing 0 checks that it hides again after having been shown.
  for (const Case& c : {Case{0, false, nullptr}, Case{3, true, "3"}, Case{-1, true, "-1"},
                        Case{0, false, nullptr}}) {
    MWD_GlobalConstant::notificationCount = c.count;
    Frames(1);
    EXPECT_EQ(Active("Overlay/AchievementsButton/Badge"), c.shown) << c.count;
    if (c.text) {
      EXPECT_EQ(TextOf("Overlay/AchievementsButton/Badge/Count"), c.text);
    }
  }
}

TEST_F(NoticeTest, ButtonSlidesTheListInAndParksIt) {
  auto& button = *Obj("Overlay/AchievementsButton")->GetComponent<AchivementButton>();
  GameObject* list = Obj("Overlay/List");
  button.btn();
  // The button shrinks to nothing at once, while the list stays parked at y 2012 until the delay
  // is over.
  EXPECT_FLOAT_EQ(button.transform()->localScale().x, 0);
  Wait(0.15);
  EXPECT_FLOAT_EQ(list->transform()->localPosition().y, 2012) << "0.2 s delay";
  Wait(3.2);
  EXPECT_NEAR(list->transform()->localPosition().y, 0, 0.01);
  EXPECT_FLOAT_EQ(list->transform()->localPosition().x, 423);
  // Parking has no animation: the list is back at y 2012 and the button at half size without a
  // frame in between.
  button.btnscale();
  EXPECT_FLOAT_EQ(list->transform()->localPosition().y, 2012);
  EXPECT_FLOAT_EQ(button.transform()->localScale().x, 0.5f);
  EXPECT_FLOAT_EQ(button.transform()->localScale().z, 0);
}

// The second call has to add to the first one's stored total; 14 after two calls corresponds to 7
// a call.
TEST_F(NoticeTest, LevelUpAddsBronzeFree) {
  Obj("Overlay/AchievementsButton")->GetComponent<AchivementButton>()->LevelUp();
  Obj("Overlay/AchievementsButton")->GetComponent<AchivementButton>()->LevelUp();
  EXPECT_FLOAT_EQ(Prefs().GetFloat("BronzeFree"), 14);
}

}  // namespace
}  // namespace hv::test
