/*
 * Simulates the platform services on desktop and ties them together in one engine module. Consent
 * and dependency checks answer through delayed jobs on a shared ServiceWorker, so consent guards
 * its state with a mutex and calls back only after releasing it. Remote configuration and the
 * reachability probe share one WebClient; fetch results travel through ThreadDispatcher to state
 * used without a lock, while the probe publishes through shared atomics. A consent form has to go
 * through LoadForm, ShowForm and Answer in that order. DesktopServices builds the worker and the
 * web client first, passes them by reference to the services that need them, registers the
 * services with the World, then advances the worker at the start of a frame and the probe at its
 * end.
 */
#include "engine/platform/DesktopServices.h"

#include <cctype>
#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "engine/core/Log.h"
#include "engine/platform/Application.h"
#include "engine/platform/AtomicFile.h"
#include "engine/platform/DataFile.h"
#include "engine/platform/GrownUpCheck.h"
#include "engine/platform/ThreadDispatcher.h"

namespace hv {

// ---------------------------------------------------------------- consent

DesktopConsent::DesktopConsent(ServiceWorker& worker, std::filesystem::path storeFile)
    : worker_(worker), file_(std::move(storeFile)) {
  // No lock is needed here, since no job can hold this object before its constructor returns.
  // Missing, unreadable or malformed content leaves stored_ empty, which Update treats as a
  // question not yet answered.
  std::string text, error;
  switch (ReadDataFile(file_, text, error)) {
    case DataFileRead::Missing:
      return;
    case DataFileRead::Failed:
      LogWarning("Consent: cannot read " + file_.string() + " (" + error + ")");
      return;
    case DataFileRead::Read:
      break;
  }
  // With exceptions turned off, bad JSON gives a discarded value; is_object() is false for it, so
  // it falls through like any other unusable content.
  nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_object() && j.contains("agree") && j["agree"].is_boolean())
    stored_ = j["agree"].get<bool>();
}

// The caller must hold mutex_, as Answer and Reset do. Locking again in here would deadlock,
// because std::mutex is not recursive.
void DesktopConsent::Save() {
  nlohmann::json j = nlohmann::json::object();
  // Without an answer the file becomes {}, which the constructor reads back as no answer; this is
  // how Reset lasts across launches.
  if (stored_) j["agree"] = *stored_;
  std::string error;
  // When the name cannot be cleared the write is never tried and error stays empty, so the warning
  // then leaves out the bracketed reason.
  if (!SetAsideUnlessRegular(file_) || !WriteFileAtomically(file_, j.dump() + "\n", error))
    LogWarning("Consent: cannot store the answer in " + file_.filename().string() +
               (error.empty() ? "" : " (" + error + ")"));
}

// Decides the status 0.2 s later on the worker. A failure set by FailNextUpdate is used up by one
// call and leaves status_ as it was.
void DesktopConsent::Update(const ConsentRequest& request,
                            std::function<void(std::optional<std::string>)> done) {
  worker_.Post(0.2, [this, request, done] {
    std::optional<std::string> error;
    {
      std::lock_guard lock(mutex_);
      if (!failUpdate_.empty()) {
        error = failUpdate_;
        failUpdate_.clear();
      } else {
        DebugGeography g = geography_;
        // A debug request's geography wins over the configured one unless it is Disabled. For
        // example, with geography_ at NotRequired, a debug request for RequiresConsent and no
        // stored answer gives Required; with a stored answer, even "do not agree", it gives
        // Obtained.
        if (request.debug && request.geography != DebugGeography::Disabled) g = request.geography;
        if (g == DebugGeography::RequiresConsent)
          status_ = stored_ ? ConsentStatus::Obtained : ConsentStatus::Required;
        else
          status_ = ConsentStatus::NotRequired;
      }
    }
    // Called after the lock's scope has closed, so the callback may call status() or LoadForm()
    // without deadlocking.
    if (done) done(error);
  });
}

ConsentStatus DesktopConsent::status() const {
  std::lock_guard lock(mutex_);
  return status_;
}

