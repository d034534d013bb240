/*
 * Keeps the list of enabled animation players for one world and moves them on during the
 * AfterSequences step. Construction hooks the module into the world, players join and leave
 * through Add and Remove, and the frame call picks the advance method by each player's concrete
 * type.
 */
#include "engine/anim/AnimationModule.h"

#include <algorithm>

#include "engine/anim/Animation.h"
#include "engine/anim/Animator.h"
#include "engine/anim/ParticleSystem.h"

namespace hv {

AnimationModule::AnimationModule(World& world) : world_(world) {
  world_.AddModule(this);
  world_.Provide<AnimationModule>(this);
}

AnimationModule::~AnimationModule() {
  world_.RemoveModule(this);
  // Another module may have taken the slot since, and its registration must survive.
  if (world_.Get<AnimationModule>() == this) world_.Provide<AnimationModule>(nullptr);
}

void AnimationModule::Add(Component* player) {
  // A second entry would advance the player twice per frame.
  for (const auto& p : players_)
    if (p.get() == player) return;
  players_.emplace_back(player);
}

void AnimationModule::Remove(Component* player) {
  std::erase_if(players_, [player](const Ref<Component>& p) { return p.get() == player; });
}

void AnimationModule::AfterSequences() {
  std::erase_if(players_, [](const Ref<Component>& p) { return !p; });
  float dt = world_.time().deltaTime;
  // A snapshot: events may enable or disable players while they run.
  std::vector<Ref<Component>> players = players_;
  for (const auto& ref : players) {
    Component* c = ref.get();
    // An event run by an earlier player may have disabled this one.
    if (!c || !c->isActiveAndEnabled()) continue;
    if (auto* anim = dynamic_cast<Animation*>(c))
      world_.SafeCall(c, "Advance", [&] { anim->Advance(dt); });
    else if (auto* animator = dynamic_cast<Animator*>(c))
      world_.SafeCall(c, "Advance", [&] { animator->Advance(dt); });
    else if (auto* particles = dynamic_cast<ParticleSystem*>(c))
      world_.SafeCall(c, "Simulate", [&] { particles->Simulate(dt); });
  }
}

}  // namespace hv
