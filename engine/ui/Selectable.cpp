/*
 * Works out the colour a control's graphic is drawn in, and finds the control that a given object
 * belongs to.
 */
#include "engine/ui/Selectable.h"

#include "engine/render/Canvas.h"

namespace hv {

HV_REGISTER_COMPONENT(Selectable) {
  r.Abstract();
  r.Field("interactable", &Selectable::interactable);
  r.Field("targetGraphic", &Selectable::targetGraphic);
  r.Field("disabledColor", &Selectable::disabledColor);
}

Color Selectable::DrawColor(const Graphic* graphic) const {
  Color c = graphic->color;
  const Graphic* state = targetGraphic.get();
  bool isState = state ? state == graphic : graphic->gameObject() == gameObject();
  if (!isState || (interactable && enabled())) return c;
  return {c.r * disabledColor.r, c.g * disabledColor.g, c.b * disabledColor.b,
          c.a * disabledColor.a};
}

Selectable* Selectable::Owning(const GameObject* go) {
  for (const Transform* t = go ? go->transform() : nullptr; t; t = t->parent()) {
    GameObject* o = t->gameObject();
    if (auto* s = o->GetComponent<Selectable>()) return s;
    // Tested after the control on the same object, so a Selectable on the canvas object itself is
    // still found. A disabled canvas does not end the search.
    if (auto* c = o->GetComponent<Canvas>(); c && c->enabled()) return nullptr;
  }
  return nullptr;
}

}  // namespace hv
