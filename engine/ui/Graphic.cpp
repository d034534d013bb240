#include "engine/ui/Graphic.h"

#include "engine/render/Canvas.h"

namespace hv {

RectTransform* Graphic::rectTransform() const {
  return gameObject()->rectTransform();
}

Canvas* Graphic::canvas() const {
  return Canvas::Of(gameObject());
}

}  // namespace hv
