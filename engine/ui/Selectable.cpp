#include "engine/ui/Selectable.h"

#include "engine/render/Canvas.h"

namespace hv {

Selectable* Selectable::Owning(const GameObject* go) {
  for (const Transform* t = go ? go->transform() : nullptr; t; t = t->parent()) {
    GameObject* o = t->gameObject();
    if (auto* s = o->GetComponent<Selectable>()) return s;
    if (auto* c = o->GetComponent<Canvas>(); c && c->enabled()) return nullptr;
  }
  return nullptr;
}

}  // namespace hv
