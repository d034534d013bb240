/*
 * Turns a world into the back-to-front list of items a backend draws, and answers questions about
 * such items. CollectDrawItems hands each visited object to the registered collectors, stamps the
 * new items with the object's place in the walk, attaches the holes of active masks and sorts.
 * Collectors have to be registered before that call; the sprite collector here does it during
 * static initialisation. OpacityAt tests a point against a collected item, and SameLook compares
 * single items or whole lists.
 */
#include "engine/render/DrawList.h"

#include <algorithm>
#include <cmath>

#include "engine/render/SpriteMask.h"
#include "engine/render/SpriteRenderer.h"

namespace hv {

namespace {

// Function-local, so that the list exists by the time another source file registers its collector
// during static initialisation.
std::vector<std::pair<std::string, DrawCollector>>& Collectors() {
  static std::vector<std::pair<std::string, DrawCollector>> collectors;
  return collectors;
}

void CollectSprites(GameObject* go, const Rect& view, std::vector<DrawItem>& out) {
  for (const auto& owned : go->components()) {
    auto* sr = dynamic_cast<SpriteRenderer*>(owned.get());
    if (!sr || !sr->enabled() || !sr->sprite || sr->color.a <= 0) continue;
    Transform* t = go->transform();
    Vector3 p = t->position();
    Vector3 s = t->lossyScale();
    Vector2 size{sr->sprite->width / sr->sprite->pixelsPerUnit * std::fabs(s.x),
                 sr->sprite->height / sr->sprite->pixelsPerUnit * std::fabs(s.y)};
    if (!MayBeVisible(view, p.xy(), size)) continue;
    DrawItem item;
    item.sortingOrder = sr->sortingOrder;
    item.source = sr;
    item.sprite = sr->sprite;
    item.center = p.xy();
    item.size = size;
    item.rotation = t->eulerAngles().z;
    // Two mirrorings cancel out: flipX with a scale of -1 draws unmirrored. The size above took
    // the scale's absolute value, so its sign survives only here.
    item.flipX = sr->flipX != (s.x < 0);
    item.flipY = sr->flipY != (s.y < 0);
    item.color = sr->color;
    out.push_back(std::move(item));
  }
}

// Initialising this constant is what registers the collector; nothing reads its value.
[[maybe_unused]] const bool kSprites = RegisterDrawCollector("sprites", CollectSprites);

}  // namespace

bool RegisterDrawCollector(const char* name, DrawCollector collector) {
  Collectors().emplace_back(name, std::move(collector));
  return true;
}

bool MayBeVisible(const Rect& view, Vector2 center, Vector2 size) {
  // Half the diagonal reaches every corner at any rotation, so the angle is not needed. A 3 by 4
  // item has radius 2.5: with the view starting at x = 0, a centre at x = -2 is kept and one at x
  // = -3 is culled.
  float r = 0.5f * std::sqrt(size.x * size.x + size.y * size.y);
  return center.x + r >= view.x && center.x - r <= view.x + view.width && center.y + r >= view.y &&
         center.y - r <= view.y + view.height;
}

std::vector<DrawItem> CollectDrawItems(const World& world, const Rect& view) {
  std::vector<DrawItem> items;
  int sequence = 0;
  const auto& collectors = Collectors();
  world.ForEachObject(
      [&](GameObject* go) {
        size_t first = items.size();
        for (const auto& [name, collect] : collectors) collect(go, view, items);
        // All items of one object share a number, so only the stable sort below keeps them in
        // collection order.
        for (size_t i = first; i < items.size(); ++i) items[i].sequence = sequence;
        ++sequence;
      },
      false);
  // Masks cut their parent's items.
  std::vector<const SpriteMask*> masks = SpriteMask::Active(world);
  if (!masks.empty()) {
    for (DrawItem& item : items) {
      if (!item.source || item.kind != DrawItem::Kind::Sprite) continue;
      const Transform* owner = item.source->transform();
      for (const SpriteMask* m : masks) {
        // Only a direct parent is cut, not the parent's other children. A mask at a root has no
        // parent and so matches no item.
        if (m->transform()->parent() != owner) continue;
        Vector3 s = m->transform()->lossyScale();
        item.holes.push_back({m->transform()->position().xy(),
                              {m->size.x * std::fabs(s.x), m->size.y * std::fabs(s.y)},
                              m->transform()->eulerAngles().z,
                              m->sprite});
      }
    }
  }
  // Back to front; items of one object keep their collection order.
  std::stable_sort(items.begin(), items.end(), [](const DrawItem& a, const DrawItem& b) {
    if (a.sortingOrder != b.sortingOrder) return a.sortingOrder < b.sortingOrder;
    return a.sequence < b.sequence;
  });
  return items;
}

namespace {

constexpr float kDegToRad = 3.14159265f / 180.0f;

// A point in the frame of a rectangle centred at center and turned by degrees, as 0..1 across its
// width and height (from the left and from the bottom).
Vector2 Normalised(Vector2 point, Vector2 center, Vector2 size, float degrees) {
  // Turning back by the angle undoes the rectangle's rotation. For a 4 by 2 rectangle at the
  // origin turned by 90 degrees, the point (0, 1) becomes local (1, 0), which is (0.75, 0.5) here.
  // The size must not be zero, so callers test it first.
  float r = -degrees * kDegToRad;
  float c = std::cos(r), s = std::sin(r);
  Vector2 d{point.x - center.x, point.y - center.y};
  Vector2 local{d.x * c - d.y * s, d.x * s + d.y * c};
  return {local.x / size.x + 0.5f, local.y / size.y + 0.5f};
}

bool Inside01(Vector2 uv) {
  return uv.x >= 0 && uv.x <= 1 && uv.y >= 0 && uv.y <= 1;
}

}  // namespace

float OpacityAt(const DrawItem& item, Vector2 point) {
  if (item.kind != DrawItem::Kind::Sprite || item.size.x <= 0 || item.size.y <= 0) return 0;
  if (item.clipped && !item.clip.Contains(point)) return 0;
  Vector2 at = Normalised(point, item.center, item.size, item.rotation);
  if (!Inside01(at)) return 0;
  // Where in the sprite that is: mirrored pictures sample it from the other side.
  Vector2 uv{item.flipX ? 1 - at.x : at.x, item.flipY ? 1 - at.y : at.y};
  const Rect& shown = item.uv;
  // With uv covering the left half, a point at 0.2 of a mirrored item samples 0.8 and counts as
  // not drawn.
  if (item.triangles.empty() && !shown.Contains(uv)) return 0;
  for (const DrawHole& hole : item.holes) {
    if (hole.size.x <= 0 || hole.size.y <= 0) continue;
    Vector2 h = Normalised(point, hole.center, hole.size, hole.rotation);
    if (!Inside01(h)) continue;
    float cut = 0;
    if (hole.shape) {
      cut = hole.shape->AlphaAt(h.x, h.y);
    } else {
      // The ellipse touches the middle of each side: (0.5, 1) gives 0.25 and is cut, the corner
      // (1, 1) gives 0.5 and is not.
      float eu = h.x - 0.5f, ev = h.y - 0.5f;
      cut = eu * eu + ev * ev <= 0.25f ? 1.0f : 0.0f;
    }
    // A hole is all or nothing: below half alpha it does not dim the item at all.
    if (cut >= 0.5f) return 0;
  }
  float alpha = item.sprite ? item.sprite->AlphaAt(uv.x, uv.y) : 1.0f;
  return alpha * item.color.a;
}

bool DrawItem::SameLook(const DrawItem& o) const {
  return sprite == o.sprite && SameLookBesidesSprite(o);
}

bool DrawItem::SameLookBesidesSprite(const DrawItem& o) const {
  // The clip rectangles count only when both items are clipped; a leftover clip on unclipped items
  // makes no difference.
  return kind == o.kind && sortingOrder == o.sortingOrder && center == o.center && size == o.size &&
         rotation == o.rotation && flipX == o.flipX && flipY == o.flipY && uv == o.uv &&
         color == o.color && triangles == o.triangles && clipped == o.clipped &&
         (!clipped || clip == o.clip) && text == o.text && fontSize == o.fontSize &&
         alignment == o.alignment && verticalAlignment == o.verticalAlignment &&
         version == o.version && scenery == o.scenery;
}

bool SameLook(const std::vector<DrawItem>& a, const std::vector<DrawItem>& b) {
  if (a.size() != b.size()) return false;
  // Compared position by position, so the same items in another order count as a different
  // picture.
  for (size_t i = 0; i < a.size(); ++i)
    if (!a[i].SameLook(b[i])) return false;
  return true;
}

}  // namespace hv
