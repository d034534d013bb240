#pragma once
// Conversions between screen pixels and the local units of UI elements.

#include "engine/core/Object.h"

namespace hv {

class Camera;

/// Where the view ray through a screen point meets the plane z = 0 of a transform, in its local
/// units. False when there is no camera or the plane is seen edge-on.
bool ScreenToLocalPoint(const Transform* t, const Camera* cam, Vector2 screen, Vector2& local);

/// The same for a world point already taken from the camera, through a world-to-local
/// matrix (hit testing computes both once for many elements).
bool WorldToLocalPlanePoint(const Matrix4x4& worldToLocal, Vector3 world, Vector2& local);

/// Screen position (pixels, bottom-left origin) of a point given in a transform's local units.
Vector2 LocalToScreenPoint(const Transform* t, const Camera* cam, Vector2 local);

/// Centre of a rect transform's rectangle in its own local units.
Vector2 RectCentre(const RectTransform* rt);

}  // namespace hv
