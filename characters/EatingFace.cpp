/*
 * Reacts to items whose colliders touch a character's face: food starts a chewing sequence, a
 * drink is shown emptied, and wearables are put on and destroyed. OnTriggerEnter2D sorts items by
 * tag, and OnTriggerExit2D ends the chewing when food leaves. Food and drink count only while the
 * drag controller found in Start holds an object with the same tag, and a character still in the
 * panel reacts to nothing. Helpers throw when a scene object lacks a needed part, and the trigger
 * handlers run them inside Guarded.
 */
#include "characters/EatingFace.h"

#include <exception>
#include <stdexcept>

#include "characters/DragAndDropTarvo.h"
#include "characters/PlayerSittingController.h"
#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "shell/SoundManager.h"

namespace hv {

// What both faces share; each face registers its own parts with r.Base<EatingFace>().
HV_REGISTER_COMPONENT(EatingFace) {
  r.Field("Normal", &EatingFace::Normal);
  r.Field("Eating", &EatingFace::Eating);
  r.Op("EatingAnim", &EatingFace::EatingAnim);
  r.Op("GlassesActivate", &EatingFace::GlassesActivate);
  r.Op("HatsActivate", &EatingFace::HatsActivate);
  r.Op("MaskActivate", &EatingFace::MaskActivate);
  r.Op("DisableGlasses", &EatingFace::DisableGlasses);
}

}  // namespace hv

