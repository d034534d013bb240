#pragma once
// Pointer events on colliders: the primary pointer's press goes to the front-most
// collider under it; the same object then gets drag calls every held frame (wherever
// the pointer is) and the release.

#include "engine/core/World.h"

namespace hv {

/// Sends OnMouseDown / OnMouseDrag / OnMouseUp to the components of the pressed collider's object.
class PointerEvents : public WorldModule {
 public:
  explicit PointerEvents(World& world);
  ~PointerEvents() override;
  PointerEvents(const PointerEvents&) = delete;
  PointerEvents& operator=(const PointerEvents&) = delete;

  static PointerEvents* Of(const World& w) { return w.Get<PointerEvents>(); }

  /// Whether a press on the object's collider makes it act: one of its enabled components has
  /// its own press, drag or release handler.
  static bool Answers(const GameObject* go);
  /// The object a press at a world point goes to (the front-most collider's), or nullptr.
  static GameObject* TargetAt(World& world, Vector2 point);

  /// The object that got the current press, or nullptr.
  GameObject* pressedObject() const { return pressed_.get(); }

  void AfterUpdate() override;

 private:
  void Send(GameObject* go, const char* handler, void (Component::*fn)());

  World& world_;
  Ref<GameObject> pressed_;
};

}  // namespace hv
