#pragma once
// A line or block of text drawn inside its rectangle.

#include <string>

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
};

}  // namespace hv
