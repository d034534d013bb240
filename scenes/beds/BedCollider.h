#pragma once
// Beds and sleeping mats for the babies. A baby who lies down on a bed or an unrolled mat goes
// out of the room and only its head shows on the pillow (under a blanket on a mat); tapping the
// head wakes it: the head goes, the place is free again and the baby stands in the room. A mat
// lies rolled up until the roller of its colour is dropped on it; a tap on the unrolled mat rolls
// it up again.

#include <string>
#include <vector>

#include "engine/physics/Collider2D.h"
#include "engine/ui/Image.h"

namespace hv {

/// The sleeping places of a room: two beds and three mats.
class BedCollider : public Component {
 public:
  Ref<BoxCollider2D> Bed1, Bed2;
  Ref<BoxCollider2D> mat1, mat2, mat3;
  Ref<GameObject> Blanket, Blanket2, Blanket3;
  Ref<Image> SleepingHead, SleepingHead2, SleepingHead3, SleepingHead4, SleepingHead5;
  std::vector<SpritePtr> Heads;
  std::vector<Ref<GameObject>> Characters;
  std::string SleepingCharName, SleepingCharName2, SleepingCharName3, SleepingCharName4,
      SleepingCharName5;
  int _bednumber = 0;

  /// A baby named _CharName fell asleep on the place named BedNumber ("Bed1" … "Ghada3").
  void BedTrigger(const std::string& _CharName, const std::string& BedNumber);
  void ChangeHeadSprites(int _num, int Bed);
  /// A tap on the head of place 1 to 5 wakes its sleeper.
  void HeadCLicked(int _Position);
  void ActivateCharacter(const std::string& _name);
};

/// A mat place: takes the roller of its colour and unrolls; a tap rolls it up again.
class SleepingMatCollider : public Component {
 public:
  Ref<GameObject> greemMat, RedMat, PurpleMat;
  void OnTriggerEnter2D(Collider2D* other) override;
  void SleepingMatClicked(int _num);
};

/// Watches one sleeping place: a baby who lay down on it is reported to the room's BedCollider
/// and leaves the room until woken, when it stands at wakeSpot. On a mat that is not unrolled the
/// baby gets up again at once.
class BabyBedReporter : public Component {
 public:
  Ref<BedCollider> beds;
  Ref<Transform> wakeSpot;
  void LateUpdate() override;
};

}  // namespace hv
