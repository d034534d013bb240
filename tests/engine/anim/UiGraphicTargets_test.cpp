/*
 * Parses a two-track clip from JSON, samples it onto a child Image found by its path, and checks
 * that a captured bind pose undoes what sampling changed.
 */
#include <gtest/gtest.h>

#include "engine/anim/AnimationClip.h"
#include "engine/ui/Image.h"

namespace hv {
namespace {

TEST(AnimUiTargets, TracksDriveImageSpriteAndColour) {
  Sprite s;
  s.name = "anim_test/star";
  s.width = s.height = 8;
  // The clip refers to the sprite by name, so the asset is registered before the clip is parsed
  // and sampled.
  Assets::Get().AddSprite(s);
  World world;
  GameObject* root = world.CreateObject("Panel", nullptr, true);
  GameObject* icon = world.CreateObject("Icon", root->transform(), true);
  auto* image = icon->AddComponent<Image>();
  AnimationClip clip;
  ASSERT_EQ(ParseAnimationClip(json::parse(R"({"length": 1, "tracks": [
      {"path": "Icon", "property": "sprite", "keys": [{"time": 0.5, "value": "anim_test/star"}]},
      {"path": "Icon", "property": "color", "keys": [{"time": 0, "value": [1, 1, 1, 0]},
                                                     {"time": 1, "value": [1, 1, 1, 1]}]}]})"),
                               clip),
            "");
  clip.Sample(root, 0.25);
  EXPECT_NEAR(image->alpha(), 0.25f, 1e-5);
  ASSERT_TRUE(image->sprite);  // before the first key the first key holds
  EXPECT_EQ(image->sprite->name, "anim_test/star");
  BindPose pose;
  image->sprite = nullptr;
  image->color = Color::white();
  // Captured after the sprite is cleared and the colour set to white, because those are the values
  // Restore must bring back once sampling at 1 has written to both.
  pose.Capture({std::make_shared<const AnimationClip>(clip)}, root);
  clip.Sample(root, 1);
  pose.Restore();
  EXPECT_FALSE(image->sprite);
  EXPECT_EQ(image->color, Color::white());
}

}  // namespace
}  // namespace hv
