/*
 * Registers the colliders' scene fields, enters and leaves the simulation as a collider is enabled
 * and disabled, and answers geometry questions. PhysicsWorld sets physics_ on Add and clears it on
 * Remove, so while it is null OverlapPoint gives false and bounds an empty Rect, whereas
 * ShapeBounds needs only the transform.
 */
#include "engine/physics/Collider2D.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Registry.h"
#include "engine/physics/PhysicsWorld.h"

namespace hv {

HV_REGISTER_COMPONENT(Collider2D) {
  r.Field("offset", &Collider2D::offset);
  r.Field("isTrigger", &Collider2D::isTrigger);
}

HV_REGISTER_COMPONENT(BoxCollider2D) {
  r.Base<Collider2D>();
  r.Field("size", &BoxCollider2D::size);
  // Zero passes; only negative sizes are refused.
  r.Check([](const BoxCollider2D& c) -> std::string {
    if (c.size.x < 0 || c.size.y < 0) return "size: must not be negative";
    return {};
  });
}

Transform* Collision2D::transform() const {
  return gameObject ? gameObject->transform() : nullptr;
}

Collider2D::~Collider2D() {
  // Torn down without handlers (the world is going away): just leave the simulation.
  if (physics_) physics_->Remove(this, false);
}

void Collider2D::OnEnable() {
  if (auto* p = PhysicsWorld::Of(world())) p->Add(this);
}

// Passing true makes Remove send exits for trigger pairs whose enter was already announced.
void Collider2D::OnDisable() {
  if (physics_) physics_->Remove(this, true);
}

Rigidbody2D* Collider2D::attachedRigidbody() const {
  if (physics_) return physics_->ColliderBody(this);
  return GetComponentInParent<Rigidbody2D>();
}

bool Collider2D::OverlapPoint(Vector2 point) const {
  return physics_ && physics_->ColliderContains(this, point);
}

Rect Collider2D::bounds() const {
  return physics_ ? physics_->ColliderBounds(this) : Rect{};
}

// Boxes in all transformed corners, so a 2 by 1 box turned 90 degrees gives 1 by 2.
Rect Collider2D::ShapeBounds() const {
  Matrix4x4 m = transform()->localToWorldMatrix();
  float left = INFINITY, right = -INFINITY, bottom = INFINITY, top = -INFINITY;
  for (Vector2 c : LocalOutline()) {
    Vector3 p = m.MultiplyPoint({c.x, c.y, 0});
    left = std::min(left, p.x);
    right = std::max(right, p.x);
    bottom = std::min(bottom, p.y);
    top = std::max(top, p.y);
  }
  // Without corners left stays at INFINITY and right at -INFINITY, so this yields an empty Rect.
  if (!(left <= right && bottom <= top)) return {};
  return {left, bottom, right - left, top - bottom};
}

std::vector<Vector2> BoxCollider2D::LocalOutline() const {
  Vector2 h = size * 0.5f;
  return {offset + Vector2{-h.x, -h.y}, offset + Vector2{h.x, -h.y}, offset + Vector2{h.x, h.y},
          offset + Vector2{-h.x, h.y}};
}

// Offset counts too, since moving it changes the outline; out needs room for four floats.
int BoxCollider2D::ShapeParams(float* out) const {
  out[0] = size.x;
  out[1] = size.y;
  out[2] = offset.x;
  out[3] = offset.y;
  return 4;
}

}  // namespace hv
