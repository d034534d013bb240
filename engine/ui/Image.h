#pragma once
// A sprite drawn over its rectangle, optionally only partly (fill bars, radial timers).

#include "engine/core/Assets.h"
#include "engine/ui/Graphic.h"

namespace hv {

/// How fillAmount cuts the picture.
enum class FillMethod { Horizontal, Vertical, Radial360 };

/// A UI picture. With fillAmount below 1 only part of it is drawn, growing from fillOrigin.
class Image : public Graphic {
 public:
  /// Canvas units per sprite unit: a sprite of 100 pixels per unit shows at its pixel size.
  static constexpr float kReferencePixelsPerUnit = 100.0f;

  /// The picture; without one the rectangle is drawn in plain colour.
  SpritePtr sprite;
  FillMethod fillMethod = FillMethod::Horizontal;
  /// Where the fill starts. Horizontal: 0 left, 1 right. Vertical: 0 bottom, 1 top.
  /// Radial360: 0 bottom, 1 right, 2 top, 3 left.
  int fillOrigin = 0;
  /// Radial fills sweep clockwise from the origin when true.
  bool fillClockwise = true;
  /// Above 0, the pointer hits only where the sprite's alpha is at least this value
  /// (and only inside the filled part).
  float alphaHitTestMinimumThreshold = 0;
  /// Draws the sprite at its own proportions, as large as fits and centred in the rectangle.
  bool preserveAspect = false;
  /// A picture of the scene itself (a band of sea and sand) that goes on into the bars around the
  /// game's picture in a window of another shape; the scene's background does so without it.
  bool scenery = false;

  /// Drawn part, 0..1.
  float fillAmount() const { return fillAmount_; }
  /// Sets the drawn part, clamped to 0..1.
  void SetFillAmount(float amount);
  /// Sizes the rectangle to the sprite's native size (pixels at 100 pixels per unit).
  void SetNativeSize();
  /// Whether a point of the rectangle, in 0..1 coordinates (v = 0 at the bottom), is drawn.
  bool IsFilledAt(float u, float v) const;

  bool HitTestLocal(Vector2 local) const override;

 private:
  float fillAmount_ = 1;
};

}  // namespace hv
