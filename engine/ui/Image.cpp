/*
 * Holds the fill and hit-test arithmetic of a UI picture. SetFillAmount keeps the amount within
 * 0..1, IsFilledAt decides from it which points of the rectangle are drawn, and HitTestLocal asks
 * IsFilledAt before it looks at the sprite's alpha.
 */
#include "engine/ui/Image.h"

#include <cmath>

#include "engine/core/Log.h"

HV_ENUM(hv::FillMethod, {hv::FillMethod::Horizontal, "Horizontal"},
        {hv::FillMethod::Vertical, "Vertical"}, {hv::FillMethod::Radial360, "Radial360"});

namespace hv {

HV_REGISTER_COMPONENT(Image) {
  r.Base<Graphic>();
  r.Field("sprite", &Image::sprite);
  r.Property<float>(
      "fillAmount", [](const Image& i) { return i.fillAmount(); },
      [](Image& i, float v) { i.SetFillAmount(v); });
  r.Field("fillMethod", &Image::fillMethod);
  r.Field("fillOrigin", &Image::fillOrigin);
  r.Field("fillClockwise", &Image::fillClockwise);
  r.Field("alphaHitTestMinimumThreshold", &Image::alphaHitTestMinimumThreshold);
  r.Field("preserveAspect", &Image::preserveAspect);
  r.Field("scenery", &Image::scenery);
  r.Op("SetNativeSize", &Image::SetNativeSize);
  r.Check([](const Image& i) -> std::string {
    // A radial fill can start from four sides, a straight one from two ends, so origin 2 passes
    // for Radial360 but is rejected for Horizontal.
    int origins = i.fillMethod == FillMethod::Radial360 ? 4 : 2;
    if (i.fillOrigin < 0 || i.fillOrigin >= origins)
      return "fillOrigin: must be 0.." + std::to_string(origins - 1) + " for this fill method";
    return {};
  });
}

void Image::SetFillAmount(float amount) {
  // NaN would make every fill test false and stick; treat it as empty.
  fillAmount_ = std::isnan(amount) ? 0.0f : Mathf::Clamp01(amount);
}

void Image::SetNativeSize() {
  RectTransform* rt = rectTransform();
  if (!rt) return;
  if (!sprite) {
    LogWarning("Image.SetNativeSize on '" + gameObject()->Path() + "': no sprite");
    return;
  }
  // A sprite of 200 by 100 pixels at 50 pixels per unit gets scale 100 / 50 = 2 and so 400 by 200;
  // a density of zero or less counts as 100.
  float scale = kReferencePixelsPerUnit / (sprite->pixelsPerUnit > 0 ? sprite->pixelsPerUnit : 100);
  rt->sizeDelta = {sprite->width * scale, sprite->height * scale};
}

bool Image::IsFilledAt(float u, float v) const {
  // Settled first because the strict comparisons below would leave the far edge, u = 1, out of a
  // full picture.
  if (fillAmount_ >= 1) return true;
  if (fillAmount_ <= 0) return false;
  switch (fillMethod) {
    case FillMethod::Horizontal:
      return (fillOrigin == 1 ? 1 - u : u) < fillAmount_;
    case FillMethod::Vertical:
      return (fillOrigin == 1 ? 1 - v : v) < fillAmount_;
    case FillMethod::Radial360: {
      float dx = u - 0.5f, dy = v - 0.5f;
      if (dx == 0 && dy == 0) return true;
      // Angle of the point measured counter-clockwise from the origin's direction.
      static constexpr float kStart[4] = {-90, 0, 90, 180};  // bottom, right, top, left
      // With origin 0 and a clockwise sweep, the middle of the right side has angle 0, becomes 90,
      // is negated to -90 and wraps to 270, so it is drawn once the fill exceeds 0.75.
      float deg = std::atan2(dy, dx) * kRad2Deg - kStart[fillOrigin & 3];
      if (fillClockwise) deg = -deg;
      deg = std::fmod(deg, 360.0f);
      if (deg < 0) deg += 360;
      return deg / 360.0f < fillAmount_;
    }
  }
  return true;
}

bool Image::HitTestLocal(Vector2 local) const {
  if (alphaHitTestMinimumThreshold <= 0) return true;
  RectTransform* rt = rectTransform();
  Rect r = rt->rect();
  if (r.width <= 0 || r.height <= 0) return false;
  // Keep the rectangle's own edges on the sprite's outermost pixels.
  float u = Mathf::Clamp((local.x - r.x) / r.width, 1e-6f, 1 - 1e-6f);
  float v = Mathf::Clamp((local.y - r.y) / r.height, 1e-6f, 1 - 1e-6f);
  if (!IsFilledAt(u, v)) return false;
  float a = sprite ? sprite->AlphaAt(u, v) : 1.0f;
  return a >= alphaHitTestMinimumThreshold;
}

}  // namespace hv
