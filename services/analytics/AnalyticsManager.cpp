/*
 * Turns analytics collection on, reports paid advert impressions, and builds nested game events
 * that are written to the log as JSON. Start-up sets one process-wide flag once the service's
 * dependencies are confirmed, and revenue reports are dropped until then. A revenue report also
 * reads the shared placement text, so that text has to be set before the impression is reported.
 * Game events take a separate path: a level or tutorial method nests its strings through the tier
 * helpers, and a logging twin prints the result without consulting the flag.
 */
#include "services/analytics/AnalyticsManager.h"

#include <algorithm>
#include <cctype>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/platform/ThreadDispatcher.h"

namespace hv {

bool FirebaseManager::hasInitialized = false;
std::string AnalyticsManager::PlacementName;
std::ostringstream AnalyticsManager::builder_;
CustomGameEvents* CustomGameEvents::instance = nullptr;

// Clears the flag first, so a repeated call stops revenue reports until the dependencies are
// confirmed again. With no service, or a negative answer, the flag stays false.
void FirebaseManager::Initialize(World& world) {
  hasInitialized = false;
  AnalyticsSdk* sdk = world.Get<AnalyticsSdk>();
  if (!sdk) {
    Log("Analytics: no analytics service");
    return;
  }
  // The serial is taken now and compared when the queued action runs, so an answer that arrives
  // after the serial has changed is dropped before any service is looked up.
  uint64_t serial = ThreadDispatcher::SerialOf(world);
  sdk->CheckAndFixDependencies([&world, serial](bool available) {
    ThreadDispatcher::Enqueue([&world, serial, available] {
      if (ThreadDispatcher::SerialOf(world) != serial) return;
      if (!available) {
        Log("Analytics: dependencies are not available; analytics stays off");
        return;
      }
      // Looked up again because this action runs later than the check above; the earlier pointer
      // is not carried across the queue.
      AnalyticsSdk* s = world.Get<AnalyticsSdk>();
      if (!s) return;
      Log("Enabling data collection.");
      s->SetUserProperty("allow_personalized_ads", "false");
      s->SetAnalyticsCollectionEnabled(true);
      // Set last, so no revenue event passes the gate before the user property and the collection
      // switch have been applied.
      hasInitialized = true;
    });
  });
}

std::vector<AnalyticsParameter> AnalyticsManager::RevenueParameters(
    const AdValue& value, const AdImpressionData& impression) {
  const std::string format = AdFormatName(impression.Format);
  std::vector<AnalyticsParameter> p;
  p.push_back({"ad_platform", std::string("Admob")});
  p.push_back({"ad_source", std::string("Simple Admob")});
  // Index 1 and unit "abc" give the format name followed by "(1)_abc".
  p.push_back(
      {"ad_unit_name", format + "(" + std::to_string(impression.Index) + ")_" + impression.AdUnit});
  p.push_back({"ad_format", "Admob_" + format});
  // Single precision, as the service's own revenue figures are.
  float revenue = static_cast<float>(value.valueMicros) / 1000000.0f;
  // Widening to double keeps the single-precision rounding: 1230000 micros become about
  // 1.23000002, not exactly 1.23.
  p.push_back({"value", static_cast<double>(revenue)});
  p.push_back({"currency", value.currencyCode});
  // Both branches add one parameter, which keeps the total at seven for every format. The
  // placement is whatever the shared text holds at this moment, as the impression carries none of
  // its own.
  if (impression.Format == AdFormat::Interstitial || impression.Format == AdFormat::Rewarded) {
    std::string lower = PlacementName;
    // The lambda takes unsigned char because tolower is undefined for negative values, which a
    // plain char can hold for non-ASCII bytes.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    p.push_back({"ad_placement", lower});
  } else {
    p.push_back({"no_placement", std::string("nothing")});
  }
  return p;
}

void AnalyticsManager::ReportRevenue_Admob(World& world, const AdValue& value,
                                           const AdImpressionData& impression) {
  if (!FirebaseManager::hasInitialized) return;
  // The flag is static and not tied to one world, so the service is still checked for in the world
  // passed in.
  AnalyticsSdk* sdk = world.Get<AnalyticsSdk>();
  if (!sdk) return;
  sdk->LogEvent("ad_impression", RevenueParameters(value, impression));
}

std::string AnalyticsManager::ReportPlacementEvent(const std::string& network, AdFormat format) {
  (void)network;
  // The stream is shared between calls: str("") drops the previous text, while clear() only resets
  // the error flags. Without the first, results would pile up.
  builder_.str("");
  builder_.clear();
  nlohmann::json j;
  j[AdFormatName(format)] = PlacementName;
  builder_ << j.dump();
  return builder_.str();
}

void AnalyticsManager::ReportCustomEvent(
    const std::string& type, const std::vector<std::pair<std::string, std::string>>& data) {
  (void)type;
  if (data.empty()) return;
  ThreadDispatcher::Enqueue([] {});
}

// ---------------------------------------------------------------- game events

std::string EventMap::ToJson() const {
  // Held in a std::function so that the lambda can call itself for nested maps; the capture by
  // reference is fine because it is used only within this call.
  std::function<nlohmann::json(const EventMap&)> conv = [&](const EventMap& m) {
    // Starts as an object so that an empty map prints as {} rather than null.
    nlohmann::json j = nlohmann::json::object();
    for (const auto& [k, v] : m.entries) {
      if (const auto* s = std::get_if<std::string>(&v))
        j[k] = *s;
      else
        j[k] = conv(std::get<EventMap>(v));
    }
    return j;
  };
  return conv(*this).dump();
}

EventMap CustomGameEvents::FirstTier(const std::string& firstParent, const std::string& value) {
  EventMap m;
  m.entries[firstParent] = value;
  return m;
}

EventMap CustomGameEvents::SecondTier(const std::string& firstParent,
                                      const std::string& secondParent, const std::string& value) {
  EventMap m;
  m.entries[firstParent] = FirstTier(secondParent, value);
  return m;
}

EventMap CustomGameEvents::ThirdTier(const std::string& a, const std::string& b,
                                     const std::string& c, const std::string& value) {
  EventMap m;
  m.entries[a] = SecondTier(b, c, value);
  return m;
}

// Each tier wraps the one below it, so a, b, c, d and value v print as
// {"a":{"b":{"c":{"d":"v"}}}}.
EventMap CustomGameEvents::FourthTier(const std::string& a, const std::string& b,
                                      const std::string& c, const std::string& d,
                                      const std::string& value) {
  EventMap m;
  m.entries[a] = ThirdTier(b, c, d, value);
  return m;
}

EventMap CustomGameEvents::TutorialStart() {
  return FirstTier(Tutorial, start);
}
EventMap CustomGameEvents::TutorialEnd() {
  return FirstTier(Tutorial, End);
}
EventMap CustomGameEvents::VSMode(const std::string& EnemyName) {
  return FirstTier("VSMode", "Play_" + EnemyName);
}
// With the default strings, level 3 gives {"StoryMode":{"Level_3":"Start"}}; the other level
// events differ only in the innermost text.
EventMap CustomGameEvents::levelStart(int n) {
  return SecondTier(Main_MEnu, Level + std::to_string(n), start);
}
EventMap CustomGameEvents::levelPaused(int n) {
  return SecondTier(Main_MEnu, Level + std::to_string(n), Level_Pause);
}
EventMap CustomGameEvents::levelCompleted(int n) {
  return SecondTier(Main_MEnu, Level + std::to_string(n), Level_Complete);
}
EventMap CustomGameEvents::levelFailed(int n) {
  return SecondTier(Main_MEnu, Level + std::to_string(n), Level_Fail);
}
EventMap CustomGameEvents::levelExit(int n) {
  return SecondTier(Main_MEnu, Level + std::to_string(n), Level_Exit);
}
EventMap CustomGameEvents::levelRestart(int n) {
  return SecondTier(Main_MEnu, Level + std::to_string(n), Level_Restart);
}

namespace {
void LogGameEvent(const EventMap& m) {
  Log("Game event: " + m.ToJson());
}
}  // namespace

void CustomGameEvents::LogTutorialStart() {
  LogGameEvent(TutorialStart());
}
void CustomGameEvents::LogTutorialEnd() {
  LogGameEvent(TutorialEnd());
}
void CustomGameEvents::LogVSMode(const std::string& EnemyName) {
  LogGameEvent(VSMode(EnemyName));
}
void CustomGameEvents::LogLevelStart(int n) {
  LogGameEvent(levelStart(n));
}
void CustomGameEvents::LogLevelPaused(int n) {
  LogGameEvent(levelPaused(n));
}
void CustomGameEvents::LogLevelCompleted(int n) {
  LogGameEvent(levelCompleted(n));
}
void CustomGameEvents::LogLevelFailed(int n) {
  LogGameEvent(levelFailed(n));
}
void CustomGameEvents::LogLevelExit(int n) {
  LogGameEvent(levelExit(n));
}
void CustomGameEvents::LogLevelRestart(int n) {
  LogGameEvent(levelRestart(n));
}

// The latest component to awake takes over the shared pointer.
void CustomGameEvents::Awake() {
  instance = this;
}

// Marks the root object rather than this one, so the whole hierarchy above the component is kept
// across scene loads.
void CustomGameEvents::OnEnable() {
  world().DontDestroyOnLoad(transform()->root()->gameObject());
}

CustomGameEvents::~CustomGameEvents() {
  // An older component that goes away must not clear the pointer once a newer one has taken it.
  if (instance == this) instance = nullptr;
}

HV_REGISTER_COMPONENT(CustomGameEvents) {
  r.Field("Level_Complete", &CustomGameEvents::Level_Complete);
  r.Field("Level_Fail", &CustomGameEvents::Level_Fail);
  r.Field("Level_Exit", &CustomGameEvents::Level_Exit);
  r.Field("Level_Pause", &CustomGameEvents::Level_Pause);
  r.Field("Level_Start", &CustomGameEvents::Level_Start);
  r.Field("Level_Restart", &CustomGameEvents::Level_Restart);
  r.Field("Back_To_Home", &CustomGameEvents::Back_To_Home);
  r.Field("Main_MEnu", &CustomGameEvents::Main_MEnu);
  r.Field("Tutorial", &CustomGameEvents::Tutorial);
  r.Field("start", &CustomGameEvents::start);
  r.Field("End", &CustomGameEvents::End);
  r.Field("Level", &CustomGameEvents::Level);
  r.Field("GameName", &CustomGameEvents::GameName);
  // The operations carry the names of the map-building methods but are bound to the logging twins,
  // which return nothing.
  r.Op("TutorialStart", &CustomGameEvents::LogTutorialStart);
  r.Op("TutorialEnd", &CustomGameEvents::LogTutorialEnd);
  r.Op("VSMode", &CustomGameEvents::LogVSMode);
  r.Op("levelStart", &CustomGameEvents::LogLevelStart);
  r.Op("levelPaused", &CustomGameEvents::LogLevelPaused);
  r.Op("levelCompleted", &CustomGameEvents::LogLevelCompleted);
  r.Op("levelFailed", &CustomGameEvents::LogLevelFailed);
  r.Op("levelExit", &CustomGameEvents::LogLevelExit);
  r.Op("levelRestart", &CustomGameEvents::LogLevelRestart);
}

}  // namespace hv
