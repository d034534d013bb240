#pragma once
// Analytics: the start-up of the analytics service and the paid-impression
// event. The placement record, the custom event and the game-event vocabulary
// assemble their data and send nothing.

#include <map>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "engine/core/World.h"
#include "engine/platform/AdvertisingSdk.h"
#include "engine/platform/Services.h"
#include "services/ads/AdRecords.h"

namespace hv {

/// Analytics start-up.
class FirebaseManager {
 public:
  /// Analytics may be used (its dependencies were confirmed).
  static bool hasInitialized;
  /// Checks the service's dependencies; when they are there, turns collection on (main thread).
  static void Initialize(World& world);
};

/// The one event that leaves the device, and the hooks that assemble others.
class AnalyticsManager {
 public:
  /// Placement of the last interstitial or rewarded request.
  static std::string PlacementName;

  /// The "ad_impression" event with its seven parameters (nothing before analytics is up).
  static void ReportRevenue_Admob(World& world, const AdValue& value,
                                  const AdImpressionData& impression);
  /// The seven parameters, in order (exposed for the adapter's logs and for tests).
  static std::vector<AnalyticsParameter> RevenueParameters(const AdValue& value,
                                                           const AdImpressionData& impression);
  /// Builds {format name: placement} and drops it; returns the text it built.
  static std::string ReportPlacementEvent(const std::string& network, AdFormat format);
  /// A device report; with data, an empty action goes through the main-thread queue.
  static void ReportCustomEvent(const std::string& type,
                                const std::vector<std::pair<std::string, std::string>>& data);

 private:
  static std::ostringstream builder_;
};

/// A nested key-value map whose innermost value is text.
struct EventMap {
  std::map<std::string, std::variant<std::string, EventMap>> entries;
  std::string ToJson() const;
};

/// The game-event vocabulary (tutorial and level progress); the maps are built and dropped.
class CustomGameEvents : public Component {
 public:
  static CustomGameEvents* instance;
  std::string Level_Complete = "Level_Completed";
  std::string Level_Fail = "Level_Failed";
  std::string Level_Exit = "Level_Exit";
  std::string Level_Pause = "Level_Paused";
  std::string Level_Start = "Level_Start";
  std::string Level_Restart = "Level_Restart";
  std::string Back_To_Home = "Back_To_Home";
  std::string Main_MEnu = "StoryMode";
  std::string Tutorial = "Tutorial";
  std::string start = "Start";
  std::string End = "End";
  std::string Level = "Level_";
  std::string GameName = "Lantern Duel Game";

  void Awake() override;
  void OnEnable() override;
  ~CustomGameEvents() override;

  EventMap TutorialStart();
  EventMap TutorialEnd();
  EventMap VSMode(const std::string& EnemyName);
  EventMap levelStart(int levelNumber);
  EventMap levelPaused(int levelNumber);
  EventMap levelCompleted(int levelNumber);
  EventMap levelFailed(int levelNumber);
  EventMap levelExit(int levelNumber);
  EventMap levelRestart(int levelNumber);

  // Bindable forms for buttons and animation events: each assembles its event and writes it to
  // the log as JSON ("Game event: ..."); nothing leaves the device.
  void LogTutorialStart();
  void LogTutorialEnd();
  void LogVSMode(const std::string& EnemyName);
  void LogLevelStart(int levelNumber);
  void LogLevelPaused(int levelNumber);
  void LogLevelCompleted(int levelNumber);
  void LogLevelFailed(int levelNumber);
  void LogLevelExit(int levelNumber);
  void LogLevelRestart(int levelNumber);

  static EventMap FirstTier(const std::string& firstParent, const std::string& value);
  static EventMap SecondTier(const std::string& firstParent, const std::string& secondParent,
                             const std::string& value);
  static EventMap ThirdTier(const std::string& a, const std::string& b, const std::string& c,
                            const std::string& value);
  static EventMap FourthTier(const std::string& a, const std::string& b, const std::string& c,
                             const std::string& d, const std::string& value);
};

}  // namespace hv
