/*
 * Puts babies to sleep in two beds and on three roll-out mats, and wakes them again. Each frame
 * BabyBedReporter looks for a sleeping baby among its place's children, stands it beside the
 * place, hides it and reports both names to BedCollider. BedCollider then shows a head picture
 * there and remembers the name, which is all that links the head to the hidden character until a
 * tap on the head brings it back. SleepingMatCollider decides whether a mat can serve as a bed:
 * the matching roller unrolls it, and a tap rolls it up and returns the roller.
 */
#include "scenes/beds/BedCollider.h"

#include <array>
#include <string_view>

#include "characters/CobbleCharacters.h"
#include "characters/DragAndDropTarvo.h"
#include "engine/anim/Animation.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/ui/Button.h"

namespace hv {

namespace {

// The babies by their number in the list of head pictures.
constexpr std::array<std::string_view, 10> kBabies = {
    "BabyBoy1",  "BabyBoy2",  "BabyBoy3",  "BabyBoy4",  "BabyBoy5",
    "BabyGirl5", "BabyGirl4", "BabyGirl3", "BabyGirl2", "BabyGirl1"};

// The result is also the index into Heads, so both lists must keep the same order. The girls count
// down: BabyGirl5 gives 5 and BabyGirl1 gives 9. Any name that is not an exact match gives -1.
int BabyNumber(std::string_view name) {
  for (size_t i = 0; i < kBabies.size(); ++i)
    if (kBabies[i] == name) return static_cast<int>(i);
  return -1;
}

// Switches the Button on the same object as the given component, which keeps its own enabled
// state; a missing component or Button is ignored.
void SetButtonEnabled(Component* on, bool enabled) {
  if (!on) return;
  if (auto* button = on->GetComponent<Button>()) button->SetEnabled(enabled);
}

void SetShown(Component* on, bool shown) {
  if (!on) return;
  if (auto* image = on->GetComponent<Image>()) {
    if (shown)
      image->Show();
    else
      image->Hide();
  }
}

}  // namespace

// Places are told apart by object name: Bed1 and Bed2 become numbers 1 and 2, Ghada1 to Ghada3
// become 3 to 5. The character's name is stored per place so that HeadCLicked can wake the right
// one, and only a name from kBabies changes the head's picture.
void BedCollider::BedTrigger(const std::string& _CharName, const std::string& BedNumber) {
  if (BedNumber == "Bed1") {
    SleepingHead->Show();
    SleepingCharName = _CharName;
    _bednumber = 1;
  } else if (BedNumber == "Bed2") {
    SleepingHead2->Show();
    SleepingCharName2 = _CharName;
    _bednumber = 2;
  } else if (BedNumber == "Ghada1") {
    // The three mats also have a blanket, shown together with the head and hidden again on waking.
    SleepingHead3->Show();
    Blanket->SetActive(true);
    SleepingCharName3 = _CharName;
    _bednumber = 3;
  } else if (BedNumber == "Ghada2") {
    SleepingHead4->Show();
    Blanket2->SetActive(true);
    SleepingCharName4 = _CharName;
    _bednumber = 4;
  } else if (BedNumber == "Ghada3") {
    SleepingHead5->Show();
    Blanket3->SetActive(true);
    SleepingCharName5 = _CharName;
    _bednumber = 5;
  }
  int number = BabyNumber(_CharName);
  if (number >= 0)
    ChangeHeadSprites(number, _bednumber);
  else
    Log("Character Not Matched");
}

void BedCollider::ChangeHeadSprites(int _num, int Bed) {
  Image* head = nullptr;
  switch (Bed) {
    case 1:
      head = SleepingHead.get();
      break;
    case 2:
      head = SleepingHead2.get();
      break;
    case 3:
      // A mat's button is off while a baby sleeps on it, so the mat takes no tap through it;
      // HeadCLicked turns it on again.
      SetButtonEnabled(mat1.get(), false);
      head = SleepingHead3.get();
      break;
    case 4:
      SetButtonEnabled(mat2.get(), false);
      head = SleepingHead4.get();
      break;
    case 5:
      SetButtonEnabled(mat3.get(), false);
      head = SleepingHead5.get();
      break;
    default:
      return;
  }
  // Heads needs a picture for every number BabyNumber can give, 0 to 9, as at() throws past the
  // end. The native size comes from the sprite, so it is set after the sprite is changed.
  head->sprite = Heads.at(static_cast<size_t>(_num));
  head->SetNativeSize();
}

// Undoes BedTrigger for one place, using the same numbers 1 to 5; any other number changes
// nothing. The place is enabled again before its character wakes, ready for the next sleeper.
void BedCollider::HeadCLicked(int _Position) {
  const std::string* name = nullptr;
  switch (_Position) {
    case 1:
      SleepingHead->Hide();
      Bed1->SetEnabled(true);
      name = &SleepingCharName;
      break;
    case 2:
      SleepingHead2->Hide();
      Bed2->SetEnabled(true);
      name = &SleepingCharName2;
      break;
    case 3:
      SleepingHead3->Hide();
      Blanket->SetActive(false);
      mat1->SetEnabled(true);
      SetButtonEnabled(mat1.get(), true);
      name = &SleepingCharName3;
      break;
    case 4:
      SleepingHead4->Hide();
      Blanket2->SetActive(false);
      mat2->SetEnabled(true);
      SetButtonEnabled(mat2.get(), true);
      name = &SleepingCharName4;
      break;
    case 5:
      SleepingHead5->Hide();
      Blanket3->SetActive(false);
      mat3->SetEnabled(true);
      SetButtonEnabled(mat3.get(), true);
      name = &SleepingCharName5;
      break;
    default:
      return;
  }
  ActivateCharacter(*name);
}

// The character appears where BabyBedReporter stood it before hiding it. The loop does not stop at
// a match, so every entry of that name is activated, and each other entry logs a line.
void BedCollider::ActivateCharacter(const std::string& _name) {
  for (const Ref<GameObject>& character : Characters) {
    GameObject* go = character.get();
    if (go && go->name == _name)
      go->SetActive(true);
    else
      Log("NotMatched");
  }
}

// ---------------------------------------------------------------- mats

void SleepingMatCollider::OnTriggerEnter2D(Collider2D* other) {
  Log("working");
  if (!other) return;
  GameObject* roller = other->gameObject();
  // Things other than rollers touch the mat too, and they must not unroll it.
  if (!roller->CompareTag("MatRoller")) return;
  // Each mat takes one roller only: Ghada1 the Green, Ghada2 the Red and Ghada3 the Purple one.
  const std::string& place = gameObject()->name;
  Ref<GameObject>* slot = nullptr;
  if (place == "Ghada1" && roller->name == "Green")
    slot = &greemMat;
  else if (place == "Ghada2" && roller->name == "Red")
    slot = &RedMat;
  else if (place == "Ghada3" && roller->name == "Purple")
    slot = &PurpleMat;
  // A roller of the wrong colour leaves here, before the mat or the roller has been changed.
  if (!slot) return;
  if (auto* image = GetComponent<Image>()) {
    // Full opacity is more than looks: BabyBedReporter accepts a mat as a bed only when its alpha
    // is at least 1.
    image->color = {1, 1, 1, 1};
    // A mat rolled up by a tap was hidden; unrolling shows it again.
    image->Show();
  }
  // The roller leaves the hand and waits, out of sight and out of reach, where the mat lies.
  if (DragAndDropTarvo* drag = DragAndDropTarvo::Instance(); drag && drag->Holds(roller))
    drag->draggedObject = nullptr;
  SetShown(other, false);
  other->SetEnabled(false);
  if (auto* body = roller->GetComponent<Rigidbody2D>()) {
    // With its collider off nothing would hold the roller up, so its motion and gravity are
    // stopped to keep it at the mat.
    body->Halt();
    body->gravityScale = 0;
  }
  if (auto* anim = GetComponent<Animation>()) anim->Play();
  *slot = roller;
  // SleepingMatClicked later lifts the roller from this position, so it comes back directly above
  // its own mat.
  roller->transform()->SetPosition(transform()->position());
}

// The number must belong to the mat this component sits on: 1 for Ghada1, 2 for Ghada2, 3 for
// Ghada3. It also selects which stored roller is given back.
void SleepingMatCollider::SleepingMatClicked(int _num) {
  const char* place = nullptr;
  GameObject* roller = nullptr;
  switch (_num) {
    case 1:
      place = "Ghada1";
      roller = greemMat.get();
      break;
    case 2:
      place = "Ghada2";
      roller = RedMat.get();
      break;
    case 3:
      place = "Ghada3";
      roller = PurpleMat.get();
      break;
    default:
      return;
  }
  // Only a mat that is unrolled (its roller stored) rolls up; a tap on the faint outline of a
  // rolled mat would otherwise hide the place the roller has to go to.
  if (gameObject()->name != place || !roller) return;
  if (auto* image = roller->GetComponent<Image>()) image->Show();
  if (auto* box = roller->GetComponent<BoxCollider2D>()) {
    box->SetEnabled(true);
    // Given back lying just above the mat's place: inside the place it would unroll it again
    // at once.
    if (auto* mine = GetComponent<BoxCollider2D>()) {
      Rect place = mine->bounds();
      Rect own = box->bounds();
      Vector3 p = roller->transform()->position();
      // The lift is the distance from the roller's lower edge up to the mat's top edge. With the
      // mat's top at -2 and the roller's bottom at -2.8 it is 0.8, so the roller rises by 1.0 and
      // ends 0.2 clear. A roller already 0.2 or more above gives -0.2 or less and stays put.
      float lift = place.y + place.height - own.y;
      if (lift > -0.2f) roller->transform()->SetPosition({p.x, p.y + lift + 0.2f, p.z});
    }
  }
  if (auto* image = GetComponent<Image>()) image->Hide();
}

// ---------------------------------------------------------------- reporter

void BabyBedReporter::LateUpdate() {
  // The loop works on its own copy of the list, because SetParent below takes children away from
  // this transform.
  std::vector<Transform*> children = transform()->children();
  for (Transform* child : children) {
    auto* baby = child->gameObject()->GetComponent<CobbleCharacters>();
    if (!baby || !baby->isSleeping) continue;
    auto* image = GetComponent<Image>();
    // A mat must be both shown and opaque: unrolling makes it so, and rolling it up hides the
    // picture. A place without an Image always counts as usable.
    bool usable = !image || (image->shown() && image->color.a >= 1);
    // Up again, standing beside the place, out of bed.
    DragAndDropTarvo* drag = DragAndDropTarvo::Instance();
    // Without a drag controller or its item parent, the baby goes to the place's own parent.
    Transform* room =
        drag && drag->ItemParent ? drag->ItemParent->transform() : transform()->parent();
    // The parent changes first, since the angles and scale set next are relative to it. Leaving
    // this transform also keeps the baby from being found again next frame.
    child->SetParent(room, true);
    child->SetLocalEulerAngles({0, 0, 0});
    child->SetLocalScale(baby->myLocalScale);
    Vector3 spot = wakeSpot ? wakeSpot->position() : transform()->position();
    // Only x and y come from the wake spot, or from the place itself if none is set; the baby
    // keeps its own depth.
    child->SetPosition({spot.x, spot.y, child->position().z});
    if (auto* body = child->gameObject()->GetComponent<Rigidbody2D>()) body->Halt();
    baby->isSleeping = false;
    baby->OpenEyes();
    // Here the baby stays visible and awake beside the mat, and nothing is reported to
    // BedCollider.
    if (!usable) {
      // A mat that is rolled up is no bed yet.
      if (auto* box = GetComponent<BoxCollider2D>()) box->SetEnabled(true);
      continue;
    }
    child->gameObject()->SetActive(false);
    // Both object names act as keys: the baby's is looked up in kBabies and Characters, the
    // place's selects the bed in BedTrigger.
    if (BedCollider* bed = beds.get())
      bed->BedTrigger(child->gameObject()->name, gameObject()->name);
  }
}

// ---------------------------------------------------------------- registration

HV_REGISTER_COMPONENT(BedCollider) {
  r.Field("Bed1", &BedCollider::Bed1);
  r.Field("Bed2", &BedCollider::Bed2);
  r.Field("mat1", &BedCollider::mat1);
  r.Field("mat2", &BedCollider::mat2);
  r.Field("mat3", &BedCollider::mat3);
  r.Field("Blanket", &BedCollider::Blanket);
  r.Field("Blanket2", &BedCollider::Blanket2);
  r.Field("Blanket3", &BedCollider::Blanket3);
  r.Field("SleepingHead", &BedCollider::SleepingHead);
  r.Field("SleepingHead2", &BedCollider::SleepingHead2);
  r.Field("SleepingHead3", &BedCollider::SleepingHead3);
  r.Field("SleepingHead4", &BedCollider::SleepingHead4);
  r.Field("SleepingHead5", &BedCollider::SleepingHead5);
  r.Field("Heads", &BedCollider::Heads);
  r.Field("Characters", &BedCollider::Characters);
  r.Field("SleepingCharName", &BedCollider::SleepingCharName);
  r.Field("SleepingCharName2", &BedCollider::SleepingCharName2);
  r.Field("SleepingCharName3", &BedCollider::SleepingCharName3);
  r.Field("SleepingCharName4", &BedCollider::SleepingCharName4);
  r.Field("SleepingCharName5", &BedCollider::SleepingCharName5);
  r.Field("_bednumber", &BedCollider::_bednumber);
  // BedTrigger is not registered as an op; BabyBedReporter calls it directly.
  r.Op("HeadCLicked", &BedCollider::HeadCLicked);
  r.Op("ActivateCharacter", &BedCollider::ActivateCharacter);
}

HV_REGISTER_COMPONENT(SleepingMatCollider) {
  r.Field("greemMat", &SleepingMatCollider::greemMat);
  r.Field("RedMat", &SleepingMatCollider::RedMat);
  r.Field("PurpleMat", &SleepingMatCollider::PurpleMat);
  r.Op("SleepingMatClicked", &SleepingMatCollider::SleepingMatClicked);
}

HV_REGISTER_COMPONENT(BabyBedReporter) {
  r.Field("beds", &BabyBedReporter::beds);
  r.Field("wakeSpot", &BabyBedReporter::wakeSpot);
}

}  // namespace hv
