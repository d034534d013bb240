// Adds the live particles of every active particle system to the frame's draw list.

#include "engine/anim/ParticleSystem.h"
#include "engine/render/DrawList.h"

namespace hv {

namespace {

void CollectParticles(const World& world, const Rect& view, std::vector<DrawItem>& out) {
  world.ForEachObject(
      [&](GameObject* go) {
        for (ParticleSystem* ps : go->GetComponents<ParticleSystem>()) {
          if (!ps->enabled() || ps->particles().empty()) continue;
          DrawKey key = DrawKeyOf(go);
          for (const Particle& p : ps->particles()) {
            Vector2 size{p.size, p.size};
            if (p.color.a <= 0 || !MayBeVisible(view, p.position.xy(), size)) continue;
            DrawItem item;
            item.key = key;
            item.source = ps;
            item.sprite = ps->sprite;
            item.center = p.position.xy();
            item.size = size;
            item.color = p.color;
            out.push_back(std::move(item));
          }
        }
      },
      false);
}

[[maybe_unused]] const bool kParticles = RegisterDrawCollector("particles", CollectParticles);

}  // namespace

}  // namespace hv
