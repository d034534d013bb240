#include <gtest/gtest.h>

#include <sstream>

#include "engine/Engine.h"
#include "engine/script/Runner.h"
#include "tests/support/TempAssets.h"
#include "tests/support/TestComponents.h"

namespace hv {
namespace {

TEST(ScriptParse, SplitsWordsQuotesAndComments) {
  auto lines = ParseScript("# heading\n\nexpect log \"a \\\"b\\\" # c\"  # note\ncall A B.C 1\n");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].number, 3);
  EXPECT_EQ(lines[0].words, (std::vector<std::string>{"expect", "log", "a \"b\" # c"}));
  EXPECT_EQ(lines[1].words, (std::vector<std::string>{"call", "A", "B.C", "1"}));
  EXPECT_THROW(ParseScript("expect log \"open"), ScriptError);
}

class RunnerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    assets.Write("scenes/room.json", R"({"objects": [
      {"name": "Room", "tag": "Place", "components": [{"type": "Everything", "count": 2}],
       "children": [{"name": "Chair", "tag": "Seat", "position": [1, 0.5]},
                    {"name": "Bed", "tag": "Seat", "active": false}]}]})");
  }

  // Runs a script against the room scene; returns the exit code and what was printed.
  std::pair<int, std::string> Run(const std::string& body) {
    auto script = assets.Write("case.hvs", "scene scenes/room.json\n" + body);
    Engine::Options o;
    o.assetSource = assets.dir();
    Engine engine(o);
    std::ostringstream err;
    int code = RunScenario(engine, script, err);
    return {code, err.str()};
  }

  test::TempAssets assets;
};

TEST_F(RunnerTest, ExitCodesAndMessages) {
  struct Case {
    const char* body;
    int code;
    const char* message;
  };
  const Case cases[] = {
      {"expect Room/Chair position 1 0.5\nexpect count Seat 1\nexpect Room children 2\n", 0, ""},
      {"call Room Everything.Add 3\nexpect Room field Everything.count 5\n", 0, ""},
      {"call Room Everything.Say \"good night\"\nexpect log \"Everything says good night\"\n", 0,
       ""},
      {"set Room Everything.text \"x y\"\nexpect Room field Everything.text \"x y\"\n", 0, ""},
      {"setpref stars 4\nexpect pref stars 4\nexpect no-pref hearts\n", 0, ""},
      {"expect Room/Bed active false\nexpect Room/Bed exists true\nexpect Room/Sofa exists false\n",
       0, ""},
      {"frames 2\nexpect Room/Chair position 2 0.5\n", 1,
       "case.hvs:3: expected position (2, 0.5), got (1, 0.5)\n"},
      {"expect Room/Sofa active true\n", 1,
       "case.hvs:2: expected an object at 'Room/Sofa', got none\n"},
      {"expect log \"never\"\n", 1,
       "case.hvs:2: expected log \"never\", got \"Loaded scene room\"\n"},
      {"jump Room\n", 2, "case.hvs:2: unknown command 'jump'\n"},
      {"frames many\n", 2, "case.hvs:2: expected a whole number, got 'many'\n"},
      {"call Room Everything.Fly\n", 2, "case.hvs:2: no operation 'Fly' on Everything\n"},
      {"scene scenes/missing.json\n", 2, "case.hvs:2: bad scene data\n"},
  };
  for (const Case& c : cases) {
    auto [code, out] = Run(c.body);
    EXPECT_EQ(code, c.code) << c.body << out;
    if (c.code != 0) {
      EXPECT_EQ(out.substr(0, std::string(c.message).size()), c.message) << out;
    }
  }
}

TEST_F(RunnerTest, StopsAtTheFirstFailure) {
  auto [code, out] = Run("expect Room tag Nope\ncall Room Everything.Say \"after\"\n");
  EXPECT_EQ(code, 1);
  EXPECT_EQ(out, "case.hvs:2: expected tag Nope, got Place\n");
}

}  // namespace
}  // namespace hv
