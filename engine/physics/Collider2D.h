#pragma once
// 2D colliders: the shapes that physics contacts, ray casts and pointer events see.

#include <vector>

#include "engine/core/World.h"

namespace hv {

class Rigidbody2D;
class PhysicsWorld;

/// One point of a solid contact, in world units.
struct ContactPoint2D {
  Vector2 point;
  Vector2 normal;  ///< points from the other collider towards the receiving one
};

/// A solid collision as one side sees it.
struct Collision2D {
  Collider2D* collider = nullptr;       ///< the other side's collider
  Collider2D* otherCollider = nullptr;  ///< the receiving side's collider
  Rigidbody2D* rigidbody = nullptr;     ///< the other side's rigid body, if it has one
  GameObject* gameObject = nullptr;     ///< the object of the other side's collider
  Vector2 relativeVelocity;             ///< other side's velocity minus the receiver's
  std::vector<ContactPoint2D> contacts;
  /// The other side's transform.
  Transform* transform() const;
};

/// Base of the 2D colliders. A collider moves with the nearest enabled Rigidbody2D on
/// its object or a parent; without one it sits on a static body. Trigger and collision
/// handlers of the object's components (and of the rigid body's object) are called
/// after each physics step, disabled components included.
class Collider2D : public Component {
 public:
  /// Overlaps report triggers instead of pushing bodies apart.
  bool isTrigger = false;
  /// Centre of the shape in the object's local units.
  Vector2 offset;

  ~Collider2D() override;

  /// The rigid body this collider moves with, or nullptr.
  Rigidbody2D* attachedRigidbody() const;
  /// True when the world point lies inside the collider as physics placed it.
  bool OverlapPoint(Vector2 point) const;
  /// World-space axis-aligned bounds of the shape as physics placed it (empty when inactive).
  Rect bounds() const;
  /// World-space axis-aligned bounds worked out from the shape and its object's transform, so a
  /// disabled or inactive collider has them too (a taken chair, a body part being laid out).
  Rect ShapeBounds() const;

  /// "" when the shape's corners and its object's place lie within the range the
  /// simulation takes; otherwise what is out of it (scene checks report this).
  std::string RangeProblem() const;

  /// Corners of the shape in the object's local units (counter-clockwise, unscaled).
  virtual std::vector<Vector2> LocalOutline() const = 0;
  /// Numbers that define the shape (change detection); returns how many were written (at most 8).
  virtual int ShapeParams(float* out) const = 0;

  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class PhysicsWorld;
  PhysicsWorld* physics_ = nullptr;
  void* entry_ = nullptr;  // the physics world's record of this collider
  uint64_t serial_ = 0;    // contact order; kept when the collider is enabled again
};

/// An axis-aligned box in the object's local space; follows the object's world scale.
class BoxCollider2D : public Collider2D {
 public:
  /// Width and height in the object's local units.
  Vector2 size{1, 1};

  std::vector<Vector2> LocalOutline() const override;
  int ShapeParams(float* out) const override;
};

}  // namespace hv
