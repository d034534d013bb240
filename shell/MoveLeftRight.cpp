/*
 * Drives an object back and forth by a small state machine: left and right give the direction, and
 * the sign of the x scale must agree with it. Update moves the object while isStart is set and
 * calls Turn when a bound is reached or the facing does not match. The other methods change that
 * state from outside: StartCar toggles the drive, AquraimClicked raises the speed for a while, and
 * the two sound methods share the playhorn flag.
 */
#include "shell/MoveLeftRight.h"

#include "engine/core/Registry.h"
#include "engine/scene/SceneManager.h"

namespace hv {

void MoveLeftRight::Start() {
  // StartCar toggles, so this sets the object going when isStart begins as false and stops it when
  // it begins as true.
  if (world().Get<SceneManager>()->activeSceneName() == "2.Selection") StartCar();
  // Kept as the base speed for AquraimClicked and SetDefaultValue.
  _clickedSpeed = MovingSpeed;
}

void MoveLeftRight::Turn(bool towardLeft) {
  left = towardLeft;
  right = !towardLeft;
  // tempScale must carry the sign of the present facing before a turn. Going left with 1, it
  // becomes -1, which is what the move to the right requires.
  tempScale = -tempScale;
  Vector3 s = transform()->localScale();
  transform()->SetLocalScale({tempScale, s.y, s.z});
}

void MoveLeftRight::Update() {
  if (!isStart) return;
  // The wheels turn a fixed step per frame, as the original vehicles do.
  for (GameObject* tyre : {tyre1.get(), tyre2.get()}) {
    if (!tyre) continue;
    Vector3 e = tyre->transform()->localEulerAngles();
    tyre->transform()->SetLocalEulerAngles({e.x, e.y, e.z + 5});
  }
  Transform* t = transform();
  float dt = time().deltaTime;
  if (left) {
    Vector3 p = t->localPosition();
    // The bound is tested before the step, so the object can pass it by less than one step. At
    // speed 300 and a 0.02 s frame a step is 6 units.
    if (t->localScale().x > 0 && p.x > Left_X_Pos)
      t->SetLocalPosition({p.x - MovingSpeed * dt, p.y, p.z});
    else
      Turn(false);
  }
  // Not an else: after a turn at the left bound, the move to the right begins in the same frame.
  if (right) {
    Vector3 p = t->localPosition();
    if (t->localScale().x < 0 && p.x < Right_X_Pos)
      t->SetLocalPosition({p.x + MovingSpeed * dt, p.y, p.z});
    else
      Turn(true);
  }
}

void MoveLeftRight::StartCar() {
  isStart = !isStart;
  if (ParticleSystem* smoke = Smoke.get()) {
    if (isStart)
      smoke->Play();
    else
      smoke->Stop();
  }
}

void MoveLeftRight::PlayCarHorn() {
  bool wasOn = playhorn;
  playhorn = !playhorn;
  if (wasOn) {
    // Drops the pending automatic stop. Left in place, it would toggle the horn on again after a
    // manual stop.
    CancelInvoke(&MoveLeftRight::PlayCarHorn);
    if (AudioSource* horn = carHorn.get()) horn->Stop();
  } else {
    if (AudioSource* horn = carHorn.get()) horn->Play();
    // The method calls itself after 5 s, finds playhorn set and takes the stopping branch.
    Invoke(&MoveLeftRight::PlayCarHorn, 5);
  }
}

// Same toggle without the time limit. The flag flips even when no sound source is assigned.
void MoveLeftRight::PlayCrabSound() {
  bool wasOn = playhorn;
  playhorn = !playhorn;
  AudioSource* horn = carHorn.get();
  if (!horn) return;
  if (wasOn)
    horn->Stop();
  else
    horn->Play();
}

void MoveLeftRight::AquraimClicked() {
  // Computed from the base speed, so repeated clicks do not add up: 300 gives 400 each time.
  // Cancelling first restarts the 5 s.
  MovingSpeed = _clickedSpeed + 100;
  CancelInvoke(&MoveLeftRight::SetDefaultValue);
  Invoke(&MoveLeftRight::SetDefaultValue, 5);
}

void MoveLeftRight::SetDefaultValue() {
  MovingSpeed = _clickedSpeed;
}

// Reverses at once, wherever the object is. Unlike Turn, it sets y to 1 and z to 0 instead of
// keeping them.
void MoveLeftRight::ChangeDirection() {
  bool oldLeft = left;
  right = oldLeft;
  left = !oldLeft;
  tempScale = -tempScale;
  transform()->SetLocalScale({tempScale, 1, 0});
}

HV_REGISTER_COMPONENT(MoveLeftRight) {
  r.Field("Left_X_Pos", &MoveLeftRight::Left_X_Pos);
  r.Field("Right_X_Pos", &MoveLeftRight::Right_X_Pos);
  r.Field("tempScale", &MoveLeftRight::tempScale);
  r.Field("MovingSpeed", &MoveLeftRight::MovingSpeed);
  r.Field("tyre1", &MoveLeftRight::tyre1);
  r.Field("tyre2", &MoveLeftRight::tyre2);
  r.Field("Smoke", &MoveLeftRight::Smoke);
  r.Field("left", &MoveLeftRight::left);
  r.Field("right", &MoveLeftRight::right);
  r.Field("isStart", &MoveLeftRight::isStart);
  r.Field("carHorn", &MoveLeftRight::carHorn);
  r.Field("playhorn", &MoveLeftRight::playhorn);
  r.Op("StartCar", &MoveLeftRight::StartCar);
  r.Op("PlayCarHorn", &MoveLeftRight::PlayCarHorn);
  r.Op("PlayCrabSound", &MoveLeftRight::PlayCrabSound);
  r.Op("AquraimClicked", &MoveLeftRight::AquraimClicked);
  r.Op("SetDefaultValue", &MoveLeftRight::SetDefaultValue);
  r.Op("ChangeDirection", &MoveLeftRight::ChangeDirection);
}

}  // namespace hv