// Success only sets formLoaded_, which ShowForm uses up, so each showing needs its own load. A
// failure set by FailNextFormLoad leaves the flag alone, and a form loaded earlier can still be
// shown.
void DesktopConsent::LoadForm(std::function<void(std::optional<std::string>)> loaded) {
  worker_.Post(0.2, [this, loaded] {
    std::optional<std::string> error;
    {
      std::lock_guard lock(mutex_);
      if (!failForm_.empty()) {
        error = failForm_;
        failForm_.clear();
      } else {
        formLoaded_ = true;
      }
    }
    if (loaded) loaded(error);
  });
}

// Puts the form on screen and keeps the callback until Answer is called. It refuses when nothing
// is loaded or a form is already up, and that refusal leaves the showing form and its callback
// untouched.
void DesktopConsent::ShowForm(std::function<void(std::optional<std::string>)> dismissed) {
  std::unique_lock lock(mutex_);
  if (!formLoaded_ || formShowing_) {
    lock.unlock();
    // The refusal is posted too, so the caller gets its callback from the worker just as it would
    // after an answer.
    worker_.Post(0, [dismissed] {
      if (dismissed) dismissed(std::string("No consent form is loaded"));
    });
    return;
  }
  formLoaded_ = false;
  formShowing_ = true;
  dismissed_ = std::move(dismissed);
  Log("Consent form on screen");
}

// Closes the form, stores the choice and hands the kept callback to the worker. Obtained means
// that an answer exists, not that it was yes; storedAgree() tells which. A second call returns
// false and changes nothing.
bool DesktopConsent::Answer(bool agree) {
  std::function<void(std::optional<std::string>)> dismissed;
  {
    std::lock_guard lock(mutex_);
    if (!formShowing_) return false;
    formShowing_ = false;
    stored_ = agree;
    status_ = ConsentStatus::Obtained;
    dismissed = std::move(dismissed_);
    // A moved-from std::function has an unspecified value, so it is cleared explicitly.
    dismissed_ = nullptr;
    // Saved before the callback is posted, so the write has been attempted by the time the game
    // hears of the answer.
    Save();
  }
  Log(std::string("Consent form answered: ") + (agree ? "agree" : "do not agree"));
  worker_.Post(0, [dismissed] {
    if (dismissed) dismissed(std::nullopt);
  });
  return true;
}

void DesktopConsent::Reset() {
  std::lock_guard lock(mutex_);
  stored_.reset();
  status_ = ConsentStatus::Unknown;
  Save();
}

// Takes effect at the next Update that succeeds; the current status_ is not worked out again.
void DesktopConsent::SetGeography(DebugGeography g) {
  std::lock_guard lock(mutex_);
  geography_ = g;
}

// An empty message arms nothing, because Update takes an empty string as no failure.
void DesktopConsent::FailNextUpdate(std::string message) {
  std::lock_guard lock(mutex_);
  failUpdate_ = std::move(message);
}

void DesktopConsent::FailNextFormLoad(std::string message) {
  std::lock_guard lock(mutex_);
  failForm_ = std::move(message);
}

bool DesktopConsent::formShowing() const {
  std::lock_guard lock(mutex_);
  return formShowing_;
}

std::optional<bool> DesktopConsent::storedAgree() const {
  std::lock_guard lock(mutex_);
  return stored_;
}

// ---------------------------------------------------------------- analytics

DesktopAnalytics::DesktopAnalytics(ServiceWorker& worker, std::filesystem::path file)
    : worker_(worker), file_(std::move(file)) {}

void DesktopAnalytics::CheckAndFixDependencies(std::function<void(bool)> done) {
  worker_.Post(0.1, [this, done] {
    // deps_ is read when the job runs, so a SetDependenciesAvailable call made during the 0.1 s
    // wait still counts. It is atomic because this read takes no lock.
    if (done) done(deps_.load());
  });
}

void DesktopAnalytics::SetAnalyticsCollectionEnabled(bool enabled) {
  std::lock_guard lock(mutex_);
  collection_ = enabled;
}

bool DesktopAnalytics::collectionEnabled() const {
  std::lock_guard lock(mutex_);
  return collection_;
}

// Properties are kept even while collection is off, and they appear in full on each line logged
// after it is turned on.
void DesktopAnalytics::SetUserProperty(const std::string& name, const std::string& value) {
  std::lock_guard lock(mutex_);
  userProperties_[name] = value;
}

