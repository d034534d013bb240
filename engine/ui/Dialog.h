#pragma once
// A panel in front of the play (a popup, a question, an advert). While it is up:
// - a press that begins over one of its pictures belongs to it alone for as long as it
//   lasts: nothing in the world behind it is picked up or pressed (Input::PrimaryShielded);
// - the back key closes the topmost dialog before anything else hears the key.
// A dialog is up while its object is active, drawn at a size and at least partly in the
// camera's view (a popup shrunk to scale 0, or a list parked off-screen, is closed).

#include <functional>
#include <vector>

#include "engine/core/Registry.h"
#include "engine/core/World.h"

namespace hv {

class Dialog : public Component {
 public:
  /// Run when the back key closes the dialog; empty = its object is deactivated.
  std::vector<OperationCall> onBack;
  /// A dialog made by code closes through this instead (set, it replaces onBack).
  std::function<void()> backAction;

  bool IsUp() const;
  /// Closes it as the back key does.
  void Back();

  /// The up dialog drawn in front of every other one, or nullptr.
  static Dialog* Topmost(const World& world);
  /// Whether the topmost UI picture at a screen point belongs to an up dialog.
  static bool Covers(const World& world, Vector2 screen);
};

}  // namespace hv
