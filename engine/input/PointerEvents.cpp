#include "engine/input/PointerEvents.h"

#include "engine/input/Input.h"
#include "engine/physics/PhysicsWorld.h"

namespace hv {

PointerEvents::PointerEvents(World& world) : world_(world) {
  world_.AddModule(this);
  world_.Provide<PointerEvents>(this);
}

PointerEvents::~PointerEvents() {
  world_.RemoveModule(this);
  if (world_.Get<PointerEvents>() == this) world_.Provide<PointerEvents>(nullptr);
}

void PointerEvents::Send(GameObject* go, const char* handler, void (Component::*fn)()) {
  if (!go || !go->activeInHierarchy() || go->destroyQueued()) return;
  Ref<GameObject> alive(go);  // a handler may destroy the object outright
  // Index loop: a handler may add components.
  for (size_t i = 1; alive.get() && i < go->components().size(); ++i) {
    Component* c = go->components()[i].get();
    if (!c->isActiveAndEnabled()) continue;
    world_.SafeCall(c, handler, [c, fn] { (c->*fn)(); });
  }
}

void PointerEvents::AfterUpdate() {
  Input* input = Input::Of(world_);
  if (!input) return;
  if (input->PrimaryPressed()) {
    pressed_ = nullptr;
    PhysicsWorld* physics = PhysicsWorld::Of(world_);
    Collider2D* hit = physics ? physics->OverlapPoint(input->PrimaryWorldPosition()) : nullptr;
    if (hit) {
      pressed_ = hit->gameObject();
      Send(hit->gameObject(), "OnMouseDown", &Component::OnMouseDown);
    }
    return;
  }
  GameObject* go = pressed_.get();
  if (!go) return;
  if (input->PrimaryReleased()) {
    pressed_ = nullptr;
    Send(go, "OnMouseUp", &Component::OnMouseUp);
  } else if (input->PrimaryHeld()) {
    Send(go, "OnMouseDrag", &Component::OnMouseDrag);
  } else {
    pressed_ = nullptr;  // the pointer went away without a release we saw
  }
}

}  // namespace hv
