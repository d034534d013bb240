#pragma once
// A vehicle (or animal) that drives between two turning points, facing the way
// it goes by the sign of its x scale, with a horn on a 5 s limit.

#include "engine/anim/ParticleSystem.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/World.h"

namespace hv {

/// Moves its object back and forth along local x.
class MoveLeftRight : public Component {
 public:
  float Left_X_Pos = 0;
  float Right_X_Pos = 0;
  /// Signed local x scale given at each turn; its sign flips at every turn.
  float tempScale = 1;
  float MovingSpeed = 300;
  Ref<GameObject> tyre1;
  Ref<GameObject> tyre2;
  Ref<ParticleSystem> Smoke;
  bool left = true;
  bool right = false;
  bool isStart = false;
  float _clickedSpeed = 0;
  Ref<AudioSource> carHorn;
  bool playhorn = false;

  void Start() override;
  void Update() override;
  void StartCar();
  void PlayCarHorn();
  void PlayCrabSound();
  void AquraimClicked();
  void SetDefaultValue();
  void ChangeDirection();

 private:
  void Turn(bool towardLeft);
};

}  // namespace hv
