#pragma once
// Private to engine/physics: what the physics module's files share. The Box2D
// bodies and fixtures behind the colliders and rigid bodies, the contact listener
// and the delivery of contacts to the handlers (PhysicsContacts.cpp), the sync of
// transforms into the simulation and back (PhysicsSync.cpp), the queries
// (PhysicsQueries.cpp) and the module (PhysicsWorld.cpp).

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/physics/PhysicsWorld.h"
#include "engine/render/DrawOrder.h"

namespace hv {

namespace physics_detail {

constexpr float kShapeEpsilon = 1e-5f;
// Box2D welds polygon corners closer than half a linear slop and then has no hull left.
constexpr float kMinEdge = 2.0f * b2_linearSlop;
constexpr float kRayLimit = 1e5f;
constexpr int kVelocityIterations = 8;
constexpr int kPositionIterations = 3;

inline b2Vec2 ToB2(Vector2 v) {
  return {v.x, v.y};
}
inline Vector2 FromB2(b2Vec2 v) {
  return {v.x, v.y};
}

inline b2BodyType ToB2(RigidbodyType2D t) {
  switch (t) {
    case RigidbodyType2D::Dynamic:
      return b2_dynamicBody;
    case RigidbodyType2D::Kinematic:
      return b2_kinematicBody;
    case RigidbodyType2D::Static:
      break;
  }
  return b2_staticBody;
}

struct BodyEntry;

// Physics' record of one registered collider.
struct ColliderEntry {
  Collider2D* collider = nullptr;
  uint64_t serial = 0;
  BodyEntry* body = nullptr;
  b2Fixture* fixture = nullptr;
  uint64_t version = 0;  // transform version the outline was computed from
  bool isTrigger = false;
  int paramCount = -1;
  float params[8] = {};
  std::vector<b2Vec2> outline;  // body space, as the fixture has it; empty = no fixture
  bool resolve = true;          // look up the body it moves with again
  bool reshape = true;          // recompute the outline
};

// One Box2D body: a Rigidbody2D's object, or a collider object without one (static).
struct BodyEntry {
  GameObject* owner = nullptr;
  uint64_t serial = 0;
  Rigidbody2D* rb = nullptr;
  b2Body* body = nullptr;
  uint64_t version = 0;
  std::vector<ColliderEntry*> colliders;
  bool massDirty = true;
  bool fresh = true;  // push every setting at the next sync
  // What Box2D was last given or reported, to see what game code changed since.
  RigidbodyType2D type = RigidbodyType2D::Static;
  float gravityScale = 1;
  Vector2 velocity;
  float angularVelocity = 0;
  bool simulated = true;
  bool fixedRotation = false;
  float mass = 1;
  float drag = 0;
  float angularDrag = 0;
  b2Vec2 lastPosition{0, 0};
  float lastAngle = 0;
};

// Two colliders touching; a has the lower serial. Owners are the rigid bodies' objects.
struct TouchPair {
  uint64_t lo = 0;
  uint64_t hi = 0;
  Ref<Collider2D> a;
  Ref<Collider2D> b;
  Ref<GameObject> ownerA;
  Ref<GameObject> ownerB;
  bool announced = false;  // the enter call went out, so an exit is owed
  bool operator<(const TouchPair& o) const { return lo != o.lo ? lo < o.lo : hi < o.hi; }
};

struct PairKey {
  uint64_t lo;
  uint64_t hi;
  bool operator<(const PairKey& o) const { return lo != o.lo ? lo < o.lo : hi < o.hi; }
  bool operator==(const PairKey& o) const = default;
};

// A trigger pair starting or ending to touch; entries are set (and alive) for starts only.
struct SensorEvent {
  PairKey key;
  bool begin;
  ColliderEntry* a;
  ColliderEntry* b;
};

// A solid contact that began during a step, kept until delivery.
struct CollisionBegin {
  TouchPair pair;
  std::vector<Vector2> points;
  Vector2 normal;        // from a towards b
  Vector2 velocityDiff;  // b's velocity minus a's
};

enum class TriggerCall { Enter, Stay, Exit };

inline ColliderEntry* EntryOf(b2Fixture* f) {
  return reinterpret_cast<ColliderEntry*>(f->GetUserData().pointer);
}

inline PairKey KeyOf(const ColliderEntry* x, const ColliderEntry* y) {
  return x->serial < y->serial ? PairKey{x->serial, y->serial} : PairKey{y->serial, x->serial};
}

inline TouchPair MakePair(ColliderEntry* x, ColliderEntry* y) {
  if (y->serial < x->serial) std::swap(x, y);
  TouchPair p;
  p.lo = x->serial;
  p.hi = y->serial;
  p.a = x->collider;
  p.b = y->collider;
  if (x->body && x->body->rb) p.ownerA = x->body->owner;
  if (y->body && y->body->rb) p.ownerB = y->body->owner;
  return p;
}

inline float PolygonArea(const std::vector<b2Vec2>& pts) {
  float area = 0;
  for (size_t i = 0; i < pts.size(); ++i) {
    const b2Vec2& p = pts[i];
    const b2Vec2& q = pts[(i + 1) % pts.size()];
    area += p.x * q.y - q.x * p.y;
  }
  return area * 0.5f;
}

// Box2D's tree asserts on bounds that are not finite, and loses all precision
// long before float's end: poses and shapes beyond this stay out of the simulation.
constexpr float kMaxCoordinate = 1e6f;

inline bool InRange(float v) {
  return std::isfinite(v) && std::fabs(v) <= kMaxCoordinate;
}

inline bool UsableOutline(const std::vector<b2Vec2>& pts) {
  if (pts.size() < 3 || pts.size() > b2_maxPolygonVertices) return false;
  for (const b2Vec2& p : pts)
    if (!InRange(p.x) || !InRange(p.y)) return false;
  for (size_t i = 0; i < pts.size(); ++i)
    if (b2Distance(pts[i], pts[(i + 1) % pts.size()]) < kMinEdge) return false;
  return std::fabs(PolygonArea(pts)) > kMinEdge * kMinEdge;
}

inline bool SameOutline(const std::vector<b2Vec2>& a, const std::vector<b2Vec2>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::fabs(a[i].x - b[i].x) > kShapeEpsilon || std::fabs(a[i].y - b[i].y) > kShapeEpsilon)
      return false;
  return true;
}

// A coordinate held within the range the simulation can take (not a number: 0).
inline float Clamped(float v) {
  if (std::isnan(v)) return 0;
  return std::clamp(v, -kMaxCoordinate, kMaxCoordinate);
}

// The body pose of an object: its world position and its rotation about z, held
// within the simulation's range.
inline void PoseOf(const GameObject* go, b2Vec2& position, float& angle) {
  Vector3 p = go->transform()->position();
  position = {Clamped(p.x), Clamped(p.y)};
  angle = go->transform()->eulerAngles().z * kDeg2Rad;
  if (!std::isfinite(angle)) angle = 0;
  if (angle > b2_pi) angle -= 2 * b2_pi;
}

inline b2Vec2 FiniteVelocity(Vector2 v) {
  return {std::isfinite(v.x) ? v.x : 0.0f, std::isfinite(v.y) ? v.y : 0.0f};
}

}  // namespace physics_detail

