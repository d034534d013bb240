/*
 * Maps each easing curve to its standard name and back, and computes eased progress by handing the
 * time to the matching Tweeny curve. The name table is indexed by the enum's value, so lookups in
 * both directions depend on the table and the enum sharing one order. Evaluate pins both ends
 * itself and leaves only the values in between to Tweeny. Nothing here holds state, so the calls
 * can come in any order.
 */
#include "engine/tween/Ease.h"

#include <tweeny/easing.h>

#include <array>
#include <stdexcept>
#include <string>

namespace hv {
namespace {

// Entry i names the Ease whose value is i: easeOutBack stands at index 23, as OutBack does in the
// enum. A new curve needs its name at the same position, or every later name shifts.
constexpr std::array<std::string_view, kEaseCount> kNames = {
    "linear",          "easeInQuad",     "easeOutQuad",      "easeInOutQuad", "easeInCubic",
    "easeOutCubic",    "easeInOutCubic", "easeInQuart",      "easeOutQuart",  "easeInOutQuart",
    "easeInQuint",     "easeOutQuint",   "easeInOutQuint",   "easeInSine",    "easeOutSine",
    "easeInOutSine",   "easeInExpo",     "easeOutExpo",      "easeInOutExpo", "easeInCirc",
    "easeOutCirc",     "easeInOutCirc",  "easeInBack",       "easeOutBack",   "easeInOutBack",
    "easeInElastic",   "easeOutElastic", "easeInOutElastic", "easeInBounce",  "easeOutBounce",
    "easeInOutBounce",
};

// Runs a curve from 0 to 1, so the result is a progress factor that callers can scale to any
// range.
template <class Curve>
float Run(const Curve& curve, float t) {
  return curve.run(t, 0.0f, 1.0f);
}

}  // namespace

std::string_view EaseName(Ease ease) {
  // at() throws std::out_of_range for a value cast from outside the enum.
  return kNames.at(static_cast<size_t>(ease));
}

std::optional<Ease> FindEase(std::string_view name) {
  // Compares whole names, case included: "easeoutback" is not found.
  for (size_t i = 0; i < kNames.size(); ++i)
    if (kNames[i] == name) return static_cast<Ease>(i);
  return std::nullopt;
}

Ease ParseEase(std::string_view name) {
  if (auto ease = FindEase(name)) return *ease;
  throw std::invalid_argument("unknown easing curve '" + std::string(name) + "'");
}

float Evaluate(Ease ease, float t) {
  // Tweeny's exponential and elastic curves miss 0 and 1 by a little at the
  // ends; a tween must start and land exactly.
  if (t <= 0.0f) return 0.0f;
  if (t >= 1.0f) return 1.0f;
  using E = tweeny::easing;
  switch (ease) {
    case Ease::Linear:
      return Run(E::linear, t);
    case Ease::InQuad:
      return Run(E::quadraticIn, t);
    case Ease::OutQuad:
      return Run(E::quadraticOut, t);
    case Ease::InOutQuad:
      return Run(E::quadraticInOut, t);
    case Ease::InCubic:
      return Run(E::cubicIn, t);
    case Ease::OutCubic:
      return Run(E::cubicOut, t);
    case Ease::InOutCubic:
      return Run(E::cubicInOut, t);
    case Ease::InQuart:
      return Run(E::quarticIn, t);
    case Ease::OutQuart:
      return Run(E::quarticOut, t);
    case Ease::InOutQuart:
      return Run(E::quarticInOut, t);
    case Ease::InQuint:
      return Run(E::quinticIn, t);
    case Ease::OutQuint:
      return Run(E::quinticOut, t);
    case Ease::InOutQuint:
      return Run(E::quinticInOut, t);
    case Ease::InSine:
      return Run(E::sinusoidalIn, t);
    case Ease::OutSine:
      return Run(E::sinusoidalOut, t);
    case Ease::InOutSine:
      return Run(E::sinusoidalInOut, t);
    case Ease::InExpo:
      return Run(E::exponentialIn, t);
    case Ease::OutExpo:
      return Run(E::exponentialOut, t);
    case Ease::InOutExpo:
      return Run(E::exponentialInOut, t);
    case Ease::InCirc:
      return Run(E::circularIn, t);
    case Ease::OutCirc:
      return Run(E::circularOut, t);
    case Ease::InOutCirc:
      return Run(E::circularInOut, t);
    case Ease::InBack:
      return Run(E::backIn, t);
    case Ease::OutBack:
      return Run(E::backOut, t);
    case Ease::InOutBack:
      return Run(E::backInOut, t);
    case Ease::InElastic:
      return Run(E::elasticIn, t);
    case Ease::OutElastic:
      return Run(E::elasticOut, t);
    case Ease::InOutElastic:
      return Run(E::elasticInOut, t);
    case Ease::InBounce:
      return Run(E::bounceIn, t);
    case Ease::OutBounce:
      return Run(E::bounceOut, t);
    case Ease::InOutBounce:
      return Run(E::bounceInOut, t);
  }
  // Reached only by a value that is no enumerator; it then behaves as linear.
  return t;
}

}  // namespace hv
