#include "services/ads/AppOpenAdapter.h"

#include "engine/core/Registry.h"
#include "engine/platform/PreferenceStore.h"
#include "services/ads/AdNetworkAdmob.h"
#include "services/ads/AdsManager.h"

namespace hv {

namespace {

/// True when the game has run before; the first question on a fresh install marks it.
bool HasRunBefore(PreferenceStore& store) {
  if (store.HasKey("ShowAppOpen")) return true;
  store.SetInt("ShowAppOpen", 1);
  return false;
}

}  // namespace

void AppOpenAdapter::Start() {
  auto* store = world().Get<PreferenceStore>();
  if (!store || !HasRunBefore(*store)) return;
  if (AdsManager* m = AdsManager::Instance)
    if (AdNetworkAdmob* a = m->Admob.get()) a->ShowAppOpenOnLoad = true;
}

void AppOpenAdapter::OnDisable() {
  if (AdsManager* m = AdsManager::Instance)
    if (AdNetworkAdmob* a = m->Admob.get()) a->ShowAppOpenOnLoad = false;
}

HV_REGISTER_COMPONENT(AppOpenAdapter) {}

}  // namespace hv
