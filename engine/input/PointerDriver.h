#pragma once
// Drives the primary pointer in world coordinates the way a backend feeds it:
// converts to screen pixels through the main camera, feeds Input and runs frames.
// Scenario commands and tests use it.

#include <functional>
#include <stdexcept>

#include "engine/core/World.h"

namespace hv {

class Input;

/// A pointer action that cannot be done (no main camera).
class PointerDriverError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// Presses, moves and releases the primary pointer, one frame per fed state.
class PointerDriver {
 public:
  /// Runs n frames of the game.
  using FramesFn = std::function<void(int n)>;

  PointerDriver(World& world, Input& input, FramesFn frames, double frameTime);

  /// Puts the pointer down at a world point and runs one frame.
  void Press(Vector2 point);
  /// Moves the held pointer to a world point over the given seconds, one step per frame
  /// (at least one frame).
  void MoveTo(Vector2 point, double seconds = 0);
  /// Lifts the pointer where it is and runs one frame.
  void Release();
  /// Press and release one frame apart.
  void Tap(Vector2 point);
  /// Feeds n presses and releases at a world point all before one frame (a fast finger,
  /// tap-to-click), then runs the frames the game needs to see each of them.
  void InstantTaps(Vector2 point, int n);
  /// Press at from, move to to over the given seconds, release.
  void Drag(Vector2 from, Vector2 to, double seconds = 0);

  /// The world point the pointer is at (from the last frame's input).
  Vector2 position() const;
  /// Screen pixels of a world point through the main camera.
  Vector2 ToScreen(Vector2 point) const;
  /// The world centre of an object: its collider's bounds, else its sprite's, else its
  /// UI rectangle's, else its position.
  static Vector2 CentreOf(const GameObject* go);

 private:
  World& world_;
  Input& input_;
  FramesFn frames_;
  double frameTime_;
};

}  // namespace hv
