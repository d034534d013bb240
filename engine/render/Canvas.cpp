/*
 * Registers the scene-data fields of Canvas and answers two lookups: the camera for its screen
 * points and the canvas that governs an object.
 */
#include "engine/render/Canvas.h"

#include "engine/core/Registry.h"
#include "engine/render/Camera.h"

namespace hv {

HV_REGISTER_COMPONENT(Canvas) {
  r.Field("sortingOrder", &Canvas::sortingOrder);
  r.Field("renderCamera", &Canvas::renderCamera);
  r.Field("referenceResolution", &Canvas::referenceResolution);
}

Camera* Canvas::eventCamera() const {
  if (Camera* cam = renderCamera.get(); cam && cam->isActiveAndEnabled()) return cam;
  return Camera::Main(world());
}

Canvas* Canvas::Of(const GameObject* go) {
  // Starts at the object itself; a disabled canvas is passed over and the walk goes on upward.
  for (const Transform* t = go ? go->transform() : nullptr; t; t = t->parent())
    if (auto* c = t->gameObject()->GetComponent<Canvas>(); c && c->enabled()) return c;
  return nullptr;
}

}  // namespace hv
