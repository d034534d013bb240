// The shared props where the game's own scenes put them: the blinking suns of the main menu and
// the beach, the main menu sun's lips and the nursery's balloon.

#include <gtest/gtest.h>

#include <set>

#include "engine/physics/Rigidbody.h"
#include "engine/ui/Image.h"
#include "scenes/props/Props.h"
#include "tests/characters/CharacterSceneFixture.h"

namespace hv::testing {
namespace {

class PlacedProps : public CharacterScene {
 protected:
  void Open(const std::string& scene) {
    engine = std::make_unique<Engine>(Engine::Options{});
    LoadErrors errors = engine->scenes().LoadNow(scene);
    ASSERT_TRUE(errors.ok()) << errors;
    Frames(1);
  }
  /// Runs frames until the scene's game time reaches t.
  void RunTo(double t) {
    while (world().time().time < t - 1e-9) Frames(1);
  }
  bool Shown(const std::string& path) { return Img(path)->shown(); }
};

struct BlinkCase {
  const char* scene;
  const char* shut;  // the closed-eyes picture
  const char* open;  // the open-eyes picture, or "" where the closed one lies over open eyes
  double shutFor;    // seconds the eyes stay shut; they stay open 1.5 s
};

// Both ways of blinking: two pictures that take turns, and one closed-eyes picture over the face.
const BlinkCase kBlinks[] = {
    {"0.MainMenu", "Canvas/SunFace/SunEyesClosed", "Canvas/SunFace/SunEyesOpen", 0.5},
    {"10.Beach", "Canvas/Sky/Sun/SunBlink", "", 0.3},
};

class Blinking : public PlacedProps, public ::testing::WithParamInterface<BlinkCase> {};

TEST_P(Blinking, EyesShutAtOnceThenStayOpenForOneAndAHalfSecondsAndShutAgainEveryCycle) {
  const BlinkCase& c = GetParam();
  // Twice: the second time after leaving the scene in the middle of a blink and coming back,
  // which starts the blinking over with shut eyes.
  for (int visit = 0; visit < 2; ++visit) {
    Open(c.scene);
    const double start = world().time().time;
    const double cycle = c.shutFor + 1.5;
    for (int n = 0; n < 4; ++n) {
      // Samples well inside each phase, so frame rounding cannot move them across an edge.
      const double shutAt = start + n * cycle + c.shutFor * 0.5;
      RunTo(shutAt);
      EXPECT_TRUE(Shown(c.shut)) << c.scene << " cycle " << n << ": eyes should be shut";
      if (*c.open) {
        EXPECT_FALSE(Shown(c.open)) << c.scene << " cycle " << n;
      }
      RunTo(start + n * cycle + c.shutFor + 0.75);
      EXPECT_FALSE(Shown(c.shut)) << c.scene << " cycle " << n << ": eyes should be open";
      if (*c.open) {
        EXPECT_TRUE(Shown(c.open)) << c.scene << " cycle " << n;
      }
    }
    // Left while the eyes are open, half-way through the fifth cycle.
    RunTo(start + 4 * cycle + c.shutFor + 0.2);
  }
}

INSTANTIATE_TEST_SUITE_P(Suns, Blinking, ::testing::ValuesIn(kBlinks), [](const auto& info) {
  std::string name = info.param.scene;
  return name.substr(name.find('.') + 1);
});

TEST_F(PlacedProps, TheMenuSunsLipsChangeEveryThreeSecondsToOneOfItsPicturesAtItsOwnSize) {
  Open("0.MainMenu");
  Image* lips = Img("Canvas/SunFace/SunLips");
  const std::set<std::string> pictures = {"menu/sun_lips_smile", "menu/sun_lips_open",
                                          "menu/sun_lips_oh"};
  ASSERT_TRUE(lips->sprite);
  EXPECT_EQ(lips->sprite->name, "menu/sun_lips_smile");
  // Nothing changes before the first three seconds are up, whatever is picked later.
  lips->sprite = nullptr;
  RunTo(2.9);
  EXPECT_EQ(lips->sprite, nullptr);
  std::set<std::string> seen;
  for (int n = 1; n <= 12; ++n) {
    RunTo(3.0 * n + 0.1);
    ASSERT_TRUE(lips->sprite) << "change " << n;
    EXPECT_TRUE(pictures.count(lips->sprite->name)) << lips->sprite->name;
    seen.insert(lips->sprite->name);
    const Vector2 size = Obj("Canvas/SunFace/SunLips")->rectTransform()->sizeDelta;
    EXPECT_EQ(size.x, 80);
    EXPECT_EQ(size.y, 50);
    lips->sprite = nullptr;  // so the next sample shows that a new pick was made
    RunTo(3.0 * n + 2.9);
    EXPECT_EQ(lips->sprite, nullptr) << "picked again before three seconds were up";
  }
  EXPECT_GT(seen.size(), 1u) << "twelve random picks all the same";
}

TEST_F(PlacedProps, TheNurseryBalloonRisesStraightUpToTheCeilingAndStaysThere) {
  // Left half-way up: coming back, it starts from the bottom again.
  Open("18.Nursery");
  Frames(60 * 2);
  const float halfWay = Obj("Canvas/Balloon")->transform()->position().y;
  EXPECT_GT(halfWay, 0.0f);
  EXPECT_LT(halfWay, 3.9f);

  Open("18.Nursery");
  Transform* balloon = Obj("Canvas/Balloon")->transform();
  const Vector3 start = balloon->position();
  EXPECT_NEAR(start.y, -0.4, 0.05) << "starts low, behind the beds";
  float lastY = start.y;
  double reached = -1;
  for (int frame = 0; frame < 60 * 12; ++frame) {
    Frames(1);
    const Vector3 p = balloon->position();
    ASSERT_FLOAT_EQ(p.x, start.x) << "drifted sideways";
    ASSERT_GE(p.y, lastY - 0.05f) << "sank at frame " << frame;
    ASSERT_LE(p.y, 3.95f + 1e-4f) << "went through the ceiling";
    lastY = p.y;
    if (reached < 0 && p.y > 3.94f) reached = world().time().time;
  }
  // A slow float, not a jump: several seconds to the top, then it rests there.
  EXPECT_GT(reached, 3.0);
  EXPECT_LT(reached, 10.0);
  EXPECT_NEAR(balloon->position().y, 3.95, 0.01);
}

}  // namespace
}  // namespace hv::testing
