/*
 * Lets a piece of clothing be dropped onto a character that may wear it. Touching a suitable
 * character outside the panel stores it in _tempPlayer and raises its changeMyDress flag; moving
 * off takes both back. Letting go checks the overlap once more and then hands the item to the
 * character's ChangeDress. The exit and overlap tests are static because whole-dress items use
 * them too.
 */
#include "characters/PlayerDress.h"

#include <array>
#include <string_view>

#include "characters/CobbleCharacters.h"
#include "engine/core/Registry.h"
#include "engine/physics/Collider2D.h"

namespace hv {

namespace {

struct Pairing {
  std::string_view character;
  std::string_view item;
};

// Who may wear what. Girls' frocks carry their own tag so that a folded girl's frock never
// goes onto a woman (and the other way round).
constexpr std::array<Pairing, 10> kPairings = {{
    {"Male", "MaleShirt"},
    {"Male", "MalePant"},
    {"Female", "FemaleShirt"},
    {"Female", "FemalePant"},
    {"Female", "Frog"},
    {"Boy", "BoyShirt"},
    {"Boy", "BoyPant"},
    {"Girl", "GirlShirt"},
    {"Girl", "GirlPant"},
    {"Girl", "GirlFrog"},
}};

}  // namespace

// Only a listed pair passes, so an unknown tag on either side is refused: "Boy" may wear "BoyPant"
// but not "GirlPant".
bool PlayerDress::Accepts(const std::string& characterTag, const std::string& itemTag) {
  for (const Pairing& p : kPairings)
    if (p.character == characterTag && p.item == itemTag) return true;
  return false;
}

bool PlayerDress::MovedOff(const GameObject* item, const Collider2D* other,
                           const GameObject* character) {
  if (!other || !character || other->gameObject() != character) return false;
  auto* box = item->GetComponent<BoxCollider2D>();
  return box && box->isTrigger;
}

// Compares the two bounding rectangles, and touching edges count: an item spanning x 0 to 2 is
// over a character starting at x 2 if their heights meet as well. A missing collider on either
// side counts as not over.
bool PlayerDress::Over(const GameObject* item, const GameObject* character) {
  auto* mine = item->GetComponent<Collider2D>();
  auto* theirs = character->GetComponent<Collider2D>();
  if (!mine || !theirs) return false;
  Rect a = mine->bounds();
  Rect b = theirs->bounds();
  return a.x <= b.x + b.width && b.x <= a.x + a.width && a.y <= b.y + b.height &&
         b.y <= a.y + a.height;
}

void PlayerDress::OnTriggerEnter2D(Collider2D* other) {
  if (!other) return;
  GameObject* go = other->gameObject();
  auto* character = go->GetComponent<CobbleCharacters>();
  if (!character || character->inPanel) return;
  if (!Accepts(go->tag, gameObject()->tag)) return;
  _tempPlayer = character;
  character->changeMyDress = true;
}

void PlayerDress::OnTriggerExit2D(Collider2D* other) {
  // Only leaving the character itself cancels: passing over a chair or another item while
  // still on the character keeps the change ready.
  CobbleCharacters* character = _tempPlayer.get();
  if (!character || !MovedOff(gameObject(), other, character->gameObject())) return;
  character->changeMyDress = false;
  _tempPlayer = nullptr;
}

void PlayerDress::OnMouseUp() {
  CobbleCharacters* character = _tempPlayer.get();
  if (!character || !character->changeMyDress) return;
  // Forgotten before the outcome is known, so a second release cannot use the same contact again.
  _tempPlayer = nullptr;
  // The flag only tells that contact was made earlier; the rectangles decide whether the item
  // still lies on the character. On a miss the flag is lowered and the item stays as it is.
  if (!Over(gameObject(), character->gameObject())) {
    character->changeMyDress = false;
    return;
  }
  character->ChangeDress(gameObject());
}

HV_REGISTER_COMPONENT(PlayerDress) {
  r.Field("newWearSimple", &PlayerDress::newWearSimple);
  r.Field("newWearHolding", &PlayerDress::newWearHolding);
  r.Field("newFrogSit", &PlayerDress::newFrogSit);
  r.Field("newFrogSitHolding", &PlayerDress::newFrogSitHolding);
  r.Field("newDressFolding", &PlayerDress::newDressFolding);
  r.Field("isFrog", &PlayerDress::isFrog);
  r.Field("mySibling", &PlayerDress::mySibling);
}

}  // namespace hv
