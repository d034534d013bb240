/*
 * Decides when an advert may be shown and passes the request on to the ad adapter. A full-screen
 * request first records its placement name and pending reward, then moves the time gates forward
 * and starts the advert; InvokeReward later uses up that reward. The gates are points on the world
 * clock, and the interstitial delay comes from one shared settings record, built from an asset and
 * overlaid with the stored JSON. Order matters at start-up: Awake claims Instance, Start loads the
 * settings, and Initialize_AdNetworks asks for consent before the sequence that starts the
 * services.
 */
#include "services/ads/AdsManager.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/core/Assets.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/platform/Application.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/platform/Services.h"
#include "engine/platform/ThreadDispatcher.h"
#include "engine/platform/WebRequest.h"
#include "services/ads/AdNetworkAdmob.h"
#include "services/ads/FetchAdsRemoteSettings.h"
#include "services/ads/MobileServices.h"
#include "services/analytics/AnalyticsManager.h"
#include "services/consent/ConsentManager.h"
#include "services/privacy/PolicyReader.h"

// These give the text names of the enum values used by the registered fields BannerSize, BannerPos
// and MrecPos, so a new enum value needs its name here too.
HV_ENUM(hv::BannerWidth, {hv::BannerWidth::Full, "Full"}, {hv::BannerWidth::Half, "Half"});
HV_ENUM(hv::AdPosition, {hv::AdPosition::Top, "Top"}, {hv::AdPosition::Bottom, "Bottom"},
        {hv::AdPosition::TopLeft, "TopLeft"}, {hv::AdPosition::TopRight, "TopRight"},
        {hv::AdPosition::BottomLeft, "BottomLeft"}, {hv::AdPosition::BottomRight, "BottomRight"},
        {hv::AdPosition::Center, "Center"});

namespace hv {

AdsManager* AdsManager::Instance = nullptr;
std::vector<std::function<void()>> AdsManager::OnAdmobInitSuccess;
std::vector<std::function<void()>> AdsManager::OnApplovinInitSuccess;

// ---------------------------------------------------------------- tuning values

namespace {

// Null means "not loaded yet", which is what Initialize, Instance and Loaded test. Reset frees the
// object, so a reference obtained from Instance() must not be kept across it.
std::unique_ptr<AdsRemoteSettings> gSettings;

/// The "RemoteSettings" asset's text, or the built-in defaults when it cannot be read.
std::string AssetJson() {
  std::ifstream in(Assets::Get().sourceDir() / "settings" / "RemoteSettings.json");
  std::stringstream ss;
  ss << in.rdbuf();
  AdsRemoteSettings s;
  // An empty file opens without error but fails to parse, so it takes this branch as well.
  if (!in || !s.FromJson(ss.str())) {
    LogWarning("RemoteSettings: the settings asset cannot be read; using built-in values");
    return AdsRemoteSettings().ToJson();
  }
  // Written out again from the parsed record instead of returning the file's text: keys the asset
  // lacks gain their built-in values and unknown keys are dropped.
  return s.ToJson();
}

}  // namespace

std::string AdsRemoteSettings::ToJson() const {
  nlohmann::ordered_json j;
  j["ShowInternetPopup"] = ShowInternetPopup;
  j["ShowMediationOn2GB"] = ShowMediationOn2GB;
  j["NextInterstitialDelay"] = NextInterstitialDelay;
  return j.dump();
}

bool AdsRemoteSettings::FromJson(const std::string& text) {
  // With exceptions turned off, bad text gives a discarded value, which the next line turns into
  // false.
  nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) return false;
  // All changes go into a copy that replaces the record only at the end, so a bad third field
  // cannot leave the first two half applied.
  AdsRemoteSettings next = *this;
  // Returns false only for a key that is present with the wrong type; a missing key counts as
  // success and leaves the field as it was.
  auto b = [&](const char* key, bool& field) {
    if (!j.contains(key)) return true;
    if (!j[key].is_boolean()) return false;
    field = j[key].get<bool>();
    return true;
  };
  if (!b("ShowInternetPopup", next.ShowInternetPopup)) return false;
  if (!b("ShowMediationOn2GB", next.ShowMediationOn2GB)) return false;
  if (j.contains("NextInterstitialDelay")) {
    const auto& d = j["NextInterstitialDelay"];
    // Accepts whole numbers from 0 to 86400 inclusive: 30 passes, while -1, 90000, 10.5 and "10"
    // in quotes each make the whole text fail.
    if (!d.is_number_integer() || d.get<long long>() < 0 || d.get<long long>() > 86400)
      return false;
    next.NextInterstitialDelay = d.get<int>();
  }
  *this = next;
  return true;
}

