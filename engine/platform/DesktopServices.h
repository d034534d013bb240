#pragma once
// The desktop versions of the platform services, made by one engine module:
// a simulated advertising network that draws plainly labelled test adverts, a
// consent service with an in-game form, an analytics service that writes what
// it would send to analytics.jsonl, remote configuration over HTTP, an
// internet probe, toasts and the device plug-in. Each service raises its
// results on its own thread after a latency.
//
// Settings come from the --config file (JSON): "remoteConfigUrl",
// "remoteConfigTimeout", "remoteConfigConnectTimeout", "remoteConfigMaxBytes",
// "reachabilityUrl", "reachabilityInterval", "consentGeography" ("requires" or
// "not-required"). Which ad units fill comes from --ads FILE.

#include <atomic>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/World.h"
#include "engine/platform/AdvertisingSdk.h"
#include "engine/platform/ServiceWorker.h"
#include "engine/platform/Services.h"
#include "engine/platform/WebRequest.h"

namespace hv {

class Engine;

// ---------------------------------------------------------------- advertising

/// How a unit answers a request.
struct AdUnitRule {
  bool fill = true;
  int error = 3;  ///< the error code of a failed load
  std::string message = "No fill";
  double latency = -1;  ///< seconds; < 0 = the network's default
};

/// What the simulated network has on screen (main thread).
struct AdScreenState {
  struct Surface {
    bool shown = false;
    std::string unit;
    AdSize size;
    AdPosition position = AdPosition::Bottom;
  };
  Surface banner, mrec;
  bool fullScreen = false;
  FullScreenKind kind = FullScreenKind::Interstitial;
  std::string fullScreenUnit;
  double rewardRemaining = 0;  ///< seconds until a rewarded advert's reward is earned
  bool rewardEarned = false;
};

class DesktopAds : public AdvertisingSdk {
 public:
  DesktopAds(ServiceWorker& worker, int screenWidth);
  ~DesktopAds() override;

  void SetPauseOnBackground(bool pause) override;
  void SetRequestConfiguration(const RequestConfiguration& config) override;
  RequestConfiguration requestConfiguration() const override;
  void SetEventsOnMainThread(bool onMain) override;
  void Initialize(std::function<void()> onComplete) override;
  int FullWidth() const override;
  AdSize AnchoredAdaptiveSize(int width) const override;
  std::shared_ptr<BannerView> CreateBannerView(const std::string& unitId, AdSize size,
                                               AdPosition position, BannerEvents events) override;
  void Load(FullScreenKind kind, const std::string& unitId, const AdRequest& request,
            FullScreenEvents events, FullScreenLoaded loaded) override;
  int SubscribeAppState(std::function<void(AppState)> fn) override;
  void UnsubscribeAppState(int id) override;

  // ---- the simulation's controls (main thread) ----
  /// Reads {"latency": S, "paidMicros": N, "currency": "USD", "rewardSeconds": S,
  /// "units": {"UNIT": {"fill": bool, "error": N, "message": "...", "latency": S}}}.
  bool Configure(const nlohmann::json& j, std::string& error);
  void SetUnitRule(const std::string& unit, const AdUnitRule& rule);
  /// The close button of the full-screen advert on screen; false when there is none.
  bool CloseFullScreen();
  /// The application went to the background or came back.
  void NotifyAppState(AppState state);
  AdScreenState screen() const;
  /// The request configuration and extras of the most recent request.
  RequestConfiguration lastRequestConfiguration() const;
  AdRequest lastRequest() const;
  std::string lastRequestUnit() const;
  int requests() const;

  // Used by the simulation's ad objects.
  struct View;
  struct Full;

 private:
  double LatencyFor(const std::string& unit) const;
  AdUnitRule RuleFor(const std::string& unit) const;
  void NoteRequest(const std::string& unit, const AdRequest& request);
  void MaybePaid(const std::shared_ptr<View>& v);

