/*
 * Runs a kitchen in which each tap swaps pictures, starts or stops an animation, or sets off a
 * timed change. Handlers mostly run inside Guarded and keep their state in public fields: cycling
 * indices, the tap's two flags and the water level. Effects that take time end elsewhere: the car
 * and the milk machine through Invoke, the water through a sequence that watches the flags. The
 * shelf, jug and bin work apart from the controller, taking over items that touch them by making
 * them their children.
 */
#include "scenes/kitchen/Kitchen.h"

#include <cmath>
#include <exception>

#include "characters/DragAndDropTarvo.h"
#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/ui/Button.h"
#include "progress/AchievementUpdater.h"
#include "shell/SoundManager.h"

namespace hv {

namespace {

void PlayObjectSound(int index) {
  if (SoundManager* sound = SoundManager::Instance) sound->PlayObjectsSounds(index);
}

void PlayClick() {
  if (SoundManager* sound = SoundManager::Instance) sound->playClick();
}

// Shows one of two pictures and hides the other.
void Swap(GameObject* show, GameObject* hide) {
  show->SetActive(true);
  hide->SetActive(false);
}

// The next picture of a cycling list, and the index after it.
const SpritePtr& Next(const std::vector<SpritePtr>& list, int& index) {
  // Reads the current picture before moving the index on, so three pictures come as 0, 1, 2, 0.
  // at() throws on an empty list or an index out of range, and the index then stays as it was. The
  // result refers into the list itself.
  const SpritePtr& sprite = list.at(static_cast<size_t>(index));
  index = index + 1 >= static_cast<int>(list.size()) ? 0 : index + 1;
  return sprite;
}

void SetButtonEnabled(GameObject* go, bool enabled) {
  if (auto* button = go->GetComponent<Button>()) button->SetEnabled(enabled);
}

void SetAlpha(Image* image, float alpha) {
  image->color = {1, 1, 1, alpha};
}

// Steps the water level by a tenth, kept on whole tenths so that ten steps up and ten
// steps down meet 1 and 0 exactly instead of drifting past them.
float StepLevel(float level, int tenths) {
  // From 0.3 a step up gives round(3 + 1) / 10 = 0.4, whatever small error 0.3 carried.
  return std::round(level * 10.0f + static_cast<float>(tenths)) / 10.0f;
}

}  // namespace

// Runs a handler's body at once and hands what it throws, such as at() on a bad index, to the log.
// Steps done before the throw stay done. CarClicked and the Invoke callbacks CarStop and MachineOn
// run without it.
template <class F>
void Kitchen::Guarded(F&& f) {
  CatchAndLog(f, LogLevel::Info);  // the kitchen's faults are notes, as they always were
}

void Kitchen::Update() {
  if (!CarMoveTyre) return;
  // A fixed step per frame, as the car's wheels have always turned.
  for (GameObject* tyre : {Tyre1.get(), Tyre2.get()}) {
    if (!tyre) continue;
    Vector3 e = tyre->transform()->localEulerAngles();
    // Five degrees per frame whatever the frame time, so the wheels turn faster at a higher frame
    // rate.
    tyre->transform()->SetLocalEulerAngles({e.x, e.y, e.z - 5});
  }
}

// 1 is the left door and 2 the right; another number only makes the sound. The open picture's
// active flag is the door's state, so no separate flag has to be kept in step.
void Kitchen::DoorClicked(int _temp) {
  Guarded([&] {
    PlayObjectSound(16);
    if (_temp == 1) {
      if (leftOpen->activeSelf())
        Swap(leftClose.get(), leftOpen.get());
      else
        Swap(leftOpen.get(), leftClose.get());
    } else if (_temp == 2) {
      if (RightOpen->activeSelf())
        Swap(RightClose.get(), RightOpen.get());
      else
        Swap(RightOpen.get(), RightClose.get());
    }
  });
}

void Kitchen::CarpetClicked(int _tempCarpet) {
  Guarded([&] {
    PlayClick();
    if (_tempCarpet == 1) {
      // Both carpets draw on the same list but keep their own index, so they cycle independently.
      // The image is resized after the change because its native size comes from the new picture.
      Carpet->sprite = Next(Carpets, _tempCarpetIndex);
      Carpet->SetNativeSize();
    } else if (_tempCarpet == 2) {
      Carpet2->sprite = Next(Carpets, _tempCarpetIndex2);
      Carpet2->SetNativeSize();
    }
  });
}

void Kitchen::PlantClicked(int _tempPot) {
  Guarded([&] {
    PlayClick();
    if (_tempPot == 1)
      Flower->sprite = Next(Plants, _tempFlowerIndex);
    else if (_tempPot == 2)
      Flower2->sprite = Next(Plants, _tempFlowerIndex2);
  });
}

void Kitchen::HorseClicked() {
  Guarded([&] {
    if (Horse->isPlaying()) {
      Horse->Stop();
      PlayClick();
    } else {
      Horse->Play();
      PlayObjectSound(26);
    }
  });
}

void Kitchen::ToyClicked() {
  Guarded([&] {
    PlayClick();
    if (Toy->isPlaying())
      Toy->Stop();
    else
      Toy->Play();
  });
}

// The button stays off until CarStop runs five seconds later, so a second tap cannot queue another
// stop that would cut a later ride short.
void Kitchen::CarClicked() {
  Car->Play();
  CarMoveTyre = true;
  SetButtonEnabled(Car->gameObject(), false);
  Invoke(&Kitchen::CarStop, 5);
}

void Kitchen::CarStop() {
  CarMoveTyre = false;
  SetButtonEnabled(Car->gameObject(), true);
  Car->Stop();
}

void Kitchen::SinkController(int _IsOn) {
  Guarded([&] {
    // Other values leave before the flags change, so water already rising or falling carries on.
    if (_IsOn != 1 && _IsOn != 2) return;
    // The flags are set as opposites before the sequence starts, because its loops read them to
    // choose between filling and draining.
    _Start = _IsOn == 1;
    _Stop = _IsOn == 2;
    Image* tap = WaterFromTap.get();
    auto* audio = tap->GetComponent<AudioSource>();
    if (_Start) {
      tap->Show();
      if (audio) audio->Play();
    } else {
      tap->Hide();
      if (audio) audio->Stop();
    }
    StartSequence(WaterFallStart());
  });
}

Sequence Kitchen::WaterFallStart() {
  // Each round works out the new level, waits a tenth of a second and then shows it, so an empty
  // sink fills in about one second. The flag is read again every round: turning the tap off ends
  // this loop and the same sequence goes on to drain.
  while (_Start && SinkWater->color.a < 1) {
    waterLayerColor = StepLevel(waterLayerColor, 1);
    co_await WaitForSeconds(0.1);
    SetAlpha(SinkWater.get(), waterLayerColor);
    SetAlpha(Bubbles.get(), waterLayerColor);
  }
  // Mirrors the filling loop, with the bubbles fading together with the water, and ends at 0 or
  // when the tap is turned on.
  while (_Stop && SinkWater->color.a > 0) {
    waterLayerColor = StepLevel(waterLayerColor, -1);
    co_await WaitForSeconds(0.1);
    SetAlpha(SinkWater.get(), waterLayerColor);
    SetAlpha(Bubbles.get(), waterLayerColor);
  }
}

void Kitchen::PicClicked() {
  Guarded([&] {
    PlayClick();
    Pic->sprite = Next(_pics, _tempPicIndex);
  });
}

void Kitchen::FrigDoorClicked() {
  Guarded([&] {
    // Both lists are gathered anew on each tap, since food may have come to the shelf or left it
    // since the last one.
    bxc.clear();
    rb.clear();
    GameObject* shelf = frigItemsContainer->gameObject();
    for (BoxCollider2D* box : shelf->GetComponentsInChildren<BoxCollider2D>(false))
      bxc.emplace_back(box);
    for (Rigidbody2D* body : shelf->GetComponentsInChildren<Rigidbody2D>(false))
      rb.emplace_back(body);
    PlayObjectSound(16);
    if (DoorOpen->activeSelf()) {
      Swap(DoorClose.get(), DoorOpen.get());
      // Behind a closed door the food can't be touched, and halting the bodies keeps it in place.
      // Opening turns only the colliders back on and leaves the bodies as they are.
      for (auto& box : bxc) box->SetEnabled(false);
      for (auto& body : rb) body->Halt();
    } else {
      Swap(DoorOpen.get(), DoorClose.get());
      for (auto& box : bxc) box->SetEnabled(true);
    }
  });
}

void Kitchen::MilkMachineClicked() {
  Guarded([&] {
    PlayObjectSound(5);
    Falling->Show();
    Falling_Colliding->Show();
    // The button sits on the parent of the falling milk. It stays off for the 2.5 seconds until
    // MachineOn hides the milk, so one pour ends before the next begins.
    SetButtonEnabled(Falling->transform()->parent()->gameObject(), false);
    Cup->sprite = FullCup;
    Invoke(&Kitchen::MachineOn, 2.5);
  });
}

void Kitchen::MachineOn() {
  Falling->Hide();
  Falling_Colliding->Hide();
  SetButtonEnabled(Falling->transform()->parent()->gameObject(), true);
}

void Kitchen::BreadClicked() {
  Guarded([&] {
    Transform* slot = BreadPosition.get();
    // A child under the slot means the last slice still lies there; a new one is made only once
    // the slot is empty.
    if (slot->childCount() > 0) {
      Log("Finish First Slice Than Make Other ");
      return;
    }
    GameObject* slice = world().Instantiate(BreadSlicePrefabs.get(), slot);
    slice->transform()->SetLocalPosition({0, 0, 0});
    PlayObjectSound(24);
  });
}

// ---------------------------------------------------------------- props

void FrigItemColliderController::Hold(GameObject* item) {
  item->transform()->SetParent(transform(), true);
  if (auto* body = item->GetComponent<Rigidbody2D>()) body->Halt();
}

// A solid hit holds whatever struck the shelf, while the trigger takes only things tagged
// "CanEat".
void FrigItemColliderController::OnCollisionEnter2D(const Collision2D& collision) {
  if (collision.gameObject) Hold(collision.gameObject);
}

void FrigItemColliderController::OnTriggerEnter2D(Collider2D* other) {
  if (other && other->gameObject()->CompareTag("CanEat")) Hold(other->gameObject());
}

void JugColliderController::OnTriggerEnter2D(Collider2D* other) {
  if (!other || !other->gameObject()->CompareTag("Fruit")) return;
  GameObject* fruit = other->gameObject();
  // The hand lets go first, or the drag could go on moving the fruit. Collider and physics are
  // then switched off so that it rests at its fixed place in the jug.
  if (DragAndDropTarvo* drag = DragAndDropTarvo::Instance()) drag->draggedObject = nullptr;
  other->SetEnabled(false);
  if (auto* body = fruit->GetComponent<Rigidbody2D>()) body->simulated = false;
  fruit->transform()->SetParent(transform(), true);
  fruit->transform()->SetLocalPosition({-7, -14, 0});
}

void BinController::OnTriggerEnter2D(Collider2D* other) {
  if (!other) return;
  GameObject* item = other->gameObject();
  if (!item->CompareTag("BinItem") && !item->CompareTag("Eatable3Parts")) return;
  if (auto* drag = world().FindObjectOfType<DragAndDropTarvo>()) drag->draggedObject = nullptr;
  // Without its body and with its box off, the item no longer falls or collides and simply follows
  // the bin as a child.
  if (auto* body = item->GetComponent<Rigidbody2D>()) world().Destroy(body);
  if (auto* box = item->GetComponent<BoxCollider2D>()) box->SetEnabled(false);
  item->name = "cokeBottle";
  item->transform()->SetParent(transform(), true);
  Invoke(&BinController::Dealy, 0.1);
}

void BinController::Dealy() {
  // Runs a tenth of a second after an item lands. Rebinding before enabling makes the bin's
  // animation start from the beginning for each item.
  if (auto* animator = GetComponent<Animator>()) {
    animator->Rebind();
    animator->SetEnabled(true);
  }
}

void BinController::BinItemsDestroy() {
  // Removal waits for the end of the frame, so every item here now is counted once.
  std::vector<Transform*> items = transform()->children();
  // Walks its own copy of the child list and adds 10 per item, so three items add 30 to "garbage".
  for (Transform* child : items) {
    if (AchievementUpdater* updater = AchievementUpdater::Instance) updater->Add("garbage", 10);
    world().Destroy(child->gameObject());
  }
}

// ---------------------------------------------------------------- registration

HV_REGISTER_COMPONENT(Kitchen) {
  r.Field("leftOpen", &Kitchen::leftOpen);
  r.Field("leftClose", &Kitchen::leftClose);
  r.Field("RightOpen", &Kitchen::RightOpen);
  r.Field("RightClose", &Kitchen::RightClose);
  r.Field("Carpets", &Kitchen::Carpets);
  r.Field("Carpet", &Kitchen::Carpet);
  r.Field("Carpet2", &Kitchen::Carpet2);
  r.Field("_tempCarpetIndex", &Kitchen::_tempCarpetIndex);
  r.Field("_tempCarpetIndex2", &Kitchen::_tempCarpetIndex2);
  r.Field("Plants", &Kitchen::Plants);
  r.Field("Flower", &Kitchen::Flower);
  r.Field("Flower2", &Kitchen::Flower2);
  r.Field("_tempFlowerIndex", &Kitchen::_tempFlowerIndex);
  r.Field("_tempFlowerIndex2", &Kitchen::_tempFlowerIndex2);
  r.Field("Horse", &Kitchen::Horse);
  r.Field("Toy", &Kitchen::Toy);
  r.Field("BreadSlicePrefabs", &Kitchen::BreadSlicePrefabs);
  r.Field("BreadPosition", &Kitchen::BreadPosition);
  r.Field("Car", &Kitchen::Car);
  r.Field("Tyre1", &Kitchen::Tyre1);
  r.Field("Tyre2", &Kitchen::Tyre2);
  r.Field("CarMoveTyre", &Kitchen::CarMoveTyre);
  r.Field("WaterFromTap", &Kitchen::WaterFromTap);
  r.Field("SinkWater", &Kitchen::SinkWater);
  r.Field("Bubbles", &Kitchen::Bubbles);
  r.Field("_Start", &Kitchen::_Start);
  r.Field("_Stop", &Kitchen::_Stop);
  r.Field("waterLayerColor", &Kitchen::waterLayerColor);
  r.Field("Pic", &Kitchen::Pic);
  r.Field("_pics", &Kitchen::_pics);
  r.Field("_tempPicIndex", &Kitchen::_tempPicIndex);
  r.Field("frigItemsContainer", &Kitchen::frigItemsContainer);
  r.Field("DoorOpen", &Kitchen::DoorOpen);
  r.Field("DoorClose", &Kitchen::DoorClose);
  r.Field("Falling", &Kitchen::Falling);
  r.Field("Falling_Colliding", &Kitchen::Falling_Colliding);
  r.Field("Cup", &Kitchen::Cup);
  r.Field("FullCup", &Kitchen::FullCup);
  r.Op("DoorClicked", &Kitchen::DoorClicked);
  r.Op("CarpetClicked", &Kitchen::CarpetClicked);
  r.Op("PlantClicked", &Kitchen::PlantClicked);
  r.Op("HorseClicked", &Kitchen::HorseClicked);
  r.Op("ToyClicked", &Kitchen::ToyClicked);
  r.Op("CarClicked", &Kitchen::CarClicked);
  r.Op("CarStop", &Kitchen::CarStop);
  r.Op("SinkController", &Kitchen::SinkController);
  r.Op("PicClicked", &Kitchen::PicClicked);
  r.Op("FrigDoorClicked", &Kitchen::FrigDoorClicked);
  r.Op("MilkMachineClicked", &Kitchen::MilkMachineClicked);
  r.Op("MachineOn", &Kitchen::MachineOn);
  r.Op("BreadClicked", &Kitchen::BreadClicked);
}

HV_REGISTER_COMPONENT(FrigItemColliderController) {}
HV_REGISTER_COMPONENT(JugColliderController) {}
HV_REGISTER_COMPONENT(BinController) {
  r.Op("Dealy", &BinController::Dealy);
  r.Op("BinItemsDestroy", &BinController::BinItemsDestroy);
}

}  // namespace hv
