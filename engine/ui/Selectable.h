#pragma once
// Base of the controls the pointer operates (buttons, sliders).

#include "engine/core/Registry.h"
#include "engine/ui/Graphic.h"

namespace hv {

/// A control that can be switched off. A control that cannot be used (not interactable, or
/// its component disabled) is transparent to the pointer: the graphics it owns are skipped
/// by hit testing, so a press lands on whatever lies behind them, and it calls nothing.
class Selectable : public Component {
 public:
  bool interactable = true;
  /// The graphic that shows the control's state (for drawing; hit testing uses every graphic).
  Ref<Graphic> targetGraphic;

  /// Usable now: interactable, enabled and on an active object.
  bool IsInteractable() const { return interactable && isActiveAndEnabled(); }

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
