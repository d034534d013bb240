// Scroll views: drags, clamping to the content, inertia and the clicks inside them.

#include "engine/ui/RectMask2D.h"
#include "engine/ui/ScrollRect.h"
#include "tests/engine/ui/UiFixture.h"

namespace hv::testing {
namespace {

// A 400x200 viewport at the canvas centre (x from -200 to 200) holding a 1200 wide
// content whose left edge starts on the viewport's left edge.
class UiScrollTest : public UiFixture {
 protected:
  UiScrollTest() {
    viewport = Element("Panel", {0, 0}, {400, 200});
    viewport->AddComponent<Image>();
    viewport->AddComponent<RectMask2D>();
    scroll = viewport->AddComponent<ScrollRect>();
    GameObject* c = Element("Content", {-200, 0}, {1200, 200}, viewport);
    c->rectTransform()->pivot = {0, 0.5f};
    content = c->rectTransform();
    scroll->content = content;
    scroll->vertical = false;
    scroll->inertia = false;
  }
  float ContentX() const { return content->localPosition().x; }

  // Drags from one canvas point to another in equal steps, one frame each, then releases.
  void DragAcross(Vector2 from, Vector2 to, int steps, bool release = true) {
    Press(from);
    for (int i = 1; i <= steps; ++i) MoveTo(from + (to - from) * (static_cast<float>(i) / steps));
    if (release) Release(to);
  }

  GameObject* viewport = nullptr;
  ScrollRect* scroll = nullptr;
  RectTransform* content = nullptr;
};

TEST_F(UiScrollTest, DragMovesTheContentWithThePointerOnTheEnabledAxisOnly) {
  DragAcross({100, 0}, {-200, 50}, 6);
  EXPECT_NEAR(ContentX(), -500, 1e-3);
  EXPECT_NEAR(content->localPosition().y, 0, 1e-3) << "vertical scrolling is off";
  EXPECT_NEAR(scroll->horizontalNormalizedPosition(), 300.0f / 800.0f, 1e-4);
}

TEST_F(UiScrollTest, ContentIsHeldWithinItsExtent) {
  struct Case {
    float dragBy;
    float wantX;
  };
  const Case cases[] = {
      {+250, -200},    // past the start: the left edges stay together
      {-5000, -1000},  // past the end: the right edges stay together (200 - 1200)
      {-800, -1000},   // exactly to the end
  };
  for (const Case& c : cases) {
    content->SetLocalPosition({-200, 0, 0});
    DragAcross({0, 0}, {c.dragBy, 0}, 5);
    EXPECT_NEAR(ContentX(), c.wantX, 1e-3) << "drag by " << c.dragBy;
  }
  EXPECT_NEAR(scroll->horizontalNormalizedPosition(), 1, 1e-4);

  // Dragging back after running into the end moves at once, with no dead zone.
  DragAcross({0, 0}, {100, 0}, 2);
  EXPECT_NEAR(ContentX(), -900, 1e-3);
}

TEST_F(UiScrollTest, ContentNarrowerThanTheViewportStaysOnItsLeftEdge) {
  content->sizeDelta = {300, 200};
  DragAcross({0, 0}, {-150, 0}, 3);
  EXPECT_NEAR(ContentX(), -200, 1e-3);
  DragAcross({0, 0}, {150, 0}, 3);
  EXPECT_NEAR(ContentX(), -200, 1e-3);
}

TEST_F(UiScrollTest, VerticalContentIsHeldFromTheTop) {
  scroll->horizontal = false;
  scroll->vertical = true;
  content->pivot = {0.5f, 1};
  content->sizeDelta = {400, 500};
  content->SetLocalPosition({0, 100, 0});  // top edges together
  DragAcross({0, 0}, {0, -80}, 4);         // pulling down past the top
  EXPECT_NEAR(content->localPosition().y, 100, 1e-3);
  DragAcross({0, 0}, {0, 1000}, 4);  // up past the bottom: bottom edges together
  EXPECT_NEAR(content->localPosition().y, 400, 1e-3);
  EXPECT_NEAR(scroll->verticalNormalizedPosition(), 0, 1e-4);
}

TEST_F(UiScrollTest, UnrestrictedContentGoesWhereverItIsDragged) {
  scroll->movementType = ScrollMovement::Unrestricted;
  DragAcross({0, 0}, {300, 0}, 3);
  EXPECT_NEAR(ContentX(), 100, 1e-3);
}

TEST_F(UiScrollTest, ADragStartingOnAButtonScrollsAndDoesNotClickIt) {
  int clicks = 0;
  // A character card inside the content, under the pointer at canvas x = -100.
  AddButton("Card", {100, 0}, {150, 150}, &clicks, content->gameObject());

  DragAcross({-100, 0}, {-104, 0}, 2);  // under the drag threshold: a click
  EXPECT_EQ(clicks, 1);
  EXPECT_NEAR(ContentX(), -200, 1e-3);

  DragAcross({-100, 0}, {-250, 0}, 5);  // a real drag
  EXPECT_EQ(clicks, 1);
  EXPECT_NEAR(ContentX(), -350, 1e-3);
}

TEST_F(UiScrollTest, SwitchingHorizontalOffMidDragFreezesTheContentWithoutAJumpAfter) {
  Press({0, 0});
  MoveTo({-100, 0});
  EXPECT_NEAR(ContentX(), -300, 1e-3);
  scroll->horizontal = false;  // what the drag controller does while an item is held
  MoveTo({-300, 0});
  EXPECT_NEAR(ContentX(), -300, 1e-3);
  scroll->horizontal = true;
  MoveTo({-350, 0});
  EXPECT_NEAR(ContentX(), -350, 1e-3) << "only the movement after switching on counts";
  Release({-350, 0});
  EXPECT_FALSE(scroll->dragging());
}

TEST_F(UiScrollTest, InertiaGlidesAfterAFlickSlowsDownAndStopsInsideTheExtent) {
  scroll->inertia = true;
  DragAcross({150, 0}, {0, 0}, 3);  // 50 units a frame: 3000 units per second
  float atRelease = ContentX();
  EXPECT_LT(scroll->velocity().x, -100);
  Frame();
  float afterOne = ContentX();
  EXPECT_LT(afterOne, atRelease) << "keeps moving after the release";
  float step1 = atRelease - afterOne;
  Frame();
  float step2 = afterOne - ContentX();
  EXPECT_GT(step2, 0);
  EXPECT_LT(step2, step1) << "slows down";
  for (int i = 0; i < 600 && scroll->velocity().x != 0; ++i) Frame();
  EXPECT_EQ(scroll->velocity().x, 0) << "comes to rest";
  EXPECT_GE(ContentX(), -1000 - 1e-3);
}

TEST_F(UiScrollTest, WithoutInertiaTheContentStopsAtTheRelease) {
  DragAcross({150, 0}, {0, 0}, 3);
  float atRelease = ContentX();
  Frame();
  Frame();
  EXPECT_FLOAT_EQ(ContentX(), atRelease);
}

TEST_F(UiScrollTest, NormalizedPositionMovesTheContent) {
  scroll->SetHorizontalNormalizedPosition(0.5f);
  EXPECT_NEAR(ContentX(), -600, 1e-3);
  scroll->SetHorizontalNormalizedPosition(0);
  EXPECT_NEAR(ContentX(), -200, 1e-3);
}

}  // namespace
}  // namespace hv::testing