void AdsRemoteSettings::Initialize(World& world) {
  if (gSettings) return;
  gSettings = std::make_unique<AdsRemoteSettings>();
  std::string asset = AssetJson();
  // The asset goes in first, so any field the stored JSON does not mention keeps the asset's
  // value.
  gSettings->FromJson(asset);
  auto* store = world.Get<PreferenceStore>();
  if (!store) return;
  // On the first run the asset's values are stored, which gives later runs and Reload something to
  // read.
  if (!store->HasKey("AdsSettings_Key")) {
    store->SetString("AdsSettings_Key", asset);
    store->Save();
  } else if (!gSettings->FromJson(store->GetString("AdsSettings_Key"))) {
    LogWarning("RemoteSettings: the stored settings cannot be read; storing the defaults again");
    store->SetString("AdsSettings_Key", asset);
    store->Save();
  }
  Log("Loaded RemoteSettings: \n\n" + store->GetString("AdsSettings_Key"));
}

void AdsRemoteSettings::Reload(World& world) {
  if (!gSettings) {
    // Initialize reads the store itself, so no second read is needed.
    Initialize(world);
    return;
  }
  auto* store = world.Get<PreferenceStore>();
  // The stored text is laid over the values in memory: fields it lacks keep their current values,
  // not the defaults, and unreadable text changes nothing.
  if (store) gSettings->FromJson(store->GetString("AdsSettings_Key"));
}

AdsRemoteSettings& AdsRemoteSettings::Instance() {
  if (!gSettings) {
    // Without a live manager there is no world to load from, so the record holds plain defaults.
    // It then counts as loaded, and Initialize leaves it alone until Reset is called.
    if (AdsManager::Instance)
      Initialize(AdsManager::Instance->world());
    else
      gSettings = std::make_unique<AdsRemoteSettings>();
  }
  return *gSettings;
}

void AdsRemoteSettings::Reset() {
  gSettings.reset();
}

bool AdsRemoteSettings::Loaded() {
  return gSettings != nullptr;
}

// ---------------------------------------------------------------- life

AdsManager::~AdsManager() {
  // The test keeps a discarded duplicate from clearing the pointer to the live manager.
  if (Instance == this) Instance = nullptr;
}

void AdsManager::Awake() {
  // The first manager to wake wins; a later one, such as from loading its scene again, destroys
  // its own game object and leaves Instance alone.
  if (Instance && Instance != this) {
    world().Destroy(gameObject());
    return;
  }
  Instance = this;
  // The root object is the one kept, because the manager may sit lower in the hierarchy.
  world().DontDestroyOnLoad(transform()->root()->gameObject());
  // The log is for developers: a shipped build (HV_SHIPPING) keeps it quiet.
#ifdef HV_SHIPPING
  Logger::Get().SetEnabled(false);
#else
  Logger::Get().SetEnabled(true);
#endif
}

void AdsManager::Start() {
  // A duplicate turned away in Awake must not reset the shared settings or subscribe to focus
  // changes.
  if (Instance != this) return;
  Application::SetScreenSleep(false);
  ThreadDispatcher::Initialize(world());
  // Instance() may already have made a record of plain defaults, and Initialize returns at once if
  // any record exists, so it has to be cleared first.
  AdsRemoteSettings::Reset();
  AdsRemoteSettings::Initialize(world());
  Application::SubscribeFocus(this, [this](bool paused) {
    // The resume from pause of the one-shot flag.
    if (paused) {
      wasPaused_ = true;
      return;
    }
    // A resume counts only after a recorded pause. ReadyForAppOpen is used up here, so it must be
    // set again before another resume can ask for an app-open advert.
    if (wasPaused_ && ReadyForAppOpen) {
      ReadyForAppOpen = false;
      OnAppStateChanged(AppState::Foreground);
    }
    wasPaused_ = false;
  });
}

