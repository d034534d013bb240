/*
 * Requests, shows and replaces banner, MREC, interstitial, rewarded and app-open ads through the
 * advertising SDK. Initialize has to run first: it takes the receiver self_ that the SDK callbacks
 * post through and, once the SDK answers, sets isInitialized, which gates the banner, MREC and
 * app-open show calls and the two Has calls. A format walks its list of units by an index: a
 * failed load tries the next unit, and past the end the walk stops and the index returns to 0. A
 * generation number per format goes up with a new request, so late load results of an earlier
 * request can be told apart and dropped.
 */
#include "services/ads/AdNetworkAdmob.h"

#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/platform/PreferenceStore.h"
#include "services/ads/AdsManager.h"
#include "services/ads/MobileServices.h"
#include "services/analytics/AnalyticsManager.h"
#include "services/consent/ConsentManager.h"

namespace hv {

// Looked up afresh on each call and may be null, so callers test the result before using it.
AdvertisingSdk* AdNetworkAdmob::sdk() const {
  return world().Get<AdvertisingSdk>();
}

AdsManager* AdNetworkAdmob::manager() const {
  return AdsManager::Instance;
}

void AdNetworkAdmob::AdsLog(const std::string& message) const {
  MonetizationLogger::Log(world(), message);
}

// SDK events are set to arrive off the main thread; handlers touch this component's state inside
// functions queued here, not in the SDK callback itself.
void AdNetworkAdmob::PostTo(const DispatchReceiver& receiver, std::function<void()> fn) {
  ThreadDispatcher::Enqueue(receiver, std::move(fn));
}

AdRequest AdNetworkAdmob::StandardRequest() const {
  AdRequest r;
  if (ConsentManager::CanShowPersonalizedAds(world())) r.extras["npa"] = "0";
  return r;
}

namespace {

// The pointer leads into the manager's own vector, so it must not be kept beyond the manager.
// RewardedInt shares the interstitial list; NativeAd has no list and gives null.
const std::vector<std::string>* ListOf(const AdsManager& m, AdFormat f) {
  switch (f) {
    case AdFormat::Banner:
      return &m.BannerIDs;
    case AdFormat::MREC:
      return &m.MrecIDs;
    case AdFormat::Interstitial:
    case AdFormat::RewardedInt:
      return &m.InterstitialIDs;
    case AdFormat::Rewarded:
      return &m.RewardedIDs;
    case AdFormat::AppOpen:
      return &m.AppOpenIDs;
    case AdFormat::NativeAd:
      return nullptr;
  }
  return nullptr;
}

// An MREC has no test unit of its own and uses the banner's, just as RewardedInt uses the
// interstitial's.
const char* TestUnit(AdFormat f) {
  switch (f) {
    case AdFormat::Banner:
    case AdFormat::MREC:
      return AdvertisingSdk::kTestBanner;
    case AdFormat::Interstitial:
    case AdFormat::RewardedInt:
      return AdvertisingSdk::kTestInterstitial;
    case AdFormat::Rewarded:
      return AdvertisingSdk::kTestRewarded;
    case AdFormat::AppOpen:
      return AdvertisingSdk::kTestAppOpen;
    case AdFormat::NativeAd:
      return AdvertisingSdk::kTestNative;
  }
  return "";
}

}  // namespace

// An empty string means there is nothing to request, and the Request methods then return before
// touching the ad they hold. With TestAds on, the index is ignored, so walking the list asks for
// the same test unit again.
std::string AdNetworkAdmob::UnitFor(AdFormat format, int index) const {
  AdsManager* m = manager();
  if (!m) return {};
  if (m->TestAds) return TestUnit(format);
  const auto* list = ListOf(*m, format);
  if (!list || index < 0 || index >= static_cast<int>(list->size())) return {};
  return (*list)[static_cast<size_t>(index)];
}

// Sets where the walk through a format's units ends. With TestAds on and an empty list the size is
// 1: the first failure raises the index from 0 to 1, 1 >= 1 holds, and the walk stops. With three
// listed units, the test unit is tried up to three times.
int AdNetworkAdmob::ListSize(AdFormat format) const {
  AdsManager* m = manager();
  if (!m) return 0;
  const auto* list = ListOf(*m, format);
  int n = list ? static_cast<int>(list->size()) : 0;
  // With test adverts there is one unit per format whatever the lists hold.
  if (m->TestAds && n == 0) n = 1;
  return n;
}

// ---------------------------------------------------------------- initialisation

void AdNetworkAdmob::Initialize() {
  AdvertisingSdk* s = sdk();
  AdsManager* m = manager();
  if (!s || !m) {
    LogWarning("AdNetworkAdmob: no advertising service or ads manager");
    return;
  }
  // Taken before the callbacks below are built, because they copy it by value and post through it.
  self_ = ThreadDispatcher::Receiver(*this);
  s->SetPauseOnBackground(true);
  // The rating and consent tag are handed over before the SDK is initialised, so the first
  // requests already fall under them.
  RequestConfiguration config;
  config.tagForUnderAgeOfConsent = m->IsForFamily;
  // The age gate is what starts the ads start-up; without one, the strictest rating.
  config.maxAdContentRating =
      AgeSelect::_instance ? AgeSelect::_instance->AgeSetting() : MaxAdContentRating::G;
  s->SetRequestConfiguration(config);
  s->SetEventsOnMainThread(false);
  s->Initialize([r = self_, this] {
    PostTo(r, [this] {
      isInitialized = true;
      AdsLog("Admob Initialized");
      RequestRewarded();
      RequestInterstitial();
      // The manager is fetched again because this runs later, when the one tested above may be
      // gone.
      if (AdsManager* mm = manager(); mm && !mm->IsForFamily) RequestAppOpen();
      for (auto& cb : AdsManager::OnAdmobInitSuccess)
        if (cb) cb();
    });
  });
  // Zero stands for no subscription, so a second Initialize does not subscribe twice.
  if (appStateSub_ == 0) {
    // Captures no pointer to this component; the manager is looked up when the queued function
    // runs, and a missing one is skipped.
    appStateSub_ = s->SubscribeAppState([](AppState state) {
      // The manager itself queues its work onto the main thread.
      ThreadDispatcher::Enqueue([state] {
        if (AdsManager::Instance) AdsManager::Instance->OnAppStateChanged(state);
      });
    });
  }
}

// Changes the rating alone: it starts from the configuration in force, so the consent tag set by
// Initialize stays. With no stored age, RatingForAge is given 0.
void AdNetworkAdmob::ApplyStoredAge() {
  AdvertisingSdk* s = sdk();
  PreferenceStore* prefs = world().Get<PreferenceStore>();
  if (!s || !prefs) return;
  RequestConfiguration config = s->requestConfiguration();
  config.maxAdContentRating = AgeSelect::RatingForAge(prefs->GetFloat("Age", 0));
  s->SetRequestConfiguration(config);
}

// Unsubscribes before destroying the ads, and clears the id so that a repeated call does not
// unsubscribe again.
void AdNetworkAdmob::OnDestroy() {
  if (AdvertisingSdk* s = sdk(); s && appStateSub_ != 0) s->UnsubscribeAppState(appStateSub_);
  appStateSub_ = 0;
  for (auto* v : {&bannerView, &mrecView})
    if (*v) (*v)->Destroy();
  for (auto* a : {&interstitialAd, &rewardedAd, &appOpenAd})
    if (*a) (*a)->Destroy();
}

// ---------------------------------------------------------------- banner

void AdNetworkAdmob::RequestBanner() {
  AdvertisingSdk* s = sdk();
  AdsManager* m = manager();
  if (!s || !m) return;
  std::string unit = UnitFor(AdFormat::Banner, bannerIndex);
  if (unit.empty()) return;
  // The old view goes before the new one is created, so this component holds one banner at most.
  if (bannerView) bannerView->Destroy();
  bannerView.reset();
  int width = m->BannerSize == BannerWidth::Full ? s->FullWidth() : 320;
  AdSize size = s->AnchoredAdaptiveSize(width);
  bannerImp = AdImpressionData(bannerIndex, unit, AdFormat::Banner);
  // The callbacks below keep this number. Once a later request or DestroyBanner has raised
  // bannerGen_, their load results no longer match and are ignored.
  const unsigned gen = ++bannerGen_;
  // A copy, since bannerImp is overwritten by the next request; revenue that arrives late is still
  // reported against the unit that earned it.
  const AdImpressionData imp = bannerImp;
  BannerEvents ev;
  ev.onLoaded = [r = self_, this, gen] {
    PostTo(r, [this, gen] {
      if (gen != bannerGen_ || !bannerView) return;
      AdsLog("Banner loaded: " + bannerImp.AdUnit);
      // HideBanner may have been called while the ad was loading; the loaded view is then kept,
      // but hidden.
      if (!BannerStatus) bannerView->Hide();
    });
  };
  ev.onLoadFailed = [r = self_, this, gen](const AdError& e) {
    PostTo(r, [this, gen, e] {
      // A late failure of a replaced request must not move the index of the current one.
      if (gen != bannerGen_) return;
      AdsLog("Banner failed to load: " + std::to_string(e.code) + " " + e.message);
      ++bannerIndex;
      // With three units, failures at 0 and 1 lead to requests for 1 and 2. The failure at 2 makes
      // the index 3, so the view is dropped and the index returns to 0; a later ShowBanner starts
      // again from the first unit.
      if (bannerIndex >= ListSize(AdFormat::Banner)) {
        if (bannerView) bannerView->Destroy();
        bannerView.reset();
        bannerIndex = 0;
        BannerStatus = false;
      } else {
        RequestBanner();
      }
    });
  };
  ev.onPaid = [r = self_, this, imp](const AdValue& v) {
    PostTo(r, [this, imp, v] { AnalyticsManager::ReportRevenue_Admob(world(), v, imp); });
  };
  bannerView = s->CreateBannerView(unit, size, m->BannerPos, std::move(ev));
  bannerView->LoadAd(StandardRequest());
}

// Does nothing before initialisation, not even recording the wish to show. Otherwise the status is
// set ahead of the request, because the load handler reads it to decide whether the new view stays
// visible.
void AdNetworkAdmob::ShowBanner() {
  if (!isInitialized) return;
  BannerStatus = true;
  if (bannerView)
    bannerView->Show();
  else
    RequestBanner();
}

// Keeps the view, so the next ShowBanner can show it without a new load. Clearing the status also
// hides a banner that is still loading when it arrives.
void AdNetworkAdmob::HideBanner() {
  if (bannerView) bannerView->Hide();
  BannerStatus = false;
}

// Raising the generation makes the results of a load in flight stale; without it, a late failure
// would advance the index and request a banner again.
void AdNetworkAdmob::DestroyBanner() {
  if (bannerView) bannerView->Destroy();
  bannerView.reset();
  ++bannerGen_;
  bannerIndex = 0;
  BannerStatus = false;
}

// ---------------------------------------------------------------- MREC

void AdNetworkAdmob::RequestMREC() {
  AdvertisingSdk* s = sdk();
  AdsManager* m = manager();
  if (!s || !m) return;
  std::string unit = UnitFor(AdFormat::MREC, mrecIndex);
  if (unit.empty()) return;
  if (mrecView) mrecView->Destroy();
  mrecView.reset();
  mrecImp = AdImpressionData(mrecIndex, unit, AdFormat::MREC);
  const unsigned gen = ++mrecGen_;
  const AdImpressionData imp = mrecImp;
  BannerEvents ev;
  ev.onLoaded = [r = self_, this, gen] {
    PostTo(r, [this, gen] {
      if (gen != mrecGen_ || !mrecView) return;
      AdsLog("MREC loaded: " + mrecImp.AdUnit);
      AdsManager* mm = manager();
      // Whether an MREC should be visible is kept in the manager's MrecStatus, not here. With no
      // manager the loaded view is hidden.
      if (!mm || !mm->MrecStatus) mrecView->Hide();
    });
  };
  ev.onLoadFailed = [r = self_, this, gen](const AdError& e) {
    PostTo(r, [this, gen, e] {
      if (gen != mrecGen_) return;
      AdsLog("MREC failed to load: " + std::to_string(e.code) + " " + e.message);
      ++mrecIndex;
      if (mrecIndex >= ListSize(AdFormat::MREC)) {
        if (AdsManager* mm = manager()) mm->MrecStatus = false;
        if (mrecView) mrecView->Destroy();
        mrecView.reset();
        mrecIndex = 0;
      } else {
        RequestMREC();
      }
    });
  };
  ev.onPaid = [r = self_, this, imp](const AdValue& v) {
    PostTo(r, [this, imp, v] { AnalyticsManager::ReportRevenue_Admob(world(), v, imp); });
  };
  // The size is fixed at 300 by 250, unlike the banner, whose width is chosen and whose height the
  // SDK adapts.
  mrecView = s->CreateBannerView(unit, AdSize{300, 250}, m->MrecPos, std::move(ev));
  mrecView->LoadAd(StandardRequest());
}

// Leaves MrecStatus alone: the caller has to set it to true beforehand, or a view that has to be
// loaded first is hidden as soon as it arrives.
void AdNetworkAdmob::ShowMREC() {
  if (!isInitialized) return;
  if (mrecView)
    mrecView->Show();
  else
    RequestMREC();
}

void AdNetworkAdmob::HideMREC() {
  if (mrecView) mrecView->Hide();
}

// The generation goes up for the same reason as in DestroyBanner; MrecStatus stays as it was.
void AdNetworkAdmob::DestroyMREC() {
  if (mrecView) mrecView->Destroy();
  mrecView.reset();
  ++mrecGen_;
  mrecIndex = 0;
}

// ---------------------------------------------------------------- interstitial

void AdNetworkAdmob::RequestInterstitial() {
  AdvertisingSdk* s = sdk();
  if (!s) return;
  std::string unit = UnitFor(AdFormat::Interstitial, interIndex);
  if (unit.empty()) return;
  interAdUnitId = unit;
  if (interstitialAd) interstitialAd->Destroy();
  interstitialAd.reset();
  interImp = AdImpressionData(interIndex, unit, AdFormat::Interstitial);
  const unsigned gen = ++interGen_;
  const AdImpressionData imp = interImp;
  FullScreenEvents ev;
  ev.onPaid = [r = self_, this, imp](const AdValue& v) {
    PostTo(r, [this, imp, v] { AnalyticsManager::ReportRevenue_Admob(world(), v, imp); });
  };
  ev.onImpression = [r = self_, this] {
    PostTo(r, [this] {
      // Interstitials and rewarded interstitials come through this one path, so the manager is
      // asked at impression time which of them to report.
      AdsManager* m = manager();
      AnalyticsManager::ReportPlacementEvent("Admob",
                                             m ? m->InterstitialType() : AdFormat::Interstitial);
    });
  };
  ev.onClosed = [r = self_, this, gen] {
    PostTo(r, [this, gen] {
      AdsLog("Interstitial closed");
      // Stands ahead of the generation check, so closing an ad calls InvokeReward even when a
      // newer request has taken its place.
      if (AdsManager* m = manager()) m->InvokeReward();
      if (gen != interGen_) return;
      // A closed ad is used up; the next one is loaded at once, starting from the first unit
      // again.
      interIndex = 0;
      RequestInterstitial();
    });
  };
  s->Load(FullScreenKind::Interstitial, unit, StandardRequest(), std::move(ev),
          [r = self_, this, gen](std::shared_ptr<FullScreenAd> ad, std::optional<AdError> err) {
            PostTo(r, [this, gen, ad, err] {
              // The answer belongs to a replaced request. Its ad is destroyed here because nothing
              // else will hold it.
              if (gen != interGen_) {
                if (ad) ad->Destroy();
                return;
              }
              if (!err && ad) {
                interstitialAd = ad;
                AdsLog("Interstitial loaded: " + interImp.AdUnit);
                return;
              }
              AdsLog("Interstitial failed to load: " + (err ? err->message : std::string("no ad")));
              ++interIndex;
              // After the last unit fails, no further attempt is made from here; a later
              // HasInterstitial(true) starts over at index 0.
              if (interIndex >= ListSize(AdFormat::Interstitial)) {
                interIndex = 0;
                return;
              }
              RequestInterstitial();
            });
          });
}

// Answers for this moment: a request started here still returns false, and the caller has to ask
// again later. An ad that is held but can no longer be shown is replaced by that request.
bool AdNetworkAdmob::HasInterstitial(bool doRequest) {
  if (!isInitialized) return false;
  if (interstitialAd && interstitialAd->CanShowAd()) return true;
  if (doRequest) RequestInterstitial();
  return false;
}

// Does nothing when no ad is ready. The replacement is loaded by the closed handler, not here.
void AdNetworkAdmob::ShowInterstitialAd() {
  if (interstitialAd && interstitialAd->CanShowAd()) interstitialAd->Show();
}

// ---------------------------------------------------------------- rewarded

void AdNetworkAdmob::RequestRewarded() {
  AdvertisingSdk* s = sdk();
  if (!s) return;
  std::string unit = UnitFor(AdFormat::Rewarded, rewardIndex);
  if (unit.empty()) return;
  rewardAdUnitId = unit;
  if (rewardedAd) rewardedAd->Destroy();
  rewardedAd.reset();
  rewardedImp = AdImpressionData(rewardIndex, unit, AdFormat::Rewarded);
  const unsigned gen = ++rewardGen_;
  const AdImpressionData imp = rewardedImp;
  FullScreenEvents ev;
  ev.onPaid = [r = self_, this, imp](const AdValue& v) {
    PostTo(r, [this, imp, v] { AnalyticsManager::ReportRevenue_Admob(world(), v, imp); });
  };
  ev.onImpression = [r = self_] {
    PostTo(r, [] { AnalyticsManager::ReportPlacementEvent("Admob", AdFormat::Rewarded); });
  };
  ev.onClosed = [r = self_, this, gen] {
    PostTo(r, [this, gen] {
      AdsLog("Rewarded closed");
      // Closing a rewarded ad just loads the next one; the reward comes from the callback passed
      // to Show, so an ad closed without earning pays nothing.
      if (gen != rewardGen_) return;
      rewardIndex = 0;
      RequestRewarded();
    });
  };
  s->Load(FullScreenKind::Rewarded, unit, StandardRequest(), std::move(ev),
          [r = self_, this, gen](std::shared_ptr<FullScreenAd> ad, std::optional<AdError> err) {
            PostTo(r, [this, gen, ad, err] {
              // Same rule as for interstitials: an ad that arrives for a replaced request is
              // destroyed, and a late error does not move the index.
              if (gen != rewardGen_) {
                if (ad) ad->Destroy();
                return;
              }
              if (!err && ad) {
                rewardedAd = ad;
                AdsLog("Rewarded loaded: " + rewardedImp.AdUnit);
                return;
              }
              AdsLog("Rewarded failed to load: " + (err ? err->message : std::string("no ad")));
              ++rewardIndex;
              if (rewardIndex >= ListSize(AdFormat::Rewarded)) {
                rewardIndex = 0;
                return;
              }
              RequestRewarded();
            });
          });
}

bool AdNetworkAdmob::HasRewarded(bool doRequest) {
  if (!isInitialized) return false;
  if (rewardedAd && rewardedAd->CanShowAd()) return true;
  if (doRequest) RequestRewarded();
  return false;
}

void AdNetworkAdmob::ShowRewardedAd() {
  if (!rewardedAd || !rewardedAd->CanShowAd()) return;
  // Carries no generation number, so a reward that was earned is paid even if the closed handler
  // has already requested the next ad.
  rewardedAd->Show([r = self_, this](const AdReward&) {
    PostTo(r, [this] {
      AdsLog("User earned reward");
      if (AdsManager* m = AdsManager::Instance) m->InvokeReward();
    });
  });
}

// ---------------------------------------------------------------- app-open

void AdNetworkAdmob::RequestAppOpen() {
  AdvertisingSdk* s = sdk();
  AdsManager* m = manager();
  if (!s || !m || m->IsForFamily) return;
  std::string unit = UnitFor(AdFormat::AppOpen, appOpenIndex);
  if (unit.empty()) return;
  // ShowAppOpen reads this flag and starts no second load while one is pending.
  LoadingAppOpen = true;
  appOpenImp = AdImpressionData(appOpenIndex, unit, AdFormat::AppOpen);
  if (appOpenAd) appOpenAd->Destroy();
  appOpenAd.reset();
  const unsigned gen = ++appOpenGen_;
  const AdImpressionData imp = appOpenImp;
  FullScreenEvents ev;
  ev.onPaid = [r = self_, this, imp](const AdValue& v) {
    PostTo(r, [this, imp, v] { AnalyticsManager::ReportRevenue_Admob(world(), v, imp); });
  };
  ev.onOpened = [r = self_, this] { PostTo(r, [this] { m_IsShowingAppOpenAd = true; }); };
  ev.onClosed = [r = self_, this, gen] {
    PostTo(r, [this, gen] {
      if (gen != appOpenGen_) return;
      // The closed ad is cleared away and its successor requested before the banners return.
      appOpenIndex = 0;
      m_IsShowingAppOpenAd = false;
      if (appOpenAd) appOpenAd->Destroy();
      appOpenAd.reset();
      RequestAppOpen();
      if (AdsManager* mm = manager()) {
        // ShowAppOpen hid the banners through the manager; its two WasActive flags tell which of
        // them to bring back.
        if (mm->BannerWasActive) mm->ShowBanner();
        if (mm->MrecWasActive) {
          // Set before ShowMREC, since a view that still has to load is hidden on arrival while
          // the status is false.
          mm->MrecStatus = true;
          ShowMREC();
        }
      }
    });
  };
  ev.onShowFailed = [r = self_, this, gen](const AdError&) {
    PostTo(r, [this, gen] {
      // A failed show is treated like a failed load: the ad is dropped and the next unit is tried.
      if (gen == appOpenGen_) LoadNextAppOpen();
    });
  };
  s->Load(FullScreenKind::AppOpen, unit, StandardRequest(), std::move(ev),
          [r = self_, this, gen](std::shared_ptr<FullScreenAd> ad, std::optional<AdError> err) {
            PostTo(r, [this, gen, ad, err] {
              if (gen != appOpenGen_) {
                if (ad) ad->Destroy();
                return;
              }
              LoadingAppOpen = false;
              if (!err && ad) {
                appOpenAd = ad;
                AdsLog("AppOpen loaded: " + appOpenImp.AdUnit);
                if (ShowAppOpenOnLoad) {
                  // Cleared before showing, so the request is honoured once. Left set, the ad
                  // loaded after closing this one would open by itself straight away.
                  ShowAppOpenOnLoad = false;
                  ShowAppOpen();
                }
                return;
              }
              LoadNextAppOpen();
            });
          });
}

void AdNetworkAdmob::ShowAppOpen() {
  if (!isInitialized || m_IsShowingAppOpenAd) return;
  if (appOpenAd && appOpenAd->CanShowAd()) {
    // The banners are hidden just when an ad is ready to cover them; if one has to be loaded
    // first, they stay.
    if (AdsManager* m = manager()) m->HideAllBanners();
    appOpenAd->Show();
    return;
  }
  // Loads without promising to show: the ad opens on arrival if ShowAppOpenOnLoad is set, and
  // otherwise waits for another call.
  if (!LoadingAppOpen) RequestAppOpen();
}

// Shared by failed loads and failed shows. With two units, a failure at 0 requests unit 1; a
// failure at 1 makes the index 2, which is past the end, so it returns to 0 and nothing more is
// requested until asked for.
void AdNetworkAdmob::LoadNextAppOpen() {
  m_IsShowingAppOpenAd = false;
  if (appOpenAd) appOpenAd->Destroy();
  appOpenAd.reset();
  LoadingAppOpen = false;
  ++appOpenIndex;
  if (appOpenIndex < ListSize(AdFormat::AppOpen))
    RequestAppOpen();
  else
    appOpenIndex = 0;
}

void AdNetworkAdmob::DestroyAppOpen() {
  m_IsShowingAppOpenAd = false;
  if (appOpenAd) appOpenAd->Destroy();
  appOpenAd.reset();
  ++appOpenGen_;
}

// The names are plain strings, so renaming a member does not change the name it is registered
// under.
HV_REGISTER_COMPONENT(AdNetworkAdmob) {
  r.Field("bannerIndex", &AdNetworkAdmob::bannerIndex);
  r.Field("mrecIndex", &AdNetworkAdmob::mrecIndex);
  r.Field("interIndex", &AdNetworkAdmob::interIndex);
  r.Field("rewardIndex", &AdNetworkAdmob::rewardIndex);
  r.Field("appOpenIndex", &AdNetworkAdmob::appOpenIndex);
  r.Field("BannerStatus", &AdNetworkAdmob::BannerStatus);
  r.Field("ShowAppOpenOnLoad", &AdNetworkAdmob::ShowAppOpenOnLoad);
  r.Op("ShowBanner", &AdNetworkAdmob::ShowBanner);
  r.Op("HideBanner", &AdNetworkAdmob::HideBanner);
  r.Op("ShowMREC", &AdNetworkAdmob::ShowMREC);
  r.Op("HideMREC", &AdNetworkAdmob::HideMREC);
}

}  // namespace hv
