#include "scenes/washroom/RoomBounds.h"

#include <algorithm>

#include "characters/DragAndDropTarvo.h"
#include "engine/core/Registry.h"
#include "engine/physics/Rigidbody2D.h"

namespace hv {

namespace {

bool Under(const Transform* t, const Transform* root) {
  for (; t; t = t->parent())
    if (t == root) return true;
  return false;
}

}  // namespace

void RoomBounds::FixedUpdate() {
  DragAndDropTarvo* drag = DragAndDropTarvo::Instance();
  for (Rigidbody2D* body : world().FindObjectsOfType<Rigidbody2D>()) {
    GameObject* go = body->gameObject();
    if (!body->simulated || (drag && drag->Holds(go))) continue;
    if (panel && Under(go->transform(), panel.get())) continue;
    auto* box = go->GetComponent<Collider2D>();
    if (!box) continue;
    Rect b = box->bounds();
    Vector3 p = go->transform()->position();
    float dx = 0, dy = 0;
    if (b.y + b.height / 2 < floorY) dy = floorY - b.y + 0.02f;  // its bottom just above the floor
    if (b.y > ceilingY) dy = ceilingY - b.y - b.height;
    if (b.x + b.width / 2 < left) dx = left - b.x;
    if (b.x + b.width / 2 > right) dx = right - b.x - b.width;
    if (dx == 0 && dy == 0) continue;
    go->transform()->SetPosition({p.x + dx, p.y + dy, p.z});
    body->velocity = {0, 0};
  }
}

HV_REGISTER_COMPONENT(RoomBounds) {
  r.Field("floorY", &RoomBounds::floorY);
  r.Field("ceilingY", &RoomBounds::ceilingY);
  r.Field("left", &RoomBounds::left);
  r.Field("right", &RoomBounds::right);
  r.Field("panel", &RoomBounds::panel);
}

}  // namespace hv
