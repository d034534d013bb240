#pragma once
// A push button: a click runs its scene-data bindings, then its code listeners.

#include <functional>
#include <vector>

#include "engine/ui/Selectable.h"

namespace hv {

/// A clickable control. A click is a press and a release over the same button, or the press
/// alone when clickOnPress is set.
class Button : public Selectable {
 public:
  /// Operations bound in scene data, called in order on every click.
  std::vector<OperationCall> onClick;
  /// The press itself is the click (the release then does nothing): for a toy that a child
  /// grabs and pulls rather than taps, which answers the start of a drag as well.
  bool clickOnPress = false;

  /// Adds a listener called after the bindings; returns an id for RemoveListener.
  int AddListener(std::function<void()> fn);
  /// Removes one listener by the id AddListener gave.
  void RemoveListener(int id);
  /// Removes every code listener (scene bindings stay).
  void RemoveAllListeners();

  /// Runs a click: the bindings, then the listeners. Does nothing unless interactable. A press
  /// that arrives while this button's click is still running (a binding that presses it again,
  /// directly or through other buttons) is skipped with a warning.
  void Press();

 private:
  std::vector<std::pair<int, std::function<void()>>> listeners_;
  int nextListener_ = 1;
  bool pressing_ = false;
};

}  // namespace hv
