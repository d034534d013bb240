/*
 * Turns scene and prefab JSON into objects of a World in two passes, because a field may refer to
 * an object that comes later in the file. BuildOne creates the tree by recursion and notes in
 * Pending which components and overrides still wait for values; Build then fills them, applies the
 * overrides and runs the components' checks. Errors are gathered along the way, and a single one
 * makes Build destroy the roots it made. A prefab met in pass 1 is fetched from PrefabLibrary,
 * which may run a loader of its own, so the two can call each other in turn. Pending points into
 * the JSON document, which must outlive the build.
 */
#include "engine/scene/SceneLoader.h"

#include <algorithm>
#include <fstream>

#include "engine/core/Log.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Rigidbody2D.h"

namespace hv {

namespace {

// An object description's values by key, gathered in one pass over its keys.
struct ObjectKeys {
  // Null means that the key is absent; a key whose JSON value is null still gives a pointer. The
  // pointers lead into the document and own nothing.
  const json* name = nullptr;
  const json* tag = nullptr;
  const json* active = nullptr;
  const json* layer = nullptr;
  const json* position = nullptr;
  const json* rotation = nullptr;
  const json* scale = nullptr;
  const json* rect = nullptr;
  const json* components = nullptr;
  const json* children = nullptr;
  const json* prefab = nullptr;
  const json* overrides = nullptr;

  // Keeps the value of a known key; false for a key objects do not have.
  bool Take(const std::string& key, const json& value) {
    // Pairs each key with a pointer to the member that keeps it, so one loop both recognises and
    // stores: "tag" ends up in this->tag. A new object key needs a member and a row here.
    static const std::pair<std::string_view, const json * ObjectKeys::*> kKeys[] = {
        {"name", &ObjectKeys::name},
        {"tag", &ObjectKeys::tag},
        {"active", &ObjectKeys::active},
        {"layer", &ObjectKeys::layer},
        {"position", &ObjectKeys::position},
        {"rotation", &ObjectKeys::rotation},
        {"scale", &ObjectKeys::scale},
        {"rect", &ObjectKeys::rect},
        {"components", &ObjectKeys::components},
        {"children", &ObjectKeys::children},
        {"prefab", &ObjectKeys::prefab},
        {"overrides", &ObjectKeys::overrides}};
    for (const auto& [k, member] : kKeys)
      if (k == key) {
        this->*member = &value;
        return true;
      }
    return false;
  }
};

}  // namespace

// What pass 2 needs: the components to fill and the overrides to apply.
struct SceneLoader::Pending {
  std::string label;
  LoadErrors errors;
  // A root joins the list only when its whole subtree is built, so path lookups see every root
  // only after pass 1.
  std::vector<GameObject*> roots;
  struct Fill {
    Component* component;
    const TypeInfo* type;
    const json* data;
  };
  // In the order of creation, an object's components before those of its children; Build fills and
  // checks in the same order.
  std::vector<Fill> fills;
  struct Override {
    GameObject* instance;
    const json* data;
  };
  std::vector<Override> overrides;

  void Error(const GameObject* go, const std::string& what) {
    errors.Add(label + ": " + (go ? go->Path() : std::string("(file)")) + ": " + what);
  }
};

// Resolves references while a file is built: paths from the file's own roots.
class SceneLoader::Context : public FieldContext {
 public:
  Context(Pending& p, PrefabLibrary& prefabs) : p_(p), prefabs_(prefabs) {}
  GameObject* ResolvePath(const std::string& path) override {
    // "Ship/Deck/Gun" looks for a root named Ship and asks its transform for "Deck/Gun". Roots may
    // share a name, so one that lacks the rest of the path does not end the search. Without a
    // slash, the first root of that name is the answer.
    size_t slash = path.find('/');
    std::string first = path.substr(0, slash);
    for (GameObject* root : p_.roots) {
      if (root->name != first) continue;
      if (slash == std::string::npos) return root;
      if (Transform* t = root->transform()->Find(path.substr(slash + 1))) return t->gameObject();
    }
    return nullptr;
  }
  LoadErrors ResolvePrefab(const std::string& name, GameObject*& out) override {
    LoadErrors errors = prefabs_.Get(name, out);
    if (errors.ok()) return errors;
    // The prefab's own errors name its file; keep them with this file's.
    p_.errors.Append(std::move(errors));
    // Only this line goes back to the field being read; the details already stand in Pending, so
    // they are not listed twice.
    return "cannot load prefab '" + name + "'";
  }

