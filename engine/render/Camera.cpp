/*
 * Maps points between the screen and the world rectangle an orthographic camera sees. Both
 * conversions use the same ViewRect and Screen, so they undo each other as long as the sizes are
 * positive.
 */
#include "engine/render/Camera.h"

#include "engine/core/Registry.h"

namespace hv {

HV_REGISTER_COMPONENT(Camera) {
  r.Field("orthographicSize", &Camera::orthographicSize);
  r.Field("backgroundColor", &Camera::backgroundColor);
  r.Field("depth", &Camera::depth);
}

static const Screen kDefaultScreen;

const Screen& Camera::screen() const {
  if (auto* s = world().Get<ScreenService>()) return s->screen;
  return kDefaultScreen;
}

// The first enabled camera tagged "MainCamera" wins, then the first enabled one; null when there
// is none.
Camera* Camera::Main(const World& w) {
  Camera* first = nullptr;
  Camera* tagged = nullptr;
  w.ForEachObject(
      [&](GameObject* go) {
        for (auto* c : go->GetComponents<Camera>()) {
          if (!c->enabled()) continue;
          if (!first) first = c;
          if (!tagged && go->CompareTag("MainCamera")) tagged = c;
        }
      },
      false);
  return tagged ? tagged : first;
}

// orthographicSize is half the height: size 5 and aspect 2 give a rectangle 20 wide and 10 high,
// centred on the camera.
Rect Camera::ViewRect() const {
  Vector3 p = transform()->position();
  float h = orthographicSize * 2;
  float w = h * screen().aspect();
  return {p.x - w / 2, p.y - h / 2, w, h};
}

Vector3 Camera::ScreenToWorldPoint(Vector3 s) const {
  const Screen& sc = screen();
  Rect v = ViewRect();
  // A screen without width maps to the middle of the view instead of dividing by zero.
  float x = v.x + (sc.width > 0 ? s.x / sc.width : 0.5f) * v.width;
  float y = v.y + (sc.height > 0 ? s.y / sc.height : 0.5f) * v.height;
  return {x, y, transform()->position().z + s.z};
}

Vector3 Camera::WorldToScreenPoint(Vector3 p) const {
  const Screen& sc = screen();
  Rect v = ViewRect();
  float x = (p.x - v.x) / v.width * sc.width;
  float y = (p.y - v.y) / v.height * sc.height;
  return {x, y, p.z - transform()->position().z};
}

}  // namespace hv
