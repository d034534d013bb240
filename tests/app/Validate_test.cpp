/*
 * Runs the built game as a child process and checks its exit code and the text it prints, for
 * scene validation, the help text, bad numbers and the command listing. Every test goes through
 * RunCommand, which captures standard output only, so a test that needs error messages adds 2>&1
 * to its command. The scripting test turns the program's listing and the tables in the docs into
 * the same "kind name" strings and compares the two sets in both directions.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>

#include "tests/support/TempAssets.h"

namespace {

// Runs a command and returns its exit code and standard output.
std::pair<int, std::string> RunCommand(const std::string& command) {
  std::string out;
  // popen hands the string to a shell, which is what makes the redirections in the callers'
  // commands work.
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return {-1, ""};
  std::array<char, 4096> buffer;
  size_t n;
  while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) out.append(buffer.data(), n);
  // pclose waits for the child and returns a wait status, not an exit code. A child killed by a
  // signal is reported as -1, which matches none of the codes the tests expect.
  int status = pclose(pipe);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

TEST(Validate, ListsEveryErrorOfBadSceneDataOnceAndFails) {
  auto [code, out] = RunCommand(std::string(HV_HARROWVALE) + " validate --assets " HV_TEST_DIR
                                                             "/data/bad_assets 2>/dev/null");
  EXPECT_EQ(code, 1);
  // Each entry must occur exactly once in the output. The closing total equals the 18 error lines
  // above it, so an extra, unlisted error fails the test too; a new bad asset needs both its line
  // and a new total. The malformed JSON entry stops before the parser's own wording.
  const char* lines[] = {
      "build.json: scene '1.Gone': no file scenes/gone.json\n",
      "scenes/dangling.json: Canvas: Canvas.renderCamera: dangling reference: no object at path "
      "'Cameras/Main'\n",
      "scenes/good.json: Lamp: cannot load prefab 'Lamp'\n",
      "prefabs/Lamp.json: Lamp: SpriteRenderer.flipX: expected a bool\n",
      "scenes/malformed.json: malformed JSON: ",
      "scenes/unknown_field.json: Cam: Camera.zoom: unknown field\n",
      "scenes/unknown_type.json: Thing: Teleporter: unknown component type\n",
      "scenes/wrong_type.json: Cam: Camera.orthographicSize: expected a number\n",
      "scenes/negative_collider.json: Crate: BoxCollider2D.size: must not be negative\n",
      "scenes/animator_no_clip.json: Volcano: Animator.states[1].clip: state 'Erupt' has no clip\n",
      "scenes/bad_binding.json: Menu/Play: Button.onClick: element 0: no operation 'Launch' on "
      "Canvas\n",
      "scenes/press_cycle.json: Menu/Echo: Button.onClick: the click presses this button again "
      "('Menu/Echo' -> 'Menu/Echo')\n",
      "scenes/press_cycle.json: Menu/Ping: Button.onClick: the click presses this button again "
      "('Menu/Ping' -> 'Menu/Pong' -> 'Menu/Ping')\n",
      "scenes/press_cycle.json: Menu/Pong: Button.onClick: the click presses this button again "
      "('Menu/Pong' -> 'Menu/Ping' -> 'Menu/Pong')\n",
      "scenes/far_bodies.json: Rock: BoxCollider2D: placed beyond the physics range (coordinates "
      "up "
      "to 1e6)\n",
      "scenes/far_bodies.json: Plank: BoxCollider2D: shape reaches beyond the physics range "
      "(coordinates up to 1e6, finite sizes and scales)\n",
      "scenes/bad_colour.json: Sign: Image.color: expected a colour \"#rrggbb[aa]\" or [r, g, b, "
      "a]\n",
      "scenes/bad_font.json: Sign/Label: Text.font: unknown font 'NoSuchFace'\n",
      "18 errors\n",
  };
  for (const char* line : lines) {
    size_t first = out.find(line);
    EXPECT_NE(first, std::string::npos) << "missing: " << line << "in:\n" << out;
    // The search resumes one character after the first hit, so it finds only a second copy. For a
    // missing line, npos + 1 wraps to 0 and the search finds nothing again, so the line is
    // reported as missing but not as repeated.
    EXPECT_EQ(out.find(line, first + 1), std::string::npos) << "twice: " << line;
  }
}

TEST(Validate, TheGameDataIsValid) {
  auto [code, out] = RunCommand(std::string(HV_HARROWVALE) + " validate 2>&1");
  EXPECT_EQ(code, 0) << out;
  EXPECT_NE(out.find("Scene data is valid."), std::string::npos) << out;
}

// Every option the command line accepts is in --help.
TEST(CommandLine, HelpListsEveryOption) {
  auto [code, out] = RunCommand(std::string(HV_HARROWVALE) + " --help");
  EXPECT_EQ(code, 0);
  // This list is kept by hand: a new option is checked only once it is added here.
  for (const char* option :
       {"--headless", "--script", "--scene", "--frames", "--frame-time", "--window", "--fullscreen",
        "--software", "--screen", "--output-dir", "--assets", "--data-dir", "--config", "--seed",
        "--verbose", "--print-peak-memory", "validate"})
    EXPECT_NE(out.find(option), std::string::npos) << option << " missing from:\n" << out;
}

// Numbers out of range on the command line or in a scene file end in a located error.
TEST(CommandLine, OutOfRangeNumbersAreLocatedErrors) {
  hv::test::TempAssets dir;
  // 1e999 is beyond the range of a double (about 1.8e308), and the error expected for it is the
  // one for malformed JSON.
  dir.Write("huge.json", R"({"objects": [{"name": "A", "position": [1e999, 0]}]})");
  auto script = dir.Write("load.hvs", "scene huge.json\n");
  std::string game = std::string(HV_HARROWVALE) + " --headless --data-dir " + dir.dir().string();
  struct Case {
    std::string args;
    std::string want;
  };
  const Case cases[] = {
      {"--scene 99999999999999999999",
       "Scene with build index 99999999999999999999 is not in the build order"},
      {"--script " + script.string(), "load.hvs:1: bad scene data\n  huge.json: malformed JSON: "},
      {"--frames -1", "harrowvale: bad value for --frames\n"},
  };
  for (const Case& c : cases) {
    auto [code, out] = RunCommand(game + " " + c.args + " 2>&1");
    // Exit code 2 sets these errors apart from the 1 that validate returns for bad scene data.
    EXPECT_EQ(code, 2) << c.args << "\n" << out;
    EXPECT_NE(out.find(c.want), std::string::npos) << c.args << "\n" << out;
  }
}

// The names a docs table row documents: the `code` spans of its first cell. A span starting with
// "expect PATH" names an object expectation, "expect WORD" an expectation, and the first span of a
// cell otherwise a command. Later spans without "expect" ("/ `name NAME`", "/ `disagree`") may
// name another entry of the same kind or only another argument, so they count as documenting an
// entry only when there is one of that name (they are returned in maybe).
std::set<std::string> DocumentedEntries(const std::string& markdown, std::set<std::string>& maybe) {
  std::set<std::string> out;
  std::istringstream in(markdown);
  std::string line;
  while (std::getline(in, line)) {
    // Only rows whose first cell opens with a code span count, so prose, header and separator
    // lines are skipped.
    if (line.rfind("| `", 0) != 0) continue;
    // The cell ends at the first " |", even one inside a code span, so a span there must not
    // contain that sequence.
    std::string cell = line.substr(1, line.find(" |", 1));
    // The kind carries over from span to span within a cell. For "`expect PATH active` / `name
    // NAME`" the first span adds "object expectation active" to the result, and the second adds
    // "object expectation name" to maybe.
    std::string kind = "command";
    bool first = true;
    for (size_t open = cell.find('`'); open != std::string::npos;
         open = cell.find('`', cell.find('`', open + 1) + 1)) {
      size_t close = cell.find('`', open + 1);
      // Leaving here also protects the loop's step, which looks for this closing backtick again:
      // if there were none, npos + 1 would wrap to 0 and the search would restart at the front of
      // the cell.
      if (close == std::string::npos) break;
      std::istringstream words(cell.substr(open + 1, close - open - 1));
      std::vector<std::string> w((std::istream_iterator<std::string>(words)),
                                 std::istream_iterator<std::string>());
      // An empty span does not use up the cell's first place, so the next span can still name a
      // command.
      if (w.empty()) continue;
      // This test must precede the plain "expect" one, which would otherwise record PATH itself as
      // the expectation's name.
      if (w[0] == "expect" && w.size() > 2 && w[1] == "PATH") {
        kind = "object expectation";
        out.insert(kind + " " + w[2]);
      } else if (w[0] == "expect" && w.size() > 1) {
        kind = "expectation";
        out.insert(kind + " " + w[1]);
      } else if (first) {
        out.insert(kind + " " + w[0]);
      } else {
        maybe.insert(kind + " " + w[0]);
      }
      first = false;
    }
  }
  return out;
}

// docs/scripting.md documents exactly what --list-commands prints.
TEST(CommandLine, TheScriptingDocsListEveryCommandAndNoOther) {
  auto [code, out] = RunCommand(std::string(HV_HARROWVALE) + " --list-commands");
  ASSERT_EQ(code, 0) << out;
  std::set<std::string> listed;
  std::istringstream lines(out);
  std::string line;
  while (std::getline(lines, line)) {
    size_t tab = line.find('\t');
    ASSERT_NE(tab, std::string::npos) << line;
    // Joins the first two tab-separated fields: "command", tab, "frames", tab and more text has
    // tabs at 7 and 14, so the name is 14 - 7 - 1 = 6 characters long. Without a second tab the
    // length becomes huge and substr takes the rest of the line.
    listed.insert(line.substr(0, tab) + " " +
                  line.substr(tab + 1, line.find('\t', tab + 1) - tab - 1));
  }
  // A known entry pins down the "kind name" form that DocumentedEntries has to produce as well.
  EXPECT_TRUE(listed.contains("command frames")) << out;
  std::ifstream docs(std::string(HV_SOURCE_DIR) + "/docs/scripting.md");
  ASSERT_TRUE(docs) << "docs/scripting.md";
  std::stringstream text;
  text << docs.rdbuf();
  std::set<std::string> maybe;
  std::set<std::string> documented = DocumentedEntries(text.str(), maybe);
  // This has to come before the comparisons: an entry documented only in a later span would
  // otherwise be reported as undocumented.
  for (const auto& entry : maybe)
    if (listed.contains(entry)) documented.insert(entry);
  // "expect" itself is the command every expectation row starts with.
  listed.erase("command expect");
  for (const auto& entry : listed)
    EXPECT_TRUE(documented.contains(entry)) << entry << " is not in docs/scripting.md";
  // The reverse direction catches rows left in the docs after a command was renamed or removed.
  for (const auto& entry : documented)
    EXPECT_TRUE(listed.contains(entry))
        << "docs/scripting.md documents " << entry << ", which the runner does not have";
}

}  // namespace