 private:
  Pending& p_;
  PrefabLibrary& prefabs_;
};

LoadErrors SceneLoader::ReadJson(const std::filesystem::path& file, const std::string& label,
                                 json& out) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return label + ": cannot open file";
  // Read whole into one buffer of the file's size.
  std::string text;
  in.seekg(0, std::ios::end);
  // tellg gives -1 when it fails, which the test keeps from becoming a huge size. An empty file
  // leaves an empty text, which the parser below rejects as malformed.
  if (std::streamoff size = in.tellg(); size > 0) text.resize(static_cast<size_t>(size));
  in.seekg(0, std::ios::beg);
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  if (in.gcount() != static_cast<std::streamsize>(text.size())) return label + ": cannot read file";
  try {
    out = json::parse(text);
  } catch (const json::exception& e) {
    // Syntax errors and numbers out of range (1e999) alike.
    return label + ": malformed JSON: " + e.what();
  }
  return {};
}

LoadErrors SceneLoader::BuildScene(const json& doc, const std::string& label, int sceneId,
                                   BuiltFile& out) {
  // Clears what an earlier call left. Build writes to out only on success, so a failed load hands
  // back an empty BuiltFile.
  out = {};
  if (!doc.is_object() || !doc.contains("objects") || !doc["objects"].is_array())
    return label + ": a scene file needs {\"objects\": [...]}";
  LoadErrors errors;
  for (auto& [key, value] : doc.items()) {
    if (key != "objects" && key != "scene") errors.Add(label + ": unknown key '" + key + "'");
  }
  if (doc.contains("scene") && !doc["scene"].is_string())
    errors.Add(label + ": \"scene\" must be a string");
  // Wrong top-level keys and a wrong "scene" are reported together, before any object has been
  // created.
  if (!errors.ok()) return errors;
  // Addresses, not copies: Pending keeps pointers into these same elements until the build ends.
  std::vector<const json*> objects;
  for (const json& o : doc["objects"]) objects.push_back(&o);
  errors = Build(objects, label, sceneId, out);
  if (errors.ok() && doc.contains("scene")) out.sceneName = doc["scene"].get<std::string>();
  return errors;
}

LoadErrors SceneLoader::BuildObject(const json& doc, const std::string& label, int sceneId,
                                    BuiltFile& out) {
  out = {};
  // One description is a list with one root, so success means exactly one entry in out.roots.
  // PrefabLibrary::Get counts on that when it takes the front.
  return Build({&doc}, label, sceneId, out);
}

