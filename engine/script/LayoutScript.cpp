// Scenario checks on where things are drawn, by what their pictures show (at least half opaque),
// not by their rectangles; particles are passing effects and do not count:
//
//   expect PATH on-screen [MARGIN]
//       everything the object and its children draw lies inside the camera's view, at least
//       MARGIN world units (default 0) from its edges: nothing of it is cut by an edge.
//   expect PATH clear-of PATH2 [PATH3...]
//       nowhere do the object's pictures and those of another named object both show: neither is
//       drawn over the other.
//   expect PATH in-front-of PATH2 [PATH3...]
//       wherever the object's pictures and another's both show, the object's are drawn in front:
//       the other hides nothing of it.

#include <algorithm>
#include <cmath>
#include <sstream>

#include "engine/anim/ParticleSystem.h"
#include "engine/render/Camera.h"
#include "engine/render/DrawList.h"
#include "engine/script/ScriptApi.h"

namespace hv {

namespace {

// A picture at least this opaque shows.
constexpr float kShows = 0.5f;
// Samples across each side of a picture, and across a place two pictures share.
constexpr int kSamples = 48;

bool Under(const Component* c, const GameObject* root) {
  if (!c) return false;
  for (const Transform* t = c->transform(); t; t = t->parent())
    if (t->gameObject() == root) return true;
  return false;
}

// Everything an object and its children draw now, wherever it lies, back to front; with each
// picture's place in the whole frame's drawing order when asked.
std::vector<DrawItem> DrawnBy(const World& world, const GameObject* root,
                              std::vector<int>* order = nullptr) {
  const Rect everywhere{-1e6f, -1e6f, 2e6f, 2e6f};
  std::vector<DrawItem> all = CollectDrawItems(world, everywhere);
  std::vector<DrawItem> out;
  for (size_t i = 0; i < all.size(); ++i) {
    if (all[i].kind != DrawItem::Kind::Sprite || !Under(all[i].source, root)) continue;
    if (dynamic_cast<const ParticleSystem*>(all[i].source)) continue;
    out.push_back(std::move(all[i]));
    if (order) order->push_back(static_cast<int>(i));
  }
  return out;
}

// The place in the drawing order of the front-most of the pictures that show at a point, or -1.
int FrontAt(const std::vector<DrawItem>& items, const std::vector<int>& order, Vector2 p) {
  int front = -1;
  for (size_t i = 0; i < items.size(); ++i)
    if (OpacityAt(items[i], p) >= kShows) front = std::max(front, order[i]);
  return front;
}

// The box around a picture's rectangle, turned as it is drawn.
Rect Outline(const DrawItem& item) {
  float r = item.rotation * 3.14159265f / 180.0f;
  float c = std::fabs(std::cos(r)), s = std::fabs(std::sin(r));
  float w = item.size.x * c + item.size.y * s, h = item.size.x * s + item.size.y * c;
  return {item.center.x - w / 2, item.center.y - h / 2, w, h};
}

bool Shows(const std::vector<DrawItem>& items, Vector2 p) {
  return std::any_of(items.begin(), items.end(),
                     [&](const DrawItem& i) { return OpacityAt(i, p) >= kShows; });
}

// The box around the points where the pictures show; false when they show nowhere.
bool ShownExtent(const std::vector<DrawItem>& items, Rect& extent) {
  float x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
  for (const DrawItem& item : items) {
    Rect box = Outline(item);
    for (int gx = 0; gx <= kSamples; ++gx)
      for (int gy = 0; gy <= kSamples; ++gy) {
        Vector2 p{box.x + box.width * gx / kSamples, box.y + box.height * gy / kSamples};
        if (OpacityAt(item, p) < kShows) continue;
        x0 = std::min(x0, p.x);
        y0 = std::min(y0, p.y);
        x1 = std::max(x1, p.x);
        y1 = std::max(y1, p.y);
      }
  }
  extent = {x0, y0, x1 - x0, y1 - y0};
  return x0 <= x1;
}

std::string Describe(const Rect& r) {
  std::ostringstream os;
  os << "(" << r.x << ", " << r.y << ") to (" << r.x + r.width << ", " << r.y + r.height << ")";
  return os.str();
}

void OnScreen(ScriptContext& ctx, GameObject* go, const Args& a) {
  if (a.size() > 1) throw ScriptError("usage: expect PATH on-screen [MARGIN]");
  float margin = a.empty() ? 0.0f : ParseFloat(a[0]);
  Camera* cam = Camera::Main(ctx.world());
  if (!cam) throw ScriptError("on-screen: no main camera");
  Rect view = cam->ViewRect();
  view = {view.x + margin, view.y + margin, view.width - 2 * margin, view.height - 2 * margin};
  Rect shown;
  if (!ShownExtent(DrawnBy(ctx.world(), go), shown))
    throw ExpectationFailed("expected '" + go->Path() + "' on screen, got nothing drawn");
  // Half a sample's width of slack: the sampling finds edges only that closely.
  float slack = std::max(shown.width, shown.height) / kSamples / 2;
  bool inside = shown.x >= view.x - slack && shown.y >= view.y - slack &&
                shown.x + shown.width <= view.x + view.width + slack &&
                shown.y + shown.height <= view.y + view.height + slack;
  ctx.Expect(inside, "drawn inside the view " + Describe(view), "drawn from " + Describe(shown));
}

void ClearOf(ScriptContext& ctx, GameObject* go, const Args& a) {
  if (a.empty()) throw ScriptError("usage: expect PATH clear-of PATH2 [PATH3...]");
  std::vector<DrawItem> mine = DrawnBy(ctx.world(), go);
  Rect mineShown;
  bool mineShows = ShownExtent(mine, mineShown);
  for (const std::string& path : a) {
    GameObject* other = ctx.Object(path);
    std::vector<DrawItem> theirs = DrawnBy(ctx.world(), other);
    Rect theirsShown;
    if (!mineShows || !ShownExtent(theirs, theirsShown)) continue;
    float x0 = std::max(mineShown.x, theirsShown.x);
    float y0 = std::max(mineShown.y, theirsShown.y);
    float x1 = std::min(mineShown.x + mineShown.width, theirsShown.x + theirsShown.width);
    float y1 = std::min(mineShown.y + mineShown.height, theirsShown.y + theirsShown.height);
    if (x0 > x1 || y0 > y1) continue;
    for (int gx = 0; gx <= kSamples; ++gx)
      for (int gy = 0; gy <= kSamples; ++gy) {
        Vector2 p{x0 + (x1 - x0) * gx / kSamples, y0 + (y1 - y0) * gy / kSamples};
        if (!Shows(mine, p) || !Shows(theirs, p)) continue;
        std::ostringstream got;
        got << "both drawn at (" << p.x << ", " << p.y << ")";
        ctx.Expect(false, "'" + go->Path() + "' clear of '" + other->Path() + "'", got.str());
      }
  }
}

void InFrontOf(ScriptContext& ctx, GameObject* go, const Args& a) {
  if (a.empty()) throw ScriptError("usage: expect PATH in-front-of PATH2 [PATH3...]");
  std::vector<int> mineOrder;
  std::vector<DrawItem> mine = DrawnBy(ctx.world(), go, &mineOrder);
  Rect mineShown;
  if (!ShownExtent(mine, mineShown)) return;
  for (const std::string& path : a) {
    GameObject* other = ctx.Object(path);
    std::vector<int> theirOrder;
    std::vector<DrawItem> theirs = DrawnBy(ctx.world(), other, &theirOrder);
    for (int gx = 0; gx <= kSamples; ++gx)
      for (int gy = 0; gy <= kSamples; ++gy) {
        Vector2 p{mineShown.x + mineShown.width * gx / kSamples,
                  mineShown.y + mineShown.height * gy / kSamples};
        int mineFront = FrontAt(mine, mineOrder, p);
        int theirFront = FrontAt(theirs, theirOrder, p);
        if (mineFront < 0 || theirFront < mineFront) continue;
        std::ostringstream got;
        got << "'" << other->Path() << "' drawn over it at (" << p.x << ", " << p.y << ")";
        ctx.Expect(false, "'" + go->Path() + "' in front of '" + other->Path() + "'", got.str());
      }
  }
}

[[maybe_unused]] const bool kRegistered = [] {
  RegisterExpectation("on-screen", {"expect PATH on-screen [MARGIN]", 0, 1}, OnScreen);
  RegisterExpectation("clear-of", {"expect PATH clear-of PATH2 [PATH3...]", 1, -1}, ClearOf);
  RegisterExpectation("in-front-of", {"expect PATH in-front-of PATH2 [PATH3...]", 1, -1},
                      InFrontOf);
  return true;
}();

}  // namespace

}  // namespace hv
