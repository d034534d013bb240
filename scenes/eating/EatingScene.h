#pragma once
// The eating scene: every touch on a piece of food bites a mark into it. A bite is a copy of the
// scene's "DepthMask" template, a mask that hides the food where it lies; it becomes a child of
// the food, so the bite stays on the food when the food moves.

#include "engine/core/World.h"

namespace hv {

/// On a piece of food: bites wherever it is touched, hides "eat_again", and puts the food back
/// where it was at the touch when the touch ends.
class Eating_scene : public Component {
 public:
  /// Only z counts: the depth given to touch positions.
  Vector3 screenPoint;
  /// Shared by every piece: the food's position when the last touch went down.
  static Vector2 setPosOnUP;

  void OnMouseDown() override;
  void OnMouseUp() override;
};

/// Bites inside a fixed rectangle of the plate, with the eating sound.
class FinalScene : public Component {
 public:
  void AddMask(float x, float y);
};

/// On a piece of food: hands each touch to a FinalScene.
class EatScript : public Component {
 public:
  Vector3 screenPoint;
  /// World position of the last touch.
  Vector3 offset;
  Ref<FinalScene> fsScript;

  void OnMouseDown() override;
};

/// The "eat again" control: hidden by a bite, it comes back a few seconds after the last bite
/// and a tap on it lays a fresh table (the scene again).
class EatAgainButton : public Component {
 public:
  float comeBackAfter = 3;

  void Update() override;
  void FreshTable();

 private:
  float hiddenFor_ = 0;
};

}  // namespace hv
