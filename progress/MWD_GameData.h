#pragma once
// The one reader and writer of the achievement keys in the preference store: a
// progress total per achievement key, an unlock flag (key + "unlock") and a claim
// flag ("is" + display name, built by the caller).

#include <string>

#include "engine/core/World.h"

namespace hv {

class PreferenceStore;

/// Run-wide numbers of the progress screens; never stored.
class MWD_GlobalConstant {
 public:
  /// The badge number: complete achievements whose reward has not been claimed.
  static int notificationCount;
};

/// Stored achievement data, reached through Instance.
class MWD_GameData : public Component {
 public:
  /// The first game-data object created, or nullptr.
  static MWD_GameData* Instance;
  /// Instance; throws std::runtime_error when no game-data object exists yet.
  static MWD_GameData& Require();

  ~MWD_GameData() override;
  void Awake() override;

  /// The float stored under name, 0 when absent.
  float GetAchievementProgressData(const std::string& name) const;
  /// Stores a float total under name.
  void SetAchievementProgressData(const std::string& name, float prograss);
  /// True when the int under name is 1 (a claim key: "is" + display name).
  bool GetAchievemenClaim(const std::string& name) const;
  /// Stores 1 or 0 under name.
  void SetAchievemenClaim(const std::string& name, bool value);
  /// True when the int under name + "unlock" is 1.
  bool GetAchievemenIsUnlock(const std::string& name) const;
  /// Stores 1 or 0 under name + "unlock".
  void SetAchievemenIsUnlock(const std::string& name, bool value);

 private:
  PreferenceStore& Store() const;
};

}  // namespace hv
