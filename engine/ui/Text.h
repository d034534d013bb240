#pragma once
// A line or block of text drawn inside its rectangle.

#include <string>
#include <string_view>

#include "engine/ui/Graphic.h"

namespace hv {

/// Where text sits inside its rectangle.
enum class TextAnchor {
  UpperLeft,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight
};

/// A UI text label.
class Text : public Graphic {
 public:
  Text() { color = {0.196f, 0.196f, 0.196f, 1}; }

  /// The string shown.
  std::string text;
  /// Font size in canvas units.
  int fontSize = 14;
  TextAnchor alignment = TextAnchor::UpperLeft;
  /// Font asset name; empty = the game's default font.
  std::string font;

  /// Most bytes of text laid out and drawn; longer text is cut (at a whole character).
  static constexpr size_t kMaxLaidOut = 4096;
  /// The part of text that is drawn: all of it up to kMaxLaidOut bytes. The first time a
  /// text is cut, the log says so.
  std::string_view LaidOut() const;

 private:
  mutable size_t cutWarned_ = 0;  // size of the last text whose cut was logged
};

}  // namespace hv
