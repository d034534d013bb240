/*
 * Changes whole dresses and leaves the one taken off in the scene. A dress item remembers the
 * character it touches, and on release over it hands itself to ChangeDress. That reads the name of
 * the dress worn, picks the new one by tag and name, and calls the index overload, which folds the
 * old dress before it swaps the sprites. wearingDressName links these steps, so it must be set
 * before folding. The folded copy takes that name and is laid beside the character.
 */
#include "characters/PlayerDressController.h"

#include <array>
#include <string_view>

#include "characters/DragAndDropTarvo.h"
#include "characters/PlayerDress.h"
#include "characters/PlayerSittingController.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/physics/Collider2D.h"
#include "engine/render/Camera.h"

namespace hv {

namespace {

// Maps a girl's dress name to its standing and sitting entries. Both are listed because they
// follow no common formula: "Dress5" uses 10 and 8, "Dress10" uses 13 and 2.
struct GirlDress {
  std::string_view name;
  int dress;
  int sitting;
};

constexpr std::array<GirlDress, 7> kGirlDresses = {{
    {"Dress5", 10, 8},
    {"Dress6", 9, 6},
    {"Dress7", 8, 7},
    {"Dress8", 7, 4},
    {"Dress9", 6, 5},
    {"Dress10", 13, 2},
    {"Dress11", 12, 3},
}};

// "Dress1" or "BoyDress" -> 0, "Dress2".."Dress4" -> 2..4; -1 for any other name.
int BoyDressIndex(std::string_view name) {
  if (name == "Dress1" || name == "BoyDress") return 0;
  if (name == "Dress2") return 2;
  if (name == "Dress3") return 3;
  if (name == "Dress4") return 4;
  return -1;
}

// Sprite names carry their art folder; the dress names are the last part.
std::string_view BaseName(std::string_view name) {
  // DressNameNumber compares whole names, so the folder must go: "Girl/Dress7" becomes "Dress7",
  // and a name without a slash stays as it is.
  size_t slash = name.rfind('/');
  return slash == std::string_view::npos ? name : name.substr(slash + 1);
}

// 1..11 for "Dress1".."Dress11", else 0.
int DressNameNumber(std::string_view name) {
  for (int n = 1; n <= 11; ++n)
    if (name == "Dress" + std::to_string(n)) return n;
  return 0;
}

// Reports a bad index with the field's name. The negative test comes first, since -1 cast to
// size_t would become a huge number.
template <class T>
const T& At(const std::vector<T>& list, int index, const char* field) {
  if (index < 0 || static_cast<size_t>(index) >= list.size())
    throw MissingReference(std::string(field) + " has no entry " + std::to_string(index));
  return list[static_cast<size_t>(index)];
}

}  // namespace

void PlayerDressController::Start() {
  _tempSitting = GetComponent<PlayerSittingController>();
}

// A character without a PlayerSittingController counts as out of the panel and can be dressed.
bool PlayerDressController::InPanel() const {
  auto* body = GetComponent<PlayerSittingController>();
  return body && body->inPanel;
}

void PlayerDressController::ChangeDress(GameObject* item) {
  // Read before anything changes the sprite: the folded copy is chosen and named from it. No
  // sprite gives an empty name.
  SpritePtr worn = standDress->sprite;
  wearingDressName = worn ? std::string(BaseName(worn->name)) : std::string();
  const std::string& name = item->name;
  // The tags of character and item must both fit, so "Dress5" tagged "BoyDress" is not looked up
  // in the girls' table.
  if (gameObject()->CompareTag("Boy") && item->CompareTag("BoyDress")) {
    if (int index = BoyDressIndex(name); index >= 0) ChangeDress(index);
  } else if (gameObject()->CompareTag("Girl") && item->CompareTag("GirlDress")) {
    for (const GirlDress& d : kGirlDresses) {
      if (d.name != name) continue;
      ChangeDress(d.dress);
      // Set after the index overload, which leaves a girl's sitting sprite alone.
      SitDress->sprite = At(sitDressCollection, d.sitting, "sitDressCollection");
      break;
    }
  }
  item->SetActive(false);
  changeMyDress = false;
}

// Folds under the name held in wearingDressName, which the item overload refreshes and this one
// does not.
void PlayerDressController::ChangeDress(int dressIndex) {
  // Folding comes first: if a template is missing it throws, and the character keeps the dress it
  // wears.
  GenerateFoldingDress();
  standDress->sprite = At(dressCollection, dressIndex, "dressCollection");
  if (!gameObject()->CompareTag("Girl")) {
    // For characters other than girls the sitting list has no counterpart of standing entry 1, so
    // 2, 3 and 4 become 1, 2 and 3, while 0 stays 0.
    int sitting = dressIndex == 0 ? 0 : dressIndex - 1;
    Log("Sit Dress Index : " + std::to_string(sitting));
    SitDress->sprite = At(sitDressCollection, sitting, "sitDressCollection");
  }
  SitDress->SetNativeSize();
}

void PlayerDressController::GenerateFoldingDress() {
  // "Dress7" gives 7 and so template entry 6. An unmatched name keeps dressNumber, so the template
  // used last serves again.
  if (int n = DressNameNumber(wearingDressName); n > 0)
    dressNumber = n - 1;
  else
    Log("DressNotMatched");
  GameObject* folded = At(foldingDressPrefabs, dressNumber, "foldingDressPrefabs").Checked();
  GameObject* copy = world().Instantiate(folded, standDress->transform());
  copy->name = wearingDressName;
  copy->transform()->SetLocalPosition({0, 0, 0});
  _tempDress = copy;
  // Moved out from under the dress image so that the folded dress does not follow the wearer
  // around.
  if (DragAndDropTarvo* drag = DragAndDropTarvo::Instance())
    copy->transform()->SetParent(drag->ItemParent->transform(), true);
  LayBeside(copy);
}

// Works on collider bounds, not on object positions, so both objects need a BoxCollider2D; without
// one the dress stays where it was made.
void PlayerDressController::LayBeside(GameObject* folded) {
  // Made where the body is, the folded dress would be pushed out of it and come to rest on
  // the wearer's face (a seated body does not give way at all). It is laid at her feet
  // instead, beside her: on the left, or on the right where the left is out of view.
  auto* body = GetComponent<BoxCollider2D>();
  auto* box = folded->GetComponent<BoxCollider2D>();
  if (!body || !box) return;
  constexpr float kGap = 0.1f;
  Rect me = body->ShapeBounds();
  Rect it = box->ShapeBounds();
  Transform* t = folded->transform();
  Vector3 at = t->position();
  // Where the box's centre sits relative to the object's own position.
  float dx = at.x - (it.x + it.width / 2);
  float dy = at.y - (it.y + it.height / 2);
  // With the body's left edge at 2 and a dress 1 wide, the centre goes to 2 - 0.1 - 0.5 = 1.4 and
  // the dress spans 0.9 to 1.9. If the view begins at 1, it goes to the right side instead.
  float x = me.x - kGap - it.width / 2;
  if (Camera* cam = Camera::Main(world()); cam && x - it.width / 2 < cam->ViewRect().x)
    x = me.x + me.width + kGap + it.width / 2;
  // Lines up the lower edges of the dress and the body.
  float y = me.y + it.height / 2;
  t->SetPosition({x + dx, y + dy, at.z});
}

// ---------------------------------------------------------------- dress item

void PlayerDressItem::OnTriggerEnter2D(Collider2D* other) {
  if (!other) return;
  auto* character = other->gameObject()->GetComponent<PlayerDressController>();
  // The component is looked up on the touched object itself, so contact with a collider on one of
  // its children does not count.
  if (!character || character->InPanel()) return;
  _tempPlayer = character;
  character->changeMyDress = true;
}

void PlayerDressItem::OnTriggerExit2D(Collider2D* other) {
  PlayerDressController* character = _tempPlayer.get();
  // An exit caused by letting go is ignored, which keeps the character remembered for OnMouseUp.
  if (!character || !PlayerDress::MovedOff(gameObject(), other, character->gameObject())) return;
  character->changeMyDress = false;
  _tempPlayer = nullptr;
}

// Makes the same tests as OnMouseUp but changes nothing, so it can be asked during a drag.
bool PlayerDressItem::WillBePutOn() const {
  const PlayerDressController* character = _tempPlayer.get();
  return character && character->changeMyDress &&
         PlayerDress::Over(gameObject(), character->gameObject());
}

void PlayerDressItem::OnMouseUp() {
  PlayerDressController* character = _tempPlayer.get();
  // The flag belongs to the character and is shared by the items touching it: once one dress is
  // put on, another needs a new contact.
  if (!character || !character->changeMyDress) return;
  _tempPlayer = nullptr;
  // The remembered contact may be out of date, so the overlap is measured at the moment of
  // release.
  if (!PlayerDress::Over(gameObject(), character->gameObject())) {
    character->changeMyDress = false;
    return;
  }
  character->ChangeDress(gameObject());
}

HV_REGISTER_COMPONENT(PlayerDressController) {
  r.Field("standDress", &PlayerDressController::standDress);
  r.Field("SitDress", &PlayerDressController::SitDress);
  r.Field("dressCollection", &PlayerDressController::dressCollection);
  r.Field("sitDressCollection", &PlayerDressController::sitDressCollection);
  r.Field("foldingDressPrefabs", &PlayerDressController::foldingDressPrefabs);
  r.Field("wearingDressName", &PlayerDressController::wearingDressName);
  r.Field("dressNumber", &PlayerDressController::dressNumber);
  r.Field("changeMyDress", &PlayerDressController::changeMyDress);
  r.Field("foldingDressName", &PlayerDressController::foldingDressName);
  r.Op("ChangeDress", static_cast<void (PlayerDressController::*)(GameObject*)>(
                          &PlayerDressController::ChangeDress));
  r.Op("ChangeDressIndex",
       static_cast<void (PlayerDressController::*)(int)>(&PlayerDressController::ChangeDress));
  r.Op("GenerateFoldingDress", &PlayerDressController::GenerateFoldingDress);
  // The sizes cover the highest entries in use: standing 13 and sitting 8 from the girls' table,
  // and folded entry 10 for "Dress11".
  r.Check([](const PlayerDressController& c) -> std::string {
    if (c.dressCollection.size() < 14) return "dressCollection: needs at least 14 dresses";
    if (c.sitDressCollection.size() < 9) return "sitDressCollection: needs at least 9 dresses";
    if (c.foldingDressPrefabs.size() < 11) return "foldingDressPrefabs: needs 11 folded dresses";
    return "";
  });
}

HV_REGISTER_COMPONENT(PlayerDressItem) {}

}  // namespace hv
