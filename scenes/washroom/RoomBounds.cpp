#include "scenes/washroom/RoomBounds.h"

#include <algorithm>

#include "characters/DragAndDropTarvo.h"
#include "engine/core/Registry.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Rigidbody2D.h"

namespace hv {

namespace {

bool Under(const Transform* t, const Transform* root) {
  for (; t; t = t->parent())
    if (t == root) return true;
  return false;
}

// Overlap deeper than resting contact (the physics keeps touching shapes a hair apart).
constexpr float kSlop = 0.05f;

bool Overlap(const Rect& a, const Rect& b) {
  return a.x + kSlop < b.x + b.width && b.x + kSlop < a.x + a.width &&
         a.y + kSlop < b.y + b.height && b.y + kSlop < a.y + a.height;
}

// The top of the highest fixed solid thing standing in the room (not the floor, nothing in the
// panel) that the box overlaps, or the box's own bottom when it is clear.
float ClearBottom(World& world, const Rigidbody2D* self, Rect b, float floorY,
                  const Transform* panel) {
  float bottom = b.y;
  for (Collider2D* c : world.FindObjectsOfType<Collider2D>()) {
    if (c->isTrigger || !c->enabled()) continue;
    Rigidbody2D* rb = c->attachedRigidbody();
    if (rb && (rb == self || rb->bodyType == RigidbodyType2D::Dynamic)) continue;
    if (panel && Under(c->gameObject()->transform(), panel)) continue;
    Rect r = c->bounds();
    if (r.width <= 0 || r.height <= 0 || r.y + r.height <= floorY + kSlop || !Overlap(b, r))
      continue;
    bottom = std::max(bottom, r.y + r.height);
  }
  return bottom;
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
    // Put back on the floor under a fixed thing (the mud patch), or let go half into one while
    // sunk in the floor, it would be pushed down into the floor and stay wedged under it: it
    // is set on top of that thing instead.
    bool sunk = b.y < floorY - kSlop;
    if (dy > 0 || sunk) {
      Rect at{b.x + dx, b.y + dy, b.width, b.height};
      for (int i = 0; i < 4; ++i) {
        float clear = ClearBottom(world(), body, at, floorY, panel.get());
        if (clear == at.y) break;
        at.y = clear + 0.02f;
      }
      dy = at.y - b.y;
    }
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
