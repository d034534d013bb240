// The grown-up check in front of a grown-up action that stays in the game: the action runs once,
// only when the four keys are right, and a check asked for meanwhile replaces it.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/platform/Application.h"
#include "engine/platform/GrownUpCheck.h"

namespace hv {
namespace {

class GrownUpAction : public ::testing::Test {
 protected:
  void SetUp() override {
    GrownUpCheck::Reset();
    GrownUpCheck::Seed(3);
    Application::SetUrlOpener([this](const std::string& url) {
      opened.push_back(url);
      return true;
    });
  }
  void TearDown() override {
    Application::SetUrlOpener(nullptr);
    GrownUpCheck::Reset();
  }
  void AskToSave() {
    GrownUpCheck::AskFor("To save a picture of the game", [this] { ++saved; });
  }
  void PassTheCheck() {
    for (int d : GrownUpCheck::code()) GrownUpCheck::Press(d);
  }
  int saved = 0;
  std::vector<std::string> opened;
};

TEST_F(GrownUpAction, RunsOnceOnlyAfterTheRightKeys) {
  AskToSave();
  EXPECT_TRUE(GrownUpCheck::showing());
  EXPECT_EQ(GrownUpCheck::purpose(), "To save a picture of the game");
  EXPECT_EQ(GrownUpCheck::pendingUrl(), "") << "an action is no link";
  std::vector<int> code = GrownUpCheck::code();
  for (size_t i = 0; i + 1 < code.size(); ++i) GrownUpCheck::Press(code[i]);
  EXPECT_EQ(saved, 0) << "three right keys are not enough";
  GrownUpCheck::Press(code.back());
  EXPECT_EQ(saved, 1);
  EXPECT_FALSE(GrownUpCheck::showing());
  GrownUpCheck::Press(code.back());  // a key after the check has gone
  EXPECT_EQ(saved, 1);
  EXPECT_TRUE(opened.empty());
}

TEST_F(GrownUpAction, AWrongKeyOrCancelDropsIt) {
  for (bool cancel : {false, true}) {
    AskToSave();
    if (cancel) {
      GrownUpCheck::Cancel();
    } else {
      GrownUpCheck::Press(GrownUpCheck::code()[0]);
      GrownUpCheck::Press((GrownUpCheck::code()[1] + 1) % 10);
    }
    EXPECT_FALSE(GrownUpCheck::showing());
    // The dropped action never comes back with a later pass.
    GrownUpCheck::Ask("https://harrowvale.example/privacy");
    PassTheCheck();
    EXPECT_EQ(saved, 0) << (cancel ? "cancel" : "wrong key");
  }
  EXPECT_EQ(opened.size(), 2u);
}

TEST_F(GrownUpAction, TheLastRequestIsTheOneAnswered) {
  // A link asked for after the action replaces it, and the other way round.
  AskToSave();
  GrownUpCheck::Ask("https://harrowvale.example/privacy");
  EXPECT_EQ(GrownUpCheck::purpose(), "To leave the game");
  PassTheCheck();
  EXPECT_EQ(saved, 0);
  ASSERT_EQ(opened.size(), 1u);

  GrownUpCheck::Ask("https://harrowvale.example/more-games");
  AskToSave();
  PassTheCheck();
  EXPECT_EQ(saved, 1);
  EXPECT_EQ(opened.size(), 1u);
}

}  // namespace
}  // namespace hv