LoadErrors SceneLoader::Build(const std::vector<const json*>& objects, const std::string& label,
                              int sceneId, BuiltFile& out) {
  Pending p;
  p.label = label;
  for (const json* o : objects) {
    // BuildOne returns null only after adding an error, so a root missing from the list leads to
    // the failure branch below.
    if (GameObject* go = BuildOne(*o, nullptr, sceneId, p, 1)) p.roots.push_back(go);
  }

  // Runs on the built objects rather than the JSON, so bodies and colliders brought in by prefab
  // instances count too.
  CheckPhysicsCount(p);

  // Pass 2: field values and overrides, now that every path resolves.
  Context ctx(p, prefabs_);
  for (const auto& fill : p.fills) {
    for (auto& [key, value] : fill.data->items()) {
      // Both keys were used up in pass 1: "type" chose the TypeInfo, and "enabled" was applied
      // when the component was added.
      if (key == "type" || key == "enabled") continue;
      const FieldInfo* field = fill.type->FindField(key);
      if (!field) {
        p.Error(fill.component->gameObject(), fill.type->name + "." + key + ": unknown field");
        continue;
      }
      LoadErrors err;
      // An exception from a reader becomes an error of this one field, so the remaining fields are
      // still tried and reported.
      try {
        err = field->read(*fill.component, value, ctx);
      } catch (const std::exception& e) {
        err = e.what();
      }
      for (const std::string& e : err)
        p.Error(fill.component->gameObject(), fill.type->name + "." + key + ": " + e);
    }
  }
  // Overrides follow the fills, so a value given here is not written over by the entry of a
  // component that this file adds to the instance.
  for (const auto& ov : p.overrides) {
    for (const json& o : *ov.data) {
      if (!o.is_object() || !o.contains("component") || !o.contains("field") ||
          !o.contains("value") || !o["component"].is_string() || !o["field"].is_string()) {
        p.Error(ov.instance, "an override needs component, field and value");
        continue;
      }
      std::string path =
          o.contains("path") && o["path"].is_string() ? o["path"].get<std::string>() : "";
      GameObject* target = ov.instance;
      if (!path.empty()) {
        // The path starts below the instance: "Body/Wheel" means its child Body. ResolvePath
        // differs, as its first name is a root.
        Transform* t = ov.instance->transform()->Find(path);
        target = t ? t->gameObject() : nullptr;
      }
      std::string typeName = o["component"].get<std::string>();
      std::string fieldName = o["field"].get<std::string>();
      if (!target) {
        p.Error(ov.instance, "override: no child '" + path + "'");
        continue;
      }
      MemberRef m = Resolve(target, typeName + "." + fieldName);
      // Tested apart from the field, so that a missing component and a misspelt field get
      // different messages. m.component is used only after both tests.
      if (!m.type || !Registry::Get().FindOn(target, typeName)) {
        p.Error(target, typeName + ": override of a component the object does not have");
        continue;
      }
      if (!m.field) {
        p.Error(target, typeName + "." + fieldName + ": unknown field");
        continue;
      }
      for (const std::string& e : m.field->read(*m.component, o["value"], ctx))
        p.Error(target, typeName + "." + fieldName + ": " + e);
    }
  }
  // Whole-component checks, once every field is in.
  if (p.errors.empty()) {
    // The checks compare finished values; after a failed read they would complain about fields
    // that merely kept their defaults.
    for (const auto& fill : p.fills)
      for (const std::string& err : fill.type->RunChecks(*fill.component))
        p.Error(fill.component->gameObject(), fill.type->name + "." + err);
  }

  if (!p.errors.ok()) {
    // All or nothing: the roots go, last one first. Prefabs loaded on the way are not among them
    // and stay in the library for the next file.
    for (auto it = p.roots.rbegin(); it != p.roots.rend(); ++it) world_.DestroyImmediate(*it);
    // errors is a member of a local, which a plain return would copy; hence the move.
    return std::move(p.errors);
  }
  out.roots = std::move(p.roots);
  return {};
}

