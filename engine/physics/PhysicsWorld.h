#pragma once
// The 2D physics world on Box2D: bodies for Rigidbody2D and collider objects,
// transform sync around each fixed step, trigger and collision delivery after
// the step, and queries (ray casts, point overlaps).

#include <limits>
#include <memory>
#include <vector>

#include "engine/core/World.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/Rigidbody2D.h"

namespace hv {

/// One ray-cast hit.
struct RaycastHit2D {
  Collider2D* collider = nullptr;
  Vector2 point;
  Vector2 normal;
  float distance = 0;  ///< from the ray's origin, 0 for colliders that contain it
  float fraction = 0;  ///< distance / the ray's length
  Rigidbody2D* rigidbody = nullptr;
  Transform* transform = nullptr;  ///< the collider's transform
  explicit operator bool() const { return collider != nullptr; }
};

/// What a query reports.
struct QueryOptions2D {
  bool includeTriggers = true;
  /// Ray casts also report colliders that contain the origin (at distance 0).
  bool includeStartInside = true;
};

/// The 2D physics module of a world. Gravity (0, -9.81) by default.
class PhysicsWorld : public WorldModule {
 public:
  static constexpr float kInfinity = std::numeric_limits<float>::infinity();

  explicit PhysicsWorld(World& world);
  ~PhysicsWorld() override;
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  /// The world's physics module, or nullptr.
  static PhysicsWorld* Of(const World& w) { return w.Get<PhysicsWorld>(); }

  Vector2 gravity() const;
  void SetGravity(Vector2 g);

  /// Pushes transforms and collider settings changed since the last sync to the bodies.
  void SyncTransforms();

  /// Every hit along a ray, nearest first; equal distances front-most (draw order) first.
  std::vector<RaycastHit2D> RaycastAll(Vector2 origin, Vector2 direction,
                                       float distance = kInfinity, QueryOptions2D options = {});
  /// The first hit of RaycastAll, or an empty hit.
  RaycastHit2D Raycast(Vector2 origin, Vector2 direction, float distance = kInfinity,
                       QueryOptions2D options = {});
  /// Every collider containing the point, front-most first.
  std::vector<Collider2D*> OverlapPointAll(Vector2 point, QueryOptions2D options = {});
  /// The front-most collider containing the point, or nullptr.
  Collider2D* OverlapPoint(Vector2 point, QueryOptions2D options = {});

  /// Number of Box2D bodies (static collider bodies included).
  size_t bodyCount() const;
  /// Number of trigger pairs touching after the last step.
  size_t triggerPairCount() const;

  void FixedStep(float dt) override;
  void ObjectDestroyed(GameObject* go) override;

 private:
  friend class Collider2D;
  friend class Rigidbody2D;
  friend class Rigidbody;
  struct Impl;

  void Add(Collider2D* c);
  void Remove(Collider2D* c, bool notify);
  void Add(Rigidbody2D* rb);
  void Remove(Rigidbody2D* rb);
  void Add(Rigidbody* rb);
  void Remove(Rigidbody* rb);
  bool ColliderContains(const Collider2D* c, Vector2 point) const;
  Rect ColliderBounds(const Collider2D* c) const;
  Rigidbody2D* ColliderBody(const Collider2D* c) const;
  bool BodySleeping(const Rigidbody2D* rb) const;
  void SetBodyAwake(Rigidbody2D* rb, bool awake);

  World& world_;
  std::unique_ptr<Impl> impl_;
};

}  // namespace hv