void AdsManager::OnDestroy() {
  // The focus callback holds this object's pointer, so it must be removed before the object goes.
  Application::UnsubscribeFocus(this);
  if (Instance == this) {
    Instance = nullptr;
    AdsRemoteSettings::Reset();
  }
}

void AdsManager::AdsLog(const std::string& message) const {
  MonetizationLogger::Log(world(), message);
}

// The gates compare against this clock with a strict "greater than". With the time at 100 and a
// delay of 10 the gate is set to 110, and it opens only once the clock is past 110.
float AdsManager::Now() const {
  return static_cast<float>(world().time().time);
}

AdNetworkAdmob* AdsManager::adapter() const {
  return Admob.get();
}

// ---------------------------------------------------------------- banner and MREC

void AdsManager::ShowBanner() {
  BannerStatus = true;
  if (auto* a = adapter()) a->ShowBanner();
}

// BannerStatus records what the game asked for, not what is on screen: it changes even when there
// is no adapter.
void AdsManager::HideBanner() {
  BannerStatus = false;
  if (auto* a = adapter()) a->HideBanner();
}

void AdsManager::DestroyBanner() {
  BannerStatus = false;
  if (auto* a = adapter()) a->DestroyBanner();
}

// An unchanged place and width keeps the current banner. Otherwise the view is destroyed and
// BannerStatus becomes false, so the caller must ask for ShowBanner again to see it in the new
// place.
void AdsManager::RepositionBanner(AdPosition pos, BannerWidth width) {
  if (pos == BannerPos && width == BannerSize) return;
  BannerPos = pos;
  BannerSize = width;
  DestroyBanner();
}

void AdsManager::ShowMREC() {
  MrecStatus = true;
  if (auto* a = adapter()) a->ShowMREC();
}

void AdsManager::HideMREC() {
  MrecStatus = false;
  if (auto* a = adapter()) a->HideMREC();
}

void AdsManager::DestroyMREC() {
  MrecStatus = false;
  if (auto* a = adapter()) a->DestroyMREC();
}

void AdsManager::RepositionMREC(AdPosition newPos) {
  if (newPos == MrecPos) return;
  MrecPos = newPos;
  DestroyMREC();
}

void AdsManager::HideAllBanners() {
  // Both flags must be copied before the hide calls, which clear BannerStatus and MrecStatus.
  BannerWasActive = BannerStatus;
  MrecWasActive = MrecStatus;
  HideBanner();
  HideMREC();
}

void AdsManager::ResumeAllBanners() {
  if (BannerWasActive) ShowBanner();
  if (MrecWasActive) ShowMREC();
}

// ---------------------------------------------------------------- full-screen adverts

void AdsManager::ShowInterstitial(const std::string& placementName) {
  // Noted before any gate is checked, so the list also holds requests that showed nothing.
  asks_.push_back(placementName);
  AnalyticsManager::PlacementName = placementName;
  // A plain interstitial must not pay out a reward left from an earlier request, and
  // InterstitialType reads this field to tell the two kinds apart.
  OnRewardComplete = nullptr;
  ShowInterstitial();
}

// Both gates move before the advert starts, so neither an app-open advert nor another plain
// interstitial can follow directly behind it.
void AdsManager::StartGated() {
  AppOpenTimer = Now() + static_cast<float>(NextAppOpenDelay);
  ExtendInterstitialTime();
  auto* a = adapter();
  if (a && a->HasInterstitial(true)) a->ShowInterstitialAd();
}

void AdsManager::ShowInterstitial() {
  if (!HasInterstitial()) return;
  StartGated();
}

void AdsManager::ShowInterstitial(UserReward onReward, const std::string& placementName) {
  AnalyticsManager::PlacementName = placementName;
  OnRewardComplete = std::move(onReward);
  // An advert the player asked for in return for a reward does not wait for the interstitial gate;
  // zero opens it as soon as the clock is past 0.
  InterstitialTimer = 0;
  ShowInterstitial();
}

void AdsManager::ShowInterstitial_Static(const std::string& placementName) {
  asks_.push_back(placementName);
  AnalyticsManager::PlacementName = placementName;
  auto* a = adapter();
  if (Now() > InterstitialTimer && a && a->HasInterstitial(true)) StartGated();
}

