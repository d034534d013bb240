#pragma once
// The Egypt scene: coffins that open on a mummy, dancers that dance to their music, a character
// that waves, and diamonds hidden in the sand that the hammer's tip rubs into view.

#include <vector>

#include "engine/anim/Animation.h"
#include "engine/anim/Animator.h"
#include "engine/physics/Collider2D.h"

namespace hv {

/// The Egypt scene's controller: tap handlers bound to its buttons, and the hand indicator
/// shown while the hammer is in the player's hand.
class Egypt : public Component {
 public:
  /// The coffins; the first opens with "Taboot1", every other with "Taboot2".
  std::vector<Ref<Animator>> taboot;
  Ref<GameObject> handIndicator;
  /// The dancers; each may carry its music as an audio source.
  std::vector<Ref<Animation>> dance;
  Ref<Animation> handMove;

  void Start() override;
  void Update() override;

  void TabootClicked(int index);
  void DancingChar(int index);
  void HandCharacter();

 private:
  bool hammerHeld_ = false;
};

/// A hidden diamond: the hammer's tip raises its alpha; once fully shown it can be carried off.
class DiammondCollider : public Component {
 public:
  void OnTriggerEnter2D(Collider2D* other) override;
  void OnTriggerStay2D(Collider2D* other) override;
};

}  // namespace hv
