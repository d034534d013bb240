#pragma once
// Draw order of scene objects, as hit tests and ray casts break ties: higher
// sorting order in front, then later in the hierarchy in front.

#include <vector>

#include "engine/core/World.h"

namespace hv {

/// Where an object sits in the draw order.
struct DrawKey {
  int sortingOrder = 0;   ///< the object's SpriteRenderer order, else its canvas's, else 0
  std::vector<int> path;  ///< scene position, then sibling indices from the root down
};

/// The draw key of an object (computed now; hierarchy changes are seen at once).
DrawKey DrawKeyOf(const GameObject* go);

/// True when a is drawn after b, i.e. appears in front of it.
bool DrawnInFront(const DrawKey& a, const DrawKey& b);

/// True when object a is drawn in front of object b.
inline bool DrawnInFront(const GameObject* a, const GameObject* b) {
  return DrawnInFront(DrawKeyOf(a), DrawKeyOf(b));
}

}  // namespace hv
