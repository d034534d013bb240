// Pointer hit testing and clicks on canvases.

#include <memory>

#include "engine/core/Log.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/Text.h"
#include "tests/engine/ui/UiFixture.h"

namespace hv::testing {
namespace {

using UiClickTest = UiFixture;

// Rectangles are centred on their position, so Back covers x -100 to 100 and Front covers 0 to
// 200. They share 0 to 100, which puts x = 50 in both and x = -80 in Back alone.
TEST_F(UiClickTest, ClickReachesOnlyTheTopmostOfOverlappingButtons) {
  int back = 0, front = 0;
  AddButton("Back", {0, 0}, {200, 100}, &back);
  AddButton("Front", {100, 0}, {200, 100}, &front);  // later sibling: drawn in front

  Click({50, 0});  // inside both
  EXPECT_EQ(front, 1);
  EXPECT_EQ(back, 0);

  Click({-80, 0});  // only the back one is there
  EXPECT_EQ(back, 1);
  EXPECT_EQ(front, 1);

  Click({500, 300});  // nothing there
  EXPECT_EQ(back + front, 2);
}

TEST_F(UiClickTest, APlainImageInFrontBlocksTheButtonUnlessItIsNotARaycastTarget) {
  int clicks = 0;
  AddButton("Button", {0, 0}, {200, 100}, &clicks);
  // The cover has no button of its own, yet it takes the hit: the pointer stops at the frontmost
  // raycast target and does not look further back for something clickable.
  Image* cover = AddImage("Cover", {0, 0}, {300, 300});

  Click({0, 0});
  EXPECT_EQ(clicks, 0) << "a covered button must not be clicked";

  cover->raycastTarget = false;
  Click({0, 0});
  EXPECT_EQ(clicks, 1);

  // Raycasting is switched back on before hiding, so that being hidden is the sole reason the
  // cover lets this click through. Show() below does the same ahead of the inactive case.
  cover->raycastTarget = true;
  cover->Hide();
  Click({0, 0});
  EXPECT_EQ(clicks, 2) << "a hidden image is not hit";

  cover->Show();
  cover->gameObject()->SetActive(false);
  Click({0, 0});
  EXPECT_EQ(clicks, 3) << "an inactive object is not hit";
}

TEST_F(UiClickTest, HigherCanvasSortingOrderIsInFrontWhateverTheHierarchy) {
  // The overlay canvas comes first in the hierarchy but sorts above the main one.
  GameObject* overlay = world.CreateObject("Overlay", nullptr, true);
  overlay->transform()->SetLocalScale({0.01f, 0.01f, 1});
  // As the first sibling the overlay would lose on hierarchy order, so a hit on it can come only
  // from its sorting order.
  overlay->transform()->SetSiblingIndex(0);
  overlay->AddComponent<Canvas>()->sortingOrder = 5;
  int main = 0, top = 0;
  AddButton("MainButton", {0, 0}, {200, 100}, &main);
  AddButton("OverlayButton", {0, 0}, {200, 100}, &top, overlay);

  Click({0, 0});
  EXPECT_EQ(top, 1);
  EXPECT_EQ(main, 0);

  // The order is changed between clicks with no rebuild of either canvas, and the next click must
  // already follow it. The counts carry on from the first click, so top stays at 1.
  overlay->GetComponent<Canvas>()->sortingOrder = -1;
  Click({0, 0});
  EXPECT_EQ(main, 1);
  EXPECT_EQ(top, 1);
}

TEST_F(UiClickTest, ChildIsInFrontOfItsParentAndItsHitBelongsToTheParentButton) {
  int clicks = 0;
  // The button covers x -150 to 150 and its label, placed relative to it, 0 to 100. The press at
  // 50 therefore lands on the label, and the release at -100 on the button's image alone.
  Button* b = AddButton("Button", {0, 0}, {300, 100}, &clicks);
  GameObject* label = Element("Label", {50, 0}, {100, 50}, b->gameObject());
  label->AddComponent<Text>()->text = "Play";

  Press({50, 0});
  // The pressed graphic is the one actually hit, not the button's targetGraphic. The click instead
  // compares the buttons that own the two hits, which is why press and release may land on
  // different graphics.
  EXPECT_EQ(ui.pressedGraphic(), label->GetComponent<Text>());
  Release({-100, 0});  // released on the button's own image: same button
  EXPECT_EQ(clicks, 1);
}

TEST_F(UiClickTest, PressAndReleaseOnDifferentButtonsClicksNeither) {
  int left = 0, right = 0;
  AddButton("Left", {-200, 0}, {100, 100}, &left);
  AddButton("Right", {200, 0}, {100, 100}, &right);

  Press({-200, 0});
  Release({200, 0});
  EXPECT_EQ(left + right, 0);

  // Leaving the button and coming back before the release still clicks it.
  Press({-200, 0});
  // MoveTo keeps the pointer down, so the press survives the frame spent in the gap between the
  // buttons. Left covers x -250 to -150, which puts the release at -190 inside it again.
  MoveTo({0, 0});
  MoveTo({-190, 10});
  Release({-190, 10});
  EXPECT_EQ(left, 1);
  EXPECT_EQ(right, 0);
}

TEST_F(UiClickTest, ClickNeedsAReleaseAndHappensInTheReleaseFrame) {
  int clicks = 0;
  AddButton("Button", {0, 0}, {100, 100}, &clicks);
  Press({0, 0});
  MoveTo({0, 0});
  MoveTo({0, 0});
  EXPECT_EQ(clicks, 0);
  Release({0, 0});
  EXPECT_EQ(clicks, 1);
  // This frame gets no new input and the pointer stays up. A click that was repeated for as long
  // as the pointer is up would show here as a second count.
  Frame();
  EXPECT_EQ(clicks, 1);
}

TEST_F(UiClickTest, AClickOnPressButtonAnswersThePressOnceWhereverTheFingerGoes) {
  int clicks = 0;
  Button* b = AddButton("Toy", {0, 0}, {100, 100}, &clicks);
  b->clickOnPress = true;
  // A drag that starts on it and ends elsewhere: the press answered, the release nothing.
  Press({0, 0});
  EXPECT_EQ(clicks, 1);
  MoveTo({300, 0});
  Release({300, 0});
  EXPECT_EQ(clicks, 1);
  // A tap: one answer, not one for the press and one for the release.
  Click({0, 0});
  EXPECT_EQ(clicks, 2);
  // Switched off it is not there.
  b->interactable = false;
  Click({0, 0});
  EXPECT_EQ(clicks, 2);
}

TEST_F(UiClickTest, ACancelledTouchClicksNothing) {
  int clicks = 0;
  AddButton("Button", {0, 0}, {100, 100}, &clicks);
  input.FeedTouch(3, Screen({0, 0}), true);
  Frame();
  // Cancelling ends the touch without a release over the button, so no click may follow. The
  // second touch, with a new id, then checks that the cancelled one left nothing behind that
  // blocks a normal tap.
  input.CancelTouch(3);
  Frame();
  EXPECT_EQ(clicks, 0);

  input.FeedTouch(4, Screen({0, 0}), true);
  Frame();
  input.FeedTouch(4, Screen({0, 0}), false);
  Frame();
  EXPECT_EQ(clicks, 1);
}

TEST_F(UiClickTest, RenderCameraOfTheCanvasMapsThePointer) {
  // A second canvas far to the right, seen by its own camera centred on it.
  GameObject* camObj = world.CreateObject("SideCamera");
  // At the canvas scale of 0.01 the button is one world unit wide, centred on x = 100. Each camera
  // sits straight in front of its own canvas, so the screen centre is the middle of either canvas,
  // depending on the camera used.
  camObj->transform()->SetLocalPosition({100, 0, -10});
  Camera* side = camObj->AddComponent<Camera>();
  GameObject* other = world.CreateObject("SideCanvas", nullptr, true);
  other->transform()->SetLocalPosition({100, 0, 0});
  other->transform()->SetLocalScale({0.01f, 0.01f, 1});
  Canvas* c = other->AddComponent<Canvas>();
  int clicks = 0;
  AddButton("SideButton", {0, 0}, {100, 100}, &clicks, other);

  Click({0, 0});  // screen centre: through the main camera this canvas is out of view
  EXPECT_EQ(clicks, 0);
  // The side camera is not tagged MainCamera, so the canvas has to name it. The click that follows
  // uses the same pixel as before; only the mapping from pixel to canvas has changed.
  c->renderCamera = side;
  Click({0, 0});
  EXPECT_EQ(clicks, 1);
}

TEST_F(UiClickTest, ARaisingListenerIsLoggedAndTheOthersStillRun) {
  LogCapture log;
  int clicks = 0;
  Button* b = AddButton("Button", {0, 0}, {100, 100}, nullptr);
  // The throwing listener is added first on purpose: the second one can count only if the
  // exception is caught around each listener and not around the whole list.
  b->AddListener([] { throw std::runtime_error("boom"); });
  b->AddListener([&] { ++clicks; });
  Click({0, 0});
  EXPECT_EQ(clicks, 1);
  EXPECT_TRUE(log.Contains("Button.onClick on 'Canvas/Button': boom"));
}

TEST_F(UiClickTest, ListenersCanBeRemoved) {
  int a = 0, b = 0;
  Button* button = AddButton("Button", {0, 0}, {100, 100}, nullptr);
  // AddListener returns the id that RemoveListener takes. The lambdas refer to locals while the
  // button lives on in the fixture's world, so no click may run after the test body ends.
  int idA = button->AddListener([&] { ++a; });
  button->AddListener([&] { ++b; });
  button->RemoveListener(idA);
  Click({0, 0});
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, 1);
  button->RemoveAllListeners();
  Click({0, 0});
  EXPECT_EQ(b, 1);
}

// ---- controls that cannot be used

using UiNonInteractableTest = UiFixture;

// What makes a button unusable; each must make it transparent to the pointer.
struct Disabling {
  const char* what;
  // A plain function pointer is enough because the lambdas given below capture nothing; one with a
  // capture would not convert.
  void (*apply)(Button*);
};
// GoogleTest finds this by argument-dependent lookup and uses it to print the parameter; without
// it the value would appear as raw bytes.
std::ostream& operator<<(std::ostream& os, const Disabling& d) {
  return os << d.what;
}

// UiFixture already derives from ::testing::Test, so only the parameter interface is added here,
// which supplies GetParam().
class UiUnusableButtonTest : public UiFixture, public ::testing::WithParamInterface<Disabling> {};

TEST_P(UiUnusableButtonTest, PressFallsThroughToWhatLiesBehind) {
  int behind = 0, front = 0;
  AddButton("Behind", {0, 0}, {400, 200}, &behind);
  Button* b = AddButton("Front", {0, 0}, {200, 100}, &front);
  // The label is a graphic of its own in front of the button's image. Disabling the button must
  // make both transparent, or the press would stop at the label and Behind would not count.
  GameObject* label = Element("Label", {0, 0}, {100, 50}, b->gameObject());
  label->AddComponent<Text>();
  GetParam().apply(b);

  Click({0, 0});  // on the label, inside the front button
  EXPECT_EQ(front, 0);
  EXPECT_EQ(behind, 1) << GetParam().what;
}

TEST_P(UiUnusableButtonTest, OverNothingElseThePointerIsNotOverUI) {
  int front = 0;
  Button* b = AddButton("Front", {0, 0}, {200, 100}, &front);
  input.FeedMouse(Screen({0, 0}), false);
  Frame();
  EXPECT_TRUE(ui.IsPointerOverUI());
  // No frame runs between this change and the next query, so IsPointerOverUI() must take the
  // button's present state into account and not repeat the answer of the last frame.
  GetParam().apply(b);
  EXPECT_FALSE(ui.IsPointerOverUI()) << GetParam().what;
  Click({0, 0});
  EXPECT_EQ(front, 0);
  EXPECT_EQ(ui.Raycast(Screen({0, 0})), nullptr);
}

// Both TEST_P bodies run once for each entry, so two entries give four tests. A new way to disable
// a button needs only another entry.
INSTANTIATE_TEST_SUITE_P(
    UiDisablings, UiUnusableButtonTest,
    ::testing::Values(Disabling{"interactable = false", [](Button* b) { b->interactable = false; }},
                      Disabling{"component disabled", [](Button* b) { b->SetEnabled(false); }}));

TEST_F(UiNonInteractableTest, BecomingNonInteractableDuringThePressCancelsTheClick) {
  int clicks = 0;
  Button* b = AddButton("Button", {0, 0}, {100, 100}, &clicks);
  Press({0, 0});
  // The press began on a usable button, so the state at the release must decide. The click after
  // re-enabling shows that the cancelled press does not linger.
  b->interactable = false;
  Release({0, 0});
  EXPECT_EQ(clicks, 0);
  b->interactable = true;
  Click({0, 0});
  EXPECT_EQ(clicks, 1);
}

TEST_F(UiNonInteractableTest, PressFromCodeDoesNothingWhileNotInteractable) {
  int clicks = 0;
  Button* b = AddButton("Button", {0, 0}, {100, 100}, &clicks);
  b->interactable = false;
  // This is the button's own Press(), not the fixture's pointer helper. It runs the listeners
  // within the call, so the count is checked without a frame.
  b->Press();
  EXPECT_EQ(clicks, 0);
  b->interactable = true;
  b->Press();
  EXPECT_EQ(clicks, 1);
}

// ---- alpha hit testing and clipping

class UiAlphaHitTest : public UiFixture {
 protected:
  // A 4x2 sprite: the left half opaque, the right half at alpha 128 (0.502) and 0.
  std::shared_ptr<Sprite> HalfSprite() {
    auto s = std::make_shared<Sprite>();
    s->name = "test/half";
    s->width = 4;
    s->height = 2;
    // One byte per pixel, 4 x 2 = 8 in all. Both rows are equal, so the tests at y = 0, on the
    // border between them, do not depend on which row is picked.
    s->alpha = {255, 255, 128, 0,  //
                255, 255, 128, 0};
    return s;
  }
};

TEST_F(UiAlphaHitTest, ThresholdDecidesPerPixelAndTransparentPartsLetThePressThrough) {
  int behind = 0;
  AddButton("Behind", {0, 0}, {800, 400}, &behind);
  Image* img = AddImage("Picture", {0, 0}, {400, 200});  // 100 canvas units per sprite pixel
  img->sprite = HalfSprite();

  struct Case {
    float threshold;
    float x;
    bool hitsPicture;
  };
  const Case cases[] = {
      {0.0f, 150, true},    // no threshold: the whole rectangle counts
      {0.5f, -150, true},   // opaque pixel
      {0.5f, 50, true},     // alpha 0.502 >= 0.5
      {0.51f, 50, false},   // alpha 0.502 < 0.51
      {0.5f, 150, false},   // transparent pixel
      {0.01f, 199, false},  // transparent up to the very edge
      {1.0f, -199, true},   // fully opaque meets the highest threshold
  };
  // The picture starts at x = -200, so the sprite column is (x + 200) / 100 rounded down: 50 gives
  // column 2 with alpha 128 / 255 = 0.502, and 199 gives column 3 with alpha 0.
  for (const Case& c : cases) {
    img->alphaHitTestMinimumThreshold = c.threshold;
    Graphic* hit = ui.Raycast(Screen({c.x, 0}));
    EXPECT_EQ(hit == img, c.hitsPicture) << "threshold " << c.threshold << " at x " << c.x;
    // A result other than the picture could also be null. Behind covers x -400 to 400, so each
    // miss must find it.
    if (!c.hitsPicture) {
      EXPECT_NE(hit, nullptr) << "the button behind should be hit";
    }
  }

  img->alphaHitTestMinimumThreshold = 0.5f;
  Click({150, 0});
  EXPECT_EQ(behind, 1) << "a click on a transparent part reaches the button behind";
  Click({-150, 0});
  EXPECT_EQ(behind, 1);
}

TEST_F(UiAlphaHitTest, UnfilledPartIsTransparentWhenAThresholdIsSet) {
  Image* img = AddImage("Bar", {0, 0}, {400, 100});
  img->fillMethod = FillMethod::Horizontal;
  // With no sprite set, the fill alone decides what counts as transparent here.
  img->SetFillAmount(0.25f);  // left quarter drawn: x in [-200, -100)
  EXPECT_EQ(ui.Raycast(Screen({50, 0})), img) << "without a threshold the rectangle counts";
  img->alphaHitTestMinimumThreshold = 0.1f;
  EXPECT_EQ(ui.Raycast(Screen({-150, 0})), img);
  EXPECT_EQ(ui.Raycast(Screen({50, 0})), nullptr);
}

TEST_F(UiAlphaHitTest, RectMaskClipsHitsToItsRectangle) {
  GameObject* viewport = Element("Viewport", {0, 0}, {200, 200});
  viewport->AddComponent<RectMask2D>();
  int inside = 0, outside = 0;
  AddButton("Inside", {0, 0}, {100, 100}, &inside, viewport);
  // It covers x 250 to 350 while the viewport ends at 100, so the mask hides it entirely. It is
  // still on the canvas and on screen, so only clipping can stop the second click.
  AddButton("Outside", {300, 0}, {100, 100}, &outside, viewport);
  Click({0, 0});
  Click({300, 0});
  EXPECT_EQ(inside, 1);
  EXPECT_EQ(outside, 0) << "a button scrolled out of the mask must not be clickable";
}

// ---- what the drag controller reads

using UiPointerStateTest = UiFixture;

TEST_F(UiPointerStateTest, PointerOverUIAndPressedGraphicFollowThePress) {
  Image* img = AddImage("Panel", {0, 0}, {200, 200});
  img->raycastTarget = true;
  input.FeedMouse(Screen({500, 0}), false);
  Frame();
  EXPECT_FALSE(ui.IsPointerOverUI());
  EXPECT_EQ(ui.pressedGraphic(), nullptr);

  Press({0, 0});
  EXPECT_TRUE(ui.IsPointerOverUI());
  EXPECT_EQ(ui.pressedGraphic(), img);
  // The two queries part here: IsPointerOverUI() follows the pointer's present position, while
  // pressedGraphic() holds what the press started on until the release.
  MoveTo({500, 0});  // the press still started on the panel
  EXPECT_FALSE(ui.IsPointerOverUI());
  EXPECT_EQ(ui.pressedGraphic(), img);
  Release({500, 0});
  EXPECT_EQ(ui.pressedGraphic(), nullptr);

  Press({500, 0});  // a press on the world
  EXPECT_EQ(ui.pressedGraphic(), nullptr);
  Release({500, 0});
}

// What a world drag controller does: in Update of the press frame, ask whether the press is on UI.
class PressWatcher : public Component {
 public:
  // One entry per press, in order. A Click spans a press frame and a release frame, and the
  // release frame must add nothing, so two clicks give exactly two entries.
  std::vector<bool> overUi;
  void Update() override {
    if (Input::Of(world())->PrimaryPressed())
      overUi.push_back(UiInput::Of(world())->IsPointerOverUI());
  }
};

TEST_F(UiPointerStateTest, UpdateOfThePressFrameAlreadyKnowsWhetherThePressIsOnUI) {
  AddImage("Panel", {0, 0}, {200, 200});
  auto* watcher = world.CreateObject("Controller")->AddComponent<PressWatcher>();
  Click({0, 0});
  Click({600, 0});
  EXPECT_EQ(watcher->overUi, (std::vector<bool>{true, false}));
}

TEST_F(UiPointerStateTest, RaycastAllListsEveryHitFrontFirst) {
  Image* a = AddImage("A", {0, 0}, {300, 300});
  Image* b = AddImage("B", {0, 0}, {200, 200});
  // C is a child of B and so in front of it, and B is a later sibling than A, which gives the
  // order C, B, A.
  Image* c = AddImage("C", {0, 0}, {100, 100}, b->gameObject());
  std::vector<Graphic*> hits = ui.RaycastAll(Screen({0, 0}));
  ASSERT_EQ(hits.size(), 3u);
  EXPECT_EQ(hits[0], c);
  EXPECT_EQ(hits[1], b);
  EXPECT_EQ(hits[2], a);
}

TEST_F(UiPointerStateTest, WithoutACameraNothingIsHitUntilOneIsBack) {
  int clicks = 0;
  AddButton("Button", {0, 0}, {200, 200}, &clicks);
  // Screen() uses the fixture's camera pointer directly, so it still yields a pixel with the
  // camera disabled; the click fails because the UI has no camera to map that pixel back.
  camera->SetEnabled(false);
  Click({0, 0});
  EXPECT_EQ(clicks, 0);
  EXPECT_FALSE(ui.IsPointerOverUI());
  camera->SetEnabled(true);
  Click({0, 0});
  EXPECT_EQ(clicks, 1);
}

TEST_F(UiPointerStateTest, AGraphicOutsideAnyCanvasIsNeverHit) {
  GameObject* loose = world.CreateObject("Loose", nullptr, true);
  // With this scale the image has the size it would have on a canvas and lies across the screen
  // centre, so the missing canvas is what keeps it from being hit.
  loose->transform()->SetLocalScale({0.01f, 0.01f, 1});
  loose->rectTransform()->sizeDelta = {500, 500};
  loose->AddComponent<Image>();
  EXPECT_EQ(ui.Raycast(Screen({0, 0})), nullptr);
}

}  // namespace
}  // namespace hv::testing
