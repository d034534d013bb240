#pragma once
// The world: owns every object and component, the clock, the random
// generator, delayed calls and sequences, and runs the frame.

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/SlotTable.h"

namespace hv {

/// A subsystem that takes part in the frame (physics, tweens, input, UI, audio...).
class WorldModule {
 public:
  virtual ~WorldModule() = default;
  /// Before the fixed steps (input sampling).
  virtual void BeginFrame() {}
  /// One physics step, after FixedUpdate; deliver contacts here.
  virtual void FixedStep(float /*dt*/) {}
  /// After Update and the delayed calls (pointer events, UI).
  virtual void AfterUpdate() {}
  /// After the sequences have been resumed (tweens).
  virtual void AfterSequences() {}
  /// After LateUpdate (main-thread queue, animation, audio bookkeeping).
  virtual void AfterLateUpdate() {}
  /// Drawing.
  virtual void Render() {}
  /// An object is about to be destroyed for good.
  virtual void ObjectDestroyed(GameObject* /*go*/) {}
};

/// A loaded scene: its roots in sibling order.
struct SceneRecord {
  int id = 0;
  std::string name;
  int buildIndex = -1;
  std::string path;
  std::vector<Transform*> roots;
  /// False while a loader is still building the scene: its objects are not found yet.
  bool loaded = true;
};

/// The running world.
class World {
 public:
  /// Scene ids that always exist.
  static constexpr int kDontDestroyScene = 1;
  static constexpr int kPrefabScene = 2;

  World();
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  Clock& time() { return clock_; }
  const Clock& time() const { return clock_; }
  Random& random() { return random_; }

  // ---- objects ----
  /// Creates an active object at the root of the active scene (or under parent).
  GameObject* CreateObject(std::string name, Transform* parent = nullptr, bool rect = false);
  /// Creates an object without running Awake / OnEnable (scene loading activates later).
  GameObject* CreateObjectDeferred(std::string name, Transform* parent, bool rect, int sceneId);
  /// Copies an object with its children and components; references into the
  /// template are pointed at the copy. The copy is named "Name(Clone)".
  GameObject* Instantiate(const GameObject* original, Transform* parent = nullptr,
                          bool worldPositionStays = false);
  /// Instantiate without Awake / OnEnable, into the given scene when there is no parent.
  GameObject* InstantiateDeferred(const GameObject* original, Transform* parent, int sceneId);
  /// Destroys an object (and its children) at the end of the frame.
  void Destroy(GameObject* go);
  /// Removes a component at the end of the frame.
  void Destroy(Component* c);
  /// Destroys an object and its children now (loaders discarding what they built; not for game
  /// code).
  void DestroyImmediate(GameObject* go);
  /// Keeps a root object alive across scene loads. A root of a scene file loaded again whose
  /// namesake from an earlier load of that file survives already is destroyed instead.
  void DontDestroyOnLoad(GameObject* go);
  /// Runs Awake / OnEnable on an object tree created deferred.
  void ActivateTree(GameObject* root);

  /// First active object with this name (or "/"-path) in any loaded scene.
  GameObject* Find(std::string_view nameOrPath) const;
  /// Object by path from a root of the given scene, active or not.
  GameObject* FindByPath(std::string_view path, int sceneId) const;
  /// The object a path names at run time (scripts, animation events, converted arguments): a
  /// path from a scene root, in the active scene first, then in the other loaded scenes (the
  /// surviving objects' included) in load order; active or not. Prefabs are never found.
  GameObject* FindNamed(std::string_view path) const;
  GameObject* FindWithTag(std::string_view tag) const;
  std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag) const;
  template <class T>
  T* FindObjectOfType(bool includeInactive = false) const;
  template <class T>
  std::vector<T*> FindObjectsOfType(bool includeInactive = false) const;
  /// Every root of the loaded scenes (not prefabs), scene by scene.
  std::vector<GameObject*> Roots() const;
  /// Visits every object of the loaded scenes depth-first in sibling order.
  void ForEachObject(const std::function<void(GameObject*)>& fn, bool includeInactive = true) const;
  size_t ObjectCount() const { return liveObjects_; }

