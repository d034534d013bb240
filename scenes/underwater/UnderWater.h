#pragma once
// The sea: a fat fish that lets its air out and puffs up again, fish that turn round when
// tapped, a fishing rod that hooks a random fish the child can drag into a bucket, and a fish
// that leaps out of the water with a splash where it leaves and where it falls back in.

#include <vector>

#include "engine/anim/Animator.h"
#include "engine/ui/Image.h"
#include "shell/MoveLeftRight.h"

namespace hv {

/// The underwater scene's controller.
class UnderWater : public Component {
 public:
  std::vector<SpritePtr> fishFat;
  Ref<Image> fatFish;
  std::vector<Ref<MoveLeftRight>> fish;

  void Start() override;

  void FishFatClicked();
  void FishClicked(int index);

 private:
  Sequence PlayFishAnimation2();
  Sequence PlayFishAnimation();
};

/// The fishing rod: rest, cast, a fish on the hook, reel in.
class FishingRodController : public Component {
 public:
  Ref<Image> fish;
  std::vector<SpritePtr> fishes;
  Ref<Animator> _myAnim;
  int tempfish = 0;

  void Start() override;

  void FishingRodClicked();
  void AddDelay();
  void FishSpriteEnabled();
  void AddDelay2();
  void ReturnToNormalState();
};

/// A fish hanging on the rod's hook; taken off the hook by a touch and kept by a bucket.
class Fish : public Component {
 public:
  Ref<FishingRodController> tempScript;

  void Start() override;
  void Update() override;
  void OnMouseDown() override;
  void OnTriggerEnter2D(Collider2D* other) override;

 private:
  void TakeOffHook();
  // Where this fish hangs when it is on the hook, for the copy that takes its place there.
  Ref<Transform> hook_;
  Vector3 hookPosition_;
};

/// Puts its object's canvas in front of the water or behind it (called by animation events).
class FishLayerController : public Component {
 public:
  void LayerPositive();
  void LayerNegitive();
};

/// The splashes of a fish that jumps out of the sea and back in (called by its animation).
class SeaFishWaterSplashController : public Component {
 public:
  Ref<Image> waterSplashOut, waterSplashIn;
  std::vector<SpritePtr> waterSplash;

  void FishOutSplashOn();
  void FishOutSplashOff();
  void FishInSplashOn();
  void FishInSplashOff();
  void PlayWaterSplashSound();
  void SwitchParentImageOff();
  void SwitchParentImageOn();
  void StartSplashAnimation();

 private:
  Sequence WaterSplashAnimation();
};

}  // namespace hv
