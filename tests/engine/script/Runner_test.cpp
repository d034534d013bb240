/*
 * Checks the script language from parsing to exit code. The parser is tested on its own; the other
 * tests write a script to disk, run it in a new engine and compare the exit code and the printed
 * text. Code 0 means each expectation held, 1 that one failed, and 2 that the script could not be
 * carried out as written. Engines last for one run, but the table of script entries is shared by
 * the whole process, so a test that registers a name has to take it out again.
 */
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
  // The heading and the blank line yield no entry but still count, so the first command is number
  // 3.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].number, 3);
  // Inside quotes an escaped quote loses its backslash and # is ordinary text; the # after the
  // closing quote starts a comment.
  EXPECT_EQ(lines[0].words, (std::vector<std::string>{"expect", "log", "a \"b\" # c"}));
  EXPECT_EQ(lines[1].words, (std::vector<std::string>{"call", "A", "B.C", "1"}));
  EXPECT_THROW(ParseScript("expect log \"open"), ScriptError);
}

// GoogleTest builds a new fixture for each test, so the room scene is written afresh before each
// body runs.
class RunnerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The cases below lean on these values: count 2 plus Add 3 gives 5, and of the two Seat
    // objects the inactive Bed is left out, so the count is 1.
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
      // Time runs forwards only: no negative count, wait or time scale.
      {"frames -1\n", 2, "case.hvs:2: expected a whole number of 0 or more, got '-1'\n"},
      {"wait -0.5\n", 2, "case.hvs:2: expected a number of 0 or more, got '-0.5'\n"},
      {"timescale -2\n", 2, "case.hvs:2: expected a number of 0 or more, got '-2'\n"},
      {"wait 1e30\n", 2, "case.hvs:2: expected a wait of at most 35791394 seconds\n"},
      {"frames 0\nwait 0\ntimescale 0\nframes 1\nexpect Room/Chair position 1 0.5\n", 0, ""},
      {"call Room Everything.Fly\n", 2, "case.hvs:2: no operation 'Fly' on Everything\n"},
      {"scene scenes/missing.json\n", 2, "case.hvs:2: bad scene data\n"},
  };
  for (const Case& c : cases) {
    auto [code, out] = Run(c.body);
    EXPECT_EQ(code, c.code) << c.body << out;
    if (c.code != 0) {
      // Only the start of the output has to match, so text printed after the message is accepted.
      EXPECT_EQ(out.substr(0, std::string(c.message).size()), c.message) << out;
    }
  }
}

TEST_F(RunnerTest, StopsAtTheFirstFailure) {
  auto [code, out] = Run("expect Room tag Nope\ncall Room Everything.Say \"after\"\n");
  EXPECT_EQ(code, 1);
  // The whole output is compared, so a second message after the first failure would break the
  // test.
  EXPECT_EQ(out, "case.hvs:2: expected tag Nope, got Place\n");
}

// Every entry checks its argument count in one place and answers with its usage.
TEST_F(RunnerTest, AWrongNumberOfArgumentsPrintsTheUsage) {
  struct Case {
    const char* line;
    const char* message;
  };
  // Both too few and too many arguments are tried: position takes two or three numbers, so one and
  // four are refused.
  const Case cases[] = {
      {"frames", "usage: frames N"},
      {"frames 1 2", "usage: frames N"},
      {"play now", "usage: play"},
      {"call Room", "usage: call PATH Component.Operation [ARG]"},
      {"expect", "usage: expect ..."},
      {"expect Room", "usage: expect PATH PROPERTY ..."},
      {"expect Room/Chair position 1", "usage: expect PATH position X Y [TOL]"},
      {"expect Room/Chair position 1 0.5 0.1 9", "usage: expect PATH position X Y [TOL]"},
      {"expect scene", "usage: expect scene NAME"},
      {"expect no-errors now", "usage: expect no-errors"},
  };
  for (const Case& c : cases) {
    auto [code, out] = Run(std::string(c.line) + "\n");
    EXPECT_EQ(code, 2) << c.line;
    EXPECT_EQ(out, std::string("case.hvs:2: ") + c.message + "\n") << c.line;
  }
}

// A name registered twice stops the runner before the first line, naming the clash; the first
// registration is the one kept. Modules' entries and the runner's own share one table.
TEST_F(RunnerTest, ANameRegisteredTwiceStopsTheRunnerAtStart) {
  using Kind = ScriptEntry::Kind;
  // Registration needs no engine: it happens here before Run creates one.
  EXPECT_TRUE(RegisterScriptCommand("probe-twice", {"probe-twice", 0, 0},
                                    [](ScriptContext&, const Args&) { Log("first probe"); }));
  // A refused registration returns false and is also remembered as a problem, which is what stops
  // the run below.
  EXPECT_FALSE(RegisterScriptCommand("probe-twice", [](ScriptContext&, const Args&) {}));
  EXPECT_FALSE(RegisterExpectation("position", [](ScriptContext&, GameObject*, const Args&) {}))
      << "a module cannot take over a built-in";
  auto [code, out] = Run("probe-twice\n");
  EXPECT_EQ(code, 2);
  // No script name or line number leads these messages, because the run ends before any line is
  // read. Both clashes are reported, in the order they were made.
  EXPECT_EQ(out,
            "script commands: command 'probe-twice' registered twice\n"
            "script commands: object expectation 'position' registered twice\n");
  // Taking the second registrations out mends it: the first ones answer, the built-in kept.
  EXPECT_TRUE(RemoveScriptEntry(Kind::Command, "probe-twice"));
  // This takes out the refused duplicate and not the built-in, as the position check in the next
  // run shows.
  EXPECT_TRUE(RemoveScriptEntry(Kind::ObjectExpectation, "position"));
  EXPECT_TRUE(ScriptTableProblems().empty());
  auto [mended, log] =
      Run("probe-twice\nexpect log \"first probe\"\nexpect Room/Chair position 1 0.5\n");
  EXPECT_EQ(mended, 0) << log;
  // With the duplicate gone, this second removal takes out the first registration. Left in place,
  // it would make the opening registration fail if the test were repeated in the same process.
  EXPECT_TRUE(RemoveScriptEntry(Kind::Command, "probe-twice"));
  EXPECT_EQ(FindScriptEntry(Kind::Command, "probe-twice"), nullptr);
}

}  // namespace
}  // namespace hv
