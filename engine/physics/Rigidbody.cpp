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
  r.Check([](const Rigidbody& rb) -> std::string {
    if (rb.mass <= 0) return "mass: must be positive";
    if (rb.drag < 0) return "drag: must not be negative";
    return {};
  });
}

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
  force_ = {};
  if (isKinematic) return;
  float m = mass > 0 ? mass : 1.0f;
  Vector3 accel = f / m;
  if (useGravity) accel += gravity;
  velocity += accel * dt;
  // Damping as a fraction of the velocity per second, never reversing it.
  float keep = 1.0f - drag * dt;
  velocity = velocity * (keep < 0 ? 0 : keep);
  transform()->SetPosition(transform()->position() + velocity * dt);
}

}  // namespace hv