// Writes one JSON object per line. The lock is held through the append, so events from several
// threads cannot interleave and lastName_ and lastParams_ belong to the same event.
void DesktopAnalytics::LogEvent(const std::string& name,
                                const std::vector<AnalyticsParameter>& params) {
  std::lock_guard lock(mutex_);
  // Collection starts off, and events logged while it is off are dropped, not queued for later.
  if (!collection_) return;
  // ordered_json keeps insertion order, so a line reads event, params, user_properties instead of
  // having its keys sorted.
  nlohmann::ordered_json line;
  line["event"] = name;
  nlohmann::ordered_json p = nlohmann::ordered_json::object();
  for (const auto& param : params) {
    // The visitor stores each value with its own type, so a number stays a JSON number. If a
    // parameter name repeats, the last value wins.
    std::visit([&](const auto& v) { p[param.name] = v; }, param.value);
  }
  line["params"] = p;
  nlohmann::ordered_json props = nlohmann::ordered_json::object();
  for (const auto& [k, v] : userProperties_) props[k] = v;
  line["user_properties"] = props;
  std::string error;
  if (!AppendDataFile(file_, line.dump() + "\n", error))
    LogWarning("Analytics: cannot write " + file_.filename().string() + " (" + error + ")");
  lastName_ = name;
  lastParams_ = params;
  ++lines_;
}

void DesktopAnalytics::SetDependenciesAvailable(bool available) {
  deps_ = available;
}

std::string DesktopAnalytics::lastEventName() const {
  std::lock_guard lock(mutex_);
  return lastName_;
}

std::vector<AnalyticsParameter> DesktopAnalytics::lastEventParams() const {
  std::lock_guard lock(mutex_);
  return lastParams_;
}

int DesktopAnalytics::linesWritten() const {
  std::lock_guard lock(mutex_);
  return lines_;
}

// ---------------------------------------------------------------- remote configuration

/// What outlives a fetch: completions reach it only through the main-thread queue.
struct DesktopRemoteConfig::State {
  // These fields have no lock: subscribers and readers must stay on the main thread, where
  // FetchAsync also delivers its results.
  std::map<std::string, std::string> values;
  std::map<int, std::function<void(bool)>> subscribers;
  int nextId = 1;
  int completed = 0;
  void Complete(bool ok) {
    ++completed;
    // Iterating over a copy lets a callback subscribe or unsubscribe without invalidating the
    // loop. The count check skips those removed meanwhile: if subscriber 1 removes subscriber 2, 2
    // is not called. One added during the loop waits for the next fetch.
    auto subs = subscribers;
    for (auto& [id, fn] : subs)
      if (subscribers.count(id) && fn) fn(ok);
  }
};

DesktopRemoteConfig::DesktopRemoteConfig(ServiceWorker& worker, WebClient& web)
    : worker_(worker), web_(web), state_(std::make_shared<State>()) {
  // Defaults for use without a config file; DesktopServices overwrites all three from its
  // settings.
  options_.connectTimeout = 5;
  options_.totalTimeout = 10;
  options_.maxBytes = 64 * 1024;
}

DesktopRemoteConfig::~DesktopRemoteConfig() = default;

int DesktopRemoteConfig::SubscribeFetchCompleted(std::function<void(bool)> fn) {
  int id = state_->nextId++;
  state_->subscribers[id] = std::move(fn);
  return id;
}

void DesktopRemoteConfig::UnsubscribeFetchCompleted(int id) {
  state_->subscribers.erase(id);
}

// Flattens the values to strings: {"a":"x","b":true,"c":3} gives a=x, b=true, c=3. A JSON true and
// the string "true" therefore look the same to GetBool. On failure error is set and nothing is
// returned.
std::optional<std::map<std::string, std::string>> DesktopRemoteConfig::ParseBody(
    const std::string& body, std::string& error) {
  nlohmann::json j = nlohmann::json::parse(body, nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    error = "the answer is not a JSON object";
    return std::nullopt;
  }
  std::map<std::string, std::string> values;
  for (auto& [k, v] : j.items()) values[k] = v.is_string() ? v.get<std::string>() : v.dump();
  return values;
}

