#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/backend/sdl/SdlRenderer.h"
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

namespace {

// Fullscreen from the command line, F11 and Alt+Enter, on a display without a window
// manager: the picture covers the display (or goes back to the window's size).
TEST(Window, FullscreenCoversTheDisplayAndTheKeysSwitchIt) {
  ASSERT_EQ(std::system("command -v xvfb-run >/dev/null && command -v xdotool >/dev/null"), 0)
      << "xvfb-run and xdotool are needed (packages xvfb, xdotool)";
  struct Case {
    const char* name;
    const char* flag;
    const char* keys;  // sent to the window once it is up
    int width, height;
  };
  const Case cases[] = {
      {"--fullscreen", "--fullscreen", "", 1600, 900},
      {"F11", "", "F11", 1600, 900},
      {"Alt+Enter", "", "alt+Return", 1600, 900},
      {"F11 back to the window", "--fullscreen", "F11", 1280, 720},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    hv::test::TempAssets out;
    std::string keys = c.keys[0] == '\0' ? ""
                                         : std::string(
                                               "xdotool search --sync --name Harrowvale "
                                               "windowfocus --sync key ") +
                                               c.keys + "; ";
    std::string inner = std::string("SDL_RENDER_DRIVER=software SDL_AUDIODRIVER=dummy ") +
                        HV_HARROWVALE + " --window 1280x720 " + c.flag + " --script " +
                        HV_TEST_DIR "/data/window/fullscreen.hvs --output-dir " +
                        out.dir().string() + " --data-dir " + out.dir().string() +
                        "/data & game=$!; sleep 1; " + keys + "wait $game";
    std::string command = "xvfb-run -a -s '-screen 0 1600x900x24' sh -c '" + inner + "'";
    int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
    SDL_Surface* shot = IMG_Load((out.dir() / "window_fullscreen.png").c_str());
    ASSERT_NE(shot, nullptr) << IMG_GetError();
    EXPECT_EQ(shot->w, c.width);
    EXPECT_EQ(shot->h, c.height);
    SDL_FreeSurface(shot);
  }
}

// A headless screenshot of another shape than 16:9 is of the whole output: the game plays in the
// 16:9 picture between bars, undistorted, and the bars go on from the picture's edges instead of
// being black: the scene's background picture and the pictures marked as scenery (the beach's
// sea and sand) stretched out from their outermost pixels, or the camera's background colour
// where the scene has no background picture.
TEST(Window, BarsAroundThePictureContinueTheScene) {
  // A scene picture across the whole width, over rows `from` to `to` of the picture (0 = top).
  struct Band {
    const char* art;
    float from, to;
  };
  struct Case {
    const char* what;
    const char* scene;  // a build-order name or a test scene file
    int w, h;
    SDL_Rect picture;
    std::vector<Band> bands;  // back to front; none: the camera's background colour
  };
  const float horizon = 1 - 610.0f / 1080;  // where the beach's sea and sand begin
  const Case cases[] = {
      {"tall window, kitchen",
       "6.Kitchen",
       600,
       900,
       {0, 281, 600, 338},
       {{"kitchen/background", 0, 1}}},
      {"very wide window, kitchen",
       "6.Kitchen",
       2400,
       600,
       {666, 0, 1067, 600},
       {{"kitchen/background", 0, 1}}},
      {"very wide window, beach",
       "10.Beach",
       2600,
       700,
       {678, 0, 1244, 700},
       {{"beach/sky", 0, 1}, {"beach/sea_sand", horizon, 1}}},
      {"tall window, beach",
       "10.Beach",
       600,
       900,
       {0, 281, 600, 338},
       {{"beach/sky", 0, 1}, {"beach/sea_sand", horizon, 1}}},
      {"tall window, no background picture",
       HV_TEST_DIR "/data/window/pixels.json",
       600,
       900,
       {0, 281, 600, 338},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    hv::test::TempAssets out;
    out.Write("shot.hvs", std::string("scene ") + c.scene + "\nframes 3\nscreenshot shot.png\n");
    std::string command = std::string("SDL_AUDIODRIVER=dummy " HV_HARROWVALE " --headless ") +
                          "--screen " + std::to_string(c.w) + "x" + std::to_string(c.h) +
                          " --script " + (out.dir() / "shot.hvs").string() + " --output-dir " +
                          out.dir().string() + " --data-dir " + (out.dir() / "data").string() +
                          " >/dev/null 2>&1";
    int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
    SDL_Surface* shot = IMG_Load((out.dir() / "shot.png").c_str());
    ASSERT_NE(shot, nullptr) << IMG_GetError();
    std::vector<SDL_Surface*> arts;
    for (const Band& band : c.bands) {
      std::string file = std::string(HV_BINARY_DIR "/assets/art/") + band.art + ".png";
      arts.push_back(IMG_Load(file.c_str()));
      ASSERT_NE(arts.back(), nullptr) << file;
    }
    EXPECT_EQ(shot->w, c.w);
    EXPECT_EQ(shot->h, c.h);
    const SDL_Rect& p = c.picture;
    bool sides = p.x > 0;
    // Along both bars, the pixel just outside the picture against the scene's own edge pixel
    // there: that of the front-most band at that row.
    for (int i = 1; i < 8; ++i) {
      int along = (sides ? p.h : p.w) * i / 8;
      for (bool first : {true, false}) {
        int x = sides ? (first ? p.x - 2 : p.x + p.w + 1) : p.x + along;
        int y = sides ? p.y + along : (first ? p.y - 2 : p.y + p.h + 1);
        float row = sides ? static_cast<float>(along) / p.h : (first ? 0.0f : 1.0f);
        Rgb want{0x33, 0x66, 0x99};
        for (size_t b = 0; b < c.bands.size(); ++b) {
          const Band& band = c.bands[b];
          if (row < band.from || row > band.to) continue;
          SDL_Surface* art = arts[b];
          int ax = sides ? (first ? 0 : art->w - 1) : along * art->w / p.w;
          int ay = std::clamp(static_cast<int>((row - band.from) / (band.to - band.from) * art->h),
                              0, art->h - 1);
          want = PixelAt(art, ax, ay);
        }
        Rgb got = PixelAt(shot, x, y);
        // The veil that deepens away from the picture is still faint next to it.
        EXPECT_LE(std::abs(got.r - want.r) + std::abs(got.g - want.g) + std::abs(got.b - want.b),
                  12)
            << "at (" << x << ", " << y << "): " << Show(got) << ", the scene there " << Show(want);
      }
    }
    if (c.bands.empty()) {
      // The undistorted test scene: the red sprite at world (-4, 0), 31.3 pixels per unit.
      EXPECT_TRUE(Near(PixelAt(shot, 175, 450), {255, 0, 0})) << Show(PixelAt(shot, 175, 450));
    }
    for (SDL_Surface* art : arts) SDL_FreeSurface(art);
    SDL_FreeSurface(shot);
  }
}

// Outputs of other shapes than 16:9 show the whole picture at the largest size that fits,
// with bars on the two sides that are too long.
TEST(Window, OtherShapesShowTheWholePictureBetweenBars) {
  struct Case {
    int w, h;
    SDL_Rect want;
  };
  const Case cases[] = {
      {1280, 720, {0, 0, 1280, 720}},   {1920, 1080, {0, 0, 1920, 1080}},
      {2400, 600, {666, 0, 1067, 600}}, {600, 900, {0, 281, 600, 338}},
      {1366, 768, {0, 0, 1366, 768}},   {1000, 1000, {0, 218, 1000, 563}},
  };
  for (const Case& c : cases) {
    SDL_Rect got = hv::GameViewport(c.w, c.h);
    EXPECT_TRUE(got.x == c.want.x && got.y == c.want.y && got.w == c.want.w && got.h == c.want.h)
        << c.w << "x" << c.h << ": " << got.x << "," << got.y << " " << got.w << "x" << got.h;
  }
}

}  // namespace
