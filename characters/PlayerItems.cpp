/*
 * On a press, clones the item under the same Body parent, with the same local position and sibling
 * index, and hides both worn-glasses images of the face that Start looked up two levels above. An
 * item whose parent is not named Body ignores the press.
 */
#include "characters/PlayerItems.h"

#include "characters/PlayerEatingController.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"

namespace hv {

void PlayerItems::Start() {
  Transform* parent = transform()->parent();
  Transform* grandParent = parent ? parent->parent() : nullptr;
  pec = grandParent ? grandParent->gameObject()->GetComponent<PlayerEatingController>() : nullptr;
}

void PlayerItems::OnMouseDown() {
  Log("MouseDown : Hello");
  Transform* parent = transform()->parent();
  if (!parent || parent->gameObject()->name != "Body") return;
  Log("MouseDown : Generate");
  // An item at index 2 leaves the copy at 2 and moves to 3 itself.
  int index = transform()->GetSiblingIndex();
  GameObject* copy = world().Instantiate(gameObject(), parent);
  copy->transform()->SetLocalPosition(transform()->localPosition());
  // The copy takes the item's place in the drawing order; the item itself moves in front.
  copy->transform()->SetSiblingIndex(index);
  tempObj = copy;
  pec->GlassesSit->gameObject()->SetActive(false);
  pec->GlassesStand->gameObject()->SetActive(false);
  Log("Generate Obj Name : " + copy->name);
}

HV_REGISTER_COMPONENT(PlayerItems) {
  r.Field("pec", &PlayerItems::pec);
  r.Field("tempObj", &PlayerItems::tempObj);
}

}  // namespace hv
