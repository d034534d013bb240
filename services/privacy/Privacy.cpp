/*
 * Runs the screens where a player states an age, accepts the privacy policy or reopens the consent
 * settings. They share one stored value, "PrivacyPolicy", where 1 means accepted; a screen that
 * finds it set at its start skips the question. Accepting on the age gate or the splash also
 * starts the ad networks, while the policy panel only runs its bound actions. The splash loads the
 * next scene in the background and holds it back until its timer is full. Consent is gathered
 * separately, and its answer returns through the main-thread queue.
 */
#include "services/privacy/Privacy.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/platform/Services.h"
#include "engine/platform/ThreadDispatcher.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "services/ads/AdsManager.h"
#include "services/consent/ConsentManager.h"

namespace hv {

namespace {

PreferenceStore* Prefs(const Component& c) {
  return c.world().Get<PreferenceStore>();
}

// Without a preference store the answer is no, so the player is asked rather than let through.
bool PolicyAccepted(const Component& c) {
  PreferenceStore* p = Prefs(c);
  return p && p->GetInt("PrivacyPolicy", 0) == 1;
}

// With save false the value is only set in the store, and writing it out is left to a later Save.
void StorePolicyAccepted(const Component& c, bool save) {
  if (PreferenceStore* p = Prefs(c)) {
    p->SetInt("PrivacyPolicy", 1);
    if (save) p->Save();
  }
}

void VisitPolicy() {
  if (AdsManager* ads = AdsManager::Instance) ads->VisitPrivacyPolicy();
}

void StartAds() {
  if (AdsManager* ads = AdsManager::Instance) ads->Initialize_AdNetworks();
}

}  // namespace

// ---------------------------------------------------------------- age gate

void AgeSelect::Start() {
  _instance = this;
  // Accepting stays locked until the slider has been moved; SelectedAge unlocks it.
  if (agree) agree->interactable = false;
  // Returning players pass the gate at once, and the ads start-up runs on every launch.
  if (PolicyAccepted(*this)) AcceptBtn();
}

void AgeSelect::SelectedAge() {
  if (!slider) return;
  value = slider->value();
  // Exactly 1 keeps the button locked, while 1.5 unlocks it although the label still reads 1.
  if (agree) agree->interactable = value > 1;
  // Only the label is cut to whole years: 7.8 shows as 7, but 7.8 is what gets stored.
  if (age) age->text = std::to_string(static_cast<int>(value)) + " Year(s) Old";
  // Not saved here, as this runs on every slider move; AcceptBtn saves the store.
  if (PreferenceStore* p = Prefs(*this)) p->SetFloat("Age", value);
}

void AgeSelect::AcceptBtn() {
  // Stored and saved before the bound actions run, since those may leave this scene.
  StorePolicyAccepted(*this, true);
  StartAds();
  for (const OperationCall& call : OnAccept) call.Invoke();
}

void AgeSelect::VisitWebsite() {
  VisitPolicy();
}

// ---------------------------------------------------------------- policy controls

void PrivacyPolicyBtn::VisitWebsite() {
  VisitPolicy();
}

void PrivacyPanel_TQ::ShowPolicy() {
  yesFlag = true;
  // Once accepted, asking for the panel runs the accept actions directly, so they can run many
  // times over a player's visits.
  if (PolicyAccepted(*this)) {
    for (const OperationCall& call : OnAcceptPolicy) call.Invoke();
    if (PPPanel) PPPanel->SetActive(false);
  } else if (PPPanel) {
    PPPanel->SetActive(true);
  }
}

void PrivacyPanel_TQ::AcceptOurPrivacyPolicy() {
  // The actions run before the value is stored, so one that reads "PrivacyPolicy" still sees the
  // earlier state.
  for (const OperationCall& call : OnAcceptPolicy) call.Invoke();
  StorePolicyAccepted(*this, false);
  if (PPPanel) PPPanel->SetActive(false);
}

void PrivacyPanel_TQ::VisitWebsite() {
  VisitPolicy();
}

void SplashPopup::Start() {
  if (PolicyAccepted(*this)) {
    // For a returning player only the load starts here; the ads start-up belongs to
    // OnPolicyAccepted.
    StartTimedLoad();
    if (PolicyPanel) PolicyPanel->SetActive(false);
  } else if (PolicyPanel) {
    PolicyPanel->SetActive(true);
  }
}

void SplashPopup::Accept() {
  StorePolicyAccepted(*this, true);
  OnPolicyAccepted();
}

void SplashPopup::OnPolicyAccepted() {
  StartTimedLoad();
  if (PolicyPanel) PolicyPanel->SetActive(false);
  if (LoadingPanel) LoadingPanel->SetActive(true);
  StartAds();
}

void SplashPopup::StartTimedLoad() {
  if (load_) return;  // accepted twice: one load
  // The scene manager is used unchecked, so it must be registered before this screen starts.
  load_ = world().Get<SceneManager>()->LoadSceneAsync(LevelToLoadIndex);
  // Keeps a quickly loaded scene from replacing the splash before Update has filled the bar.
  if (load_) load_->allowSceneActivation = false;
  timer_ = 0;
}

void SplashPopup::Update() {
  if (!load_) return;
  // Progress is elapsed time over duration: with LoadingDuration 4, a frame of 0.02 s adds 0.005,
  // so the bar fills in 4 s. The lower limit avoids dividing by zero. The bar follows this timer,
  // not the real loading progress.
  timer_ += world().time().deltaTime / std::max(LoadingDuration, 0.001f);
  if (LoadingBar) LoadingBar->SetFillAmount(std::min(timer_, 1.0f));
  if (timer_ >= 1) load_->allowSceneActivation = true;
}

void SplashPopup::VisitWebsite() {
  VisitPolicy();
}

// ---------------------------------------------------------------- consent settings

void ConsentPreferences::Start() {
  ShowButtonByStatus();
}

void ConsentPreferences::ShowButtonByStatus() {
  auto* consent = world().Get<ConsentPlatform>();
  // Only Obtained shows the button; NotRequired, Unknown or a missing consent service hide it.
  bool obtained = consent && consent->status() == ConsentStatus::Obtained;
  if (SettingsBtn) SettingsBtn->gameObject()->SetActive(obtained);
}

void ConsentPreferences::OpenSettings() {
  if (LoadingPanel) LoadingPanel->SetActive(true);
  // The earlier answer is cleared before gathering starts.
  if (auto* consent = world().Get<ConsentPlatform>()) consent->Reset();
  AdsManager* ads = AdsManager::Instance;
  bool debug = ads && ads->TestAds;
  // Without an ads manager the player is treated as under age, the stricter choice, and debug
  // stays off.
  bool family = !ads || ads->IsForFamily;
  // The answer may come on the consent service's thread, and after this button is gone.
  DispatchReceiver receiver = ThreadDispatcher::Receiver(*this);
  ConsentManager::GatherConsent(world(), debug, family,
                                [this, receiver](ConsentStatus, const std::string&) {
                                  // The raw pointer is used only inside the queued closure, which
                                  // is tied to the receiver; touching members directly in the
                                  // completion could happen on another thread.
                                  ThreadDispatcher::Enqueue(receiver, [this] {
                                    if (LoadingPanel) LoadingPanel->SetActive(false);
                                    // The status may have changed, so the button is decided anew.
                                    ShowButtonByStatus();
                                  });
                                });
}

void GatePassed::Pass() {
  if (gate) gate->SetActive(false);
  if (next) next->SetActive(true);
}

HV_REGISTER_COMPONENT(GatePassed) {
  r.Field("gate", &GatePassed::gate);
  r.Field("next", &GatePassed::next);
  r.Op("Pass", &GatePassed::Pass);
}
HV_REGISTER_COMPONENT(AgeSelect) {
  r.Field("slider", &AgeSelect::slider);
  r.Field("age", &AgeSelect::age);
  r.Field("agree", &AgeSelect::agree);
  r.Field("value", &AgeSelect::value);
  r.Field("OnAccept", &AgeSelect::OnAccept);
  r.Op("SelectedAge", &AgeSelect::SelectedAge);
  r.Op("AcceptBtn", &AgeSelect::AcceptBtn);
  r.Op("VisitWebsite", &AgeSelect::VisitWebsite);
}
HV_REGISTER_COMPONENT(PrivacyPolicyBtn) {
  r.Op("VisitWebsite", &PrivacyPolicyBtn::VisitWebsite);
}
HV_REGISTER_COMPONENT(PrivacyPanel_TQ) {
  r.Field("PPPanel", &PrivacyPanel_TQ::PPPanel);
  r.Field("yesFlag", &PrivacyPanel_TQ::yesFlag);
  r.Field("OnAcceptPolicy", &PrivacyPanel_TQ::OnAcceptPolicy);
  r.Op("ShowPolicy", &PrivacyPanel_TQ::ShowPolicy);
  r.Op("AcceptOurPrivacyPolicy", &PrivacyPanel_TQ::AcceptOurPrivacyPolicy);
  r.Op("VisitWebsite", &PrivacyPanel_TQ::VisitWebsite);
}
HV_REGISTER_COMPONENT(SplashPopup) {
  r.Field("PolicyPanel", &SplashPopup::PolicyPanel);
  r.Field("LoadingPanel", &SplashPopup::LoadingPanel);
  r.Field("LoadingBar", &SplashPopup::LoadingBar);
  r.Field("LoadingDuration", &SplashPopup::LoadingDuration);
  r.Field("LevelToLoadIndex", &SplashPopup::LevelToLoadIndex);
  r.Op("Accept", &SplashPopup::Accept);
  // Also callable by name without Accept; that path loads the scene and starts the ads but does
  // not store the acceptance.
  r.Op("OnPolicyAccepted", &SplashPopup::OnPolicyAccepted);
  r.Op("VisitWebsite", &SplashPopup::VisitWebsite);
}
HV_REGISTER_COMPONENT(ConsentPreferences) {
  r.Field("LoadingPanel", &ConsentPreferences::LoadingPanel);
  r.Field("SettingsBtn", &ConsentPreferences::SettingsBtn);
  r.Op("OpenSettings", &ConsentPreferences::OpenSettings);
}

}  // namespace hv
