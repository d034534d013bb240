/*
 * Puts glasses, masks and hats on the face by copying the item's sprite into an image slot and
 * showing it. Only a hat is swapped: the one it replaces goes back into the scene, while new
 * glasses or a new mask simply overwrite the old.
 */
#include "characters/CobbleEating.h"

#include "engine/core/Registry.h"

namespace hv {

namespace {

void Wear(Image& slot, const SpritePtr& sprite) {
  slot.sprite = sprite;
  slot.Show();
}

}  // namespace

void CobbleEating::SetLips(const SpritePtr& sprite) {
  StandLips->sprite = sprite;
}

void CobbleEating::GlassesActivate(GameObject* item) {
  Wear(*GlassesStand, ItemSprite(item));
}

void CobbleEating::MaskActivate(GameObject* item) {
  Wear(*maskStand, ItemSprite(item));
}

void CobbleEating::HatsActivate(GameObject* item) {
  // Read first, since the item's own image is overwritten with the old hat below before the item
  // is copied.
  SpritePtr incoming = ItemSprite(item);
  if (hatStand->shown()) {
    oldHats = hatStand->sprite;
    change = true;
  }
  Wear(*hatStand, incoming);
  if (change) {
    // The item object itself is destroyed by the contact; its copy carries the old hat back.
    if (auto* image = item->GetComponent<Image>()) image->sprite = oldHats;
    generatePrefabs(item, transform());
    change = false;
  }
}

void CobbleEating::DisableGlasses() {
  GlassesStand->Hide();
  hatStand->Hide();
  maskStand->Hide();
}

HV_REGISTER_COMPONENT(CobbleEating) {
  r.Base<EatingFace>();
  r.Field("StandLips", &CobbleEating::StandLips);
  r.Field("GlassesStand", &CobbleEating::GlassesStand);
  r.Field("hatStand", &CobbleEating::hatStand);
  r.Field("maskStand", &CobbleEating::maskStand);
  r.Field("oldHats", &CobbleEating::oldHats);
  r.Field("change", &CobbleEating::change);
}

}  // namespace hv
