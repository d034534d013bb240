// Pointer events on colliders and the pointer driver that scenario commands use.

#include <gmock/gmock.h>

#include "engine/input/Input.h"
#include "engine/input/PointerDriver.h"
#include "engine/input/PointerEvents.h"
#include "engine/input/PressBindings.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "tests/engine/physics/PhysicsFixture.h"

namespace hv::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Checks how presses, drags and releases reach handlers on colliders, and how the driver turns
// world points and durations into frames. Driver calls feed the shared Input and run frames
// through the fixture's callback; PointerEvents then calls the handlers, whose journal lines
// Take() returns and clears. The driver and the world's steps share one frame length, so moving
// for 3 * kFrame while pressed gives three drag calls.
constexpr double kFrame = 1.0 / 60.0;

// Remembers where the pointer was in world units on each drag frame.
class Trail : public Component {
 public:
  std::vector<Vector2> points;
  void OnMouseDrag() override { points.push_back(Input::Of(world())->PrimaryWorldPosition()); }
};

class PointerTest : public PhysicsTest {
 protected:
  PointerTest()
      : input(world),
        events(world),
        driver(
            world, input, [this](int n) { Frames(n); }, kFrame) {
    GameObject* cam = world.CreateObject("Camera");
    cam->tag = "MainCamera";
    cam->transform()->SetPosition({0, 0, -10});
    cam->AddComponent<Camera>();
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) world.Step(kFrame);
  }
  // The driver is built from input, so input must be declared before it. The world belongs to the
  // base class and outlives all three.
  Input input;
  PointerEvents events;
  PointerDriver driver;
};

TEST_F(PointerTest, PressGoesToFrontMostColliderAndStaysWithItUntilRelease) {
  Box("Back", {0, 0}, {2, 2});
  Box("Front", {0.5f, 0}, {1, 1}, true);
  Box("Far", {5, 5});
  // The point lies in both boxes, Back covering x -1 to 1 and Front 0 to 1, both at z 0. Only
  // Front, made later and a trigger, hears the press.
  driver.Press({0.6f, 0});
  EXPECT_THAT(Take(), ElementsAre("Front: down"));
  EXPECT_EQ(events.pressedObject(), world.Find("Front"));
  // Dragging over other colliders and off every collider keeps talking to the pressed one.
  driver.MoveTo({5, 5}, 3 * kFrame);
  EXPECT_THAT(Take(), ElementsAre("Front: drag", "Front: drag", "Front: drag"));
  // A drag call comes for each frame the press is held, moving or not.
  Frames(1);  // held still
  EXPECT_THAT(Take(), ElementsAre("Front: drag"));
  driver.Release();
  EXPECT_THAT(Take(), ElementsAre("Front: up"));
  EXPECT_EQ(events.pressedObject(), nullptr);
  Frames(2);
  EXPECT_THAT(Take(), IsEmpty());
}

TEST_F(PointerTest, PressBindingsRunOnThePressOfTheFrontMostColliderOnly) {
  // The bound operation is a button's Press, counted by a listener.
  GameObject* counter = world.CreateObject("Counter");
  int calls = 0;
  counter->AddComponent<Button>()->AddListener([&] { ++calls; });
  GameObject* board = Box("Board", {0, 0}, {4, 1});
  auto* bindings = board->AddComponent<PressBindings>();
  bindings->onPress.push_back({counter, "Button", "Press", {}});
  Box("Rider", {1.5f, 0.5f}, {1, 2}, true);  // made later: in front where the two overlap
  // A press on the board alone answers at once, once, however far the finger then goes.
  driver.Press({-1.5f, 0});
  EXPECT_EQ(calls, 1);
  driver.MoveTo({5, 5}, 3 * kFrame);
  driver.Release();
  EXPECT_EQ(calls, 1);
  // A press where the rider stands in front of the board goes to the rider.
  driver.Press({1.5f, 0});
  EXPECT_EQ(events.pressedObject(), world.Find("Rider"));
  driver.Release();
  EXPECT_EQ(calls, 1);
}

TEST_F(PointerTest, PressOnNothingSendsNothing) {
  Box("Box", {0, 0});
  driver.Press({3, 3});
  driver.MoveTo({0, 0}, 2 * kFrame);  // arriving over a collider is not a press
  driver.Release();
  EXPECT_THAT(Take(), IsEmpty());
}

TEST_F(PointerTest, TouchesRouteLikeTheMouse) {
  GameObject* box = Box("Box", {0, 0});
  Vector2 screen = driver.ToScreen({0, 0});
  input.FeedTouch(0, screen, true);
  // The first frame delivers down and the second drag; the frame after the lift delivers up
  // without another drag.
  Frames(2);
  input.FeedTouch(0, screen, false);
  Frames(1);
  EXPECT_THAT(Take(), ElementsAre("Box: down", "Box: drag", "Box: up"));
  (void)box;
}

