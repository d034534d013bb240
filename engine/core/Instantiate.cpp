// Copying objects: registered fields, then references into the template pointed at the copy.

#include <unordered_map>

#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/World.h"

namespace hv {

// ---------------------------------------------------------------- instantiate

GameObject* World::Instantiate(const GameObject* original, Transform* parent,
                               bool worldPositionStays) {
  // Scene -1 means no choice: the copy joins its parent's scene, or the active scene without a
  // parent.
  return InstantiateImpl(original, parent, worldPositionStays, -1, true);
}

// Leaves out the final PropagateActive, so activating the finished copy is up to the caller.
GameObject* World::InstantiateDeferred(const GameObject* original, Transform* parent, int sceneId) {
  return InstantiateImpl(original, parent, false, sceneId, false);
}

// Works in two passes: copyTree builds the whole copy and records each original with its
// counterpart, then references are remapped. One pass would not do, as a component may refer to an
// object copied later.
GameObject* World::InstantiateImpl(const GameObject* original, Transform* parent,
                                   bool worldPositionStays, int targetScene, bool activate) {
  if (!original) throw MissingReference("MissingReference: Instantiate was given no object");
  std::unordered_map<const void*, void*> map;  // original object/component -> copy
  std::vector<std::pair<Component*, const Component*>> copies;
  std::function<GameObject*(const GameObject*, Transform*, int)> copyTree =
      [&](const GameObject* src, Transform* dstParent, int sceneId) -> GameObject* {
    bool rect = src->rectTransform() != nullptr;
    GameObject* dst = CreateObjectDeferred(src->name, dstParent, rect, sceneId);
    dst->tag = src->tag;
    dst->layer = src->layer;
    // Written directly rather than through SetActive, so no activation is propagated through a
    // half-built tree.
    dst->activeSelf_ = src->activeSelf_;
    Transform* st = src->transform_;
    Transform* dt = dst->transform_;
    // The pose (and a UI rectangle) through the transform's registered fields, as every component.
    Registry::Get().FindByType(typeid(*st))->CopyFields(*dt, *st);
    map[src] = dst;
    map[st] = dt;
    // Starts at 1 because the transform, in slot 0, came with the new object and was copied above.
    for (size_t i = 1; i < src->components_.size(); ++i) {
      const Component* sc = src->components_[i].get();
      if (sc->destroyQueued_) continue;
      const TypeInfo* info = Registry::Get().FindByType(typeid(*sc));
      if (!info) {
        LogError("Instantiate: " + detail::TypeNameOf(typeid(*sc)) + " on '" + src->name +
                 "' is not registered and was not copied");
        continue;
      }
      std::unique_ptr<Component> dc = info->create();
      info->CopyFields(*dc, *sc);
      // Set before attaching, so the component never joins the object with the wrong enabled
      // state.
      dc->enabled_ = sc->enabled_;
      Component* raw = dc.get();
      AttachComponent(dst, std::move(dc), false);
      map[sc] = raw;
      copies.emplace_back(raw, sc);
    }
    for (Transform* c : st->children_) copyTree(c->gameObject(), dt, sceneId);
    return dst;
  };
  // A parent's scene wins over targetScene: under a parent in scene 2, a request for scene 5 still
  // gives 2.
  int sceneId =
      parent ? parent->gameObject()->sceneId_ : (targetScene >= 0 ? targetScene : activeScene_);
  GameObject* copy = copyTree(original, parent, sceneId);
  // Only the root is renamed; children keep their names.
  copy->name = original->name + "(Clone)";
  if (worldPositionStays && parent) {
    Transform* t = copy->transform_;
    // Keeps the world position alone; rotation and scale stay as the copied local values. With an
    // unrotated, unscaled parent at x 10 and the original at x 12, local x becomes 2.
    t->localPosition_ = parent->InverseTransformPoint(original->transform_->position());
  }
  copy->transform_->Touch();
  // Point references into the original at the copy.
  auto remap = [&](const void* target) -> void* {
    auto it = map.find(target);
    // nullptr tells RemapRefs that the target is not part of the copied tree.
    return it == map.end() ? nullptr : it->second;
  };
  for (auto& [dst, src] : copies) {
    const TypeInfo* info = Registry::Get().FindByType(typeid(*src));
    info->RemapRefs(*dst, remap);
  }
  // Comes last, so whatever activation sets off meets references that already point into the copy.
  if (activate) PropagateActive(copy, false);
  return copy;
}

}  // namespace hv
