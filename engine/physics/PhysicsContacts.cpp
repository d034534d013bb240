// Contacts: recorded while Box2D steps, settled into trigger pairs after it and delivered to the
// handlers (exits, enters, collision enters, stays), kinematic triggers included.

#include "engine/physics/PhysicsInternal.h"

namespace hv {

void PhysicsWorld::Impl::BeginContact(b2Contact* contact) {
  b2Fixture* fa = contact->GetFixtureA();
  b2Fixture* fb = contact->GetFixtureB();
  ColliderEntry* ea = EntryOf(fa);
  ColliderEntry* eb = EntryOf(fb);
  if (fa->IsSensor() || fb->IsSensor()) {
    // A sensor on either side makes the whole contact a trigger, so no points or normal are kept.
    sensorEvents.push_back({KeyOf(ea, eb), true, ea, eb});
    return;
  }
  CollisionBegin cb;
  cb.pair = MakePair(ea, eb);
  // Box2D reuses its contact data as the step goes on, so points, normal and velocities are copied
  // out now for delivery later.
  b2WorldManifold wm;
  contact->GetWorldManifold(&wm);
  int count = contact->GetManifold()->pointCount;
  for (int i = 0; i < count; ++i) cb.points.push_back(FromB2(wm.points[i]));
  // With serial 7 on fixture A and 3 on fixture B, MakePair makes B's collider side a. Normal and
  // velocity difference must then be negated to keep running from a towards b.
  bool flipped = cb.pair.lo != ea->serial;  // Box2D's normal points from fixture A to B
  cb.normal = flipped ? FromB2(-wm.normal) : FromB2(wm.normal);
  b2Vec2 va = fa->GetBody()->GetLinearVelocity();
  b2Vec2 vb = fb->GetBody()->GetLinearVelocity();
  cb.velocityDiff = flipped ? FromB2(va - vb) : FromB2(vb - va);
  begins.push_back(std::move(cb));
}

void PhysicsWorld::Impl::EndContact(b2Contact* contact) {
  b2Fixture* fa = contact->GetFixtureA();
  b2Fixture* fb = contact->GetFixtureB();
  // Ends of solid contacts are not recorded. The trigger end carries just the key, since the
  // entries may be on their way out when Box2D reports it.
  if (fa->IsSensor() || fb->IsSensor())
    sensorEvents.push_back({KeyOf(EntryOf(fa), EntryOf(fb)), false, nullptr, nullptr});
}

// Binary search, so touching must be sorted by (lo, hi). Returns touching.end() when the pair is
// absent.
std::vector<TouchPair>::iterator PhysicsWorld::Impl::FindPair(uint64_t lo, uint64_t hi) {
  TouchPair key;
  key.lo = lo;
  key.hi = hi;
  auto it = std::lower_bound(touching.begin(), touching.end(), key);
  if (it != touching.end() && it->lo == lo && it->hi == hi) return it;
  return touching.end();
}

bool PhysicsWorld::Impl::Receives(const GameObject* go) const {
  return go && go != dying && go->activeInHierarchy() && !go->destroyQueued();
}

// May be called from inside a handler: the exits then wait in pendingExits until the outermost
// delivery finishes.
void PhysicsWorld::Impl::QueueExits(std::vector<TouchPair> ended) {
  for (TouchPair& p : ended) pendingExits.push_back(std::move(p));
  if (delivering == 0) FlushExits();
}

void PhysicsWorld::Impl::FlushExits() {
  while (!pendingExits.empty()) {
    // Taken out of the queue before the call, because a handler can queue more exits and
    // reallocate the vector.
    TouchPair p = std::move(pendingExits.front());
    pendingExits.erase(pendingExits.begin());
    Deliver(TriggerCall::Exit, p);
  }
}

// The counter, not a flag, covers deliveries nested inside handlers: exits are flushed when the
// outermost one brings it back to 0.
void PhysicsWorld::Impl::Deliver(TriggerCall call, const TouchPair& p) {
  ++delivering;
  DeliverTrigger(call, p);
  --delivering;
  if (delivering == 0) FlushExits();
}

void PhysicsWorld::Impl::DeliverTrigger(TriggerCall call, const TouchPair& p) {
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
  // The pair holds Refs, which read as null once a collider is destroyed; with one side gone,
  // neither side is called.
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

void PhysicsWorld::Impl::DeliverCollision(const CollisionBegin& cb, PhysicsWorld* self) {
  Collider2D* a = cb.pair.a.get();
  Collider2D* b = cb.pair.b.get();
  // Both must still be in the simulation: a handler may have disabled one meanwhile.
  if (!a || !b || a->physics_ != self || b->physics_ != self) return;
  // sign is 1 for side a and -1 for side b. If a is left of b, cb.normal is (1, 0): a receives
  // (-1, 0) and b receives (1, 0), each pointing from the other collider to the receiver.
  // velocityDiff is already b minus a, so it is right for a and negated for b.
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
  // Both views are built before any handler runs, so what a's handlers change does not alter the
  // values b is given.
  Collision2D forA = sideOf(a, b, cb.pair.ownerB.get(), 1.0f);
  Collision2D forB = sideOf(b, a, cb.pair.ownerA.get(), -1.0f);
  ForRecipients(a, cb.pair.ownerA.get(), "OnCollisionEnter2D",
                [&forA](Component* c) { c->OnCollisionEnter2D(forA); });
  if (!cb.pair.a.get() || !cb.pair.b.get()) return;  // destroyed by the first side
  ForRecipients(b, cb.pair.ownerB.get(), "OnCollisionEnter2D",
                [&forB](Component* c) { c->OnCollisionEnter2D(forB); });
}

// Collects this step's overlaps, then compares them with kinematicTouching from the previous call:
// new keys become begin events, vanished ones end events. It has to run before DeliverContacts for
// its events to be settled in the same round.
void PhysicsWorld::Impl::KinematicOverlaps() {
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
          // Pairs with a dynamic body already get contacts from Box2D; reporting them here too
          // would duplicate its events.
          if (other == self->GetBody() || other->GetType() == b2_dynamicBody) return true;
          if (!self->IsSensor() && !g->IsSensor()) return true;
          // The AABB query yields candidates whose boxes overlap; this tests the actual shapes.
          if (b2TestOverlap(self->GetShape(), 0, g->GetShape(), 0, self->GetBody()->GetTransform(),
                            other->GetTransform()))
            out->push_back({KeyOf(EntryOf(self), EntryOf(g)), true, EntryOf(self), EntryOf(g)});
          return true;
        }
      } finder;
      finder.self = f;
      finder.out = &found;
      b2.QueryAABB(&finder, f->GetAABB(0));
    }
  }
  // Two overlapping kinematic bodies find each other once from each side. Sorting puts the equal
  // keys together for unique to drop, and leaves now in the order the binary searches need.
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

