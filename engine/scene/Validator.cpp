#include "engine/scene/Validator.h"

#include <algorithm>
#include <set>

#include "engine/physics/Collider2D.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Button.h"

namespace hv {
namespace {

// Every object of a scene, depth-first in sibling order.
std::vector<GameObject*> ObjectsOf(const SceneRecord& scene) {
  std::vector<GameObject*> out;
  std::vector<Transform*> stack(scene.roots.rbegin(), scene.roots.rend());
  while (!stack.empty()) {
    Transform* t = stack.back();
    stack.pop_back();
    out.push_back(t->gameObject());
    for (auto it = t->children().rbegin(); it != t->children().rend(); ++it) stack.push_back(*it);
  }
  return out;
}

// Colliders placed or shaped beyond what the physics can simulate.
void CheckPhysicsRange(const SceneRecord& scene, const std::string& label, LoadErrors& errors) {
  for (GameObject* go : ObjectsOf(scene))
    for (Collider2D* c : go->GetComponents<Collider2D>())
      if (std::string problem = c->RangeProblem(); !problem.empty())
        errors.Add(label + ": " + go->Path() + ": " + c->TypeName() + ": " + problem);
}

// Buttons whose click presses a button reached again before the click ends
// (a button pressing itself, two pressing each other). At run time the second
// press is skipped; in scene data it is a mistake worth naming.
void CheckPressCycles(const SceneRecord& scene, const std::string& label, LoadErrors& errors) {
  std::vector<Button*> buttons;
  for (GameObject* go : ObjectsOf(scene))
    for (Button* b : go->GetComponents<Button>()) buttons.push_back(b);
  auto pressed = [](const Button* b) {
    std::vector<Button*> out;
    for (const OperationCall& call : b->onClick) {
      if (call.component != "Button" || call.op != "Press") continue;
      if (GameObject* go = call.target.get())
        if (Button* next = go->GetComponent<Button>()) out.push_back(next);
    }
    return out;
  };
  for (Button* start : buttons) {
    // Depth-first over what one click presses; a path back to the start is a cycle.
    std::vector<std::pair<Button*, std::vector<Button*>>> path{{start, pressed(start)}};
    std::set<Button*> seen{start};
    bool found = false;
    while (!path.empty() && !found) {
      auto& [at, next] = path.back();
      if (next.empty()) {
        path.pop_back();
        continue;
      }
      Button* b = next.back();
      next.pop_back();
      if (b == start) {
        std::string through;
        for (auto& step : path) {
          // Appended piece by piece: GCC 12 at -O3 warns falsely (-Wrestrict) on "'" + string.
          through += "'";
          through += step.first->gameObject()->Path();
          through += "' -> ";
        }
        errors.Add(label + ": " + start->gameObject()->Path() +
                   ": Button.onClick: the click presses this button again (" + through + "'" +
                   start->gameObject()->Path() + "')");
        found = true;
      } else if (seen.insert(b).second) {
        path.emplace_back(b, pressed(b));
      }
    }
  }
}

}  // namespace

LoadErrors ValidateSceneData(World& world, const std::filesystem::path& assetSource) {
  LoadErrors errors;
  namespace fs = std::filesystem;
  std::error_code ec;

  BuildOrder order;
  std::set<fs::path> listed;
  fs::path build = assetSource / "build.json";
  if (fs::exists(build)) {
    errors.Append(order.Load(build));
    for (const auto& e : order.entries()) {
      if (e.file.empty()) continue;
      fs::path file = fs::weakly_canonical(assetSource / e.file, ec);
      if (!fs::exists(file)) {
        errors.Add("build.json: scene '" + e.name + "': no file " + e.file);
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
    if (LoadErrors read = SceneLoader::ReadJson(file, label, doc); !read.ok()) {
      errors.Append(std::move(read));
      continue;
    }
    SceneRecord& record = world.CreateScene(label, -1, file.string());
    int id = record.id;
    record.loaded = false;
    SceneLoader loader(world, prefabs);
    BuiltFile made;
    LoadErrors sceneErrors = loader.BuildScene(doc, label, id, made);
    bool clean = sceneErrors.ok();
    errors.Append(std::move(sceneErrors));
    if (clean)
      if (const SceneRecord* built = world.GetScene(id)) {
        CheckPressCycles(*built, label, errors);
        CheckPhysicsRange(*built, label, errors);
      }
    world.UnloadSceneNow(id);
  }
  for (const std::string& name : prefabs.Names()) {
    GameObject* root = nullptr;
    errors.Append(prefabs.Get(name, root));
  }
  // A broken prefab used by several scenes is reported once.
  LoadErrors unique;
  std::set<std::string> seen;
  for (auto& e : errors)
    if (seen.insert(e).second) unique.Add(e);
  return unique;
}

}  // namespace hv