  ServiceWorker& worker_;
  int screenWidth_;
  mutable std::mutex mutex_;
  RequestConfiguration config_;
  bool pauseOnBackground_ = false;
  bool eventsOnMain_ = true;
  double latency_ = 0.3;
  int64_t paidMicros_ = 1500;
  std::string currency_ = "USD";
  double rewardSeconds_ = 5;
  std::map<std::string, AdUnitRule> rules_;
  std::vector<std::weak_ptr<View>> views_;
  std::shared_ptr<Full> showing_;
  double rewardDue_ = 0;
  bool rewardEarned_ = false;
  std::map<int, std::function<void(AppState)>> appState_;
  int nextSub_ = 1;
  RequestConfiguration lastConfig_;
  AdRequest lastRequest_;
  std::string lastUnit_;
  int requests_ = 0;
};

// ---------------------------------------------------------------- consent

class DesktopConsent : public ConsentPlatform {
 public:
  DesktopConsent(ServiceWorker& worker, std::filesystem::path storeFile);
  void Update(const ConsentRequest& request,
              std::function<void(std::optional<std::string>)> done) override;
  ConsentStatus status() const override;
  void LoadForm(std::function<void(std::optional<std::string>)> loaded) override;
  void ShowForm(std::function<void(std::optional<std::string>)> dismissed) override;
  void Reset() override;

  // ---- controls (main thread) ----
  void SetGeography(DebugGeography g);
  /// The next update / form load fails with this message.
  void FailNextUpdate(std::string message);
  void FailNextFormLoad(std::string message);
  bool formShowing() const;
  /// The child's parent answered the form; false when no form is showing.
  bool Answer(bool agree);
  /// Whether the stored answer was agree (after an answer).
  std::optional<bool> storedAgree() const;

 private:
  void Save();

  ServiceWorker& worker_;
  std::filesystem::path file_;
  mutable std::mutex mutex_;
  ConsentStatus status_ = ConsentStatus::Unknown;
  DebugGeography geography_ = DebugGeography::NotRequired;
  std::optional<bool> stored_;  // the answer kept across launches
  std::string failUpdate_, failForm_;
  bool formLoaded_ = false;
  bool formShowing_ = false;
  std::function<void(std::optional<std::string>)> dismissed_;
};

// ---------------------------------------------------------------- analytics

class DesktopAnalytics : public AnalyticsSdk {
 public:
  DesktopAnalytics(ServiceWorker& worker, std::filesystem::path file);
  void CheckAndFixDependencies(std::function<void(bool)> done) override;
  void SetAnalyticsCollectionEnabled(bool enabled) override;
  bool collectionEnabled() const override;
  void SetUserProperty(const std::string& name, const std::string& value) override;
  void LogEvent(const std::string& name, const std::vector<AnalyticsParameter>& params) override;

  void SetDependenciesAvailable(bool available);
  /// The last event logged while collection was on, as written ("" = none).
  std::string lastEventName() const;
  std::vector<AnalyticsParameter> lastEventParams() const;
  int linesWritten() const;
  const std::filesystem::path& file() const { return file_; }

 private:
  ServiceWorker& worker_;
  std::filesystem::path file_;
  mutable std::mutex mutex_;
  std::atomic<bool> deps_{true};
  bool collection_ = false;
  std::map<std::string, std::string> userProperties_;
  std::string lastName_;
  std::vector<AnalyticsParameter> lastParams_;
  int lines_ = 0;
};

// ---------------------------------------------------------------- remote configuration

class DesktopRemoteConfig : public RemoteConfig {
 public:
  DesktopRemoteConfig(ServiceWorker& worker, WebClient& web);
  ~DesktopRemoteConfig() override;
  int SubscribeFetchCompleted(std::function<void(bool)> fn) override;
  void UnsubscribeFetchCompleted(int id) override;
  void FetchAsync() override;
  std::string GetString(const std::string& key, const std::string& fallback) const override;
  bool GetBool(const std::string& key, bool fallback) const override;

  void SetUrl(std::string url);
  const std::string& url() const { return url_; }
  WebOptions& options() { return options_; }
  int fetchesCompleted() const;

  /// Values by key from a fetched body (a JSON object; other values are kept as their JSON
  /// text); none when the body is not a JSON object.
  static std::optional<std::map<std::string, std::string>> ParseBody(const std::string& body,
                                                                     std::string& error);

  struct State;

