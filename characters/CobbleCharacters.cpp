/*
 * Moves a character between panel, hand, chair, bed and shower in answer to physics contacts.
 * Start looks up the drag controller, and Held asks it whether this character is being carried:
 * chairs, beds, showers and items react to a character that is let go, the panel to one that is
 * carried. Whatever is occupied has its box switched off, and a later drag frame or drop switches
 * it on again through ChairColliderOn or AfterSleepAwake. The spawner puts copies of objects back
 * into the scene, both for a full hand and for changed clothes. The title sequence at the end
 * stands apart and shares no state with the characters.
 */
#include "characters/CobbleCharacters.h"

#include <exception>

#include "characters/DragAndDropTarvo.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/scene/SceneManager.h"
#include "engine/tween/Tween.h"
#include "engine/ui/ScrollRect.h"
#include "progress/AchievementUpdater.h"

namespace hv {

namespace {

void SetBoxEnabled(GameObject* go, bool enabled) {
  if (auto* box = go->GetComponent<BoxCollider2D>()) box->SetEnabled(enabled);
}

// Each report adds 50 to the named achievement; in a scene without an updater it does nothing.
void Report(const char* achievement) {
  if (AchievementUpdater* updater = AchievementUpdater::Instance) updater->Add(achievement, 50);
}

}  // namespace

// ---------------------------------------------------------------- spawner

GameObject* GeneratePrefab::Copy(Vector3 localPosition) {
  GameObject* original = prefabToGenerate.get();
  // The world comes from the original because a character makes its spawner with make_unique, so
  // that spawner sits on no object of its own.
  World& w = original->world();
  GameObject* copy = w.Instantiate(original, posWhereToGenerate.get());
  tempObject = copy;
  // The offset is measured from the anchor, so it has to be set here, before the callers move the
  // copy under ItemParent with its world place kept.
  copy->transform()->SetLocalPosition(localPosition);
  return copy;
}

void GeneratePrefab::Generate() {
  // The item comes back as large as it was in the scene, whatever the scale of the
  // character whose face gives it back.
  Vector3 size = prefabToGenerate->transform()->lossyScale();
  GameObject* copy = Copy({300, 0, 0});
  copy->transform()->SetLocalScale({1, 1, 1});
  if (auto* box = copy->GetComponent<BoxCollider2D>()) box->isTrigger = false;
  if (DragAndDropTarvo* drag = DragAndDropTarvo::Instance())
    copy->transform()->SetParent(drag->ItemParent->transform(), true);
  // Read after the move: without a drag controller the parent is still the one Copy gave it, and
  // the size has to be worked out against that one.
  Transform* parent = copy->transform()->parent();
  Vector3 outer = parent ? parent->lossyScale() : Vector3{1, 1, 1};
  // World size divided by the parent's scale gives the local scale: an item 0.5 wide under a
  // parent scaled 2 gets 0.25 and is still 0.5 wide in the world. An axis the parent scales to 0
  // keeps the undivided size, which avoids dividing by zero.
  auto part = [](float whole, float of) { return of != 0 ? whole / of : whole; };
  copy->transform()->SetLocalScale(
      {part(size.x, outer.x), part(size.y, outer.y), part(size.z, outer.z)});
}

GameObject* GeneratePrefab::GenerateItems() {
  GameObject* copy = Copy({-300, 0, 0});
  // The original may be inactive: a picked-up item is switched off before the hand's old item is
  // copied from it.
  copy->SetActive(true);
  if (auto* box = copy->GetComponent<BoxCollider2D>()) box->isTrigger = false;
  if (DragAndDropTarvo* drag = DragAndDropTarvo::Instance())
    copy->transform()->SetParent(drag->ItemParent->transform(), true);
  // Set after the change of parent, so the half is relative to ItemParent and not to the
  // character.
  copy->transform()->SetLocalScale({0.5f, 0.5f, 0.5f});
  return copy;
}

// ---------------------------------------------------------------- character

CobbleCharacters::CobbleCharacters() = default;
CobbleCharacters::~CobbleCharacters() = default;

template <class F>
void CobbleCharacters::Guarded(F&& f) {
  CatchAndLog(f);
}

bool CobbleCharacters::Held() const {
  DragAndDropTarvo* drag = TmpDrag.get();
  return drag && drag->Holds(gameObject());
}

void CobbleCharacters::StopBody() {
  if (auto* body = GetComponent<Rigidbody2D>()) body->Halt();
}

void CobbleCharacters::SettleBody() {
  settled_.Settle(GetComponent<Rigidbody2D>());
}

void CobbleCharacters::FreeBody() {
  settled_.Free(GetComponent<Rigidbody2D>());
}

void CobbleCharacters::Start() {
  TmpDrag = world().FindObjectOfType<DragAndDropTarvo>();
  prefabScript = std::make_unique<GeneratePrefab>();
  // Scale and height are noted before any drag can change them; ReturnToPanel restores both.
  myLocalScale = transform()->localScale();
  panelHomeY_ = transform()->localPosition().y;
  OpenEyes();
  Init();
  StartSequence(WakeCheck());
}

// The eyes image shows closed lids, so hiding it opens the eyes. OpenEyes and CloseEyes schedule
// each other: 1.0 s open, 0.4 s shut, a blink every 1.4 s. Cancelling before each Invoke keeps
// extra calls, such as those of the wake check, from piling up timers.
void CobbleCharacters::OpenEyes() {
  Guarded([&] {
    if (isSleeping) return;
    eyes->Hide();
    CancelInvoke(&CobbleCharacters::CloseEyes);
    Invoke(&CobbleCharacters::CloseEyes, 1.0);
  });
}

void CobbleCharacters::CloseEyes() {
  Guarded([&] {
    eyes->Show();
    // A sleeper's lids are shown but no reopening is scheduled. An OpenEyes still pending from
    // before returns at its own sleep test, so the eyes stay shut.
    if (isSleeping) return;
    CancelInvoke(&CobbleCharacters::OpenEyes);
    Invoke(&CobbleCharacters::OpenEyes, 0.4);
  });
}

void CobbleCharacters::Init() {
  if (!inPanel) return;
  if (auto* box = GetComponent<BoxCollider2D>()) box->isTrigger = true;
  if (transform()->childCount() > 0)
    if (auto* box = transform()->GetChild(0)->gameObject()->GetComponent<BoxCollider2D>())
      box->isTrigger = true;
}

Sequence CobbleCharacters::WakeCheck() {
  for (;;) {
    chkblinking();
    co_await WaitForSeconds(1);
  }
}

void CobbleCharacters::chkblinking() {
  Guarded([&] {
    GameObject* mask = world().Find("BedMask");
    // The rotation is compared with exactly 0, so a character still tilted as it lay does not wake
    // here.
    if (mask && transform()->localRotation().z == 0 && mask->transform()->childCount() == 1) {
      isSleeping = false;
      OpenEyes();
    }
  });
}

void CobbleCharacters::OnTriggerEnter2D(Collider2D* other) {
  if (inPanel || !other || !other->isActiveAndEnabled()) return;
  GameObject* go = other->gameObject();
  bool held = Held();
  Guarded([&] {
    if (go->CompareTag("PickAbleItems") && !held) {
      go->SetActive(false);
      PickAbleItemsActivated(go);
    } else if (go->CompareTag("CharacterPanel") && held) {
      // Remembered because the character's box may reach the panel before the finger does;
      // OnTriggerStay2D then finishes the return.
      overPanel_ = true;
      if (TmpDrag->FingerOverPanel(go)) ReturnToPanel(go);
    } else if (go->CompareTag("Bed") && !held) {
      LieDown(go, other);
    } else if (go->name == "ShowerCollider" && !held) {
      StepIntoShower(go, other);
    }
  });
}

// Chairs are handled here and not on entry, because a carried character touches the chair while
// still held and is let go with the contact already begun. SitDown switches the chair's box off,
// which ends the contact.
void CobbleCharacters::OnTriggerStay2D(Collider2D* other) {
  if (inPanel || !other || !other->isActiveAndEnabled()) return;
  GameObject* go = other->gameObject();
  if (go->CompareTag("Chair") && !Held()) {
    Guarded([&] { SitDown(go); });
  } else if (go->CompareTag("CharacterPanel") && overPanel_ && Held() &&
             TmpDrag->FingerOverPanel(go)) {
    // Carried over the panel feet first: it goes back once the finger gets there.
    Guarded([&] { ReturnToPanel(go); });
  }
}

void CobbleCharacters::OnTriggerExit2D(Collider2D* other) {
  if (other && other->gameObject()->CompareTag("CharacterPanel")) overPanel_ = false;
}

void CobbleCharacters::OnCollisionEnter2D(const Collision2D& collision) {
  // Riding works also from the panel.
  if (collision.gameObject && collision.gameObject->CompareTag("WaterItems"))
    Guarded([&] { transform()->SetParent(collision.gameObject->transform(), true); });
}

void CobbleCharacters::ReturnToPanel(GameObject* panel) {
  overPanel_ = false;
  // Letting go first makes Held false, so the drag no longer claims the character while it is
  // being placed.
  TmpDrag->draggedObject = nullptr;
  // Done here because ChairColliderOn ignores characters in the panel; the chair would otherwise
  // stay switched off.
  if (TempChair) LeaveChair();
  inPanel = true;
  StopBody();
  if (auto* box = GetComponent<BoxCollider2D>()) box->isTrigger = true;
  // Relies on the scene's layout: the second child of the panel's parent must carry the ScrollRect
  // whose content holds the characters.
  Transform* holder = panel->transform()->parent()->GetChild(1);
  ScrollRect* scroll = holder->gameObject()->GetComponent<ScrollRect>();
  transform()->SetParent(scroll->content.get(), true);
  // Back in its row at its panel size, whatever height and size it was let go at, so
  // nothing of it reaches above the panel.
  Vector3 at = transform()->localPosition();
  transform()->SetLocalPosition({at.x, panelHomeY_, at.z});
  transform()->SetLocalEulerAngles({0, 0, 0});
  transform()->SetLocalScale(myLocalScale);
}

void CobbleCharacters::LieDown(GameObject* bed, Collider2D* bedCollider) {
  Report("bed");
  Log("Yes Bed ");
  TmpDrag->draggedObject = nullptr;
  SettleBody();
  Transform* pose = myBedPosition2.get();
  // The bed becomes the parent first, since the marker's pose is given in local values and is
  // copied as such.
  transform()->SetParent(bed->transform(), true);
  transform()->SetLocalPosition(pose->localPosition());
  transform()->SetLocalRotation(pose->localRotation());
  transform()->SetLocalScale(pose->localScale());
  bedCollider->SetEnabled(false);
  // Must be set before CloseEyes, which would otherwise schedule the eyes to open again.
  isSleeping = true;
  CloseEyes();
}

void CobbleCharacters::StepIntoShower(GameObject* shower, Collider2D* showerCollider) {
  TmpDrag->draggedObject = nullptr;
  StopBody();
  transform()->SetParent(shower->transform()->GetChild(0), true);
  transform()->SetLocalPosition({0, 0, 0});
  // Boy and Girl keep the size they arrive with; other characters are set to scale 1.
  if (!gameObject()->CompareTag("Boy") && !gameObject()->CompareTag("Girl"))
    transform()->SetLocalScale({1, 1, 1});
  showerCollider->SetEnabled(false);
}

void CobbleCharacters::PickAbleItemsActivated(GameObject* item) {
  Guarded([&] {
    Image* itemImage = item->GetComponent<Image>();
    // Saved now, because with a full hand the item's own sprite is overwritten below before the
    // hand takes it.
    oldSprite = itemImage ? itemImage->sprite : nullptr;
    if (itemPicker->shown()) {
      Log("Enable");
      oldItem = item;
      // The new item serves as the template for the old one. With a cup in the hand and a hat
      // picked up, the hat's object takes the cup sprite, its copy appears as the cup, and the
      // hand then gets the hat from oldSprite.
      if (itemImage) itemImage->sprite = itemPicker->sprite;
      generatePrefabs(item, itemPicker->transform());
    }
    itemPicker->sprite = oldSprite;
    itemPicker->Show();
    // The item itself is put away, so its sound (a hair dryer's hum) plays from the hand; an
    // item without one leaves the hand quiet.
    HandSound(item);
    if (shirt->shown())
      shirt->sprite = holdingShirts;
    else if (frog && frog->shown())
      frog->sprite = isSitting ? sittingFrogHolding : normalFrogHolding;
  });
}

void CobbleCharacters::HandSound(GameObject* item) {
  GameObject* hand = itemPicker->gameObject();
  AudioSource* from = item->GetComponent<AudioSource>();
  AudioSource* out = hand->GetComponent<AudioSource>();
  if (!from || !from->clip) {
    if (out) out->Stop();
    return;
  }
  // The hand gets its audio source with the first item that has a sound, and later items reuse it.
  if (!out) out = hand->AddComponent<AudioSource>();
  out->clip = from->clip;
  out->loop = from->loop;
  out->volume = from->volume;
  out->Play();
}

void CobbleCharacters::SitDown(GameObject* chair) {
  TempChair = chair;
  // With its box off, the chair can neither seat a second character nor seat this one again on the
  // next contact.
  SetBoxEnabled(chair, false);
  TmpDrag->IsSitOnChair = true;
  isSitting = true;
  if (pant->shown())
    pant->sprite = sittingPant;
  else if (frog && frog->shown())
    frog->sprite = itemPicker->shown() ? sittingFrogHolding : sittingFrog;
  PlaceOnChair(chair);
  // Chairs are told apart by exact object name, here and in PlaceOnChair, so renaming one in the
  // scene drops its special behaviour.
  const std::string& name = chair->name;
  if (name == "Beach_Chair1" || name == "Beach_Chair2") {
    if (world().Get<SceneManager>()->activeSceneBuildIndex() == 10) Report("lifter");
  } else if (name == "CamelCollider") {
    if (auto* audio = chair->GetComponent<AudioSource>()) audio->Play();
  } else if (name == "King_Chair") {
    Report("king_chair");
  }
}

// Shared by SitDown and SitBack, so it holds just the placing; sprites, sounds and achievements
// belong to SitDown. A seat at height 2 puts the sitter at 2.5, except on the beach chairs, where
// the sitter becomes a child at the chair's own origin.
void CobbleCharacters::PlaceOnChair(GameObject* chair) {
  SettleBody();
  Vector3 seat = chair->transform()->position();
  transform()->SetPosition({seat.x, seat.y + 0.5f, seat.z});
  if (chair->name == "Beach_Chair1" || chair->name == "Beach_Chair2") {
    transform()->SetParent(chair->transform(), true);
    transform()->SetLocalPosition({0, 0, 0});
    transform()->SetLocalEulerAngles({0, 0, 0});
  } else if (chair->name == "CsaLeft" || chair->name == "CsaRight") {
    // A lift seat moves: its sitter, who would otherwise sit on in the air, goes with it. It
    // stays among the room's things rather than under the seat, so it is still drawn (and
    // pressed) in front of the room's pictures the seat passes behind.
    ridesSeat_ = true;
  }
}

void CobbleCharacters::LateUpdate() {
  // After the frame's animation, so the sitter is where its seat is now.
  if (!ridesSeat_) return;
  GameObject* seat = TempChair.get();
  // While held, the finger decides the position. ridesSeat_ stays set, so a sitter dropped back
  // onto the seat follows it again.
  if (!seat || !isSitting || Held()) return;
  Vector3 at = seat->transform()->position();
  Vector3 me = transform()->position();
  transform()->SetPosition({at.x, at.y + 0.5f, me.z});
}

// The chair's box is switched off while occupied, so no contact tells when the two part and their
// bounds are compared instead. Boxes that merely touch do not overlap: 0 to 2 against 2 to 4 fails
// because 2 < 2 is false. If either box is missing the answer is false, and a held character then
// leaves the chair.
bool CobbleCharacters::OverOwnChair() const {
  auto* myBox = GetComponent<BoxCollider2D>();
  auto* chairBox = TempChair ? TempChair->GetComponent<BoxCollider2D>() : nullptr;
  if (!myBox || !chairBox) return false;
  Rect mine = myBox->ShapeBounds();
  Rect chair = chairBox->ShapeBounds();
  return mine.x < chair.x + chair.width && chair.x < mine.x + mine.width &&
         mine.y < chair.y + chair.height && chair.y < mine.y + mine.height;
}

void CobbleCharacters::LeaveChair() {
  ridesSeat_ = false;
  // Needs TempChair, so it comes before the reference is cleared; callers make sure there is a
  // chair.
  SetBoxEnabled(TempChair.get(), true);
  TempChair = nullptr;
  isSitting = false;
  if (pant->shown())
    pant->sprite = normalPant;
  else if (frog && frog->shown())
    frog->sprite = itemPicker->shown() ? normalFrogHolding : normalFrog;
}

void CobbleCharacters::ChairColliderOn() {
  Guarded([&] {
    if (!TempChair || inPanel || !Held()) return;
    // Lifted but still over the chair it has not got up yet: a finger that rests on a
    // sitter (a pair of glasses just put on) must not make it sit down, and count, again.
    if (OverOwnChair()) return;
    LeaveChair();
  });
}

bool CobbleCharacters::SitBack() {
  bool seated = false;
  Guarded([&] {
    if (!TempChair || !isSitting || inPanel) return;
    // Also settles the body again, which FreeBody had released when the character was picked up.
    PlaceOnChair(TempChair.get());
    seated = true;
  });
  return seated;
}

void CobbleCharacters::AfterSleepAwake() {
  Guarded([&] {
    if (Transform* marker = myBedPosition2.get()) {
      Transform* bed = marker->parent();
      // One child means that just the marker is left. A sleeper makes it two, so this has to run
      // after the dropped character has left the bed.
      if (bed->childCount() == 1) {
        SetBoxEnabled(bed->gameObject(), true);
        isSleeping = false;
        OpenEyes();
      } else {
        Log("other character selected");
      }
    }
    if (GameObject* showerPos = world().Find("ShowerPos");
        showerPos && showerPos->transform()->childCount() == 0) {
      if (Transform* shower = showerPos->transform()->parent())
        SetBoxEnabled(shower->gameObject(), true);
    }
  });
}

GameObject* CobbleCharacters::generatePrefabs(GameObject* obj, Transform* pos) {
  // Covers a call that comes before Start has made the spawner. The spawner is reused, so each
  // request overwrites the previous object and anchor.
  if (!prefabScript) prefabScript = std::make_unique<GeneratePrefab>();
  prefabScript->prefabToGenerate = obj;
  prefabScript->posWhereToGenerate = pos;
  return prefabScript->GenerateItems();
}

// ---------------------------------------------------------------- title letters

void CobbleController::AnimStart() {
  StartSequence(Letters());
}

// Each letter jumps for 0.3 s but the next starts after 0.2 s, so neighbours overlap. The extra
// 0.2 s after the loop lets the last letter land before the picture grows. Five letters take 5 ×
// 0.2 + 0.2 + 0.3 = 1.5 s until the scene changes.
Sequence CobbleController::Letters() {
  TweenManager& tweens = TweenManager::Of(world());
  for (const Ref<Transform>& letter : Alphabets) {
    GameObject* go = letter->gameObject();
    tweens.Scale(go, Vector3{1, 1, 1}, 0.1f);
    tweens.LocalJump(go, letter->localPosition(), 150, 0.3f, 1);
    co_await WaitForSeconds(0.2);
  }
  co_await WaitForSeconds(0.2);
  tweens.Scale(Girl->gameObject(), Vector3{1, 1, 1}, 0.3f);
  co_await WaitForSeconds(0.3);
  SceneManager& scenes = *world().Get<SceneManager>();
  // Expects another scene after this one in the build order.
  scenes.LoadScene(scenes.activeSceneBuildIndex() + 1);
}

// ---------------------------------------------------------------- registration

HV_REGISTER_COMPONENT(GeneratePrefab) {
  r.Field("prefabToGenerate", &GeneratePrefab::prefabToGenerate);
  r.Field("posWhereToGenerate", &GeneratePrefab::posWhereToGenerate);
  r.Op("Generate", &GeneratePrefab::Generate);
}

HV_REGISTER_COMPONENT(CobbleCharacters) {
  r.Field("shirt", &CobbleCharacters::shirt);
  r.Field("pant", &CobbleCharacters::pant);
  r.Field("eyes", &CobbleCharacters::eyes);
  r.Field("itemPicker", &CobbleCharacters::itemPicker);
  r.Field("frog", &CobbleCharacters::frog);
  r.Field("isFemale", &CobbleCharacters::isFemale);
  r.Field("isSitting", &CobbleCharacters::isSitting);
  r.Field("inPanel", &CobbleCharacters::inPanel);
  r.Field("isSleeping", &CobbleCharacters::isSleeping);
  r.Field("changeMyDress", &CobbleCharacters::changeMyDress);
  r.Field("normalShirts", &CobbleCharacters::normalShirts);
  r.Field("holdingShirts", &CobbleCharacters::holdingShirts);
  r.Field("normalPant", &CobbleCharacters::normalPant);
  r.Field("sittingPant", &CobbleCharacters::sittingPant);
  r.Field("normalFrog", &CobbleCharacters::normalFrog);
  r.Field("normalFrogHolding", &CobbleCharacters::normalFrogHolding);
  r.Field("sittingFrog", &CobbleCharacters::sittingFrog);
  r.Field("sittingFrogHolding", &CobbleCharacters::sittingFrogHolding);
  r.Field("myFoldingDress", &CobbleCharacters::myFoldingDress);
  r.Field("myFoldingShirt", &CobbleCharacters::myFoldingShirt);
  r.Field("myFoldingPant", &CobbleCharacters::myFoldingPant);
  r.Field("myFoldingFrog", &CobbleCharacters::myFoldingFrog);
  r.Field("myBedPosition2", &CobbleCharacters::myBedPosition2);
  r.Op("OpenEyes", &CobbleCharacters::OpenEyes);
  r.Op("CloseEyes", &CobbleCharacters::CloseEyes);
  r.Op("Init", &CobbleCharacters::Init);
  r.Op("chkblinking", &CobbleCharacters::chkblinking);
  r.Op("PickAbleItemsActivated", &CobbleCharacters::PickAbleItemsActivated);
  r.Op("ChairColliderOn", &CobbleCharacters::ChairColliderOn);
  r.Op("AfterSleepAwake", &CobbleCharacters::AfterSleepAwake);
  r.Op("ChangeDress", &CobbleCharacters::ChangeDress);
  r.Op("ChangeShirt", &CobbleCharacters::ChangeShirt);
  r.Op("ChangePant", &CobbleCharacters::ChangePant);
  r.Op("ChangeFrog", &CobbleCharacters::ChangeFrog);
  // Most uses test frog first, but ChangeFrog sets its sprite without a test, so a female
  // character without the image is reported here.
  r.Check([](const CobbleCharacters& c) -> std::string {
    if (c.isFemale && !c.frog)
      return "frog: Female Frog Dress Image , Simple Sprites , Folding Sprites is Empty (Total 6 "
             "sprites)";
    return "";
  });
}

HV_REGISTER_COMPONENT(CobbleController) {
  r.Field("Alphabets", &CobbleController::Alphabets);
  r.Field("Girl", &CobbleController::Girl);
  r.Op("AnimStart", &CobbleController::AnimStart);
}

}  // namespace hv