void SceneLoader::CheckPhysicsCount(Pending& p) {
  // Every pair of overlapping colliders is one more contact for the physics to find each step:
  // a file is held to what its scenes need, with room to spare, so no frame stalls on it.
  int bodies = 0;
  int colliders = 0;
  std::vector<Transform*> stack;
  // Roots and children are pushed in reverse so that they pop in file order. The error therefore
  // names the object at which the count first passes the limit. Using a list instead of recursion
  // keeps the walk off the call stack.
  for (auto it = p.roots.rbegin(); it != p.roots.rend(); ++it) stack.push_back((*it)->transform());
  while (!stack.empty()) {
    Transform* t = stack.back();
    stack.pop_back();
    GameObject* go = t->gameObject();
    // Equality with limit + 1 reports once per file: with a limit of 100, the 101st body gives the
    // message and the 102nd gives none.
    for (Rigidbody2D* b : go->GetComponents<Rigidbody2D>())
      if (++bodies == kMaxBodies + 1)
        p.Error(go, b->TypeName() + ": more than " + std::to_string(kMaxBodies) +
                        " rigid bodies in one file");
    for (Collider2D* c : go->GetComponents<Collider2D>())
      if (++colliders == kMaxColliders + 1)
        p.Error(go, c->TypeName() + ": more than " + std::to_string(kMaxColliders) +
                        " colliders in one file");
    for (auto it = t->children().rbegin(); it != t->children().rend(); ++it) stack.push_back(*it);
  }
}

