#pragma once
// A minimal 3D rigid body for force-driven props: mass, drag, gravity and forces,
// integrated by the physics world in each fixed step. It has no colliders.

#include "engine/core/World.h"

namespace hv {

class PhysicsWorld;

/// How AddForce applies its vector.
enum class ForceMode {
  Force,    ///< newtons, applied over the next fixed step
  Impulse,  ///< newton-seconds, changes the velocity at once
};

/// A point mass moved by forces and gravity; each fixed step moves its transform.
class Rigidbody : public Component {
 public:
  float mass = 1;
  /// Linear damping per second.
  float drag = 0;
  bool useGravity = true;
  /// Not moved by forces or gravity when set.
  bool isKinematic = false;
  /// World velocity in units per second.
  Vector3 velocity;
  /// Keeps the body inside a world rectangle: at an edge it stops there and bounces back,
  /// keeping `bounce` of its speed across that edge. (The body has no colliders to meet walls.)
  bool keepInBounds = false;
  Vector2 boundsMin, boundsMax;
  float bounce = 0.5f;

  ~Rigidbody() override;

  /// Adds a force (summed until the next fixed step) or an impulse.
  void AddForce(Vector3 force, ForceMode mode = ForceMode::Force);
  /// The forces added since the last fixed step.
  Vector3 pendingForce() const { return force_; }

  void OnEnable() override;
  void OnDisable() override;

  /// One integration step of dt seconds under the given gravity.
  void Integrate(float dt, Vector3 gravity);

 private:
  friend class PhysicsWorld;
  PhysicsWorld* physics_ = nullptr;
  Vector3 force_;
};

}  // namespace hv
