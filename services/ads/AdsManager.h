#pragma once
// The one object through which the game asks for adverts. It lives in the
// first scene and survives every scene load; it runs the services' start-up
// sequence, keeps the time gates between full-screen adverts and hands out the
// reward of a rewarded advert once.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/World.h"
#include "engine/platform/AdvertisingSdk.h"
#include "services/ads/AdRecords.h"

namespace hv {

class AdNetworkAdmob;
class FetchAdsRemoteSettings;

/// Width of the banner: the service's full width, or 320 units.
enum class BannerWidth { Full = 0, Half = 1 };

/// The ad tuning values (the "RemoteSettings" asset, overwritten from the stored JSON).
class AdsRemoteSettings {
 public:
  bool ShowInternetPopup = true;
  bool ShowMediationOn2GB = false;
  int NextInterstitialDelay = 10;

  /// The loaded settings, loading them first when they are not (needs the live ads manager's
  /// world for its asset and store; plain defaults when there is none).
  static AdsRemoteSettings& Instance();
  /// Loads the asset and the stored values into the instance (once).
  static void Initialize(World& world);
  /// Reads the stored "AdsSettings_Key" again (after a fetch stored new values).
  static void Reload(World& world);
  /// Forgets the instance (a new engine, tests).
  static void Reset();
  static bool Loaded();

  std::string ToJson() const;
  /// Overwrites the fields present in text; false (nothing changed) when it is not a JSON object.
  bool FromJson(const std::string& text);
};

/// The ads manager. Every operation runs on the main thread.
class AdsManager : public Component {
 public:
  using UserReward = std::function<void()>;

  static constexpr const char* Version = "2.4.0";
  /// The live manager, or nullptr.
  static AdsManager* Instance;

  bool IsForFamily = true;
  bool TestAds = false;
  Ref<AdNetworkAdmob> Admob;
  Ref<FetchAdsRemoteSettings> RemoteSettings;
  std::string AppID;
  std::vector<std::string> BannerIDs, MrecIDs, InterstitialIDs, RewardedIDs, AppOpenIDs;
  std::string MaxSDKKey, MaxBanner, MaxInterstitial, MaxRewarded;
  BannerWidth BannerSize = BannerWidth::Full;
  AdPosition BannerPos = AdPosition::Bottom;
  AdPosition MrecPos = AdPosition::BottomLeft;
  std::string PrivacyPolicy;
  std::string MoreGames;
  /// The store's app-details page; RateUsLink() adds the application identifier.
  std::string StoreDetailsPage = "https://play.google.com/store/apps/details";
  std::string ApplicationId;
  bool BannerStatus = false;
  bool MrecStatus = false;
  bool BannerWasActive = false;
  bool MrecWasActive = false;
  std::function<void()> OnMaxBannerLoaded, OnMaxBannerFailed;
  UserReward OnRewardComplete;
  static std::vector<std::function<void()>> OnAdmobInitSuccess;
  static std::vector<std::function<void()>> OnApplovinInitSuccess;
  float InterstitialTimer = 0;
  bool ReadyForAppOpen = false;
  float AppOpenTimer = 0;
  int NextAppOpenDelay = 5;
  float RamSize = -1;

  ~AdsManager() override;
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  // ---- banner and MREC ----
  void ShowBanner();
  void HideBanner();
  void DestroyBanner();
  void RepositionBanner(AdPosition pos, BannerWidth width);
  void ShowMREC();
  void HideMREC();
  void DestroyMREC();
  void RepositionMREC(AdPosition newPos);
  void HideAllBanners();
  void ResumeAllBanners();

  // ---- full-screen adverts ----
  void ShowInterstitial(const std::string& placementName);
  void ShowInterstitial();
  void ShowInterstitial(UserReward onReward, const std::string& placementName);
  void ShowInterstitial_Static(const std::string& placementName);
  void ShowInterstitial_Static(UserReward onReward, const std::string& placementName);
  void ShowRewarded(UserReward UserReward, const std::string& placementName);
  void InvokeReward();
  void ExtendInterstitialTime();
  void ResetInterstitialTime();
  void ExtendAppOpenTime();
  void SetAppOpenAutoShow(bool value);
  void ShowAppOpen();
  /// Any thread: a foreground change queues ShowAppOpen onto the main thread.
  void OnAppStateChanged(AppState state);
  void VisitPrivacyPolicy();
  /// Starts the start-up sequence (the age gate calls it once the policy is accepted).
  void Initialize_AdNetworks();

  // ---- queries ----
  bool HasInterstitial() const;
  bool ReadyForNextInterstitial() const;
  bool HasRewarded() const;
  bool HasAnyRewarded() const;
  AdFormat InterstitialType() const;
  std::string RateUsLink() const { return StoreDetailsPage + "?id=" + ApplicationId; }
  float Ram();
  /// The device's advertising identifier, or none (always none on desktop).
  static std::optional<std::string> GetAdvertisingID();

  /// True once the start-up sequence has run its last step (the device report).
  bool startupDone() const { return startupDone_; }
  /// The placement names of every plain interstitial request so far (those without a reward),
  /// shown or not: what asked for adverts, whatever the gates made of it.
  const std::vector<std::string>& interstitialAsks() const { return asks_; }

 private:
  Sequence StartupSequence();
  void StartGated();
  float Now() const;
  AdNetworkAdmob* adapter() const;
  /// A line of the ads layer's log (also to the device plug-in).
  void AdsLog(const std::string& message) const;

  bool sequenceStarted_ = false;
  bool startupDone_ = false;
  bool wasPaused_ = false;
  std::vector<std::string> asks_;
};

}  // namespace hv
