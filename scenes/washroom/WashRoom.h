#pragma once
// The washroom: bathtub tap and shower, shower curtain, two basins, the towel rail, three bath
// toys, the toilet cabin with its flush and paper roll, a vacuum cleaner, a lotion bottle and the
// main door, each answering a tap through a handler bound to its button.

#include "engine/anim/Animation.h"
#include "engine/physics/Collider2D.h"
#include "engine/ui/Image.h"

namespace hv {

/// The washroom's scene controller.
class WashRoom : public Component {
 public:
  /// The controller of the current washroom (the first one started; cleared when it goes).
  static WashRoom* _instance;

  Ref<GameObject> Partical;
  Ref<Image> TapWater, TapWater2;
  bool WaterFlow = false;
  Ref<Image> CurtainOpen, CurtainClose;
  Ref<Image> BasinTapWater, BasinTapWater2;
  Ref<Image> BasinWater, BasinWater2;
  bool waterOn = false, waterOff = false;
  bool water2_On = false, water2_Off = false;
  float _waterColor = 0, _waterColor2 = 0;
  Ref<Image> TowelStand, TowelStandEmpty;
  Ref<GameObject> Towel;
  Ref<Image> ToiletWater;
  Ref<Image> FlushLeverOn, FlushLeverOff;
  Ref<Image> DoorL, DoorR, OpenDoorL, OpenDoorR;
  Ref<BoxCollider2D> ToiletSeatCollider;
  Ref<GameObject> ToiletPaperPrefabs;
  Ref<Transform> ToiletPaperPosition;
  Ref<GameObject> _tempPaper;
  int Count = 0;
  Ref<Animation> Vacuum;
  Ref<Image> Frog, Frog1, Duck, Duck1, Osworld, Osworld1;
  Ref<GameObject> openDoor, CloseDoor;

  ~WashRoom() override;
  void Start() override;

  void MainDoorClicked();
  void VacuumClicked();
  void VacuumBtnEnabled();
  void TowelClicked();
  void LotionClicked();
  void TubTapClicked();
  void CurtainClicked();
  void BasinTapClicked(int _tempTap);
  void ToysClicked(int _tempToy);
  void FrogEnabled();
  void DuckEnabled();
  void OsworldEnabled();
  void ToiletDoorClicked();
  void Flush();
  void FlushEnbaled();
  void ToiletRollerClicked();

 private:
  Sequence RunningWater();
  Sequence BasinLevel(int basin);
  template <class F>
  void Guarded(F&& f);
};

}  // namespace hv
