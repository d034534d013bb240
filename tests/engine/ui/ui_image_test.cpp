// Image fill amounts, fill shapes and native size.

#include <cmath>
#include <limits>

#include "tests/engine/ui/UiFixture.h"

namespace hv::testing {
namespace {

using UiImageTest = UiFixture;

TEST_F(UiImageTest, FillAmountIsClampedToZeroToOne) {
  Image* img = AddImage("Bar", {0, 0}, {100, 10});
  EXPECT_FLOAT_EQ(img->fillAmount(), 1.0f) << "a new image is fully drawn";
  const std::pair<float, float> cases[] = {
      {0.4f, 0.4f},
      {1.7f, 1.0f},
      {-0.2f, 0.0f},
      {std::numeric_limits<float>::infinity(), 1.0f},
      {std::numeric_limits<float>::quiet_NaN(), 0.0f},
  };
  for (auto [set, want] : cases) {
    img->SetFillAmount(set);
    EXPECT_FLOAT_EQ(img->fillAmount(), want) << "set " << set;
  }
  // A bar fed a ratio above its target shows full, as progress bars rely on.
  img->SetFillAmount(0);
  for (int i = 0; i < 12; ++i) img->SetFillAmount(img->fillAmount() + 0.1f);
  EXPECT_FLOAT_EQ(img->fillAmount(), 1.0f);
}

TEST_F(UiImageTest, FilledPartFollowsMethodAndOrigin) {
  Image* img = AddImage("Fill", {0, 0}, {100, 100});
  struct Case {
    FillMethod method;
    int origin;
    bool clockwise;
    float amount;
    float u, v;
    bool filled;
  };
  const Case cases[] = {
      {FillMethod::Horizontal, 0, true, 0.3f, 0.2f, 0.5f, true},
      {FillMethod::Horizontal, 0, true, 0.3f, 0.4f, 0.5f, false},
      {FillMethod::Horizontal, 1, true, 0.3f, 0.8f, 0.5f, true},  // from the right
      {FillMethod::Horizontal, 1, true, 0.3f, 0.2f, 0.5f, false},
      {FillMethod::Vertical, 0, true, 0.5f, 0.5f, 0.2f, true},
      {FillMethod::Vertical, 0, true, 0.5f, 0.5f, 0.8f, false},
      {FillMethod::Vertical, 1, true, 0.5f, 0.5f, 0.8f, true},  // from the top
      // Radial from the bottom, clockwise: a quarter covers the lower-left quadrant.
      {FillMethod::Radial360, 0, true, 0.25f, 0.2f, 0.2f, true},
      {FillMethod::Radial360, 0, true, 0.25f, 0.8f, 0.2f, false},
      {FillMethod::Radial360, 0, true, 0.25f, 0.2f, 0.8f, false},
      // Counter-clockwise the same quarter is the lower-right quadrant.
      {FillMethod::Radial360, 0, false, 0.25f, 0.8f, 0.2f, true},
      {FillMethod::Radial360, 0, false, 0.25f, 0.2f, 0.2f, false},
      // From the top, clockwise: the upper-right quadrant first.
      {FillMethod::Radial360, 2, true, 0.25f, 0.8f, 0.8f, true},
      {FillMethod::Radial360, 2, true, 0.25f, 0.2f, 0.8f, false},
      {FillMethod::Radial360, 0, true, 0.75f, 0.8f, 0.8f, true},
      {FillMethod::Radial360, 0, true, 0.75f, 0.8f, 0.2f, false},
      // Empty and full are exact whatever the shape.
      {FillMethod::Radial360, 1, true, 0.0f, 0.5f, 0.9f, false},
      {FillMethod::Horizontal, 0, true, 1.0f, 1.0f, 1.0f, true},
      {FillMethod::Horizontal, 0, true, 0.0f, 0.0f, 0.0f, false},
  };
  for (const Case& c : cases) {
    img->fillMethod = c.method;
    img->fillOrigin = c.origin;
    img->fillClockwise = c.clockwise;
    img->SetFillAmount(c.amount);
    EXPECT_EQ(img->IsFilledAt(c.u, c.v), c.filled)
        << "method " << static_cast<int>(c.method) << " origin " << c.origin << " cw "
        << c.clockwise << " amount " << c.amount << " at (" << c.u << ", " << c.v << ")";
  }
}

TEST_F(UiImageTest, SetNativeSizeUsesTheSpritePixelsAtTheReferenceDensity) {
  Image* img = AddImage("Pic", {0, 0}, {10, 10});
  auto sprite = std::make_shared<Sprite>();
  sprite->name = "test/pic";
  sprite->width = 240;
  sprite->height = 130;
  img->sprite = sprite;
  img->SetNativeSize();
  EXPECT_EQ(img->rectTransform()->sizeDelta, (Vector2{240, 130}));

  // A denser sprite shows smaller on the canvas, as it does in the world.
  sprite->pixelsPerUnit = 200;
  img->SetNativeSize();
  EXPECT_EQ(img->rectTransform()->sizeDelta, (Vector2{120, 65}));
}

TEST_F(UiImageTest, SetNativeSizeWithoutASpriteKeepsTheSize) {
  Image* img = AddImage("Pic", {0, 0}, {33, 44});
  img->SetNativeSize();
  EXPECT_EQ(img->rectTransform()->sizeDelta, (Vector2{33, 44}));
}

TEST_F(UiImageTest, HidingSwitchesDrawingOnlyNotTheObject) {
  Image* img = AddImage("Pic", {0, 0}, {10, 10});
  img->Hide();
  EXPECT_FALSE(img->shown());
  EXPECT_TRUE(img->gameObject()->activeInHierarchy());
  img->Show();
  EXPECT_TRUE(img->shown());
}

}  // namespace
}  // namespace hv::testing
