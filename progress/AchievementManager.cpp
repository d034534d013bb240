/*
 * Fills the prepared rows from the stored totals each time the screen is enabled, after hiding
 * those of the previous build. The first build of a screen object also appends keys and targets to
 * the static lists that AchievementUpdater searches, and counts waiting claims into the badge. A
 * MWD_GameData object must exist before the screen is enabled.
 */
#include "progress/AchievementManager.h"

#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "progress/MWD_GameData.h"

namespace hv {

// This list and the next are matched by index, so an entry must be added to both together.
std::vector<std::string> AchievementManager::achivementKeys;
std::vector<float> AchievementManager::achivementTargetPrograss;

void AchievementManager::OnEnable() {
  InitaiteAchivement();
}

void AchievementManager::DestroyAll() {
  // Builds append rows in order from 0, so index i here is also the index of the row to hide. Rows
  // are deactivated, not destroyed, and get reused.
  for (size_t i = 0; i < AchivementObjGenrated.size(); ++i) {
    Log(std::to_string(i));
    achievementsRows.at(i)->SetActive(false);
  }
  AchivementObjGenrated.clear();
}

void AchievementManager::InitaiteAchivement() {
  DestroyAll();
  MWD_GameData& data = MWD_GameData::Require();
  for (size_t i = 0; i < Achievements.size(); ++i) {
    const Achievement& a = Achievements[i];
    // at() throws when there are fewer rows than achievements.
    GameObject* row = achievementsRows.at(i).Checked();
    if (!getAllTargetProcess) {
      achivementTargetPrograss.push_back(a.TargetProgress);
      achivementKeys.push_back(a.Key);
    }
    row->SetActive(true);
    AchivementObjGenrated.emplace_back(row);
    itemInfo = row->GetComponent<AchievementItem>();
    AchievementItem& item = *itemInfo;
    item.name->text = a.Name;
    item.key = a.Key;
    item.Description->text = a.Description;

    float p = data.GetAchievementProgressData(a.Key);
    // Reaching the target exactly counts as complete: 50 of 50 shows the claim button or, once
    // claimed, the mark.
    if (p >= a.TargetProgress) {
      item.image->sprite = a.IconComplete;
      if (data.GetAchievemenClaim("is" + a.Name)) {
        item.claimedImage->SetActive(true);
      } else {
        item.claimBtn->SetActive(true);
        // Counted in the first build alone, since reopening the list would count the same claims
        // again; later unlocks are counted by AchievementUpdater.
        if (!getAllTargetProcess) MWD_GlobalConstant::notificationCount += 1;
      }
      item.rewardImage->SetActive(false);
      // A complete row shows the target instead of the total, so 60 of 50 reads "50".
      item.curentProgress->text = FormatProgress(a.TargetProgress);
    } else {
      item.rewardImage->SetActive(true);
      item.image->sprite = a.IconIncomplete;
      item.curentProgress->text = FormatProgress(p);
    }
    Log(FormatProgress(p) + "Name:" + a.Name);

    item.target->text = FormatProgress(a.TargetProgress);
    item.rewardText->text = std::to_string(a.RewardPoints);
    item.currentp = p;
    item.targetP = a.TargetProgress;
    // Must follow the key and targetP assignments, because it rereads the total by key and divides
    // by the target.
    item.SetProgressBar();
    if (achivementContainer) row->transform()->SetParent(achivementContainer->transform(), false);
  }
  getAllTargetProcess = true;
}

void AchievementManager::Close() {
  gameObject()->SetActive(false);
}

HV_REGISTER_COMPONENT(AchievementManager) {
  r.Field("Achievements", &AchievementManager::Achievements);
  r.Field("achievementsRows", &AchievementManager::achievementsRows);
  r.Field("achivementContainer", &AchievementManager::achivementContainer);
  // AchivementObjGenrated, itemInfo and getAllTargetProcess are run-time state: a copy of the
  // screen starts without them, as one loaded from its scene does.
  r.Op("InitaiteAchivement", &AchievementManager::InitaiteAchivement);
  r.Op("DestroyAll", &AchievementManager::DestroyAll);
  r.Op("Close", &AchievementManager::Close);
}

}  // namespace hv
