#pragma once
// The face of a player-type character: like the town character's face, but every face
// image comes twice, one for the standing and one for the sitting body, and both change
// together. Worn items are simply replaced.

#include <vector>

#include "characters/EatingFace.h"

namespace hv {

/// The face component of a player-type character (on a direct child of its
/// PlayerSittingController).
class PlayerEatingController : public EatingFace {
 public:
  /// The lips of each body.
  Ref<Image> StandLips, SitLips;
  /// Worn glasses, hat and mask on each body; hidden while nothing is worn.
  Ref<Image> GlassesStand, GlassesSit, hatStand, hatSit, maskStand, maskSit;
  /// Kept for scene data; nothing reads them.
  std::vector<Ref<Transform>> GlassesPositions, hatPositions;
  /// Kept for scene data; nothing reads it.
  Ref<GameObject> oldWearGlasses;

  void Start() override;
  void GlassesActivate(GameObject* item) override;
  void HatsActivate(GameObject* item) override;
  void MaskActivate(GameObject* item) override;
  void DisableGlasses() override;

 protected:
  void SetLips(const SpritePtr& sprite) override;
};

}  // namespace hv
