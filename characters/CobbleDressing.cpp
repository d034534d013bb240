// The town character's dress change: a shirt, trousers or frock let go over the character is
// put on, and what it replaces is left folded in the scene as an item that can be worn again.

#include <cmath>
#include <exception>
#include <stdexcept>
#include <string>

#include "characters/CobbleCharacters.h"
#include "characters/PlayerDress.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider2D.h"

namespace hv {

namespace {

// Guards nest: a failure inside ChangeShirt is logged there and does not reach its caller.
template <class F>
void Guard(F&& f) {
  try {
    f();
  } catch (const std::exception& e) {
    LogError(e.what());
  }
}

// Throws instead of returning null, so that an item without the component ends the change at that
// point and Guard logs its path; a null object is reported as 'none'.
PlayerDress& DressOf(GameObject* go) {
  auto* dress = go ? go->GetComponent<PlayerDress>() : nullptr;
  if (!dress)
    throw std::runtime_error("'" + (go ? go->Path() : std::string("none")) +
                             "' has no PlayerDress");
  return *dress;
}

Image& ImageOf(GameObject* go) {
  auto* image = go->GetComponent<Image>();
  if (!image) throw std::runtime_error("'" + go->Path() + "' has no Image");
  return *image;
}

bool Has(const std::string& text, const char* part) {
  return text.find(part) != std::string::npos;
}

bool IsShirt(const GameObject* item) {
  return Has(item->tag, "Shirt");
}
bool IsPant(const GameObject* item) {
  return Has(item->tag, "Pant");
}
// Whatever is tagged neither Shirt nor Pant counts as a frog, so an item with an unrelated tag
// takes that path too.
bool IsFrogItem(const GameObject* item) {
  return !IsShirt(item) && !IsPant(item);
}

// The tag of a piece folded off a character, so that only a character of the same kind can
// wear it again: "FemaleShirt", "GirlPant", "Frog" for a woman's frock, "GirlFrog" for a
// girl's.
std::string KindTag(const GameObject* character, const char* piece) {
  if (std::string(piece) == "Frog")
    return character->CompareTag("Female") ? "Frog" : character->tag + "Frog";
  return character->tag + piece;
}

// A linked pair comes out on one spot; laid there on top of each other only the upper half could
// be taken. The two halves share the spot side by side instead, a finger's gap apart.
void LayBesideEachOther(GameObject* left, GameObject* right) {
  auto* a = left->GetComponent<BoxCollider2D>();
  auto* b = right->GetComponent<BoxCollider2D>();
  if (!a || !b) return;
  constexpr float kGap = 0.1f;  // world units
  const float wa = a->size.x * std::fabs(left->transform()->lossyScale().x);
  const float wb = b->size.x * std::fabs(right->transform()->lossyScale().x);
  const Vector3 at = left->transform()->position();
  const float span = wa + kGap + wb;
  left->transform()->SetPosition({at.x - span / 2 + wa / 2, at.y, at.z});
  right->transform()->SetPosition({at.x + span / 2 - wb / 2, at.y, at.z});
}

}  // namespace

bool CobbleCharacters::WearsFrog() const {
  return frog && frog->shown();
}

// Has to run while the fields still describe the frog being taken off, before ChangeFrog
// overwrites them with the new one.
void CobbleCharacters::FoldFrog(PlayerDress& folded) {
  folded.isFrog = true;
  folded.newWearSimple = normalFrog;
  folded.newWearHolding = normalFrogHolding;
  folded.newFrogSit = sittingFrog;
  folded.newFrogSitHolding = sittingFrogHolding;
  folded.newDressFolding = myFoldingFrog;
  ImageOf(myFoldingDress.get()).sprite = myFoldingFrog;
}

// The two pieces follow different flags: the shirt goes by the hand, the trousers by sitting.
void CobbleCharacters::DressPose() {
  shirt->sprite = itemPicker->shown() ? holdingShirts : normalShirts;
  pant->sprite = isSitting ? sittingPant : normalPant;
}

void CobbleCharacters::ChangeDress(GameObject* item) {
  Guard([&] {
    if (IsPant(item))
      ChangePant(item);
    else if (IsShirt(item))
      ChangeShirt(item);
    else
      ChangeFrog(item);
    // A frog folds shirt and trousers as a linked pair. Putting one of them on again brings back
    // both worn pieces, so the other folded one has to leave the scene.
    if (GameObject* sibling = DressOf(item).mySibling.get()) sibling->SetActive(false);
    item->SetActive(false);
    changeMyDress = false;
  });
}

// Serves two callers: ChangeDress with a shirt, and ChangeFrog with a frog, in which case it only
// folds the worn shirt. The template gets its tag and sprites first, because generatePrefabs
// copies it as it stands.
void CobbleCharacters::ChangeShirt(GameObject* item) {
  Guard([&] {
    PlayerDress& wear = DressOf(item);
    GameObject* template_ = myFoldingDress.Checked();
    PlayerDress& folded = DressOf(template_);
    if (isFemale && IsFrogItem(item)) {
      template_->tag = KindTag(gameObject(), "Shirt");
      // Keeps the ordinary branch below from giving the folded shirt the incoming frog's tag;
      // cleared again once the copy is made.
      tagchanged = true;
    }
    if (WearsFrog()) {
      template_->tag = KindTag(gameObject(), "Frog");
      frog->Hide();
      pant->Show();
      shirt->Show();
      // The shirt and trousers worn before the frock come back in the pose of the moment.
      DressPose();
      FoldFrog(folded);
    } else {
      Log("Change");  // an ordinary change: a note, not an error
      if (!tagchanged) template_->tag = item->tag;
      folded.isFrog = false;
      folded.newWearSimple = normalShirts;
      folded.newWearHolding = holdingShirts;
      folded.newDressFolding = myFoldingShirt;
      ImageOf(template_).sprite = myFoldingShirt;
    }
    tempShirt = generatePrefabs(template_, transform());
    tagchanged = false;
    // A frog brings no shirt, so the fields keep the sprites of the shirt just folded; DressPose
    // shows them again when the frog comes off.
    if (IsFrogItem(item)) return;
    myFoldingShirt = wear.newDressFolding;
    Log("After My Folding Sprite : " + (myFoldingShirt ? myFoldingShirt->name : std::string()));
    normalShirts = wear.newWearSimple;
    holdingShirts = wear.newWearHolding;
    shirt->sprite = itemPicker->shown() ? holdingShirts : normalShirts;
  });
}

void CobbleCharacters::ChangePant(GameObject* item) {
  Guard([&] {
    PlayerDress& wear = DressOf(item);
    GameObject* template_ = myFoldingDress.Checked();
    PlayerDress& folded = DressOf(template_);
    if (isFemale && IsFrogItem(item)) {
      template_->tag = KindTag(gameObject(), "Pant");
      tagchanged = true;
    }
    if (WearsFrog()) {
      template_->tag = KindTag(gameObject(), "Frog");
      frog->Hide();
      pant->Show();
      shirt->Show();
      DressPose();
      FoldFrog(folded);
    } else {
      if (!tagchanged) template_->tag = item->tag;
      folded.isFrog = false;
      // Trousers use the same two slots with another meaning: newWearHolding carries the sitting
      // sprite, written here and read back the same way below.
      folded.newWearSimple = normalPant;
      folded.newWearHolding = sittingPant;
      folded.newDressFolding = myFoldingPant;
      ImageOf(template_).sprite = myFoldingPant;
    }
    tempPent = generatePrefabs(template_, transform());
    tagchanged = false;
    if (IsFrogItem(item)) return;
    myFoldingPant = wear.newDressFolding;
    normalPant = wear.newWearSimple;
    sittingPant = wear.newWearHolding;
    pant->sprite = isSitting ? sittingPant : normalPant;
  });
}

void CobbleCharacters::ChangeFrog(GameObject* item) {
  Guard([&] {
    PlayerDress& wear = DressOf(item);
    if (WearsFrog()) {
      GameObject* template_ = myFoldingDress.Checked();
      template_->tag = item->tag;
      FoldFrog(DressOf(template_));
      generatePrefabs(template_, transform());
    } else {
      // Cleared first, so that a fold that failed links nothing left from an earlier change.
      tempShirt = nullptr;
      tempPent = nullptr;
      ChangeShirt(item);
      ChangePant(item);
      DressOf(tempShirt.Checked()).mySibling = tempPent;
      DressOf(tempPent.Checked()).mySibling = tempShirt;
      LayBesideEachOther(tempShirt.get(), tempPent.get());
    }
    myFoldingFrog = wear.newDressFolding;
    normalFrog = wear.newWearSimple;
    normalFrogHolding = wear.newWearHolding;
    sittingFrog = wear.newFrogSit;
    sittingFrogHolding = wear.newFrogSitHolding;
    bool holding = itemPicker->shown();
    if (isSitting && holding) {
      Log("Sitting & Holding");
      frog->sprite = sittingFrogHolding;
    } else if (isSitting) {
      Log("Sitting");
      frog->sprite = sittingFrog;
    } else if (holding) {
      Log("Holding");
      frog->sprite = normalFrogHolding;
    } else {
      Log("Standing");
      frog->sprite = normalFrog;
    }
    frog->Show();
    pant->Hide();
    shirt->Hide();
  });
}

}  // namespace hv
