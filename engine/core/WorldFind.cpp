// Finding objects of the loaded scenes: by path, by name and by tag.

#include "engine/core/World.h"

namespace hv {

// Calls fn on a parent before its children. With includeInactive false, an inactive object ends
// the walk of its whole branch.
static void Visit(Transform* t, const std::function<void(GameObject*)>& fn, bool includeInactive) {
  GameObject* go = t->gameObject();
  if (!includeInactive && !go->activeInHierarchy()) return;
  fn(go);
  // The child list is read again after fn has run, so fn must leave t alive; a child it appends to
  // t is still visited.
  for (size_t i = 0; i < t->children().size(); ++i) Visit(t->children()[i], fn, includeInactive);
}

void World::ForEachObject(const std::function<void(GameObject*)>& fn, bool includeInactive) const {
  for (auto& s : scenes_) {
    if (s->id == kPrefabScene || !s->loaded) continue;
    // Walks a copy, so fn may add or remove roots; the loop over scenes_ has no such copy.
    auto roots = s->roots;
    for (Transform* r : roots) Visit(r, fn, includeInactive);
  }
}

std::vector<GameObject*> World::Roots() const {
  std::vector<GameObject*> out;
  for (auto& s : scenes_) {
    if (s->id == kPrefabScene || !s->loaded) continue;
    for (Transform* r : s->roots) out.push_back(r->gameObject());
  }
  return out;
}

// Checks neither the loaded flag nor activity; callers filter for those.
GameObject* World::FindByPath(std::string_view path, int sceneId) const {
  const SceneRecord* s = GetScene(sceneId);
  if (!s) return nullptr;
  size_t slash = path.find('/');
  // Without a slash the whole path is the root name; "A/B/C" gives "A" here and leaves "B/C" for
  // the root's Find.
  std::string_view first = path.substr(0, slash);
  for (Transform* r : s->roots) {
    if (r->gameObject()->name != first) continue;
    if (slash == std::string_view::npos) return r->gameObject();
    // A root lacking the rest of the path does not end the search, since a later root may share
    // its name.
    if (Transform* t = r->Find(path.substr(slash + 1))) return t->gameObject();
  }
  return nullptr;
}

GameObject* World::FindNamed(std::string_view path) const {
  if (GameObject* go = FindByPath(path, activeScene_)) return go;
  for (const auto& s : scenes_) {
    if (s->id == kPrefabScene || !s->loaded || s->id == activeScene_) continue;
    if (GameObject* go = FindByPath(path, s->id)) return go;
  }
  return nullptr;
}

GameObject* World::Find(std::string_view nameOrPath) const {
  // A slash means a path from a root; a plain name matches at any depth.
  if (nameOrPath.find('/') != std::string_view::npos) {
    for (auto& s : scenes_) {
      if (s->id == kPrefabScene || !s->loaded) continue;
      GameObject* go = FindByPath(nameOrPath, s->id);
      if (go && go->activeInHierarchy()) return go;
    }
    return nullptr;
  }
  GameObject* found = nullptr;
  ForEachObject(
      [&](GameObject* go) {
        if (!found && go->name == nameOrPath) found = go;
      },
      false);
  return found;
}

GameObject* World::FindWithTag(std::string_view tag) const {
  GameObject* found = nullptr;
  ForEachObject(
      [&](GameObject* go) {
        // The walk cannot stop early, so the found check keeps the first match.
        if (!found && go->tag == tag) found = go;
      },
      false);
  return found;
}

std::vector<GameObject*> World::FindGameObjectsWithTag(std::string_view tag) const {
  std::vector<GameObject*> out;
  ForEachObject(
      [&](GameObject* go) {
        if (go->tag == tag) out.push_back(go);
      },
      false);
  return out;
}

}  // namespace hv
