#pragma once
// The achievements button: a badge with the number of complete, unclaimed
// achievements, and the control that slides the achievements list panel in.

#include "engine/core/World.h"
#include "engine/ui/Text.h"

namespace hv {

/// The achievements button with its badge.
class AchivementButton : public Component {
 public:
  /// The list panel's local position while it is parked above the screen.
  static constexpr Vector3 kParkedPosition{423, 2012, 0};

  /// The badge object.
  Ref<GameObject> notificationCircle;
  /// The number in the badge.
  Ref<Text> notificationCircleText;
  /// The achievements list panel that slides in.
  Ref<GameObject> content;

  void Awake() override;
  void Update() override;

  /// Hides the button and slides the list panel down to y = 0.
  void btn();
  /// Parks the list panel above the screen and shows the button at half size.
  void btnscale();
  /// True while the list panel is in view or sliding into it.
  bool listOpen() const;
  /// Adds the "BronzeFree" achievement's progress.
  void LevelUp();

 private:
  void ShowBadge();
};

}  // namespace hv