// Creates one object and, by recursion, its children. Null comes back only when no object could be
// made; a mistake in a single key is recorded and the rest is still built, so one load can list
// many mistakes.
GameObject* SceneLoader::BuildOne(const json& j, Transform* parent, int sceneId, Pending& p,
                                  int depth) {
  // Only error messages need the parent's path, so it is built only for them.
  auto where = [parent] { return parent ? parent->gameObject()->Path() + "/" : std::string(); };
  if (depth > kMaxDepth) {
    // Deeper trees would only overflow the stack here and in every walk of the hierarchy.
    std::string path = parent ? parent->gameObject()->Path() : std::string("(file)");
    // Keeps the tail, which is nearest to the fault: a path of 260 characters becomes "..." and
    // its last 200.
    if (path.size() > 200) path = "..." + path.substr(path.size() - 200);
    p.errors.Add(p.label + ": " + path + ": children nested deeper than " +
                 std::to_string(kMaxDepth) + " levels");
    return nullptr;
  }
  if (!j.is_object()) {
    p.errors.Add(p.label + ": " + where() + "(object): expected an object description");
    return nullptr;
  }
  ObjectKeys k;
  bool unknownKeys = false;
  // Take must run for every key, since it also stores the value; |= sees to that, where || would
  // stop calling it after the first unknown key.
  for (auto it = j.begin(); it != j.end(); ++it) unknownKeys |= !k.Take(it.key(), *it);

  GameObject* go = nullptr;
  if (k.prefab) {
    if (!k.prefab->is_string()) {
      p.errors.Add(p.label + ": " + where() + "(prefab): \"prefab\" must be a name");
      return nullptr;
    }
    const std::string& name = k.prefab->get_ref<const std::string&>();
    GameObject* templ = nullptr;
    // This may read and build the prefab's file right here. Its own errors are added after the
    // line that says which object asked for it.
    if (LoadErrors errors = prefabs_.Get(name, templ); !errors.ok()) {
      p.errors.Add(p.label + ": " + where() + name + ": cannot load prefab '" + name + "'");
      p.errors.Append(std::move(errors));
      return nullptr;
    }
    go = world_.InstantiateDeferred(templ, parent, sceneId);
    // The instance bears the template's name unless the description gives a string; a name of
    // another type is reported further down.
    go->name = templ->name;
    if (k.name && k.name->is_string()) go->name = k.name->get_ref<const std::string&>();
  } else {
    std::string name =
        k.name && k.name->is_string() ? k.name->get<std::string>() : std::string("GameObject");
    // The mere presence of "rect" asks for a UI object, even if its value proves wrong later. With
    // a prefab, the template decides instead.
    go = world_.CreateObjectDeferred(std::move(name), parent, k.rect != nullptr, sceneId);
  }

  // The keys are walked again only if one was unknown, now that go exists and can supply the path
  // for the message. The probe is a throwaway that tests the key without touching k.
  if (unknownKeys)
    for (auto it = j.begin(); it != j.end(); ++it)
      if (ObjectKeys probe; !probe.Take(it.key(), *it))
        p.Error(go, "unknown key '" + it.key() + "'");

  if (k.name && !k.name->is_string()) p.Error(go, "name: expected a string");
  if (k.tag) {
    if (k.tag->is_string())
      go->tag = k.tag->get_ref<const std::string&>();
    else
      p.Error(go, "tag: expected a string");
  }
  if (k.layer) {
    if (!k.layer->is_number_integer())
      p.Error(go, "layer: expected an int");
    else if (!ReadInt(*k.layer, go->layer))
      p.Error(go, "layer: expected an int within 32 bits");
  }
  // The pose and the UI rectangle through the transform's registered fields.
  Transform* t = go->transform();
  // The pose is read during pass 1, so a path looked up through this context would find only the
  // roots finished so far.
  Context ctx(p, prefabs_);
  // Looked up once per process: the transform's fields are registered before main runs.
  static const TypeInfo* const poseType = Registry::Get().Find("Transform");
  static const TypeInfo* const rectType = Registry::Get().Find("RectTransform");
  const TypeInfo* pose = go->rectTransform() ? rectType : poseType;
  const PoseFields& fields = PoseFields::Get();
  const struct {
    const json* value;
    const FieldInfo* field;
    const char* key;
  } poseValues[3] = {{k.position, fields.position, "position"},
                     {k.rotation, fields.rotation, "rotation"},
                     {k.scale, fields.scale, "scale"}};
  for (const auto& v : poseValues) {
    // An absent key leaves the value that the object was made with.
    if (!v.value) continue;
    for (const std::string& e : v.field->read(*t, *v.value, ctx))
      p.Error(go, std::string(v.key) + ": " + e);
  }
  if (k.rect) {
    RectTransform* rt = go->rectTransform();
    const json& r = *k.rect;
    if (!rt) {
      p.Error(go, "rect: the prefab's root is not a UI object");
    } else if (!r.is_object()) {
      p.Error(go, "rect: expected {\"size\": [w, h], \"pivot\": [x, y]}");
    } else {
      for (auto& [key, value] : r.items()) {
        // Only these two keys get as far as FindField; "position", for one, is unknown here and
        // belongs on the object itself.
        const FieldInfo* field = key == "size" || key == "pivot" ? pose->FindField(key) : nullptr;
        if (!field) {
          p.Error(go, "rect: unknown key '" + key + "'");
          continue;
        }
        for (const std::string& e : field->read(*rt, value, ctx))
          p.Error(go, "rect." + key + ": " + e);
      }
    }
  }

  if (k.components) {
    if (!k.components->is_array()) {
      p.Error(go, "components: expected a list");
    } else {
      for (const json& cj : *k.components) {
        // end() stands both for an entry that is not an object and for one without "type". It is
        // tested first, so the iterator is not followed in either case.
        auto typeIt = cj.is_object() ? cj.find("type") : cj.end();
        if (typeIt == cj.end() || !typeIt->is_string()) {
          p.Error(go, "components: each entry needs a \"type\"");
          continue;
        }
        const std::string& type = typeIt->get_ref<const std::string&>();
        const TypeInfo* info = Registry::Get().Find(type);
        if (!info) {
          p.Error(go, type + ": unknown component type");
          continue;
        }
        if (!info->create) {
          p.Error(go, type +
                          ": cannot be added in scene data (a base of other types, or part of "
                          "every object)");
          continue;
        }
        Component* c = go->AddComponent(info->create());
        // Handled here and not as a registered field, which is why pass 2 skips this key.
        if (auto enabled = cj.find("enabled"); enabled != cj.end()) {
          if (enabled->is_boolean())
            c->SetEnabled(enabled->get<bool>());
          else
            p.Error(go, type + ".enabled: expected a bool");
        }
        // The values wait for pass 2, when objects further down the file exist. &cj stays valid
        // because the loop variable is a reference into the document.
        p.fills.push_back({c, info, &cj});
      }
    }
  }
  if (k.overrides) {
    // Only noted here. The entries may reach a component that this description adds, or a child it
    // creates below the instance, so they are applied after the whole file is built.
    if (!k.prefab)
      p.Error(go, "overrides: only a prefab instance has overrides");
    else if (!k.overrides->is_array())
      p.Error(go, "overrides: expected a list");
    else
      p.overrides.push_back({go, k.overrides});
  }
  if (k.children) {
    if (!k.children->is_array()) {
      p.Error(go, "children: expected a list");
    } else {
      // The result can be dropped: a child that fails has already added its error, and its
      // siblings are still built.
      for (const json& child : *k.children) BuildOne(child, t, sceneId, p, depth + 1);
    }
  }
  // Comes last, when the object already has its components and children.
  if (k.active) {
    if (k.active->is_boolean())
      go->SetActive(k.active->get<bool>());
    else
      p.Error(go, "active: expected a bool");
  }
  return go;
}