  // ---- scenes ----
  SceneRecord& CreateScene(std::string name, int buildIndex, std::string path);
  SceneRecord* GetScene(int id);
  const SceneRecord* GetScene(int id) const;
  int activeSceneId() const { return activeScene_; }
  void SetActiveScene(int id) { activeScene_ = id; }
  /// Destroys every object of a scene now (used between frames by the scene manager).
  void UnloadSceneNow(int id);
  const std::vector<std::unique_ptr<SceneRecord>>& scenes() const { return scenes_; }

  // ---- frame ----
  /// Runs one frame of the given real duration.
  void Step(double realDelta);
  /// Runs work at the end of the frame, after destruction (scene switches).
  void AtEndOfFrame(std::function<void()> fn) { endOfFrameJobs_.push_back(std::move(fn)); }
  void AddModule(WorldModule* m) { modules_.push_back(m); }
  /// Makes a module reachable by type (World::Get<PhysicsWorld>() and the like).
  template <class T>
  void Provide(T* service) {
    services_[std::type_index(typeid(T))] = service;
  }
  template <class T>
  T* Get() const {
    auto it = services_.find(std::type_index(typeid(T)));
    return it == services_.end() ? nullptr : static_cast<T*>(it->second);
  }
  void RemoveModule(WorldModule* m);
  /// Runs fn inside the catch-all that every handler call gets.
  void SafeCall(Component* c, const char* handler, const std::function<void()>& fn);

  // ---- delayed calls ----
  struct InvokeKeyBase {
    virtual ~InvokeKeyBase() = default;
    virtual bool Equals(const InvokeKeyBase& o) const = 0;
  };
  void AddInvoke(Component* owner, std::shared_ptr<InvokeKeyBase> key, std::function<void()> fn,
                 double delay, double repeat);
  void CancelInvoke(const Component* owner, const InvokeKeyBase* key);  // key nullptr = all
  bool IsInvoking(const Component* owner, const InvokeKeyBase* key) const;

  // ---- sequences ----
  SequenceId StartSequence(Component* owner, Sequence seq);
  void StopSequence(const Component* owner, SequenceId id);
  void StopSequencesOf(const Component* owner);
  size_t RunningSequences() const;

  // ---- handles ----
  GameObject* Resolve(Handle h) const;
  Component* ResolveComponent(Handle h) const;
  /// Name recorded for a destroyed handle, for error messages.
  std::string DescribeDead(Handle h, bool isObject) const;

 private:
  friend class GameObject;
  friend class Component;
  friend class Transform;

  struct InvokeEntry {
    Handle owner;
    std::shared_ptr<InvokeKeyBase> key;
    std::function<void()> fn;
    double due;
    double repeat;  // < 0: once
    bool cancelled = false;
  };
  struct SequenceEntry {
    uint64_t id;
    Handle owner;
    std::vector<std::coroutine_handle<Sequence::promise_type>> stack;
    double deadline = 0;
    long waitFrame = 0;
    bool running = false;
    bool stopped = false;
    SequenceWait wait;
  };

  void RegisterComponent(GameObject* go, Component* c);
  /// Calls one per-frame handler on every component of its list, in creation order.
  void RunFrameCalls(std::vector<Handle>& list, uint8_t call, const char* handler,
                     void (Component::*fn)());
  void FreeComponentSlot(Component* c);
  void AttachComponent(GameObject* go, std::unique_ptr<Component> c, bool activate);
  void PropagateActive(GameObject* go, bool deferredOnly);
  void EnableComponent(Component* c);
  void DisableComponent(Component* c);
  void RunPendingStarts();
  void RunInvokes();
  void ResumeSequences(bool endOfFrame);
  void Advance(SequenceEntry& e);
  void PrepareWait(SequenceEntry& e);
  void DestroyQueued();
  void DestroyNow(GameObject* go);
  void DestroyComponentNow(Component* c);
  void RemoveFromParentList(GameObject* go);
  std::vector<Transform*>& SiblingList(Transform* t);
  void DestroySequenceEntry(SequenceEntry& e);
  GameObject* InstantiateImpl(const GameObject* original, Transform* parent,
                              bool worldPositionStays, int sceneId, bool activate);

