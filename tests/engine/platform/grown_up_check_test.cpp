#include "engine/platform/GrownUpCheck.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <vector>

#include "engine/Engine.h"
#include "tests/engine/platform/TempFolder.h"

namespace hv {

namespace {

// The check on a clock the test moves by hand.
class GrownUpCheckTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GrownUpCheck::Reset();
    GrownUpCheck::SetClock([this] { return now; });
    GrownUpCheck::Seed(3);
  }
  void TearDown() override {
    GrownUpCheck::Cancel();
    GrownUpCheck::SetClock(nullptr);
    GrownUpCheck::Reset();
  }
  // One check answered wrong at its first key.
  void FailOnce() {
    GrownUpCheck::Ask("https://example.org/");
    GrownUpCheck::Press((GrownUpCheck::code()[0] + 1) % 10);
  }
  // Taps the right keys of the check on screen.
  void AnswerRight() {
    for (int d : GrownUpCheck::code()) GrownUpCheck::Press(d);
  }
  double now = 100;
};

}  // namespace

TEST(GrownUpCheckCodes, EveryEngineAsksNumbersItsSeedDoesNotGive) {
  // Engines started with the same run seed (as every launch without --seed is) ask different
  // numbers: the chance that three checks of five digits agree is one in 10^10.
  std::set<std::vector<int>> codes;
  for (int run = 0; run < 3; ++run) {
    TempFolder folder;
    Engine::Options o;
    o.dataDir = folder.path();
    o.seed = 1;
    auto engine = std::make_unique<Engine>(o);
    GrownUpCheck::Ask("https://example.org/");
    ASSERT_EQ(GrownUpCheck::code().size(), static_cast<size_t>(GrownUpCheck::kDigits));
    codes.insert(GrownUpCheck::code());
    GrownUpCheck::Cancel();
  }
  EXPECT_GT(codes.size(), 1u);
}

TEST(GrownUpCheckCodes, AnExplicitSeedRepeatsTheNumbers) {
  GrownUpCheck::Reset();
  GrownUpCheck::Seed(42);
  GrownUpCheck::Ask("https://example.org/");
  std::vector<int> first = GrownUpCheck::code();
  GrownUpCheck::Seed(42);
  GrownUpCheck::Ask("https://example.org/");
  EXPECT_EQ(GrownUpCheck::code(), first);
  GrownUpCheck::Cancel();
  GrownUpCheck::Reset();
}

TEST_F(GrownUpCheckTest, RepeatedWrongAnswersMakeTheKeypadWait) {
  FailOnce();
  EXPECT_EQ(GrownUpCheck::waitLeft(), 0) << "one slip costs nothing";

  // The second failure in a row: 5 s in which no key counts, right or wrong.
  FailOnce();
  EXPECT_DOUBLE_EQ(GrownUpCheck::waitLeft(), 5);
  GrownUpCheck::Ask("https://example.org/");
  AnswerRight();
  EXPECT_TRUE(GrownUpCheck::showing());
  EXPECT_EQ(GrownUpCheck::entered(), 0);
  EXPECT_EQ(GrownUpCheck::passes(), 0);
  GrownUpCheck::Press((GrownUpCheck::code()[0] + 1) % 10);
  EXPECT_EQ(GrownUpCheck::failures(), 2) << "a key during the wait is no new failure";

  // Each further failure waits 5 s longer, up to 30 s.
  const double expected[] = {10, 15, 20, 25, 30, 30, 30};
  for (double wait : expected) {
    now += GrownUpCheck::waitLeft();
    GrownUpCheck::Press((GrownUpCheck::code()[0] + 1) % 10);
    EXPECT_DOUBLE_EQ(GrownUpCheck::waitLeft(), wait);
    GrownUpCheck::Ask("https://example.org/");
  }

  // After the wait the right numbers open the link, and the next slip costs nothing again.
  now += 30;
  AnswerRight();
  EXPECT_FALSE(GrownUpCheck::showing());
  EXPECT_EQ(GrownUpCheck::passes(), 1);
  FailOnce();
  EXPECT_EQ(GrownUpCheck::waitLeft(), 0);
}

TEST_F(GrownUpCheckTest, CancelIsNoFailure) {
  for (int i = 0; i < 3; ++i) {
    GrownUpCheck::Ask("https://example.org/");
    GrownUpCheck::Cancel();
  }
  EXPECT_EQ(GrownUpCheck::failures(), 0);
  EXPECT_EQ(GrownUpCheck::waitLeft(), 0);
}

}  // namespace hv
