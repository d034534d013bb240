#pragma once
// Small props that scenes attach to single objects: a net that catches bees, paint brushes, a
// toy train with wagons that snap onto it, a butterfly that flies its route, a magic box with
// jokers, a basketball hoop and slides that take a dropped item and give it back, blinking eyes,
// changing lips, drifting clouds, spinners, a pulsing play button, a net's front-or-behind
// switch, and two physics helpers. Each works on its own object and what touches it.

#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Sequence.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"

namespace hv {

/// Catches one bee at a time and lets it go again after 5 s.
class BeeNet : public Component {
 public:
  Ref<GameObject> netBee;

  void OnTriggerEnter2D(Collider2D* other) override;

 private:
  Sequence ReleaseBee(Ref<GameObject> bee);
};

/// A paint brush tip: takes the colour of the pot it is dipped in and paints the picture in.
class BurshTipHandler : public Component {
 public:
  /// Shared by every brush tip: the alpha the next painting step gives the picture.
  static float tempcolor;

  /// A scene's brushes start dry: paint left from another scene does not carry over.
  void Awake() override;
  void OnTriggerEnter2D(Collider2D* other) override;
  void OnTriggerStay2D(Collider2D* other) override;
  void OnTriggerExit2D(Collider2D* other) override;
  /// A tip that goes (its scene left) while it paints stops the painting clip, which would
  /// otherwise play on over the next screen.
  void OnDisable() override;

 private:
  bool painting_ = false;
};

/// A toy train that runs along its track and starts over at its re-entry point.
class Train : public Component {
 public:
  float StartPosition = 0;
  float EndingPosition = 0;
  float Speed = 1;
  std::vector<Ref<GameObject>> Tyres;
  bool IsStart = false;

  void Start() override;
  void Update() override;
  void StartTrain();
};

/// An engine or wagon slot of the train: a matching piece snaps into place.
class TrainColliderController : public Component {
 public:
  std::vector<SpritePtr> Engine;
  std::vector<SpritePtr> Boxes;
  std::vector<Vector2> positions;

  void OnTriggerEnter2D(Collider2D* other) override;
};

/// A butterfly that flies its route when one of its buttons is tapped.
class ButterfullyFlyRouteController : public Component {
 public:
  Ref<Animator> myAnim;
  Ref<Button> myBtn, myBtn2;
  Ref<AudioSource> _myaudio;

  void Start() override;
  void ButterFlyClicked();
  /// The flight's end.
  void DisableAnimator();
};

/// Puts this object in front of or behind the net, by their places among their parent's children.
class ChangeChildIndex : public Component {
 public:
  Ref<Transform> parent;
  Ref<GameObject> net;
  int myLayer = 0, netLayer = 0;

  void ChangeLayer();
};

/// Eyes that blink by themselves.
class EyeCloseEffect : public Component {
 public:
  Ref<Image> close, open;
  /// A single closed-eyes overlay; without it, close and open take turns.
  Ref<Image> singleCloseImage;

  void Start() override;
  void EyeEffect();
};

/// Lips that change to a random picture every 3 s.
class MainMenuLips : public Component {
 public:
  std::vector<SpritePtr> lips;
  Ref<Image> myLips;

  void Start() override;
  void ChangeLips();
};

/// A magic box: each tap brings out the next of its two jokers for 2 s.
class MagicBoxController : public Component {
 public:
  Ref<Image> boxLid;
  Ref<Button> boxBtn, boxBtn2;
  Ref<GameObject> joker1, joker2;
  int tempJoker = 1;

  void BoxClicked();
  void OffBox();
};

/// Pushes its 3D rigid body every frame.
class TestForce : public Component {
 public:
  Ref<Rigidbody> rb;
  int x = 1, y = 1;

  void Start() override;
  void Update() override;
};

/// A basketball hoop: a ball dropped on it goes through, and a new ball lies ready after.
class BasketBallColliderController : public Component {
 public:
  Ref<GameObject> TempBall;
  std::string Name;
  Ref<GameObject> Generated;

  void OnTriggerEnter2D(Collider2D* other) override;
  void Dealy();
  /// The hoop's animation end: the ball comes back.
  void EnableBallCollider();
};

/// A slide: a toy dropped on it slides down and comes back at the start; a character slides down.
class SlideController : public Component {
 public:
  Ref<GameObject> TempBall;
  std::string Name;
  Ref<GameObject> Generated;

  void OnTriggerEnter2D(Collider2D* other) override;
  void Dealy();
  void EnableBallCollider();
};

/// Spins by itself.
class Rotation : public Component {
 public:
  void Start() override;
};

/// Drifts to the right and back, slowly.
class CloudMovement : public Component {
 public:
  void Start() override;
};

/// Pulses gently, to be tapped.
class PlayButtonTween : public Component {
 public:
  void Start() override;
};

/// Whatever touches it stops falling.
class Collision : public Component {
 public:
  void OnTriggerEnter2D(Collider2D* other) override;
  void OnCollisionEnter2D(const Collision2D& collision) override;
};

/// A ledge (a trigger) that holds only things of one tag: one that falls into it stops there,
/// also when it was let go inside it, while everything else, a thrown character too, passes
/// through. A thing carried through it is not held: the finger has it.
class TagLedge : public Component {
 public:
  std::string holds;
  void OnTriggerEnter2D(Collider2D* other) override;
  void OnTriggerStay2D(Collider2D* other) override;
};

}  // namespace hv
