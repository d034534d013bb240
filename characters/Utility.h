#pragma once
// Touch questions for the small drag pieces, asked of the world's input each frame.

#include "engine/core/World.h"
#include "engine/physics/Collider2D.h"

namespace hv {

class Utility {
 public:
  /// True only when exactly one touch exists, it began this frame and the front-most
  /// collider at its world point is the given one.
  static bool isClicked_2D(const World& world, const Collider2D* collider);
  /// The first touch's world position when exactly one touch exists, otherwise the last
  /// position this returned.
  static Vector2 getPositionVector2(const World& world);
  /// The phase of that touch (began 0, moved 1, stationary 2, ended 3, cancelled 4), or -1
  /// when there is no such touch.
  static int getTouched_Phase2D(const World& world, int index);

 private:
  static Vector2 lastPosition_;
};

}  // namespace hv
