#pragma once
// The rooftop: toy swings that swing to their bells, and a shower behind a door.

#include <vector>

#include "engine/anim/Animation.h"
#include "engine/anim/ParticleSystem.h"

namespace hv {

/// The rooftop's controller.
class RoofTopScene : public Component {
 public:
  /// The swings; each object also carries its audio source.
  std::vector<Ref<Animation>> toySwing;
  /// The shower's water; its parent carries the shower's audio source.
  Ref<ParticleSystem> shower;
  /// The shower is meant to run (also while its door hides it).
  bool playShower = false;

  void Start() override;
  void AskInterstitial();
  void ToySwingClicked(int index);
  void ShowerClicked();
};

}  // namespace hv