namespace hv {

namespace {

constexpr int kEatSound = 14;
constexpr int kDrinkSound = 15;

void PlaySound(int index) {
  if (SoundManager* sounds = SoundManager::Instance) sounds->PlayObjectsSounds(index);
}

void StopSounds() {
  if (SoundManager* sounds = SoundManager::Instance) sounds->StopSound();
}

Animator& FoodAnimator(GameObject* food) {
  Animator* animator = food->GetComponent<Animator>();
  if (!animator) throw std::runtime_error("'" + food->Path() + "' has no Animator");
  return *animator;
}

// The cafeteria's glass shows itself empty through its registered operation, so a face
// needs no compile-time knowledge of it.
void EmptyGlass(GameObject* drink) {
  // The lookup result separates two cases: a drink without this component is simply left alone,
  // while a component whose operation is absent or takes something other than an int is an error.
  MemberRef m = Resolve(drink, "CoffeeCups_WaterGlass.ChangeSprite");
  if (m.status == MemberRef::Status::NoComponent || m.status == MemberRef::Status::UnknownType)
    return;  // not a glass
  if (!m || !m.op || m.op->arg != OpInfo::Arg::Int)
    throw std::runtime_error("CoffeeCups_WaterGlass has no ChangeSprite(int)");
  m.op->call(*m.component, OpArg{2});
}

}  // namespace

EatingFace::EatingFace() = default;
EatingFace::~EatingFace() = default;

template <class F>
void EatingFace::Guarded(F&& f) {
  CatchAndLog(f);
}

void EatingFace::Start() {
  TmpDrag = world().FindObjectOfType<DragAndDropTarvo>();
  prefabScript = std::make_unique<GeneratePrefab>();
}

// Climbs from the face's parent and answers from the nearest ancestor that carries either
// character type. Throws when there is none, so call it inside Guarded.
bool EatingFace::CharacterInPanel() const {
  Transform* parent = transform()->parent();
  if (parent) {
    for (Transform* t = parent; t; t = t->parent()) {
      if (auto* player = t->gameObject()->GetComponent<PlayerSittingController>())
        return player->inPanel;
      if (auto* town = t->gameObject()->GetComponent<CobbleCharacters>()) return town->inPanel;
    }
  }
  throw std::runtime_error("face '" + gameObject()->Path() + "' has no character above it");
}

GameObject* EatingFace::HeldObject() const {
  // The drag controller may already be gone while a scene is torn down.
  DragAndDropTarvo* drag = TmpDrag.get();
  return drag ? drag->draggedObject.get() : nullptr;
}

SpritePtr EatingFace::ItemSprite(GameObject* item) {
  Image* image = item->GetComponent<Image>();
  if (!image) throw std::runtime_error("'" + item->Path() + "' has no Image");
  return image->sprite;
}

void EatingFace::OnTriggerEnter2D(Collider2D* other) {
  if (!other) return;
  GameObject* item = other->gameObject();
  Guarded([&] {
    if (item->CompareTag("CanEat")) {
      // The tag is checked on the held object as well as on the touching one, so food that merely
      // falls against the face is not eaten.
      GameObject* held = HeldObject();
      if (CharacterInPanel() || !held || !held->CompareTag("CanEat")) return;
      PlaySound(kEatSound);
      FoodAnimator(item).SetEnabled(true);
      EatingAnim();
    } else if (item->CompareTag("Drink")) {
      GameObject* held = HeldObject();
      if (CharacterInPanel() || !held || !held->CompareTag("Drink")) return;
      PlaySound(kDrinkSound);
      EmptyGlass(item);
    } else if (item->CompareTag("Glasses") || item->CompareTag("Hats") ||
               item->CompareTag("Mask")) {
      // Wearables also go on when they fall or are pushed onto the face; only a character
      // carrying its own face past an item is left out.
      if (CharacterInPanel()) return;
      Transform* character = transform()->parent();
      if (character && HeldObject() == character->gameObject()) return;
      // Empties the player's hand first, so the drag controller stops moving an item that is about
      // to be destroyed.
      if (DragAndDropTarvo* drag = TmpDrag.get()) drag->draggedObject = nullptr;
      if (item->CompareTag("Glasses"))
        GlassesActivate(item);
      else if (item->CompareTag("Hats"))
        HatsActivate(item);
      else
        MaskActivate(item);
      // Comes last because the activation calls above still need the item.
      world().Destroy(item);
    }
  });
}

void EatingFace::OnTriggerExit2D(Collider2D* other) {
  if (!other) return;
  GameObject* item = other->gameObject();
  if (!item->CompareTag("CanEat")) return;
  Guarded([&] {
    GameObject* held = HeldObject();
    if (!held || !held->CompareTag("CanEat") || CharacterInPanel()) return;
    FoodAnimator(item).SetEnabled(false);
    // The sequence may be stopped while the Eating picture is showing, so the lips are set back to
    // Normal afterwards.
    StopChewing();
    SetLips(Normal);
    StopSounds();
  });
}

void EatingFace::StopChewing() {
  if (chewing_) StopSequence(chewing_);
  chewing_ = {};
}

// Restarts the chewing from its beginning, so two sequences never switch the lips at the same
// time. Does nothing unless both pictures are set.
void EatingFace::EatingAnim() {
  if (!Eating || !Normal) return;
  StopChewing();
  chewing_ = StartSequence(Chew());
}

// Shows Eating from 0 to 0.2 s, 0.4 to 0.6 s and 0.8 to 0.9 s, with Normal in between and at the
// end. The sound at 0.2 s follows the one played on contact.
Sequence EatingFace::Chew() {
  SetLips(Eating);
  co_await WaitForSeconds(0.2);
  SetLips(Normal);
  PlaySound(kEatSound);
  co_await WaitForSeconds(0.2);
  SetLips(Eating);
  co_await WaitForSeconds(0.2);
  SetLips(Normal);
  co_await WaitForSeconds(0.2);
  SetLips(Eating);
  co_await WaitForSeconds(0.1);
  SetLips(Normal);
  co_await NextFrame();
}

// Creates the generator if Start has not done so yet. The same one is reused, so each call
// overwrites the previous object and place before generating.
void EatingFace::generatePrefabs(GameObject* obj, Transform* pos) {
  if (!prefabScript) prefabScript = std::make_unique<GeneratePrefab>();
  prefabScript->prefabToGenerate = obj;
  prefabScript->posWhereToGenerate = pos;
  prefabScript->Generate();
}

}  // namespace hv
