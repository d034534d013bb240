/*
 * Ties the component to the physics module and exposes its fields to the registry. Enabling
 * registers the body and disabling or destroying it unregisters it; field changes need no call,
 * since the module compares them at each sync. Waking and sleeping go straight to the module
 * instead, and do nothing while the body is unregistered.
 */
#include "engine/physics/Rigidbody2D.h"

#include "engine/core/Registry.h"
#include "engine/physics/PhysicsWorld.h"

HV_ENUM(hv::RigidbodyType2D, {hv::RigidbodyType2D::Dynamic, "Dynamic"},
        {hv::RigidbodyType2D::Kinematic, "Kinematic"}, {hv::RigidbodyType2D::Static, "Static"});
HV_ENUM(hv::RigidbodyConstraints2D, {hv::RigidbodyConstraints2D::None, "None"},
        {hv::RigidbodyConstraints2D::FreezeRotation, "FreezeRotation"});

namespace hv {

HV_REGISTER_COMPONENT(Rigidbody2D) {
  r.Field("bodyType", &Rigidbody2D::bodyType);
  r.Field("gravityScale", &Rigidbody2D::gravityScale);
  r.Field("velocity", &Rigidbody2D::velocity);
  r.Field("angularVelocity", &Rigidbody2D::angularVelocity);
  r.Field("simulated", &Rigidbody2D::simulated);
  r.Field("constraints", &Rigidbody2D::constraints);
  r.Field("mass", &Rigidbody2D::mass);
  r.Field("drag", &Rigidbody2D::drag);
  r.Field("angularDrag", &Rigidbody2D::angularDrag);
  r.Op("WakeUp", &Rigidbody2D::WakeUp);
  r.Op("Sleep", &Rigidbody2D::Sleep);
  r.Check([](const Rigidbody2D& rb) -> std::string {
    if (rb.mass <= 0) return "mass: must be positive";
    return {};
  });
}

// Remove resets physics_, so a body already disabled is not removed twice.
Rigidbody2D::~Rigidbody2D() {
  if (physics_) physics_->Remove(this);
}

// The module accepts one body per object. A second one is ignored and keeps a null physics_, which
// the methods below allow for.
void Rigidbody2D::OnEnable() {
  if (auto* p = PhysicsWorld::Of(world())) p->Add(this);
}

void Rigidbody2D::OnDisable() {
  if (physics_) physics_->Remove(this);
}

void Rigidbody2D::WakeUp() {
  if (physics_) physics_->SetBodyAwake(this, true);
}

void Rigidbody2D::Sleep() {
  if (physics_) physics_->SetBodyAwake(this, false);
}

// An unregistered body reports false, and therefore counts as awake in IsAwake.
bool Rigidbody2D::IsSleeping() const {
  return physics_ && physics_->BodySleeping(this);
}

}  // namespace hv
