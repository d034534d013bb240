#pragma once
// Keeps everything that can be carried inside the room: a thing let go over the character
// panel or past a wall would otherwise fall out of the world. Used by the washroom, the
// cafeteria and the nursery.

#include "engine/core/World.h"

namespace hv {

/// Puts loose bodies back inside the room's box (world units), standing on its floor.
class RoomBounds : public Component {
 public:
  float floorY = -2.8f, ceilingY = 5.4f, left = -9.6f, right = 9.6f;
  /// Bodies under this object (the character panel) are left alone.
  Ref<Transform> panel;
  void FixedUpdate() override;
};

}  // namespace hv
