#pragma once
// One row of the achievements list: icon, texts, progress bar, reward badge and
// the claim button that turns into a "claimed" mark.

#include <string>

#include "engine/core/World.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace hv {

/// A row of the achievements list, filled by AchievementManager.
class AchievementItem : public Component {
 public:
  Ref<Image> image;
  /// Display name label; its text forms the claim key.
  Ref<Text> name;
  /// Achievement key (set by the list build).
  std::string key;
  Ref<Text> Description;
  Ref<Text> rewardText;
  Ref<Text> target;
  Ref<Text> curentProgress;
  Ref<GameObject> claimedImage;
  /// The bar: its fill amount is the shown ratio.
  Ref<Image> progressSlider;
  Ref<GameObject> rewardImage;
  Ref<GameObject> claimBtn;
  /// Total last read for this row.
  float currentp = 0;
  /// Target total of this row (set by the list build).
  float targetP = 0;
  /// The reward was claimed while this row object exists.
  bool chk = false;
  /// Icon that moves and grows when the reward is claimed.
  Ref<GameObject> achevmenticon;
  Ref<GameObject> fill;
  Ref<GameObject> background;

  void Start() override;
  void Update() override;

  /// Rereads the stored total and sets the bar's fill to total / target.
  void SetProgressBar();
  /// Claims the reward: sound, claimed mark, icon tween, badge down, claim flag stored.
  void ClaimBtn();
};

}  // namespace hv
