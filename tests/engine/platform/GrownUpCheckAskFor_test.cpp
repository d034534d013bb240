#include <gtest/gtest.h>

#include "engine/platform/GrownUpCheck.h"

namespace hv {
namespace {

// Answers the check showing: "pass" taps the code, "fail" the first key right and the
// second wrong, "cancel" the cancel button.
void Answer(const std::string& how) {
  std::vector<int> code = GrownUpCheck::code();
  if (how == "cancel") return GrownUpCheck::Cancel();
  if (how == "fail") {
    GrownUpCheck::Press(code[0]);
    return GrownUpCheck::Press((code[1] + 1) % 10);
  }
  for (int d : code) GrownUpCheck::Press(d);
}

TEST(GrownUpCheckAskFor, OnlyAPassedCheckOpensTheGrownUpsPlace) {
  struct Case {
    const char* answer;
    int opened;
  };
  for (Case c : {Case{"pass", 1}, Case{"fail", 0}, Case{"cancel", 0}}) {
    GrownUpCheck::Reset();
    GrownUpCheck::Seed(3);
    int opened = 0;
    GrownUpCheck::AskFor("To open the corner", [&] { ++opened; });
    EXPECT_TRUE(GrownUpCheck::showing());
    EXPECT_EQ(GrownUpCheck::purpose(), "To open the corner");
    EXPECT_EQ(GrownUpCheck::pendingUrl(), "");
    Answer(c.answer);
    EXPECT_FALSE(GrownUpCheck::showing()) << c.answer;
    EXPECT_EQ(opened, c.opened) << c.answer;
    // A later check never runs what an earlier one was asked for.
    int later = 0;
    GrownUpCheck::AskFor("Again:", [&] { ++later; });
    Answer("pass");
    EXPECT_EQ(opened, c.opened) << c.answer;
    EXPECT_EQ(later, 1) << c.answer;
  }
  GrownUpCheck::Reset();
}

TEST(GrownUpCheckAskFor, ALinkCheckAsksToLeaveTheGame) {
  GrownUpCheck::Reset();
  GrownUpCheck::AskFor("To open the corner", [] {});
  GrownUpCheck::Ask("https://example.org/");
  EXPECT_EQ(GrownUpCheck::purpose(), "To leave the game");
  EXPECT_EQ(GrownUpCheck::pendingUrl(), "https://example.org/");
  GrownUpCheck::Reset();
}

}  // namespace
}  // namespace hv
