#pragma once
// Who answers a press, asked without pressing. Every way a press reaches the game (UI clicks,
// pointer events on colliders, a game's own pick-up) registers how it chooses what acts and which
// parts of which things it acts for. A check can then ask, for any point, which things a finger
// coming down there would set going, and press every touchable thing where a child sees it.

#include <functional>
#include <string>
#include <vector>

#include "engine/core/World.h"

namespace hv {

/// A part of a touchable thing that a finger presses: a collider or a control's graphic.
struct TouchPart {
  GameObject* thing = nullptr;  ///< what acts when the part is pressed
  GameObject* part = nullptr;   ///< the object carrying the collider or graphic
  Rect area;                    ///< where the part lies, world units
};

/// One way a press reaches the game.
struct TouchPath {
  std::string name;
  /// The thing a press at a screen point makes act through this path, or nullptr.
  std::function<GameObject*(World&, Vector2 screen)> answerAt;
  /// Adds the parts this path answers presses on.
  std::function<void(World&, std::vector<TouchPart>&)> parts;
  /// The object a press at a screen point lands on through this path, answering or not (the
  /// topmost graphic's, the first collider's); may be empty.
  std::function<GameObject*(World&, Vector2 screen)> landsOn;
};

/// Adds a path (at static-initialisation time, next to the code that acts on presses).
bool RegisterTouchPath(TouchPath path);

/// A thing that would act on a press, and the path it hears of it through.
struct TouchAnswer {
  std::string path;
  GameObject* thing = nullptr;
};

/// Everything that would act on a press at a screen point now, one entry per path that answers.
std::vector<TouchAnswer> TouchAnswersAt(World& world, Vector2 screen);

/// Every part of every touchable thing, from every path (a part two paths answer for is listed
/// once per path).
std::vector<TouchPart> TouchParts(World& world);

/// What pressing the touchable things found.
struct TouchCheck {
  struct Fault {
    std::string thing;  ///< path of the thing
    std::string part;   ///< path of the part pressed
    Vector2 at;         ///< where it was pressed, world units
    std::string problem;
    std::vector<std::string> others;  ///< paths of the other things that answered there
  };
  std::vector<Fault> faults;
  int pressed = 0;  ///< parts pressed
  int hidden = 0;   ///< parts skipped: off screen, or under a picture that does not answer
  /// The parts skipped, as "'PART' off screen" or "'PART' hidden".
  std::vector<std::string> skipped;
};

/// Presses every touchable part at the centre of where it shows on screen, and checks that its
/// thing, and nothing else, answers there. A part is skipped when none of it shows inside the
/// camera's view (and the viewport clipping its thing's picture), or when its thing is hidden
/// there: pictures drawn in front of the thing cover all of it that the part would show (a
/// closed door), or a picture in front covers the press point and belongs to nothing that
/// answers there (a veil, the panel). Things moving along a tween (a star in flight) are left
/// out. Throws std::runtime_error without a main camera.
TouchCheck CheckTouchables(World& world);

/// A touchable thing smaller on screen than a finger can aim at.
struct SmallTarget {
  std::string thing;  ///< path of the thing
  float width = 0;    ///< screen pixels across the box round all its parts
  float height = 0;   ///< screen pixels
};

/// Every touchable thing of which some part lies in the camera's view and whose parts together
/// span fewer than minPixels screen pixels across or high. Throws std::runtime_error without a
/// main camera.
std::vector<SmallTarget> SmallTouchTargets(World& world, float minPixels);

}  // namespace hv