// ---------------------------------------------------------------- prefabs

PrefabLibrary::PrefabLibrary(World& world, std::filesystem::path folder)
    : world_(world), folder_(std::move(folder)) {}

PrefabLibrary::~PrefabLibrary() = default;

// Hands out one shared template per name, loading its file on the first request. out is null
// whenever errors come back.
LoadErrors PrefabLibrary::Get(const std::string& name, GameObject*& out) {
  out = nullptr;
  if (auto it = loaded_.find(name); it != loaded_.end()) {
    // The entry can outlast its object. If the template has been destroyed, get() gives null and
    // the file is loaded again, replacing the entry below.
    if (GameObject* go = it->second.get()) {
      out = go;
      return {};
    }
  }
  std::string label = "prefabs/" + name + ".json";
  // The name becomes a path below folder_, so a leading slash or ".." is refused, while a
  // subfolder as in "enemies/crab" is allowed.
  if (name.empty() || name.find("..") != std::string::npos || name.front() == '/')
    return label + ": not a prefab name";
  // loading_ holds the prefabs being built now, outermost first. If A contains B and B contains A,
  // the second request for A finds [A, B] and stops what would be endless recursion.
  if (std::find(loading_.begin(), loading_.end(), name) != loading_.end())
    return label + ": the prefab contains itself";
  std::filesystem::path file = folder_ / (name + ".json");
  json doc;
  if (!std::filesystem::exists(file)) return label + ": no such prefab";
  if (LoadErrors errors = SceneLoader::ReadJson(file, label, doc); !errors.ok()) return errors;
  // Pushed only after the file has been read and popped before the errors are looked at, so both
  // outcomes leave the list as it was.
  loading_.push_back(name);
  SceneLoader loader(world_, *this);
  BuiltFile built;
  // The scene id kPrefabScene marks the template's objects as belonging to no loaded scene file;
  // instances get the id of the file that asks for them.
  LoadErrors errors = loader.BuildObject(doc, label, World::kPrefabScene, built);
  loading_.pop_back();
  if (!errors.ok()) return errors;
  // Stored only on success, so a prefab that failed is read from disk again at the next request.
  loaded_[name] = built.roots.front();
  out = built.roots.front();
  return {};
}

std::vector<std::string> PrefabLibrary::Names() const {
  std::vector<std::string> names;
  std::error_code ec;
  // A missing folder gives an empty list, not an error.
  if (!std::filesystem::is_directory(folder_, ec)) return names;
  for (auto& entry : std::filesystem::recursive_directory_iterator(folder_, ec)) {
    if (entry.path().extension() != ".json") continue;
    // Turns a file back into the name that Get takes: enemies/crab.json below the folder becomes
    // "enemies/crab", with forward slashes on every platform.
    auto rel = std::filesystem::relative(entry.path(), folder_, ec);
    rel.replace_extension();
    names.push_back(rel.generic_string());
  }
  // Directory iteration has no set order; sorting gives the same list each time.
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace hv
