#pragma once
// A worn item on a player-type body: pressing it leaves a copy in its place, so the
// player can take the item away and the body still wears one.

#include "engine/core/World.h"

namespace hv {

class PlayerEatingController;

/// Sits on a worn item whose parent is a body of a player-type character.
class PlayerItems : public Component {
 public:
  /// The face found at scene start on the parent of the item's parent.
  Ref<PlayerEatingController> pec;
  /// The last copy made.
  Ref<GameObject> tempObj;

  void Start() override;
  void OnMouseDown() override;
};

}  // namespace hv
