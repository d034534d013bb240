#pragma once
// The body of a player-type character: a standing body (first child) and a sitting body
// (second child), blinking, items in the hand of both bodies, beds, water objects, the
// way back into the character panel, and the named seats that carry it in their own pose.

#include "characters/SettledBody.h"
#include "engine/core/World.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/ui/Image.h"

namespace hv {

class DragAndDropTarvo;

/// The body component of the characters whose face is a PlayerEatingController.
class PlayerSittingController : public Component {
 public:
  /// Closed-eye overlays of the standing and the sitting body; shown means eyes shut.
  Ref<Image> Eyes, SittingEyes;
  /// The held item in the hand of each body.
  Ref<Image> SitPicker, StandPicker;
  /// In the character panel; every reaction but riding is skipped while set.
  bool inPanel = true;
  /// The local scale at scene start.
  Vector3 myLocalScale{1, 1, 1};
  /// The local position inside a bed.
  Vector3 myBedPosition;
  /// The drag controller, found when the scene starts.
  Ref<DragAndDropTarvo> TmpDrag;
  /// The seat the character occupies.
  Ref<GameObject> TempChair;
  /// Lies in a bed; the eyes stay shut.
  bool isSleeping = false;
  /// Kept for scene data; nothing reads them.
  int TempInjury = 0;
  Ref<GameObject> _blank, _blank2;
  Ref<Rigidbody2D> _rb;

  void Start() override;
  void OnTriggerEnter2D(Collider2D* other) override;
  void OnTriggerExit2D(Collider2D* other) override;
  void OnTriggerStay2D(Collider2D* other) override;
  void OnCollisionEnter2D(const Collision2D& collision) override;

  /// Hides both eye overlays and schedules CloseEyes after 1 s (not while sleeping).
  void OpenEyes();
  /// Shows both eye overlays and, unless sleeping, schedules OpenEyes after 0.4 s.
  void CloseEyes();
  /// Puts the item's sprite into the hand of both bodies.
  void PickAbleItemsActivated(GameObject* item);
  /// Leaves the seat while the character is held: frees the seat and stands up.
  void ChairColliderOn();
  /// Activates both pickers and sizes them to their sprites; index is not used.
  void ChangePickingSprite(int index);
  /// Switches the character's own animator off and stops the sound effect.
  void DisableAnimator();
  /// Called by the drag controller as it picks the child up: a seated or lying body weighs
  /// its own again.
  void FreeBody();

 private:
  /// Carried onto the panel from the room; it goes back in once the finger is over it too.
  bool overPanel_ = false;
  bool Held() const;
  void StopBody();
  void SettleBody();
  void ReturnToPanel(GameObject* panel);
  void LieDown(GameObject* bed);
  void SitDown(GameObject* seat, Collider2D* seatCollider);
  void ShowBodies(bool standing);
  /// Where the child stands in the panel (its place when the scene started).
  float panelHomeY_ = 0;
  SettledBody settled_;
};

}  // namespace hv
