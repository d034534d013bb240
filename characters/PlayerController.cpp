/*
 * Turns trigger contacts into behaviour for a character, choosing by the tag of the object
 * touched, by whether the finger holds the character and by inPanel. Items act on a character
 * standing free in the room: food is eaten, glasses are worn, and hand items are looked up by name
 * and shown in both bodies' pickers. Chairs and panels move the character itself: it sits once let
 * go over a chair, and returns to its row when the finger carries it over the panel. While it is
 * held, Update clears inPanel and gives up the chair. Blinking runs on timed calls that Init
 * starts.
 */
#include "characters/PlayerController.h"

#include <array>
#include <string_view>

#include "characters/DragAndDropTarvo.h"
#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/physics/Rigidbody2D.h"
#include "shell/SoundManager.h"

namespace hv {

namespace {

constexpr int kEatSound = 14;
constexpr int kDrinkSound = 15;

struct NamedItem {
  std::string_view name;
  int index;
  int sound;
};

// Hand items by name: the picture in PickAbleItems and the sound the item makes.
constexpr std::array<NamedItem, 40> kHandItems = {{
    {"Cash1", 0, 0},
    {"Cash2", 1, 0},
    {"Cash3", 2, 0},
    {"Bag1", 4, 0},
    {"Bag2", 5, 0},
    {"Bag3", 6, 0},
    {"Bag2_3", 6, 0},
    {"CupPencle", 7, 0},
    {"Pencle", 8, 0},
    {"CupPencle2", 8, 0},
    {"CoffeeCup", 9, kDrinkSound},
    {"CoffeeCup2", 10, kDrinkSound},
    {"ChipsCan", 11, kEatSound},
    {"ChipsCan2", 12, kEatSound},
    {"ChipsPacket", 13, kEatSound},
    {"ChipsPacket2", 14, kEatSound},
    {"Juice", 15, kDrinkSound},
    {"Juice2", 16, kDrinkSound},
    {"WaterBottel", 17, kDrinkSound},
    {"cola", 18, kDrinkSound},
    {"cokeBottle", 18, kDrinkSound},
    {"cokeBottle2", 18, kDrinkSound},
    {"cokeBottle3", 18, kDrinkSound},
    {"ChocoMilk", 19, kDrinkSound},
    {"ChocoMilk_4", 19, kDrinkSound},
    {"ChocoMilk2_4", 19, kDrinkSound},
    {"Milk", 20, kDrinkSound},
    {"Milk_4", 20, kDrinkSound},
    {"Milk2_4", 20, kDrinkSound},
    {"Can1", 21, kDrinkSound},
    {"Can3_4", 21, kDrinkSound},
    {"Can4_4", 21, kDrinkSound},
    {"Ticket", 21, kDrinkSound},
    {"Can2", 22, kDrinkSound},
    {"Can1_4", 22, kDrinkSound},
    {"Can2_4", 22, kDrinkSound},
    {"JuiceGlass", 23, kDrinkSound},
    {"JuiceGlass2", 24, kDrinkSound},
    {"Bag4", 25, 0},
    {"Bag_3", 25, 0},
}};

// The three bags that follow the table above.
constexpr std::array<NamedItem, 3> kMoreBags = {{
    {"Bag5", 26, 0},
    {"Bag1_3", 26, 0},
    {"Bag3_3", 27, 0},
}};

// A panel row and where a returning character may stand in it, in the row's local units. For
// "Baby", x is drawn from -350 to 327 and y is -26.
struct Row {
  std::string_view name;
  int xMin, xMax;  // xMax excluded
  float y;
};

constexpr std::array<Row, 3> kRows = {{
    {"Baby", -350, 328, -26},
    {"Adults", -386, 320, 0},
    {"Parents", -396, 409, 36},
}};

// These tags double as animation names: Eat plays the state called after the food's tag.
bool IsEatableTag(const GameObject* go) {
  return go->CompareTag("Eatable2Parts") || go->CompareTag("Eatable3Parts") ||
         go->CompareTag("Eatable5Parts");
}

// Without a SoundManager in the scene the call is silent instead of failing.
void PlaySound(int index) {
  if (SoundManager* sounds = SoundManager::Instance) sounds->PlayObjectsSounds(index);
}

}  // namespace

// Names must match exactly, case included. "Bag3" gives picture 6 from the first table and
// "Bag3_3" gives 27 from the second; a name in neither gives the default index -1, which
// PickAbleItemsActivated tests for.
PlayerController::HandItem PlayerController::LookUpHandItem(const std::string& name) {
  for (const NamedItem& item : kHandItems)
    if (item.name == name) return {item.index, item.sound};
  for (const NamedItem& item : kMoreBags)
    if (item.name == name) return {item.index, item.sound};
  return {};
}

void PlayerController::Start() {
  Init();
}

void PlayerController::Init() {
  TmpDrag = world().FindObjectOfType<DragAndDropTarvo>();
  OpenEyes();
}

// A missing drag controller counts as not held. Code that runs after this returned true may
// therefore use TmpDrag without testing it.
bool PlayerController::Held() const {
  DragAndDropTarvo* drag = TmpDrag.get();
  return drag && drag->Holds(gameObject());
}

void PlayerController::Update() {
  // Nothing else tells this character that it left its row: while the finger carries it, it
  // is out of the panel, and it gets up from a chair it sat on.
  if (!Held()) return;
  // This has to come before ChairColliderOn, which does nothing while inPanel is set.
  inPanel = false;
  if (TempChair) ChairColliderOn();
}

void PlayerController::StopBody() {
  if (auto* body = GetComponent<Rigidbody2D>()) body->Halt();
}

// Relies on the child order: child 0 is the standing body and child 1 the sitting one. Exactly one
// of them is active afterwards.
void PlayerController::ShowBodies(bool standing) {
  transform()->GetChild(0)->gameObject()->SetActive(standing);
  transform()->GetChild(1)->gameObject()->SetActive(!standing);
}

// OpenEyes and CloseEyes schedule each other, so the eyes are open for 1.0 s, shut for 0.4 s, and
// the blink repeats every 1.4 s.
void PlayerController::OpenEyes() {
  Eyes->Hide();
  SittingEyes->Hide();
  Invoke(&PlayerController::CloseEyes, 1.0);
}

void PlayerController::CloseEyes() {
  Eyes->Show();
  SittingEyes->Show();
  Invoke(&PlayerController::OpenEyes, 0.4);
}

void PlayerController::OnTriggerEnter2D(Collider2D* other) {
  // Eating disables the food's collider and taking a hand item deactivates it, so a further report
  // of the same contact ends here and the item is not used twice.
  if (!other || !other->isActiveAndEnabled()) return;
  GameObject* go = other->gameObject();
  bool held = Held();
  if (IsEatableTag(go)) {
    GameObject* carried = TmpDrag ? TmpDrag->draggedObject.get() : nullptr;
    // Food is eaten while the finger carries an object with the same tag, such as "Eatable3Parts"
    // for both. Food that merely lies against the character is left alone when nothing is being
    // carried.
    if (!held && !inPanel && carried && carried->CompareTag(go->tag)) Eat(go);
  } else if (go->CompareTag("Glasses")) {
    if (!held && !inPanel) WearGlasses(go);
  } else if (go->CompareTag("CharacterPanel")) {
    if (held) {
      // The flag is set before the finger is tested: if the body touches the panel first and the
      // finger is not there yet, OnTriggerStay2D uses the flag to finish the return later.
      overPanel_ = true;
      if (TmpDrag->FingerOverPanel(go)) BackToPanel(go);
    }
  } else if (go->CompareTag("PickAbleItems") || go->CompareTag("Bag")) {
    if (!held && !inPanel && gameObject()->name != "EntryWomen") {
      go->SetActive(false);
      PickAbleItemsActivated(go->name);
    }
  }
}

// Uses up one food: its collider goes first so that it cannot touch a face or body again, then its
// animation plays while the character chews.
void PlayerController::Eat(GameObject* food) {
  food->GetComponent<BoxCollider2D>()->SetEnabled(false);
  // Without a body, physics no longer pulls the food away while the animation plays.
  if (auto* body = food->GetComponent<Rigidbody2D>()) world().Destroy(body);
  Animator* animator = food->GetComponent<Animator>();
  if (!animator) throw MissingReference("'" + food->Path() + "' has no Animator");
  animator->SetEnabled(true);
  animator->Play(food->tag);
  // The food disappears after 0.99 s, just after the 0.9 s of waits in Chew have passed.
  DisableAnimator(animator);
  EatingAnim();
}

// Shows the glasses on the character and sends the item itself to a randomly drawn place, so the
// item stays in the scene and can be used again.
void PlayerController::WearGlasses(GameObject* glasses) {
  // The upper bound is excluded: with 4 positions the draw gives 0 to 3.
  RandPosForGlasses = world().random().Range(0, static_cast<int>(GlassesPositions.size()));
  TmpDrag->draggedObject = nullptr;
  glasses->GetComponent<BoxCollider2D>()->isTrigger = false;
  auto* body = glasses->GetComponent<Rigidbody2D>();
  // Simulation is off while the item is moved, and comes back on once its motion has been halted
  // at the new place.
  if (body) body->simulated = false;
  Transform* place = GlassesPositions.at(static_cast<size_t>(RandPosForGlasses)).Checked();
  glasses->transform()->SetPosition(place->position());
  GlassesActivate(glasses->name);
  if (body) {
    // Carrying gave it gravity; back on its peg it stays there.
    body->Halt();
    body->simulated = true;
  }
}

// The number in the name is one above the picture's entry: "GLasses3" takes Glasses[2]. An unknown
// name is logged and the images appear with the sprite they already had.
void PlayerController::GlassesActivate(const std::string& name) {
  bool matched = false;
  for (int n = 1; n <= 8; ++n) {
    if (name != "GLasses" + std::to_string(n)) continue;
    const SpritePtr& sprite = Glasses.at(static_cast<size_t>(n - 1));
    GlassesSit->sprite = sprite;
    GlassesStand->sprite = sprite;
    matched = true;
  }
  if (!matched) Log("Glasses Not Matched");
  GlassesSit->Show();
  GlassesStand->Show();
}

// Puts a hand item's picture into the hand. Expects the caller to have dealt with the item itself,
// since only its name arrives here.
void PlayerController::PickAbleItemsActivated(const std::string& name) {
  NormalPos->Hide();
  PickingPos->Show();
  HandItem item = LookUpHandItem(name);
  // An unknown name puts the arm back at rest and leaves both pickers as they were.
  if (item.index < 0) {
    PickingPos->Hide();
    NormalPos->Show();
    return;
  }
  if (item.sound) PlaySound(item.sound);
  const SpritePtr& sprite = PickAbleItems.at(static_cast<size_t>(item.index));
  // Both bodies get the picture, although one of them is hidden, so the item is still in the hand
  // after ShowBodies swaps them.
  for (Image* picker : {SitPicker.Checked(), StandPicker.Checked()}) {
    picker->sprite = sprite;
    // Shown and active alike, so that a picker left switched off either way comes back.
    picker->gameObject()->SetActive(true);
    picker->Show();
    // Needs the new sprite in place, because the size is taken from it.
    picker->SetNativeSize();
  }
}

void PlayerController::SetLips(const SpritePtr& sprite) {
  StandLips->sprite = sprite;
  SitLips->sprite = sprite;
}

void PlayerController::EatingAnim() {
  // A default SequenceId means no chewing has been started yet. Stopping the earlier run keeps two
  // sequences from setting the lips against each other.
  if (chewing_ != SequenceId{}) StopSequence(chewing_);
  chewing_ = StartSequence(Chew());
}

// Opens and closes the mouth three times: open at 0, 0.4 and 0.8 s, closed at 0.2, 0.6 and 0.9 s.
// The sound plays once, at the first closing.
Sequence PlayerController::Chew() {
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

void PlayerController::DisableAnimator(Animator* animator) {
  StartSequence(SwitchOff(Ref<Animator>(animator)));
}

Sequence PlayerController::SwitchOff(Ref<Animator> animator) {
  co_await WaitForSeconds(0.99);
  // The Ref is read again after the wait, since the animator may have been destroyed meanwhile.
  if (Animator* a = animator.get()) {
    a->SetEnabled(false);
    a->gameObject()->SetActive(false);
  }
}

// Ends the drag and puts the character back, standing, at a random place in the row that is the
// panel's parent.
void PlayerController::BackToPanel(GameObject* panel) {
  overPanel_ = false;
  // The drag ends before inPanel is set, because Update clears inPanel on a character that is
  // held.
  TmpDrag->draggedObject = nullptr;
  inPanel = true;
  StopBody();
  if (auto* box = GetComponent<BoxCollider2D>()) box->isTrigger = true;
  Transform* row = panel->transform()->parent();
  float z = transform()->position().z;
  transform()->SetParent(row, true);
  // A row whose name is not in the table keeps the character where SetParent put it.
  for (const Row& r : kRows) {
    if (row->gameObject()->name != r.name) continue;
    float x = static_cast<float>(world().random().Range(r.xMin, r.xMax));
    transform()->SetLocalPosition({x, r.y, z});
  }
  ShowBodies(true);
}

void PlayerController::OnTriggerStay2D(Collider2D* other) {
  if (!other || !other->isActiveAndEnabled()) return;
  GameObject* go = other->gameObject();
  Log(go->name + " : " + go->tag);
  // Sitting is decided here and not on entry: the contact with a chair usually begins while the
  // character is still carried, and it may sit only after the finger lets go.
  if (go->CompareTag("Chair") && !Held() && !inPanel) {
    SitDown(go);
  } else if (go->CompareTag("CharacterPanel") && overPanel_ && Held() &&
             TmpDrag->FingerOverPanel(go)) {
    BackToPanel(go);  // carried over the bench feet first: back once the finger gets there
  }
}

void PlayerController::OnTriggerExit2D(Collider2D* other) {
  // Once the body has left the panel, the finger reaching it no longer sends the character back; a
  // new contact is needed.
  if (other && other->gameObject()->CompareTag("CharacterPanel")) overPanel_ = false;
}

void PlayerController::SitDown(GameObject* chair) {
  Log("Hello");
  TempChair = chair;
  // With the collider left on, the stay contact would seat the character again at each step.
  // ChairColliderOn turns it back on.
  if (auto* box = chair->GetComponent<BoxCollider2D>()) box->SetEnabled(false);
  TmpDrag->IsSitOnChair = true;
  ShowBodies(false);
  Vector3 seat = chair->transform()->position();
  // Raised above the chair's own position: a chair at y 2.0 puts the character at y 2.7.
  transform()->SetPosition({seat.x, seat.y + 0.7f, seat.z});
  StopBody();
}

// Undoes SitDown once the finger lifts the character. Clearing TempChair makes it run once for
// each sitting.
void PlayerController::ChairColliderOn() {
  if (!TempChair || inPanel || !Held()) return;
  Log("Exit Chair : " + TempChair->name);
  if (auto* box = TempChair->GetComponent<BoxCollider2D>()) box->SetEnabled(true);
  TempChair = nullptr;
  ShowBodies(true);
}

void PlayerController::EntryAnimDestroy() {
  if (auto* animator = GetComponent<Animator>()) world().Destroy(animator);
}

HV_REGISTER_COMPONENT(PlayerController) {
  r.Field("Eyes", &PlayerController::Eyes);
  r.Field("SittingEyes", &PlayerController::SittingEyes);
  r.Field("CurrentSceneScript", &PlayerController::CurrentSceneScript);
  r.Field("inPanel", &PlayerController::inPanel);
  r.Field("Glasses", &PlayerController::Glasses);
  r.Field("GlassesSit", &PlayerController::GlassesSit);
  r.Field("GlassesStand", &PlayerController::GlassesStand);
  r.Field("GlassesPositions", &PlayerController::GlassesPositions);
  r.Field("PickAbleItems", &PlayerController::PickAbleItems);
  r.Field("SitPicker", &PlayerController::SitPicker);
  r.Field("StandPicker", &PlayerController::StandPicker);
  r.Field("NormalPos", &PlayerController::NormalPos);
  r.Field("PickingPos", &PlayerController::PickingPos);
  r.Field("StandLips", &PlayerController::StandLips);
  r.Field("SitLips", &PlayerController::SitLips);
  r.Field("Normal", &PlayerController::Normal);
  r.Field("Eating", &PlayerController::Eating);
  r.Field("RandPosForGlasses", &PlayerController::RandPosForGlasses);
  r.Field("TempChair", &PlayerController::TempChair);
  r.Field("tempGlasses", &PlayerController::tempGlasses);
  r.Op("Init", &PlayerController::Init);
  r.Op("OpenEyes", &PlayerController::OpenEyes);
  r.Op("CloseEyes", &PlayerController::CloseEyes);
  r.Op("GlassesActivate", &PlayerController::GlassesActivate);
  r.Op("PickAbleItemsActivated", &PlayerController::PickAbleItemsActivated);
  r.Op("EatingAnim", &PlayerController::EatingAnim);
  r.Op("ChairColliderOn", &PlayerController::ChairColliderOn);
  r.Op("EntryAnimDestroy", &PlayerController::EntryAnimDestroy);
  // The sizes follow from the highest entries used: "GLasses8" reads entry 7 and "Bag3_3" reads
  // entry 27.
  r.Check([](const PlayerController& c) -> std::string {
    if (c.Glasses.size() < 8) return "Glasses: needs 8 glasses pictures";
    if (c.PickAbleItems.size() < 28) return "PickAbleItems: needs 28 hand-item pictures";
    return "";
  });
}

}  // namespace hv
