#pragma once
// A mask that cuts a hole into the drawing of its parent object: where the mask lies, the
// parent's pictures are not drawn. The hole moves with the parent, since the mask is its child.
// A mask at a scene root cuts nothing (a template to copy from).
//
// Scene data:
//   {"type": "SpriteMask", "sprite": "eating/bite", "size": [0.9, 0.8]}

#include "engine/core/Assets.h"
#include "engine/core/World.h"

namespace hv {

/// A hole in the parent's drawing, in the shape of a sprite's opaque part (an ellipse without one).
class SpriteMask : public Component {
 public:
  /// The hole's shape: where its alpha is high the parent is hidden; null = an ellipse.
  SpritePtr sprite;
  /// Width and height in the mask's own units (world units at scale 1).
  Vector2 size{1, 1};

  ~SpriteMask() override;
  void OnEnable() override;
  void OnDisable() override;

  /// The enabled masks on active objects of a world, in the order they were enabled.
  static std::vector<const SpriteMask*> Active(const World& world);

 private:
  bool listed_ = false;
};

}  // namespace hv
