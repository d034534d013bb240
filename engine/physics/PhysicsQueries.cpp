// Questions asked of the simulation: overlaps, raycasts, bounds, sleeping bodies.

#include "engine/physics/PhysicsInternal.h"

namespace hv {

// ---------------------------------------------------------------- queries

std::vector<RaycastHit2D> PhysicsWorld::RaycastAll(Vector2 origin, Vector2 direction,
                                                   float distance, QueryOptions2D options) {
  // Brings the simulation up to date with transforms changed since the last sync, so the ray meets
  // colliders where the objects are now.
  SyncTransforms();
  struct Found {
    RaycastHit2D hit;
    const b2Fixture* fixture;
  };
  std::vector<Found> found;
  float len = direction.Magnitude();
  // A direction too short to normalise becomes zero and skips the cast; the start-inside test
  // below still runs, which OverlapPointAll depends on.
  Vector2 dir = len > 1e-12f ? direction / len : Vector2{0, 0};
  // A negative distance becomes 0 and an infinite one kRayLimit, so the end point handed to Box2D
  // stays finite.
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
        // dir has unit length, so a fraction of 0.25 over a reach of 40 is 10 world units.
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
        // Keeps a fixture the ray has already reported from being listed twice.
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
    // There is no surface point to take a normal from, so the hit faces back along the ray; with
    // no direction the normal is zero.
    inside.normal = dir * -1.0f;
    inside.triggers = options.includeTriggers;
    b2AABB box;
    // The tiny box just gathers candidates from the tree; TestPoint above decides.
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
    // Reach is 0 for point queries, hence the guard against dividing by it.
    f.hit.fraction = reach > 0 ? f.hit.distance / reach : 0;
    f.hit.transform = c->transform();
    f.hit.rigidbody = ColliderBody(c);
    // Distances closer than this count as equal, so draw order decides.
    keyed.push_back({f.hit,
                     std::llround(static_cast<double>(f.hit.distance) * 1e5),
                     static_cast<ColliderEntry*>(c->entry_)->serial,
                     {}});
  }
  // Rounded integer keys give a consistent ordering, which a tolerance test between floats would
  // not. Distances 2.000001 and 2.000003 both become 200000 and tie; the higher serial then goes
  // first.
  std::sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
    return a.distanceKey != b.distanceKey ? a.distanceKey < b.distanceKey : a.serial > b.serial;
  });
  // Ties go front-most first; draw keys are worked out only where there are ties.
  for (size_t i = 0; i < keyed.size();) {
    size_t j = i + 1;
    while (j < keyed.size() && keyed[j].distanceKey == keyed[i].distanceKey) ++j;
    if (j - i > 1) {
      for (size_t k = i; k < j; ++k) keyed[k].draw = DrawKeyOf(keyed[k].hit.collider->gameObject());
      // Being stable, this keeps the serial order for colliders whose draw keys are also equal.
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

// Builds the full sorted list and takes its first entry, so ties at the nearest distance are
// settled exactly as in RaycastAll. A miss gives a default RaycastHit2D.
RaycastHit2D PhysicsWorld::Raycast(Vector2 origin, Vector2 direction, float distance,
                                   QueryOptions2D options) {
  auto hits = RaycastAll(origin, direction, distance, options);
  return hits.empty() ? RaycastHit2D{} : hits.front();
}

// A cast with no direction and no distance leaves just the start-inside test. Every hit then has
// the same distance, so the result is ordered by drawing, front-most first.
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

// Const to callers, yet it may sync the simulation first, hence the cast. A collider without an
// entry or fixture contains nothing.
bool PhysicsWorld::ColliderContains(const Collider2D* c, Vector2 point) const {
  const_cast<PhysicsWorld*>(this)->SyncTransforms();
  auto* e = static_cast<const ColliderEntry*>(c->entry_);
  return e && e->fixture && e->fixture->TestPoint(ToB2(point));
}

// Computed from the outline's corners, not Box2D's own box, which also includes the polygon's skin
// radius. A unit square turned by 45 degrees gives a width and height of about 1.414.
Rect PhysicsWorld::ColliderBounds(const Collider2D* c) const {
  const_cast<PhysicsWorld*>(this)->SyncTransforms();
  auto* e = static_cast<const ColliderEntry*>(c->entry_);
  if (!e || !e->fixture) return {};
  const b2Transform& xf = e->body->body->GetTransform();
  // Starts inside out, so the first corner sets both limits.
  b2Vec2 lo(b2_maxFloat, b2_maxFloat), hi(-b2_maxFloat, -b2_maxFloat);
  for (const b2Vec2& p : e->outline) {
    b2Vec2 w = b2Mul(xf, p);
    lo = b2Min(lo, w);
    hi = b2Max(hi, w);
  }
  return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

// Gives nullptr when the owner has no registered Rigidbody2D, as for a collider on a static body.
Rigidbody2D* PhysicsWorld::ColliderBody(const Collider2D* c) const {
  GameObject* owner = impl_->OwnerOf(c);
  auto it = impl_->rigidbodies.find(owner);
  return it == impl_->rigidbodies.end() ? nullptr : it->second;
}

// A rigid body that has no Box2D body, or whose object's body belongs to another Rigidbody2D,
// counts as not sleeping.
bool PhysicsWorld::BodySleeping(const Rigidbody2D* rb) const {
  auto it = impl_->bodyByOwner.find(rb->gameObject());
  if (it == impl_->bodyByOwner.end() || it->second->rb != rb) return false;
  return !it->second->body->IsAwake();
}

void PhysicsWorld::SetBodyAwake(Rigidbody2D* rb, bool awake) {
  SyncTransforms();
  BodyEntry* b = impl_->BodyFor(rb->gameObject());
  // Must come before SetAwake: Box2D setters, such as the one for velocity, can wake a body and
  // would undo a request to sleep. Putting it to sleep also zeroes its velocities in Box2D.
  impl_->PushSettings(*b);
  b->body->SetAwake(awake);
}

}  // namespace hv
