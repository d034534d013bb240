#pragma once
// World-space sprite drawing.

#include "engine/core/Assets.h"
#include "engine/core/World.h"

namespace hv {

/// Draws a sprite centred on its object, sized by the sprite's native size / pixelsPerUnit.
class SpriteRenderer : public Component {
 public:
  SpritePtr sprite;
  Color color = Color::white();
  int sortingOrder = 0;
  bool flipX = false;
  bool flipY = false;

  /// World-space bounds (axis-aligned, ignoring rotation).
  Rect bounds() const;
};

}  // namespace hv
