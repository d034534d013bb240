#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/TempAssets.h"

namespace {

// Runs a command and returns its exit code and standard output.
std::pair<int, std::string> RunCommand(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return {-1, ""};
  std::array<char, 4096> buffer;
  size_t n;
  while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) out.append(buffer.data(), n);
  int status = pclose(pipe);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

TEST(Validate, ListsEveryErrorOfBadSceneDataOnceAndFails) {
  auto [code, out] = RunCommand(std::string(HV_HARROWVALE) + " validate --assets " HV_TEST_DIR
                                                             "/data/bad_assets 2>/dev/null");
  EXPECT_EQ(code, 1);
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
      "16 errors\n",
  };
  for (const char* line : lines) {
    size_t first = out.find(line);
    EXPECT_NE(first, std::string::npos) << "missing: " << line << "in:\n" << out;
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
  for (const char* option :
       {"--headless", "--script", "--scene", "--frames", "--frame-time", "--window", "--fullscreen",
        "--software", "--screen", "--output-dir", "--assets", "--data-dir", "--config", "--seed",
        "--verbose", "--print-peak-memory", "validate"})
    EXPECT_NE(out.find(option), std::string::npos) << option << " missing from:\n" << out;
}

// Numbers out of range on the command line or in a scene file end in a located error.
TEST(CommandLine, OutOfRangeNumbersAreLocatedErrors) {
  hv::test::TempAssets dir;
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
  };
  for (const Case& c : cases) {
    auto [code, out] = RunCommand(game + " " + c.args + " 2>&1");
    EXPECT_EQ(code, 2) << c.args << "\n" << out;
    EXPECT_NE(out.find(c.want), std::string::npos) << c.args << "\n" << out;
  }
}

}  // namespace
