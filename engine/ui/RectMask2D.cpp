/*
 * Tests screen points against a clipping rectangle by converting them into that rectangle's local
 * units; with no rectangle, or when the conversion fails, the point counts as outside.
 */
#include "engine/ui/RectMask2D.h"

#include "engine/core/Registry.h"
#include "engine/ui/UiGeometry.h"

namespace hv {

HV_REGISTER_COMPONENT(RectMask2D) {
  r.Check([](const RectMask2D& m) -> std::string {
    if (!m.gameObject()->rectTransform()) return "rect: a mask needs a \"rect\" on its object";
    return {};
  });
}

bool RectMask2D::Contains(Vector2 screen, const Camera* cam) const {
  RectTransform* rt = gameObject()->rectTransform();
  Vector2 local;
  return rt && ScreenToLocalPoint(rt, cam, screen, local) && rt->rect().Contains(local);
}

}  // namespace hv
