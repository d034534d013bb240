// The eating scene's food under a touch, where another component moves it meanwhile.

#include <gtest/gtest.h>

#include "tests/characters/RealSceneFixture.h"

namespace hv::testing {
namespace {

class EatingSceneTest : public RealScene {};

TEST_F(EatingSceneTest, FoodMovedDuringATouchComesBackAtTheReleaseWithItsBitesOnIt) {
  LoadScene("15.Eating");
  GameObject* donut = Obj("Canvas/ItemParent/Donut");
  Vector3 home = donut->transform()->position();
  Finger(home.x, home.y - 0.2f, true);
  Frames(2);
  ASSERT_EQ(donut->transform()->childCount(), 1);
  Transform* bite = donut->transform()->GetChild(0);
  EXPECT_NEAR(bite->position().y, home.y - 0.2f, 0.02);
  // Something else moves the food off its place while the finger is down: the bite goes along.
  Place(donut, home.x + 3, home.y + 1);
  Frames(2);
  EXPECT_NEAR(bite->position().x, home.x + 3, 0.02);
  EXPECT_NEAR(bite->position().y, home.y + 0.8f, 0.02);
  Finger(home.x, home.y - 0.2f, false);
  Frames(2);
  Vector3 back = donut->transform()->position();
  EXPECT_NEAR(back.x, home.x, 0.01);
  EXPECT_NEAR(back.y, home.y, 0.01);
  EXPECT_NEAR(bite->position().y, home.y - 0.2f, 0.02);
  EXPECT_TRUE(engine->input().cursorVisible);
}

TEST_F(EatingSceneTest, ATouchOnTheCakeHidesTheCursorAndTheReleaseOnOtherFoodShowsItAgain) {
  LoadScene("15.Eating");
  Finger(0, -0.5f, true);
  Frames(2);
  EXPECT_FALSE(engine->input().cursorVisible);
  Finger(0, -0.5f, false);
  Frames(2);
  Vector3 donut = Obj("Canvas/ItemParent/Donut")->transform()->position();
  Finger(donut.x, donut.y, true);
  Frames(2);
  Finger(donut.x, donut.y, false);
  Frames(2);
  EXPECT_TRUE(engine->input().cursorVisible);
}

}  // namespace
}  // namespace hv::testing
