/*
 * Holds small independent props that react to taps, contacts or timers, mostly by changing their
 * own picture or collider. Delayed changes go through Invoke, and one prop reschedules itself to
 * repeat for as long as it lives. Two of them take hold of another object that touches them and
 * stop its body with a shared helper. Only the towel rail reaches into the washroom controller,
 * and it still puts the towel away when there is none.
 */
#include "scenes/washroom/WashroomProps.h"

#include "characters/CobbleCharacters.h"
#include "characters/DragAndDropTarvo.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/physics/Rigidbody2D.h"
#include "scenes/washroom/WashRoom.h"

namespace hv {

namespace {

// Clearing the velocity alone would let gravity pull the object down again, so both are zeroed.
// The gravity scale stays 0 until something else sets it.
void HoldStill(GameObject* go) {
  if (auto* body = go->GetComponent<Rigidbody2D>()) {
    body->velocity = {0, 0};
    body->gravityScale = 0;
  }
}

}  // namespace

void TissueController::TissueBoxClicked() {
  // Tested before anything else, so once five tissues are out a tap makes neither a tissue nor a
  // sound.
  if (count > 4) return;
  GameObject* tissue = world().Instantiate(TissuePrefab.get(), TissueMask.get());
  tissue->transform()->SetLocalPosition({0, -30, 0});
  _tempTissue = tissue;
  if (auto* audio = GetComponent<AudioSource>()) audio->Play();
  count += 1;
}

void TowelCollider::OnTriggerEnter2D(Collider2D* other) {
  // The match is on the exact object name, so a renamed towel would no longer be put back.
  if (!other || other->gameObject()->name != "Towel") return;
  GameObject* towel = other->gameObject();
  // The towel leaves the hand as it goes back on the rail.
  if (DragAndDropTarvo* drag = DragAndDropTarvo::Instance(); drag && drag->Holds(towel))
    drag->draggedObject = nullptr;
  towel->SetActive(false);
  if (WashRoom* room = WashRoom::_instance) {
    room->TowelStand->Show();
    room->TowelStandEmpty->Hide();
  }
  HoldStill(towel);
}

void MudController::enabledMud() {
  Invoke(&MudController::MudOn, 3);
}

// Full colour is set as well as showing the image, so a patch that had been faded comes back
// opaque.
void MudController::MudOn() {
  if (auto* image = GetComponent<Image>()) {
    image->Show();
    image->color = {1, 1, 1, 1};
  }
}

void WaterSplashCollider::Start() {
  myImage = GetComponent<Image>();
}

void WaterSplashCollider::OnTriggerEnter2D(Collider2D* other) {
  if (!other || !other->gameObject()->CompareTag("EditorOnly") || !myImage) return;
  // From 1 the next value is int(10.5) - 1 = 9, so 0.9; from 0.1 it is int(1.5) - 1 = 0.
  float alpha = myImage->color.a;
  if (alpha > 0) {
    // Whole tenths, so that ten touches reach exactly 0.
    myImage->color = {1, 1, 1, static_cast<float>(static_cast<int>(alpha * 10 + 0.5f) - 1) / 10};
  } else {
    // Reached by the touch after the one that brought alpha to 0. With the collider off, further
    // touches can't schedule more resets during the 5 s wait.
    if (auto* box = GetComponent<BoxCollider2D>()) box->SetEnabled(false);
    Invoke(&WaterSplashCollider::ResetAgain, 5);
  }
}

void WaterSplashCollider::ResetAgain() {
  if (auto* box = GetComponent<BoxCollider2D>()) box->SetEnabled(true);
  if (myImage) myImage->color = {1, 1, 1, 1};
}

void WaterBucket::Start() {
  ChangeScale();
}

// Sets the scale from the flag, flips the flag and schedules itself again. Start makes the first
// call, so a bucket with the flag true is mirrored at once.
void WaterBucket::ChangeScale() {
  transform()->SetLocalScale(isPositive ? Vector3{-1, 1, 1} : Vector3{1, 1, 1});
  isPositive = !isPositive;
  Invoke(&WaterBucket::ChangeScale, 3);
}

void BucketSoundController::Start() {
  myAudio = GetComponent<AudioSource>();
}

// Both sand sounds share one source, so the clip has to be set before each Play.
void BucketSoundController::PlayClip(const AudioClipPtr& clip) {
  if (AudioSource* audio = myAudio.get()) {
    audio->clip = clip;
    audio->Play();
  }
}

void BucketSoundController::SandInPlay() {
  PlayClip(sand1);
}

void BucketSoundController::SandOutPlay() {
  PlayClip(sand2);
}

void CabinetLeftCollider::OnCollisionEnter2D(const Collision2D& collision) {
  GameObject* other = collision.gameObject;
  // A collider without a body of its own is part of something bigger (a character's face):
  // pulling it off would leave the character without it.
  if (!other || other->CompareTag("Player") || !other->GetComponent<Rigidbody2D>()) return;
  // Town characters are tagged by kind rather than "Player"; a character is never caught either.
  if (other->GetComponent<CobbleCharacters>()) return;
  // The caught object becomes a sibling of this cabinet side, not its child, and index 4 fixes its
  // place among them.
  other->transform()->SetParent(transform()->parent(), true);
  other->transform()->SetSiblingIndex(4);
  HoldStill(other);
  Log("Done");
}

HV_REGISTER_COMPONENT(TissueController) {
  r.Field("TissuePrefab", &TissueController::TissuePrefab);
  r.Field("TissueMask", &TissueController::TissueMask);
  r.Field("_tempTissue", &TissueController::_tempTissue);
  r.Field("count", &TissueController::count);
  r.Op("TissueBoxClicked", &TissueController::TissueBoxClicked);
}

HV_REGISTER_COMPONENT(TowelCollider) {}

HV_REGISTER_COMPONENT(MudController) {
  r.Op("enabledMud", &MudController::enabledMud);
  r.Op("MudOn", &MudController::MudOn);
}

HV_REGISTER_COMPONENT(WaterSplashCollider) {
  // Start overwrites this with the Image on the same object, so a value set here does not last.
  r.Field("myImage", &WaterSplashCollider::myImage);
  r.Op("ResetAgain", &WaterSplashCollider::ResetAgain);
}

HV_REGISTER_COMPONENT(WaterBucket) {
  r.Field("isPositive", &WaterBucket::isPositive);
  r.Op("ChangeScale", &WaterBucket::ChangeScale);
}

HV_REGISTER_COMPONENT(BucketSoundController) {
  r.Field("sand1", &BucketSoundController::sand1);
  r.Field("sand2", &BucketSoundController::sand2);
  r.Field("myAudio", &BucketSoundController::myAudio);
  r.Op("SandInPlay", &BucketSoundController::SandInPlay);
  r.Op("SandOutPlay", &BucketSoundController::SandOutPlay);
}

// Nothing to bind: it has no fields and acts only when a collision is reported.
HV_REGISTER_COMPONENT(CabinetLeftCollider) {}

}  // namespace hv
