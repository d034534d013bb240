#pragma once
// The achievement updater as its callers see it. Achievements are not built
// yet: no updater object exists, Instance stays empty, and callers skip their
// reports, as every caller of a singleton does while its instance does not exist.

#include <string>

#include "engine/core/World.h"

namespace hv {

/// Adds progress to achievements by key.
class AchievementUpdater : public Component {
 public:
  /// The live updater, or nullptr.
  static AchievementUpdater* Instance;
  ~AchievementUpdater() override;
  /// Adds progress to the achievement with this key.
  void Add(const std::string& name, int progress);
};

}  // namespace hv
