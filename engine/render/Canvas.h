#pragma once
// A UI canvas: a world object whose children are UI elements. Its root scale
// (0.01 by default in scene data) maps 1920x1080 reference units to world units.

#include "engine/core/World.h"

namespace hv {

class Camera;

/// Groups UI elements; sortingOrder orders whole canvases when drawing and hit testing.
class Canvas : public Component {
 public:
  int sortingOrder = 0;
  Ref<Camera> renderCamera;
  /// Reference resolution of the canvas in canvas units.
  Vector2 referenceResolution{1920, 1080};

  /// The camera that maps screen points into this canvas: renderCamera, else the main camera.
  Camera* eventCamera() const;

  /// The nearest enabled canvas on the object or its parents.
  static Canvas* Of(const GameObject* go);
};

}  // namespace hv
