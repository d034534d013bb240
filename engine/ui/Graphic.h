#pragma once
// Base of everything drawn on a canvas (images, texts): colour, visibility and
// whether the pointer can hit it.

#include "engine/core/Registry.h"
#include "engine/core/World.h"

namespace hv {

class Canvas;

/// A UI element that draws inside its object's RectTransform.
class Graphic : public Component {
 public:
  /// Tint; its alpha is the element's opacity (not clamped, as game code steps it freely).
  Color color = Color::white();
  /// Whether the pointer can hit this element (and so block what lies behind it).
  bool raycastTarget = true;

  /// Drawn: the component is enabled. Showing or hiding switches only the drawing and
  /// hit testing, never the object's behaviour.
  bool shown() const { return enabled(); }
  /// Shows the element (enables this component).
  void Show() { SetEnabled(true); }
  /// Hides the element (disables this component).
  void Hide() { SetEnabled(false); }
  /// Opacity, the alpha of color.
  float alpha() const { return color.a; }
  /// Sets the opacity, keeping the colour.
  void SetAlpha(float a) { color.a = a; }

  /// The object's RectTransform, nullptr when the object has a plain Transform.
  RectTransform* rectTransform() const;
  /// The canvas this element belongs to (nearest enabled one above it).
  Canvas* canvas() const;

  /// Whether a point inside the rectangle (in local units) counts as a hit; the rectangle
  /// itself has already been checked. Images refine this with their alpha mask.
  virtual bool HitTestLocal(Vector2 /*local*/) const { return true; }
};

/// Makes a type a Graphic in the registry: the fields, operations and checks every graphic
/// shares are declared once, in Graphic's registration (same as r.Base<Graphic>()).
template <class T>
void RegisterGraphicFields(TypeBuilder<T>& r) {
  r.template Base<Graphic>();
}

}  // namespace hv
