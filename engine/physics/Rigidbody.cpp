/*
 * Moves force-driven bodies by simple integration of their own, outside Box2D. Enabling a body
 * registers it with the world's physics module, which calls Integrate in each fixed step until the
 * body is disabled or destroyed. Forces gather in force_ until that call uses them up, while
 * impulses change the velocity immediately.
 */
#include "engine/physics/Rigidbody.h"

#include "engine/core/Registry.h"
#include "engine/physics/PhysicsWorld.h"

HV_ENUM(hv::ForceMode, {hv::ForceMode::Force, "Force"}, {hv::ForceMode::Impulse, "Impulse"});

namespace hv {

HV_REGISTER_COMPONENT(Rigidbody) {
  r.Field("mass", &Rigidbody::mass);
  r.Field("drag", &Rigidbody::drag);
  r.Field("useGravity", &Rigidbody::useGravity);
  r.Field("isKinematic", &Rigidbody::isKinematic);
  r.Field("velocity", &Rigidbody::velocity);
  r.Field("keepInBounds", &Rigidbody::keepInBounds);
  r.Field("boundsMin", &Rigidbody::boundsMin);
  r.Field("boundsMax", &Rigidbody::boundsMax);
  r.Field("bounce", &Rigidbody::bounce);
  r.Check([](const Rigidbody& rb) -> std::string {
    if (rb.mass <= 0) return "mass: must be positive";
    if (rb.drag < 0) return "drag: must not be negative";
    // The bounds are compared only when they are in use, so unused values never fail the check.
    if (rb.keepInBounds && (rb.boundsMin.x > rb.boundsMax.x || rb.boundsMin.y > rb.boundsMax.y))
      return "boundsMin: must not lie beyond boundsMax";
    if (rb.bounce < 0 || rb.bounce > 1) return "bounce: must be from 0 to 1";
    return {};
  });
}

// Remove clears physics_, so this does nothing if OnDisable has already run.
Rigidbody::~Rigidbody() {
  if (physics_) physics_->Remove(this);
}

void Rigidbody::OnEnable() {
  if (auto* p = PhysicsWorld::Of(world())) p->Add(this);
}

void Rigidbody::OnDisable() {
  if (physics_) physics_->Remove(this);
}

void Rigidbody::AddForce(Vector3 force, ForceMode mode) {
  if (isKinematic) return;
  if (mode == ForceMode::Impulse)
    velocity += force / (mass > 0 ? mass : 1.0f);
  else
    force_ += force;
}

void Rigidbody::Integrate(float dt, Vector3 gravity) {
  Vector3 f = force_;
  // Cleared before the kinematic test, so forces left over from before the switch don't act once
  // the body is freed again.
  force_ = {};
  if (isKinematic) return;
  float m = mass > 0 ? mass : 1.0f;
  Vector3 accel = f / m;
  if (useGravity) accel += gravity;
  velocity += accel * dt;
  // Damping as a fraction of the velocity per second, never reversing it.
  float keep = 1.0f - drag * dt;
  // With drag 2 and dt 0.02 the body keeps 0.96 of its velocity; drag 100 would give -1, which
  // becomes 0.
  velocity = velocity * (keep < 0 ? 0 : keep);
  Vector3 p = transform()->position() + velocity * dt;
  if (keepInBounds) {
    // Only outward speed is reflected. At pos 10.3, hi 10, speed 4 and bounce 0.5 the body ends at
    // 10 with speed -2.
    auto hold = [this](float& pos, float& speed, float lo, float hi) {
      if (pos < lo) {
        pos = lo;
        if (speed < 0) speed = -speed * bounce;
      } else if (pos > hi) {
        pos = hi;
        if (speed > 0) speed = -speed * bounce;
      }
    };
    hold(p.x, velocity.x, boundsMin.x, boundsMax.x);
    hold(p.y, velocity.y, boundsMin.y, boundsMax.y);
  }
  transform()->SetPosition(p);
}

}  // namespace hv
