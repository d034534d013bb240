/*
 * Polls the world's input and treats a touch as a pointer only while it is the sole one. Without
 * an input nothing is clicked, the phase is -1 and the position is the last one known.
 */
#include "characters/Utility.h"

#include "engine/input/Input.h"
#include "engine/physics/PhysicsWorld.h"

namespace hv {

// One value shared by all callers and worlds.
Vector2 Utility::lastPosition_;

namespace {

Vector2 TouchWorld(const Input& input, int index) {
  Vector3 w = input.ScreenToWorld(input.GetTouch(index).position);
  return {w.x, w.y};
}

}  // namespace

bool Utility::isClicked_2D(const World& world, const Collider2D* collider) {
  const Input* input = Input::Of(world);
  if (!collider || !input || input->touchCount() != 1) return false;
  if (input->GetTouch(0).phase != TouchPhase::Began) return false;
  PhysicsWorld* physics = PhysicsWorld::Of(world);
  if (!physics) return false;
  QueryOptions2D options;
  // Trigger colliders count too, so one lying in front hides the collider behind it.
  options.includeTriggers = true;
  return physics->OverlapPoint(TouchWorld(*input, 0), options) == collider;
}

Vector2 Utility::getPositionVector2(const World& world) {
  const Input* input = Input::Of(world);
  if (input && input->touchCount() == 1) lastPosition_ = TouchWorld(*input, 0);
  return lastPosition_;
}

int Utility::getTouched_Phase2D(const World& world, int index) {
  const Input* input = Input::Of(world);
  if (!input || index < 0 || index >= input->touchCount()) return -1;
  return static_cast<int>(input->GetTouch(index).phase);
}

}  // namespace hv
