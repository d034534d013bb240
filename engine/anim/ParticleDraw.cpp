// Adds the live particles of every active particle system to the frame's draw list.

#include "engine/anim/ParticleSystem.h"
#include "engine/render/DrawList.h"
#include "engine/render/DrawOrder.h"

namespace hv {

namespace {

// Turns each particle into one draw item, with the system as its source.
void CollectParticles(GameObject* go, const Rect& view, std::vector<DrawItem>& out) {
  for (ParticleSystem* ps : go->GetComponents<ParticleSystem>()) {
    if (!ps->enabled() || ps->particles().empty()) continue;
    // Looked up once per system, as its particles share the object's sorting order.
    int sortingOrder = DrawKeyOf(go).sortingOrder;
    for (const Particle& p : ps->particles()) {
      Vector2 size{p.size, p.size};
      // Fully transparent particles and those outside the view cost no draw item.
      if (p.color.a <= 0 || !MayBeVisible(view, p.position.xy(), size)) continue;
      DrawItem item;
      item.sortingOrder = sortingOrder;
      item.source = ps;
      item.sprite = ps->sprite;
      item.center = p.position.xy();
      item.size = size;
      item.color = p.color;
      out.push_back(std::move(item));
    }
  }
}

// Initializing this constant performs the registration; its value is not used.
[[maybe_unused]] const bool kParticles = RegisterDrawCollector("particles", CollectParticles);

}  // namespace

}  // namespace hv