using namespace physics_detail;

struct PhysicsWorld::Impl : b2ContactListener {
  World& world;
  b2World b2{b2Vec2(0, -9.81f)};
  uint64_t nextSerial = 1;
  std::map<uint64_t, std::unique_ptr<ColliderEntry>> colliders;  // by serial: a fixed order
  std::map<uint64_t, std::unique_ptr<BodyEntry>> bodies;
  std::unordered_map<const GameObject*, BodyEntry*> bodyByOwner;
  std::unordered_map<const GameObject*, Rigidbody2D*> rigidbodies;
  std::vector<Rigidbody*> bodies3d;
  std::vector<TouchPair> touching;  // trigger pairs, sorted
  std::vector<CollisionBegin> begins;
  std::vector<SensorEvent> sensorEvents;
  std::vector<PairKey> kinematicTouching;  // trigger pairs Box2D does not see, sorted
  bool resolveAll = false;
  std::vector<char> scratch;
  // Exits owed while a handler call is running go out after it, so nobody hears an
  // exit before the enter that the same pair is still delivering.
  std::vector<TouchPair> pendingExits;
  int delivering = 0;
  const GameObject* dying = nullptr;  // object whose destruction is ending its contacts

  explicit Impl(World& w) : world(w) { b2.SetContactListener(this); }

  // Box2D calls these inside Step (the world is locked) and when fixtures or bodies go
  // away: only record. Trigger pairs are settled after the step from the last event of each.
  void BeginContact(b2Contact* contact) override;

  void EndContact(b2Contact* contact) override;

  GameObject* OwnerOf(const Collider2D* c) const;

  BodyEntry* BodyFor(GameObject* owner);

  void DestroyFixture(ColliderEntry& e);

  void Detach(ColliderEntry& e);

  void Attach(ColliderEntry& e, BodyEntry* b);

  // Bodies that overlap the fixtures of a static body are woken, so a sleeping body finds
  // a static collider that was moved onto or away from it.
  void WakeAround(BodyEntry& b);

  void PushPose(BodyEntry& b);

  void PushSettings(BodyEntry& b);

  void Reshape(ColliderEntry& e);

  void UpdateMass(BodyEntry& b);

  void DestroyBody(BodyEntry& b);

  // Moves the objects of the bodies that physics moved, and reads velocities back.
  void WriteBack();

  std::vector<TouchPair>::iterator FindPair(uint64_t lo, uint64_t hi);

  bool Receives(const GameObject* go) const;

  // Calls fn on every component of the collider's object and of its rigid body's object.
  template <class Fn>
  void ForRecipients(Collider2D* self, GameObject* owner, const char* handler, Fn fn) {
    GameObject* objects[2] = {self->gameObject(), owner != self->gameObject() ? owner : nullptr};
    for (GameObject* go : objects) {
      if (!Receives(go)) continue;
      Ref<GameObject> alive(go);  // a handler may destroy the object outright
      // Index loop: a handler may add components to the object.
      for (size_t i = 1; alive.get() && i < go->components().size(); ++i) {
        Component* c = go->components()[i].get();
        world.SafeCall(c, handler, [&fn, c] { fn(c); });
      }
    }
  }

  void QueueExits(std::vector<TouchPair> ended);

  void FlushExits();

  // One call to both sides of a pair; exits it causes follow once it is done.
  void Deliver(TriggerCall call, const TouchPair& p);

  void DeliverTrigger(TriggerCall call, const TouchPair& p);

  void DeliverCollision(const CollisionBegin& cb, PhysicsWorld* self);

  // Box2D makes no contacts between kinematic and static (or kinematic) bodies, but a
  // kinematic body's triggers should still meet colliders there. Those overlaps are found
  // here after each step and fed in as trigger events like Box2D's own.
  void KinematicOverlaps();

  // Forgets a collider's kinematic overlaps, so that it is met afresh when it comes back.
  void ForgetKinematic(uint64_t serial);

  // Settles the trigger pairs from this step's events and calls the handlers: exits, then
  // enters, then solid collision enters, then stays (pairs that touched before the step).
  void DeliverContacts(PhysicsWorld* self);
};

}  // namespace hv
