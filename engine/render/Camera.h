#pragma once
// Orthographic camera and the screen it draws to.

#include "engine/core/World.h"

namespace hv {

/// The screen in pixels; origin at the bottom left, as pointer positions are given.
struct Screen {
  /// The game's picture, in pixels.
  int width = 1920;
  int height = 1080;
  /// The whole output around it (a window or screenshot of another shape, with bars); 0: the
  /// same as the picture.
  int outputWidth = 0;
  int outputHeight = 0;
  float aspect() const { return height > 0 ? static_cast<float>(width) / height : 16.0f / 9.0f; }
};

/// An orthographic camera looking down -z. orthographicSize is half the view height in world units.
class Camera : public Component {
 public:
  float orthographicSize = 5.4f;
  Color backgroundColor{0.53f, 0.81f, 0.92f, 1};
  int depth = 0;

  /// The first enabled camera tagged "MainCamera", or the first enabled camera.
  static Camera* Main(const World& w);
  /// Pixels (bottom-left origin) to world; z of the result is the camera's z + screen.z.
  Vector3 ScreenToWorldPoint(Vector3 screen) const;
  Vector3 WorldToScreenPoint(Vector3 world) const;
  /// The world rectangle this camera shows.
  Rect ViewRect() const;
  const Screen& screen() const;
};

/// Holds the Screen of a world (set by the backend).
class ScreenService {
 public:
  Screen screen;
};

}  // namespace hv
