#pragma once
// The face of a town character: chews food held at its mouth, gulps drinks and puts on
// glasses, hats and masks. A second hat gives the first one back into the scene.

#include "characters/EatingFace.h"

namespace hv {

/// The face component of a town character (on a direct child of its CobbleCharacters).
class CobbleEating : public EatingFace {
 public:
  /// The lips image.
  Ref<Image> StandLips;
  /// The worn glasses, hat and mask; hidden while nothing is worn.
  Ref<Image> GlassesStand, hatStand, maskStand;
  /// The hat that a new hat replaced.
  SpritePtr oldHats;
  /// A hat was already worn when the new one arrived.
  bool change = false;

  void GlassesActivate(GameObject* item) override;
  void HatsActivate(GameObject* item) override;
  void MaskActivate(GameObject* item) override;
  void DisableGlasses() override;

 protected:
  void SetLips(const SpritePtr& sprite) override;
};

}  // namespace hv
