/*
 * Moves a content rectangle inside a viewport by drag, glide or normalized position. Measuring
 * happens in the viewport's local units: ContentBoundsInViewport brings the content there,
 * ClampOffset compares it with the viewport, and MoveContent carries a shift back to the content's
 * parent space. Drag moves the content and records how far it went; LateUpdate turns that record
 * into a velocity while the drag lasts and spends it as a glide afterwards.
 */
#include "engine/ui/ScrollRect.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/UiGeometry.h"

HV_ENUM(hv::ScrollMovement, {hv::ScrollMovement::Unrestricted, "Unrestricted"},
        {hv::ScrollMovement::Clamped, "Clamped"});

namespace hv {

HV_REGISTER_COMPONENT(ScrollRect) {
  r.Field("content", &ScrollRect::content);
  r.Field("viewport", &ScrollRect::viewport);
  r.Field("horizontal", &ScrollRect::horizontal);
  r.Field("vertical", &ScrollRect::vertical);
  r.Field("movementType", &ScrollRect::movementType);
  r.Field("inertia", &ScrollRect::inertia);
  r.Field("decelerationRate", &ScrollRect::decelerationRate);
  r.Check([](const ScrollRect& s) -> std::string {
    if (!s.content.WasAssigned()) return "content: a scroll view needs its content";
    if (!s.viewport.WasAssigned() && !s.gameObject()->rectTransform())
      return "viewport: needs a viewport or a \"rect\" on its own object";
    if (s.decelerationRate < 0 || s.decelerationRate > 1)
      return "decelerationRate: must be within 0..1";
    return {};
  });
}

namespace {

// Below this speed (viewport units per second) a glide stops.
constexpr float kStopSpeed = 1.0f;

}  // namespace

RectTransform* ScrollRect::ViewportTransform() const {
  if (RectTransform* v = viewport.get()) return v;
  return gameObject()->rectTransform();
}

Rect ScrollRect::ViewportRect() const {
  RectTransform* v = ViewportTransform();
  return v ? v->rect() : Rect{};
}

Rect ScrollRect::ContentBoundsInViewport() const {
  RectTransform* c = content.get();
  RectTransform* v = ViewportTransform();
  if (!c || !v) return {};
  Rect r = c->rect();
  Matrix4x4 toViewport = v->worldToLocalMatrix() * c->localToWorldMatrix();
  // The limits start inside out so that the first corner sets them all. Each corner is carried
  // over because under rotation any of them can be the outermost; the result is the upright box
  // around them.
  float minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
  for (Vector2 corner : {Vector2{r.x, r.y}, Vector2{r.x + r.width, r.y},
                         Vector2{r.x, r.y + r.height}, Vector2{r.x + r.width, r.y + r.height}}) {
    Vector3 p = toViewport.MultiplyPoint({corner.x, corner.y, 0});
    minX = std::min(minX, p.x);
    maxX = std::max(maxX, p.x);
    minY = std::min(minY, p.y);
    maxY = std::max(maxY, p.y);
  }
  return {minX, minY, maxX - minX, maxY - minY};
}

void ScrollRect::MoveContent(Vector2 delta) {
  RectTransform* c = content.get();
  RectTransform* v = ViewportTransform();
  if (!c || !v || (delta.x == 0 && delta.y == 0)) return;
  // The delta is a direction, not a place, so it goes through the matrices as a vector: to world
  // space, then into the parent's space, in which localPosition is given.
  Vector3 world = v->localToWorldMatrix().MultiplyVector({delta.x, delta.y, 0});
  Vector3 local = c->parent() ? c->parent()->worldToLocalMatrix().MultiplyVector(world) : world;
  c->SetLocalPosition(c->localPosition() + Vector3{local.x, local.y, 0});
}

Vector2 ScrollRect::ClampOffset() const {
  Rect v = ViewportRect();
  Rect c = ContentBoundsInViewport();
  Vector2 off;
  // With a viewport from 0 to 100 and content 250 wide, content at x = 20 gives -20; at x = -180
  // its right edge is at 70, which gives 30.
  if (horizontal) {
    // Content narrower than the viewport keeps its left edge on the viewport's.
    if (c.width <= v.width || c.x > v.x)
      off.x = v.x - c.x;
    else if (c.x + c.width < v.x + v.width)
      off.x = (v.x + v.width) - (c.x + c.width);
  }
  if (vertical) {
    // Content shorter than the viewport keeps its top edge on the viewport's.
    float vTop = v.y + v.height, cTop = c.y + c.height;
    // Y grows upwards: content 60 high at y = 0 in a viewport 100 high gets 100 - 60 = 40, which
    // lifts it to the top.
    if (c.height <= v.height || cTop < vTop)
      off.y = vTop - cTop;
    else if (c.y > v.y)
      off.y = v.y - c.y;
  }
  return off;
}

Vector2 ScrollRect::Clamp() {
  if (movementType != ScrollMovement::Clamped || !content) return {};
  Vector2 off = ClampOffset();
  // Rounding leaves offsets of a few millionths; moving for them would jitter.
  if (std::fabs(off.x) < 1e-4f) off.x = 0;
  if (std::fabs(off.y) < 1e-4f) off.y = 0;
  MoveContent(off);
  return off;
}

float ScrollRect::horizontalNormalizedPosition() const {
  Rect v = ViewportRect(), c = ContentBoundsInViewport();
  if (c.width <= v.width) return 0;
  // A viewport 100 wide at x = 0 with content 300 wide at x = -50 gives 50 / 200 = 0.25. Content
  // that fits has returned already, so the divisor is above zero.
  return (v.x - c.x) / (c.width - v.width);
}

void ScrollRect::SetHorizontalNormalizedPosition(float t) {
  Rect v = ViewportRect(), c = ContentBoundsInViewport();
  if (c.width <= v.width) return;
  // The getter's formula solved for the content's left edge. A t outside 0..1 is not limited here;
  // in Clamped mode the next Clamp pulls the content back.
  float target = v.x - t * (c.width - v.width);
  MoveContent({target - c.x, 0});
  // A glide left running would carry the content away from the position just set.
  velocity_.x = 0;
}

float ScrollRect::verticalNormalizedPosition() const {
  Rect v = ViewportRect(), c = ContentBoundsInViewport();
  if (c.height <= v.height) return 0;
  return (v.y - c.y) / (c.height - v.height);
}

void ScrollRect::SetVerticalNormalizedPosition(float t) {
  Rect v = ViewportRect(), c = ContentBoundsInViewport();
  if (c.height <= v.height) return;
  float target = v.y - t * (c.height - v.height);
  MoveContent({0, target - c.y});
  velocity_.y = 0;
}

bool ScrollRect::PointerInViewport(Vector2 screen, const Camera* cam, Vector2& local) const {
  return ScreenToLocalPoint(ViewportTransform(), cam, screen, local);
}

void ScrollRect::BeginDrag(Vector2 screen, const Camera* cam) {
  Vector2 local;
  if (!content || !PointerInViewport(screen, cam, local)) return;
  dragging_ = true;
  lastPointer_ = local;
  velocity_ = {};
  movedThisFrame_ = {};
}

void ScrollRect::Drag(Vector2 screen, const Camera* cam) {
  Vector2 local;
  if (!dragging_ || !PointerInViewport(screen, cam, local)) return;
  Vector2 delta = local - lastPointer_;
  // Stored before the axes are filtered, so an axis switched back on during a drag does not jump
  // by the movement skipped meanwhile.
  lastPointer_ = local;
  if (!horizontal) delta.x = 0;
  if (!vertical) delta.y = 0;
  MoveContent(delta);
  Vector2 pulled = Clamp();
  // Records the net movement: a drag of 30 with 10 pulled back by the clamp counts as 20, so
  // pushing against an edge builds up no speed.
  movedThisFrame_ = movedThisFrame_ + delta + pulled;
}

void ScrollRect::EndDrag() {
  dragging_ = false;
}

void ScrollRect::LateUpdate() {
  float dt = time().unscaledDeltaTime;
  if (dragging_) {
    // Speed follows the recent drag, smoothed over a few frames.
    if (dt > 0) {
      Vector2 now = movedThisFrame_ / dt;
      // At dt = 0.02 the velocity closes a fifth of the gap to the current speed; from 0.1 seconds
      // on it takes that speed over whole. Holding the pointer still therefore lets the velocity
      // fade before the release.
      float k = std::min(1.0f, dt * 10);
      velocity_ = velocity_ + (now - velocity_) * k;
    }
    movedThisFrame_ = {};
    return;
  }
  if (!horizontal) velocity_.x = 0;
  if (!vertical) velocity_.y = 0;
  if (!inertia) velocity_ = {};
  if (velocity_.x != 0 || velocity_.y != 0) {
    // The power makes the slowdown independent of frame rate: two frames of 0.5 seconds multiply
    // to the same factor as one full second.
    float keep = std::pow(decelerationRate, dt);
    velocity_ = velocity_ * keep;
    if (std::fabs(velocity_.x) < kStopSpeed) velocity_.x = 0;
    if (std::fabs(velocity_.y) < kStopSpeed) velocity_.y = 0;
    MoveContent(velocity_ * dt);
  }
  Vector2 pulled = Clamp();
  // A clamp that had to pull back means an edge was reached, so the glide ends on that axis while
  // the other axis carries on.
  if (pulled.x != 0) velocity_.x = 0;
  if (pulled.y != 0) velocity_.y = 0;
}

void ScrollRect::OnDisable() {
  dragging_ = false;
  velocity_ = {};
}

}  // namespace hv
