/*
 * Drives a sea scene in which taps, timed sequences and animator states change pictures and
 * objects. The fishing part turns on two pieces of shared state: the animator integer "SetState",
 * which goes 0, 1, 2, 3 and back to 0, and the rod's fish reference, which names the picture now
 * on the hook. A Fish compares itself with that reference to know whether it is still hooked, and
 * clears it when it is taken, leaving a hidden copy behind for the next cast. The fat fish and the
 * splashes are frame lists stepped by sequences.
 */
#include "scenes/underwater/UnderWater.h"

#include "characters/DragAndDropTarvo.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/Canvas.h"
#include "engine/ui/Button.h"
#include "progress/AchievementUpdater.h"
#include "scenes/PlaySceneAdverts.h"

namespace hv {

namespace {

// An object without a Button is left as it is, so callers need not check first.
void SetButtonEnabled(GameObject* go, bool enabled) {
  if (auto* button = go->GetComponent<Button>()) button->SetEnabled(enabled);
}

void SetBoxEnabled(GameObject* go, bool enabled) {
  if (auto* box = go->GetComponent<BoxCollider2D>()) box->SetEnabled(enabled);
}

}  // namespace

// ---------------------------------------------------------------- fish in the sea

void UnderWater::Start() {
  // Every visit counts.
  if (AchievementUpdater* updater = AchievementUpdater::Instance) updater->Add("underwater", 50);
  scene_ads::HideBanner();
}

// The button stays off until PlayFishAnimation has shown its last frame, so two runs can't write
// to the same picture at once.
void UnderWater::FishFatClicked() {
  SetButtonEnabled(fatFish->gameObject(), false);
  StartSequence(PlayFishAnimation2());
}

// Steps backwards from the last frame but one, as the last is taken to be on show already. With 5
// frames it shows 3, 2, 1, 0, one every 0.05 s, then hands over to PlayFishAnimation.
Sequence UnderWater::PlayFishAnimation2() {
  // The size is made signed before 2 is taken off: a list of 0 or 1 frames gives a negative start
  // and the loop is skipped, where an unsigned size would wrap round to a huge index.
  for (int i = static_cast<int>(fishFat.size()) - 2; i >= 0; --i) {
    co_await WaitForSeconds(0.05);
    fatFish->sprite = fishFat.at(static_cast<size_t>(i));
  }
  StartSequence(PlayFishAnimation());
}

// Holds frame 0 for 5 s, then runs forward from frame 1 to the last, which is where the next tap
// expects to begin.
Sequence UnderWater::PlayFishAnimation() {
  co_await WaitForSeconds(5);
  for (size_t i = 1; i < fishFat.size(); ++i) {
    co_await WaitForSeconds(0.05);
    fatFish->sprite = fishFat[i];
  }
  SetButtonEnabled(fatFish->gameObject(), true);
}

// The index must lie within the fish list, because at() throws on any other value.
void UnderWater::FishClicked(int index) {
  MoveLeftRight* mover = fish.at(static_cast<size_t>(index)).get();
  if (auto* sound = mover->GetComponent<AudioSource>()) sound->Play();
  Log("Working");
  if (mover->left) {
    Log("Left");
    mover->left = false;
    mover->right = true;
  } else {
    Log("Right");
    mover->left = true;
    mover->right = false;
  }
  // The sign of tempScale carries the facing, so it flips together with left and right; 1 becomes
  // -1 and the picture is mirrored across x.
  mover->tempScale = -mover->tempScale;
  mover->transform()->SetLocalScale({mover->tempScale, 1, 1});
}

// ---------------------------------------------------------------- fishing

void FishingRodController::Start() {
  _myAnim = GetComponent<Animator>();
}

// A tap counts only in state 0 (cast) and state 2 (reel in). In states 1 and 3 it changes no
// state, so tapping quickly can't skip a step.
void FishingRodController::FishingRodClicked() {
  Animator* rod = _myAnim.get();
  rod->SetEnabled(true);
  switch (rod->GetInteger("SetState")) {
    case 0:
      rod->SetInteger("SetState", 1);
      // The reference may be null here, after the last fish was taken off; the copy left on the
      // hook was hidden when it was made.
      if (Image* hooked = fish.get()) {
        hooked->Hide();
        SetBoxEnabled(hooked->gameObject(), false);
      }
      break;
    case 2:
      rod->SetInteger("SetState", 3);
      break;
    default:
      break;
  }
}

void FishingRodController::AddDelay() {
  Invoke(&FishingRodController::FishSpriteEnabled, 3);
}

// Ends the cast: picks a picture, finds the fish on the line again, shows it with its collider on,
// and moves the animator to state 2 so that the next tap reels in.
void FishingRodController::FishSpriteEnabled() {
  tempfish = random().Range(0, static_cast<int>(fishes.size()));
  // The fish is looked up as the first child of the rod's first child because TakeOffHook clears
  // the reference and hangs a new copy there. If that path is absent, the old reference is kept.
  if (transform()->childCount() > 0) {
    Transform* line = transform()->GetChild(0);
    if (line->childCount() > 0) fish = line->GetChild(0)->gameObject()->GetComponent<Image>();
  }
  if (Image* hooked = fish.get()) {
    hooked->sprite = fishes.at(static_cast<size_t>(tempfish));
    hooked->SetNativeSize();
    hooked->Show();
    SetBoxEnabled(hooked->gameObject(), true);
  }
  _myAnim->SetInteger("SetState", 2);
}

void FishingRodController::AddDelay2() {
  ReturnToNormalState();
}

void FishingRodController::ReturnToNormalState() {
  _myAnim->SetInteger("SetState", 0);
}

// The parent and position are noted now, while the fish still hangs on the line, since dragging
// changes both.
void Fish::Start() {
  tempScript = world().FindObjectOfType<FishingRodController>();
  hook_ = transform()->parent();
  hookPosition_ = transform()->localPosition();
}

void Fish::OnMouseDown() {
  TakeOffHook();
}

void Fish::Update() {
  // The touch that picks the fish up may land on something lying over it (a heart, a star), so
  // the hook lets go of the fish as soon as the player holds it, whichever way it was taken.
  if (DragAndDropTarvo* drag = DragAndDropTarvo::Instance(); drag && drag->Holds(gameObject()))
    TakeOffHook();
}

// Both the touch and every Update during a drag come here. The first call clears the rod's
// reference, so later ones stop at the comparison and only one copy is made.
void Fish::TakeOffHook() {
  FishingRodController* rod = tempScript.get();
  auto* image = GetComponent<Image>();
  if (!rod || !image || rod->fish.get() != image) return;
  rod->fish = nullptr;
  // The drag controller has already taken this fish into the hand; its place on the hook
  // is where it hung when it started.
  Transform* hook = hook_ ? hook_.get() : transform()->parent();
  // The copy keeps the line stocked: it waits hidden and without a collider until
  // FishSpriteEnabled gives it a picture and turns both on.
  GameObject* copy = world().Instantiate(gameObject(), hook);
  copy->name = gameObject()->name;
  copy->transform()->SetLocalPosition(hookPosition_);
  copy->transform()->SetLocalEulerAngles({0, 0, 0});
  SetBoxEnabled(copy, false);
  if (auto* copyImage = copy->GetComponent<Image>()) copyImage->Hide();
  // It hangs from the line, not from gravity.
  if (auto* body = copy->GetComponent<Rigidbody2D>()) body->Halt();
}

// Only something tagged "Bucket" keeps the fish. It is let go, its collider goes off so it can't
// be touched again, and it becomes a child of the bucket.
void Fish::OnTriggerEnter2D(Collider2D* other) {
  if (!other || !other->gameObject()->CompareTag("Bucket")) return;
  if (DragAndDropTarvo* drag = DragAndDropTarvo::Instance()) drag->draggedObject = nullptr;
  SetBoxEnabled(gameObject(), false);
  if (auto* body = GetComponent<Rigidbody2D>()) body->Halt();
  Transform* t = transform();
  t->SetParent(other->transform(), true);
  t->SetAsFirstSibling();
  // Positions are local to the bucket, so this must follow SetParent. The random x spreads several
  // fish out instead of stacking them on one spot.
  t->SetLocalPosition({static_cast<float>(random().Range(-40, 40)), 80, 0});
  t->SetLocalEulerAngles({0, 0, -90});
  t->SetLocalScale({0.7f, 0.7f, 0});
}

// The object must carry a Canvas, as the result is used without a check; the same holds for
// LayerNegitive.
void FishLayerController::LayerPositive() {
  GetComponent<Canvas>()->sortingOrder = 1;
}

void FishLayerController::LayerNegitive() {
  GetComponent<Canvas>()->sortingOrder = -5;
}

// ---------------------------------------------------------------- splashes

void SeaFishWaterSplashController::FishOutSplashOn() {
  waterSplashOut->Show();
}

void SeaFishWaterSplashController::FishOutSplashOff() {
  waterSplashOut->Hide();
}

// Only the fall back into the water plays the sound; FishOutSplashOn is silent.
void SeaFishWaterSplashController::FishInSplashOn() {
  waterSplashIn->Show();
  PlayWaterSplashSound();
}

void SeaFishWaterSplashController::FishInSplashOff() {
  waterSplashIn->Hide();
}

void SeaFishWaterSplashController::PlayWaterSplashSound() {
  if (auto* sound = GetComponent<AudioSource>()) sound->Play();
}

void SeaFishWaterSplashController::SwitchParentImageOff() {
  if (Image* image = transform()->parent()->gameObject()->GetComponent<Image>()) image->Hide();
}

void SeaFishWaterSplashController::SwitchParentImageOn() {
  if (Image* image = transform()->parent()->gameObject()->GetComponent<Image>()) image->Show();
}

void SeaFishWaterSplashController::StartSplashAnimation() {
  StartSequence(WaterSplashAnimation());
}

// Both splashes get the same frame at each step, whichever is shown. The frame list must not
// change while this runs, because the loop holds its place in it across the waits.
Sequence SeaFishWaterSplashController::WaterSplashAnimation() {
  if (waterSplash.empty()) co_return;
  // Frame 0 is set before the first wait so that no frame from an earlier run lingers. The loop
  // then sets it again, so it lasts 0.2 s and the others follow 0.1 s apart.
  waterSplashOut->sprite = waterSplash[0];
  waterSplashIn->sprite = waterSplash[0];
  for (const SpritePtr& frame : waterSplash) {
    co_await WaitForSeconds(0.1);
    waterSplashOut->sprite = frame;
    waterSplashIn->sprite = frame;
  }
}

// ---------------------------------------------------------------- registration

HV_REGISTER_COMPONENT(UnderWater) {
  r.Field("fishFat", &UnderWater::fishFat);
  r.Field("fatFish", &UnderWater::fatFish);
  r.Field("fish", &UnderWater::fish);
  r.Op("FishFatClicked", &UnderWater::FishFatClicked);
  r.Op("FishClicked", &UnderWater::FishClicked);
}

HV_REGISTER_COMPONENT(FishingRodController) {
  r.Field("fish", &FishingRodController::fish);
  r.Field("fishes", &FishingRodController::fishes);
  r.Field("tempfish", &FishingRodController::tempfish);
  r.Op("FishingRodClicked", &FishingRodController::FishingRodClicked);
  r.Op("AddDelay", &FishingRodController::AddDelay);
  r.Op("FishSpriteEnabled", &FishingRodController::FishSpriteEnabled);
  r.Op("AddDelay2", &FishingRodController::AddDelay2);
  r.Op("ReturnToNormalState", &FishingRodController::ReturnToNormalState);
  // FishSpriteEnabled draws an index into this list, and an empty list has no valid one.
  r.Check([](const FishingRodController& rod) -> std::string {
    if (rod.fishes.empty()) return "fishes: needs at least one fish picture";
    return {};
  });
}

HV_REGISTER_COMPONENT(Fish) {}

HV_REGISTER_COMPONENT(FishLayerController) {
  r.Op("LayerPositive", &FishLayerController::LayerPositive);
  r.Op("LayerNegitive", &FishLayerController::LayerNegitive);
}

HV_REGISTER_COMPONENT(SeaFishWaterSplashController) {
  r.Field("waterSplashOut", &SeaFishWaterSplashController::waterSplashOut);
  r.Field("waterSplashIn", &SeaFishWaterSplashController::waterSplashIn);
  r.Field("waterSplash", &SeaFishWaterSplashController::waterSplash);
  r.Op("FishOutSplashOn", &SeaFishWaterSplashController::FishOutSplashOn);
  r.Op("FishOutSplashOff", &SeaFishWaterSplashController::FishOutSplashOff);
  r.Op("FishInSplashOn", &SeaFishWaterSplashController::FishInSplashOn);
  r.Op("FishInSplashOff", &SeaFishWaterSplashController::FishInSplashOff);
  r.Op("PlayWaterSplashSound", &SeaFishWaterSplashController::PlayWaterSplashSound);
  r.Op("SwitchParentImageOff", &SeaFishWaterSplashController::SwitchParentImageOff);
  r.Op("SwitchParentImageOn", &SeaFishWaterSplashController::SwitchParentImageOn);
  r.Op("StartSplashAnimation", &SeaFishWaterSplashController::StartSplashAnimation);
}

}  // namespace hv
