#include "characters/SettledBody.h"

#include "engine/physics/Rigidbody2D.h"

namespace hv {

namespace {

// A falling item of mass 1 at 10 units/s moves a body this heavy by 1e-5 units/s.
constexpr float kSettledMass = 1e6f;

}  // namespace

void SettledBody::Settle(Rigidbody2D* body) {
  if (!body) return;
  body->Halt();
  if (!settled_) restMass_ = body->mass;
  settled_ = true;
  body->mass = kSettledMass;
}

void SettledBody::Free(Rigidbody2D* body) {
  if (!body || !settled_) return;
  settled_ = false;
  body->mass = restMass_;
}

}  // namespace hv