 private:
  ServiceWorker& worker_;
  WebClient& web_;
  std::string url_;
  WebOptions options_;
  std::shared_ptr<State> state_;
};

// ---------------------------------------------------------------- reachability, toasts, device

class DesktopReachability : public Reachability {
 public:
  DesktopReachability(WebClient& web, bool offline);
  bool IsReachable() const override;
  /// Forces the answer (scripts); none = the probe's.
  void Force(std::optional<bool> value);
  void SetProbe(std::string url, double interval);
  /// Starts a probe when the last one is older than the interval (main thread, each frame).
  void Tick(double now);
  bool probing() const { return inFlight_->load(); }

 private:
  WebClient& web_;
  bool offline_;
  std::optional<bool> forced_;
  std::string url_;
  double interval_ = 10;
  double lastProbe_ = -1e9;
  std::shared_ptr<std::atomic<bool>> result_ = std::make_shared<std::atomic<bool>>(true);
  std::shared_ptr<std::atomic<bool>> inFlight_ = std::make_shared<std::atomic<bool>>(false);
};

class DesktopToasts : public Toasts {
 public:
  explicit DesktopToasts(const World& world) : world_(world) {}
  void Show(const std::string& message, bool isLong) override;
  std::string current() const override;
  /// Every toast shown, in order.
  const std::vector<std::string>& history() const { return history_; }

 private:
  const World& world_;
  std::string message_;
  double until_ = 0;
  std::vector<std::string> history_;
};

/// On desktop the share sheet is a small in-game panel: it says where the picture was saved and
/// offers to open its folder (a link, so through the grown-up check).
class DesktopShare : public ShareSheet {
 public:
  bool Share(const ShareRequest& request) override;
  bool showing() const { return showing_; }
  /// Every request the sheet accepted, in order.
  const std::vector<ShareRequest>& history() const { return history_; }
  /// The panel's buttons.
  void Close() { showing_ = false; }
  void OpenFolder();
  /// The folder of the first shared file, as a file:// link.
  static std::string FolderLink(const std::string& file);

 private:
  bool showing_ = false;
  std::vector<ShareRequest> history_;
};

class DesktopDevicePlugin : public DevicePlugin {
 public:
  std::optional<std::string> getAdvertisingId() override { return std::nullopt; }
  /// Kept, not logged again: the ads layer has written the line to the engine log already.
  void logMessage(const std::string& message) override;
  const std::string& lastMessage() const { return last_; }
  int messages() const { return count_; }

 private:
  std::string last_;
  int count_ = 0;
};

// ---------------------------------------------------------------- the module

class DesktopServices : public WorldModule {
 public:
  /// What the services take from the engine's options.
  struct Settings {
    bool headless = true;
    std::filesystem::path dataDir;  ///< where consent and analytics files go
    bool offline = false;
    std::filesystem::path configFile;  ///< --config settings file, empty when none
    std::filesystem::path adsFile;     ///< advert settings file, empty when none
  };
  DesktopServices(World& world, Settings settings);
  ~DesktopServices() override;

  static DesktopServices* Of(const World& world) { return world.Get<DesktopServices>(); }

  DesktopAds& ads() { return *ads_; }
  DesktopConsent& consent() { return *consent_; }
  DesktopAnalytics& analytics() { return *analytics_; }
  DesktopRemoteConfig& remote() { return *remote_; }
  DesktopReachability& reachability() { return *reach_; }
  DesktopToasts& toasts() { return *toasts_; }
  DesktopShare& share() { return *share_; }
  DesktopDevicePlugin& device() { return *device_; }
  WebClient& web() { return *web_; }
  ServiceWorker& worker() { return *worker_; }

  /// Waits (real time, up to timeout seconds) until no web request is in flight and the
  /// service thread has nothing due; true when it got there.
  bool Settle(double timeout);

  void BeginFrame() override;
  void AfterLateUpdate() override;

 private:
  void UpdateOverlay();

  World& world_;
  std::unique_ptr<ServiceWorker> worker_;
  std::unique_ptr<WebClient> web_;
  std::unique_ptr<DesktopAds> ads_;
  std::unique_ptr<DesktopConsent> consent_;
  std::unique_ptr<DesktopAnalytics> analytics_;
  std::unique_ptr<DesktopRemoteConfig> remote_;
  std::unique_ptr<DesktopReachability> reach_;
  std::unique_ptr<DesktopToasts> toasts_;
  std::unique_ptr<DesktopDevicePlugin> device_;
  std::unique_ptr<DesktopShare> share_;
  Handle overlay_;
};

}  // namespace hv
