#include "engine/render/DrawOrder.h"

#include <algorithm>

#include "engine/render/Canvas.h"
#include "engine/render/SpriteRenderer.h"

namespace hv {

DrawKey DrawKeyOf(const GameObject* go) {
  DrawKey key;
  if (!go) return key;
  if (auto* sr = go->GetComponent<SpriteRenderer>())
    key.sortingOrder = sr->sortingOrder;
  else if (Canvas* canvas = Canvas::Of(go))
    key.sortingOrder = canvas->sortingOrder;

  for (const Transform* t = go->transform(); t; t = t->parent())
    key.path.push_back(t->GetSiblingIndex());
  // Scenes draw in the order they were loaded.
  const World& w = go->world();
  int scenePos = 0;
  for (size_t i = 0; i < w.scenes().size(); ++i)
    if (w.scenes()[i]->id == go->sceneId()) scenePos = static_cast<int>(i);
  key.path.push_back(scenePos);
  std::reverse(key.path.begin(), key.path.end());
  return key;
}

bool DrawnInFront(const DrawKey& a, const DrawKey& b) {
  if (a.sortingOrder != b.sortingOrder) return a.sortingOrder > b.sortingOrder;
  // A parent draws before its children; among siblings the later one is in front.
  return std::lexicographical_compare(b.path.begin(), b.path.end(), a.path.begin(), a.path.end());
}

}  // namespace hv
