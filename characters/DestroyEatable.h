#pragma once
// The end of a food's being-eaten animation: its last frames call one of these.

#include "engine/core/World.h"

namespace hv {

/// Sits on a food item; its animation events remove the food or turn it into rubbish.
class DestroyEatable : public Component {
 public:
  /// Destroys the food object.
  void End();
  /// Tags the food "BinItem", which the scenes' bins take as rubbish (an emptied box).
  void ChangeFriesTag();
};

}  // namespace hv
