/*
 * Drives the grown-ups' panel of the main menu and the clearing of saved progress. Open puts the
 * grown-up check in front; a pass is queued through the thread dispatcher and ends in Show, which
 * brings the panel to a known state. Age, music and sounds are not held in the component: each
 * change is written out first, and Refresh then reads the values back to redraw the texts and
 * switches. Clearing progress takes two calls, StartAgain to show the question and
 * ConfirmStartAgain to carry it out.
 */
#include "shell/ParentsArea.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/platform/GrownUpCheck.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/platform/ThreadDispatcher.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "progress/AchievementUpdater.h"
#include "progress/MWD_GameData.h"
#include "services/ads/AdNetworkAdmob.h"
#include "services/ads/AdsManager.h"
#include "shell/SceneFlow.h"
#include "shell/SoundSettings.h"

namespace hv {

namespace {

constexpr const char* kPurpose = "To open the grown-ups' corner";

// An unset or destroyed object is passed over, so a scene may leave out parts of the panel.
void SetActive(const Ref<GameObject>& go, bool on) {
  if (GameObject* g = go.get()) g->SetActive(on);
}

}  // namespace

// ResetProgress deletes whatever is not listed here. A new setting that must survive a fresh start
// has to be added; new progress keys need no entry.
const std::vector<std::string>& KeptSettingKeys() {
  static const std::vector<std::string> keys = {
      "PrivacyPolicy",
      "Age",
      "AdsSettings_Key",
      "ShowAppOpen",
      "privacy",
      "rateus",
      "Score",
      SoundSettings::kMusicKey,
      SoundSettings::kSoundsKey,
  };
  return keys;
}

void ResetProgress(World& world) {
  PreferenceStore* prefs = world.Get<PreferenceStore>();
  // Without a store nothing is cleared, not even the values held in memory below.
  if (!prefs) return;
  const auto& kept = KeptSettingKeys();
  // Keys are compared whole and by case: "Age" is kept, while a key "age" would be deleted.
  for (const std::string& key : prefs->Keys())
    if (std::find(kept.begin(), kept.end(), key) == kept.end()) prefs->DeleteKey(key);
  prefs->Save();
  // What the running game holds of the old progress goes too: the badge number and the
  // notices still waiting to be shown.
  MWD_GlobalConstant::notificationCount = 0;
  if (AchievementUpdater* u = AchievementUpdater::Instance) u->dictionaryToQue.clear();
  Log("Progress cleared: the game starts again");
}

void ParentsArea::Start() {
  SetActive(panel, false);
  SetActive(confirm, false);
  SetActive(cleared, false);
}

// A missing panel counts as closed.
bool ParentsArea::isOpen() const {
  return panel && panel->activeSelf();
}

void ParentsArea::Open() {
  // A tap while the panel shows does not bring up the check again.
  if (isOpen()) return;
  // The check may outlive this menu (a scene change while it shows): a pass then opens nothing.
  DispatchReceiver self = ThreadDispatcher::Receiver(*this);
  GrownUpCheck::AskFor(kPurpose,
                       [self, this] { ThreadDispatcher::Enqueue(self, [this] { Show(); }); });
}

// The question and the note are hidden on each opening, so neither is left over from an earlier
// visit; Close does not touch the note.
void ParentsArea::Show() {
  SetActive(panel, true);
  SetActive(confirm, false);
  SetActive(cleared, false);
  if (MainMenuButtons_TQ* m = menu.get()) m->ClosePanel();
  Refresh();
  Log("Grown-ups' corner opened");
}

// Hiding the question also disarms ConfirmStartAgain, which acts only while the question is
// active.
void ParentsArea::Close() {
  SetActive(confirm, false);
  SetActive(panel, false);
}

void ParentsArea::Refresh() {
  PreferenceStore* prefs = world().Get<PreferenceStore>();
  if (Text* t = ageText.get()) {
    // 0 stands for an age never stored. The cast drops any fraction, so 4.0 reads "4 years" and
    // 1.0 reads "1 year".
    const int age = static_cast<int>(prefs ? prefs->GetFloat("Age", 0) : 0);
    t->text = age > 0 ? std::to_string(age) + (age == 1 ? " year" : " years") : "not set";
  }
  const bool music = SoundSettings::MusicOn(world());
  const bool sounds = SoundSettings::SoundsOn(world());
  if (Text* t = musicText.get()) t->text = music ? "On" : "Off";
  if (Text* t = soundsText.get()) t->text = sounds ? "On" : "Off";
  if (Image* i = musicSwitch.get()) i->sprite = music ? switchOn : switchOff;
  if (Image* i = soundsSwitch.get()) i->sprite = sounds ? switchOn : switchOff;
}

// Rounds first and then limits: with the default range of 2 to 12, 7.6 is stored as 8 and 13 as
// 12. std::clamp requires that minAge is not above maxAge.
void ParentsArea::SetAge(float age) {
  PreferenceStore* prefs = world().Get<PreferenceStore>();
  if (!prefs) return;
  prefs->SetFloat("Age", std::clamp(std::round(age), minAge, maxAge));
  // The store is written before the advert network is told, because that call is given no age.
  prefs->Save();
  // The adverts already running take the new rating for their next request.
  if (AdsManager* ads = AdsManager::Instance)
    if (auto* network = ads->GetComponent<AdNetworkAdmob>()) network->ApplyStoredAge();
  Refresh();
}

void ParentsArea::AgeUp() {
  PreferenceStore* prefs = world().Get<PreferenceStore>();
  const float age = prefs ? prefs->GetFloat("Age", 0) : 0;
  // An age not yet set reads as 0 and goes straight to minAge instead of 1. At the top, 12 + 1 is
  // brought back to 12 by SetAge.
  SetAge(age < minAge ? minAge : age + 1);
}

void ParentsArea::AgeDown() {
  PreferenceStore* prefs = world().Get<PreferenceStore>();
  const float age = prefs ? prefs->GetFloat("Age", 0) : 0;
  // An unset age also becomes minAge here, so the first tap on either button gives 2 by default.
  SetAge(age <= minAge ? minAge : age - 1);
}

void ParentsArea::ToggleMusic() {
  // The new state is the opposite of the stored one, not of what the switch picture shows.
  SoundSettings::SetMusicOn(world(), !SoundSettings::MusicOn(world()));
  Refresh();
}

void ParentsArea::ToggleSounds() {
  SoundSettings::SetSoundsOn(world(), !SoundSettings::SoundsOn(world()));
  Refresh();
}

void ParentsArea::PrivacyPolicy() {
  if (AdsManager* ads = AdsManager::Instance) ads->VisitPrivacyPolicy();
}

void ParentsArea::StartAgain() {
  // The note from an earlier clearing goes away before the question is asked again.
  SetActive(cleared, false);
  SetActive(confirm, true);
}

void ParentsArea::ConfirmStartAgain() {
  // Progress goes only while the question is showing; a call at another time, or in a scene
  // without the question object, does nothing.
  if (!confirm || !confirm->activeSelf()) return;
  ResetProgress(world());
  SetActive(confirm, false);
  SetActive(cleared, true);
}

void ParentsArea::CancelStartAgain() {
  SetActive(confirm, false);
}

// The age limits are registered along with the object references, so the defaults of 2 and 12 can
// be replaced.
HV_REGISTER_COMPONENT(ParentsArea) {
  r.Field("panel", &ParentsArea::panel);
  r.Field("confirm", &ParentsArea::confirm);
  r.Field("cleared", &ParentsArea::cleared);
  r.Field("ageText", &ParentsArea::ageText);
  r.Field("musicText", &ParentsArea::musicText);
  r.Field("soundsText", &ParentsArea::soundsText);
  r.Field("musicSwitch", &ParentsArea::musicSwitch);
  r.Field("soundsSwitch", &ParentsArea::soundsSwitch);
  r.Field("switchOn", &ParentsArea::switchOn);
  r.Field("switchOff", &ParentsArea::switchOff);
  r.Field("menu", &ParentsArea::menu);
  r.Field("minAge", &ParentsArea::minAge);
  r.Field("maxAge", &ParentsArea::maxAge);
  r.Op("Open", &ParentsArea::Open);
  r.Op("Close", &ParentsArea::Close);
  r.Op("AgeUp", &ParentsArea::AgeUp);
  r.Op("AgeDown", &ParentsArea::AgeDown);
  r.Op("ToggleMusic", &ParentsArea::ToggleMusic);
  r.Op("ToggleSounds", &ParentsArea::ToggleSounds);
  r.Op("PrivacyPolicy", &ParentsArea::PrivacyPolicy);
  r.Op("StartAgain", &ParentsArea::StartAgain);
  r.Op("ConfirmStartAgain", &ParentsArea::ConfirmStartAgain);
  r.Op("CancelStartAgain", &ParentsArea::CancelStartAgain);
}

}  // namespace hv
