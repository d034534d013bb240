#include "engine/scene/Validator.h"

#include <algorithm>
#include <set>

#include "engine/scene/SceneManager.h"

namespace hv {

std::vector<std::string> ValidateSceneData(World& world, const std::filesystem::path& assetSource) {
  std::vector<std::string> errors;
  namespace fs = std::filesystem;
  std::error_code ec;

  BuildOrder order;
  std::set<fs::path> listed;
  fs::path build = assetSource / "build.json";
  if (fs::exists(build)) {
    order.Load(build, errors);
    for (const auto& e : order.entries()) {
      if (e.file.empty()) continue;
      fs::path file = fs::weakly_canonical(assetSource / e.file, ec);
      if (!fs::exists(file)) {
        errors.push_back("build.json: scene '" + e.name + "': no file " + e.file);
        continue;
      }
      listed.insert(file);
    }
  }

  // Every scene file, listed in the build order or not.
  std::vector<fs::path> scenes;
  fs::path sceneDir = assetSource / "scenes";
  if (fs::is_directory(sceneDir, ec))
    for (auto& entry : fs::recursive_directory_iterator(sceneDir, ec))
      if (entry.path().extension() == ".json") scenes.push_back(entry.path());
  std::sort(scenes.begin(), scenes.end());

  PrefabLibrary prefabs(world, assetSource / "prefabs");
  for (const fs::path& file : scenes) {
    std::string label = fs::relative(file, assetSource, ec).generic_string();
    json doc;
    if (!SceneLoader::ReadJson(file, label, doc, errors)) continue;
    SceneRecord& record = world.CreateScene(label, -1, file.string());
    int id = record.id;
    record.loaded = false;
    SceneLoader loader(world, prefabs);
    LoadResult r = loader.BuildScene(doc, label, id);
    for (auto& e : r.errors) errors.push_back(e);
    world.UnloadSceneNow(id);
  }
  for (const std::string& name : prefabs.Names()) {
    std::vector<std::string> prefabErrors;
    prefabs.Get(name, prefabErrors);
    for (auto& e : prefabErrors) errors.push_back(e);
  }
  // A broken prefab used by several scenes is reported once.
  std::vector<std::string> unique;
  std::set<std::string> seen;
  for (auto& e : errors)
    if (seen.insert(e).second) unique.push_back(e);
  return unique;
}

}  // namespace hv
