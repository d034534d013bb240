#pragma once
// Pointer input for the UI: hit testing of canvases, clicks, slider and scroll drags.
//
// Hit testing looks at every shown raycast-target graphic on an active object under an
// enabled canvas. Canvases with a higher sortingOrder are in front; within one order, later
// objects in the hierarchy are in front (a later sibling before an earlier one, a child
// before its parent). A graphic owned by a control that cannot be used (see Selectable) is
// skipped, so the press reaches what lies behind it. Clipping RectMask2D parents and
// Image alpha thresholds can also let a point through.
//
// A click is a press and a release over the same button: the topmost graphic at the press
// and the topmost graphic at the release both belong to it. Moving the pointer further than
// dragThreshold pixels inside a scroll view turns the press into a scroll drag and cancels
// the click. A press on a slider moves its value at once and drags it while held.

#include <vector>

#include "engine/core/World.h"

namespace hv {

class Button;
class Camera;
class Graphic;
class ScrollRect;
class Slider;

/// The UI's pointer module: runs after Update, once per frame.
class UiInput : public WorldModule {
 public:
  /// Joins the world's modules and makes itself reachable as World::Get<UiInput>().
  explicit UiInput(World& world);
  ~UiInput() override;
  UiInput(const UiInput&) = delete;
  UiInput& operator=(const UiInput&) = delete;
  /// The UI module of a world, nullptr when it has none.
  static UiInput* Of(const World& w) { return w.Get<UiInput>(); }

  /// Pixels the pointer must travel before a press inside a scroll view becomes a drag.
  float dragThreshold = 10;

  /// The topmost graphic the pointer would hit at a screen point, or nullptr.
  Graphic* Raycast(Vector2 screen) const;
  /// Every graphic hit at a screen point, front first.
  std::vector<Graphic*> RaycastAll(Vector2 screen) const;

  /// Whether the primary pointer is over a hit-testable UI graphic right now (computed at
  /// the pointer's current position, so it can be asked from Update in the press frame).
  bool IsPointerOverUI() const;
  /// The graphic the current press started on; nullptr when no press is going on or it
  /// started on no UI. Set in the press frame after Update.
  Graphic* pressedGraphic() const;
  /// A scroll view or slider is being dragged by the pointer.
  bool isDragging() const { return scrolling_ || sliding_; }

  /// The back key closes the topmost dialog (engine/ui/Dialog.h) before any Update hears it.
  void BeginFrame() override;
  void AfterUpdate() override;

 private:
  struct Hit;
  void CollectHits(Vector2 screen, std::vector<Hit>& out, bool firstOnly) const;
  void OnPress(Vector2 pos);
  void OnHeld(Vector2 pos);
  void OnRelease(Vector2 pos, bool cancelled);
  void Clear();
  /// The main camera, looked up once a frame (the lookup visits every object).
  Camera* MainCamera() const;

  World& world_;
  Ref<Graphic> pressed_;
  Ref<Button> pressButton_;
  Ref<Slider> slider_;
  Ref<ScrollRect> scroll_;
  Ref<Camera> pressCamera_;
  Vector2 pressPos_;
  bool pressing_ = false;
  bool eligibleForClick_ = false;
  bool scrolling_ = false;
  bool sliding_ = false;
  Vector2 lastPos_;
  mutable Ref<Camera> mainCamera_;
  mutable long mainCameraFrame_ = -1;
};

}  // namespace hv
