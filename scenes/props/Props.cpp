/*
 * Gives a room's toys and decorations their behaviour, mostly by reacting to a trigger contact or
 * a tap and undoing the effect later through a timer or a registered operation. Toys that snap
 * into place or get swallowed first clear the drag controller's held object, so the hand stops
 * moving them. The hoop and the slides work in three steps: catch the item, play the animation
 * shortly after, then hand back a copy when EnableBallCollider is called. The paint brushes share
 * one static opacity counter. The clouds, the rotating object and the play button just start
 * endless tweens.
 */
#include "scenes/props/Props.h"

#include <array>

#include "characters/DragAndDropTarvo.h"
#include "engine/anim/Animation.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/tween/Tween.h"
#include "shell/SoundManager.h"

namespace hv {

namespace {

// Silent when there is no sound manager, so props work in a scene without one.
void PlayObjectSound(int index) {
  if (SoundManager* sound = SoundManager::Instance) sound->PlayObjectsSounds(index);
}

void SetButton(Button* button, bool on) {
  if (button) button->SetEnabled(on);
}

void SetShown(Image* image, bool on) {
  if (!image) return;
  if (on)
    image->Show();
  else
    image->Hide();
}

// Clears whatever the hand holds without comparing it to the item just caught. A null controller
// is accepted.
void Release(DragAndDropTarvo* drag) {
  if (drag) drag->draggedObject = nullptr;
}

// Both values matter: without gravity alone the body would go on drifting at its old speed, and
// with the speed cleared alone it would start to fall again.
void Still(GameObject* go) {
  if (auto* body = go->GetComponent<Rigidbody2D>()) {
    body->gravityScale = 0;
    body->velocity = {0, 0};
  }
}

// A prop's own animation, from its first frame.
void PlayOwnAnimation(GameObject* go) {
  // An Animation is preferred when the object has both kinds; an object with neither is left as it
  // is.
  if (auto* anim = go->GetComponent<Animation>()) {
    anim->Stop();
    anim->Play();
  } else if (auto* animator = go->GetComponent<Animator>()) {
    animator->Rebind();
    animator->SetEnabled(true);
  }
}

// A fresh copy of a taken item under the drag controller's item parent, shown and touchable.
GameObject* GiveBack(World& world, GameObject* item) {
  DragAndDropTarvo* drag = DragAndDropTarvo::Instance();
  // Checked before anything is destroyed, so when this throws the taken item is still in the
  // scene.
  if (!drag || !drag->ItemParent) throw std::runtime_error("no item parent to give the item back");
  world.Destroy(item);  // goes at the end of the frame, so it can still be copied now
  GameObject* copy = world.Instantiate(item, drag->ItemParent->transform());
  if (auto* image = copy->GetComponent<Image>()) image->Show();
  // The hoop and the slides switch the item's collider off when they catch it, and the copy is
  // made from that item, so the collider has to be switched on again here.
  if (auto* box = copy->GetComponent<BoxCollider2D>()) {
    box->SetEnabled(true);
    // Given back, it lies there like any other toy rather than as the held item it was.
    box->isTrigger = false;
  }
  return copy;
}

}  // namespace

// ---------------------------------------------------------------- bee net

void BeeNet::OnTriggerEnter2D(Collider2D* other) {
  // The net takes one bee at a time: while netBee shows, further bees pass through untouched.
  if (!other || !other->gameObject()->CompareTag("Bee")) return;
  if (!netBee || netBee->activeSelf()) return;
  Log("Bee Catch");
  GameObject* bee = other->gameObject();
  bee->SetActive(false);
  netBee->SetActive(true);
  StartSequence(ReleaseBee(Ref<GameObject>(bee)));
}

// Runs on the net, since the bee itself is inactive by then. Both references are looked up again
// after the five seconds, because either object may have been destroyed during the wait.
Sequence BeeNet::ReleaseBee(Ref<GameObject> bee) {
  co_await WaitForSeconds(5);
  if (GameObject* b = bee.get()) b->SetActive(true);
  if (GameObject* caught = netBee.get()) caught->SetActive(false);
}

// ---------------------------------------------------------------- paint brushes

float BurshTipHandler::tempcolor = 0;

namespace {
// The picture being painted carries the same "Color" tag as the paints, so only its name tells the
// two apart.
bool IsPicture(const Collider2D* other) {
  return other && other->gameObject()->CompareTag("Color") &&
         other->gameObject()->name == "CharacterImgs";
}
}  // namespace

void BurshTipHandler::Awake() {
  // The counter is static, so a brush waking up restarts the fade for every brush.
  tempcolor = 0;
}

void BurshTipHandler::OnTriggerEnter2D(Collider2D* other) {
  if (!other || !other->gameObject()->CompareTag("Color")) return;
  // Tested before the paint case; otherwise touching the picture would rename the brush and reset
  // the fade.
  if (IsPicture(other)) {
    PlayObjectSound(23);
    painting_ = true;
    return;
  }
  // Dipping in a paint gives the brush that paint's name and starts the next picture from fully
  // transparent.
  gameObject()->name = other->gameObject()->name;
  tempcolor = 0;
}

void BurshTipHandler::OnTriggerStay2D(Collider2D* other) {
  if (!IsPicture(other)) return;
  // The alpha is applied before it is raised, so the first contact after a dip makes the picture
  // invisible and later ones bring it in. At 0.005 a call, about 200 calls reach full opacity.
  // Leaving the picture keeps the counter, so a later stroke carries on from there.
  if (auto* picture = other->gameObject()->GetComponent<Image>())
    picture->color = {1, 1, 1, tempcolor};
  tempcolor += 0.005f;
}

void BurshTipHandler::OnTriggerExit2D(Collider2D* other) {
  if (!IsPicture(other)) return;
  painting_ = false;
  if (SoundManager* sound = SoundManager::Instance) sound->StopSound();
}

void BurshTipHandler::OnDisable() {
  // Covers a brush disabled in mid-stroke. The flag keeps an idle brush from cutting off a sound
  // that something else is playing.
  if (!painting_) return;
  painting_ = false;
  if (SoundManager* sound = SoundManager::Instance) sound->StopSound();
}

// ---------------------------------------------------------------- train

void Train::Start() {
  // This is a toggle, so a train loaded with IsStart false sets off at once, while one loaded with
  // true comes to rest.
  StartTrain();
}

void Train::StartTrain() {
  PlayObjectSound(27);
  // The old state is kept because the flag flips before the audio is handled. The object sound
  // above plays on stopping as well as on starting.
  bool wasRunning = IsStart;
  IsStart = !IsStart;
  if (auto* audio = GetComponent<AudioSource>()) {
    if (wasRunning)
      audio->Stop();
    else
      audio->Play();
  }
}

void Train::Update() {
  if (!IsStart) return;
  for (auto& tyre : Tyres) {
    if (GameObject* t = tyre.get()) {
      // The wheels turn 5 degrees per frame whatever the frame time, while the train's own
      // movement below is scaled by deltaTime.
      Vector3 e = t->transform()->localEulerAngles();
      t->transform()->SetLocalEulerAngles({e.x, e.y, e.z + 5});
    }
  }
  Vector3 p = transform()->localPosition();
  // The train runs toward smaller x and jumps back to StartPosition once it is at or past
  // EndingPosition, so StartPosition has to be the larger of the two.
  float x = p.x > EndingPosition ? p.x - Speed * time().deltaTime : StartPosition;
  transform()->SetLocalPosition({x, p.y, 0});
}

namespace {

struct PieceRow {
  bool engineSlot;  // the slot named "Enginr"; otherwise any wagon slot
  const char* tag;
  const char* name;
  bool fromEngine;  // the picture comes from Engine, otherwise from Boxes
  int picture;
  int position;
};

// Each row maps a dropped piece to a picture and a snap position. For example, "End1" dropped on
// "Boggi2" shows Boxes[6] on the slot and puts the piece at positions[7]. "Center3" and "End3"
// share both picture and position. Raising an index here means raising the minimum sizes in the
// registration check too.
constexpr std::array<PieceRow, 10> kPieces = {{
    {true, "Engine", "ToyTrain", true, 2, 0},
    {true, "Engine", "ToyTrain2", true, 1, 1},
    {true, "Engine", "ToyTrain3", true, 0, 2},
    {false, "TrainBox", "CenterRed", false, 5, 3},
    {false, "TrainBox", "CenterYellow", false, 3, 4},
    {false, "TrainBox", "Center3", false, 0, 5},
    {false, "TrainBox", "End3", false, 0, 5},
    {false, "TrainBox", "Center1", false, 6, 6},
    {false, "TrainBox", "End1", false, 6, 7},
    {false, "TrainBox", "End2", false, 4, 8},
}};

bool IsWagonSlot(const std::string& name) {
  return name == "Boggi1" || name == "Boggi2" || name == "Boggi3";
}

}  // namespace

void TrainColliderController::OnTriggerEnter2D(Collider2D* other) {
  if (!other) return;
  GameObject* piece = other->gameObject();
  const std::string& slot = gameObject()->name;
  // Slot kind, tag and name must all match, and the first matching row ends the search. A piece
  // that fits no row is left in the hand, unchanged.
  for (const PieceRow& row : kPieces) {
    if (row.engineSlot ? slot != "Enginr" : !IsWagonSlot(slot)) continue;
    if (!piece->CompareTag(row.tag) || piece->name != row.name) continue;
    const auto& pictures = row.fromEngine ? Engine : Boxes;
    if (auto* image = GetComponent<Image>())
      image->sprite = pictures.at(static_cast<size_t>(row.picture));
    // Let go before the piece is moved, so the hand does not drag it off its snap position.
    Release(DragAndDropTarvo::Instance());
    other->isTrigger = false;
    Vector2 at = positions.at(static_cast<size_t>(row.position));
    piece->transform()->SetLocalPosition({at.x, at.y, 0});
    // The hand gave it the pull of gravity; snapped on, it stays where it was put.
    if (auto* body = piece->GetComponent<Rigidbody2D>()) body->Halt();
    return;
  }
}

// ---------------------------------------------------------------- butterfly

void ButterfullyFlyRouteController::Start() {
  _myaudio = GetComponent<AudioSource>();
}

void ButterfullyFlyRouteController::ButterFlyClicked() {
  if (myAnim) myAnim->SetEnabled(true);
  // Both buttons stay off until DisableAnimator is called, so a second tap cannot restart the
  // flight or its sound.
  SetButton(myBtn.get(), false);
  SetButton(myBtn2.get(), false);
  if (AudioSource* audio = _myaudio.get()) audio->Play();
}

void ButterfullyFlyRouteController::DisableAnimator() {
  if (myAnim) myAnim->SetEnabled(false);
  SetButton(myBtn.get(), true);
  SetButton(myBtn2.get(), true);
  if (AudioSource* audio = _myaudio.get()) audio->Stop();
}

// ---------------------------------------------------------------- net layering

void ChangeChildIndex::ChangeLayer() {
  // Moves this object to the other side of the net among the parent's children; the rules are
  // written for three children. From [this, net, other] it goes last, giving [net, other, this];
  // the next call finds the net at 0 and puts it first again.
  Transform* p = parent.get();
  if (!p) return;
  const auto& children = p->children();
  // Both indices are read before anything moves, since changing the sibling order would shift
  // them.
  for (int i = 0; i < static_cast<int>(children.size()); ++i) {
    if (children[static_cast<size_t>(i)] == transform()) myLayer = i;
    if (net && children[static_cast<size_t>(i)] == net->transform()) netLayer = i;
  }
  if (netLayer == 2) {
    transform()->SetAsLastSibling();
  } else if (netLayer == 1) {
    if (myLayer == 2)
      transform()->SetAsFirstSibling();
    else if (myLayer == 0)
      transform()->SetAsLastSibling();
  } else if (netLayer == 0) {
    transform()->SetAsFirstSibling();
  }
}

// ---------------------------------------------------------------- faces

void EyeCloseEffect::Start() {
  EyeEffect();
}

void EyeCloseEffect::EyeEffect() {
  if (Image* single = singleCloseImage.get()) {
    if (single->shown()) {
      single->Hide();
      Invoke(&EyeCloseEffect::EyeEffect, 1.5);
    } else {
      single->Show();
      Invoke(&EyeCloseEffect::EyeEffect, 0.3);
    }
    return;
  }
  if (close && close->shown()) {
    SetShown(close.get(), false);
    SetShown(open.get(), true);
    Invoke(&EyeCloseEffect::EyeEffect, 1.5);
  } else {
    SetShown(close.get(), true);
    SetShown(open.get(), false);
    Invoke(&EyeCloseEffect::EyeEffect, 0.5);
  }
}

void MainMenuLips::Start() {
  myLips = GetComponent<Image>();
  Invoke(&MainMenuLips::ChangeLips, 3);
}

void MainMenuLips::ChangeLips() {
  // With no image or no pictures the change is skipped, but the timer below is still set, so lips
  // supplied later are picked up.
  if (Image* image = myLips.get(); image && !lips.empty()) {
    int pick = world().random().Range(0, static_cast<int>(lips.size()));
    image->sprite = lips[static_cast<size_t>(pick)];
    image->SetNativeSize();
  }
  Invoke(&MainMenuLips::ChangeLips, 3);
}

// ---------------------------------------------------------------- magic box

void MagicBoxController::BoxClicked() {
  if (SoundManager* sound = SoundManager::Instance) sound->playParticleSound();
  // The jokers take turns: 1 shows joker1 and sets 2, while any other value shows joker2 and sets
  // 1.
  if (tempJoker == 1) {
    if (joker1) joker1->SetActive(true);
    tempJoker = 2;
  } else {
    if (joker2) joker2->SetActive(true);
    tempJoker = 1;
  }
  // The box cannot be tapped again until OffBox runs two seconds later, so one joker is out at a
  // time.
  SetButton(boxBtn.get(), false);
  SetButton(boxBtn2.get(), false);
  SetShown(boxLid.get(), false);
  Invoke(&MagicBoxController::OffBox, 2);
}

void MagicBoxController::OffBox() {
  SetButton(boxBtn.get(), true);
  SetButton(boxBtn2.get(), true);
  SetShown(boxLid.get(), true);
  // Hides both, because tempJoker already names the next joker rather than the one on show.
  if (joker1) joker1->SetActive(false);
  if (joker2) joker2->SetActive(false);
}

// ---------------------------------------------------------------- physics helpers

void TestForce::Start() {
  rb = GetComponent<Rigidbody>();
}

void TestForce::Update() {
  // Applied on every update, so the push is continuous rather than a single kick.
  if (Rigidbody* body = rb.get()) body->AddForce({static_cast<float>(x), static_cast<float>(y), 0});
}

// Only gravity is removed; unlike Still, the body keeps the speed it had.
void Collision::OnTriggerEnter2D(Collider2D* other) {
  if (!other) return;
  if (auto* body = other->gameObject()->GetComponent<Rigidbody2D>()) body->gravityScale = 0;
}

void Collision::OnCollisionEnter2D(const Collision2D& collision) {
  if (collision.rigidbody) collision.rigidbody->gravityScale = 0;
}

void TagLedge::OnTriggerEnter2D(Collider2D* other) {
  // An unset tag holds nothing.
  if (!other || holds.empty()) return;
  GameObject* thing = other->gameObject();
  if (!thing->CompareTag(holds)) return;
  // A thing still in the hand is left alone; OnTriggerStay2D catches it after it is let go.
  if (DragAndDropTarvo* drag = DragAndDropTarvo::Instance(); drag && drag->Holds(thing)) return;
  Still(thing);
}

void TagLedge::OnTriggerStay2D(Collider2D* other) {
  // Let go while already inside: no new entry comes, so it is held once it starts to fall.
  if (!other) return;
  auto* body = other->gameObject()->GetComponent<Rigidbody2D>();
  // Still sets gravity to 0, so a thing already held is skipped here and the tag and hand checks
  // run only for one that can fall.
  if (body && body->gravityScale != 0) OnTriggerEnter2D(other);
}

// ---------------------------------------------------------------- hoop and slides

void BasketBallColliderController::OnTriggerEnter2D(Collider2D* other) {
  if (!other || !other->gameObject()->CompareTag("Ball")) return;
  GameObject* ball = other->gameObject();
  Release(world().FindObjectOfType<DragAndDropTarvo>());
  Still(ball);
  TempBall = ball;
  // Saved before the rename below, so EnableBallCollider can restore it.
  Name = ball->name;
  // Switched off so the ball cannot set off the hoop again while it is inside.
  if (auto* box = ball->GetComponent<BoxCollider2D>()) box->SetEnabled(false);
  ball->name = "BasketBall";
  ball->transform()->SetParent(transform(), true);
  ball->transform()->SetSiblingIndex(1);
  Invoke(&BasketBallColliderController::Dealy, 0.1);
}

void BasketBallColliderController::Dealy() {
  PlayObjectSound(33);
  PlayOwnAnimation(gameObject());
}

void BasketBallColliderController::EnableBallCollider() {
  Generated = TempBall;
  GameObject* ball = TempBall.get();
  // TempBall is cleared at the end, so a repeated call without a new catch hands nothing back.
  if (!ball) return;
  ball->name = Name;
  GameObject* copy = GiveBack(world(), ball);
  // Relative to the drag controller's item parent, where GiveBack puts the copy, not to the hoop.
  copy->transform()->SetLocalPosition({-247.0988f, 40.54549f, 0});
  TempBall = nullptr;
}

void SlideController::OnTriggerEnter2D(Collider2D* other) {
  if (!other) return;
  GameObject* item = other->gameObject();
  if (item->CompareTag("Player")) {
    Release(DragAndDropTarvo::Instance());
    Still(item);
    TempBall = item;
    Name = item->name;
    other->SetEnabled(false);
    item->name = "Bunny";
    item->transform()->SetParent(transform(), true);
    item->transform()->SetAsFirstSibling();
    Invoke(&SlideController::Dealy, 0.1);
  }
  // A character goes down the slide itself: it is not taken from the hand, renamed or copied back,
  // and it stays a child of the slide. The slide's object name selects the clip; under any other
  // name the animator is just enabled.
  if (item->CompareTag("Character")) {
    item->transform()->SetParent(transform(), true);
    item->transform()->SetAsFirstSibling();
    auto* animator = item->GetComponent<Animator>();
    if (animator) animator->SetEnabled(true);
    if (SoundManager* sound = SoundManager::Instance) sound->PlayLaughSounds();
    const std::string& slide = gameObject()->name;
    if (animator && slide == "Slide") animator->Play("CharacterBig");
    if (animator && slide == "SmallSlide") animator->Play("CharacterSmallSlide");
  }
}

void SlideController::Dealy() {
  PlayOwnAnimation(gameObject());
}

void SlideController::EnableBallCollider() {
  Generated = TempBall;
  GameObject* item = TempBall.get();
  if (!item) return;
  GameObject* copy = GiveBack(world(), item);
  copy->name = Name;
  const std::string& slide = gameObject()->name;
  // The landing spot also depends on the slide's name; under another name the copy keeps the
  // position it was created with.
  if (slide == "Slide") copy->transform()->SetLocalPosition({-768.9f, -6.5f, 0});
  if (slide == "SmallSlide") copy->transform()->SetLocalPosition({-493.9745f, 6.577698f, 0});
  TempBall = nullptr;
}

// ---------------------------------------------------------------- by themselves

void Rotation::Start() {
  Vector3 e = transform()->localEulerAngles();
  float z = e.z + 5;
  transform()->SetLocalEulerAngles({e.x, e.y, z});
  TweenManager::Of(world())
      .RotateZ(gameObject(), 15000, (15000 - z) / 200)
      .SetEase(Ease::Linear)
      .SetLoops(-1, LoopType::Loop);
}

void CloudMovement::Start() {
  // Drifts to x 12.78 in 30 seconds and back in the same time, with the cloud's starting place as
  // the other end.
  TweenManager::Of(world())
      .MoveX(gameObject(), 12.78f, 30)
      .SetEase(Ease::Linear)
      .SetLoops(-1, LoopType::PingPong);
}

void PlayButtonTween::Start() {
  TweenManager::Of(world())
      .Scale(gameObject(), Vector3{1.06f, 1.06f, 0}, 0.3f)
      .SetEase(Ease::Linear)
      .SetLoops(-1, LoopType::PingPong);
}

// ---------------------------------------------------------------- registration

HV_REGISTER_COMPONENT(BeeNet) {
  r.Field("netBee", &BeeNet::netBee);
}

HV_REGISTER_COMPONENT(BurshTipHandler) {}

HV_REGISTER_COMPONENT(Train) {
  r.Field("StartPosition", &Train::StartPosition);
  r.Field("EndingPosition", &Train::EndingPosition);
  r.Field("Speed", &Train::Speed);
  r.Field("Tyres", &Train::Tyres);
  r.Field("IsStart", &Train::IsStart);
  r.Op("StartTrain", &Train::StartTrain);
}

HV_REGISTER_COMPONENT(TrainColliderController) {
  r.Field("Engine", &TrainColliderController::Engine);
  r.Field("Boxes", &TrainColliderController::Boxes);
  r.Field("positions", &TrainColliderController::positions);
  // The minimums follow from the highest indices in kPieces: position 8, Engine picture 2 and
  // Boxes picture 6. Shorter lists would make at() throw when a piece is dropped.
  r.Check([](const TrainColliderController& t) {
    if (t.positions.size() < 9) return std::string("positions: needs 9 snap positions");
    if (t.Engine.size() < 3) return std::string("Engine: needs 3 pictures");
    if (t.Boxes.size() < 7) return std::string("Boxes: needs 7 pictures");
    return std::string();
  });
}

HV_REGISTER_COMPONENT(ButterfullyFlyRouteController) {
  r.Field("myAnim", &ButterfullyFlyRouteController::myAnim);
  r.Field("myBtn", &ButterfullyFlyRouteController::myBtn);
  r.Field("myBtn2", &ButterfullyFlyRouteController::myBtn2);
  r.Op("ButterFlyClicked", &ButterfullyFlyRouteController::ButterFlyClicked);
  r.Op("DisableAnimator", &ButterfullyFlyRouteController::DisableAnimator);
}

HV_REGISTER_COMPONENT(ChangeChildIndex) {
  r.Field("parent", &ChangeChildIndex::parent);
  r.Field("net", &ChangeChildIndex::net);
  r.Field("myLayer", &ChangeChildIndex::myLayer);
  r.Field("netLayer", &ChangeChildIndex::netLayer);
  r.Op("ChangeLayer", &ChangeChildIndex::ChangeLayer);
}

HV_REGISTER_COMPONENT(EyeCloseEffect) {
  r.Field("close", &EyeCloseEffect::close);
  r.Field("open", &EyeCloseEffect::open);
  r.Field("singleCloseImage", &EyeCloseEffect::singleCloseImage);
  r.Op("EyeEffect", &EyeCloseEffect::EyeEffect);
}

HV_REGISTER_COMPONENT(MainMenuLips) {
  r.Field("lips", &MainMenuLips::lips);
  r.Op("ChangeLips", &MainMenuLips::ChangeLips);
}

HV_REGISTER_COMPONENT(MagicBoxController) {
  r.Field("boxLid", &MagicBoxController::boxLid);
  r.Field("boxBtn", &MagicBoxController::boxBtn);
  r.Field("boxBtn2", &MagicBoxController::boxBtn2);
  r.Field("joker1", &MagicBoxController::joker1);
  r.Field("joker2", &MagicBoxController::joker2);
  // Registered so that a scene can choose which joker comes out first.
  r.Field("tempJoker", &MagicBoxController::tempJoker);
  r.Op("BoxClicked", &MagicBoxController::BoxClicked);
  r.Op("OffBox", &MagicBoxController::OffBox);
}

HV_REGISTER_COMPONENT(TestForce) {
  r.Field("x", &TestForce::x);
  r.Field("y", &TestForce::y);
}

HV_REGISTER_COMPONENT(BasketBallColliderController) {
  r.Field("Name", &BasketBallColliderController::Name);
  r.Op("Dealy", &BasketBallColliderController::Dealy);
  r.Op("EnableBallCollider", &BasketBallColliderController::EnableBallCollider);
}

HV_REGISTER_COMPONENT(SlideController) {
  r.Field("Name", &SlideController::Name);
  r.Op("Dealy", &SlideController::Dealy);
  r.Op("EnableBallCollider", &SlideController::EnableBallCollider);
}

// This component and the three after it register no fields; their values are constants in the code
// above.
HV_REGISTER_COMPONENT(Rotation) {}
HV_REGISTER_COMPONENT(CloudMovement) {}
HV_REGISTER_COMPONENT(PlayButtonTween) {}
HV_REGISTER_COMPONENT(Collision) {}

HV_REGISTER_COMPONENT(TagLedge) {
  r.Field("holds", &TagLedge::holds);
}

}  // namespace hv
