#include "engine/physics/PhysicsWorld.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <unordered_map>

#include "engine/render/DrawOrder.h"

namespace hv {

namespace {

constexpr float kShapeEpsilon = 1e-5f;
// Box2D welds polygon corners closer than half a linear slop and then has no hull left.
constexpr float kMinEdge = 2.0f * b2_linearSlop;
constexpr float kRayLimit = 1e5f;
constexpr int kVelocityIterations = 8;
constexpr int kPositionIterations = 3;

b2Vec2 ToB2(Vector2 v) {
  return {v.x, v.y};
}
Vector2 FromB2(b2Vec2 v) {
  return {v.x, v.y};
}

b2BodyType ToB2(RigidbodyType2D t) {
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

ColliderEntry* EntryOf(b2Fixture* f) {
  return reinterpret_cast<ColliderEntry*>(f->GetUserData().pointer);
}

PairKey KeyOf(const ColliderEntry* x, const ColliderEntry* y) {
  return x->serial < y->serial ? PairKey{x->serial, y->serial} : PairKey{y->serial, x->serial};
}

TouchPair MakePair(ColliderEntry* x, ColliderEntry* y) {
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

float PolygonArea(const std::vector<b2Vec2>& pts) {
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

bool InRange(float v) {
  return std::isfinite(v) && std::fabs(v) <= kMaxCoordinate;
}

bool UsableOutline(const std::vector<b2Vec2>& pts) {
  if (pts.size() < 3 || pts.size() > b2_maxPolygonVertices) return false;
  for (const b2Vec2& p : pts)
    if (!InRange(p.x) || !InRange(p.y)) return false;
  for (size_t i = 0; i < pts.size(); ++i)
    if (b2Distance(pts[i], pts[(i + 1) % pts.size()]) < kMinEdge) return false;
  return std::fabs(PolygonArea(pts)) > kMinEdge * kMinEdge;
}

bool SameOutline(const std::vector<b2Vec2>& a, const std::vector<b2Vec2>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::fabs(a[i].x - b[i].x) > kShapeEpsilon || std::fabs(a[i].y - b[i].y) > kShapeEpsilon)
      return false;
  return true;
}

// A coordinate held within the range the simulation can take (not a number: 0).
float Clamped(float v) {
  if (std::isnan(v)) return 0;
  return std::clamp(v, -kMaxCoordinate, kMaxCoordinate);
}

// The body pose of an object: its world position and its rotation about z, held
// within the simulation's range.
void PoseOf(const GameObject* go, b2Vec2& position, float& angle) {
  Vector3 p = go->transform()->position();
  position = {Clamped(p.x), Clamped(p.y)};
  angle = go->transform()->eulerAngles().z * kDeg2Rad;
  if (!std::isfinite(angle)) angle = 0;
  if (angle > b2_pi) angle -= 2 * b2_pi;
}

}  // namespace

std::string Collider2D::RangeProblem() const {
  auto outOf = [](Vector3 v) { return !InRange(v.x) || !InRange(v.y); };
  if (outOf(transform()->position()))
    return "placed beyond the physics range (coordinates up to 1e6)";
  Matrix4x4 m = transform()->localToWorldMatrix();
  for (Vector2 corner : LocalOutline())
    if (outOf(m.MultiplyPoint({corner.x, corner.y, 0})))
      return "shape reaches beyond the physics range (coordinates up to 1e6, finite sizes and "
             "scales)";
  return "";
}

namespace {

b2Vec2 FiniteVelocity(Vector2 v) {
  return {std::isfinite(v.x) ? v.x : 0.0f, std::isfinite(v.y) ? v.y : 0.0f};
}

}  // namespace

// ---------------------------------------------------------------- implementation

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
  void BeginContact(b2Contact* contact) override {
    b2Fixture* fa = contact->GetFixtureA();
    b2Fixture* fb = contact->GetFixtureB();
    ColliderEntry* ea = EntryOf(fa);
    ColliderEntry* eb = EntryOf(fb);
    if (fa->IsSensor() || fb->IsSensor()) {
      sensorEvents.push_back({KeyOf(ea, eb), true, ea, eb});
      return;
    }
    CollisionBegin cb;
    cb.pair = MakePair(ea, eb);
    b2WorldManifold wm;
    contact->GetWorldManifold(&wm);
    int count = contact->GetManifold()->pointCount;
    for (int i = 0; i < count; ++i) cb.points.push_back(FromB2(wm.points[i]));
    bool flipped = cb.pair.lo != ea->serial;  // Box2D's normal points from fixture A to B
    cb.normal = flipped ? FromB2(-wm.normal) : FromB2(wm.normal);
    b2Vec2 va = fa->GetBody()->GetLinearVelocity();
    b2Vec2 vb = fb->GetBody()->GetLinearVelocity();
    cb.velocityDiff = flipped ? FromB2(va - vb) : FromB2(vb - va);
    begins.push_back(std::move(cb));
  }

  void EndContact(b2Contact* contact) override {
    b2Fixture* fa = contact->GetFixtureA();
    b2Fixture* fb = contact->GetFixtureB();
    if (fa->IsSensor() || fb->IsSensor())
      sensorEvents.push_back({KeyOf(EntryOf(fa), EntryOf(fb)), false, nullptr, nullptr});
  }

  GameObject* OwnerOf(const Collider2D* c) const {
    for (Transform* t = c->transform(); t; t = t->parent())
      if (rigidbodies.count(t->gameObject())) return t->gameObject();
    return c->gameObject();
  }

  BodyEntry* BodyFor(GameObject* owner) {
    auto found = bodyByOwner.find(owner);
    if (found != bodyByOwner.end()) return found->second;
    auto b = std::make_unique<BodyEntry>();
    b->owner = owner;
    b->serial = nextSerial++;
    auto rbIt = rigidbodies.find(owner);
    b->rb = rbIt == rigidbodies.end() ? nullptr : rbIt->second;
    b2BodyDef def;
    PoseOf(owner, def.position, def.angle);
    def.type = b2_staticBody;
    b->body = b2.CreateBody(&def);
    b->lastPosition = def.position;
    b->lastAngle = def.angle;
    b->version = owner->transform()->version();
    BodyEntry* raw = b.get();
    bodyByOwner[owner] = raw;
    bodies[raw->serial] = std::move(b);
    return raw;
  }

  void DestroyFixture(ColliderEntry& e) {
    if (!e.fixture) return;
    e.body->body->DestroyFixture(e.fixture);
    e.fixture = nullptr;
    e.outline.clear();
    e.body->massDirty = true;
  }

  void Detach(ColliderEntry& e) {
    if (!e.body) return;
    DestroyFixture(e);
    std::erase(e.body->colliders, &e);
    e.body->massDirty = true;
    e.body = nullptr;
  }

  void Attach(ColliderEntry& e, BodyEntry* b) {
    e.body = b;
    b->colliders.push_back(&e);
    e.reshape = true;
    // Calls for pairs it is in now also reach its new body's object.
    Ref<GameObject> owner = b->rb ? Ref<GameObject>(b->owner) : Ref<GameObject>();
    for (TouchPair& p : touching) {
      if (p.lo == e.serial) p.ownerA = owner;
      if (p.hi == e.serial) p.ownerB = owner;
    }
  }

  // Bodies that overlap the fixtures of a static body are woken, so a sleeping body finds
  // a static collider that was moved onto or away from it.
  void WakeAround(BodyEntry& b) {
    struct Waker : b2QueryCallback {
      bool ReportFixture(b2Fixture* f) override {
        if (f->GetBody()->GetType() != b2_staticBody) f->GetBody()->SetAwake(true);
        return true;
      }
    } waker;
    for (b2Fixture* f = b.body->GetFixtureList(); f; f = f->GetNext())
      b2.QueryAABB(&waker, f->GetAABB(0));
  }

  void PushPose(BodyEntry& b) {
    uint64_t v = b.owner->transform()->version();
    if (v == b.version) return;
    b.version = v;
    b2Vec2 pos;
    float angle;
    PoseOf(b.owner, pos, angle);
    if (pos == b.lastPosition && angle == b.lastAngle) return;
    bool isStatic = b.body->GetType() == b2_staticBody;
    if (isStatic) WakeAround(b);
    b.body->SetTransform(pos, angle);
    b.lastPosition = pos;
    b.lastAngle = angle;
    if (isStatic)
      WakeAround(b);
    else
      b.body->SetAwake(true);  // SetTransform alone leaves a sleeping body without new contacts
  }

  void PushSettings(BodyEntry& b) {
    b2Body* body = b.body;
    Rigidbody2D* rb = b.rb;
    if (!rb) {
      if (b.fresh) {
        body->SetType(b2_staticBody);
        body->SetEnabled(true);
        b.type = RigidbodyType2D::Static;
        b.fresh = false;
      }
      return;
    }
    bool all = b.fresh;
    b.fresh = false;
    if (all || rb->bodyType != b.type) {
      b.type = rb->bodyType;
      body->SetType(ToB2(b.type));
      b.massDirty = true;
    }
    if (all || rb->simulated != b.simulated) {
      b.simulated = rb->simulated;
      body->SetEnabled(b.simulated);
    }
    if (all || rb->freezeRotation() != b.fixedRotation) {
      b.fixedRotation = rb->freezeRotation();
      body->SetFixedRotation(b.fixedRotation);
      body->SetAwake(true);
      b.massDirty = true;
    }
    if (all || rb->gravityScale != b.gravityScale) {
      b.gravityScale = rb->gravityScale;
      body->SetGravityScale(std::isfinite(b.gravityScale) ? b.gravityScale : 0.0f);
      body->SetAwake(true);
    }
    if (all || rb->drag != b.drag)
      body->SetLinearDamping(std::isfinite(b.drag = rb->drag) ? b.drag : 0.0f);
    if (all || rb->angularDrag != b.angularDrag)
      body->SetAngularDamping(b.angularDrag = rb->angularDrag);
    if (all || rb->mass != b.mass) {
      b.mass = rb->mass;
      b.massDirty = true;
    }
    if (all || !(rb->velocity == b.velocity)) {
      b.velocity = rb->velocity;
      body->SetLinearVelocity(FiniteVelocity(b.velocity));
      if (b.velocity.x != 0 || b.velocity.y != 0) body->SetAwake(true);
    }
    if (all || rb->angularVelocity != b.angularVelocity) {
      b.angularVelocity = rb->angularVelocity;
      body->SetAngularVelocity(std::isfinite(b.angularVelocity) ? b.angularVelocity * kDeg2Rad
                                                                : 0.0f);
    }
  }

  void Reshape(ColliderEntry& e) {
    e.reshape = false;
    Collider2D* c = e.collider;
    Matrix4x4 m = c->transform()->localToWorldMatrix();
    const b2Transform& xf = e.body->body->GetTransform();
    std::vector<b2Vec2> outline;
    for (Vector2 corner : c->LocalOutline()) {
      Vector3 w = m.MultiplyPoint({corner.x, corner.y, 0});
      outline.push_back(b2MulT(xf, b2Vec2(w.x, w.y)));
    }
    if (!UsableOutline(outline)) outline.clear();
    if (SameOutline(outline, e.outline) && (e.fixture != nullptr) == !outline.empty()) return;
    DestroyFixture(e);
    e.outline = outline;
    if (outline.empty()) return;
    b2PolygonShape shape;
    shape.Set(outline.data(), static_cast<int32>(outline.size()));
    b2FixtureDef def;
    def.shape = &shape;
    def.density = 1;
    def.friction = 0.4f;
    def.isSensor = e.isTrigger;
    def.userData.pointer = reinterpret_cast<uintptr_t>(&e);
    e.fixture = e.body->body->CreateFixture(&def);
    e.body->massDirty = true;
    if (e.body->body->GetType() == b2_staticBody)
      WakeAround(*e.body);
    else
      e.body->body->SetAwake(true);
  }

  void UpdateMass(BodyEntry& b) {
    b.massDirty = false;
    if (!b.rb || b.body->GetType() != b2_dynamicBody) return;
    float mass = std::isfinite(b.rb->mass) && b.rb->mass > 0 ? b.rb->mass : 1.0f;
    b.body->ResetMassData();
    b2MassData md;
    b.body->GetMassData(&md);
    if (md.mass > 0 && b.body->GetFixtureList()) {
      md.I *= mass / md.mass;
      md.mass = mass;
    } else {
      md = b2MassData{mass, {0, 0}, 0};
    }
    b.body->SetMassData(&md);
  }

  void DestroyBody(BodyEntry& b) {
    for (ColliderEntry* e : b.colliders) {
      e->fixture = nullptr;
      e->outline.clear();
      e->body = nullptr;
      e->resolve = true;
    }
    b.colliders.clear();
    b2.DestroyBody(b.body);
    b.body = nullptr;
    bodyByOwner.erase(b.owner);
  }

  // Moves the objects of the bodies that physics moved, and reads velocities back.
  void WriteBack() {
    for (auto& [serial, bp] : bodies) {
      BodyEntry& b = *bp;
      if (!b.rb || b.body->GetType() == b2_staticBody || !b.body->IsEnabled()) continue;
      b.velocity = b.rb->velocity = FromB2(b.body->GetLinearVelocity());
      b.angularVelocity = b.rb->angularVelocity = b.body->GetAngularVelocity() * kRad2Deg;
      b2Vec2 pos = b.body->GetPosition();
      float angle = b.body->GetAngle();
      if (pos == b.lastPosition && angle == b.lastAngle) continue;
      // Colliders that code did not touch keep counting as up to date after this move.
      std::vector<char>& current = scratch;
      current.assign(b.colliders.size(), 0);
      for (size_t i = 0; i < b.colliders.size(); ++i)
        current[i] = b.colliders[i]->collider->transform()->version() == b.colliders[i]->version &&
                     !b.colliders[i]->reshape;
      Transform* t = b.owner->transform();
      Vector3 p = t->position();
      t->SetPosition({pos.x, pos.y, p.z});
      if (angle != b.lastAngle) {
        if (!t->parent()) {  // the common case, without the world-rotation round trip
          Vector3 e = t->localEulerAngles();
          t->SetLocalEulerAngles({e.x, e.y, angle * kRad2Deg});
        } else {
          Vector3 e = t->eulerAngles();
          t->SetEulerAngles({e.x, e.y, angle * kRad2Deg});
        }
      }
      b.lastPosition = pos;
      b.lastAngle = angle;
      b.version = t->version();
      for (size_t i = 0; i < b.colliders.size(); ++i)
        if (current[i]) b.colliders[i]->version = b.colliders[i]->collider->transform()->version();
    }
  }

  std::vector<TouchPair>::iterator FindPair(uint64_t lo, uint64_t hi) {
    TouchPair key;
    key.lo = lo;
    key.hi = hi;
    auto it = std::lower_bound(touching.begin(), touching.end(), key);
    if (it != touching.end() && it->lo == lo && it->hi == hi) return it;
    return touching.end();
  }

  bool Receives(const GameObject* go) const {
    return go && go != dying && go->activeInHierarchy() && !go->destroyQueued();
  }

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

  void QueueExits(std::vector<TouchPair> ended) {
    for (TouchPair& p : ended) pendingExits.push_back(std::move(p));
    if (delivering == 0) FlushExits();
  }

  void FlushExits() {
    while (!pendingExits.empty()) {
      TouchPair p = std::move(pendingExits.front());
      pendingExits.erase(pendingExits.begin());
      Deliver(TriggerCall::Exit, p);
    }
  }

  // One call to both sides of a pair; exits it causes follow once it is done.
  void Deliver(TriggerCall call, const TouchPair& p) {
    ++delivering;
    DeliverTrigger(call, p);
    --delivering;
    if (delivering == 0) FlushExits();
  }

  void DeliverTrigger(TriggerCall call, const TouchPair& p) {
    const char* names[] = {"OnTriggerEnter2D", "OnTriggerStay2D", "OnTriggerExit2D"};
    const char* handler = names[static_cast<int>(call)];
    auto calls = [call](Collider2D* other) {
      return [call, other](Component* c) {
        if (call == TriggerCall::Enter)
          c->OnTriggerEnter2D(other);
        else if (call == TriggerCall::Stay)
          c->OnTriggerStay2D(other);
        else
          c->OnTriggerExit2D(other);
      };
    };
    Collider2D* a = p.a.get();
    Collider2D* b = p.b.get();
    if (!a || !b) return;
    ForRecipients(a, p.ownerA.get(), handler, calls(b));
    // Looked up again: a handler on the first side may have destroyed either collider.
    a = p.a.get();
    b = p.b.get();
    if (!a || !b) return;
    ForRecipients(b, p.ownerB.get(), handler, calls(a));
  }

  void DeliverCollision(const CollisionBegin& cb, PhysicsWorld* self) {
    Collider2D* a = cb.pair.a.get();
    Collider2D* b = cb.pair.b.get();
    // Both must still be in the simulation: a handler may have disabled one meanwhile.
    if (!a || !b || a->physics_ != self || b->physics_ != self) return;
    auto sideOf = [&](Collider2D* me, Collider2D* other, GameObject* otherOwner, float sign) {
      Collision2D col;
      col.collider = other;
      col.otherCollider = me;
      col.gameObject = other->gameObject();
      col.rigidbody = otherOwner ? otherOwner->GetComponent<Rigidbody2D>() : nullptr;
      col.relativeVelocity = cb.velocityDiff * sign;
      for (Vector2 pt : cb.points) col.contacts.push_back({pt, cb.normal * -sign});
      return col;
    };
    Collision2D forA = sideOf(a, b, cb.pair.ownerB.get(), 1.0f);
    Collision2D forB = sideOf(b, a, cb.pair.ownerA.get(), -1.0f);
    ForRecipients(a, cb.pair.ownerA.get(), "OnCollisionEnter2D",
                  [&forA](Component* c) { c->OnCollisionEnter2D(forA); });
    if (!cb.pair.a.get() || !cb.pair.b.get()) return;  // destroyed by the first side
    ForRecipients(b, cb.pair.ownerB.get(), "OnCollisionEnter2D",
                  [&forB](Component* c) { c->OnCollisionEnter2D(forB); });
  }

  // Box2D makes no contacts between kinematic and static (or kinematic) bodies, but a
  // kinematic body's triggers should still meet colliders there. Those overlaps are found
  // here after each step and fed in as trigger events like Box2D's own.
  void KinematicOverlaps() {
    std::vector<SensorEvent> found;
    for (auto& [serial, bp] : bodies) {
      BodyEntry& b = *bp;
      if (!b.rb || b.body->GetType() != b2_kinematicBody || !b.body->IsEnabled()) continue;
      for (b2Fixture* f = b.body->GetFixtureList(); f; f = f->GetNext()) {
        struct Finder : b2QueryCallback {
          b2Fixture* self;
          std::vector<SensorEvent>* out;
          bool ReportFixture(b2Fixture* g) override {
            b2Body* other = g->GetBody();
            if (other == self->GetBody() || other->GetType() == b2_dynamicBody) return true;
            if (!self->IsSensor() && !g->IsSensor()) return true;
            if (b2TestOverlap(self->GetShape(), 0, g->GetShape(), 0,
                              self->GetBody()->GetTransform(), other->GetTransform()))
              out->push_back({KeyOf(EntryOf(self), EntryOf(g)), true, EntryOf(self), EntryOf(g)});
            return true;
          }
        } finder;
        finder.self = f;
        finder.out = &found;
        b2.QueryAABB(&finder, f->GetAABB(0));
      }
    }
    std::sort(found.begin(), found.end(),
              [](const SensorEvent& x, const SensorEvent& y) { return x.key < y.key; });
    found.erase(
        std::unique(found.begin(), found.end(),
                    [](const SensorEvent& x, const SensorEvent& y) { return x.key == y.key; }),
        found.end());
    std::vector<PairKey> now;
    for (const SensorEvent& ev : found) {
      now.push_back(ev.key);
      if (!std::binary_search(kinematicTouching.begin(), kinematicTouching.end(), ev.key))
        sensorEvents.push_back(ev);
    }
    for (const PairKey& k : kinematicTouching) {
      if (std::binary_search(now.begin(), now.end(), k)) continue;
      // A body that turned dynamic is now reported by Box2D itself: not an end.
      bool box2dBegan = std::any_of(sensorEvents.begin(), sensorEvents.end(),
                                    [&](const SensorEvent& ev) { return ev.begin && ev.key == k; });
      if (!box2dBegan) sensorEvents.push_back({k, false, nullptr, nullptr});
    }
    kinematicTouching = std::move(now);
  }

  // Forgets a collider's kinematic overlaps, so that it is met afresh when it comes back.
  void ForgetKinematic(uint64_t serial) {
    std::erase_if(kinematicTouching,
                  [serial](const PairKey& k) { return k.lo == serial || k.hi == serial; });
  }

  // Settles the trigger pairs from this step's events and calls the handlers: exits, then
  // enters, then solid collision enters, then stays (pairs that touched before the step).
  void DeliverContacts(PhysicsWorld* self) {
    std::stable_sort(sensorEvents.begin(), sensorEvents.end(),
                     [](const SensorEvent& x, const SensorEvent& y) { return x.key < y.key; });
    std::vector<PairKey> stays;
    stays.reserve(touching.size());
    for (const TouchPair& p : touching) stays.push_back({p.lo, p.hi});
    std::vector<TouchPair> exits, added;
    for (size_t i = 0; i < sensorEvents.size();) {
      size_t last = i;
      while (last + 1 < sensorEvents.size() && sensorEvents[last + 1].key == sensorEvents[i].key)
        ++last;
      const SensorEvent& ev = sensorEvents[last];  // only the final state counts
      auto it = FindPair(ev.key.lo, ev.key.hi);
      bool present = it != touching.end();
      if (ev.begin && !present) {
        added.push_back(MakePair(ev.a, ev.b));
      } else if (!ev.begin && present) {
        exits.push_back(std::move(*it));
        it->lo = it->hi = 0;  // removed below
      }
      i = last + 1;
    }
    sensorEvents.clear();
    if (!exits.empty()) {
      std::erase_if(touching, [](const TouchPair& p) { return p.lo == 0 && p.hi == 0; });
      std::erase_if(stays, [&](const PairKey& k) {
        return std::any_of(exits.begin(), exits.end(),
                           [&](const TouchPair& p) { return p.lo == k.lo && p.hi == k.hi; });
      });
    }
    std::vector<PairKey> enters;
    if (!added.empty()) {
      for (const TouchPair& p : added) enters.push_back({p.lo, p.hi});
      size_t mid = touching.size();
      for (TouchPair& p : added) touching.push_back(std::move(p));
      std::inplace_merge(touching.begin(), touching.begin() + static_cast<long>(mid),
                         touching.end());
    }
    auto collisions = std::move(begins);
    begins.clear();
    std::stable_sort(
        collisions.begin(), collisions.end(),
        [](const CollisionBegin& x, const CollisionBegin& y) { return x.pair < y.pair; });

    for (const TouchPair& p : exits)
      if (p.announced) Deliver(TriggerCall::Exit, p);
    for (PairKey k : enters) {
      auto it = FindPair(k.lo, k.hi);  // handlers may have ended it meanwhile
      if (it == touching.end() || it->announced) continue;
      it->announced = true;
      TouchPair p = *it;
      Deliver(TriggerCall::Enter, p);
    }
    for (const CollisionBegin& cb : collisions) {
      ++delivering;
      DeliverCollision(cb, self);
      --delivering;
      if (delivering == 0) FlushExits();
    }
    size_t hint = 0;
    for (PairKey k : stays) {
      // Pairs usually sit where the last one was found, one further on.
      auto it = hint < touching.size() && touching[hint].lo == k.lo && touching[hint].hi == k.hi
                    ? touching.begin() + static_cast<long>(hint)
                    : FindPair(k.lo, k.hi);
      if (it == touching.end()) continue;
      hint = static_cast<size_t>(it - touching.begin()) + 1;
      if (!it->announced) continue;
      TouchPair p = *it;
      Deliver(TriggerCall::Stay, p);
    }
  }
};

// ---------------------------------------------------------------- module

PhysicsWorld::PhysicsWorld(World& world) : world_(world), impl_(std::make_unique<Impl>(world)) {
  world_.AddModule(this);
  world_.Provide<PhysicsWorld>(this);
  // Adopt what is already active (a module created after its scene).
  world_.ForEachObject(
      [this](GameObject* go) {
        for (auto* rb : go->GetComponents<Rigidbody2D>())
          if (rb->enabled()) Add(rb);
        for (auto* c : go->GetComponents<Collider2D>())
          if (c->enabled()) Add(c);
        for (auto* rb : go->GetComponents<Rigidbody>())
          if (rb->enabled()) Add(rb);
      },
      false);
}

PhysicsWorld::~PhysicsWorld() {
  for (auto& [serial, e] : impl_->colliders) {
    e->collider->physics_ = nullptr;
    e->collider->entry_ = nullptr;
  }
  for (auto& [go, rb] : impl_->rigidbodies) rb->physics_ = nullptr;
  for (Rigidbody* rb : impl_->bodies3d) rb->physics_ = nullptr;
  world_.RemoveModule(this);
  if (world_.Get<PhysicsWorld>() == this) world_.Provide<PhysicsWorld>(nullptr);
}

Vector2 PhysicsWorld::gravity() const {
  return FromB2(impl_->b2.GetGravity());
}

void PhysicsWorld::SetGravity(Vector2 g) {
  impl_->b2.SetGravity(ToB2(g));
  for (b2Body* b = impl_->b2.GetBodyList(); b; b = b->GetNext()) b->SetAwake(true);
}

size_t PhysicsWorld::bodyCount() const {
  return static_cast<size_t>(impl_->b2.GetBodyCount());
}

size_t PhysicsWorld::triggerPairCount() const {
  return impl_->touching.size();
}

void PhysicsWorld::Add(Collider2D* c) {
  if (c->physics_) return;
  auto e = std::make_unique<ColliderEntry>();
  e->collider = c;
  // Process-wide, so a serial kept across worlds never meets another collider's.
  static uint64_t nextColliderSerial = 1;
  if (c->serial_ == 0) c->serial_ = nextColliderSerial++;
  e->serial = c->serial_;
  c->physics_ = this;
  c->entry_ = e.get();
  impl_->colliders[e->serial] = std::move(e);
}

void PhysicsWorld::Remove(Collider2D* c, bool notify) {
  if (c->physics_ != this) return;
  Impl& m = *impl_;
  auto* e = static_cast<ColliderEntry*>(c->entry_);
  uint64_t serial = e->serial;
  m.Detach(*e);
  c->physics_ = nullptr;
  c->entry_ = nullptr;
  m.colliders.erase(serial);
  m.ForgetKinematic(serial);
  std::vector<TouchPair> ended;
  std::erase_if(m.touching, [&](TouchPair& p) {
    if (p.lo != serial && p.hi != serial) return false;
    if (p.announced) ended.push_back(std::move(p));
    return true;
  });
  if (!notify) return;
  if (m.dying) {
    // Its object is going now: tell the other sides while this collider still exists.
    ++m.delivering;
    for (const TouchPair& p : ended) m.DeliverTrigger(TriggerCall::Exit, p);
    --m.delivering;
    if (m.delivering == 0) m.FlushExits();
  } else {
    m.QueueExits(std::move(ended));
  }
}

void PhysicsWorld::Add(Rigidbody2D* rb) {
  if (rb->physics_) return;
  Impl& m = *impl_;
  if (m.rigidbodies.count(rb->gameObject())) return;  // one body per object
  m.rigidbodies[rb->gameObject()] = rb;
  rb->physics_ = this;
  if (auto it = m.bodyByOwner.find(rb->gameObject()); it != m.bodyByOwner.end()) {
    it->second->rb = rb;
    it->second->fresh = true;
    it->second->massDirty = true;
  } else {
    m.BodyFor(rb->gameObject());  // a body without colliders still falls
  }
  m.resolveAll = true;
}

void PhysicsWorld::Remove(Rigidbody2D* rb) {
  if (rb->physics_ != this) return;
  Impl& m = *impl_;
  rb->physics_ = nullptr;
  m.rigidbodies.erase(rb->gameObject());
  if (auto it = m.bodyByOwner.find(rb->gameObject()); it != m.bodyByOwner.end()) {
    BodyEntry& b = *it->second;
    b.rb = nullptr;
    b.fresh = true;
    // The object's own colliders stay, on a static body; its children's find theirs again.
    m.PushSettings(b);
    b.body->SetLinearVelocity({0, 0});
    b.body->SetAngularVelocity(0);
  }
  m.resolveAll = true;
}

void PhysicsWorld::Add(Rigidbody* rb) {
  if (rb->physics_) return;
  rb->physics_ = this;
  impl_->bodies3d.push_back(rb);
}

void PhysicsWorld::Remove(Rigidbody* rb) {
  if (rb->physics_ != this) return;
  rb->physics_ = nullptr;
  std::erase(impl_->bodies3d, rb);
}

void PhysicsWorld::SyncTransforms() {
  Impl& m = *impl_;
  for (auto& [serial, ep] : m.colliders) {
    ColliderEntry& e = *ep;
    Collider2D* c = e.collider;
    uint64_t v = c->transform()->version();
    if (v != e.version) {
      e.version = v;
      e.resolve = e.reshape = true;  // moved by code, or re-parented
    }
    if (m.resolveAll) e.resolve = true;
    float params[8];
    int n = std::min(c->ShapeParams(params), 8);
    if (n != e.paramCount || !std::equal(params, params + n, e.params)) {
      e.paramCount = n;
      std::copy(params, params + n, e.params);
      e.reshape = true;
    }
    if (c->isTrigger != e.isTrigger) {
      // Switching kind makes it a new collider: its trigger pairs end now and whatever it
      // still overlaps is entered again at the next step (a character dropped into a bed
      // while overlapping it is told so). A new fixture rather than SetSensor also makes
      // Box2D report the contacts afresh.
      e.isTrigger = c->isTrigger;
      if (e.body) m.DestroyFixture(e);
      e.reshape = true;
      m.ForgetKinematic(e.serial);
      std::erase_if(m.touching, [&](TouchPair& p) {
        if (p.lo != e.serial && p.hi != e.serial) return false;
        if (p.announced) m.pendingExits.push_back(std::move(p));
        return true;
      });
    }
    if (e.resolve) {
      e.resolve = false;
      BodyEntry* target = m.BodyFor(m.OwnerOf(c));
      if (target != e.body) {
        m.Detach(e);
        m.Attach(e, target);
      }
    }
  }
  m.resolveAll = false;
  for (auto it = m.bodies.begin(); it != m.bodies.end();) {
    BodyEntry& b = *it->second;
    if (!b.rb && b.colliders.empty()) {
      m.DestroyBody(b);
      it = m.bodies.erase(it);
      continue;
    }
    m.PushSettings(b);
    m.PushPose(b);
    for (ColliderEntry* e : b.colliders)
      if (e->reshape) m.Reshape(*e);
    if (b.massDirty) m.UpdateMass(b);
    ++it;
  }
  if (m.delivering == 0) m.FlushExits();  // exits of colliders that switched kind
}

void PhysicsWorld::FixedStep(float dt) {
  Impl& m = *impl_;
  SyncTransforms();
  Vector2 g = gravity();
  // Index loop: nothing here calls game code, but keep it safe against removal anyway.
  for (size_t i = 0; i < m.bodies3d.size(); ++i) m.bodies3d[i]->Integrate(dt, {g.x, g.y, 0});
  m.begins.clear();
  m.b2.Step(dt, kVelocityIterations, kPositionIterations);
  m.WriteBack();
  m.KinematicOverlaps();
  m.DeliverContacts(this);
}

void PhysicsWorld::ObjectDestroyed(GameObject* go) {
  Impl& m = *impl_;
  const GameObject* saved = m.dying;
  m.dying = go;
  for (auto* c : go->GetComponents<Collider2D>()) Remove(c, true);
  for (auto* rb : go->GetComponents<Rigidbody2D>()) Remove(rb);
  for (auto* rb : go->GetComponents<Rigidbody>()) Remove(rb);
  // Colliders of children that moved away still point here: they find their body again.
  if (auto it = m.bodyByOwner.find(go); it != m.bodyByOwner.end()) {
    uint64_t serial = it->second->serial;
    m.DestroyBody(*it->second);
    m.bodies.erase(serial);
  }
  m.dying = saved;
}

// ---------------------------------------------------------------- queries

std::vector<RaycastHit2D> PhysicsWorld::RaycastAll(Vector2 origin, Vector2 direction,
                                                   float distance, QueryOptions2D options) {
  SyncTransforms();
  struct Found {
    RaycastHit2D hit;
    const b2Fixture* fixture;
  };
  std::vector<Found> found;
  float len = direction.Magnitude();
  Vector2 dir = len > 1e-12f ? direction / len : Vector2{0, 0};
  float reach = std::max(0.0f, std::min(distance, kRayLimit));
  if (len > 1e-12f && reach > 0) {
    struct Caster : b2RayCastCallback {
      std::vector<Found>* out;
      bool triggers;
      float reach;
      float ReportFixture(b2Fixture* f, const b2Vec2& point, const b2Vec2& normal,
                          float fraction) override {
        if (f->IsSensor() && !triggers) return -1;  // ignore and go on
        RaycastHit2D h;
        h.collider = EntryOf(f)->collider;
        h.point = FromB2(point);
        h.normal = FromB2(normal);
        h.distance = fraction * reach;
        out->push_back({h, f});
        return 1;  // keep the full length: we want every hit
      }
    } caster;
    caster.out = &found;
    caster.triggers = options.includeTriggers;
    caster.reach = reach;
    impl_->b2.RayCast(&caster, ToB2(origin), ToB2(origin + dir * reach));
  }
  if (options.includeStartInside) {
    // Box2D's ray cast skips shapes that contain the origin.
    struct Inside : b2QueryCallback {
      std::vector<Found>* out;
      b2Vec2 point;
      Vector2 normal;
      bool triggers;
      bool ReportFixture(b2Fixture* f) override {
        if (f->IsSensor() && !triggers) return true;
        if (!f->TestPoint(point)) return true;
        for (const Found& x : *out)
          if (x.fixture == f) return true;
        RaycastHit2D h;
        h.collider = EntryOf(f)->collider;
        h.point = FromB2(point);
        h.normal = normal;
        out->push_back({h, f});
        return true;
      }
    } inside;
    inside.out = &found;
    inside.point = ToB2(origin);
    inside.normal = dir * -1.0f;
    inside.triggers = options.includeTriggers;
    b2AABB box;
    box.lowerBound = inside.point - b2Vec2(1e-4f, 1e-4f);
    box.upperBound = inside.point + b2Vec2(1e-4f, 1e-4f);
    impl_->b2.QueryAABB(&inside, box);
  }
  struct Keyed {
    RaycastHit2D hit;
    long long distanceKey;
    uint64_t serial;
    DrawKey draw;
  };
  std::vector<Keyed> keyed;
  for (Found& f : found) {
    Collider2D* c = f.hit.collider;
    f.hit.fraction = reach > 0 ? f.hit.distance / reach : 0;
    f.hit.transform = c->transform();
    f.hit.rigidbody = ColliderBody(c);
    // Distances closer than this count as equal, so draw order decides.
    keyed.push_back({f.hit,
                     std::llround(static_cast<double>(f.hit.distance) * 1e5),
                     static_cast<ColliderEntry*>(c->entry_)->serial,
                     {}});
  }
  std::sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
    return a.distanceKey != b.distanceKey ? a.distanceKey < b.distanceKey : a.serial > b.serial;
  });
  // Ties go front-most first; draw keys are worked out only where there are ties.
  for (size_t i = 0; i < keyed.size();) {
    size_t j = i + 1;
    while (j < keyed.size() && keyed[j].distanceKey == keyed[i].distanceKey) ++j;
    if (j - i > 1) {
      for (size_t k = i; k < j; ++k) keyed[k].draw = DrawKeyOf(keyed[k].hit.collider->gameObject());
      std::stable_sort(keyed.begin() + static_cast<long>(i), keyed.begin() + static_cast<long>(j),
                       [](const Keyed& a, const Keyed& b) { return DrawnInFront(a.draw, b.draw); });
    }
    i = j;
  }
  std::vector<RaycastHit2D> hits;
  hits.reserve(keyed.size());
  for (Keyed& k : keyed) hits.push_back(k.hit);
  return hits;
}

