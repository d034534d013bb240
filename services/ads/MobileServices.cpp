/*
 * Passes log lines and toasts to whichever device services the world has, and runs the offline
 * popup. A scene load triggers the connection check; when it fails, the popup opens and the
 * banners are hidden. Retry undoes both once the network is reachable.
 */
#include "services/ads/MobileServices.h"

#include <cstdlib>

#include "engine/audio/AudioListener.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/platform/Services.h"
#include "engine/scene/SceneManager.h"
#include "services/ads/AdsManager.h"

namespace hv {

void MonetizationLogger::Log(const World& world, const std::string& message) {
  // The hv:: prefix is needed: a plain Log here would name this method.
  hv::Log(message);
  if (auto* plugin = world.Get<DevicePlugin>()) plugin->logMessage(message);
}

void MobileToast::Show(World& world, const std::string& message, bool isLong) {
  if (auto* t = world.Get<Toasts>()) t->Show(message, isLong);
}

namespace {

bool Reachable(World& w) {
  auto* r = w.Get<Reachability>();
  return r && r->IsReachable();
}

/// The system language is English (LANG / LC_ALL of the desktop).
bool SystemLanguageIsEnglish() {
  // The first variable that is set and not empty decides, so LC_ALL=de_DE gives false even with
  // LANG=en_US. With none set the answer is true.
  for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* v = std::getenv(var);
    if (v && *v) return std::string(v).rfind("en", 0) == 0 || std::string(v) == "C";
  }
  return true;
}

}  // namespace

void NoInternetPopup::OnEnable() {
  if (auto* scenes = world().Get<SceneManager>())
    listener_ = scenes->OnSceneLoaded([this](const SceneRecord&) { CheckInternet(); });
}

void NoInternetPopup::OnDisable() {
  // Zero stands for no registration; resetting it below keeps a second disable from removing the
  // listener twice.
  if (auto* scenes = world().Get<SceneManager>(); scenes && listener_ != 0)
    scenes->RemoveListener(listener_);
  listener_ = 0;
}

void NoInternetPopup::CheckInternet() {
  // Scene loads in the first three seconds after launch are not checked.
  if (world().time().realtimeSinceStartup < 3) return;
  if (!AdsRemoteSettings::Instance().ShowInternetPopup || Reachable(world())) return;
  ShowPopup(true);
  if (AdsManager* m = AdsManager::Instance) m->HideAllBanners();
}

void NoInternetPopup::ShowPopup(bool value) {
  if (GameObject* p = Popup.get()) p->SetActive(value);
  // Closing sets the scale to 1, not to the value it had before the popup opened.
  if (PauseTimeScale) world().time().timeScale = value ? 0.0f : 1.0f;
  if (MuteAudioListner) AudioListener::SetPause(value);
}

void NoInternetPopup::Retry() {
  // While still offline the popup stays open and only the toast appears.
  if (!Reachable(world())) {
    ShowToast();
    return;
  }
  ShowPopup(false);
  if (AdsManager* m = AdsManager::Instance) m->ResumeAllBanners();
}

void NoInternetPopup::ShowToast() {
  // A desktop has no network picker to open, so every language gets the toast.
  if (!SystemLanguageIsEnglish()) Log("NoInternetPopup: no network settings to open here");
  MobileToast::Show(world(), "No Internet Connection!", false);
}

HV_REGISTER_COMPONENT(NoInternetPopup) {
  r.Field("Popup", &NoInternetPopup::Popup);
  r.Field("PauseTimeScale", &NoInternetPopup::PauseTimeScale);
  r.Field("MuteAudioListner", &NoInternetPopup::MuteAudioListner);
  r.Op("CheckInternet", &NoInternetPopup::CheckInternet);
  r.Op("Retry", &NoInternetPopup::Retry);
}

}  // namespace hv
