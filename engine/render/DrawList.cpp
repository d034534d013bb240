#include "engine/render/DrawList.h"

#include <algorithm>
#include <cmath>

#include "engine/render/SpriteMask.h"
#include "engine/render/SpriteRenderer.h"

namespace hv {

namespace {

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
    item.flipX = sr->flipX != (s.x < 0);
    item.flipY = sr->flipY != (s.y < 0);
    item.color = sr->color;
    out.push_back(std::move(item));
  }
}

[[maybe_unused]] const bool kSprites = RegisterDrawCollector("sprites", CollectSprites);

}  // namespace

bool RegisterDrawCollector(const char* name, DrawCollector collector) {
  Collectors().emplace_back(name, std::move(collector));
  return true;
}

bool MayBeVisible(const Rect& view, Vector2 center, Vector2 size) {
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

bool DrawItem::SameLook(const DrawItem& o) const {
  return sprite == o.sprite && SameLookBesidesSprite(o);
}

bool DrawItem::SameLookBesidesSprite(const DrawItem& o) const {
  return kind == o.kind && sortingOrder == o.sortingOrder && center == o.center && size == o.size &&
         rotation == o.rotation && flipX == o.flipX && flipY == o.flipY && uv == o.uv &&
         color == o.color && triangles == o.triangles && clipped == o.clipped &&
         (!clipped || clip == o.clip) && text == o.text && fontSize == o.fontSize &&
         alignment == o.alignment && verticalAlignment == o.verticalAlignment &&
         version == o.version;
}

bool SameLook(const std::vector<DrawItem>& a, const std::vector<DrawItem>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (!a[i].SameLook(b[i])) return false;
  return true;
}

}  // namespace hv
