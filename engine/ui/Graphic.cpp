/*
 * Registers what drawn UI elements share and finds an element's rectangle and canvas through its
 * object on each call, so a change on the object shows at once.
 */
#include "engine/ui/Graphic.h"

#include "engine/render/Canvas.h"

namespace hv {

HV_REGISTER_COMPONENT(Graphic) {
  r.Abstract();
  r.Field("color", &Graphic::color);
  r.Field("raycastTarget", &Graphic::raycastTarget);
  r.Op("Show", &Graphic::Show);
  r.Op("Hide", &Graphic::Hide);
  r.Check([](const Graphic& g) -> std::string {
    if (!g.rectTransform()) return "rect: a UI element needs a \"rect\" on its object";
    return {};
  });
}

RectTransform* Graphic::rectTransform() const {
  return gameObject()->rectTransform();
}

Canvas* Graphic::canvas() const {
  return Canvas::Of(gameObject());
}

}  // namespace hv
