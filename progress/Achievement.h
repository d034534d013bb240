#pragma once
// The achievement record as the list screen holds it in scene data, and the
// number format every progress label uses.

#include <string>

#include "engine/core/Assets.h"
#include "engine/core/Registry.h"

namespace hv {

/// One achievement: its key, texts, icons, reward and target total.
struct Achievement {
  /// Preference store key of the total; the name passed to AchievementUpdater::Add.
  std::string Key;
  /// Display name; "is" + Name is the claim key.
  std::string Name;
  /// Text shown under the name.
  std::string Description;
  /// Row icon while the total is below the target.
  SpritePtr IconIncomplete;
  /// Row icon once the target is reached.
  SpritePtr IconComplete;
  /// Reward shown on the row.
  int RewardPoints = 0;
  /// Total at which the achievement is complete.
  float TargetProgress = 0;
  /// Carried with the record; nothing reads it.
  bool Earned = false;
  /// Carried with the record; nothing reads it.
  float currentProgress = 0;
};

/// A total in general form with up to 7 significant digits ("50", "7.5", "1e+07").
std::string FormatProgress(float value);

/// Scene data of an Achievement: {"Key": ..., "Name": ..., "TargetProgress": ..., ...}.
template <>
struct FieldTraits<Achievement> {
  static std::string Name() { return "achievement"; }
  static LoadErrors Read(Achievement& v, const json& j, FieldContext& ctx);
  static json Write(const Achievement& v, FieldContext& ctx);
};

}  // namespace hv
