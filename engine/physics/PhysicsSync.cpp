// Keeping the simulation and the objects in step: bodies and fixtures made and reshaped from the
// components, poses pushed in before a step and written back after it.

#include "engine/physics/PhysicsInternal.h"

namespace hv {

// The nearest object with a registered Rigidbody2D wins, starting with the collider's own, so
// children's colliders join their parent's body. With none up the chain, the collider's own object
// is the owner and its body is static.
GameObject* PhysicsWorld::Impl::OwnerOf(const Collider2D* c) const {
  for (Transform* t = c->transform(); t; t = t->parent())
    if (rigidbodies.count(t->gameObject())) return t->gameObject();
  return c->gameObject();
}

// Finds the owner's body or makes one. It starts static even when a Rigidbody2D exists, and
// PushSettings applies the real type later. The map keyed by serial owns the entry; bodyByOwner
// only points at it, so both must be updated together.
BodyEntry* PhysicsWorld::Impl::BodyFor(GameObject* owner) {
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
  // The starting pose and version are the baseline that PushPose and WriteBack compare against to
  // tell whether anything moved.
  b->lastPosition = def.position;
  b->lastAngle = def.angle;
  b->version = owner->transform()->version();
  BodyEntry* raw = b.get();
  bodyByOwner[owner] = raw;
  bodies[raw->serial] = std::move(b);
  return raw;
}

// Clearing the outline along with the fixture keeps the two in agreement, which Reshape relies on
// when it decides whether a rebuild can be skipped.
void PhysicsWorld::Impl::DestroyFixture(ColliderEntry& e) {
  if (!e.fixture) return;
  e.body->body->DestroyFixture(e.fixture);
  e.fixture = nullptr;
  e.outline.clear();
  e.body->massDirty = true;
}

// The fixture has to go first, since DestroyFixture reaches the Box2D body through e.body.
void PhysicsWorld::Impl::Detach(ColliderEntry& e) {
  if (!e.body) return;
  DestroyFixture(e);
  std::erase(e.body->colliders, &e);
  e.body->massDirty = true;
  e.body = nullptr;
}

// No fixture is made here; the reshape flag leaves that to the body pass of SyncTransforms, once
// the new body has its pose.
void PhysicsWorld::Impl::Attach(ColliderEntry& e, BodyEntry* b) {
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

// Wakes the non-static bodies whose bounding boxes overlap this body's fixtures. Returning true
// from the callback keeps the query going past the first hit.
void PhysicsWorld::Impl::WakeAround(BodyEntry& b) {
  struct Waker : b2QueryCallback {
    bool ReportFixture(b2Fixture* f) override {
      if (f->GetBody()->GetType() != b2_staticBody) f->GetBody()->SetAwake(true);
      return true;
    }
  } waker;
  for (b2Fixture* f = b.body->GetFixtureList(); f; f = f->GetNext())
    b2.QueryAABB(&waker, f->GetAABB(0));
}

// The version test is the cheap way out. The pose comparison then catches changes that leave
// position and angle as they were, such as a new scale, so they don't disturb a resting body.
void PhysicsWorld::Impl::PushPose(BodyEntry& b) {
  uint64_t v = b.owner->transform()->version();
  if (v == b.version) return;
  b.version = v;
  b2Vec2 pos;
  float angle;
  PoseOf(b.owner, pos, angle);
  if (pos == b.lastPosition && angle == b.lastAngle) return;
  bool isStatic = b.body->GetType() == b2_staticBody;
  // A static body wakes its surroundings before and after the move: what rested on it must notice
  // the support is gone, and what lies at the new place must notice its arrival.
  if (isStatic) WakeAround(b);
  b.body->SetTransform(pos, angle);
  b.lastPosition = pos;
  b.lastAngle = angle;
  if (isStatic)
    WakeAround(b);
  else
    b.body->SetAwake(true);  // SetTransform alone leaves a sleeping body without new contacts
}

// Each setting is compared with the value last pushed and sent only if it differs, so edits to
// plain fields are picked up without setters. A fresh entry sends everything, because its cached
// values mean nothing yet.
void PhysicsWorld::Impl::PushSettings(BodyEntry& b) {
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
    // The cache keeps the raw value while Box2D gets 0 for a non-finite one, so an infinite scale
    // is not seen as changed at every sync.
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
  // WriteBack stores the simulated velocity in both places, so a difference here means code set
  // it. Setting zero does not wake a sleeping body.
  if (all || !(rb->velocity == b.velocity)) {
    b.velocity = rb->velocity;
    body->SetLinearVelocity(FiniteVelocity(b.velocity));
    if (b.velocity.x != 0 || b.velocity.y != 0) body->SetAwake(true);
  }
  if (all || rb->angularVelocity != b.angularVelocity) {
    // The component uses degrees and Box2D radians: 180 degrees per second becomes about 3.14.
    b.angularVelocity = rb->angularVelocity;
    body->SetAngularVelocity(std::isfinite(b.angularVelocity) ? b.angularVelocity * kDeg2Rad
                                                              : 0.0f);
  }
}

// Corners go from collider space to world space, then into the body's frame, so the body's pose
// must be pushed first. With an unrotated body at x = 3, a corner at world x = 5 is stored as 2.
// When owner and collider move together the outline stays the same and the fixture survives.
void PhysicsWorld::Impl::Reshape(ColliderEntry& e) {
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
  // Equal outlines are not enough: the fixture must also exist exactly when the outline has
  // corners.
  if (SameOutline(outline, e.outline) && (e.fixture != nullptr) == !outline.empty()) return;
  DestroyFixture(e);
  e.outline = outline;
  if (outline.empty()) return;
  b2PolygonShape shape;
  shape.Set(outline.data(), static_cast<int32>(outline.size()));
  b2FixtureDef def;
  def.shape = &shape;
  // Density 1 only sets how mass is spread over the shapes; UpdateMass scales the total to the
  // component's mass.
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

// Box2D derives mass from area, so the result is rescaled to the component's mass. A 2 by 3 box at
// density 1 weighs 6; for a mass of 3 its inertia is halved and its centre kept. Without fixtures
// the body becomes a point mass at its origin with no rotational inertia.
void PhysicsWorld::Impl::UpdateMass(BodyEntry& b) {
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

// Box2D frees the fixtures with the body, so the colliders drop their pointers first and are
// flagged to find a new body at the next sync. The entry itself stays in bodies, and the caller
// must erase it.
void PhysicsWorld::Impl::DestroyBody(BodyEntry& b) {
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

// Copies simulated motion to the components, filling the caches alongside so the next sync does
// not mistake it for edits by code.
void PhysicsWorld::Impl::WriteBack() {
  for (auto& [serial, bp] : bodies) {
    BodyEntry& b = *bp;
    if (!b.rb || b.body->GetType() == b2_staticBody || !b.body->IsEnabled()) continue;
    b.velocity = b.rb->velocity = FromB2(b.body->GetLinearVelocity());
    b.angularVelocity = b.rb->angularVelocity = b.body->GetAngularVelocity() * kRad2Deg;
    b2Vec2 pos = b.body->GetPosition();
    float angle = b.body->GetAngle();
    // A body that did not move leaves its transform alone, so its version does not change either.
    if (pos == b.lastPosition && angle == b.lastAngle) continue;
    // Colliders that code did not touch keep counting as up to date after this move.
    std::vector<char>& current = scratch;
    // This must be recorded before SetPosition, because moving the owner also changes its
    // colliders' versions. One that was already out of date keeps its old version and is reshaped
    // at the next sync.
    current.assign(b.colliders.size(), 0);
    for (size_t i = 0; i < b.colliders.size(); ++i)
      current[i] = b.colliders[i]->collider->transform()->version() == b.colliders[i]->version &&
                   !b.colliders[i]->reshape;
    Transform* t = b.owner->transform();
    Vector3 p = t->position();
    // Physics is flat, so the object's z is kept.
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
    // Taken after the writes above, so PushPose does not push this same move back into Box2D.
    b.version = t->version();
    for (size_t i = 0; i < b.colliders.size(); ++i)
      if (current[i]) b.colliders[i]->version = b.colliders[i]->collider->transform()->version();
  }
}

// The collider pass finds changes and assigns bodies; the body pass then applies settings, pose,
// outlines and mass in that order. Outlines are measured against the pushed pose, and mass comes
// last because new fixtures change it.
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
        // Only announced pairs are owed an exit; the others are dropped without a call.
        if (p.announced) m.pendingExits.push_back(std::move(p));
        return true;
      });
    }
    if (e.resolve) {
      e.resolve = false;
      // BodyFor may create a body here, and the body pass below then sets it up within the same
      // sync.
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
    // A body without a Rigidbody2D exists only for its colliders and goes with the last of them;
    // one with a Rigidbody2D stays even when it has none.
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
  // During a delivery the exits stay queued, so a sync made from a trigger callback does not start
  // another round inside it.
  if (m.delivering == 0) m.FlushExits();  // exits of colliders that switched kind
}

}  // namespace hv
