#pragma once
// The achievements list screen: fills one ready-made row per achievement from
// the stored totals each time it is shown, and on its first build registers the
// keys and targets that AchievementUpdater checks totals against.

#include <string>
#include <vector>

#include "engine/core/World.h"
#include "progress/Achievement.h"
#include "progress/AchievementItem.h"

namespace hv {

/// The achievements list screen.
class AchievementManager : public Component {
 public:
  /// The achievements in row order.
  std::vector<Achievement> Achievements;
  /// Row i shows Achievements[i]; each row carries an AchievementItem.
  std::vector<Ref<GameObject>> achievementsRows;
  /// When set, every build moves the rows under it.
  Ref<GameObject> achivementContainer;
  /// The rows shown by the last build.
  std::vector<Ref<GameObject>> AchivementObjGenrated;
  /// The row being filled.
  Ref<AchievementItem> itemInfo;
  /// Set once this screen object's first build is done.
  bool getAllTargetProcess = false;

  /// Keys registered by the list builds of this run.
  static std::vector<std::string> achivementKeys;
  /// Target totals, parallel to achivementKeys.
  static std::vector<float> achivementTargetPrograss;

  void OnEnable() override;

  /// Builds the list from the stored totals.
  void InitaiteAchivement();
  /// Hides the rows of the previous build.
  void DestroyAll();
  /// Deactivates the list screen.
  void Close();
};

}  // namespace hv
