#pragma once
// The ad network adapter: owns the service's ad objects (one banner view, one
// MREC view, one interstitial, one rewarded and one app-open advert), walks each
// format's list of unit identifiers when a load fails, reloads full-screen
// adverts after they close and reports paid impressions. Service events only
// post their work to the main-thread queue; everything below runs on the main
// thread.

#include <memory>
#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/platform/AdvertisingSdk.h"
#include "engine/platform/ThreadDispatcher.h"
#include "services/ads/AdRecords.h"

namespace hv {

class AdsManager;

/// Base of ad network adapters.
class AdNetworkBase : public Component {
 public:
  bool isInitialized = false;
  virtual void Initialize() = 0;
  virtual bool HasInterstitial(bool doRequest) = 0;
  virtual bool HasRewarded(bool doRequest) = 0;
};

class AdNetworkAdmob : public AdNetworkBase {
 public:
  std::shared_ptr<BannerView> bannerView, mrecView;
  std::shared_ptr<FullScreenAd> interstitialAd, rewardedAd, appOpenAd;
  int bannerIndex = 0, mrecIndex = 0, interIndex = 0, rewardIndex = 0, appOpenIndex = 0;
  bool m_IsShowingAppOpenAd = false;
  bool BannerStatus = false;
  bool LoadingAppOpen = false;
  bool ShowAppOpenOnLoad = false;
  AdImpressionData bannerImp, mrecImp, interImp, rewardedImp, appOpenImp;
  std::string interAdUnitId, rewardAdUnitId;

  void Initialize() override;
  /// Every request from now on carries the content rating of the stored "Age" (a grown-up
  /// changed the age after the start-up).
  void ApplyStoredAge();
  void ShowBanner();
  void HideBanner();
  void DestroyBanner();
  void ShowMREC();
  void HideMREC();
  void DestroyMREC();
  bool HasInterstitial(bool doRequest) override;
  bool HasRewarded(bool doRequest) override;
  /// Shows the loaded interstitial (the manager's show).
  void ShowInterstitialAd();
  void ShowRewardedAd();
  void ShowAppOpen();
  void LoadNextAppOpen();
  void DestroyAppOpen();

  void OnDestroy() override;

  /// The request every load carries (personalised adverts allowed: "npa" = "0").
  AdRequest StandardRequest() const;

 private:
  AdvertisingSdk* sdk() const;
  AdsManager* manager() const;
  /// The unit a request of this format and index uses ("" = none).
  std::string UnitFor(AdFormat format, int index) const;
  int ListSize(AdFormat format) const;
  /// A line of the ads layer's log (also to the device plug-in).
  void AdsLog(const std::string& message) const;
  /// Posts work for this adapter to the main thread; dropped if the adapter is gone by then.
  /// Service threads call it with the receiver they captured: they never read the adapter.
  static void PostTo(const DispatchReceiver& receiver, std::function<void()> fn);

  void RequestBanner();
  void RequestMREC();
  void RequestInterstitial();
  void RequestRewarded();
  void RequestAppOpen();

  DispatchReceiver self_;
  int appStateSub_ = 0;
  // Each request of a format gets a new number; results of an older request are dropped.
  unsigned bannerGen_ = 0, mrecGen_ = 0, interGen_ = 0, rewardGen_ = 0, appOpenGen_ = 0;
};

}  // namespace hv
