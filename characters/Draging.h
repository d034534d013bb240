#pragma once
// A world sprite that rides above the finger while held and springs back to where it was
// picked up when the finger lifts.

#include <vector>

#include "engine/core/Assets.h"
#include "engine/core/World.h"

namespace hv {

class Draging : public Component {
 public:
  /// How far above the finger the object rides, in world units.
  float moveAway = 0;
  /// Hidden while held (optional).
  Ref<GameObject> clickOff;
  /// Shown while held (optional).
  Ref<GameObject> clickOn;
  /// Empty, or [0] at rest and [1] while held.
  std::vector<SpritePtr> spriteToChange;
  /// While held, the sprite draws at sortingLayer.
  bool changeSorting = false;
  int sortingLayer = 0;

  /// World position at the press.
  Vector3 Initial_posoition;
  Vector2 offset;
  /// Held.
  bool check = false;
  /// Sorting order before the press.
  int initlsort = 0;

  void Update() override;

 private:
  void ShowSprite(size_t index);
};

}  // namespace hv
