/*
 * Drives the park from timers, a frame step and taps. Start sets off two endless animation loops,
 * each a method that plays its clip and queues itself again, while Update turns the lift's wheels
 * as long as rotateWheel is set. A tap on the lift switches wheels, animator, button images and
 * sound together. The other taps act on single objects, and the ice ball works apart from the
 * scene controller.
 */
#include "scenes/snowpark/SnowPark.h"

#include <string>

#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "progress/AchievementUpdater.h"
#include "scenes/PlaySceneAdverts.h"
#include "shell/MoveLeftRight.h"

namespace hv {

namespace {

void Spin(GameObject* wheel, float degrees) {
  Transform* t = wheel->transform();
  Vector3 e = t->localEulerAngles();
  t->SetLocalEulerAngles({e.x, e.y, e.z + degrees});
}

std::string Number(float v) {
  std::string s = std::to_string(v);
  // Trailing zeros say nothing in a log line: "12.500000" reads "12.5".
  while (!s.empty() && s.back() == '0') s.pop_back();
  // A whole value still ends in its point here: "100.000000" became "100." and now "100". That
  // point also kept the loop from eating the zeros of 100.
  if (!s.empty() && s.back() == '.') s.pop_back();
  return s;
}

}  // namespace

void SnowPark::Start() {
  scene_ads::ShowBanner();
  Invoke(&SnowPark::LoadScene, 1);
  Invoke(&SnowPark::PlayIceSkateAnim, 5);
  PlaySlideAnimation();
}

void SnowPark::LoadScene() {
  scene_ads::ShowInterstitial("Snow");
}

// To be started once: each call queues its own successor, so a second start would add a second
// chain beside the first.
void SnowPark::PlaySlideAnimation() {
  PenguinSlide->Play();
  Invoke(&SnowPark::PlaySlideAnimation, 16);
}

// Loops in the same way; with the first call at 5 s, the next come at 15 and 25.
void SnowPark::PlayIceSkateAnim() {
  skatePenguin2->Play();
  Invoke(&SnowPark::PlayIceSkateAnim, 10);
}

void SnowPark::Update() {
  if (!rotateWheel) return;
  // A fixed step per frame, as the lift's wheels have always turned.
  Spin(bigWheel.get(), -1);
  // The small wheel goes round in 180 frames, the big one in 360.
  Spin(smallWheel.get(), -2);
}

void SnowPark::LiftBtnClicked() {
  Animator* animator = lift.get();
  auto* sound = animator->GetComponent<AudioSource>();
  // The state before the tap, read from the off image; everything below follows from it. If true,
  // the off image goes, the on image appears, and wheels, animator and sound start.
  bool stopped = liftOffBtn->enabled();
  liftOffBtn->SetEnabled(!stopped);
  liftOnBtn->SetEnabled(stopped);
  rotateWheel = stopped;
  animator->SetEnabled(stopped);
  if (!sound) return;
  if (stopped)
    sound->Play();
  else
    sound->Stop();
}

void SnowPark::SkatePenguinClicked() {
  auto* mover = skatePenguin->GetComponent<MoveLeftRight>();
  if (!mover->left) {
    Log("Right");
    mover->left = true;
    mover->right = false;
  } else {
    mover->left = false;
    mover->right = true;
  }
  // A negative x scale mirrors the penguin: 1 becomes -1, and the next tap turns it back. The
  // value is kept in the mover, so each flip builds on the last.
  mover->tempScale = -mover->tempScale;
  skatePenguin->transform()->SetLocalScale({mover->tempScale, 1, 1});
}

void SnowPark::WavePenguinHand(int index) {
  Animation* wave = simplePenguin.at(static_cast<size_t>(index)).get();
  // A wave under way is left to finish.
  if (!wave->isPlaying()) wave->Play();
}

void SnowPark::SnowManClicked() {
  // The animator's own value counts; the field is refreshed from it on each tap.
  tempSnowManState = snowMan->GetInteger("State");
  if (AchievementUpdater* updater = AchievementUpdater::Instance) updater->Add("snowman", 50);
  // Runs 1 to 6 and back to 1; a starting 0 goes to 1 and does not come back.
  tempSnowManState = tempSnowManState < 6 ? tempSnowManState + 1 : 1;
  Log("State : " + std::to_string(tempSnowManState));
  snowMan->SetInteger("State", tempSnowManState);
}

void SnowPark::TreeClicked(int index) {
  Animation* tree = trees.at(static_cast<size_t>(index)).get();
  ParticleSystem* snow = treeSnow.get();
  // All trees share one snow effect, which moves to the tapped tree. The parent is set first
  // because the position below is relative to it.
  snow->transform()->SetParent(tree->transform(), true);
  snow->transform()->SetLocalPosition({0, 200, 0});
  tree->Play();
  snow->Play();
}

void IceBallForce::Start() {
  // Not registered below, so OnMouseDown relies on this having run.
  rb = GetComponent<Rigidbody>();
}

void IceBallForce::OnMouseDown() {
  Log("Down");
  x = random().Range(-100.0f, 100.0f);
  y = random().Range(-100.0f, 100.0f);
  Log(Number(x) + " : " + Number(y));
  rb->AddForce({x, y, 0});
}

HV_REGISTER_COMPONENT(SnowPark) {
  r.Field("bigWheel", &SnowPark::bigWheel);
  r.Field("smallWheel", &SnowPark::smallWheel);
  r.Field("rotateWheel", &SnowPark::rotateWheel);
  r.Field("liftOnBtn", &SnowPark::liftOnBtn);
  r.Field("liftOffBtn", &SnowPark::liftOffBtn);
  r.Field("lift", &SnowPark::lift);
  r.Field("skatePenguin", &SnowPark::skatePenguin);
  r.Field("skatePenguin2", &SnowPark::skatePenguin2);
  r.Field("PenguinSlide", &SnowPark::PenguinSlide);
  r.Field("simplePenguin", &SnowPark::simplePenguin);
  r.Field("snowMan", &SnowPark::snowMan);
  r.Field("trees", &SnowPark::trees);
  r.Field("treeSnow", &SnowPark::treeSnow);
  r.Field("tempSnowManState", &SnowPark::tempSnowManState);
  r.Op("LoadScene", &SnowPark::LoadScene);
  r.Op("PlaySlideAnimation", &SnowPark::PlaySlideAnimation);
  r.Op("PlayIceSkateAnim", &SnowPark::PlayIceSkateAnim);
  r.Op("LiftBtnClicked", &SnowPark::LiftBtnClicked);
  r.Op("SkatePenguinClicked", &SnowPark::SkatePenguinClicked);
  r.Op("WavePenguinHand", &SnowPark::WavePenguinHand);
  r.Op("SnowManClicked", &SnowPark::SnowManClicked);
  r.Op("TreeClicked", &SnowPark::TreeClicked);
  // Returns a message for a bad set-up and an empty string otherwise. SkatePenguinClicked uses the
  // mover without testing it; an unset penguin passes this check.
  r.Check([](const SnowPark& s) -> std::string {
    if (s.skatePenguin && !s.skatePenguin->GetComponent<MoveLeftRight>())
      return "skatePenguin: needs a MoveLeftRight on the same object";
    return {};
  });
}

HV_REGISTER_COMPONENT(IceBallForce) {
  r.Field("x", &IceBallForce::x);
  r.Field("y", &IceBallForce::y);
}

}  // namespace hv
