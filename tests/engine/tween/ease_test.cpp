// Easing curves against the classic closed-form formulas, name parsing.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <stdexcept>
#include <string>

#include "engine/tween/Ease.h"

namespace hv {
namespace {

constexpr double kPi = 3.14159265358979323846;

// Four parabolas joined end to end. Since n equals d squared, the pieces meet: at t = 1/d the
// first gives 1, and the second gives 7.5625 * (0.5 / 2.75)^2 + 0.75 = 0.25 + 0.75 = 1.
double BounceOut(double t) {
  const double n = 7.5625, d = 2.75;
  if (t < 1 / d) return n * t * t;
  if (t < 2 / d) return n * std::pow(t - 1.5 / d, 2) + 0.75;
  if (t < 2.5 / d) return n * std::pow(t - 2.25 / d, 2) + 0.9375;
  return n * std::pow(t - 2.625 / d, 2) + 0.984375;
}

// The shift s is a quarter period, so at t = 1 the sine is -1 and the result is 1. At t = 0 a
// remainder of about -0.0005 is left, so the formula itself does not start exactly at 0.
double ElasticIn(double t, double p) {
  double s = p / 4;
  return -std::pow(2, 10 * (t - 1)) * std::sin((t - 1 - s) * 2 * kPi / p);
}

// The mirror of ElasticIn: it equals 1 - ElasticIn(1 - t, p), so here the start is exact in theory
// and the end is slightly off.
double ElasticOut(double t, double p) {
  double s = p / 4;
  return std::pow(2, -10 * t) * std::sin((t - s) * 2 * kPi / p) + 1;
}

struct CurveCase {
  const char* name;
  std::function<double(double)> formula;
};

// c3 = c1 + 1 makes the back curves reach their end: at t = 1, easeInBack gives c3 - c1 = 1. The
// in-out form uses the larger c2.
const double c1 = 1.70158, c2 = c1 * 1.525, c3 = c1 + 1;

// One row per curve; the name test below compares the row count with kEaseCount. In-out rows
// switch branch at 0.5, where both halves must meet at 0.5.
const CurveCase kCurves[] = {
    {"linear", [](double t) { return t; }},
    {"easeInQuad", [](double t) { return t * t; }},
    {"easeOutQuad", [](double t) { return t * (2 - t); }},
    {"easeInOutQuad", [](double t) { return t < 0.5 ? 2 * t * t : -1 + (4 - 2 * t) * t; }},
    {"easeInCubic", [](double t) { return t * t * t; }},
    {"easeOutCubic", [](double t) { return std::pow(t - 1, 3) + 1; }},
    {"easeInOutCubic",
     [](double t) { return t < 0.5 ? 4 * t * t * t : 1 + 4 * std::pow(t - 1, 3); }},
    {"easeInQuart", [](double t) { return std::pow(t, 4); }},
    {"easeOutQuart", [](double t) { return 1 - std::pow(t - 1, 4); }},
    {"easeInOutQuart",
     [](double t) { return t < 0.5 ? 8 * std::pow(t, 4) : 1 - 8 * std::pow(t - 1, 4); }},
    {"easeInQuint", [](double t) { return std::pow(t, 5); }},
    {"easeOutQuint", [](double t) { return 1 + std::pow(t - 1, 5); }},
    {"easeInOutQuint",
     [](double t) { return t < 0.5 ? 16 * std::pow(t, 5) : 1 + 16 * std::pow(t - 1, 5); }},
    {"easeInSine", [](double t) { return 1 - std::cos(t * kPi / 2); }},
    {"easeOutSine", [](double t) { return std::sin(t * kPi / 2); }},
    {"easeInOutSine", [](double t) { return (1 - std::cos(kPi * t)) / 2; }},
    {"easeInExpo", [](double t) { return std::pow(2, 10 * (t - 1)); }},
    {"easeOutExpo", [](double t) { return 1 - std::pow(2, -10 * t); }},
    {"easeInOutExpo",
     [](double t) {
       return t < 0.5 ? std::pow(2, 20 * t - 10) / 2 : (2 - std::pow(2, 10 - 20 * t)) / 2;
     }},
    {"easeInCirc", [](double t) { return 1 - std::sqrt(1 - t * t); }},
    {"easeOutCirc", [](double t) { return std::sqrt(1 - (t - 1) * (t - 1)); }},
    {"easeInOutCirc",
     [](double t) {
       return t < 0.5 ? (1 - std::sqrt(1 - 4 * t * t)) / 2
                      : (std::sqrt(1 - std::pow(2 * t - 2, 2)) + 1) / 2;
     }},
    {"easeInBack", [](double t) { return c3 * t * t * t - c1 * t * t; }},
    {"easeOutBack", [](double t) { return 1 + c3 * std::pow(t - 1, 3) + c1 * std::pow(t - 1, 2); }},
    {"easeInOutBack",
     [](double t) {
       // Each half works on the doubled time. At t = 0.25 the first gives 0.25 * (3.5949 * 0.5 -
       // 2.5949) / 2, about -0.0997: the curve dips below its start.
       return t < 0.5 ? std::pow(2 * t, 2) * ((c2 + 1) * 2 * t - c2) / 2
                      : (std::pow(2 * t - 2, 2) * ((c2 + 1) * (2 * t - 2) + c2) + 2) / 2;
     }},
    {"easeInElastic", [](double t) { return ElasticIn(t, 0.3); }},
    {"easeOutElastic", [](double t) { return ElasticOut(t, 0.3); }},
    {"easeInOutElastic",
     [](double t) {
       // u runs from 0 to 2, one unit per half, and the period is 0.45 instead of the 0.3 used
       // above. At u = 1 the second branch gives -0.5 + 1 = 0.5.
       double u = 2 * t, p = 0.45, s = p / 4;
       if (u < 1) return -0.5 * std::pow(2, 10 * (u - 1)) * std::sin((u - 1 - s) * 2 * kPi / p);
       return 0.5 * std::pow(2, -10 * (u - 1)) * std::sin((u - 1 - s) * 2 * kPi / p) + 1;
     }},
    {"easeInBounce", [](double t) { return 1 - BounceOut(1 - t); }},
    {"easeOutBounce", [](double t) { return BounceOut(t); }},
    {"easeInOutBounce",
     [](double t) {
       // At t = 0.25 this is (1 - BounceOut(0.5)) / 2 = (1 - 0.765625) / 2, about 0.117.
       return t < 0.5 ? (1 - BounceOut(1 - 2 * t)) / 2 : (1 + BounceOut(2 * t - 1)) / 2;
     }},
};

TEST(TweenEase, CurvesMatchTheirFormulas) {
  for (const CurveCase& c : kCurves) {
    SCOPED_TRACE(c.name);
    Ease ease = ParseEase(c.name);
    // The samples leave out 0 and 1, where some formulas miss the exact end by more than the
    // tolerance; 0.5 tests the seam of the in-out curves.
    for (double t : {0.1, 0.25, 0.4, 0.5, 0.6, 0.75, 0.9})
      EXPECT_NEAR(Evaluate(ease, static_cast<float>(t)), c.formula(t), 2e-4) << "t=" << t;
  }
}

TEST(TweenEase, EveryCurveStartsAndEndsExactly) {
  for (int i = 0; i < kEaseCount; ++i) {
    Ease ease = static_cast<Ease>(i);
    SCOPED_TRACE(std::string(EaseName(ease)));
    // Exact comparison on purpose: a tween must land on its target without a remainder, even with
    // the elastic curves. Times outside 0 to 1 give the nearest end value.
    EXPECT_EQ(Evaluate(ease, 0.0f), 0.0f);
    EXPECT_EQ(Evaluate(ease, 1.0f), 1.0f);
    EXPECT_EQ(Evaluate(ease, -0.5f), 0.0f);
    EXPECT_EQ(Evaluate(ease, 1.5f), 1.0f);
  }
}

TEST(TweenEase, NamesRoundTripAndUnknownNamesFail) {
  // A curve added to the enum count without a row in kCurves fails here, so no curve goes without
  // a reference formula.
  EXPECT_EQ(std::size(kCurves), static_cast<size_t>(kEaseCount));
  for (int i = 0; i < kEaseCount; ++i) {
    Ease ease = static_cast<Ease>(i);
    EXPECT_EQ(ParseEase(EaseName(ease)), ease);
  }
  EXPECT_EQ(ParseEase("easeOutBack"), Ease::OutBack);
  // Matching is exact, including case. FindEase reports a miss as an empty optional, while
  // ParseEase throws for the same name.
  for (const char* bad : {"", "EaseOutBack", "easeOutBackk", "outBack", "easeoutback", "Linear"}) {
    EXPECT_FALSE(FindEase(bad).has_value()) << bad;
    EXPECT_THROW(ParseEase(bad), std::invalid_argument) << bad;
  }
}

}  // namespace
}  // namespace hv
