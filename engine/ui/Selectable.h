#pragma once
// Base of the controls the pointer operates (buttons, sliders).

#include "engine/core/Registry.h"
#include "engine/ui/Graphic.h"

namespace hv {

/// A control that can be switched off. A control that cannot be used (not interactable, or
/// its component disabled) is transparent to the pointer: the graphics it owns are skipped
/// by hit testing, so a press lands on whatever lies behind them, and it calls nothing. It
/// also looks so: its state graphic is drawn tinted with disabledColor.
class Selectable : public Component {
 public:
  bool interactable = true;
  /// The graphic that shows the control's state (for drawing; hit testing uses every graphic);
  /// none = the graphic on the control's own object.
  Ref<Graphic> targetGraphic;
  /// Multiplies the state graphic's colour while the control cannot be used: greyed and faded.
  Color disabledColor{0.7f, 0.7f, 0.7f, 0.5f};

  /// Usable now: interactable, enabled and on an active object.
  bool IsInteractable() const { return interactable && isActiveAndEnabled(); }
  /// The colour a graphic of this control is drawn in: its own, tinted while the control
  /// cannot be used when it is the state graphic.
  Color DrawColor(const Graphic* graphic) const;

  /// The nearest Selectable on the object or its parents, stopping at the object with the
  /// canvas the object belongs to (inclusive); nullptr when there is none.
  static Selectable* Owning(const GameObject* go);
};

/// Makes a type a Selectable in the registry (same as r.Base<Selectable>()); the shared fields
/// are declared once, in Selectable's registration.
template <class T>
void RegisterSelectableFields(TypeBuilder<T>& r) {
  r.template Base<Selectable>();
}

}  // namespace hv
