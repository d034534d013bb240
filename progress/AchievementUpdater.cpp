/*
 * Adds progress to stored totals and announces the result. Add passes through SafeCall to AddNow,
 * which stores the new total and then either shows the unlock panel or queues a progress notice.
 * StartShowNotification launches ShowNextNotice, which hands the oldest entry to the progress
 * panel. The playing flag holds back further notices until a panel times out, clears it and calls
 * StartShowNotification again.
 */
#include "progress/AchievementUpdater.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "progress/Achievement.h"
#include "progress/AchievementManager.h"
#include "progress/MWD_GameData.h"

namespace hv {

AchievementUpdater* AchievementUpdater::Instance = nullptr;

AchievementUpdater::~AchievementUpdater() {
  // Destroying a later updater must not clear the pointer to the first one.
  if (Instance == this) Instance = nullptr;
}

void AchievementUpdater::Awake() {
  if (!Instance) Instance = this;
  count = 0;
  playing = false;
  dictionaryToQue.clear();
  world().DontDestroyOnLoad(gameObject());
}

void AchievementUpdater::Add(const std::string& name, int progress) {
  // The cast picks the float overload; without it this function would call itself endlessly.
  Add(name, static_cast<float>(progress));
}

void AchievementUpdater::Add(const std::string& name, float progress) {
  // Callers are scene handlers in the middle of their own work: a failure here is logged,
  // never thrown back at them.
  world().SafeCall(this, "Add", [&] { AddNow(name, progress); });
}

void AchievementUpdater::AddNow(const std::string& name, float progress) {
  MWD_GameData& store = MWD_GameData::Require();
  // Read before the write, since the notice shows the old total: with 5 stored, adding 7 stores 12
  // and queues "5" and "+7".
  data = store.GetAchievementProgressData(name);
  store.SetAchievementProgressData(name, data + progress);

  const auto& keys = AchievementManager::achivementKeys;
  auto found = std::find(keys.begin(), keys.end(), name);
  // Not registered by any list build in this run: the total is stored, nothing is shown.
  if (found == keys.end()) return;
  const float targetTotal =
      AchievementManager::achivementTargetPrograss.at(static_cast<size_t>(found - keys.begin()));

  const float total = store.GetAchievementProgressData(name);
  if (total >= targetTotal) {
    // The stored flag makes the unlock notice a one-time event; later additions above the target
    // still raise the total but show nothing.
    if (store.GetAchievemenIsUnlock(name)) return;
    store.SetAchievemenIsUnlock(name, true);
    achivementUnlockNotification->gameObject()->SetActive(true);
    MWD_GlobalConstant::notificationCount += 1;
    achivementUnlockNotification->descriptionText->text = name + " is Unlocked";
    return;
  }
  count += 1;
  // Numbers rise with each notice and the map sorts by them, so begin() is the oldest entry.
  dictionaryToQue[count] = {name, progress, data};
  Log("dictionaryToQue: " + std::to_string(dictionaryToQue.size()));
  StartShowNotification();
}

void AchievementUpdater::StartShowNotification() {
  if (dictionaryToQue.empty() || playing) return;
  // Set before the sequence starts, so calls arriving during its 0.1 s wait do not launch a second
  // one.
  playing = true;
  StartSequence(ShowNextNotice());
}

Sequence AchievementUpdater::ShowNextNotice() {
  co_await WaitForSeconds(0.1);
  if (dictionaryToQue.empty()) {
    // Someone took the entry meanwhile; stay ready for the next one.
    playing = false;
    co_return;
  }
  auto oldest = dictionaryToQue.begin();
  // Copies the tuple. CallToUpdateNotification erases the entry before it uses name, so a
  // reference into the map would dangle.
  auto [name, progress, previous] = oldest->second;
  CallToUpdateNotification(name, progress, previous, oldest->first);
}

void AchievementUpdater::CallToUpdateNotification(const std::string& name, float progress,
                                                  float preValue, int key) {
  dictionaryToQue.erase(key);
  AchivementUnlockNotification& panel = *achivementUpdateNotification;
  // Activating the object starts the panel's own timer through its OnEnable, which later moves the
  // queue on.
  panel.gameObject()->SetActive(true);
  panel.descriptionText->text = name;
  panel.alreadyPoints->text = FormatProgress(preValue);
  // Appended: GCC 12 at -O3 warns falsely (-Wrestrict) on "+" + string.
  panel.addingPoints->text = "+";
  panel.addingPoints->text += FormatProgress(progress);
}

HV_REGISTER_COMPONENT(AchievementUpdater) {
  r.Field("achivementUnlockNotification", &AchievementUpdater::achivementUnlockNotification);
  r.Field("achivementUpdateNotification", &AchievementUpdater::achivementUpdateNotification);
  r.Field("playing", &AchievementUpdater::playing);
  r.Field("count", &AchievementUpdater::count);
  r.Field("data", &AchievementUpdater::data);
  r.Op("StartShowNotification", &AchievementUpdater::StartShowNotification);
}

}  // namespace hv
