// The achievements list: building rows from stored totals, claiming, rebuilding.

#include <gtest/gtest.h>

#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "tests/progress/ProgressFixture.h"

namespace hv::test {
namespace {

using ListTest = ProgressTest;

// Row 0: bed, target 150, "Sleepy Head"; row 1: snowman, 50, "Snow Pal";
// row 2: garbage, 30, "Tidy Up"; row 3: watch, 100, "Tick Tock".

TEST_F(ListTest, FirstBuildRegistersKeysAndFillsRowsFromStoredTotals) {
  // The capture has to exist before Boot, because the rows are built, and write their log lines,
  // while Boot runs; the two Contains checks at the end of the test depend on it.
  LogCapture log;
  Boot([](PreferenceStore& p) { p.SetFloat("bed", 37.5f); });
  // The key list and the target list are parallel: index i in both belongs to row i, so "garbage"
  // at 2 goes with the target 30.
  EXPECT_EQ(AchievementManager::achivementKeys,
            (std::vector<std::string>{"bed", "snowman", "garbage", "watch"}));
  EXPECT_EQ(AchievementManager::achivementTargetPrograss, (std::vector<float>{150, 50, 30, 100}));
  EXPECT_TRUE(List().getAllTargetProcess);
  EXPECT_EQ(List().AchivementObjGenrated.size(), 4u);

  // Moved under the scroll content, keeping the local placement the scene gave them.
  for (int i = 0; i < 4; ++i) {
    Transform* row = Row(i).transform();
    EXPECT_EQ(row->parent()->gameObject()->name, "Rows");
    // Rows are 170 apart starting at -85, so row 3 sits at -595. A reparenting that kept world
    // positions instead would shift these values.
    EXPECT_NEAR(row->localPosition().y, -85.0f - 170.0f * static_cast<float>(i), 0.01f);
  }

  AchievementItem& bed = Row(0);
  EXPECT_TRUE(bed.gameObject()->activeInHierarchy());
  EXPECT_EQ(bed.key, "bed");
  EXPECT_EQ(TextOf(RowPath(0, "Name")), "Sleepy Head");
  EXPECT_EQ(TextOf(RowPath(0, "Description")), "Tuck friends into bed.");
  EXPECT_EQ(TextOf(RowPath(0, "Current")), "37.5");
  EXPECT_EQ(TextOf(RowPath(0, "Target")), "150");
  EXPECT_EQ(TextOf(RowPath(0, "Reward/Points")), "10");
  // The row keeps the raw numbers beside its label texts; the fill below is their quotient, 37.5 /
  // 150 = 0.25.
  EXPECT_FLOAT_EQ(bed.currentp, 37.5f);
  EXPECT_FLOAT_EQ(bed.targetP, 150);
  EXPECT_FLOAT_EQ(Obj(RowPath(0, "Fill"))->GetComponent<Image>()->fillAmount(), 0.25f);
  EXPECT_EQ(Obj(RowPath(0, "IconSlot/Icon"))->GetComponent<Image>()->sprite->name,
            "ui/achievements/icons/bed_locked");
  EXPECT_TRUE(Active(RowPath(0, "Reward")));
  EXPECT_FALSE(Active(RowPath(0, "Claim")));
  EXPECT_FALSE(Active(RowPath(0, "Claimed")));
  // The log line joins the raw total and the display name with no separator. Snow Pal has nothing
  // stored, so its total reads as 0.
  EXPECT_TRUE(log.Contains("37.5Name:Sleepy Head"));
  EXPECT_TRUE(log.Contains("0Name:Snow Pal"));
  EXPECT_EQ(MWD_GlobalConstant::notificationCount, 0);
}

// Only the display is limited to the target: with 80 stored for a target of 50 the label says 50
// and the bar stays at 1, while currentp still holds 80.
TEST_F(ListTest, TotalAboveTargetShowsTheTargetAFullBarAndTheClaimButton) {
  Boot([](PreferenceStore& p) { p.SetFloat("snowman", 80); });
  EXPECT_EQ(TextOf(RowPath(1, "Current")), "50");
  EXPECT_FLOAT_EQ(Obj(RowPath(1, "Fill"))->GetComponent<Image>()->fillAmount(), 1);
  EXPECT_EQ(Obj(RowPath(1, "IconSlot/Icon"))->GetComponent<Image>()->sprite->name,
            "ui/achievements/icons/snowman_done");
  EXPECT_TRUE(Active(RowPath(1, "Claim")));
  EXPECT_FALSE(Active(RowPath(1, "Reward")));
  EXPECT_FALSE(Active(RowPath(1, "Claimed")));
  EXPECT_FLOAT_EQ(Row(1).currentp, 80);
  EXPECT_EQ(MWD_GlobalConstant::notificationCount, 1);
  // The count is already right after Boot, but the badge object follows it in a per-frame update,
  // so one frame must pass before it is checked.
  Frames(1);
  EXPECT_TRUE(Active("Overlay/AchievementsButton/Badge"));
}

TEST_F(ListTest, ClaimedInAnEarlierRunShowsTheMarkAndIsNotCounted) {
  Boot([](PreferenceStore& p) {
    p.SetFloat("snowman", 50);
    // The claim flag is stored under "is" plus the display name, not under the row's key, so
    // renaming a row would lose its stored claim.
    p.SetInt("isSnow Pal", 1);
    p.SetFloat("garbage", 30);  // complete, not claimed
  });
  EXPECT_TRUE(Active(RowPath(1, "Claimed")));
  EXPECT_FALSE(Active(RowPath(1, "Claim")));
  EXPECT_TRUE(Active(RowPath(2, "Claim")));
  // Both rows have reached their targets, 50 of 50 and 30 of 30; only the unclaimed garbage row
  // adds to the count.
  EXPECT_EQ(MWD_GlobalConstant::notificationCount, 1);
}

TEST_F(ListTest, ClaimLowersTheBadgeStoresTheFlagAndAnimatesTheIcon) {
  Boot([](PreferenceStore& p) { p.SetFloat("snowman", 50); });
  ASSERT_EQ(MWD_GlobalConstant::notificationCount, 1);
  // No frame is stepped between this call and the Wait, so everything checked in between must
  // happen inside ClaimBtn itself.
  Row(1).ClaimBtn();
  // At once: the count and the stored flag.
  EXPECT_EQ(MWD_GlobalConstant::notificationCount, 0);
  EXPECT_EQ(Prefs().GetInt("isSnow Pal"), 1);
  EXPECT_TRUE(Obj("click_s")->GetComponent<AudioSource>()->isPlaying());
  EXPECT_FALSE(Active(RowPath(1, "Claim")));
  EXPECT_TRUE(Active(RowPath(1, "Claimed")));
  EXPECT_FALSE(Active(RowPath(1, "Fill")));
  EXPECT_FALSE(Active(RowPath(1, "Background")));
  EXPECT_TRUE(Row(1).chk);
  // The icon moves and grows over time; half a second is enough for it to reach its end position
  // and scale.
  Wait(0.5);
  Transform* icon = Obj(RowPath(1, "IconSlot/Icon"))->transform();
  EXPECT_NEAR(icon->localPosition().x, 341, 0.01);
  EXPECT_NEAR(icon->localPosition().y, -30, 0.01);
  EXPECT_NEAR(icon->localScale().x, 1.4f, 1e-4);
  EXPECT_NEAR(icon->localScale().z, 0, 1e-4);
  EXPECT_FALSE(Active("Overlay/AchievementsButton/Badge"));
  // The row keeps its claim button hidden from now on.
  Obj(RowPath(1, "Claim"))->SetActive(true);
  // Switching the button on by hand and stepping one frame shows that the row hides it again in
  // its update, not just once at the claim.
  Frames(1);
  EXPECT_FALSE(Active(RowPath(1, "Claim")));
}

TEST_F(ListTest, ShowingTheListAgainRefreshesRowsWithoutRegisteringOrCountingAgain) {
  Boot([](PreferenceStore& p) { p.SetFloat("garbage", 30); });
  ASSERT_EQ(MWD_GlobalConstant::notificationCount, 1);
  // 50 of 150 leaves bed incomplete, so this total changes without touching the badge count.
  Updater().Add("bed", 50);
  Updater().Add("watch", 100);  // unlocks: the badge rises to 2
  EXPECT_EQ(TextOf(RowPath(0, "Current")), "0") << "rows are refreshed only by a build";

  List().Close();
  EXPECT_FALSE(Active("Overlay/List"));
  // Opened only now, so that the log lines checked below come from the rebuild and not from the
  // one in Boot.
  LogCapture log;
  // Activating the list rebuilds the rows at once; no frame is needed before the checks.
  Obj("Overlay/List")->SetActive(true);
  EXPECT_TRUE(log.Contains("0"));
  EXPECT_TRUE(log.Contains("3"));
  EXPECT_EQ(AchievementManager::achivementKeys.size(), 4u);
  EXPECT_EQ(AchievementManager::achivementTargetPrograss.size(), 4u);
  // One from garbage at the first build and one from watch in Add. A rebuild that counted complete
  // rows again would give 4.
  EXPECT_EQ(MWD_GlobalConstant::notificationCount, 2);
  EXPECT_EQ(List().AchivementObjGenrated.size(), 4u);
  EXPECT_EQ(TextOf(RowPath(0, "Current")), "50");
  EXPECT_NEAR(Obj(RowPath(0, "Fill"))->GetComponent<Image>()->fillAmount(), 1.0f / 3, 1e-6);
  EXPECT_TRUE(Active(RowPath(3, "Claim")));
  EXPECT_EQ(TextOf(RowPath(3, "Current")), "100");
}

// The total is still 50 of 50 at the rebuild, so the claim alone decides between the mark and the
// button, and the count must stay at the 0 that the claim left.
TEST_F(ListTest, ClaimedRowShowsTheMarkAfterARebuild) {
  Boot([](PreferenceStore& p) { p.SetFloat("snowman", 50); });
  Row(1).ClaimBtn();
  List().Close();
  Obj("Overlay/List")->SetActive(true);
  EXPECT_TRUE(Active(RowPath(1, "Claimed")));
  EXPECT_FALSE(Active(RowPath(1, "Claim")));
  EXPECT_EQ(MWD_GlobalConstant::notificationCount, 0);
}

TEST_F(ListTest, AListScreenCreatedAnewRegistersAndCountsAgain) {
  Boot([](PreferenceStore& p) { p.SetFloat("snowman", 50); });
  ASSERT_EQ(MWD_GlobalConstant::notificationCount, 1);
  // A second copy of the screen, as when its scene is loaded again.
  GameObject* copy = engine->world().Instantiate(Obj("Overlay/List"));
  // Building happens on activation, so an inactive copy would register nothing and the sizes below
  // would not hold.
  ASSERT_TRUE(copy->activeInHierarchy());
  // The key and target lists are static and shared by both screens, so the copy appends its four
  // entries to the existing four.
  EXPECT_EQ(AchievementManager::achivementKeys.size(), 8u);
  // The complete snowman row is counted once by each screen.
  EXPECT_EQ(MWD_GlobalConstant::notificationCount, 2);
  // Lookups take the first match, so Add behaves as before.
  Updater().Add("bed", 150);
  // The first "bed" entry gives the target 150, which this Add reaches exactly; that unlock takes
  // the count from 2 to 3.
  EXPECT_EQ(Prefs().GetInt("bedunlock"), 1);
  EXPECT_EQ(MWD_GlobalConstant::notificationCount, 3);
}

TEST_F(ListTest, GameDataAndUpdaterSurviveSceneLoads) {
  Boot();
  ASSERT_NE(MWD_GameData::Instance, nullptr);
  ASSERT_TRUE(engine->scenes().LoadScene(0));
  Frames(2);
  ASSERT_NE(MWD_GameData::Instance, nullptr);
  ASSERT_NE(AchievementUpdater::Instance, nullptr);
  // Besides being non-null, the instances must live in the scene that loads leave alone; otherwise
  // the next load would destroy them.
  EXPECT_EQ(MWD_GameData::Instance->gameObject()->sceneId(), World::kDontDestroyScene);
  EXPECT_EQ(AchievementUpdater::Instance->gameObject()->sceneId(), World::kDontDestroyScene);
  EXPECT_TRUE(Active("Overlay/AchievementsButton"));
}

}  // namespace
}  // namespace hv::test
