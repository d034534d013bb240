/*
 * Keeps the badge in step with the global notification count and moves the achievements list in
 * and out of view. The count is polled each frame, so code that changes it need not notify the
 * button. btn and btnscale are opposites: one hides the button and slides the list in, the other
 * parks the list and brings the button back.
 */
#include "progress/AchivementButton.h"

#include "engine/core/Registry.h"
#include "engine/tween/Tween.h"
#include "progress/AchievementUpdater.h"
#include "progress/MWD_GameData.h"

namespace hv {

void AchivementButton::Awake() {
  ShowBadge();
}

void AchivementButton::Update() {
  notificationCircleText->text = std::to_string(MWD_GlobalConstant::notificationCount);
  ShowBadge();
}

void AchivementButton::ShowBadge() {
  notificationCircle->SetActive(MWD_GlobalConstant::notificationCount != 0);
}

void AchivementButton::btn() {
  // Hidden by scale, so the object stays active and can be shown again by btnscale.
  transform()->SetLocalScale({0, 0, 0});
  // The panel settles 3.2 s after the tap, and OutBack carries it slightly past y = 0 before that.
  TweenManager::Of(world())
      .LocalMoveY(content.Checked(), 0, 3.0f)
      .SetDelay(0.2f)
      .SetEase(Ease::OutBack);
}

void AchivementButton::btnscale() {
  // A list closed while it still slides in stops sliding: one tap closes it.
  TweenManager::Of(world()).Cancel(content.Checked());
  content->transform()->SetLocalPosition(kParkedPosition);
  transform()->SetLocalScale({0.5f, 0.5f, 0});
}

bool AchivementButton::listOpen() const {
  GameObject* list = content.get();
  // The one-unit margin absorbs rounding: y = 2012 is parked, anything below 2011 is open. During
  // the slide's 0.2 s delay this is still false.
  return list && list->activeInHierarchy() &&
         list->transform()->localPosition().y < kParkedPosition.y - 1;
}

void AchivementButton::LevelUp() {
  if (AchievementUpdater* updater = AchievementUpdater::Instance) updater->Add("BronzeFree", 7);
}

HV_REGISTER_COMPONENT(AchivementButton) {
  r.Field("notificationCircle", &AchivementButton::notificationCircle);
  r.Field("notificationCircleText", &AchivementButton::notificationCircleText);
  r.Field("content", &AchivementButton::content);
  r.Op("btn", &AchivementButton::btn);
  r.Op("btnscale", &AchivementButton::btnscale);
  r.Op("LevelUp", &AchivementButton::LevelUp);
}

}  // namespace hv
