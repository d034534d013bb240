#pragma once
// A scroll view: dragging moves its content inside the viewport, held to the content's extent.

#include "engine/core/Registry.h"
#include "engine/core/World.h"

namespace hv {

class Camera;

/// Whether the content may leave the viewport.
enum class ScrollMovement { Unrestricted, Clamped };

/// Scrolls a content rectangle inside a viewport by pointer drags.
class ScrollRect : public Component {
 public:
  /// The moving rectangle, usually a child of the viewport.
  Ref<RectTransform> content;
  /// The visible window; empty = this object's own rectangle.
  Ref<RectTransform> viewport;
  /// Axes that drags move. Switching one off mid-drag freezes that axis from then on.
  bool horizontal = true;
  bool vertical = true;
  ScrollMovement movementType = ScrollMovement::Clamped;
  /// Keeps moving after a release, slowing down.
  bool inertia = true;
  /// Fraction of the speed kept after one second of gliding.
  float decelerationRate = 0.135f;

  /// Current glide speed in viewport units per second.
  Vector2 velocity() const { return velocity_; }
  /// Ends a glide at once.
  void StopMovement() { velocity_ = {}; }
  /// A pointer drag is moving the content.
  bool dragging() const { return dragging_; }

  /// Scroll position 0..1 along x (0: content's left edge at the viewport's left edge).
  float horizontalNormalizedPosition() const;
  /// Scrolls so that horizontalNormalizedPosition() becomes t.
  void SetHorizontalNormalizedPosition(float t);
  /// Scroll position 0..1 along y (0: content's bottom edge at the viewport's bottom edge).
  float verticalNormalizedPosition() const;
  /// Scrolls so that verticalNormalizedPosition() becomes t.
  void SetVerticalNormalizedPosition(float t);

  // Pointer drags, delivered by the UI input module.
  /// A drag begins at a screen point.
  void BeginDrag(Vector2 screen, const Camera* cam);
  /// The pointer is now at a screen point.
  void Drag(Vector2 screen, const Camera* cam);
  /// The pointer was released.
  void EndDrag();

  /// The content's rectangle in viewport units: x/y minimum corner, width/height.
  Rect ContentBoundsInViewport() const;
  /// The viewport's own rectangle in its local units.
  Rect ViewportRect() const;

  void LateUpdate() override;
  void OnDisable() override;

 private:
  RectTransform* ViewportTransform() const;
  /// Moves the content by a delta given in viewport units.
  void MoveContent(Vector2 viewportDelta);
  /// Offset in viewport units that brings the content back within bounds.
  Vector2 ClampOffset() const;
  /// Applies clamping; returns the offset that was needed.
  Vector2 Clamp();
  bool PointerInViewport(Vector2 screen, const Camera* cam, Vector2& local) const;

  bool dragging_ = false;
  Vector2 lastPointer_;  // viewport units
  Vector2 velocity_;     // viewport units per second
  Vector2 movedThisFrame_;
};

}  // namespace hv
