#pragma once
// 2D rigid body: lets physics move an object and its colliders.

#include "engine/core/World.h"

namespace hv {

class PhysicsWorld;

/// How a body takes part in the simulation.
enum class RigidbodyType2D { Dynamic, Kinematic, Static };

/// Motion a body is not allowed.
enum class RigidbodyConstraints2D { None, FreezeRotation };

/// A body simulated by the 2D physics world. Fields are read by physics before each step
/// (changes take effect then); velocity and angularVelocity are written back after it.
class Rigidbody2D : public Component {
 public:
  RigidbodyType2D bodyType = RigidbodyType2D::Dynamic;
  /// Multiplies the world gravity for this body.
  float gravityScale = 1;
  /// Linear velocity in world units per second.
  Vector2 velocity;
  /// Angular velocity in degrees per second.
  float angularVelocity = 0;
  /// False takes the body and its colliders out of the simulation and of all contacts.
  bool simulated = true;
  RigidbodyConstraints2D constraints = RigidbodyConstraints2D::None;
  /// Mass in kilograms, whatever the colliders' sizes.
  float mass = 1;
  /// Linear and angular damping.
  float drag = 0;
  float angularDrag = 0.05f;

  ~Rigidbody2D() override;

  bool freezeRotation() const { return constraints == RigidbodyConstraints2D::FreezeRotation; }
  void SetFreezeRotation(bool value) {
    constraints = value ? RigidbodyConstraints2D::FreezeRotation : RigidbodyConstraints2D::None;
  }
  /// Wakes the body so it moves and finds new contacts at the next step.
  void WakeUp();
  /// Holds the body where it is: no gravity and no speed (seated, stored or frozen things).
  void Halt() {
    gravityScale = 0;
    velocity = {0, 0};
  }
  /// Puts the body to sleep until something touches or moves it.
  void Sleep();
  /// True while the body is asleep (false when it is not in a physics world).
  bool IsSleeping() const;
  bool IsAwake() const { return !IsSleeping(); }

  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class PhysicsWorld;
  PhysicsWorld* physics_ = nullptr;
  void* entry_ = nullptr;
};

}  // namespace hv
