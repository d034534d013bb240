#pragma once
// An all-in-one character with a standing body (first child) and a sitting body (second
// child): it blinks, takes bags, cash, tickets, cups, cans, bottles, crisps and pencils into
// its hands by name, puts glasses on by name, eats whole foods in one bite sequence, sits on
// chairs and goes back to its row of the character panel.

#include <vector>

#include "engine/core/World.h"
#include "engine/physics/Collider2D.h"
#include "engine/ui/Image.h"

namespace hv {

class Animator;
class DragAndDropTarvo;

class PlayerController : public Component {
 public:
  /// Closed-eye overlays of the standing and the sitting body; shown means eyes shut.
  Ref<Image> Eyes, SittingEyes;
  Ref<DragAndDropTarvo> TmpDrag;
  Ref<GameObject> CurrentSceneScript;
  bool inPanel = true;
  /// Entry 0 for "GLasses1" up to entry 7 for "GLasses8".
  std::vector<SpritePtr> Glasses;
  Ref<Image> GlassesSit, GlassesStand;
  /// Where glasses items go back once they have been put on.
  std::vector<Ref<Transform>> GlassesPositions;
  /// Held-item pictures by the index of the item's name.
  std::vector<SpritePtr> PickAbleItems;
  Ref<Image> SitPicker, StandPicker;
  /// The arm at rest and the arm holding something.
  Ref<Image> NormalPos, PickingPos;
  Ref<Image> StandLips, SitLips;
  /// Lips closed and open.
  SpritePtr Normal, Eating;
  int RandPosForGlasses = 0;
  Ref<GameObject> TempChair;
  Ref<GameObject> tempGlasses;

  void Start() override;
  void Update() override;
  void OnTriggerEnter2D(Collider2D* other) override;
  void OnTriggerStay2D(Collider2D* other) override;
  void OnTriggerExit2D(Collider2D* other) override;

  void Init();
  void OpenEyes();
  void CloseEyes();
  void GlassesActivate(const std::string& name);
  void PickAbleItemsActivated(const std::string& name);
  void EatingAnim();
  /// After 0.99 s switches the animator off and deactivates its object.
  void DisableAnimator(Animator* animator);
  void ChairColliderOn();
  void EntryAnimDestroy();

  /// The picture index and sound (0 = none) of a hand item's name; index -1 when unknown.
  struct HandItem {
    int index = -1;
    int sound = 0;
  };
  static HandItem LookUpHandItem(const std::string& name);

 private:
  /// Carried onto a bench from the room; it goes back once the finger is over the bench too.
  bool overPanel_ = false;
  bool Held() const;
  void StopBody();
  void ShowBodies(bool standing);
  void Eat(GameObject* food);
  void WearGlasses(GameObject* glasses);
  void BackToPanel(GameObject* panel);
  void SitDown(GameObject* chair);
  void SetLips(const SpritePtr& sprite);
  Sequence Chew();
  Sequence SwitchOff(Ref<Animator> animator);
  SequenceId chewing_{};
};

}  // namespace hv
