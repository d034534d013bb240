#pragma once
// Operations that scene data binds to a press on an object's collider: the press answers at
// once (a tap and the start of a drag alike), and only when the collider is the front-most
// under the finger, so a thing in front of it (a character riding it) takes the press instead.

#include <vector>

#include "engine/core/Registry.h"
#include "engine/core/World.h"

namespace hv {

class PressBindings : public Component {
 public:
  /// Called in order on every press.
  std::vector<OperationCall> onPress;

  void OnMouseDown() override;
};

}  // namespace hv