  Clock clock_;
  Random random_;
  double fixedAccumulator_ = 0;
  SlotTable<std::unique_ptr<GameObject>> objects_;
  SlotTable<Component*> components_;
  // Components that may have Update / FixedUpdate / LateUpdate, in creation order. A component
  // joins at creation; dead ones and those found not to override the handler are swept out.
  std::vector<Handle> updateList_;
  std::vector<Handle> fixedUpdateList_;
  std::vector<Handle> lateUpdateList_;
  size_t staleInLists_ = 0;    // dead handles the lists still hold
  int runningFrameCalls_ = 0;  // lists are being walked: no compaction now
  size_t liveObjects_ = 0;
  std::vector<std::unique_ptr<SceneRecord>> scenes_;
  int activeScene_ = 0;
  int nextSceneId_ = 3;
  std::vector<Handle> pendingStart_;
  std::vector<Handle> destroyObjects_;
  std::vector<Handle> destroyComponents_;
  std::vector<std::function<void()>> endOfFrameJobs_;
  std::vector<WorldModule*> modules_;
  std::unordered_map<std::type_index, void*> services_;
  struct Survivor {
    int sceneId;  // the load it came from
    Handle root;
  };
  // Survivors by scene file and root name, so a file loaded again keeps them once.
  std::map<std::string, Survivor> survivorOrigins_;
  std::vector<InvokeEntry> invokes_;
  std::vector<std::unique_ptr<SequenceEntry>> sequences_;
  uint64_t nextSequenceId_ = 1;
};

// ---- templates ----

template <class T>
T* World::FindObjectOfType(bool includeInactive) const {
  T* found = nullptr;
  ForEachObject(
      [&](GameObject* go) {
        if (found) return;
        if (auto* c = go->GetComponent<T>()) found = c;
      },
      includeInactive);
  return found;
}

template <class T>
std::vector<T*> World::FindObjectsOfType(bool includeInactive) const {
  std::vector<T*> out;
  ForEachObject(
      [&](GameObject* go) {
        for (auto* c : go->GetComponents<T>()) out.push_back(c);
      },
      includeInactive);
  return out;
}

namespace detail {
template <class T>
struct InvokeKey : World::InvokeKeyBase {
  void (T::*op)();
  explicit InvokeKey(void (T::*o)()) : op(o) {}
  bool Equals(const InvokeKeyBase& o) const override {
    auto* k = dynamic_cast<const InvokeKey*>(&o);
    return k && k->op == op;
  }
};
}  // namespace detail

template <class T>
void Component::Invoke(void (T::*op)(), double seconds) {
  T* self = static_cast<T*>(this);
  world().AddInvoke(
      this, std::make_shared<detail::InvokeKey<T>>(op), [self, op] { (self->*op)(); }, seconds, -1);
}

template <class T>
void Component::InvokeRepeating(void (T::*op)(), double seconds, double repeatRate) {
  T* self = static_cast<T*>(this);
  world().AddInvoke(
      this, std::make_shared<detail::InvokeKey<T>>(op), [self, op] { (self->*op)(); }, seconds,
      repeatRate < 0 ? 0 : repeatRate);
}

template <class T>
void Component::CancelInvoke(void (T::*op)()) {
  detail::InvokeKey<T> key(op);
  world().CancelInvoke(this, &key);
}

template <class T>
bool Component::IsInvoking(void (T::*op)()) const {
  detail::InvokeKey<T> key(op);
  return world().IsInvoking(this, &key);
}

}  // namespace hv
