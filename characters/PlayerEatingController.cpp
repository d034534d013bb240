/*
 * Fills in what EatingFace leaves open for a character that has both a standing and a sitting
 * body. Lips, glasses, hats and masks are written to the images of both bodies, so the face looks
 * the same after a change of pose.
 */
#include "characters/PlayerEatingController.h"

#include "characters/DragAndDropTarvo.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"

namespace hv {

namespace {

void WearOnBoth(Image& stand, Image& sit, const SpritePtr& sprite) {
  stand.sprite = sprite;
  stand.Show();
  sit.sprite = sprite;
  sit.Show();
}

}  // namespace

// The base runs first because it looks up TmpDrag. A missing drag controller is only logged, with
// the parent's name to tell which character it concerns, or an empty name when there is no parent.
void PlayerEatingController::Start() {
  EatingFace::Start();
  if (!TmpDrag) {
    Transform* parent = transform()->parent();
    Log("Player : " + (parent ? parent->gameObject()->name : std::string()));
  }
}

void PlayerEatingController::SetLips(const SpritePtr& sprite) {
  StandLips->sprite = sprite;
  SitLips->sprite = sprite;
}

// ItemSprite runs before either image is touched, so an item without a sprite throws and leaves
// the face unchanged. Hats and masks work the same way.
void PlayerEatingController::GlassesActivate(GameObject* item) {
  WearOnBoth(*GlassesStand, *GlassesSit, ItemSprite(item));
}

void PlayerEatingController::HatsActivate(GameObject* item) {
  WearOnBoth(*hatStand, *hatSit, ItemSprite(item));
}

void PlayerEatingController::MaskActivate(GameObject* item) {
  WearOnBoth(*maskStand, *maskSit, ItemSprite(item));
}

// Hides the images but leaves their sprites set; putting something on again replaces the sprite
// and shows it.
void PlayerEatingController::DisableGlasses() {
  for (const Ref<Image>* slot :
       {&GlassesStand, &GlassesSit, &hatStand, &hatSit, &maskStand, &maskSit})
    (*slot)->Hide();
}

HV_REGISTER_COMPONENT(PlayerEatingController) {
  r.Base<EatingFace>();
  r.Field("StandLips", &PlayerEatingController::StandLips);
  r.Field("SitLips", &PlayerEatingController::SitLips);
  r.Field("GlassesStand", &PlayerEatingController::GlassesStand);
  r.Field("GlassesSit", &PlayerEatingController::GlassesSit);
  r.Field("hatStand", &PlayerEatingController::hatStand);
  r.Field("hatSit", &PlayerEatingController::hatSit);
  r.Field("maskStand", &PlayerEatingController::maskStand);
  r.Field("maskSit", &PlayerEatingController::maskSit);
  r.Field("GlassesPositions", &PlayerEatingController::GlassesPositions);
  r.Field("hatPositions", &PlayerEatingController::hatPositions);
  r.Field("oldWearGlasses", &PlayerEatingController::oldWearGlasses);
}

}  // namespace hv