void PhysicsWorld::Impl::ForgetKinematic(uint64_t serial) {
  std::erase_if(kinematicTouching,
                [serial](const PairKey& k) { return k.lo == serial || k.hi == serial; });
}

void PhysicsWorld::Impl::DeliverContacts(PhysicsWorld* self) {
  // Stability matters: events of one pair must stay in the order they were recorded, so that the
  // last of a run is its latest state.
  std::stable_sort(sensorEvents.begin(), sensorEvents.end(),
                   [](const SensorEvent& x, const SensorEvent& y) { return x.key < y.key; });
  // Keys are copied before this step's pairs are added, so a pair that enters now gets no stay
  // until the next delivery.
  std::vector<PairKey> stays;
  stays.reserve(touching.size());
  for (const TouchPair& p : touching) stays.push_back({p.lo, p.hi});
  std::vector<TouchPair> exits, added;
  for (size_t i = 0; i < sensorEvents.size();) {
    size_t last = i;
    while (last + 1 < sensorEvents.size() && sensorEvents[last + 1].key == sensorEvents[i].key)
      ++last;
    // For a pair already touching, end followed by begin leaves begin as the last event: nothing
    // changes and it goes on to a stay. Begin followed by end on a new pair is likewise dropped.
    const SensorEvent& ev = sensorEvents[last];  // only the final state counts
    auto it = FindPair(ev.key.lo, ev.key.hi);
    bool present = it != touching.end();
    if (ev.begin && !present) {
      added.push_back(MakePair(ev.a, ev.b));
    } else if (!ev.begin && present) {
      exits.push_back(std::move(*it));
      // Serials start at 1, so 0/0 cannot be a real pair. FindPair still works with these marks in
      // place: events are handled in ascending key order, so each mark lies before any key still
      // to be looked up and compares less than it.
      it->lo = it->hi = 0;  // removed below
    }
    i = last + 1;
  }
  // Cleared before any handler runs, so events that handlers cause are kept for the next delivery.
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
    // added was filled in key order, so both halves are sorted and a merge is enough to restore
    // the order FindPair relies on.
    std::inplace_merge(touching.begin(), touching.begin() + static_cast<long>(mid), touching.end());
  }
  auto collisions = std::move(begins);
  begins.clear();
  std::stable_sort(
      collisions.begin(), collisions.end(),
      [](const CollisionBegin& x, const CollisionBegin& y) { return x.pair < y.pair; });

  // A pair whose enter was never announced owes no exit.
  for (const TouchPair& p : exits)
    if (p.announced) Deliver(TriggerCall::Exit, p);
  for (PairKey k : enters) {
    auto it = FindPair(k.lo, k.hi);  // handlers may have ended it meanwhile
    if (it == touching.end() || it->announced) continue;
    // Set before the call, so that if the handler ends this pair, its stored record already shows
    // that an exit is owed.
    it->announced = true;
    // A copy, because handlers may change touching and invalidate the iterator.
    TouchPair p = *it;
    Deliver(TriggerCall::Enter, p);
  }
  for (const CollisionBegin& cb : collisions) {
    // DeliverCollision does not go through Deliver, so the count is kept by hand to hold back
    // exits here as well.
    ++delivering;
    DeliverCollision(cb, self);
    --delivering;
    if (delivering == 0) FlushExits();
  }
  // stays and touching share one order, so the hint moves forward with the loop and the binary
  // search is needed just where pairs were inserted or removed.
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

}  // namespace hv
