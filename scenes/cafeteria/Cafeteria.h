#pragma once
// The cafeteria: an animated main door, an oven that bakes what is put into it, a coffee machine
// that fills the cup under it and a juicer that spins the juice in its jug and turns the fruit in
// the jug into juice of the next colour.

#include <vector>

#include "engine/anim/Animation.h"
#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/ui/Image.h"

namespace hv {

/// The cafeteria's scene controller.
class Cafeteria : public Component {
 public:
  /// The controller of the current cafeteria (the first one started; cleared when it goes).
  static Cafeteria* _instance;

  Ref<Animation> MainDoor;
  Ref<Image> OvenLight;
  Ref<Image> OvenDooropen, OvenDoorClose;
  Ref<Image> OvenIndicator, OvenitemIndicator;
  Ref<Image> CoffeeLayer;
  Ref<Animator> JuicerBtn;
  Ref<Image> Juice;
  bool juicerPlay = false;
  std::vector<SpritePtr> DiffertJuice;
  int _tempjuice = 0;
  Ref<AudioSource> JuicerSound;
  Ref<GameObject> _Jug;
  std::vector<Ref<Rigidbody2D>> _fruit;

  ~Cafeteria() override;
  void Awake() override;
  void Start() override;

  void MainDoorClicked();
  void DoorBtnEnabled();
  void OvenBtnController();
  void CoffeeMachineClicked();
  void CoffeeMachineBtnEnabled();
  void JuicerBtnCliked();

 private:
  Sequence JuiceSpin();
  template <class F>
  void Guarded(F&& f);
};

/// The oven's inside: an oven item dropped into the open oven is baked.
class OvenItemController : public Component {
 public:
  SpritePtr bakeItem;
  Ref<GameObject> _item;
  void OnTriggerEnter2D(Collider2D* other) override;
  /// Bakes the last item put in.
  void Baked();

 private:
  Sequence BakeAfter(Ref<GameObject> item);
  void Bake(GameObject* item);
};

/// A cup or glass that shows full or empty.
class CoffeeCups_WaterGlass : public Component {
 public:
  SpritePtr empty, full;
  Ref<Image> myImage;
  void Awake() override;
  /// 1 full, 2 empty; any other index keeps the picture. The image then takes its native size.
  void ChangeSprite(int index);
};

/// The coffee machine: a tap pours coffee for a second and fills the cup last seen under it.
class CoffeeMachine : public Component {
 public:
  Ref<Image> coffeeLayer;
  Ref<CoffeeCups_WaterGlass> tempCup;
  void CoffeeMachineClicked();
  void CoffeeLayerOff();
  void OnCollisionEnter2D(const Collision2D& collision) override;
  void OnTriggerEnter2D(Collider2D* other) override;
};

}  // namespace hv
