#pragma once
// The small pieces around the character choice: items shown only once their own key is
// set, the icon that opens and closes a sub-panel, the character popup with its four
// group panels and the collectible hearts that count coins. (An item unlocked by a rewarded
// advert is scene data: its locked look's button asks a `RewardedAdAdapter`, whose reward
// calls the item's `itemchk.unlock` and `itemchk.ShowUnlocked`.)

#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/Assets.h"
#include "engine/core/World.h"

namespace hv {

/// An item that shows only when the int stored under its own object name is not 0.
class SpinnerItemsUnlock : public Component {
 public:
  void Awake() override;
};

/// Opens and closes a sub-panel.
class NewCharIcon : public Component {
 public:
  Ref<GameObject> ChildPanel;
  /// The icon's button: shows the sub-panel when it is hidden, hides it when it is shown.
  void CharIconClicked();
  /// Hides the sub-panel (its work is done, e.g. once a character in it is unlocked).
  void ClosePanel();
};

/// Characters unlocked by a key join the scene's character panel: each is a copy of a panel
/// character (the body it shares) with its own look, put at the row's end, and the row closes
/// up so that everyone fits where the row stood (the panel shows its row whole, so nobody is
/// left beyond its end). The copies are made when the scene starts, while every panel character
/// is still at home, and kept aside until their key is set: at once when it is set already, or
/// when Join is called for it.
class UnlockedCharacters : public Component {
 public:
  /// The unlock keys ("Grandma"); each joining character is named after its key.
  std::vector<std::string> keys;
  /// For each key, the name of the panel character whose copy it is ("Mum").
  std::vector<std::string> templates;
  /// For each key, the sprite of the copy's "Body" picture (its own face and hair).
  std::vector<SpritePtr> bodies;

  void Start() override;
  /// Brings the character of `key` into the panel if its key is set and it is not there yet.
  void Join(const std::string& key);

 private:
  std::vector<Ref<GameObject>> copies_;
  std::vector<bool> joined_;
  float rowStart_ = 0;
  float rowEnd_ = 0;
};

/// The character popup: its icon's animator "State" (0 never opened, 1 open, 2 closed) and
/// the four character-group panels, of which at most one is shown.
class ChacterPopupController : public Component {
 public:
  Ref<Animator> Icon;
  Ref<GameObject> babyPanel;
  Ref<GameObject> adultPanel;
  Ref<GameObject> parentsPanel;
  Ref<GameObject> grandParents;

  void Awake() override;
  /// Opens a popup that was never opened or was closed; closes an open one and hides
  /// every group panel.
  void IconClicked();
  void BabyPanelClicked();
  void AdultPanelClicked();
  void ParentsPanelClicked();
  void GrandParentClicked();
  void DisableAllPanels();

 private:
  /// Shows one panel first, then hides the other three.
  void ShowOnly(GameObject* panel);
};

/// A collectible heart: one more coin, shown on the "HeartBg" counter.
class HeartClickedScript : public Component {
 public:
  void HeartClicked();
  /// Shows coins in the scene's heart counter, the text on the first child of "HeartBg"; a
  /// scene without the counter shows nothing. Scene start and every heart show it this one way.
  static void ShowCoins(World& world, int coins);
};

}  // namespace hv
