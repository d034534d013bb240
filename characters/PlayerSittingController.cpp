/*
 * Moves a character between its panel, the finger, seats and beds, driven by trigger contacts.
 * Apart from riding on water items, reactions are ignored while inPanel is set; beyond that, being
 * held decides: hand items and chairs act on a character that was let go, panels and beds on one
 * being carried. Sitting and lying down both settle the body, and a seat is remembered in
 * TempChair until ChairColliderOn gives it up. Start records the scale and height that
 * ReturnToPanel later restores. isSleeping interrupts the blinking that OpenEyes and CloseEyes
 * keep going between them.
 */
#include "characters/PlayerSittingController.h"

#include <string>

#include "characters/DragAndDropTarvo.h"
#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/ui/ScrollRect.h"
#include "shell/SoundManager.h"

namespace hv {

// Reactions here are not guarded: a missing body, picker, seat child or collider stops the
// reaction where it is and the engine logs it.

void PlayerSittingController::Start() {
  TmpDrag = world().FindObjectOfType<DragAndDropTarvo>();
  // Taken before the character is moved anywhere, because ReturnToPanel puts back exactly these
  // values.
  myLocalScale = transform()->localScale();
  panelHomeY_ = transform()->localPosition().y;
  // In the panel every collider of the child is a trigger, as a town character's: a face
  // that turned into a trigger only at pick-up would meet the panel anew and send the
  // child straight back.
  if (inPanel)
    for (auto* box : gameObject()->GetComponentsInChildren<BoxCollider2D>(true))
      box->isTrigger = true;
  OpenEyes();
}

// False when there is no drag controller, so branches that require it to be true can use TmpDrag
// directly.
bool PlayerSittingController::Held() const {
  DragAndDropTarvo* drag = TmpDrag.get();
  return drag && drag->Holds(gameObject());
}

void PlayerSittingController::StopBody() {
  if (auto* body = GetComponent<Rigidbody2D>()) body->Halt();
}

void PlayerSittingController::SettleBody() {
  settled_.Settle(GetComponent<Rigidbody2D>());
}

void PlayerSittingController::FreeBody() {
  settled_.Free(GetComponent<Rigidbody2D>());
}

void PlayerSittingController::OpenEyes() {
  // Ends the blink cycle for a sleeper: a call scheduled before it lay down arrives here, opens
  // nothing and schedules nothing more.
  if (isSleeping) return;
  Eyes->Hide();
  SittingEyes->Hide();
  Invoke(&PlayerSittingController::CloseEyes, 1.0);
}

void PlayerSittingController::CloseEyes() {
  Eyes->Show();
  SittingEyes->Show();
  // Awake, the eyes open again after 0.4 s and shut 1.0 s later. Asleep, they stay shut until
  // something calls OpenEyes.
  if (!isSleeping) Invoke(&PlayerSittingController::OpenEyes, 0.4);
}

void PlayerSittingController::OnTriggerEnter2D(Collider2D* other) {
  // Several colliders of the character may report the same item in one step; the first
  // reaction may already have switched it off.
  if (inPanel || !other || !other->isActiveAndEnabled()) return;
  GameObject* go = other->gameObject();
  bool held = Held();
  if (go->CompareTag("PickAbleItems") && !held) {
    go->SetActive(false);
    PickAbleItemsActivated(go);
  } else if (go->CompareTag("CharacterPanel") && held) {
    // Remembers that the body has reached the panel. If the finger is not over it yet,
    // OnTriggerStay2D completes the return.
    overPanel_ = true;
    if (TmpDrag->FingerOverPanel(go)) ReturnToPanel(go);
  } else if (go->CompareTag("Bed") && held) {
    LieDown(go);
  }
}

void PlayerSittingController::OnTriggerExit2D(Collider2D* other) {
  // Done before the inPanel test, so that the flag is also cleared for a character that has just
  // gone back.
  if (other && other->gameObject()->CompareTag("CharacterPanel")) overPanel_ = false;
  if (inPanel || !other) return;
  // Being held is what tells lifting out of the bed from a contact that ends while the character
  // lies there; the latter does not wake it.
  if (other->gameObject()->CompareTag("Bed") && Held()) {
    // Must be cleared first, as OpenEyes returns at once for a sleeper.
    isSleeping = false;
    OpenEyes();
  }
}

void PlayerSittingController::OnTriggerStay2D(Collider2D* other) {
  if (inPanel || !other || !other->isActiveAndEnabled()) return;
  GameObject* go = other->gameObject();
  // Tested while the contact lasts, since it usually begins with the character still in the hand.
  // SitDown then disables the seat's collider, so this does not repeat.
  if (go->CompareTag("Chair") && !Held())
    SitDown(go, other);
  else if (go->CompareTag("CharacterPanel") && overPanel_ && Held() && TmpDrag->FingerOverPanel(go))
    ReturnToPanel(go);  // carried over the panel feet first: back once the finger gets there
}

void PlayerSittingController::OnCollisionEnter2D(const Collision2D& collision) {
  // Riding works also from the panel.
  if (collision.gameObject && collision.gameObject->CompareTag("WaterItems"))
    transform()->SetParent(collision.gameObject->transform(), true);
}

// The picture is taken from the item's own Image, so a new hand item needs no name table. Both
// bodies get it, and the hand looks the same sitting and standing.
void PlayerSittingController::PickAbleItemsActivated(GameObject* item) {
  Image* image = item->GetComponent<Image>();
  SpritePtr sprite = image ? image->sprite : nullptr;
  Log("Other sprite Name" + (sprite ? sprite->name : std::string()));
  for (Image* picker : {StandPicker.Checked(), SitPicker.Checked()}) {
    picker->sprite = sprite;
    picker->Show();
  }
}

void PlayerSittingController::ReturnToPanel(GameObject* panel) {
  overPanel_ = false;
  // Let go before the character is moved, so that the finger no longer carries it once it belongs
  // to the panel.
  TmpDrag->draggedObject = nullptr;
  inPanel = true;
  StopBody();
  if (auto* box = GetComponent<BoxCollider2D>()) box->isTrigger = true;
  // Depends on the scene's layout: the second child of the panel's parent must hold the ScrollRect
  // whose content is the row.
  Transform* holder = panel->transform()->parent()->GetChild(1);
  ScrollRect* scroll = holder->gameObject()->GetComponent<ScrollRect>();
  if (!scroll) throw MissingReference("'" + holder->gameObject()->Path() + "' has no ScrollRect");
  transform()->SetParent(scroll->content.get(), true);
  // Back in its row at its panel size, so nothing of it reaches above the panel.
  Vector3 at = transform()->localPosition();
  // Only the height is reset; x stays as it is after the change of parent.
  transform()->SetLocalPosition({at.x, panelHomeY_, at.z});
  transform()->SetLocalEulerAngles({0, 0, 0});
  // Also undoes the scale of 1 that a swing gives the character.
  transform()->SetLocalScale(myLocalScale);
}

// Puts a carried character into the bed at myBedPosition, which is measured from the bed because
// the bed becomes its parent first.
void PlayerSittingController::LieDown(GameObject* bed) {
  Log("Bed Collide");
  // The finger lets go at once: the character stays in the bed.
  TmpDrag->draggedObject = nullptr;
  SettleBody();
  transform()->SetParent(bed->transform(), true);
  transform()->SetLocalPosition(myBedPosition);
  transform()->SetLocalEulerAngles({0, 0, 0});
  // Set before CloseEyes, which would otherwise schedule the eyes to open again.
  isSleeping = true;
  CloseEyes();
}

// Child 0 must be the standing body and child 1 the sitting one.
void PlayerSittingController::ShowBodies(bool standing) {
  transform()->GetChild(0)->gameObject()->SetActive(standing);
  transform()->GetChild(1)->gameObject()->SetActive(!standing);
}

// Seats the character in two stages: a general place above the seat, then adjustments for seats
// known by name. A seat with another name keeps the general place and the character's present
// parent.
void PlayerSittingController::SitDown(GameObject* seat, Collider2D* seatCollider) {
  // Kept so that ChairColliderOn can find the seat and enable its collider again.
  TempChair = seat;
  SettleBody();
  seatCollider->SetEnabled(false);
  TmpDrag->IsSitOnChair = true;
  ShowBodies(false);
  // Makes the boxes of both bodies solid, the hidden one included, which reverses the trigger
  // setting that Start gives a character in the panel.
  for (int i = 0; i < 2; ++i)
    for (auto* box :
         transform()->GetChild(i)->gameObject()->GetComponentsInChildren<BoxCollider2D>(true))
      box->isTrigger = false;
  Vector3 at = seat->transform()->position();
  // Half a unit above the seat's position: a seat at y 1.0 gives y 1.5.
  transform()->SetPosition({at.x, at.y + 0.5f, at.z});

  Transform* t = transform();
  Transform* s = seat->transform();
  const std::string& name = seat->name;
  // For these seats the character becomes a child, so that it moves with them, and no place within
  // the seat is set.
  if (name == "SeatCoverOff" || name == "Horse" || name == "Chair5_BackLayer" ||
      name == "Chair6_BackLayer") {
    t->SetParent(s, true);
  } else if (name == "TubCollider") {
    t->SetParent(s, true);
    // Replaces the general place with one measured in the tub's own units.
    t->SetLocalPosition({50, -50, 0});
  } else if (name == "Chair_Eating_Beach") {
    t->SetParent(s, true);
    t->SetLocalPosition({0, -108, 0});
  } else if (name == "Plane") {
    // The parent here is the plane's first child, not the plane itself, so the plane must have
    // one.
    t->SetParent(s->GetChild(0), true);
    t->SetLocalPosition({0, -40, 0});
  } else if (name == "Swing1" || name == "Swing2") {
    t->SetParent(s, true);
    t->SetLocalPosition({0, -285, 0});
    // Gives the character the swing's own scale in place of the one it had.
    t->SetLocalScale({1, 1, 1});
  } else if (name == "CsaLeft" || name == "CsaRight") {
    t->SetParent(s, true);
    t->SetLocalPosition({0, 0, 0});
    // Clears any tilt relative to the seat, so the character is turned the way the seat is.
    t->SetLocalEulerAngles({0, 0, 0});
  }
}

void PlayerSittingController::ChairColliderOn() {
  // Acts when the finger has lifted a seated character out of the panel's reach; a call at any
  // other time changes nothing.
  if (!TempChair || inPanel || !Held()) return;
  if (auto* box = TempChair->GetComponent<BoxCollider2D>()) box->SetEnabled(true);
  TempChair = nullptr;
  ShowBodies(true);
}

// The argument is ignored: the pickers keep the sprites they have, are activated and take the size
// of those sprites.
void PlayerSittingController::ChangePickingSprite(int /*index*/) {
  for (Image* picker : {StandPicker.Checked(), SitPicker.Checked()}) {
    picker->gameObject()->SetActive(true);
    picker->SetNativeSize();
  }
}

// The Animator is disabled but stays on the object, so it can be enabled again.
void PlayerSittingController::DisableAnimator() {
  if (auto* animator = GetComponent<Animator>()) animator->SetEnabled(false);
  if (SoundManager* sounds = SoundManager::Instance) sounds->StopSound();
}

HV_REGISTER_COMPONENT(PlayerSittingController) {
  r.Field("Eyes", &PlayerSittingController::Eyes);
  r.Field("SittingEyes", &PlayerSittingController::SittingEyes);
  r.Field("SitPicker", &PlayerSittingController::SitPicker);
  r.Field("StandPicker", &PlayerSittingController::StandPicker);
  r.Field("inPanel", &PlayerSittingController::inPanel);
  r.Field("myLocalScale", &PlayerSittingController::myLocalScale);
  r.Field("myBedPosition", &PlayerSittingController::myBedPosition);
  r.Field("TempChair", &PlayerSittingController::TempChair);
  r.Field("isSleeping", &PlayerSittingController::isSleeping);
  r.Field("TempInjury", &PlayerSittingController::TempInjury);
  r.Field("_blank", &PlayerSittingController::_blank);
  r.Field("_blank2", &PlayerSittingController::_blank2);
  r.Field("_rb", &PlayerSittingController::_rb);
  r.Op("OpenEyes", &PlayerSittingController::OpenEyes);
  r.Op("CloseEyes", &PlayerSittingController::CloseEyes);
  r.Op("PickAbleItemsActivated", &PlayerSittingController::PickAbleItemsActivated);
  r.Op("ChairColliderOn", &PlayerSittingController::ChairColliderOn);
  r.Op("ChangePickingSprite", &PlayerSittingController::ChangePickingSprite);
  r.Op("DisableAnimator", &PlayerSittingController::DisableAnimator);
}

}  // namespace hv
