/*
 * Answers taps on coffins, dancers and a waving character, and brings hidden diamonds into view as
 * a hammer rubs them. Update polls the drag controller for the hammer and switches the hand
 * picture, while the tap handlers act at once on the animation picked by index. The diamonds work
 * on their own through trigger callbacks and keep their progress in the alpha of their image.
 */
#include "scenes/egypt/Egypt.h"

#include "characters/DragAndDropTarvo.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/ui/Image.h"
#include "progress/AchievementUpdater.h"

namespace hv {

namespace {

bool IsHammer(const GameObject* go) {
  return go && go->name == "Hammer";
}

}  // namespace

void Egypt::Start() {
  if (GameObject* hand = handIndicator.get()) hand->SetActive(false);
}

void Egypt::Update() {
  // The hand shows for exactly as long as the hammer is in the player's hand: it appears on the
  // pick-up and goes on the drop, or when a prop takes the hammer away.
  DragAndDropTarvo* drag = DragAndDropTarvo::Instance();
  bool held = drag && IsHammer(drag->draggedObject.get());
  // Acts only on a change, so SetActive is called once per pick-up or drop and not every frame.
  if (held == hammerHeld_) return;
  hammerHeld_ = held;
  if (GameObject* hand = handIndicator.get()) hand->SetActive(held);
}

void Egypt::TabootClicked(int index) {
  // at() throws std::out_of_range on an index outside the list, so the number bound to a button
  // must match a coffin.
  Animator* coffin = taboot.at(static_cast<size_t>(index)).get();
  coffin->Play(index == 0 ? "Taboot1" : "Taboot2");
  if (AchievementUpdater* updater = AchievementUpdater::Instance) updater->Add("mummy", 50);
}

void Egypt::DancingChar(int index) {
  Animation* dancer = dance.at(static_cast<size_t>(index)).get();
  auto* music = dancer->GetComponent<AudioSource>();
  if (dancer->isPlaying()) {
    dancer->Stop();
    if (music) music->Stop();
  } else {
    dancer->Play();
    if (music) music->Play();
  }
}

void Egypt::HandCharacter() {
  handMove->Play();
}

void DiammondCollider::OnTriggerEnter2D(Collider2D* other) {
  if (!other) return;
  Log("Collide with : " + other->gameObject()->name);
  if (other->gameObject()->name != "HammerTip") return;
  Log("Hammer Tip");
  auto* image = GetComponent<Image>();
  if (image && image->color.a < 1) image->color = {1, 1, 1, image->color.a + 0.01f};
}

void DiammondCollider::OnTriggerStay2D(Collider2D* other) {
  if (!other || other->gameObject()->name != "HammerTip") return;
  auto* image = GetComponent<Image>();
  if (!image) return;
  // Alpha is the progress: from 0, the entry adds 0.01 and each stay call 0.005, so about 198 stay
  // calls reach 1. The next call then changes the tag.
  if (image->color.a < 1)
    image->color = {1, 1, 1, image->color.a + 0.005f};
  else
    gameObject()->tag = "Untagged";
}

HV_REGISTER_COMPONENT(Egypt) {
  r.Field("taboot", &Egypt::taboot);
  r.Field("handIndicator", &Egypt::handIndicator);
  r.Field("dance", &Egypt::dance);
  r.Field("handMove", &Egypt::handMove);
  r.Op("TabootClicked", &Egypt::TabootClicked);
  r.Op("DancingChar", &Egypt::DancingChar);
  r.Op("HandCharacter", &Egypt::HandCharacter);
  r.Check([](const Egypt& e) {
    for (const auto& coffin : e.taboot)
      if (!coffin) return std::string("taboot: every coffin needs its animator");
    for (const auto& dancer : e.dance)
      if (!dancer) return std::string("dance: every dancer needs its animation");
    return std::string();
  });
}

HV_REGISTER_COMPONENT(DiammondCollider) {}

}  // namespace hv
