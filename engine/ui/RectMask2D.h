#pragma once
// Clips the UI elements below an object to its rectangle.

#include "engine/core/World.h"

namespace hv {

/// Elements below this object are drawn and hit only inside its rectangle (scroll viewports).
class RectMask2D : public Component {
 public:
  /// Whether a screen point lies inside the clipping rectangle.
  bool Contains(Vector2 screen, const class Camera* cam) const;
};

}  // namespace hv