void AdsManager::ShowInterstitial_Static(UserReward onReward, const std::string& placementName) {
  AnalyticsManager::PlacementName = placementName;
  OnRewardComplete = std::move(onReward);
  auto* a = adapter();
  // Unlike the version without a reward, this one does not look at InterstitialTimer.
  if (a && a->HasInterstitial(true)) StartGated();
}

void AdsManager::ShowRewarded(UserReward UserReward, const std::string& placementName) {
  auto* reach = world().Get<Reachability>();
  if (!reach || !reach->IsReachable()) {
    if (auto* t = world().Get<Toasts>()) t->Show("Sorry, No Internet Connection!", true);
    return;
  }
  // Copied, not moved, because the fallback below still has to hand the same reward on.
  OnRewardComplete = UserReward;
  AnalyticsManager::PlacementName = placementName;
  auto* a = adapter();
  if (!a || !a->HasRewarded(true)) {
    // With no rewarded advert ready, an interstitial carries the reward instead; that call also
    // opens the interstitial gate.
    ShowInterstitial(std::move(UserReward), placementName);
    return;
  }
  AppOpenTimer = Now() + static_cast<float>(NextAppOpenDelay);
  ExtendInterstitialTime();
  a->ShowRewardedAd();
}

void AdsManager::InvokeReward() {
  if (!OnRewardComplete) return;
  // Cleared before it runs, so a reward that asks for another advert cannot run twice.
  UserReward reward = std::move(OnRewardComplete);
  // A moved-from std::function is not guaranteed to be empty, so it is cleared explicitly.
  OnRewardComplete = nullptr;
  reward();
}

void AdsManager::ExtendInterstitialTime() {
  // The delay is read on each call, so values brought in by Reload apply from the next extension;
  // a gate already set stays where it is.
  InterstitialTimer =
      Now() + static_cast<float>(AdsRemoteSettings::Instance().NextInterstitialDelay);
}

void AdsManager::ResetInterstitialTime() {
  InterstitialTimer = 0;
}

void AdsManager::ExtendAppOpenTime() {
  AppOpenTimer = Now() + static_cast<float>(NextAppOpenDelay);
}

void AdsManager::SetAppOpenAutoShow(bool value) {
  if (auto* a = adapter()) a->ShowAppOpenOnLoad = value;
}

void AdsManager::ShowAppOpen() {
  // App-open adverts are switched off entirely for family builds.
  if (IsForFamily) return;
  if (Now() > AppOpenTimer) {
    // The gate moves whether or not an advert appears. With a delay of 5, a request at 20 blocks
    // further ones up to and including 25.
    AppOpenTimer = Now() + static_cast<float>(NextAppOpenDelay);
    if (auto* a = adapter()) a->ShowAppOpen();
  }
}

void AdsManager::OnAppStateChanged(AppState state) {
  if (state != AppState::Foreground) return;
  // The task captures nothing and looks up Instance when it runs, so a manager destroyed in the
  // meantime is never touched.
  ThreadDispatcher::Enqueue([] {
    if (AdsManager::Instance) AdsManager::Instance->ShowAppOpen();
  });
}

void AdsManager::VisitPrivacyPolicy() {
  // Reading the policy can take the player out of the game, and a quick return should not be met
  // by an app-open advert.
  AppOpenTimer = Now() + static_cast<float>(NextAppOpenDelay);
  if (PrivacyPolicy.empty()) {
    if (auto* t = world().Get<Toasts>()) t->Show("PrivacyPolicy is missing!", false);
    AdsLog("PrivacyPolicy is missing!");
    return;
  }
  // The policy is read in the game, its address beside it: a parent reads it offline too, and
  // the address leaves the game only through the grown-up check.
  if (PrivacyPolicyReader* reader = PrivacyPolicyReader::Instance) {
    reader->ShowFor(PrivacyPolicy);
    return;
  }
  Application::OpenURL(PrivacyPolicy);
}

// ---------------------------------------------------------------- queries

bool AdsManager::HasInterstitial() const {
  auto* a = adapter();
  return a && a->HasInterstitial(false) && Now() > InterstitialTimer;
}