void DesktopRemoteConfig::FetchAsync() {
  // The callbacks hold only a weak reference, so a fetch that ends after this object is destroyed
  // finds no state and does nothing.
  std::weak_ptr<State> weak = state_;
  auto finish = [weak](bool ok, std::map<std::string, std::string> values) {
    ThreadDispatcher::Enqueue([weak, ok, values = std::move(values)]() mutable {
      auto s = weak.lock();
      if (!s) return;
      // The whole map is replaced before subscribers run, so they read the new values and keys
      // absent from the new body disappear. A failed fetch keeps the previous values.
      if (ok) s->values = std::move(values);
      s->Complete(ok);
    });
  };
  if (url_.empty()) {
    // A missing address still counts as a completed, failed fetch, so subscribers waiting for an
    // outcome get one.
    worker_.Post(0, [finish] {
      Log("RemoteConfig: fetch failed: no address is set");
      finish(false, {});
    });
    return;
  }
  Log("RemoteConfig: fetching");
  web_.Get(url_, options_, [finish](const WebResult& r) {
    if (!r.ok) {
      Log("RemoteConfig: fetch failed: " + r.error);
      finish(false, {});
      return;
    }
    std::string error;
    auto values = ParseBody(r.body, error);
    if (!values) {
      Log("RemoteConfig: fetch failed: " + error);
      finish(false, {});
      return;
    }
    finish(true, std::move(*values));
  });
}

std::string DesktopRemoteConfig::GetString(const std::string& key,
                                           const std::string& fallback) const {
  auto it = state_->values.find(key);
  return it == state_->values.end() ? fallback : it->second;
}

// Only the exact texts "true" and "false" count; "True", "1" or a missing key give the fallback.
bool DesktopRemoteConfig::GetBool(const std::string& key, bool fallback) const {
  auto it = state_->values.find(key);
  if (it == state_->values.end()) return fallback;
  if (it->second == "true") return true;
  if (it->second == "false") return false;
  return fallback;
}

void DesktopRemoteConfig::SetUrl(std::string url) {
  url_ = std::move(url);
}

int DesktopRemoteConfig::fetchesCompleted() const {
  return state_->completed;
}

// ---------------------------------------------------------------- reachability

DesktopReachability::DesktopReachability(WebClient& web, bool offline)
    : web_(web), offline_(offline) {}

// The offline setting beats a forced answer, which beats the probe. Before the first probe ends
// the answer is the initial true of result_.
bool DesktopReachability::IsReachable() const {
  if (offline_) return false;
  if (forced_) return *forced_;
  return result_->load();
}

void DesktopReachability::Force(std::optional<bool> value) {
  forced_ = value;
}

void DesktopReachability::SetProbe(std::string url, double interval) {
  url_ = std::move(url);
  // Intervals are held to at least half a second, so 0.1 becomes 0.5 and Tick cannot send a probe
  // every frame.
  interval_ = interval > 0.5 ? interval : 0.5;
  // Far enough in the past that the next Tick finds the probe due whatever the interval.
  lastProbe_ = -1e9;
}

void DesktopReachability::Tick(double now) {
  // The probe starts once the network may be used, not while the age gate is up.
  if (url_.empty() || offline_ || !web_.allowed() || inFlight_->load() ||
      now - lastProbe_ < interval_)
    return;
  // The interval runs from the start of a probe, not its end; inFlight_ keeps a slow one from
  // overlapping the next.
  lastProbe_ = now;
  *inFlight_ = true;
  WebOptions o;
  o.connectTimeout = 2;
  o.totalTimeout = 3;
  o.maxBytes = 64 * 1024;
  o.allowFile = false;
  // The callback gets its own shared pointers to the flags instead of this, so it stays valid even
  // if the service is destroyed first.
  auto result = result_;
  auto inFlight = inFlight_;
  web_.Get(url_, o, [result, inFlight](const WebResult& r) {
    // Any answer from the host, even an error page, means the network is there.
    bool reached = r.ok || r.status > 0;
    // exchange returns the previous value, so a log line appears only when the answer changes, not
    // at each probe.
    if (result->exchange(reached) != reached)
      Log(reached ? "Internet reachable" : "Internet not reachable");
    *inFlight = false;
  });
}

// ---------------------------------------------------------------- toasts and device