TEST_F(PointerTest, DeactivatedObjectGetsNoMoreCalls) {
  GameObject* box = Box("Box", {0, 0});
  driver.Press({0, 0});
  // Neither a drag nor the closing up arrives after this, although the pointer stays pressed until
  // Release.
  box->SetActive(false);
  driver.MoveTo({1, 0});
  driver.Release();
  EXPECT_THAT(Take(), ElementsAre("Box: down"));
}

TEST_F(PointerTest, DisabledComponentsAreSkipped) {
  GameObject* box = Box("Box", {0, 0});
  box->GetComponent<Journal>()->SetEnabled(false);
  driver.Tap({0, 0});
  EXPECT_THAT(Take(), IsEmpty());
}

TEST_F(PointerTest, MoveStepsEveryFrameToTheTarget) {
  GameObject* box = Box("Box", {0, 0});
  auto* trail = box->AddComponent<Trail>();
  driver.Press({0, 0});
  driver.MoveTo({3, 1.5f}, 0.5);
  // Half a second at 60 frames a second is 30 steps of (0.1, 0.05), so the first point is one step
  // in, not the start. This must be an ASSERT, as front() and back() need a non-empty vector.
  ASSERT_EQ(trail->points.size(), 30u);
  EXPECT_NEAR(trail->points.front().x, 0.1f, 1e-3f);
  EXPECT_NEAR(trail->points.front().y, 0.05f, 1e-3f);
  EXPECT_NEAR(trail->points.back().x, 3.0f, 1e-3f);
  EXPECT_NEAR(trail->points.back().y, 1.5f, 1e-3f);
  EXPECT_NEAR(driver.position().x, 3.0f, 1e-3f);
}

TEST_F(PointerTest, DragDropsAnObjectIntoATrigger) {
  // A drag handler in the game's style: follow the pointer, then contacts do the rest.
  struct FollowPointer : Component {
    void OnMouseDrag() override {
      Vector2 p = Input::Of(world())->PrimaryWorldPosition();
      transform()->SetPosition({p.x, p.y, 0});
    }
  };
  Box("Bed", {4, 0}, {1, 1}, true);
  GameObject* kid = Box("Kid", {0, 0});
  // Without a body on either side the two boxes would be static and report no contact.
  Body(kid);
  kid->AddComponent<FollowPointer>();
  driver.Drag(PointerDriver::CentreOf(kid), {4, 0}, 0.25);
  auto got = Take();
  EXPECT_THAT(got, ::testing::Contains("Bed: enter Kid"));
  EXPECT_THAT(got, ::testing::Contains("Kid: up"));
  EXPECT_NEAR(kid->transform()->position().x, 4.0f, 1e-3f);
}

TEST_F(PointerTest, MissingCameraIsAnError) {
  world.Destroy(world.Find("Camera"));
  // Destroy takes effect at the end of a frame, so without this step the camera would still be
  // found.
  Frames(1);
  EXPECT_THROW(driver.Press({0, 0}), PointerDriverError);
}

TEST_F(PointerTest, CentreOfPrefersColliderThenRectThenPosition) {
  GameObject* box = Box("Box", {1, 1});
  static_cast<BoxCollider2D*>(box->GetComponent<Collider2D>())->offset = {0.5f, 0};
  Vector2 c = PointerDriver::CentreOf(box);
  EXPECT_NEAR(c.x, 1.5f, 1e-4f);
  EXPECT_NEAR(c.y, 1.0f, 1e-4f);

  GameObject* ui = world.CreateObject("Panel", nullptr, true);
  // 200 by 100 at scale 0.01 is 2 by 1 units. With the pivot in the corner the middle is (1, 0.5),
  // which the bare position would miss.
  ui->transform()->SetLocalScale({0.01f, 0.01f, 1});
  ui->rectTransform()->sizeDelta = {200, 100};
  ui->rectTransform()->pivot = {0, 0};
  c = PointerDriver::CentreOf(ui);
  EXPECT_NEAR(c.x, 1.0f, 1e-4f);
  EXPECT_NEAR(c.y, 0.5f, 1e-4f);

  GameObject* plain = world.CreateObject("Plain");
  plain->transform()->SetPosition({-2, 3, 0});
  c = PointerDriver::CentreOf(plain);
  EXPECT_NEAR(c.x, -2.0f, 1e-4f);
  EXPECT_NEAR(c.y, 3.0f, 1e-4f);
}

}  // namespace
}  // namespace hv::testing
