#pragma once
// Whole dresses for player-type characters: a dress item let go over the character is put on
// by its name, and the dress taken off is left folded where the character stands, under the
// name by which it can be put on again.

#include <string>
#include <vector>

#include "engine/ui/Image.h"

namespace hv {

class PlayerSittingController;

/// On the root of a player-type character, next to its PlayerSittingController.
class PlayerDressController : public Component {
 public:
  /// The dress of the standing and of the sitting body.
  Ref<Image> standDress, SitDress;
  /// Standing dresses by dress index; sitting dresses by sitting index.
  std::vector<SpritePtr> dressCollection, sitDressCollection;
  /// Folded-dress templates: entry 0 for "Dress1" up to entry 10 for "Dress11".
  std::vector<Ref<GameObject>> foldingDressPrefabs;
  /// The name of the standing dress worn when the last change began.
  std::string wearingDressName;
  /// The folded-dress entry used last.
  int dressNumber = 0;
  bool changeMyDress = false;
  Ref<PlayerSittingController> _tempSitting;
  /// The last folded dress spawned.
  Ref<GameObject> _tempDress;
  std::string foldingDressName;

  void Start() override;
  /// Puts on a dress item by its name and tag; the item is used up whatever it was.
  void ChangeDress(GameObject* item);
  /// Folds the dress worn and shows standing dress dressIndex.
  void ChangeDress(int dressIndex);
  void GenerateFoldingDress();
  /// Takes no part in the panel's reactions while in the panel.
  bool InPanel() const;

 private:
  /// Puts a folded dress just made down beside the character instead of inside it.
  void LayBeside(GameObject* folded);
};

/// On a dress item for player-type characters: let go over one, it calls its ChangeDress.
class PlayerDressItem : public Component {
 public:
  /// The player-type character the item touches.
  Ref<PlayerDressController> _tempPlayer;

  void OnTriggerEnter2D(Collider2D* other) override;
  void OnTriggerExit2D(Collider2D* other) override;
  void OnMouseUp() override;
  /// Let go now, it would be put on the character it touches.
  bool WillBePutOn() const;
};

}  // namespace hv
