#pragma once
// Advances clip players, animators and particle systems once per frame.
//
// They run in AfterSequences: after Update, delayed calls and sequences, and
// before LateUpdate, so LateUpdate sees (and may override) the animated pose
// and animation events run before the frame's late work. Time is the frame's
// scaled game time, so everything stands still while timeScale is 0.

#include <vector>

#include "engine/core/World.h"

namespace hv {

class Animation;
class Animator;
class ParticleSystem;

/// The world module that drives animation; components add themselves while enabled.
class AnimationModule : public WorldModule {
 public:
  explicit AnimationModule(World& world);
  ~AnimationModule() override;
  AnimationModule(const AnimationModule&) = delete;
  AnimationModule& operator=(const AnimationModule&) = delete;

  /// Adds an enabled player; each is advanced once per frame in the order added.
  void Add(Component* player);
  void Remove(Component* player);
  /// Number of players currently driven.
  size_t PlayerCount() const { return players_.size(); }

  void AfterSequences() override;

 private:
  World& world_;
  std::vector<Ref<Component>> players_;
};

}  // namespace hv
