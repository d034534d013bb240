#pragma once
// The snow park: a chair lift whose wheels turn, penguins that skate, slide and wave, a
// snowman that changes pose, trees that shed snow when tapped, and ice balls that skid off
// in a random direction when touched.

#include <vector>

#include "engine/anim/Animation.h"
#include "engine/anim/Animator.h"
#include "engine/anim/ParticleSystem.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/Image.h"

namespace hv {

/// The snow park's scene controller.
class SnowPark : public Component {
 public:
  Ref<GameObject> bigWheel, smallWheel;
  bool rotateWheel = true;
  Ref<Image> liftOnBtn, liftOffBtn;
  Ref<Animator> lift;
  Ref<Animation> skatePenguin;
  Ref<Animation> skatePenguin2;
  Ref<Animation> PenguinSlide;
  std::vector<Ref<Animation>> simplePenguin;
  Ref<Animator> snowMan;
  std::vector<Ref<Animation>> trees;
  Ref<ParticleSystem> treeSnow;
  int tempSnowManState = 0;

  void Start() override;
  void Update() override;

  void LoadScene();
  void PlaySlideAnimation();
  void PlayIceSkateAnim();
  void LiftBtnClicked();
  void SkatePenguinClicked();
  void WavePenguinHand(int index);
  void SnowManClicked();
  void TreeClicked(int index);
};

/// An ice ball that gets a random push when a finger comes down on it.
class IceBallForce : public Component {
 public:
  Ref<Rigidbody> rb;
  float x = 0, y = 0;

  void Start() override;
  void OnMouseDown() override;
};

}  // namespace hv
