// Fill and alpha tweens of UI images.

#include "engine/tween/Tween.h"
#include "engine/ui/UiTweens.h"
#include "tests/engine/ui/UiFixture.h"

namespace hv::testing {
namespace {

class UiTweenTest : public UiFixture {
 protected:
  // Tweens advance with the frames run here, at 60 to the second, so a one-second tween needs
  // about 60 of them.
  void Run(int frames) {
    for (int i = 0; i < frames; ++i) Frame();
  }
  TweenManager tweens{world};
};

TEST_F(UiTweenTest, FillRunsFromTheCurrentAmountToTheTarget) {
  Image* bar = AddImage("Bar", {0, 0}, {400, 40});
  bar->SetFillAmount(0.2f);
  bool done = false;
  TweenFill(bar, 1.0f, 1.0f).SetEase(Ease::Linear).SetOnComplete([&] { done = true; });
  // Half the duration covers half the distance: 0.2 + 0.8 * 0.5 = 0.6. The 32 frames that follow
  // pass the end by two.
  Run(30);
  EXPECT_NEAR(bar->fillAmount(), 0.6f, 0.03f);
  EXPECT_FALSE(done);
  Run(32);
  EXPECT_FLOAT_EQ(bar->fillAmount(), 1.0f);
  EXPECT_TRUE(done);
}

TEST_F(UiTweenTest, AnOvershootingEaseNeverTakesTheFillPastFull) {
  Image* bar = AddImage("Bar", {0, 0}, {400, 40});
  bar->SetFillAmount(0);
  // OutBack runs beyond its target before settling, so the peak is sampled on every frame; the
  // final value alone would not show an overshoot.
  TweenFill(bar, 1.0f, 0.5f).SetEase(Ease::OutBack);
  float highest = 0;
  for (int i = 0; i < 40; ++i) {
    Frame();
    highest = std::max(highest, bar->fillAmount());
  }
  EXPECT_FLOAT_EQ(highest, 1.0f);
}

TEST_F(UiTweenTest, AlphaFadeKeepsTheColourAndStopsWithItsObject) {
  Image* cover = AddImage("Cover", {0, 0}, {1920, 1080});
  cover->color = Color::black();
  TweenAlpha(cover, 0.8f, 0.5f).SetEase(Ease::Linear);
  // Fading from opaque black to 0.8 over half a second.
  Run(15);
  EXPECT_NEAR(cover->alpha(), 0.9f, 0.02f);
  EXPECT_EQ(cover->color.r, 0);
  Run(20);
  EXPECT_FLOAT_EQ(cover->alpha(), 0.8f);

  TweenAlpha(cover, 0.0f, 1.0f);
  Run(5);
  // The count of 1 covers only the second fade, as the first has already finished.
  EXPECT_EQ(tweens.Cancel(cover->gameObject()), 1);
  float held = cover->alpha();
  Run(5);
  EXPECT_FLOAT_EQ(cover->alpha(), held);

  // A fade whose image goes away is dropped with it.
  TweenAlpha(cover, 0.0f, 1.0f);
  // Destroyed while its fade is pending, so cover must not be used from here on.
  world.Destroy(cover->gameObject());
  Run(3);
  EXPECT_FALSE(tweens.IsTweening(nullptr));
}

}  // namespace
}  // namespace hv::testing
