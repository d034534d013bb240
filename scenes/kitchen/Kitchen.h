#pragma once
// The kitchen: cabinet doors, carpets, plant pots, a toy horse, a toy, a car, the sink tap, a
// picture, the fridge, the milk machine and the bread loaf, each answering a tap through a
// handler bound to its button; and three props that take dropped items: a fridge shelf, a jug
// and a waste bin.

#include <vector>

#include "engine/anim/Animation.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/ui/Image.h"

namespace hv {

/// The kitchen's scene controller.
class Kitchen : public Component {
 public:
  Ref<GameObject> leftOpen, leftClose, RightOpen, RightClose;
  std::vector<SpritePtr> Carpets;
  Ref<Image> Carpet, Carpet2;
  int _tempCarpetIndex = 0, _tempCarpetIndex2 = 0;
  std::vector<SpritePtr> Plants;
  Ref<Image> Flower, Flower2;
  int _tempFlowerIndex = 0, _tempFlowerIndex2 = 0;
  Ref<Animation> Horse, Toy;
  Ref<GameObject> BreadSlicePrefabs;
  Ref<Transform> BreadPosition;
  Ref<Animation> Car;
  Ref<GameObject> Tyre1, Tyre2;
  bool CarMoveTyre = false;
  Ref<Image> WaterFromTap;
  Ref<Image> SinkWater, Bubbles;
  bool _Start = false, _Stop = false;
  float waterLayerColor = 0;
  Ref<Image> Pic;
  std::vector<SpritePtr> _pics;
  int _tempPicIndex = 0;
  Ref<Transform> frigItemsContainer;
  Ref<GameObject> DoorOpen, DoorClose;
  std::vector<Ref<BoxCollider2D>> bxc;
  std::vector<Ref<Rigidbody2D>> rb;
  Ref<Image> Falling, Falling_Colliding;
  Ref<Image> Cup;
  SpritePtr FullCup;

  void Update() override;

  void DoorClicked(int _temp);
  void CarpetClicked(int _tempCarpet);
  void PlantClicked(int _tempPot);
  void HorseClicked();
  void ToyClicked();
  void CarClicked();
  void CarStop();
  void SinkController(int _IsOn);
  void PicClicked();
  void FrigDoorClicked();
  void MilkMachineClicked();
  void MachineOn();
  void BreadClicked();

 private:
  Sequence WaterFallStart();
  template <class F>
  void Guarded(F&& f);
};

/// A fridge shelf: food dropped on it stays there, still.
class FrigItemColliderController : public Component {
 public:
  void OnCollisionEnter2D(const Collision2D& collision) override;
  void OnTriggerEnter2D(Collider2D* other) override;

 private:
  void Hold(GameObject* item);
};

/// A jug that takes fruit.
class JugColliderController : public Component {
 public:
  void OnTriggerEnter2D(Collider2D* other) override;
};

/// A waste bin: swallows rubbish, plays its animation, and counts each item toward "garbage".
class BinController : public Component {
 public:
  void OnTriggerEnter2D(Collider2D* other) override;
  void Dealy();
  /// Counts and removes every item in the bin (bound to the bin's animation).
  void BinItemsDestroy();
};

}  // namespace hv
