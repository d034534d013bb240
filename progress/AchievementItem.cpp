/*
 * Runs one row of the achievements list: it draws the bar from the stored total and carries out a
 * claim. AchievementManager fills key and targetP, which SetProgressBar needs to look up the total
 * and scale it. A claim changes the row at once and stores a flag that later list builds read to
 * show the claimed mark instead of the button.
 */
#include "progress/AchievementItem.h"

#include <cmath>

#include "engine/audio/AudioSource.h"
#include "engine/core/Registry.h"
#include "engine/tween/Tween.h"
#include "progress/MWD_GameData.h"

namespace hv {

void AchievementItem::Start() {
  SetProgressBar();
}

void AchievementItem::Update() {
  // Repeated each frame, so a claimed row keeps its button hidden even if something activates it
  // again.
  if (chk && claimBtn) claimBtn->SetActive(false);
}

void AchievementItem::SetProgressBar() {
  currentp = MWD_GameData::Require().GetAchievementProgressData(key);
  // A total of 30 against a target of 50 gives about 0.6; a total past the target gives more than
  // 1.
  float ratio = currentp * (1.0f / targetP);
  // A zero target gives 0/0 for an empty total; show that as an empty bar.
  if (std::isnan(ratio)) ratio = 0;
  progressSlider->SetFillAmount(ratio);
}

void AchievementItem::ClaimBtn() {
  if (GameObject* click = world().Find("click_s"))
    if (auto* source = click->GetComponent<AudioSource>()) source->Play();
  claimBtn->SetActive(false);
  claimedImage->SetActive(true);
  background->SetActive(false);
  fill->SetActive(false);
  TweenManager& tweens = TweenManager::Of(world());
  Vector3 at = achevmenticon->transform()->localPosition();
  // The move ends after 0.2 s while the growth runs for 0.4 s, so the icon is still growing when
  // it arrives. Its z is kept.
  tweens.LocalMove(achevmenticon.get(), {341, -30, at.z}, 0.2f).SetEase(Ease::Linear);
  tweens.Scale(achevmenticon.get(), Vector3{1.4f, 1.4f, 0}, 0.4f);
  chk = true;
  MWD_GlobalConstant::notificationCount -= 1;
  // The flag is keyed by the label's text, which must still equal the achievement's Name, because
  // the list build looks up "is" + Name.
  MWD_GameData::Require().SetAchievemenClaim("is" + name->text, true);
}

HV_REGISTER_COMPONENT(AchievementItem) {
  r.Field("image", &AchievementItem::image);
  r.Field("name", &AchievementItem::name);
  r.Field("key", &AchievementItem::key);
  r.Field("Description", &AchievementItem::Description);
  r.Field("rewardText", &AchievementItem::rewardText);
  r.Field("target", &AchievementItem::target);
  r.Field("curentProgress", &AchievementItem::curentProgress);
  r.Field("claimedImage", &AchievementItem::claimedImage);
  r.Field("progressSlider", &AchievementItem::progressSlider);
  r.Field("rewardImage", &AchievementItem::rewardImage);
  r.Field("claimBtn", &AchievementItem::claimBtn);
  r.Field("currentp", &AchievementItem::currentp);
  r.Field("targetP", &AchievementItem::targetP);
  r.Field("chk", &AchievementItem::chk);
  r.Field("achevmenticon", &AchievementItem::achevmenticon);
  r.Field("fill", &AchievementItem::fill);
  r.Field("background", &AchievementItem::background);
  r.Op("SetProgressBar", &AchievementItem::SetProgressBar);
  r.Op("ClaimBtn", &AchievementItem::ClaimBtn);
}

}  // namespace hv
