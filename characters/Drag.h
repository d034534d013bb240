#pragma once
// Pointer-driven drag pieces for props that do not go through the drag controller. Each
// gets the press, drag and release of its own collider and tells listeners about them.

#include <cstddef>
#include <functional>
#include <mutex>
#include <utility>
#include <vector>

#include "engine/core/World.h"

namespace hv {

/// A list of parameterless callbacks. Adding or removing one while the list is raised (from
/// a callback or from another thread) is safe: a raise calls the callbacks present when it
/// began, and a callback removed meanwhile is not called.
class DragEvent {
 public:
  using Handle = size_t;
  Handle Add(std::function<void()> fn);
  /// Removes the callback; unknown handles are ignored.
  void Remove(Handle handle);
  void Raise();
  size_t size() const;

 private:
  bool Has(Handle handle) const;
  mutable std::mutex mutex_;
  std::vector<std::pair<Handle, std::function<void()>>> callbacks_;
  Handle next_ = 1;
};

/// Follows the pointer in both directions while pressed; the system cursor is hidden from
/// press to release.
class Drag : public Component {
 public:
  DragEvent ActionDownEvent, ActionMoveEvent, ActionUpEvent;
  /// Screen-space point whose z is the depth at which the pointer is turned into the world.
  Vector3 screenPoint;
  Vector3 offset;

  void OnMouseDown() override;
  void OnMouseDrag() override;
  void OnMouseUp() override;
};

/// Follows the pointer sideways only, at the screen height screenPoint.y sets.
class Drag1 : public Component {
 public:
  DragEvent ActionDownEvent, ActionMoveEvent, ActionUpEvent;
  Vector3 screenPoint;
  Vector3 offset;
  /// The object's world x and y at the last press of any Drag1.
  static Vector2 setPosOnUP;
  /// Kept for scene data; not used.
  Ref<GameObject> mask, Rect1;

  void Start() override;
  void OnMouseDown() override;
  void OnMouseDrag() override;
  void OnMouseUp() override;
};

/// Jumps to the pointer on a press and stamps a copy of mask when the press lands inside
/// the picture of the object named "rct1".
class Drag2 : public Component {
 public:
  DragEvent ActionDownEvent, ActionMoveEvent, ActionUpEvent;
  Vector3 screenPoint;
  Vector3 offset;
  /// The object's world x and y at the last OnMouseDowns of any Drag2.
  static Vector2 setPosOnUP;
  Ref<GameObject> mask;
  /// Kept for scene data; not used.
  Ref<GameObject> Rect1;

  void Start() override;
  void OnMouseDown() override;
  void OnMouseUp() override;
  /// The sideways drag's press step with the pointer's own height; nothing calls it by itself.
  void OnMouseDowns();
};

}  // namespace hv
