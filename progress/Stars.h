#pragma once
// The star game on top of a play scene: two standing stars at random spots, a
// flying star on one of four paths every 17 s, a six-slot star bar that each
// tapped star lights, and the gift box that opens at six stars and unlocks one
// locked item for good.

#include <string>
#include <vector>

#include "engine/core/World.h"

namespace hv {

/// A lockable item: inactive until the int under `savestring` is 1.
class itemchk : public Component {
 public:
  /// The item's key in the preference store.
  std::string savestring;
  /// The locked look (a grey silhouette with a padlock), hidden once unlocked.
  Ref<GameObject> gb;

  void Awake() override;
  void Update() override;
  /// True when the stored value is 1.
  bool ItemUnlocked() const;
  /// Stores 1 under the key; the item counts as unlocked from now on.
  void unlock();
  /// Shows an unlocked item at once instead of from the next scene start; a locked one stays
  /// hidden. Bound after `unlock` where a reward hands the item out mid-scene.
  void ShowUnlocked();
};

/// Places the two standing stars on random candidate spots.
class star_random_spawn : public Component {
 public:
  std::vector<Ref<Transform>> poses1;
  std::vector<Ref<Transform>> poses2;
  std::vector<Ref<GameObject>> stars;
  int random = 0;
  int random2 = 0;

  void Start() override;
  /// Picks new spots for both stars.
  void change_pos();
};

/// Sends the flying star along one of the paths "star_path1".."star_path4" every 17 s.
class flying_star : public Component {
 public:
  void Start() override;
  /// Starts one more endless flight cycle (a cycle never ends on its own).
  void StartCycle();
  /// Stops every tween on the star.
  void stop();

 private:
  Sequence Cycle();
};

/// On every star: the tap, the sparkling copy's flight to the bar and the slot counter.
class star_gotopos : public Component {
 public:
  /// Where star copies start; moved onto the star when the scene starts.
  Ref<Transform> pos;
  /// The sparkling copy (a particle trail).
  Ref<GameObject> star_effect;
  /// Index of the last lit slot, -1 for an empty bar; one value for the whole run.
  static int counter;
  /// Looked up every frame: the star bar, the gift box, the slots and the standing stars.
  Ref<Transform> posx;
  Ref<GameObject> gift_box;
  std::vector<Ref<GameObject>> stars;
  std::vector<Ref<GameObject>> star;
  /// The last tap was on the flying star.
  bool chk = false;
  /// The latest copy.
  Ref<GameObject> tempObject;

  void Start() override;
  void Update() override;
  /// A standing star's button.
  void star_press();
  /// The flying star's button.
  void flyingstar_press();
  /// Empties the run-wide counter (for binding at scene start).
  void counterzero();

  // Delayed steps of a tap.
  void stop_p();
  void stop();
  void enable();
  void w8fornewstar();

 private:
  void Lookup();
  GameObject* LaunchCopy();
};

/// On the gift box: grows in at six stars, opens on a tap and unlocks one item.
class gift_Script : public Component {
 public:
  Ref<GameObject> lid;
  Ref<GameObject> giftbox;
  Ref<GameObject> col;
  /// Every reward item; each carries an itemchk.
  std::vector<Ref<GameObject>> items;
  /// Looked up every physics step.
  std::vector<Ref<GameObject>> stars;
  std::vector<Ref<GameObject>> chk_pos;
  /// Candidates of the current gift.
  std::vector<Ref<GameObject>> MyList;
  int randomno = 0;
  /// The current gift press handed out a reward.
  bool flag = false;

  void Start() override;
  void FixedUpdate() override;
  /// The gift box's button: opens the lid and hands out one item.
  void gift_box();
  /// Grows the box in with its lid shut (the sixth star).
  void box_open();
  /// Hides the box and makes it tappable again.
  void reset_box();
  /// Hides every standing star.
  void zerostar();
  /// Shows every standing star and makes it tappable again.
  void resetpos();
  /// Empties every slot of the bar.
  void reset_bar();
  void gift_pop();

 private:
  void Lookup();
};

}  // namespace hv
