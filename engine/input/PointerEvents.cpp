/*
 * Turns the primary pointer's state into handler calls on one object, and registers the same press
 * path so touch checks can query it. AfterUpdate hit-tests once, on the press, and keeps the
 * result in pressed_; later frames send to that object without testing again. Live presses and the
 * registered callbacks share TargetAt, so both resolve a point to the same object.
 */
#include "engine/input/PointerEvents.h"

#include "engine/core/Registry.h"
#include "engine/input/Input.h"
#include "engine/input/TouchAnswers.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/PhysicsWorld.h"

namespace hv {

namespace {

// Presses reach the components of the front-most collider's object.
[[maybe_unused]] const bool kTouchPath =
    RegisterTouchPath({"press",
                       [](World& w, Vector2 screen) -> GameObject* {
                         Input* input = Input::Of(w);
                         if (!PointerEvents::Of(w) || !input) return nullptr;
                         if (input->PressShielded(screen)) return nullptr;
                         GameObject* go =
                             PointerEvents::TargetAt(w, input->ScreenToWorld(screen).xy());
                         // An object without a pointer handler gives nullptr here, yet it still
                         // covers whatever lies behind it: the hit test is not repeated further
                         // back.
                         return go && PointerEvents::Answers(go) ? go : nullptr;
                       },
                       [](World& w, std::vector<TouchPart>& out) {
                         if (!PointerEvents::Of(w)) return;
                         w.ForEachObject(
                             [&](GameObject* go) {
                               if (!PointerEvents::Answers(go)) return;
                               for (auto* c : go->GetComponents<Collider2D>())
                                 if (c->enabled()) out.push_back({go, go, c->bounds()});
                             },
                             false);
                       },
                       [](World& w, Vector2 screen) -> GameObject* {
                         Input* input = Input::Of(w);
                         if (!PointerEvents::Of(w) || !input || input->PressShielded(screen))
                           return nullptr;
                         // Unlike the first callback, this returns the hit object even when none
                         // of its components handles the pointer.
                         return PointerEvents::TargetAt(w, input->ScreenToWorld(screen).xy());
                       }});

}  // namespace

bool PointerEvents::Answers(const GameObject* go) {
  if (!go || !go->activeInHierarchy()) return false;
  for (const auto& c : go->components()) {
    const Component& comp = *c;
    if (!comp.isActiveAndEnabled()) continue;
    // typeid on a reference gives the component's runtime type, so the lookup finds the derived
    // class's entry.
    const TypeInfo* info = Registry::Get().FindByType(typeid(comp));
    if (info && info->handlesPointer) return true;
  }
  return false;
}

GameObject* PointerEvents::TargetAt(World& world, Vector2 point) {
  PhysicsWorld* physics = PhysicsWorld::Of(world);
  Collider2D* hit = physics ? physics->OverlapPoint(point) : nullptr;
  return hit ? hit->gameObject() : nullptr;
}

PointerEvents::PointerEvents(World& world) : world_(world) {
  world_.AddModule(this);
  world_.Provide<PointerEvents>(this);
}

PointerEvents::~PointerEvents() {
  world_.RemoveModule(this);
  // Clears the slot only while it still points here, so a module provided later stays in place.
  if (world_.Get<PointerEvents>() == this) world_.Provide<PointerEvents>(nullptr);
}

void PointerEvents::Send(GameObject* go, const char* handler, void (Component::*fn)()) {
  if (!go || !go->activeInHierarchy() || go->destroyQueued()) return;
  Ref<GameObject> alive(go);  // a handler may destroy the object outright
  // Index loop: a handler may add components.
  for (size_t i = 1; alive.get() && i < go->components().size(); ++i) {
    // Fetched by index on every pass, because a handler that adds components may reallocate the
    // list.
    Component* c = go->components()[i].get();
    if (!c->isActiveAndEnabled()) continue;
    world_.SafeCall(c, handler, [c, fn] { (c->*fn)(); });
  }
}

// A press held for two more frames and then let go gives down, drag, drag, up: the press frame
// returns before any drag is sent. A press that hits nothing leaves pressed_ null, so sliding onto
// a collider later sends nothing.
void PointerEvents::AfterUpdate() {
  Input* input = Input::Of(world_);
  if (!input) return;
  if (input->PrimaryPressed()) {
    // A press that began on a dialog presses nothing behind it.
    pressed_ = input->PrimaryShielded() ? nullptr : TargetAt(world_, input->PrimaryWorldPosition());
    if (GameObject* go = pressed_.get()) Send(go, "OnMouseDown", &Component::OnMouseDown);
    return;
  }
  GameObject* go = pressed_.get();
  if (!go) return;
  if (input->PrimaryReleased()) {
    // Cleared before the call, so pressedObject() is already null inside OnMouseUp.
    pressed_ = nullptr;
    Send(go, "OnMouseUp", &Component::OnMouseUp);
  } else if (input->PrimaryHeld()) {
    Send(go, "OnMouseDrag", &Component::OnMouseDrag);
  } else {
    pressed_ = nullptr;  // the pointer went away without a release we saw
  }
}

}  // namespace hv
