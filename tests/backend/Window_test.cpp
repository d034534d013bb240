#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/support/TempAssets.h"

namespace {

struct Rgb {
  int r, g, b;
};

Rgb PixelAt(SDL_Surface* s, int x, int y) {
  Uint32 value = 0;
  const Uint8* p =
      static_cast<const Uint8*>(s->pixels) + y * s->pitch + x * s->format->BytesPerPixel;
  std::memcpy(&value, p, s->format->BytesPerPixel);
  Uint8 r, g, b;
  SDL_GetRGB(value, s->format, &r, &g, &b);
  return {r, g, b};
}

bool Near(Rgb a, Rgb b) {
  return std::abs(a.r - b.r) <= 3 && std::abs(a.g - b.g) <= 3 && std::abs(a.b - b.b) <= 3;
}

std::string Show(Rgb c) {
  return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ")";
}

// Checks the pixels of the test scene in a 1280x720 picture: 66.7 pixels per world unit,
// world (0, 0) at (640, 360).
void CheckPixels(const std::filesystem::path& png) {
  SDL_Surface* shot = IMG_Load(png.c_str());
  ASSERT_NE(shot, nullptr) << IMG_GetError();
  ASSERT_EQ(shot->w, 1280);
  ASSERT_EQ(shot->h, 720);
  const Rgb background{0x33, 0x66, 0x99};
  struct Probe {
    const char* what;
    int x, y;
    Rgb want;
  };
  const Probe probes[] = {
      {"background where nothing is drawn", 60, 60, background},
      {"the red sprite at world (-4, 0)", 373, 360, {255, 0, 0}},
      {"the hidden image is not drawn", 440, 160, background},
      {"the filled left half of the image", 707, 360, {0, 255, 0}},
      {"the unfilled right half of the image", 840, 360, background},
      {"an image inside its scroll mask", 240, 560, {255, 255, 0}},
      {"the same image outside its mask is not drawn", 400, 560, background},
  };
  for (const Probe& p : probes) {
    Rgb got = PixelAt(shot, p.x, p.y);
    EXPECT_TRUE(Near(got, p.want)) << p.what << ": want " << Show(p.want) << ", got " << Show(got);
  }
  SDL_FreeSurface(shot);
}

TEST(Window, DrawsTheTestSceneUnderAVirtualDisplay) {
  ASSERT_EQ(std::system("command -v xvfb-run >/dev/null"), 0)
      << "xvfb-run is needed (package xvfb)";
  hv::test::TempAssets out;
  std::string command =
      "SDL_RENDER_DRIVER=software SDL_AUDIODRIVER=dummy xvfb-run -a -s '-screen 0 "
      "1600x900x24' " HV_HARROWVALE " --window 1280x720 --script " HV_TEST_DIR
      "/data/window/pixels.hvs --output-dir " +
      out.dir().string();
  int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
  CheckPixels(out.dir() / "window_pixels.png");
}

TEST(Window, HeadlessScreenshotsDrawTheSamePicture) {
  hv::test::TempAssets out;
  std::string command = std::string(HV_HARROWVALE) + " --headless --screen 1280x720 --script " +
                        HV_TEST_DIR "/data/window/pixels.hvs --output-dir " + out.dir().string();
  int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
  CheckPixels(out.dir() / "window_pixels.png");
}

}  // namespace

namespace {

// A screenshot that cannot be written whole (the file size limit stands in for a full
// disk) fails the script, says so, and leaves no picture, whole or partial.
TEST(Window, AScreenshotThatCannotBeWrittenFailsAndLeavesNoFile) {
  struct Case {
    const char* name;
    const char* limit;  // shell prefix
    bool written;
  };
  const Case cases[] = {
      {"room enough", "", true},
      {"disk fills after 8 KiB", "trap '' XFSZ; ulimit -f 8; ", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    hv::test::TempAssets out;
    std::string command = std::string("sh -c \"") + c.limit +
                          "exec " HV_HARROWVALE
                          " --headless --screen 1280x720 --script " HV_TEST_DIR
                          "/data/window/pixels.hvs --output-dir " +
                          out.dir().string() + " --data-dir " + out.dir().string() + "/data\" > " +
                          out.dir().string() + "/log.txt 2>&1";
    int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    std::ifstream logFile(out.dir() / "log.txt");
    std::string log((std::istreambuf_iterator<char>(logFile)), std::istreambuf_iterator<char>());
    EXPECT_EQ(WEXITSTATUS(status) == 0, c.written) << log;
    EXPECT_EQ(std::filesystem::exists(out.dir() / "window_pixels.png"), c.written) << log;
    EXPECT_FALSE(std::filesystem::exists(out.dir() / "window_pixels.png.partial"));
    EXPECT_EQ(log.find("pixels.hvs:5: screenshot ") != std::string::npos, !c.written) << log;
  }
}

}  // namespace
