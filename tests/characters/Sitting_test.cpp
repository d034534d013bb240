// The seats, beds and blinking of a player-type character.

#include <cmath>
#include <optional>
#include <string>

#include "characters/PlayerSittingController.h"
#include "engine/anim/Animator.h"
#include "shell/SoundManager.h"
#include "tests/characters/CharacterSceneFixture.h"

namespace hv {
namespace {

using testing::CharacterScene;

// Pia and her controller are looked up anew on each call and no pointer is kept, because one test
// loads the scene again inside a loop and objects of the old scene must not be used after that.
class SittingTest : public CharacterScene {
 protected:
  void SetUp() override { Load("seats"); }
  GameObject* Pia() { return world().Find("Pia"); }
  PlayerSittingController* Body() { return Pia()->GetComponent<PlayerSittingController>(); }
  /// Puts the (not held) character where its collider covers the seat's collider and lets
  /// physics run until it has sat down.
  void SitOn(GameObject* seat) {
    // The character is shifted by the gap between the two collider centres, since a collider's
    // centre need not lie on its object's position. With the character at x 2, her collider centre
    // at 2.5 and the seat's at 4, she goes to 2 + 4 - 2.5 = 3.5.
    Vector2 at = ColliderCentre(seat);
    Vector2 mine = ColliderCentre(Pia());
    Vector3 p = Pia()->transform()->position();
    Place(Pia(), p.x + at.x - mine.x, p.y + at.y - mine.y);
    // Stops at the first frame with a seat taken and gives up after ten. It reports nothing
    // itself, so the caller has to check TempChair, and the panel test relies on it running out.
    for (int i = 0; i < 10 && !Body()->TempChair; ++i) Frames(1);
  }
  // Compares x and y only, so a difference in z never fails a test.
  static void ExpectNear(Vector3 a, Vector3 b, float tol = 0.01f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
  }
};

TEST_F(SittingTest, EachNamedSeatPlacesAndCarriesTheCharacterInItsOwnPose) {
  struct Seat {
    const char* name;
    const char* parent;                 // where the character ends up
    std::optional<Vector3> local;       // its local position there; none = 0.5 above the seat
    std::optional<Vector3> localScale;  // its local scale there, when the seat sets one
    std::optional<float> rotation;      // its world rotation, when the seat sets the local one
  };
  // Two rows end up somewhere other than on the seat object: Plane hands the character to its
  // Cockpit child, and Stool leaves her in the item layer. Only the second stays behind when the
  // seat moves.
  const Seat seats[] = {
      {"SeatCoverOff", "Canvas/SeatCoverOff", {}, {}, {}},
      {"Horse", "Canvas/Horse", {}, {}, {}},
      {"Chair5_BackLayer", "Canvas/Chair5_BackLayer", {}, {}, {}},
      {"Chair6_BackLayer", "Canvas/Chair6_BackLayer", {}, {}, {}},
      {"TubCollider", "Canvas/TubCollider", Vector3{50, -50, 0}, {}, {}},
      {"Chair_Eating_Beach", "Canvas/Chair_Eating_Beach", Vector3{0, -108, 0}, {}, {}},
      {"Plane", "Canvas/Plane/Cockpit", Vector3{0, -40, 0}, {}, {}},
      {"Swing1", "Canvas/Swing1", Vector3{0, -285, 0}, Vector3{1, 1, 1}, {}},
      {"Swing2", "Canvas/Swing2", Vector3{0, -285, 0}, Vector3{1, 1, 1}, {}},
      {"CsaLeft", "Canvas/CsaLeft", Vector3{0, 0, 0}, {}, 15.0f},
      {"CsaRight", "Canvas/CsaRight", Vector3{0, 0, 0}, {}, -15.0f},
      {"Stool", "Canvas/ItemParent", {}, {}, {}},
  };
  for (const Seat& s : seats) {
    SCOPED_TRACE(s.name);
    // A fresh scene for each row: the row before left the character seated and that seat's
    // collider switched off.
    Load("seats");
    GameObject* seat = Obj(std::string("Canvas/") + s.name);
    SitOn(seat);
    ASSERT_EQ(Body()->TempChair.get(), seat);
    EXPECT_FALSE(seat->GetComponent<BoxCollider2D>()->enabled());
    EXPECT_TRUE(Drag()->IsSitOnChair);
    EXPECT_FALSE(Obj(Pia()->Path() + "/Stand")->activeSelf());
    EXPECT_TRUE(Obj(Pia()->Path() + "/Sit")->activeSelf());
    EXPECT_EQ(Pia()->transform()->parent()->gameObject()->Path(), s.parent);
    Transform* t = Pia()->transform();
    if (s.local) {
      ExpectNear(t->localPosition(), *s.local);
    } else {
      // Measured in world space, because the parent differs between these rows and a local
      // position would depend on it.
      Vector3 at = seat->transform()->position();
      ExpectNear(t->position(), {at.x, at.y + 0.5f, 0});
    }
    if (s.localScale) ExpectNear(t->localScale(), *s.localScale, 1e-4f);
    if (s.rotation) {
      // Angles may differ by a full turn and still be equal: 345 against -15 gives 360, which
      // remainder brings to 0.
      EXPECT_NEAR(std::remainder(t->eulerAngles().z - *s.rotation, 360.0f), 0.0f, 0.1f);
    }

    // Moving the seat a little carries the character unless the seat is not a named one.
    Vector3 before = t->position();
    // Only x changes, by -0.2, so a carried character must show the same -0.2, while one parented
    // to the item layer shows 0.
    Vector3 seatAt = seat->transform()->position();
    seat->transform()->SetPosition({seatAt.x - 0.2f, seatAt.y, seatAt.z});
    Frames(2);
    float moved = t->position().x - before.x;
    EXPECT_NEAR(moved, std::string(s.name) == "Stool" ? 0.0f : -0.2f, 0.01f);
  }
}

TEST_F(SittingTest, LeavingTheSeatNeedsTheCharacterHeld) {
  GameObject* stool = Obj("Canvas/Stool");
  SitOn(stool);
  ASSERT_EQ(Body()->TempChair.get(), stool);
  Body()->ChairColliderOn();
  EXPECT_EQ(Body()->TempChair.get(), stool) << "not held: stays seated";
  EXPECT_FALSE(stool->GetComponent<BoxCollider2D>()->enabled());

  // The same call as before now frees the seat; being held is the only thing that changed in
  // between.
  Hold(Pia());
  Body()->ChairColliderOn();
  EXPECT_EQ(Body()->TempChair.get(), nullptr);
  EXPECT_TRUE(stool->GetComponent<BoxCollider2D>()->enabled());
  EXPECT_TRUE(Obj(Pia()->Path() + "/Stand")->activeSelf());
  EXPECT_FALSE(Obj(Pia()->Path() + "/Sit")->activeSelf());
}

TEST_F(SittingTest, ACharacterInThePanelSitsNowhereButStillRides) {
  // Set before the character touches the stool, so the refusal is tested at first contact and not
  // after she has already sat down.
  Body()->inPanel = true;
  SitOn(Obj("Canvas/Stool"));
  EXPECT_EQ(Body()->TempChair.get(), nullptr);
  EXPECT_TRUE(Obj("Canvas/Stool")->GetComponent<BoxCollider2D>()->enabled());
  // Riding a water object works from the panel too.
  Pia()->GetComponent<Rigidbody2D>()->gravityScale = 1;
  Place(Pia(), -3, -2.5f);
  // Waits at most 90 frames for the boat to become the parent. The loop also ends when that never
  // happens, so the check after it decides the result.
  for (int i = 0; i < 90 && Pia()->transform()->parent() != Obj("Canvas/Boat")->transform(); ++i)
    Frames(1);
  EXPECT_EQ(Pia()->transform()->parent(), Obj("Canvas/Boat")->transform());
}

TEST_F(SittingTest, EyesBlinkOpenOneSecondShutForAFractionAndStayShutWhileSleeping) {
  // The Eyes image is the picture of shut eyes: enabled means shut, written as X in the pattern
  // below.
  Image* eyes = Img(Pia()->Path() + "/Stand/Eyes");
  Image* sitEyes = Img(Pia()->Path() + "/Sit/Eyes");
  // Load ran two frames after the start: the eyes shut 1 s after it, open 0.4 s later.
  std::string pattern;
  // Ninety frames leave room for the whole blink, which is over after roughly 56 + 24 = 80 of
  // them.
  for (int frame = 0; frame < 90; ++frame) {
    Frames(1);
    EXPECT_EQ(eyes->enabled(), sitEyes->enabled());
    pattern += eyes->enabled() ? 'X' : '.';
  }
  size_t shut = pattern.find('X');
  ASSERT_NE(shut, std::string::npos);
  // Accepts a first shut frame from index 54 to 58.
  EXPECT_NEAR(static_cast<int>(shut), 58 - 2, 2);
  size_t open = pattern.find('.', shut);
  // 0.4 s at 60 frames a second is 24 frames.
  EXPECT_NEAR(static_cast<int>(open - shut), 24, 1);

  Body()->isSleeping = true;
  Body()->CloseEyes();
  // 120 frames are longer than one open and shut cycle of about 84, so a blink that was still
  // running would show up as an open frame.
  for (int frame = 0; frame < 120; ++frame) {
    Frames(1);
    ASSERT_TRUE(eyes->enabled()) << "frame " << frame;
  }
}

TEST_F(SittingTest, HandItemsReachBothBodiesAndTheBoundOperationsResizeAndSilence) {
  PlayerSittingController* pia = Body();
  Image* stand = Img(Pia()->Path() + "/Stand/Picker");
  Image* sit = Img(Pia()->Path() + "/Sit/Picker");
  pia->PickAbleItemsActivated(Obj("Canvas/ItemParent/Apple"));
  EXPECT_TRUE(stand->enabled());
  EXPECT_TRUE(sit->enabled());
  // Stops the test here if a sprite is missing, since the next line reads through the pointer.
  ASSERT_TRUE(stand->sprite && sit->sprite);
  EXPECT_EQ(sit->sprite->name, "props/apple");

  // Hidden first, so that the check below proves ChangePickingSprite shows the picture again.
  stand->gameObject()->SetActive(false);
  pia->ChangePickingSprite(7);
  EXPECT_TRUE(stand->gameObject()->activeSelf());
  EXPECT_EQ(stand->rectTransform()->sizeDelta, (Vector2{110, 120}));
  EXPECT_EQ(sit->rectTransform()->sizeDelta, (Vector2{110, 120}));

  // The animator is added by the test itself so there is one to switch off.
  auto* animator = Pia()->AddComponent<Animator>();
  SoundManager::Instance->PlayObjectsSounds(14);
  // Without a sound known to be playing, the silence checked at the end would prove nothing.
  ASSERT_TRUE(SoundManager::Instance->Controller->isPlaying());
  pia->DisableAnimator();
  EXPECT_FALSE(animator->enabled());
  EXPECT_FALSE(SoundManager::Instance->Controller->isPlaying());
}

}  // namespace
}  // namespace hv
