#pragma once
// A notice panel (the unlock notice or the progress notice). Each time its object
// becomes active it stays up for 2 s, then hides itself and lets the updater show
// the next queued progress notice.

#include "engine/core/World.h"
#include "engine/ui/Text.h"

namespace hv {

/// A notice panel of the achievement updater.
class AchivementUnlockNotification : public Component {
 public:
  /// Seconds a panel stays up after it becomes active.
  static constexpr double kShowSeconds = 2.0;

  Ref<Text> descriptionText;
  /// Total before the addition (progress notice only).
  Ref<Text> alreadyPoints;
  /// "+" and the amount added (progress notice only).
  Ref<Text> addingPoints;

  void OnEnable() override;

 private:
  Sequence DeActiveObject();
};

}  // namespace hv
