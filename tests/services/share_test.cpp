// Sharing a picture of the scene: the dated file in the "Harrowvale" folder, a PNG of the
// screen's size in which the hidden object is hidden and the shown object shown (and only in
// it), handed to the share sheet.

#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include "engine/Engine.h"
#include "engine/platform/DesktopServices.h"
#include "engine/platform/Folders.h"
#include "engine/platform/GrownUpCheck.h"
#include "engine/render/Canvas.h"
#include "engine/render/FrameCapture.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "services/share/GeneralScript.h"
#include "tests/engine/platform/TempFolder.h"

namespace hv {
namespace {

TEST(ShareDateName, NoLeadingZeros) {
  struct Case {
    int y, mo, d, h, mi, s;
    const char* name;
  } cases[] = {
      {2024, 3, 5, 9, 7, 3, "202435_973"},
      {2024, 12, 31, 23, 59, 59, "20241231_235959"},
      {2024, 11, 1, 11, 1, 11, "2024111_11111"},
      {2024, 1, 11, 1, 11, 11, "2024111_11111"},
  };
  for (const auto& c : cases) {
    std::tm t{};
    t.tm_year = c.y - 1900, t.tm_mon = c.mo - 1, t.tm_mday = c.d;
    t.tm_hour = c.h, t.tm_min = c.mi, t.tm_sec = c.s;
    EXPECT_EQ(GeneralScript::DateName(t), c.name);
  }
}

// RGB at a pixel of a PNG file.
bool PixelAt(const std::filesystem::path& png, int x, int y, Uint8 rgb[3], int& w, int& h) {
  SDL_Surface* s = IMG_Load(png.c_str());
  if (!s) return false;
  SDL_Surface* c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(s);
  w = c->w, h = c->h;
  const Uint8* p = static_cast<const Uint8*>(c->pixels) + y * c->pitch + x * 4;
  rgb[0] = p[0], rgb[1] = p[1], rgb[2] = p[2];
  SDL_FreeSurface(c);
  return true;
}

TEST(Share, ADatedPictureWithTheHiddenObjectHiddenGoesToTheShareSheet) {
  TempFolder folder;
  Engine::Options o;
  o.dataDir = folder.path();
  Engine engine(o);
  World& world = engine.world();
  world.Get<SceneManager>()->LoadScene("0.MainMenu");
  engine.Frame(1.0 / 60);
  engine.Frame(1.0 / 60);
  // A canvas over the menu with a red square (hidden for the picture) on the left and a green
  // one (shown only for the picture) on the right.
  GameObject* canvas = world.CreateObject("ShareCanvas", nullptr, true);
  canvas->rectTransform()->sizeDelta = {1920, 1080};
  canvas->transform()->SetLocalScale({0.01f, 0.01f, 1});
  canvas->AddComponent<Canvas>()->sortingOrder = 100;
  auto square = [&](const char* name, float x, Color color) {
    GameObject* go = world.CreateObject(name, canvas->transform(), true);
    go->rectTransform()->sizeDelta = {300, 300};
    go->rectTransform()->SetAnchoredPosition({x, 0});
    go->AddComponent<Image>()->color = color;
    return go;
  };
  GameObject* red = square("Red", -500, {1, 0, 0, 1});
  GameObject* green = square("Green", 500, {0, 1, 0, 1});
  green->SetActive(false);
  auto* capture = world.CreateObject("Share")->AddComponent<GeneralScript>();
  engine.Frame(1.0 / 60);
  ASSERT_EQ(GeneralScript::_instance, capture);

  auto before = std::chrono::system_clock::now();
  capture->TakeScreenShot(red, green);
  EXPECT_FALSE(red->activeSelf());
  EXPECT_TRUE(green->activeSelf());
  for (int i = 0; i < 3; ++i) engine.Frame(1.0 / 60);
  EXPECT_TRUE(red->activeSelf());
  EXPECT_FALSE(green->activeSelf());

  std::filesystem::path file = capture->imageFinalPath;
  ASSERT_TRUE(std::filesystem::exists(file));
  EXPECT_EQ(file.parent_path(), engine.folders().applicationDataPath / "Harrowvale");
  std::time_t t = std::chrono::system_clock::to_time_t(before);
  std::tm local{};
  localtime_r(&t, &local);
  EXPECT_EQ(file.filename().string().rfind("TempImages" + std::to_string(local.tm_year + 1900), 0),
            0u);
  EXPECT_EQ(file.filename(), "TempImages" + capture->fileNameByDate + ".png");
  Uint8 rgb[3];
  int w = 0, h = 0;
  ASSERT_TRUE(PixelAt(file, 1920 / 2 + 500, 540, rgb, w, h));
  EXPECT_EQ(w, 1920);
  EXPECT_EQ(h, 1080);
  EXPECT_TRUE(rgb[0] < 40 && rgb[1] > 215 && rgb[2] < 40) << "the shown object is in the picture";
  ASSERT_TRUE(PixelAt(file, 1920 / 2 - 500, 540, rgb, w, h));
  EXPECT_FALSE(rgb[0] > 215 && rgb[1] < 40 && rgb[2] < 40) << "the hidden object is not";

  auto& share = DesktopServices::Of(world)->share();
  ASSERT_EQ(share.history().size(), 1u);
  EXPECT_EQ(share.history().back().files, std::vector<std::string>{file.string()});
  EXPECT_TRUE(share.history().back().subject.empty());
  EXPECT_TRUE(share.showing());
  engine.Frame(1.0 / 60);  // the panel is drawn; keep a picture of it
  std::string error;
  EXPECT_TRUE(FrameCapture::CaptureScreen(
      world, std::filesystem::path(HV_BINARY_DIR) / "tests" / "share-panel.png", error))
      << error;
  // The panel's folder button asks the grown-up check for the picture's folder.
  share.OpenFolder();
  EXPECT_FALSE(share.showing());
}

// A play scene's share button, as a grown-up uses it: the check first, then a picture in which
// the buttons over the scene are missing and the frame is drawn.
TEST(Share, APlaySceneShareLeavesTheButtonsOutOfThePicture) {
  TempFolder folder;
  Engine::Options o;
  o.dataDir = folder.path();
  Engine engine(o);
  World& world = engine.world();
  auto frames = [&](int n) {
    for (int i = 0; i < n; ++i) engine.Frame(1.0 / 60);
  };
  world.Get<SceneManager>()->LoadScene("0.Splash");
  frames(2);
  world.Get<SceneManager>()->LoadScene("6.Kitchen");
  frames(30);
  GameObject* button = world.FindNamed("Canvas/ShareGroup/ShareButton");
  ASSERT_TRUE(button);
  button->GetComponent<Button>()->Press();
  ASSERT_TRUE(GrownUpCheck::showing());
  auto& share = DesktopServices::Of(world)->share();
  EXPECT_TRUE(share.history().empty()) << "nothing is taken before the check is passed";
  for (int d : GrownUpCheck::code()) GrownUpCheck::Press(d);
  frames(3);
  ASSERT_EQ(share.history().size(), 1u);
  const std::filesystem::path file = share.history().back().files.at(0);
  // Where the share and home buttons are on screen, and a point on the frame's edge.
  auto pixel = [&](Vector2 canvas, Uint8 rgb[3]) {
    int w = 0, h = 0;
    return PixelAt(file, static_cast<int>(960 + canvas.x), static_cast<int>(540 - canvas.y), rgb, w,
                   h);
  };
  auto near = [](const Uint8 rgb[3], int r, int g, int b) {
    return std::abs(rgb[0] - r) < 24 && std::abs(rgb[1] - g) < 24 && std::abs(rgb[2] - b) < 24;
  };
  Uint8 rgb[3];
  Vector2 shareAt = button->rectTransform()->anchoredPosition();
  ASSERT_TRUE(pixel(shareAt, rgb));
  EXPECT_FALSE(near(rgb, 0xb4, 0x8e, 0xf0)) << "the share button is not in the picture";
  ASSERT_TRUE(pixel({-830, 420}, rgb));
  EXPECT_FALSE(near(rgb, 0xff, 0xc9, 0x3c)) << "nor the home button";
  ASSERT_TRUE(pixel({-948, 0}, rgb));
  EXPECT_TRUE(near(rgb, 0x98, 0x70, 0xd8)) << "the frame is";
  // On screen again after the picture: the buttons, and no frame.
  EXPECT_TRUE(button->activeSelf());
  EXPECT_FALSE(world.FindNamed("Canvas/ShareGroup/PictureFrame")->activeSelf());
}

TEST(Share, NothingToShareIsRefused) {
  TempFolder folder;
  Engine::Options o;
  o.dataDir = folder.path();
  Engine engine(o);
  auto& share = DesktopServices::Of(engine.world())->share();
  EXPECT_FALSE(share.Share({}));
  EXPECT_TRUE(share.history().empty());
  EXPECT_EQ(DesktopShare::FolderLink("/a b/c\"d/x.png"), "file:///a%20b/c%22d");
}

}  // namespace
}  // namespace hv
