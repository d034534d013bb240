#pragma once
// Platform services besides advertising: consent, analytics, remote
// configuration, internet reachability, toasts and the device plug-in. Each
// is an interface; the desktop versions are engine modules (DesktopServices.cpp)
// reached through World::Get<Interface>(). Results that arrive on service
// threads say so; receivers post their work to the main-thread queue.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace hv {

// ---------------------------------------------------------------- consent

enum class ConsentStatus { Unknown = 0, NotRequired = 1, Required = 2, Obtained = 3 };
const char* ConsentStatusName(ConsentStatus s);

/// Where the consent service pretends the device is, for testing.
enum class DebugGeography { Disabled, RequiresConsent, NotRequired };

struct ConsentRequest {
  bool tagForUnderAgeOfConsent = false;
  bool debug = false;
  DebugGeography geography = DebugGeography::Disabled;
  std::vector<std::string> testDeviceHashedIds;
};

/// The user-consent service.
class ConsentPlatform {
 public:
  virtual ~ConsentPlatform() = default;
  /// Updates the consent information; `done` (service thread) gets an error text or none.
  virtual void Update(const ConsentRequest& request,
                      std::function<void(std::optional<std::string>)> done) = 0;
  virtual ConsentStatus status() const = 0;
  /// Loads the consent form; `loaded` (service thread) gets an error text or none.
  virtual void LoadForm(std::function<void(std::optional<std::string>)> loaded) = 0;
  /// Shows the loaded form (main thread); `dismissed` (service thread) gets an error or none.
  virtual void ShowForm(std::function<void(std::optional<std::string>)> dismissed) = 0;
  /// Forgets the stored consent.
  virtual void Reset() = 0;
};

// ---------------------------------------------------------------- analytics

/// One named event parameter.
struct AnalyticsParameter {
  std::string name;
  std::variant<std::string, double, int64_t> value;
};

/// The analytics service.
class AnalyticsSdk {
 public:
  virtual ~AnalyticsSdk() = default;
  /// Checks its dependencies; `done(available)` on a service thread.
  virtual void CheckAndFixDependencies(std::function<void(bool)> done) = 0;
  virtual void SetAnalyticsCollectionEnabled(bool enabled) = 0;
  virtual bool collectionEnabled() const = 0;
  virtual void SetUserProperty(const std::string& name, const std::string& value) = 0;
  virtual void LogEvent(const std::string& name, const std::vector<AnalyticsParameter>& params) = 0;
};

// ---------------------------------------------------------------- remote configuration

/// The remote-configuration service.
class RemoteConfig {
 public:
  virtual ~RemoteConfig() = default;
  /// Subscribes to fetch completions (main thread: the desktop version delivers through the
  /// main-thread queue); `fn(success)`.
  virtual int SubscribeFetchCompleted(std::function<void(bool)> fn) = 0;
  virtual void UnsubscribeFetchCompleted(int id) = 0;
  /// Starts a fetch; never blocks.
  virtual void FetchAsync() = 0;
  /// Values of the last successful fetch.
  virtual std::string GetString(const std::string& key, const std::string& fallback) const = 0;
  virtual bool GetBool(const std::string& key, bool fallback) const = 0;
};

// ---------------------------------------------------------------- reachability

/// Whether the internet can be reached (main thread; a cached result refreshed in the background).
class Reachability {
 public:
  virtual ~Reachability() = default;
  virtual bool IsReachable() const = 0;
};

// ---------------------------------------------------------------- toasts and device

/// Short messages over the game.
class Toasts {
 public:
  virtual ~Toasts() = default;
  virtual void Show(const std::string& message, bool isLong) = 0;
  /// The message on screen now, or "".
  virtual std::string current() const = 0;
};

// ---------------------------------------------------------------- share sheet

/// What the player hands to the share sheet: files, a subject and a text (each may be empty).
struct ShareRequest {
  std::vector<std::string> files;
  std::string subject;
  std::string text;
};

/// The system's share sheet (main thread).
class ShareSheet {
 public:
  virtual ~ShareSheet() = default;
  /// Opens the sheet; a request with nothing in it is refused with the log line
  /// "Share Error: attempting to share nothing!" (false).
  virtual bool Share(const ShareRequest& request) = 0;
};

/// The maker's device plug-in: the advertising identifier and a log sink.
class DevicePlugin {
 public:
  virtual ~DevicePlugin() = default;
  /// The advertising identifier; none when the device has none (desktop) or the call fails.
  virtual std::optional<std::string> getAdvertisingId() = 0;
  virtual void logMessage(const std::string& message) = 0;
};

}  // namespace hv