bool AdsManager::ReadyForNextInterstitial() const {
  return Now() > InterstitialTimer;
}

bool AdsManager::HasRewarded() const {
  auto* a = adapter();
  return a && a->HasRewarded(false);
}

// Matches the fallback in ShowRewarded: a loaded interstitial can pay the reward too. The time
// gate is left out because the rewarded route opens it.
bool AdsManager::HasAnyRewarded() const {
  auto* a = adapter();
  return HasRewarded() || (a && a->HasInterstitial(false));
}

AdFormat AdsManager::InterstitialType() const {
  return OnRewardComplete ? AdFormat::RewardedInt : AdFormat::Interstitial;
}

float AdsManager::Ram() {
  // -1 marks "not measured yet"; any other value is returned as it stands.
  if (RamSize != -1) return RamSize;
  int mb = Application::SystemRamMb();
  // Converts megabytes to gigabytes, rounded up to one decimal: 3800 / 102.4 is about 37.1, which
  // becomes 38 and then 3.8.
  RamSize = static_cast<float>(std::ceil(static_cast<double>(mb) / 102.4) / 10.0);
  return RamSize;
}

std::optional<std::string> AdsManager::GetAdvertisingID() {
  if (!Instance) return std::nullopt;
  if (auto* plugin = Instance->world().Get<DevicePlugin>()) return plugin->getAdvertisingId();
  return std::nullopt;
}

// ---------------------------------------------------------------- start-up

void AdsManager::Initialize_AdNetworks() {
  // Several controls may call this, but consent is gathered and the sequence started only once.
  if (sequenceStarted_) return;
  sequenceStarted_ = true;
  // Every policy control calls this once the policy is accepted: only from now on may anything
  // (the internet probe, remote settings, downloads) reach the network.
  if (WebClient* web = world().Get<WebClient>()) web->Allow();
  // Taken now and captured by the callback, so work posted after the manager has gone is dropped
  // instead of running on a dead object.
  DispatchReceiver self = ThreadDispatcher::Receiver(*this);
  ConsentManager::GatherConsent(
      world(), TestAds, IsForFamily, [this, self](ConsentStatus status, const std::string& msg) {
        ThreadDispatcher::Enqueue(self, [this, status, msg] {
          AdsLog("UMP Response | Status : " + std::string(ConsentStatusName(status)) +
                 ", Message : " + msg);
          // Starts whatever the consent status was; the sequence checks consent again for itself.
          StartSequence(StartupSequence());
        });
      });
}

Sequence AdsManager::StartupSequence() {
  // Polled every 5 seconds with no limit, so without a connection the sequence waits here and
  // startupDone stays false.
  auto reachable = [this] {
    auto* r = world().Get<Reachability>();
    return r && r->IsReachable();
  };
  while (!reachable()) co_await WaitForSecondsRealtime(5);
  // The first request may have been made offline, so consent is asked for once more now that the
  // network can be reached.
  if (ConsentManager::ConsentStillRequired(world())) {
    DispatchReceiver self = ThreadDispatcher::Receiver(*this);
    ConsentManager::GatherConsent(
        world(), TestAds, IsForFamily, [this, self](ConsentStatus status, const std::string& msg) {
          ThreadDispatcher::Enqueue(self, [this, status, msg] {
            AdsLog("Retry UMP Response | Status : " + std::string(ConsentStatusName(status)) +
                   ", Message : " + msg);
          });
        });
    while (ConsentManager::IsFetching()) co_await NextFrame();
  }
  AdsLog(std::string("Personalized Ads : ") +
         (ConsentManager::CanShowPersonalizedAds(world()) ? "True" : "False"));
  co_await WaitForSeconds(1);
  if (auto* f = RemoteSettings.get()) f->Initialize();
  co_await WaitForSeconds(1);
  if (auto* a = adapter()) a->Initialize();
  co_await WaitForSeconds(1);
  // Comes before the "Ram" event below, which is reported through analytics.
  FirebaseManager::Initialize(world());
  co_await WaitForSeconds(1);
  // Rounded up to whole gigabytes and capped at 8: 3.8 is reported as "4GB" and 11.2 as "8GB".
  int n = std::clamp(static_cast<int>(std::ceil(Ram())), 0, 8);
  AnalyticsManager::ReportCustomEvent("Ram", {{"Ram", std::to_string(n) + "GB"}});
  AdsLog("Ram : " + std::to_string(n) + "GB");
  startupDone_ = true;
}

