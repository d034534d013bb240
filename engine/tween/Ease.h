#pragma once
// Easing curves by their standard names ("linear", "easeOutBack", ...), on
// Tweeny's implementations of the classic curves.

#include <optional>
#include <string_view>

namespace hv {

/// The easing curves a tween can follow.
enum class Ease {
  Linear,
  InQuad,
  OutQuad,
  InOutQuad,
  InCubic,
  OutCubic,
  InOutCubic,
  InQuart,
  OutQuart,
  InOutQuart,
  InQuint,
  OutQuint,
  InOutQuint,
  InSine,
  OutSine,
  InOutSine,
  InExpo,
  OutExpo,
  InOutExpo,
  InCirc,
  OutCirc,
  InOutCirc,
  InBack,
  OutBack,
  InOutBack,
  InElastic,
  OutElastic,
  InOutElastic,
  InBounce,
  OutBounce,
  InOutBounce,
};

/// Number of Ease values.
inline constexpr int kEaseCount = static_cast<int>(Ease::InOutBounce) + 1;

/// The curve's standard name, e.g. "easeOutBack" ("linear" for Linear).
std::string_view EaseName(Ease ease);
/// The curve of a standard name; nullopt for an unknown name.
std::optional<Ease> FindEase(std::string_view name);
/// The curve of a standard name; throws std::invalid_argument for an unknown name.
Ease ParseEase(std::string_view name);
/// Eased progress at t in [0, 1]: exactly 0 at t <= 0 and 1 at t >= 1; back and
/// elastic curves leave [0, 1] in between.
float Evaluate(Ease ease, float t);

}  // namespace hv
