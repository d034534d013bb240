#pragma once
// The beach: a volleyball that flies to and fro, a sun and a moon that turn day into night,
// coconut trees that shake a coconut loose, a sand bucket that fills and tips, and worms that
// hide in the sand and come back. The surfing scene has a little fish that jumps on a tap.

#include <vector>

#include "engine/anim/Animation.h"
#include "engine/anim/Animator.h"

namespace hv {

/// The beach's scene controller.
class BeachScene : public Component {
 public:
  Ref<Animator> vallyBall;
  Ref<Animator> dayNigthController;
  Ref<GameObject> coconutPrefab;
  std::vector<Ref<Animation>> cocoTree;
  std::vector<Ref<Transform>> generatePos;
  Ref<Animator> sandBucket;
  std::vector<Ref<GameObject>> worm;
  int count = 0;

  void Start() override;

  void LoadScene();
  void VallyBallClicked();
  void SunClicked();
  void MoonClicked();
  void CocoTreeClicked(int index);
  void SandBucketClicked();
  void WormClicked(int index);

 private:
  /// Coconuts made this visit that are still about, oldest first.
  std::vector<Ref<GameObject>> coconuts_;
  Sequence WormScaleDown(Ref<GameObject> target);
  Sequence WormScaleUp(Ref<GameObject> target);
};

/// The surfing scene's controller.
class SurfingScene : public Component {
 public:
  Ref<Animation> smallFish;

  void SmallFishClicked();
};

}  // namespace hv