// The strings are the names the registry knows these members by, so renaming one affects whatever
// refers to it by that text.
HV_REGISTER_COMPONENT(AdsManager) {
  r.Field("IsForFamily", &AdsManager::IsForFamily);
  r.Field("TestAds", &AdsManager::TestAds);
  r.Field("Admob", &AdsManager::Admob);
  r.Field("RemoteSettings", &AdsManager::RemoteSettings);
  r.Field("AppID", &AdsManager::AppID);
  r.Field("BannerIDs", &AdsManager::BannerIDs);
  r.Field("MrecIDs", &AdsManager::MrecIDs);
  r.Field("InterstitialIDs", &AdsManager::InterstitialIDs);
  r.Field("RewardedIDs", &AdsManager::RewardedIDs);
  r.Field("AppOpenIDs", &AdsManager::AppOpenIDs);
  r.Field("MaxSDKKey", &AdsManager::MaxSDKKey);
  r.Field("MaxBanner", &AdsManager::MaxBanner);
  r.Field("MaxInterstitial", &AdsManager::MaxInterstitial);
  r.Field("MaxRewarded", &AdsManager::MaxRewarded);
  r.Field("BannerSize", &AdsManager::BannerSize);
  r.Field("BannerPos", &AdsManager::BannerPos);
  r.Field("MrecPos", &AdsManager::MrecPos);
  r.Field("PrivacyPolicy", &AdsManager::PrivacyPolicy);
  r.Field("MoreGames", &AdsManager::MoreGames);
  r.Field("StoreDetailsPage", &AdsManager::StoreDetailsPage);
  r.Field("ApplicationId", &AdsManager::ApplicationId);
  r.Field("BannerStatus", &AdsManager::BannerStatus);
  r.Field("MrecStatus", &AdsManager::MrecStatus);
  r.Field("BannerWasActive", &AdsManager::BannerWasActive);
  r.Field("MrecWasActive", &AdsManager::MrecWasActive);
  r.Field("InterstitialTimer", &AdsManager::InterstitialTimer);
  r.Field("ReadyForAppOpen", &AdsManager::ReadyForAppOpen);
  r.Field("AppOpenTimer", &AdsManager::AppOpenTimer);
  r.Field("NextAppOpenDelay", &AdsManager::NextAppOpenDelay);
  r.Field("RamSize", &AdsManager::RamSize);
  r.Op("ShowBanner", &AdsManager::ShowBanner);
  r.Op("HideBanner", &AdsManager::HideBanner);
  r.Op("DestroyBanner", &AdsManager::DestroyBanner);
  r.Op("ShowMREC", &AdsManager::ShowMREC);
  r.Op("HideMREC", &AdsManager::HideMREC);
  r.Op("DestroyMREC", &AdsManager::DestroyMREC);
  r.Op("HideAllBanners", &AdsManager::HideAllBanners);
  r.Op("ResumeAllBanners", &AdsManager::ResumeAllBanners);
  // The cast picks one overload, since the bare name is ambiguous; the versions that take a reward
  // callback are not registered.
  r.Op("ShowInterstitial",
       static_cast<void (AdsManager::*)(const std::string&)>(&AdsManager::ShowInterstitial));
  r.Op("ShowInterstitial_Static",
       static_cast<void (AdsManager::*)(const std::string&)>(&AdsManager::ShowInterstitial_Static));
  r.Op("ResetInterstitialTime", &AdsManager::ResetInterstitialTime);
  r.Op("ExtendInterstitialTime", &AdsManager::ExtendInterstitialTime);
  r.Op("ExtendAppOpenTime", &AdsManager::ExtendAppOpenTime);
  r.Op("ShowAppOpen", &AdsManager::ShowAppOpen);
  r.Op("VisitPrivacyPolicy", &AdsManager::VisitPrivacyPolicy);
  r.Op("Initialize_AdNetworks", &AdsManager::Initialize_AdNetworks);
}

}  // namespace hv
