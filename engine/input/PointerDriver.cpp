/*
 * Feeds Input the mouse states a backend would send and runs frames so the game sees them. World
 * points become pixels through ToScreen, which needs a main camera, and Tap and Drag are built
 * from Press, MoveTo and Release. No held state is kept here: the pointer's position is read back
 * from Input, so it is the one the last frame saw.
 */
#include "engine/input/PointerDriver.h"

#include <cmath>

#include "engine/input/Input.h"
#include "engine/physics/Collider2D.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"

namespace hv {

PointerDriver::PointerDriver(World& world, Input& input, FramesFn frames, double frameTime)
    : world_(world), input_(input), frames_(std::move(frames)), frameTime_(frameTime) {}

Vector2 PointerDriver::ToScreen(Vector2 point) const {
  Camera* cam = Camera::Main(world_);
  if (!cam) throw PointerDriverError("no main camera to place the pointer");
  return cam->WorldToScreenPoint({point.x, point.y, 0}).xy();
}

Vector2 PointerDriver::position() const {
  return input_.ScreenToWorld(input_.mousePosition()).xy();
}

void PointerDriver::Press(Vector2 point) {
  input_.FeedMouse(ToScreen(point), true);
  frames_(1);
}

// Every step feeds the button as down, so calling this without a Press before it starts a press at
// the first step. With 0.5 seconds and a frame time of 0.02 it takes 25 steps; zero seconds gives
// one jump.
void PointerDriver::MoveTo(Vector2 point, double seconds) {
  Vector2 from = position();
  int steps = 1;
  if (seconds > 0 && frameTime_ > 0)
    steps = std::max(1, static_cast<int>(std::lround(seconds / frameTime_)));
  for (int i = 1; i <= steps; ++i) {
    float t = static_cast<float>(i) / static_cast<float>(steps);
    // Converted anew each step, so a camera that moves during the drag does not shift the world
    // path.
    input_.FeedMouse(ToScreen(from + (point - from) * t), true);
    frames_(1);
  }
}

void PointerDriver::Release() {
  input_.FeedMouse(input_.mousePosition(), false);
  frames_(1);
}

void PointerDriver::InstantTaps(Vector2 point, int n) {
  Vector2 screen = ToScreen(point);
  for (int i = 0; i < n; ++i) {
    input_.FeedMouse(screen, true);
    input_.FeedMouse(screen, false);
  }
  // Input shows one change per frame: 3 taps queue 6 changes and run 7 frames, the last one after
  // the final release.
  frames_(2 * n + 1);
}

void PointerDriver::Tap(Vector2 point) {
  Press(point);
  Release();
}

void PointerDriver::Drag(Vector2 from, Vector2 to, double seconds) {
  Press(from);
  MoveTo(to, seconds);
  Release();
}

Vector2 PointerDriver::CentreOf(const GameObject* go) {
  for (auto* c : go->GetComponents<Collider2D>()) {
    Rect r = c->bounds();
    // Bounds with neither width nor height give no usable centre, so the next collider is tried,
    // then the sprite.
    if (r.width > 0 || r.height > 0) return {r.x + r.width / 2, r.y + r.height / 2};
  }
  if (auto* sr = go->GetComponent<SpriteRenderer>(); sr && sr->sprite) {
    Rect r = sr->bounds();
    return {r.x + r.width / 2, r.y + r.height / 2};
  }
  if (RectTransform* rt = go->rectTransform()) {
    Rect r = rt->rect();
    return rt->TransformPoint({r.x + r.width / 2, r.y + r.height / 2, 0}).xy();
  }
  return go->transform()->position().xy();
}

}  // namespace hv