RaycastHit2D PhysicsWorld::Raycast(Vector2 origin, Vector2 direction, float distance,
                                   QueryOptions2D options) {
  auto hits = RaycastAll(origin, direction, distance, options);
  return hits.empty() ? RaycastHit2D{} : hits.front();
}

std::vector<Collider2D*> PhysicsWorld::OverlapPointAll(Vector2 point, QueryOptions2D options) {
  QueryOptions2D inside = options;
  inside.includeStartInside = true;
  std::vector<Collider2D*> out;
  for (const RaycastHit2D& h : RaycastAll(point, {0, 0}, 0, inside)) out.push_back(h.collider);
  return out;
}

Collider2D* PhysicsWorld::OverlapPoint(Vector2 point, QueryOptions2D options) {
  auto all = OverlapPointAll(point, options);
  return all.empty() ? nullptr : all.front();
}

bool PhysicsWorld::ColliderContains(const Collider2D* c, Vector2 point) const {
  const_cast<PhysicsWorld*>(this)->SyncTransforms();
  auto* e = static_cast<const ColliderEntry*>(c->entry_);
  return e && e->fixture && e->fixture->TestPoint(ToB2(point));
}

Rect PhysicsWorld::ColliderBounds(const Collider2D* c) const {
  const_cast<PhysicsWorld*>(this)->SyncTransforms();
  auto* e = static_cast<const ColliderEntry*>(c->entry_);
  if (!e || !e->fixture) return {};
  const b2Transform& xf = e->body->body->GetTransform();
  b2Vec2 lo(b2_maxFloat, b2_maxFloat), hi(-b2_maxFloat, -b2_maxFloat);
  for (const b2Vec2& p : e->outline) {
    b2Vec2 w = b2Mul(xf, p);
    lo = b2Min(lo, w);
    hi = b2Max(hi, w);
  }
  return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

Rigidbody2D* PhysicsWorld::ColliderBody(const Collider2D* c) const {
  GameObject* owner = impl_->OwnerOf(c);
  auto it = impl_->rigidbodies.find(owner);
  return it == impl_->rigidbodies.end() ? nullptr : it->second;
}

bool PhysicsWorld::BodySleeping(const Rigidbody2D* rb) const {
  auto it = impl_->bodyByOwner.find(rb->gameObject());
  if (it == impl_->bodyByOwner.end() || it->second->rb != rb) return false;
  return !it->second->body->IsAwake();
}

void PhysicsWorld::SetBodyAwake(Rigidbody2D* rb, bool awake) {
  SyncTransforms();
  BodyEntry* b = impl_->BodyFor(rb->gameObject());
  impl_->PushSettings(*b);
  b->body->SetAwake(awake);
}

}  // namespace hv
