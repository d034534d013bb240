// Masks cut holes into their parent's picture, and the holes move with it: the mask test scene
// drawn headless at 1920x1080 (100 pixels per world unit, world (0, 0) at (960, 540)).

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "tests/support/TempAssets.h"

namespace {

struct Rgb {
  int r, g, b;
};

// Rows are stepped by pitch, since a row may be padded beyond its visible pixels. Copying
// BytesPerPixel bytes into a zeroed value handles 24-bit and 32-bit pictures alike. The
// coordinates are not checked and must lie inside the surface.
Rgb PixelAt(SDL_Surface* s, int x, int y) {
  Uint32 value = 0;
  const Uint8* p =
      static_cast<const Uint8*>(s->pixels) + y * s->pitch + x * s->format->BytesPerPixel;
  std::memcpy(&value, p, s->format->BytesPerPixel);
  Uint8 r, g, b;
  SDL_GetRGB(value, s->format, &r, &g, &b);
  return {r, g, b};
}

// Allows a difference of 3 in each channel, so a background red of 0x33 (51) matches from 48 to
// 54.
bool Near(Rgb a, Rgb b) {
  return std::abs(a.r - b.r) <= 3 && std::abs(a.g - b.g) <= 3 && std::abs(a.b - b.b) <= 3;
}

struct Probe {
  const char* what;
  float worldX, worldY;
  Rgb want;
};

// A failed ASSERT leaves only this function, so the caller still goes on to check its next
// picture.
void CheckPixels(const std::filesystem::path& png, std::initializer_list<Probe> probes) {
  SDL_Surface* shot = IMG_Load(png.c_str());
  ASSERT_NE(shot, nullptr) << IMG_GetError();
  ASSERT_EQ(shot->w, 1920);
  for (const Probe& p : probes) {
    // World y points up and picture rows run down, hence the minus: world (-6, 2) is pixel (360,
    // 340).
    int x = static_cast<int>(960 + p.worldX * 100), y = static_cast<int>(540 - p.worldY * 100);
    Rgb got = PixelAt(shot, x, y);
    EXPECT_TRUE(Near(got, p.want)) << png.filename() << ": " << p.what << ": got (" << got.r << ", "
                                   << got.g << ", " << got.b << ")";
  }
  SDL_FreeSurface(shot);
}

constexpr Rgb kBackground{0x33, 0x66, 0x99};
constexpr Rgb kRed{255, 0, 0};
constexpr Rgb kGreen{0, 255, 0};

TEST(Masks, CutTheirParentAndMoveWithIt) {
  hv::test::TempAssets out;
  std::string command = "SDL_AUDIODRIVER=dummy " HV_HARROWVALE " --headless --script " HV_TEST_DIR
                        "/data/mask/mask.hvs --output-dir " +
                        out.dir().string();
  // The dummy audio driver lets the game run without a sound device. system() returns a wait
  // status, so both a normal exit and code 0 are required before the pictures are read.
  int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
  // Probes come in pairs on either side of an edge. The round bite is centred at x = 1, so
  // background at 1.4 and red at 1.6 put its radius between 0.4 and 0.6 units.
  CheckPixels(out.dir() / "masks_before.png",
              {{"the round bite's centre shows what is behind", 1, 0, kBackground},
               {"just inside the round bite's edge", 1.4f, 0, kBackground},
               {"just outside the round bite", 1.6f, 0, kRed},
               {"the food away from its bites", 0, -1, kRed},
               {"under a mask at the scene root: nothing cut", -1, 0, kRed},
               {"the shaped bite's centre", -1, 1.2f, kBackground},
               {"beside the shaped bite", -1.5f, 1.2f, kRed},
               {"the bite in the turned picture", -6, 2, kBackground},
               {"the turned picture beside its bite", -5.5f, 2, kGreen}});
  // The food slid 3 units to the right: its bites went with it.
  CheckPixels(out.dir() / "masks_after.png",
              {{"the bite, now 3 units further right", 4, 0, kBackground},
               {"where the bite was: the food now", 1, 0, kRed},
               {"the shaped bite moved too", 2, 1.2f, kBackground},
               {"the food's new left part, under the root mask's old spot", 1.6f, -1, kRed}});
}

}  // namespace
