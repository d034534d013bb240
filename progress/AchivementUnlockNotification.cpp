/*
 * Times a notice panel: each enabling starts a wait, after which the updater is released for its
 * next notice and the panel's object is hidden.
 */
#include "progress/AchivementUnlockNotification.h"

#include "engine/core/Registry.h"
#include "progress/AchievementUpdater.h"

namespace hv {

void AchivementUnlockNotification::OnEnable() {
  StartSequence(DeActiveObject());
}

Sequence AchivementUnlockNotification::DeActiveObject() {
  co_await WaitForSeconds(kShowSeconds);
  if (AchievementUpdater* updater = AchievementUpdater::Instance) {
    // Must come before the call, which returns at once while playing is set.
    updater->playing = false;
    updater->StartShowNotification();
  }
  // The next notice waits 0.1 s before activating its panel, so this hide comes first.
  gameObject()->SetActive(false);
}

HV_REGISTER_COMPONENT(AchivementUnlockNotification) {
  r.Field("descriptionText", &AchivementUnlockNotification::descriptionText);
  r.Field("alreadyPoints", &AchivementUnlockNotification::alreadyPoints);
  r.Field("addingPoints", &AchivementUnlockNotification::addingPoints);
}

}  // namespace hv
