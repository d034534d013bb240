/*
 * Moves points between the screen and an element's plane z = 0. Inbound, the camera gives a world
 * point, which the inverse matrix and a slide along the view ray bring onto the plane. Outbound,
 * the transform and camera are applied in turn.
 */
#include "engine/ui/UiGeometry.h"

#include <cmath>

#include "engine/render/Camera.h"

namespace hv {

bool WorldToLocalPlanePoint(const Matrix4x4& inv, Vector3 world, Vector2& local) {
  // The camera is orthographic, so every view ray runs along the world z axis.
  Vector3 origin = inv.MultiplyPoint(world);
  Vector3 dir = inv.MultiplyVector({0, 0, 1});
  if (std::fabs(dir.z) < 1e-9f) return false;
  // Solves origin.z + s * dir.z = 0: with origin.z 6 and dir.z 2, s is -3.
  float s = -origin.z / dir.z;
  local = {origin.x + dir.x * s, origin.y + dir.y * s};
  return true;
}

bool ScreenToLocalPoint(const Transform* t, const Camera* cam, Vector2 screen, Vector2& local) {
  if (!t || !cam) return false;
  Vector3 world = cam->ScreenToWorldPoint({screen.x, screen.y, 0});
  return WorldToLocalPlanePoint(t->worldToLocalMatrix(), world, local);
}

Vector2 LocalToScreenPoint(const Transform* t, const Camera* cam, Vector2 local) {
  if (!t || !cam) return {};
  return cam->WorldToScreenPoint(t->TransformPoint({local.x, local.y, 0})).xy();
}

Vector2 RectCentre(const RectTransform* rt) {
  Rect r = rt->rect();
  return {r.x + r.width / 2, r.y + r.height / 2};
}

}  // namespace hv
