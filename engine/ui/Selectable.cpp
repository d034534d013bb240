/*
 * Finds the control that owns an object by walking up its parents. Each object is searched for a
 * control before its canvas is considered, and a disabled canvas does not end the walk.
 */
#include "engine/ui/Selectable.h"

#include "engine/render/Canvas.h"

namespace hv {

HV_REGISTER_COMPONENT(Selectable) {
  r.Abstract();
  r.Field("interactable", &Selectable::interactable);
  r.Field("targetGraphic", &Selectable::targetGraphic);
}

Selectable* Selectable::Owning(const GameObject* go) {
  for (const Transform* t = go ? go->transform() : nullptr; t; t = t->parent()) {
    GameObject* o = t->gameObject();
    if (auto* s = o->GetComponent<Selectable>()) return s;
    if (auto* c = o->GetComponent<Canvas>(); c && c->enabled()) return nullptr;
  }
  return nullptr;
}

}  // namespace hv
