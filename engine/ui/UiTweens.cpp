/*
 * Hands a graphic's getter and setter to its world's tween manager, so values pass through
 * SetFillAmount or SetAlpha; the graphic must not be null, as its world is read immediately.
 */
#include "engine/ui/UiTweens.h"

#include "engine/ui/Image.h"

namespace hv {

Tween TweenFill(Image* image, float to, float duration) {
  return TweenManager::Of(image->world())
      .Value(
          image, [image] { return image->fillAmount(); },
          [image](float v) { image->SetFillAmount(v); }, to, duration);
}

Tween TweenAlpha(Graphic* graphic, float to, float duration) {
  return TweenManager::Of(graphic->world())
      .Value(
          graphic, [graphic] { return graphic->alpha(); },
          [graphic](float v) { graphic->SetAlpha(v); }, to, duration);
}

}  // namespace hv
