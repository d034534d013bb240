// The physics module: the world's 2D simulation, its colliders and bodies, and its fixed step.

#include "engine/physics/PhysicsWorld.h"

#include "engine/physics/PhysicsInternal.h"

namespace hv {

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

}  // namespace hv
