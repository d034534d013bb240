/*
 * Turns one remote string into live ad settings. A finished fetch is read, parsed on trial,
 * written to the preference store and then loaded from there into the shared settings. A failure
 * at an earlier step returns before the store is touched.
 */
#include "services/ads/FetchAdsRemoteSettings.h"

#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/platform/Services.h"
#include "services/ads/AdsManager.h"

namespace hv {

void FetchAdsRemoteSettings::Initialize() {
  RemoteConfig* rc = world().Get<RemoteConfig>();
  if (!rc) {
    Log("RemoteConfig: no remote-configuration service");
    return;
  }
  initialized_ = true;
  // Zero means not subscribed, so calling this again asks for another fetch without adding a
  // second callback.
  if (subscription_ == 0)
    subscription_ = rc->SubscribeFetchCompleted([this](bool ok) { OnFetchCompleted(ok); });
  rc->FetchAsync();
}

void FetchAdsRemoteSettings::OnFetchCompleted(bool success) {
  if (!success) {
    Log("RemoteConfig: fetch did not succeed; keeping the stored settings");
    return;
  }
  RemoteConfig* rc = world().Get<RemoteConfig>();
  auto* store = world().Get<PreferenceStore>();
  if (!rc || !store) return;
  std::string text = rc->GetString("AdsSettings", "{}");
  // The fallback "{}" has two characters, so a missing value and an empty object both stop here.
  if (text.size() < 3) {
    Log("RemoteConfig: \"AdsSettings\" is empty; keeping the stored settings");
    return;
  }
  // A value that is not a settings object would otherwise replace good stored values.
  AdsRemoteSettings probe;
  if (!probe.FromJson(text)) {
    Log("RemoteConfig: \"AdsSettings\" cannot be read as ad settings; keeping the stored settings");
    return;
  }
  Log("Saved RemoteSettings: \n\n" + text);
  // Must come before Reload, which reads this key.
  store->SetString("AdsSettings_Key", text);
  store->Save();
  AdsRemoteSettings::Reload(world());
}

void FetchAdsRemoteSettings::OnDestroy() {
  // The callback holds this component's pointer, so it has to be removed before the component goes
  // away.
  if (initialized_ && subscription_ != 0)
    if (RemoteConfig* rc = world().Get<RemoteConfig>())
      rc->UnsubscribeFetchCompleted(subscription_);
  subscription_ = 0;
}

HV_REGISTER_COMPONENT(FetchAdsRemoteSettings) {}

}  // namespace hv
