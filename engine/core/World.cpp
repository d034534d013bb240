#include "engine/core/World.h"

#include <cxxabi.h>
#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Registry.h"

namespace hv {

// ---------------------------------------------------------------- handles

namespace detail {

GameObject* ResolveObject(const World* w, Handle h) {
  return w ? w->Resolve(h) : nullptr;
}
Component* ResolveComponent(const World* w, Handle h) {
  return w ? w->ResolveComponent(h) : nullptr;
}

std::string TypeNameOf(const std::type_info& t) {
  int status = 0;
  char* demangled = abi::__cxa_demangle(t.name(), nullptr, nullptr, &status);
  std::string name = status == 0 && demangled ? demangled : t.name();
  std::free(demangled);
  if (auto pos = name.rfind("::"); pos != std::string::npos) name = name.substr(pos + 2);
  return name;
}

void ThrowMissing(const World* w, Handle h, bool isObject, const char* mangled) {
  int status = 0;
  char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
  std::string type = status == 0 && demangled ? demangled : mangled;
  std::free(demangled);
  if (auto pos = type.rfind("::"); pos != std::string::npos) type = type.substr(pos + 2);
  if (!w || h.generation == 0)
    throw MissingReference("MissingReference: the " + type + " reference is not set");
  throw MissingReference("MissingReference: the " + type + " " + w->DescribeDead(h, isObject) +
                         " has been destroyed");
}

}  // namespace detail

GameObject* World::Resolve(Handle h) const {
  if (h.index >= objects_.size()) return nullptr;
  const auto& s = objects_[h.index];
  return s.generation == h.generation ? s.object.get() : nullptr;
}

Component* World::ResolveComponent(Handle h) const {
  if (h.index >= components_.size()) return nullptr;
  const auto& s = components_[h.index];
  return s.generation == h.generation ? s.component : nullptr;
}

std::string World::DescribeDead(Handle h, bool isObject) const {
  const std::string* name = nullptr;
  if (isObject && h.index < objects_.size() && objects_[h.index].generation == h.generation + 1)
    name = &objects_[h.index].lastName;
  if (!isObject && h.index < components_.size() &&
      components_[h.index].generation == h.generation + 1)
    name = &components_[h.index].lastName;
  return name ? "'" + *name + "'" : "(target)";
}

// ---------------------------------------------------------------- component

Transform* Component::transform() const {
  return owner_->transform();
}
World& Component::world() const {
  return owner_->world();
}
const std::string& Component::name() const {
  return owner_->name;
}
const std::string& Component::tag() const {
  return owner_->tag;
}
bool Component::CompareTag(std::string_view t) const {
  return owner_->tag == t;
}
const Clock& Component::time() const {
  return owner_->world().time();
}
Random& Component::random() const {
  return owner_->world().random();
}

std::string Component::TypeName() const {
  if (const TypeInfo* info = Registry::Get().FindByType(typeid(*this))) return info->name;
  return detail::TypeNameOf(typeid(*this));
}

bool Component::isActiveAndEnabled() const {
  return enabled_ && owner_->activeInHierarchy();
}

void Component::SetEnabled(bool value) {
  if (enabled_ == value) return;
  enabled_ = value;
  if (!owner_ || !owner_->activeInHierarchy() || destroyQueued_) return;
  if (value)
    world().EnableComponent(this);
  else
    world().DisableComponent(this);
}

void Component::CancelInvoke() {
  world().CancelInvoke(this, nullptr);
}
bool Component::IsInvoking() const {
  return world().IsInvoking(this, nullptr);
}

SequenceId Component::StartSequence(Sequence sequence) {
  return world().StartSequence(this, std::move(sequence));
}
void Component::StopSequence(SequenceId id) {
  world().StopSequence(this, id);
}
void Component::StopAllSequences() {
  world().StopSequencesOf(this);
}

// ---------------------------------------------------------------- transform

static uint64_t g_transformClock = 1;

void Transform::Touch() {
  version_ = ++g_transformClock;
}

uint64_t Transform::version() const {
  uint64_t v = version_;
  for (const Transform* p = parent_; p; p = p->parent_) v = std::max(v, p->version_);
  return v;
}

void Transform::SetLocalPosition(Vector3 p) {
  localPosition_ = p;
  Touch();
}

void Transform::SetLocalEulerAngles(Vector3 e) {
  localEuler_ = e;
  localRotation_ = Quaternion::Euler(e);
  Touch();
}

void Transform::SetLocalRotation(Quaternion q) {
  localRotation_ = q.Normalized();
  localEuler_ = localRotation_.EulerAngles();
  Touch();
}

void Transform::SetLocalScale(Vector3 s) {
  localScale_ = s;
  Touch();
}

Matrix4x4 Transform::localToWorldMatrix() const {
  Matrix4x4 m = Matrix4x4::TRS(localPosition_, localRotation_, localScale_);
  for (const Transform* p = parent_; p; p = p->parent_)
    m = Matrix4x4::TRS(p->localPosition_, p->localRotation_, p->localScale_) * m;
  return m;
}

Vector3 Transform::position() const {
  return parent_ ? parent_->TransformPoint(localPosition_) : localPosition_;
}

void Transform::SetPosition(Vector3 p) {
  SetLocalPosition(parent_ ? parent_->InverseTransformPoint(p) : p);
}

Quaternion Transform::rotation() const {
  Quaternion q = localRotation_;
  for (const Transform* p = parent_; p; p = p->parent_) q = p->localRotation_ * q;
  return q;
}

void Transform::SetRotation(Quaternion q) {
  SetLocalRotation(parent_ ? parent_->rotation().Inverse() * q : q);
}

Vector3 Transform::lossyScale() const {
  Vector3 s = localScale_;
  for (const Transform* p = parent_; p; p = p->parent_) s = Vector3::Scale(s, p->localScale_);
  return s;
}

Transform* Transform::GetChild(int index) const {
  if (index < 0 || index >= childCount())
    throw std::out_of_range("Transform child " + std::to_string(index) + " out of range on '" +
                            gameObject()->name + "' (" + std::to_string(childCount()) +
                            " children)");
  return children_[index];
}

int Transform::GetSiblingIndex() const {
  auto& list = world().SiblingList(const_cast<Transform*>(this));
  auto it = std::find(list.begin(), list.end(), this);
  return it == list.end() ? 0 : static_cast<int>(it - list.begin());
}

void Transform::SetSiblingIndex(int index) {
  auto& list = world().SiblingList(this);
  auto it = std::find(list.begin(), list.end(), this);
  if (it == list.end()) return;
  list.erase(it);
  index = std::clamp(index, 0, static_cast<int>(list.size()));
  list.insert(list.begin() + index, this);
}

Transform* Transform::Find(std::string_view path) const {
  const Transform* cur = this;
  while (!path.empty()) {
    size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    const Transform* next = nullptr;
    for (Transform* c : cur->children_)
      if (c->gameObject()->name == part) {
        next = c;
        break;
      }
    if (!next) return nullptr;
    cur = next;
    if (slash == std::string_view::npos) break;
    path = path.substr(slash + 1);
  }
  return const_cast<Transform*>(cur);
}

bool Transform::IsChildOf(const Transform* other) const {
  for (const Transform* t = this; t; t = t->parent_)
    if (t == other) return true;
  return false;
}

Transform* Transform::root() const {
  const Transform* t = this;
  while (t->parent_) t = t->parent_;
  return const_cast<Transform*>(t);
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
  if (newParent == parent_) return;
  if (newParent && newParent->IsChildOf(this)) {
    LogError("Cannot parent '" + gameObject()->name + "' under its own descendant '" +
             newParent->gameObject()->name + "'");
    return;
  }
  Vector3 wp = position();
  Quaternion wr = rotation();
  Vector3 ws = lossyScale();
  GameObject* go = gameObject();
  World& w = world();
  w.RemoveFromParentList(go);
  parent_ = newParent;
  if (newParent) {
    newParent->children_.push_back(this);
    go->sceneId_ = newParent->gameObject()->sceneId_;
  } else {
    if (go->sceneId_ == World::kPrefabScene || !w.GetScene(go->sceneId_))
      go->sceneId_ = w.activeSceneId();
    w.GetScene(go->sceneId_)->roots.push_back(this);
  }
  // Children follow their new root's scene.
  std::function<void(Transform*)> setScene = [&](Transform* t) {
    t->gameObject()->sceneId_ = go->sceneId_;
    for (Transform* c : t->children_) setScene(c);
  };
  setScene(this);
  if (worldPositionStays) {
    if (newParent) {
      localPosition_ = newParent->InverseTransformPoint(wp);
      localRotation_ = (newParent->rotation().Inverse() * wr).Normalized();
      localEuler_ = localRotation_.EulerAngles();
      Vector3 ps = newParent->lossyScale();
      auto div = [](float a, float b) { return b == 0 ? 0 : a / b; };
      localScale_ = {div(ws.x, ps.x), div(ws.y, ps.y), div(ws.z, ps.z)};
    } else {
      localPosition_ = wp;
      localRotation_ = wr;
      localEuler_ = wr.EulerAngles();
      localScale_ = ws;
    }
  }
  Touch();
  w.PropagateActive(go, false);
}

// ---------------------------------------------------------------- game object

GameObject::~GameObject() = default;

RectTransform* GameObject::rectTransform() const {
  return dynamic_cast<RectTransform*>(transform_);
}

void GameObject::SetActive(bool value) {
  if (activeSelf_ == value) return;
  activeSelf_ = value;
  world_->PropagateActive(this, false);
}

std::string GameObject::Path() const {
  std::string path = name;
  for (Transform* p = transform_->parent(); p; p = p->parent())
    path = p->gameObject()->name + "/" + path;
  return path;
}

Component* GameObject::AddComponent(std::unique_ptr<Component> component) {
  Component* raw = component.get();
  world_->AttachComponent(this, std::move(component), true);
  return raw;
}

// ---------------------------------------------------------------- world

World::World() {
  objects_.reserve(1024);
  components_.reserve(4096);
  objects_.push_back({});  // index 0 is never used, so Handle{} is always empty
  components_.push_back({});
  scenes_.push_back(std::make_unique<SceneRecord>(SceneRecord{0, "Untitled", -1, "", {}, true}));
  scenes_.push_back(std::make_unique<SceneRecord>(
      SceneRecord{kDontDestroyScene, "DontDestroyOnLoad", -1, "", {}, true}));
  scenes_.push_back(
      std::make_unique<SceneRecord>(SceneRecord{kPrefabScene, "Prefabs", -1, "", {}, true}));
}

World::~World() {
  // Tear down without calling handlers: coroutine frames first, then objects.
  for (auto& s : sequences_) DestroySequenceEntry(*s);
  sequences_.clear();
  invokes_.clear();
  for (auto& slot : objects_) {
    if (slot.object) {
      slot.object->components_.clear();
    }
  }
  objects_.clear();
}

SceneRecord& World::CreateScene(std::string name, int buildIndex, std::string path) {
  scenes_.push_back(std::make_unique<SceneRecord>(
      SceneRecord{nextSceneId_++, std::move(name), buildIndex, std::move(path), {}, true}));
  return *scenes_.back();
}

SceneRecord* World::GetScene(int id) {
  for (auto& s : scenes_)
    if (s->id == id) return s.get();
  return nullptr;
}

const SceneRecord* World::GetScene(int id) const {
  for (auto& s : scenes_)
    if (s->id == id) return s.get();
  return nullptr;
}

std::vector<Transform*>& World::SiblingList(Transform* t) {
  if (t->parent_) return t->parent_->children_;
  SceneRecord* s = GetScene(t->gameObject()->sceneId_);
  if (!s) s = GetScene(activeScene_);
  return s->roots;
}

void World::RemoveFromParentList(GameObject* go) {
  auto& list = SiblingList(go->transform_);
  std::erase(list, go->transform_);
}

void World::RegisterComponent(GameObject* go, Component* c) {
  uint32_t index;
  if (!freeComponents_.empty() && freeComponents_.size() > 64) {
    // Reuse slots only once many are free, so a dead handle's name stays describable a while.
    index = freeComponents_.front();
    freeComponents_.pop_front();
  } else {
    index = static_cast<uint32_t>(components_.size());
    components_.push_back({});
  }
  auto& slot = components_[index];
  slot.component = c;
  c->owner_ = go;
  c->handle_ = {index, slot.generation};
}

GameObject* World::CreateObjectDeferred(std::string name, Transform* parent, bool rect,
                                        int sceneId) {
  uint32_t index;
  if (!freeObjects_.empty() && freeObjects_.size() > 64) {
    index = freeObjects_.front();
    freeObjects_.pop_front();
  } else {
    index = static_cast<uint32_t>(objects_.size());
    objects_.push_back({});
  }
  auto& slot = objects_[index];
  slot.object.reset(new GameObject(this));
  GameObject* go = slot.object.get();
  go->handle_ = {index, slot.generation};
  go->name = std::move(name);
  go->activeInHierarchy_ = false;
  ++liveObjects_;
  std::unique_ptr<Transform> t =
      rect ? std::make_unique<RectTransform>() : std::make_unique<Transform>();
  go->transform_ = t.get();
  RegisterComponent(go, t.get());
  go->components_.push_back(std::move(t));
  if (parent) {
    go->transform_->parent_ = parent;
    parent->children_.push_back(go->transform_);
    go->sceneId_ = parent->gameObject()->sceneId_;
  } else {
    go->sceneId_ = GetScene(sceneId) ? sceneId : activeScene_;
    GetScene(go->sceneId_)->roots.push_back(go->transform_);
  }
  return go;
}

GameObject* World::CreateObject(std::string name, Transform* parent, bool rect) {
  GameObject* go = CreateObjectDeferred(std::move(name), parent, rect, activeScene_);
  PropagateActive(go, false);
  return go;
}

void World::ActivateTree(GameObject* root) {
  PropagateActive(root, false);
}

void World::AttachComponent(GameObject* go, std::unique_ptr<Component> c, bool activate) {
  Component* raw = c.get();
  RegisterComponent(go, raw);
  go->components_.push_back(std::move(c));
  if (activate && go->activeInHierarchy_) {
    SafeCall(raw, "Awake", [raw] { raw->Awake(); });
    raw->awoken_ = true;
    if (raw->enabled_ && go->activeInHierarchy_ && !raw->destroyQueued_) EnableComponent(raw);
  }
}

void World::EnableComponent(Component* c) {
  if (c->enableCalled_) return;
  c->enableCalled_ = true;
  SafeCall(c, "OnEnable", [c] { c->OnEnable(); });
  if (!c->started_ && !c->startQueued_) {
    c->startQueued_ = true;
    pendingStart_.push_back(c->handle_);
  }
}

void World::DisableComponent(Component* c) {
  if (!c->enableCalled_) return;
  c->enableCalled_ = false;
  SafeCall(c, "OnDisable", [c] { c->OnDisable(); });
}

void World::PropagateActive(GameObject* go, bool) {
  const SceneRecord* scene = go->sceneId_ > kPrefabScene ? GetScene(go->sceneId_) : nullptr;
  if (go->sceneId_ == kPrefabScene || (scene && !scene->loaded)) {
    go->activeInHierarchy_ = false;
    return;
  }
  Transform* parent = go->transform_->parent_;
  bool should = go->activeSelf_ && (!parent || parent->gameObject()->activeInHierarchy_);
  if (should == go->activeInHierarchy_) {
    // Children may still differ after a re-parent.
    for (size_t i = 0; i < go->transform_->children_.size(); ++i)
      PropagateActive(go->transform_->children_[i]->gameObject(), false);
    return;
  }
  go->activeInHierarchy_ = should;
  // Copy the list: handlers may add or remove components.
  std::vector<Handle> comps;
  comps.reserve(go->components_.size());
  for (auto& c : go->components_) comps.push_back(c->handle_);
  for (Handle h : comps) {
    Component* c = ResolveComponent(h);
    if (!c || c->destroyQueued_) continue;
    if (go->activeInHierarchy_ != should)
      return;  // a handler flipped it back; that call finished the job
    if (should) {
      if (!c->awoken_) {
        c->awoken_ = true;
        SafeCall(c, "Awake", [c] { c->Awake(); });
      }
      if (c->enabled_ && go->activeInHierarchy_) EnableComponent(c);
    } else {
      DisableComponent(c);
      StopSequencesOf(c);
    }
  }
  std::vector<Handle> kids;
  for (Transform* t : go->transform_->children_) kids.push_back(t->gameObject()->handle_);
  for (Handle h : kids)
    if (GameObject* child = Resolve(h)) PropagateActive(child, false);
}

void World::SafeCall(Component* c, const char* handler, const std::function<void()>& fn) {
  try {
    fn();
  } catch (const std::exception& e) {
    LogError(c->TypeName() + "." + handler + " on '" + c->gameObject()->Path() + "': " + e.what());
  } catch (...) {
    LogError(c->TypeName() + "." + handler + " on '" + c->gameObject()->Path() +
             "': unknown error");
  }
}

void World::DontDestroyOnLoad(GameObject* go) {
  Transform* t = go->transform_;
  if (t->parent_) t = t->root();
  GameObject* root = t->gameObject();
  if (root->sceneId_ == kDontDestroyScene) return;
  // A scene loaded again (the splash) asks its survivors to stay once more: the ones kept
  // from the earlier load stay, and the copies go.
  const SceneRecord* from = GetScene(root->sceneId_);
  std::string origin = (from ? from->path : std::string()) + "\n" + root->name;
  if (from && !from->path.empty()) {
    auto kept = survivorOrigins_.find(origin);
    if (kept != survivorOrigins_.end() && kept->second.sceneId != root->sceneId_) {
      GameObject* earlier = Resolve(kept->second.root);
      if (earlier && !earlier->destroyQueued_ && earlier->sceneId_ == kDontDestroyScene) {
        Destroy(root);
        return;
      }
    }
    survivorOrigins_[origin] = {root->sceneId_, root->handle_};
  }
  RemoveFromParentList(root);
  GetScene(kDontDestroyScene)->roots.push_back(t);
  std::function<void(Transform*)> setScene = [&](Transform* x) {
    x->gameObject()->sceneId_ = kDontDestroyScene;
    for (Transform* c : x->children_) setScene(c);
  };
  setScene(t);
}

void World::Destroy(GameObject* go) {
  if (!go || go->destroyQueued_) return;
  std::function<void(GameObject*)> mark = [&](GameObject* g) {
    g->destroyQueued_ = true;
    for (Transform* c : g->transform_->children_) mark(c->gameObject());
  };
  mark(go);
  destroyObjects_.push_back(go->handle_);
}

void World::Destroy(Component* c) {
  if (!c || c->destroyQueued_) return;
  if (c == c->owner_->transform_) {
    LogError("Cannot destroy the Transform of '" + c->owner_->name +
             "'; destroy the object instead");
    return;
  }
  c->destroyQueued_ = true;
  destroyComponents_.push_back(c->handle_);
}

void World::DestroyComponentNow(Component* c) {
  GameObject* go = c->owner_;
  DisableComponent(c);
  StopSequencesOf(c);
  if (c->awoken_) SafeCall(c, "OnDestroy", [c] { c->OnDestroy(); });
  auto& slot = components_[c->handle_.index];
  slot.lastName = c->TypeName() + " on '" + go->name + "'";
  slot.component = nullptr;
  ++slot.generation;
  freeComponents_.push_back(c->handle_.index);
  auto it = std::find_if(go->components_.begin(), go->components_.end(),
                         [c](auto& p) { return p.get() == c; });
  if (it != go->components_.end()) go->components_.erase(it);
}

void World::DestroyNow(GameObject* go) {
  // Children first, so a parent's OnDestroy sees its children gone.
  while (!go->transform_->children_.empty())
    DestroyNow(go->transform_->children_.back()->gameObject());
  for (WorldModule* m : modules_) m->ObjectDestroyed(go);
  std::vector<Component*> comps;
  for (auto& c : go->components_) comps.push_back(c.get());
  for (Component* c : comps) {
    DisableComponent(c);
    StopSequencesOf(c);
  }
  for (Component* c : comps)
    if (c->awoken_) SafeCall(c, "OnDestroy", [c] { c->OnDestroy(); });
  // Handlers above may have added children or components; sweep again.
  while (!go->transform_->children_.empty())
    DestroyNow(go->transform_->children_.back()->gameObject());
  RemoveFromParentList(go);
  for (auto& c : go->components_) {
    auto& slot = components_[c->handle_.index];
    slot.lastName = c->TypeName() + " on '" + go->name + "'";
    slot.component = nullptr;
    ++slot.generation;
    freeComponents_.push_back(c->handle_.index);
  }
  go->components_.clear();
  auto& slot = objects_[go->handle_.index];
  slot.lastName = go->name;
  ++slot.generation;
  freeObjects_.push_back(go->handle_.index);
  --liveObjects_;
  slot.object.reset();
}

void World::DestroyQueued() {
  // Destroy handlers may queue more; loop until quiet.
  for (int round = 0; round < 16 && (!destroyComponents_.empty() || !destroyObjects_.empty());
       ++round) {
    auto comps = std::move(destroyComponents_);
    destroyComponents_.clear();
    for (Handle h : comps)
      if (Component* c = ResolveComponent(h)) DestroyComponentNow(c);
    auto objs = std::move(destroyObjects_);
    destroyObjects_.clear();
    for (Handle h : objs)
      if (GameObject* go = Resolve(h)) DestroyNow(go);
  }
}

void World::UnloadSceneNow(int id) {
  SceneRecord* s = GetScene(id);
  if (!s) return;
  while (!s->roots.empty()) DestroyNow(s->roots.back()->gameObject());
  if (id >= nextSceneId_ || id > kPrefabScene) {
    std::erase_if(scenes_, [id](auto& p) { return p->id == id; });
    if (activeScene_ == id) activeScene_ = 0;
  }
}

void World::DestroyImmediate(GameObject* go) {
  if (go) DestroyNow(go);
}

void World::RemoveModule(WorldModule* m) {
  std::erase(modules_, m);
}

// ---------------------------------------------------------------- finding

static void Visit(Transform* t, const std::function<void(GameObject*)>& fn, bool includeInactive) {
  GameObject* go = t->gameObject();
  if (!includeInactive && !go->activeInHierarchy()) return;
  fn(go);
  for (size_t i = 0; i < t->children().size(); ++i) Visit(t->children()[i], fn, includeInactive);
}

void World::ForEachObject(const std::function<void(GameObject*)>& fn, bool includeInactive) const {
  for (auto& s : scenes_) {
    if (s->id == kPrefabScene || !s->loaded) continue;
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

GameObject* World::FindByPath(std::string_view path, int sceneId) const {
  const SceneRecord* s = GetScene(sceneId);
  if (!s) return nullptr;
  size_t slash = path.find('/');
  std::string_view first = path.substr(0, slash);
  for (Transform* r : s->roots) {
    if (r->gameObject()->name != first) continue;
    if (slash == std::string_view::npos) return r->gameObject();
    if (Transform* t = r->Find(path.substr(slash + 1))) return t->gameObject();
  }
  return nullptr;
}

GameObject* World::Find(std::string_view nameOrPath) const {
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

// ---------------------------------------------------------------- instantiate

GameObject* World::Instantiate(const GameObject* original, Transform* parent,
                               bool worldPositionStays) {
  return InstantiateImpl(original, parent, worldPositionStays, -1, true);
}

GameObject* World::InstantiateDeferred(const GameObject* original, Transform* parent, int sceneId) {
  return InstantiateImpl(original, parent, false, sceneId, false);
}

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
    dst->activeSelf_ = src->activeSelf_;
    Transform* st = src->transform_;
    Transform* dt = dst->transform_;
    dt->localPosition_ = st->localPosition_;
    dt->localRotation_ = st->localRotation_;
    dt->localEuler_ = st->localEuler_;
    dt->localScale_ = st->localScale_;
    if (rect) {
      dst->rectTransform()->sizeDelta = src->rectTransform()->sizeDelta;
      dst->rectTransform()->pivot = src->rectTransform()->pivot;
    }
    map[src] = dst;
    map[st] = dt;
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
      dc->enabled_ = sc->enabled_;
      Component* raw = dc.get();
      AttachComponent(dst, std::move(dc), false);
      map[sc] = raw;
      copies.emplace_back(raw, sc);
    }
    for (Transform* c : st->children_) copyTree(c->gameObject(), dt, sceneId);
    return dst;
  };
  int sceneId =
      parent ? parent->gameObject()->sceneId_ : (targetScene >= 0 ? targetScene : activeScene_);
  GameObject* copy = copyTree(original, parent, sceneId);
  copy->name = original->name + "(Clone)";
  if (worldPositionStays && parent) {
    Transform* t = copy->transform_;
    t->localPosition_ = parent->InverseTransformPoint(original->transform_->position());
  }
  copy->transform_->Touch();
  // Point references into the original at the copy.
  auto remap = [&](const void* target) -> void* {
    auto it = map.find(target);
    return it == map.end() ? nullptr : it->second;
  };
  for (auto& [dst, src] : copies) {
    const TypeInfo* info = Registry::Get().FindByType(typeid(*src));
    info->RemapRefs(*dst, remap);
  }
  if (activate) PropagateActive(copy, false);
  return copy;
}

// ---------------------------------------------------------------- delayed calls

void World::AddInvoke(Component* owner, std::shared_ptr<InvokeKeyBase> key,
                      std::function<void()> fn, double delay, double repeat) {
  invokes_.push_back(
      {owner->handle_, std::move(key), std::move(fn), clock_.time + std::max(0.0, delay), repeat});
}

void World::CancelInvoke(const Component* owner, const InvokeKeyBase* key) {
  for (auto& e : invokes_)
    if (e.owner == owner->handle_ && (!key || e.key->Equals(*key))) e.cancelled = true;
}

bool World::IsInvoking(const Component* owner, const InvokeKeyBase* key) const {
  for (auto& e : invokes_)
    if (!e.cancelled && e.owner == owner->handle_ && (!key || e.key->Equals(*key))) return true;
  return false;
}

void World::RunInvokes() {
  // Index loop: calls may schedule new calls, which wait at least until the next frame's pass.
  size_t count = invokes_.size();
  for (size_t i = 0; i < count && i < invokes_.size(); ++i) {
    InvokeEntry& e = invokes_[i];
    if (e.cancelled || e.due > clock_.time) continue;
    Component* c = ResolveComponent(e.owner);
    if (!c) {
      e.cancelled = true;
      continue;
    }
    auto fn = e.fn;  // the entry may move if the call schedules more
    if (e.repeat < 0)
      e.cancelled = true;
    else
      e.due = e.repeat > 0 ? e.due + e.repeat : clock_.time + 1e-9;
    SafeCall(c, "Invoke", fn);
  }
  std::erase_if(invokes_, [](const InvokeEntry& e) { return e.cancelled; });
}

// ---------------------------------------------------------------- sequences

void World::DestroySequenceEntry(SequenceEntry& e) {
  while (!e.stack.empty()) {
    e.stack.back().destroy();
    e.stack.pop_back();
  }
}

SequenceId World::StartSequence(Component* owner, Sequence seq) {
  if (!seq.Valid()) return {};
  if (!owner->gameObject()->activeInHierarchy()) {
    LogWarning("Sequence couldn't be started because the game object '" +
               owner->gameObject()->name + "' is inactive");
    return {};
  }
  auto entry = std::make_unique<SequenceEntry>();
  entry->id = nextSequenceId_++;
  entry->owner = owner->handle_;
  entry->stack.push_back(seq.Release());
  SequenceEntry* e = entry.get();
  sequences_.push_back(std::move(entry));
  SequenceId id{e->id};
  Advance(*e);
  return id;
}

void World::StopSequence(const Component* owner, SequenceId id) {
  for (auto& e : sequences_)
    if (e->id == id.value && e->owner == owner->handle_) e->stopped = true;
}

void World::StopSequencesOf(const Component* owner) {
  for (auto& e : sequences_)
    if (e->owner == owner->handle_) e->stopped = true;
}

size_t World::RunningSequences() const {
  size_t n = 0;
  for (auto& e : sequences_)
    if (!e->stopped) ++n;
  return n;
}

void World::PrepareWait(SequenceEntry& e) {
  e.waitFrame = clock_.frameCount;
  switch (e.wait.kind) {
    case SequenceWait::Kind::Seconds:
      e.deadline = clock_.time + e.wait.seconds;
      break;
    case SequenceWait::Kind::RealSeconds:
      e.deadline = clock_.realtimeSinceStartup + e.wait.seconds;
      break;
    default:
      break;
  }
}

// Resumes the innermost coroutine of an entry until it waits or the whole stack ends.
void World::Advance(SequenceEntry& e) {
  Component* owner = ResolveComponent(e.owner);
  e.running = true;
  while (!e.stack.empty() && !e.stopped) {
    auto h = e.stack.back();
    h.promise().wait = {};
    h.resume();
    if (h.promise().error) {
      std::exception_ptr err = h.promise().error;
      try {
        std::rethrow_exception(err);
      } catch (const std::exception& ex) {
        if (owner)
          LogError(owner->TypeName() + " sequence on '" + owner->gameObject()->Path() +
                   "': " + ex.what());
      } catch (...) {
        if (owner)
          LogError(owner->TypeName() + " sequence on '" + owner->gameObject()->Path() +
                   "': unknown error");
      }
      e.stopped = true;
      break;
    }
    if (h.done()) {
      h.destroy();
      e.stack.pop_back();
      continue;  // the awaiting parent goes on at once
    }
    SequenceWait& w = h.promise().wait;
    if (w.kind == SequenceWait::Kind::Child) {
      e.stack.push_back(
          std::coroutine_handle<Sequence::promise_type>::from_address(w.child.address()));
      w.child = {};
      continue;
    }
    e.wait = std::move(w);
    PrepareWait(e);
    break;
  }
  e.running = false;
  if (e.stack.empty()) e.stopped = true;
}

void World::ResumeSequences(bool endOfFrame) {
  size_t count = sequences_.size();
  for (size_t i = 0; i < count && i < sequences_.size(); ++i) {
    SequenceEntry& e = *sequences_[i];
    if (e.stopped || e.running) continue;
    Component* owner = ResolveComponent(e.owner);
    if (!owner) {
      e.stopped = true;
      continue;
    }
    bool ready = false;
    switch (e.wait.kind) {
      case SequenceWait::Kind::EndOfFrame:
        ready = endOfFrame;
        break;
      case SequenceWait::Kind::NextFrame:
        ready = !endOfFrame && clock_.frameCount > e.waitFrame;
        break;
      case SequenceWait::Kind::Seconds:
        ready = !endOfFrame && clock_.frameCount > e.waitFrame && clock_.time >= e.deadline - 1e-9;
        break;
      case SequenceWait::Kind::RealSeconds:
        ready = !endOfFrame && clock_.frameCount > e.waitFrame &&
                clock_.realtimeSinceStartup >= e.deadline - 1e-9;
        break;
      case SequenceWait::Kind::Until:
        if (!endOfFrame) {
          try {
            ready = e.wait.until && e.wait.until();
          } catch (const std::exception& ex) {
            LogError(owner->TypeName() + " sequence on '" + owner->gameObject()->Path() +
                     "': " + ex.what());
            e.stopped = true;
          }
        }
        break;
      default:
        ready = !endOfFrame;
        break;
    }
    if (ready && !e.stopped) Advance(e);
  }
  // Frames of stopped sequences are freed here, never while one is running.
  for (auto& e : sequences_)
    if (e->stopped && !e->running) DestroySequenceEntry(*e);
  std::erase_if(sequences_, [](auto& e) { return e->stopped && !e->running; });
}

// ---------------------------------------------------------------- frame

void World::RunPendingStarts() {
  while (!pendingStart_.empty()) {
    auto batch = std::move(pendingStart_);
    pendingStart_.clear();
    for (Handle h : batch) {
      Component* c = ResolveComponent(h);
      if (!c) continue;
      c->startQueued_ = false;
      if (c->started_ || c->destroyQueued_) continue;
      if (!c->isActiveAndEnabled()) continue;  // queued again when next enabled
      c->started_ = true;
      SafeCall(c, "Start", [c] { c->Start(); });
    }
  }
}

void World::Step(double realDelta) {
  Clock& t = clock_;
  ++t.frameCount;
  float unscaled = static_cast<float>(realDelta);
  float scaledRaw = std::min(unscaled, t.maximumDeltaTime) * t.timeScale;
  t.unscaledDeltaTime = unscaled;
  t.unscaledTime += unscaled;
  t.realtimeSinceStartup += unscaled;
  t.deltaTime = scaledRaw;
  t.time += scaledRaw;

  for (WorldModule* m : modules_) m->BeginFrame();
  RunPendingStarts();

  // Fixed steps for the game time this frame added.
  fixedAccumulator_ += scaledRaw;
  int steps = 0;
  while (fixedAccumulator_ >= t.fixedDeltaTime - 1e-7 && steps < t.maxFixedStepsPerFrame) {
    fixedAccumulator_ -= t.fixedDeltaTime;
    ++steps;
    t.inFixedStep = true;
    t.fixedTime += t.fixedDeltaTime;
    float saved = t.deltaTime;
    t.deltaTime = t.fixedDeltaTime;
    for (size_t i = 1; i < components_.size(); ++i) {
      Component* c = components_[i].component;
      if (c && c->started_ && c->enableCalled_ && !c->destroyQueued_)
        SafeCall(c, "FixedUpdate", [c] { c->FixedUpdate(); });
    }
    for (WorldModule* m : modules_) m->FixedStep(t.fixedDeltaTime);
    t.deltaTime = saved;
    t.inFixedStep = false;
  }
  if (steps == t.maxFixedStepsPerFrame)
    fixedAccumulator_ = std::min<double>(fixedAccumulator_, t.fixedDeltaTime);

  RunPendingStarts();
  for (size_t i = 1; i < components_.size(); ++i) {
    Component* c = components_[i].component;
    if (c && c->started_ && c->enableCalled_ && !c->destroyQueued_)
      SafeCall(c, "Update", [c] { c->Update(); });
  }
  RunInvokes();
  for (WorldModule* m : modules_) m->AfterUpdate();
  ResumeSequences(false);
  for (WorldModule* m : modules_) m->AfterSequences();
  for (size_t i = 1; i < components_.size(); ++i) {
    Component* c = components_[i].component;
    if (c && c->started_ && c->enableCalled_ && !c->destroyQueued_)
      SafeCall(c, "LateUpdate", [c] { c->LateUpdate(); });
  }
  for (WorldModule* m : modules_) m->AfterLateUpdate();
  for (WorldModule* m : modules_) m->Render();
  ResumeSequences(true);
  DestroyQueued();
  auto jobs = std::move(endOfFrameJobs_);
  endOfFrameJobs_.clear();
  // A job that throws (a scene file that fails in a way its loader did not catch) must not
  // end the frame, nor the jobs queued after it.
  for (auto& job : jobs) {
    try {
      job();
    } catch (const std::exception& e) {
      LogError(std::string("End-of-frame job: ") + e.what());
    } catch (...) {
      LogError("End-of-frame job: unknown error");
    }
  }
}

}  // namespace hv