void DesktopToasts::Show(const std::string& message, bool isLong) {
  // A new toast replaces the one on screen at once. A long one shown at 10.0 s is returned by
  // current() until just before 13.5 s.
  message_ = message;
  until_ = world_.time().realtimeSinceStartup + (isLong ? 3.5 : 2.0);
  history_.push_back(message);
  Log("Toast: " + message);
}

std::string DesktopToasts::current() const {
  return world_.time().realtimeSinceStartup < until_ ? message_ : std::string();
}

// Rejects a request with no files, subject or text before touching the history, so a panel already
// open keeps its own request.
bool DesktopShare::Share(const ShareRequest& request) {
  if (request.files.empty() && request.subject.empty() && request.text.empty()) {
    Log("Share Error: attempting to share nothing!");
    return false;
  }
  history_.push_back(request);
  showing_ = true;
  std::string line = "Share";
  for (const auto& f : request.files) line += " file \"" + f + "\"";
  if (!request.subject.empty()) line += " subject \"" + request.subject + "\"";
  if (!request.text.empty()) line += " text \"" + request.text + "\"";
  Log(line);
  return true;
}

std::string DesktopShare::FolderLink(const std::string& file) {
  std::string folder = std::filesystem::path(file).parent_path().string();
  // Percent-encode everything but the plain path characters, so a space or a quote in a folder
  // name cannot split the link.
  static const char* kHex = "0123456789ABCDEF";
  std::string out = "file://";
  // unsigned char matters here: isalnum is undefined for negative values, and a negative byte
  // would index outside kHex. A multi-byte UTF-8 character is encoded byte by byte.
  for (unsigned char c : folder) {
    if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

// Uses the most recent request and its first file. A request with only text has no folder, so the
// panel then stays open.
void DesktopShare::OpenFolder() {
  if (history_.empty() || history_.back().files.empty()) return;
  showing_ = false;
  Application::OpenURL(FolderLink(history_.back().files.front()));
}

void DesktopDevicePlugin::logMessage(const std::string& message) {
  last_ = message;
  ++count_;
}

// ---------------------------------------------------------------- the module

namespace {

// Whatever goes wrong, the result is a JSON object, so callers can use value() with defaults. An
// empty path means no file was given and draws no warning.
nlohmann::json ReadJsonFile(const std::filesystem::path& file, const char* what) {
  if (file.empty()) return nlohmann::json::object();
  std::ifstream in(file);
  if (!in) {
    LogWarning(std::string(what) + ": cannot read " + file.string());
    return nlohmann::json::object();
  }
  nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    LogWarning(std::string(what) + ": " + file.string() + " is not a JSON object");
    return nlohmann::json::object();
  }
  return j;
}

}  // namespace

// Creation order matters: worker_ and web_ come first because the services keep references to
// them.
DesktopServices::DesktopServices(World& world, Settings opt) : world_(world) {
  worker_ = std::make_unique<ServiceWorker>("services", opt.headless);
  // Held until the game allows it: nothing is sent before the privacy policy is accepted.
  web_ = std::make_unique<WebClient>(2, /*allowed=*/false);
  ads_ = std::make_unique<DesktopAds>(*worker_, 1920);
  consent_ = std::make_unique<DesktopConsent>(*worker_, opt.dataDir / "consent.json");
  analytics_ = std::make_unique<DesktopAnalytics>(*worker_, opt.dataDir / "analytics.jsonl");
  remote_ = std::make_unique<DesktopRemoteConfig>(*worker_, *web_);
  reach_ = std::make_unique<DesktopReachability>(*web_, opt.offline);
  toasts_ = std::make_unique<DesktopToasts>(world_);
  device_ = std::make_unique<DesktopDevicePlugin>();
  share_ = std::make_unique<DesktopShare>();
  // A fresh check per engine. Its codes never follow the run's seed (a child would learn the
  // first one); a scenario that wants them repeatable says so (grown-up-seed). Its wait runs
  // on the engine's real time, so a headless run sees it end in the same frame every time.
  GrownUpCheck::Reset();
  GrownUpCheck::SetClock([w = &world_] { return w->time().realtimeSinceStartup; });

  nlohmann::json config = ReadJsonFile(opt.configFile, "Config");
  // value() uses its default for a missing key but throws when the type is wrong. Settings read
  // before that point stay applied and the rest keep their defaults: a text remoteConfigTimeout
  // leaves the address set but no probe and the default geography.
  try {
    remote_->SetUrl(config.value("remoteConfigUrl", std::string()));
    remote_->options().totalTimeout = config.value("remoteConfigTimeout", 10.0);
    remote_->options().connectTimeout = config.value("remoteConfigConnectTimeout", 5.0);
    remote_->options().maxBytes = config.value("remoteConfigMaxBytes", size_t{64 * 1024});
    reach_->SetProbe(config.value("reachabilityUrl", std::string()),
                     config.value("reachabilityInterval", 10.0));
    std::string geo = config.value("consentGeography", std::string("not-required"));
    consent_->SetGeography(geo == "requires" ? DebugGeography::RequiresConsent
                                             : DebugGeography::NotRequired);
  } catch (const std::exception& e) {
    LogWarning(std::string("Config: ") + e.what());
  }
  if (!opt.adsFile.empty()) {
    std::string error;
    if (!ads_->Configure(ReadJsonFile(opt.adsFile, "Ads"), error))
      LogWarning("Ads: " + opt.adsFile.string() + ": " + error);
  }

  // The world receives plain pointers while ownership stays with this module, so the destructor
  // has to withdraw them.
  world_.Provide<AdvertisingSdk>(ads_.get());
  world_.Provide<ConsentPlatform>(consent_.get());
  world_.Provide<AnalyticsSdk>(analytics_.get());
  world_.Provide<RemoteConfig>(remote_.get());
  world_.Provide<Reachability>(reach_.get());
  world_.Provide<Toasts>(toasts_.get());
  world_.Provide<DevicePlugin>(device_.get());
  world_.Provide<ShareSheet>(share_.get());
  world_.Provide<WebClient>(web_.get());
  world_.Provide<DesktopServices>(this);
  world_.AddModule(this);
  // A link that cannot open says so to the grown-up who just passed the check for it.
  Application::SetOpenFailedNotice([this](const std::string& url) {
    toasts_->Show(url.empty() ? std::string("This link could not be opened.")
                              : "This link could not be opened: " + url,
                  true);
  });
  Application::SubscribeFocus(this, [this](bool paused) {
    ads_->NotifyAppState(paused ? AppState::Background : AppState::Foreground);
  });
}

// First detaches the hooks that capture this or the world, so none can fire into a half-destroyed
// module. The services themselves are destroyed after this body, in reverse order of declaration,
// so worker_ outlives those that refer to it.
DesktopServices::~DesktopServices() {
  GrownUpCheck::SetClock(nullptr);
  Application::UnsubscribeFocus(this);
  Application::SetOpenFailedNotice(nullptr);
  // A check still waiting may hold an action on this world: it goes with the world.
  if (GrownUpCheck::showing()) GrownUpCheck::Cancel();
  world_.RemoveModule(this);
  // Threads first: nothing they run may outlive the services they call.
  worker_->Stop();
  web_.reset();
  world_.Provide<AdvertisingSdk>(nullptr);
  world_.Provide<ConsentPlatform>(nullptr);
  world_.Provide<AnalyticsSdk>(nullptr);
  world_.Provide<RemoteConfig>(nullptr);
  world_.Provide<Reachability>(nullptr);
  world_.Provide<Toasts>(nullptr);
  world_.Provide<DevicePlugin>(nullptr);
  world_.Provide<DesktopServices>(nullptr);
}

// Gives the worker the engine's real time at the start of the frame, the same clock the toasts and
// the probe use.
void DesktopServices::BeginFrame() {
  worker_->Advance(world_.time().realtimeSinceStartup);
}

void DesktopServices::AfterLateUpdate() {
  reach_->Tick(world_.time().realtimeSinceStartup);
  UpdateOverlay();
}

// Checks every 2 ms and blocks the calling thread meanwhile. True does not mean that fetch
// subscribers have been told, since their completions may still wait in the ThreadDispatcher
// queue. A timeout of zero or less returns false without checking.
bool DesktopServices::Settle(double timeout) {
  // steady_clock keeps the deadline unaffected by changes to the system time.
  auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeout);
  while (std::chrono::steady_clock::now() < end) {
    if (web_->busy() == 0 && !reach_->probing()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return false;
}

}  // namespace hv
