#pragma once
// Builds objects from scene data: scene files, prefab files and prefab
// instances. A file is built in two passes (objects first, then field values,
// so references can point anywhere in the file) and either loads whole or not
// at all: on any error everything it built is destroyed again.
//
// Scene file:   {"scene": NAME (optional), "objects": [OBJECT, ...]}
// Prefab file:  OBJECT
// OBJECT:       {"name", "tag", "active", "layer", "position", "rotation" (z or [x,y,z]), "scale",
//                "rect": {"size": [w,h], "pivot": [x,y]}, "components": [COMPONENT, ...],
//                "children": [OBJECT, ...]}
//            or {"prefab": NAME, then any of name, tag, active, layer, position, rotation, scale,
//                "overrides": [{"path": CHILD ("" = the instance), "component": TYPE, "field": F,
//                "value": V}], "children": [...]}
// COMPONENT:    {"type": TYPE, "enabled": BOOL, FIELD: VALUE, ...}

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "engine/core/Registry.h"
#include "engine/core/World.h"

namespace hv {

/// Templates of assets/prefabs/, loaded on first use into the world's prefab scene.
class PrefabLibrary {
 public:
  PrefabLibrary(World& world, std::filesystem::path folder);
  ~PrefabLibrary();
  /// The template's root into out (nullptr when it cannot be loaded, with what went wrong).
  LoadErrors Get(const std::string& name, GameObject*& out);
  /// Names of every prefab file in the folder.
  std::vector<std::string> Names() const;
  const std::filesystem::path& folder() const { return folder_; }

 private:
  World& world_;
  std::filesystem::path folder_;
  std::map<std::string, Ref<GameObject>> loaded_;
  std::vector<std::string> loading_;  // names being loaded, to report cycles
};

/// What building one file made (nothing when it failed).
struct BuiltFile {
  std::vector<GameObject*> roots;
  std::string sceneName;  ///< the file's "scene" entry, empty when it has none
};

/// Reads scene data into a world through the component registry.
class SceneLoader {
 public:
  SceneLoader(World& world, PrefabLibrary& prefabs) : world_(world), prefabs_(prefabs) {}

  /// Deepest nesting of children a file may have; deeper is a located error.
  static constexpr int kMaxDepth = 128;
  /// Most 2D rigid bodies and most colliders one file may hold (prefab instances included);
  /// more is a located error at the first object past the limit. The game's busiest scene
  /// has 34 bodies and 48 colliders.
  static constexpr int kMaxBodies = 256;
  static constexpr int kMaxColliders = 256;

  /// Reads and parses a JSON file into out.
  static LoadErrors ReadJson(const std::filesystem::path& file, const std::string& label,
                             json& out);
  /// Builds a scene document's objects deferred (not yet awake) into sceneId. Errors are
  /// "file: Object/Path: Type.field: message".
  LoadErrors BuildScene(const json& doc, const std::string& label, int sceneId, BuiltFile& out);
  /// Builds one object document (a prefab file) deferred into sceneId.
  LoadErrors BuildObject(const json& doc, const std::string& label, int sceneId, BuiltFile& out);

 private:
  struct Pending;
  class Context;
  LoadErrors Build(const std::vector<const json*>& objects, const std::string& label, int sceneId,
                   BuiltFile& out);
  GameObject* BuildOne(const json& j, Transform* parent, int sceneId, Pending& p, int depth);
  static void CheckPhysicsCount(Pending& p);

  World& world_;
  PrefabLibrary& prefabs_;
};

}  // namespace hv
