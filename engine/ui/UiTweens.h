#pragma once
// Tweens of UI images: fill amount (progress bars) and alpha fades, on the tween
// module's generic value tween. They are keyed to the graphic, so cancelling the
// object's tweens stops them and destroying the graphic drops them.

#include "engine/tween/Tween.h"

namespace hv {

class Graphic;
class Image;

/// Tweens an image's fill amount from its current value to `to` (kept within 0..1).
Tween TweenFill(Image* image, float to, float duration);
/// Fades a graphic's alpha from its current value to `to`, keeping its colour.
Tween TweenAlpha(Graphic* graphic, float to, float duration);

}  // namespace hv
