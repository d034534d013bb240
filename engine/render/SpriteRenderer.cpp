/*
 * Registers the sprite fields for scene data and computes the sprite's world rectangle from its
 * pixel size and the object's scale.
 */
#include "engine/render/SpriteRenderer.h"

#include <cmath>

#include "engine/core/Registry.h"

namespace hv {

HV_REGISTER_COMPONENT(SpriteRenderer) {
  r.Field("sprite", &SpriteRenderer::sprite);
  r.Field("color", &SpriteRenderer::color);
  r.Field("sortingOrder", &SpriteRenderer::sortingOrder);
  r.Field("flipX", &SpriteRenderer::flipX);
  r.Field("flipY", &SpriteRenderer::flipY);
}

Rect SpriteRenderer::bounds() const {
  Vector3 p = transform()->position();
  Vector3 s = transform()->lossyScale();
  // 200 pixels at 100 per unit and scale -1.5 give a width of 3.
  float w = sprite ? sprite->width / sprite->pixelsPerUnit : 0;
  float h = sprite ? sprite->height / sprite->pixelsPerUnit : 0;
  w *= std::fabs(s.x);
  h *= std::fabs(s.y);
  return {p.x - w / 2, p.y - h / 2, w, h};
}

}  // namespace hv
