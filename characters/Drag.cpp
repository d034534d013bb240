/*
 * Lets the pointer move an object by keeping the world-space offset between the two and adding it
 * again on each move. The pointer handlers then raise events that run the subscribed callbacks.
 * One variant follows the pointer freely, one keeps a fixed screen height, and one also adds a
 * copy of a mask when it is placed inside a given area.
 */
#include "characters/Drag.h"

#include <algorithm>

#include "engine/core/Registry.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"

namespace hv {

// Shared by all Drag1 objects and written on press, so it holds where the last pressed one stood
// before its drag.
Vector2 Drag1::setPosOnUP;
Vector2 Drag2::setPosOnUP;

DragEvent::Handle DragEvent::Add(std::function<void()> fn) {
  std::lock_guard lock(mutex_);
  Handle h = next_++;
  callbacks_.emplace_back(h, std::move(fn));
  return h;
}

void DragEvent::Remove(Handle handle) {
  std::lock_guard lock(mutex_);
  std::erase_if(callbacks_, [handle](const auto& c) { return c.first == handle; });
}

bool DragEvent::Has(Handle handle) const {
  std::lock_guard lock(mutex_);
  return std::any_of(callbacks_.begin(), callbacks_.end(),
                     [handle](const auto& c) { return c.first == handle; });
}

// Works on a copy with the lock released, so a callback may add or remove others. Has is asked
// before each call, so one removed by an earlier callback is skipped; one added meanwhile waits
// for the next Raise.
void DragEvent::Raise() {
  std::vector<std::pair<Handle, std::function<void()>>> now;
  {
    std::lock_guard lock(mutex_);
    now = callbacks_;
  }
  for (auto& [handle, fn] : now)
    if (Has(handle)) fn();
}

size_t DragEvent::size() const {
  std::lock_guard lock(mutex_);
  return callbacks_.size();
}

namespace {

// The world point under the pointer, at screen height y (the pointer's own when unset) and at
// the given depth.
Vector3 PointerWorld(const World& world, float depth, const float* y = nullptr) {
  Input* input = Input::Of(world);
  Camera* cam = Camera::Main(world);
  if (!input || !cam) return {};
  Vector2 p = input->PrimaryPosition();
  return cam->ScreenToWorldPoint({p.x, y ? *y : p.y, depth});
}

void ShowCursor(const World& world, bool shown) {
  if (Input* input = Input::Of(world)) input->cursorVisible = shown;
}

void SwitchMultiTouchOff(const World& world) {
  if (Input* input = Input::Of(world)) input->multiTouchEnabled = false;
}

}  // namespace

void Drag::OnMouseDown() {
  // With the object at x 5 and the pointer at 2 the offset is 3; moving the pointer to 4 puts the
  // object at 7, without a jump on grabbing.
  offset = transform()->position() - PointerWorld(world(), screenPoint.z);
  ShowCursor(world(), false);
  ActionDownEvent.Raise();
}

void Drag::OnMouseDrag() {
  transform()->SetPosition(PointerWorld(world(), screenPoint.z) + offset);
  ActionMoveEvent.Raise();
}

void Drag::OnMouseUp() {
  ShowCursor(world(), true);
  ActionUpEvent.Raise();
}

void Drag1::Start() {
  SwitchMultiTouchOff(world());
}

void Drag1::OnMouseDown() {
  Vector3 at = transform()->position();
  offset = at - PointerWorld(world(), screenPoint.z, &screenPoint.y);
  setPosOnUP = {at.x, at.y};
  ActionDownEvent.Raise();
}

void Drag1::OnMouseDrag() {
  // The same fixed screen height is used here and on press, so vertical pointer movement has no
  // effect.
  transform()->SetPosition(PointerWorld(world(), screenPoint.z, &screenPoint.y) + offset);
  ActionMoveEvent.Raise();
}

void Drag1::OnMouseUp() {
  ShowCursor(world(), true);
  ActionUpEvent.Raise();
}

void Drag2::Start() {
  SwitchMultiTouchOff(world());
}

void Drag2::OnMouseDown() {
  // Uses the offset taken in OnMouseDowns, so that has to run first for the grab point to be kept.
  Vector3 to = PointerWorld(world(), screenPoint.z) + offset;
  transform()->SetPosition(to);
  GameObject* area = world().Find("rct1");
  auto* picture = area ? area->GetComponent<SpriteRenderer>() : nullptr;
  if (picture && mask) {
    Rect b = picture->bounds();
    // A point exactly on the edge counts as outside.
    if (to.x > b.x && to.x < b.x + b.width && to.y > b.y && to.y < b.y + b.height)
      world().Instantiate(mask.get(), mask->transform()->parent());
  }
  ActionMoveEvent.Raise();
}

void Drag2::OnMouseUp() {
  ShowCursor(world(), true);
  ActionUpEvent.Raise();
}

void Drag2::OnMouseDowns() {
  Vector3 at = transform()->position();
  offset = at - PointerWorld(world(), screenPoint.z);
  setPosOnUP = {at.x, at.y};
  ActionDownEvent.Raise();
}

HV_REGISTER_COMPONENT(Drag) {
  r.Field("screenPoint", &Drag::screenPoint);
  r.Field("offset", &Drag::offset);
}

HV_REGISTER_COMPONENT(Drag1) {
  r.Field("screenPoint", &Drag1::screenPoint);
  r.Field("offset", &Drag1::offset);
  r.Field("mask", &Drag1::mask);
  r.Field("Rect1", &Drag1::Rect1);
}

HV_REGISTER_COMPONENT(Drag2) {
  r.Field("screenPoint", &Drag2::screenPoint);
  r.Field("offset", &Drag2::offset);
  r.Field("mask", &Drag2::mask);
  r.Field("Rect1", &Drag2::Rect1);
  r.Op("OnMouseDowns", &Drag2::OnMouseDowns);
}

}  // namespace hv
