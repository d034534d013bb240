/*
 * Turns scene moments into requests to the ads manager, and covers a network-only screen while
 * there is no connection. The interstitial components all go through one helper that passes on a
 * placement name. The rewarded adapter instead hands over a callback, which later runs the actions
 * bound in the scene. The connectivity watcher stands apart from adverts: it polls about once a
 * second and switches a cover object and the global volume.
 */
#include "services/placements/Placements.h"

#include <memory>

#include "engine/audio/AudioListener.h"
#include "engine/core/Log.h"
#include "engine/platform/Services.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiTweens.h"
#include "services/ads/AdsManager.h"

namespace hv {

namespace {

// With no ads manager alive the request is dropped, so callers need no check and their own steps
// go on regardless.
void Interstitial(const char* placement) {
  if (AdsManager* ads = AdsManager::Instance) ads->ShowInterstitial(placement);
}

}  // namespace

// ---------------------------------------------------------------- tap counter

ads_sequence* ads_sequence::instance = nullptr;

void ads_sequence::Awake() {
  if (!instance) instance = this;
}

// The pointer is cleared by its holder alone; destroying a duplicate counter leaves the live one
// reachable.
void ads_sequence::OnDestroy() {
  if (instance == this) instance = nullptr;
}

void ads_sequence::Navigated() {
  if (instance) instance->checking_counter();
}

// From 0, calls 2, 4 and 6 each ask under their own placement name. The sixth also sets the count
// back to 0, so the seventh call counts as 1 and the cycle repeats.
void ads_sequence::checking_counter() {
  ++ads_counter;
  Log("ads counter ka number hai " + std::to_string(ads_counter));
  if (ads_counter == 2) {
    Log("static ad 1oosri bar " + std::to_string(ads_counter));
    Interstitial("Adcounter2");
  }
  if (ads_counter == 4) {
    Log("static ad 2oosri bar " + std::to_string(ads_counter));
    Interstitial("adscounter4");
  }
  if (ads_counter == 6) {
    Log("video ad chlla " + std::to_string(ads_counter));
    ads_counter = 0;
    Interstitial("Adcounter6");
  }
}

// ---------------------------------------------------------------- veil

LoadingAdCaller* LoadingAdCaller::instance = nullptr;

// Unlike the tap counter, the latest veil to awake takes the pointer over.
void LoadingAdCaller::Awake() {
  instance = this;
}

void LoadingAdCaller::OnDestroy() {
  if (instance == this) instance = nullptr;
}

void LoadingAdCaller::LoadingAd() {
  StartSequence(Veil());
}

Sequence LoadingAdCaller::Veil() {
  loadingFaded->SetActive(true);
  // Full black is set again on each run, since the tween of the previous run changed this image's
  // alpha.
  blkImage->color = {0, 0, 0, 1};
  TweenAlpha(blkImage.get(), 0.8f, 0.5f);
  co_await WaitForSeconds(1);
  Interstitial("Loadingpanel");
  co_await WaitForSeconds(2);
  loadingFaded->SetActive(false);
}

// ---------------------------------------------------------------- closing panel

void LoadingAdCounter::ClosePanelCallAd() {
  Interstitial("loading");
  Log(" Showing Static Ad ... AdMob interstitial etc ");
  // The panel stays up for another 0.3 s after the request before it is hidden.
  Invoke(&LoadingAdCounter::DisbalePanel, 0.3);
}

// Hides the parent, not this object itself; an object without a parent is left as it is.
void LoadingAdCounter::DisbalePanel() {
  if (Transform* parent = transform()->parent()) parent->gameObject()->SetActive(false);
}

// ---------------------------------------------------------------- interstitial caller

void IntCall::Start() {
  world().DontDestroyOnLoad(gameObject());
}

void IntCall::AdCallTest() {
  Interstitial("Intcall");
}

// ---------------------------------------------------------------- rewarded adapter

void RewardedAdAdapter::CallRewardedAd() {
  AdsManager* ads = AdsManager::Instance;
  // Without an ads manager nothing is asked for and no reward action runs.
  if (!ads) return;
  // The reward may arrive after this adapter's scene is gone: it holds a handle, not a pointer,
  // and runs the bound actions at most once.
  Ref<RewardedAdAdapter> self(this);
  // The flag is shared so that copies of the callback see the same value; a bool captured by value
  // would let each copy run the actions once.
  auto ran = std::make_shared<bool>(false);
  ads->ShowRewarded(
      [self, ran] {
        // The flag is set before the loop, so an action that leads back into this callback finds
        // it already set.
        if (*ran || !self) return;
        *ran = true;
        for (const OperationCall& call : self->OnRewardComplete) call.Invoke();
      },
      PlacementName);
}

// ---------------------------------------------------------------- connectivity watcher

void CheckingConnections::OnEnable() {
  StartSequence(Watch());
}

Sequence CheckingConnections::Watch() {
  // Real seconds: the check must also run while game time stands still, or a game paused
  // when the network went would never be given its time back.
  while (true) {
    // The wait comes first, so the first check runs a second after enabling.
    co_await WaitForSecondsRealtime(1);
    check();
  }
}

void CheckingConnections::check() {
  auto* reach = world().Get<Reachability>();
  // A world without a reachability service counts as offline.
  bool online = reach && reach->IsReachable();
  if (online) {
    if (obj) obj->SetActive(false);
    AudioListener::SetVolume(1);
    // Written on every online check, so a volume or time scale set elsewhere lasts until the next
    // one. Going offline changes the volume but not the time scale.
    world().time().timeScale = 1;
    muted_ = false;
  } else {
    if (obj) obj->SetActive(true);
    AudioListener::SetVolume(0);
    muted_ = true;
  }
}

void CheckingConnections::OnDisable() {
  // The watcher sits on a screen that needs the network: once that screen closes, the game it
  // goes back to must not stay silent because the network was missing.
  if (!muted_) return;
  // Cleared so that a second disable without a new offline check leaves the cover and volume
  // alone.
  muted_ = false;
  if (obj) obj->SetActive(false);
  AudioListener::SetVolume(1);
}

// ---------------------------------------------------------------- hidden panel

void LoadScreenWithNativeAd_TQ::Start() {
  gameObject()->SetActive(false);
}

// The strings are the registered names; renaming a C++ member does not change them.
HV_REGISTER_COMPONENT(ads_sequence) {
  r.Field("ads_counter", &ads_sequence::ads_counter);
  r.Op("checking_counter", &ads_sequence::checking_counter);
}
HV_REGISTER_COMPONENT(LoadingAdCaller) {
  r.Field("loadingFaded", &LoadingAdCaller::loadingFaded);
  r.Field("blkImage", &LoadingAdCaller::blkImage);
  r.Op("LoadingAd", &LoadingAdCaller::LoadingAd);
}
HV_REGISTER_COMPONENT(LoadingAdCounter) {
  r.Field("second", &LoadingAdCounter::second);
  r.Field("sec", &LoadingAdCounter::sec);
  r.Op("ClosePanelCallAd", &LoadingAdCounter::ClosePanelCallAd);
  r.Op("DisbalePanel", &LoadingAdCounter::DisbalePanel);
}
HV_REGISTER_COMPONENT(IntCall) {
  r.Op("AdCallTest", &IntCall::AdCallTest);
}
HV_REGISTER_COMPONENT(RewardedAdAdapter) {
  r.Field("PlacementName", &RewardedAdAdapter::PlacementName);
  r.Field("OnRewardComplete", &RewardedAdAdapter::OnRewardComplete);
  r.Op("CallRewardedAd", &RewardedAdAdapter::CallRewardedAd);
}
HV_REGISTER_COMPONENT(CheckingConnections) {
  r.Field("obj", &CheckingConnections::obj);
  r.Op("check", &CheckingConnections::check);
}
HV_REGISTER_COMPONENT(LoadScreenWithNativeAd_TQ) {}

}  // namespace hv
