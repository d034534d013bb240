// Adds the shown UI images and texts to the frame's draw list, in world units.

#include <algorithm>
#include <cmath>

#include "engine/render/Canvas.h"
#include "engine/render/DrawList.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

namespace hv {

namespace {

constexpr float kPi = 3.14159265f;

// Where a ray from the centre of the unit square at angle a (radians) leaves it.
Vector2 SquareEdge(float a) {
  // The angle is measured from the centre towards positive x, so 0 gives the middle of the right
  // side, (1, 0.5).
  float c = std::cos(a), s = std::sin(a);
  // Dividing by the larger of the two magnitudes stretches the ray to the nearest side. At 45
  // degrees both are about 0.707, so t is about 0.707 and the result is the corner (1, 1). Sine
  // and cosine are never both zero, so the division is defined.
  float t = 0.5f / std::max(std::fabs(c), std::fabs(s));
  return {0.5f + c * t, 0.5f + s * t};
}

// A radial fill as a fan of triangles in uv space, mapped to the item's rectangle; 64 steps a
// turn cut the square's corners by a sliver only.
void RadialTriangles(const Image& image, DrawItem& item) {
  const float startByOrigin[] = {-90, 0, 90, 180};  // bottom, right, top, left
  float start = startByOrigin[std::clamp(image.fillOrigin, 0, 3)] * kPi / 180;
  // Angles grow counter-clockwise, so a clockwise fill needs a negative sweep.
  float sweep = image.fillAmount() * 2 * kPi * (image.fillClockwise ? -1.0f : 1.0f);
  // A fill of 0.25 takes 16 steps over a quarter turn; a tiny fill still gets one triangle.
  int steps = std::max(1, static_cast<int>(std::ceil(image.fillAmount() * 64)));
  float rad = item.rotation * kPi / 180;
  float cr = std::cos(rad), sr = std::sin(rad);
  // Scales the offset before rotating it, so a rectangle that is not square keeps its right
  // angles. The item's centre, size and rotation must be final before this runs.
  auto place = [&](Vector2 uv) {
    float x = (uv.x - 0.5f) * item.size.x, y = (uv.y - 0.5f) * item.size.y;
    return DrawVertex{{item.center.x + x * cr - y * sr, item.center.y + x * sr + y * cr}, uv};
  };
  Vector2 prev = SquareEdge(start);
  for (int i = 1; i <= steps; ++i) {
    Vector2 next = SquareEdge(start + sweep * i / steps);
    item.triangles.push_back(place({0.5f, 0.5f}));
    item.triangles.push_back(place(prev));
    item.triangles.push_back(place(next));
    prev = next;
  }
}

// The world rectangle of a UI element (axis-aligned; masks are not rotated).
Rect WorldRectOf(const Transform* t, const RectTransform* rt) {
  Rect r = rt->rect();
  Vector3 a = t->TransformPoint({r.x, r.y, 0});
  Vector3 b = t->TransformPoint({r.x + r.width, r.y + r.height, 0});
  // A negative scale can swap the two corners; the minimum and absolute difference keep the size
  // from going negative.
  float x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
  return {x0, y0, std::fabs(b.x - a.x), std::fabs(b.y - a.y)};
}

// Intersects the rectangles of every enabled mask above the element; false when there is none.
bool ClipOf(const GameObject* go, Rect& clip) {
  bool any = false;
  // The walk starts at the parent, so a mask on the element itself does not clip it here.
  for (const Transform* t = go->transform()->parent(); t; t = t->parent()) {
    auto* mask = t->gameObject()->GetComponent<RectMask2D>();
    auto* rt = t->gameObject()->rectTransform();
    if (!mask || !mask->enabled() || !rt) continue;
    Rect r = WorldRectOf(t, rt);
    if (!any) {
      clip = r;
      any = true;
      continue;
    }
    float x0 = std::max(clip.x, r.x), y0 = std::max(clip.y, r.y);
    float x1 = std::min(clip.x + clip.width, r.x + r.width);
    float y1 = std::min(clip.y + clip.height, r.y + r.height);
    // Masks that do not overlap give a zero size instead of a negative one, and further
    // intersections keep it empty. CollectUi then drops the element.
    clip = {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
  }
  return any;
}

void CollectUi(GameObject* go, const Rect& view, std::vector<DrawItem>& out) {
  for (const auto& owned : go->components()) {
    auto* graphic = dynamic_cast<Graphic*>(owned.get());
    if (!graphic || !graphic->shown() || graphic->color.a <= 0) continue;
    RectTransform* rt = go->rectTransform();
    if (!rt) continue;
    Transform* t = go->transform();
    Rect r = rt->rect();
    Vector3 center = t->TransformPoint({r.x + r.width / 2, r.y + r.height / 2, 0});
    Vector3 s = t->lossyScale();
    DrawItem item;
    item.size = {std::fabs(r.width * s.x), std::fabs(r.height * s.y)};
    item.center = center.xy();
    if (!MayBeVisible(view, item.center, item.size)) continue;
    item.clipped = ClipOf(go, item.clip);
    if (item.clipped && (item.clip.width <= 0 || item.clip.height <= 0)) continue;
    Canvas* canvas = Canvas::Of(go);
    item.sortingOrder = canvas ? canvas->sortingOrder : 0;
    item.source = graphic;
    item.rotation = t->eulerAngles().z;
    item.color = graphic->color;
    if (auto* control = go->GetComponent<Selectable>()) item.color = control->DrawColor(graphic);
    if (auto* image = dynamic_cast<Image*>(graphic)) {
      float f = image->fillAmount();
      if (f <= 0) continue;
      item.sprite = image->sprite;
      item.scenery = image->scenery;
      // A negative scale mirrors the picture, as it mirrors the image's hit test.
      item.flipX = s.x < 0;
      item.flipY = s.y < 0;
      if (image->preserveAspect && image->sprite && image->sprite->height > 0 && item.size.y > 0) {
        float aspect = static_cast<float>(image->sprite->width) / image->sprite->height;
        if (item.size.x / item.size.y > aspect)
          item.size.x = item.size.y * aspect;
        else
          item.size.y = item.size.x / aspect;
      }
      if (f < 1) {
        bool far = image->fillOrigin == 1;
        switch (image->fillMethod) {
          case FillMethod::Horizontal:
            item.uv = {far ? 1 - f : 0, 0, f, 1};
            break;
          case FillMethod::Vertical:
            item.uv = {0, far ? 1 - f : 0, 1, f};
            break;
          case FillMethod::Radial360:
            RadialTriangles(*image, item);
            break;
        }
      }
    } else if (auto* text = dynamic_cast<Text*>(graphic)) {
      item.kind = DrawItem::Kind::Text;
      item.text = text->LaidOut();
      item.fontSize = text->fontSize * std::fabs(s.y);
      int a = static_cast<int>(text->alignment);
      item.alignment = a % 3 - 1;
      item.verticalAlignment = 1 - a / 3;
    } else {
      continue;
    }
    out.push_back(std::move(item));
  }
}

[[maybe_unused]] const bool kUi = RegisterDrawCollector("ui", CollectUi);

}  // namespace

}  // namespace hv
