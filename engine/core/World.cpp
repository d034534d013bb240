// The world: slot tables, scenes, activation, destruction and the frame (finding objects is in
// WorldFind.cpp).

#include "engine/core/World.h"

#include <algorithm>

#include "engine/core/Log.h"

namespace hv {

// ---------------------------------------------------------------- world

World::World() {
  // These three scenes exist for the whole life of the world: the default one with id 0, the one
  // for survivors of scene changes and the one for prefabs. UnloadSceneNow relies on id 0 as its
  // fallback.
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
  // All components go before the first object is deleted, so every GameObject still exists while
  // component destructors run.
  for (auto& slot : objects_.slots())
    if (slot.value) slot.value->components_.clear();
  objects_.slots().clear();
}

SceneRecord& World::CreateScene(std::string name, int buildIndex, std::string path) {
  // Records are held by pointer, so the returned reference stays valid when more scenes are added.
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
  // This returns the live list, which callers edit in place. It is picked by the current parent
  // and scene, so ask for it before changing either one.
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
  c->owner_ = go;
  c->handle_ = components_.Add(c);
  // The frame lists are filled from frameCalls_ at this moment, so the bits must be set before
  // registration. They hold handles, which resolve to null once the component is gone.
  if (c->frameCalls_ & Component::kCallsUpdate) updateList_.push_back(c->handle_);
  if (c->frameCalls_ & Component::kCallsFixedUpdate) fixedUpdateList_.push_back(c->handle_);
  if (c->frameCalls_ & Component::kCallsLateUpdate) lateUpdateList_.push_back(c->handle_);
}

void World::FreeComponentSlot(Component* c) {
  // The stored description uses the owner's name, so the owner must still be alive here.
  components_.Free(c->handle_.index, c->TypeName() + " on '" + c->owner_->name + "'");
  // The frame lists drop the dead handle on their next pass; a world that loads and unloads
  // without running frames compacts them here once they are mostly dead.
  if (!c->frameCalls_) return;
  // Compacting waits for 1024 dead entries that also make up half of updateList_: with 4000
  // entries it starts at 2000. It is held off while frame calls run, because their index loop
  // would skip entries if the list shrank under it.
  if (++staleInLists_ < 1024 || staleInLists_ * 2 < updateList_.size() || runningFrameCalls_)
    return;
  for (auto* list : {&updateList_, &fixedUpdateList_, &lateUpdateList_})
    std::erase_if(*list, [this](Handle h) { return !ResolveComponent(h); });
  staleInLists_ = 0;
}

GameObject* World::CreateObjectDeferred(std::string name, Transform* parent, bool rect,
                                        int sceneId) {
  GameObject* go = new GameObject(this);
  go->handle_ = objects_.Add(std::unique_ptr<GameObject>(go));
  go->name = std::move(name);
  // Starting inactive lets PropagateActive see a change later and wake the components. Until then
  // a tree can be built without any handler running.
  go->activeInHierarchy_ = false;
  ++liveObjects_;
  std::unique_ptr<Transform> t =
      rect ? std::make_unique<RectTransform>() : std::make_unique<Transform>();
  go->transform_ = t.get();
  // This must precede RegisterComponent, which reads these bits.
  t->frameCalls_ = 0;  // transforms have no per-frame handlers
  RegisterComponent(go, t.get());
  go->components_.push_back(std::move(t));
  if (parent) {
    // Linked by hand because SetParent would also propagate activation, which is deferred here.
    // With a parent, the sceneId argument is ignored in favour of the parent's scene.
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
  // On an inactive object nothing runs yet; PropagateActive calls Awake when the object first
  // becomes active.
  if (activate && go->activeInHierarchy_) {
    SafeCall(raw, "Awake", [raw] { raw->Awake(); });
    raw->awoken_ = true;
    // Checked again because Awake may have disabled the component, deactivated the object or
    // queued the component for destruction.
    if (raw->enabled_ && go->activeInHierarchy_ && !raw->destroyQueued_) EnableComponent(raw);
  }
}

void World::EnableComponent(Component* c) {
  if (c->enableCalled_) return;
  // Set before the handler, so a nested enable returns at once and OnEnable and OnDisable strictly
  // alternate.
  c->enableCalled_ = true;
  SafeCall(c, "OnEnable", [c] { c->OnEnable(); });
  // Start is only queued, and at most once: a component switched off and on again before its Start
  // isn't added twice, and a started one isn't added again.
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
  // Objects among the prefabs or in a scene that isn't loaded are held inactive, and no handler
  // runs for them.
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
  // Set before the handlers, so they see the new state and the loop below can notice when one of
  // them flips it back.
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
      // Awake runs once in a component's life, even if the component is disabled; OnEnable needs
      // it enabled too.
      if (!c->awoken_) {
        c->awoken_ = true;
        SafeCall(c, "Awake", [c] { c->Awake(); });
      }
      if (c->enabled_ && go->activeInHierarchy_) EnableComponent(c);
    } else {
      // DisableComponent alone leaves sequences running; it is the deactivation of the object that
      // ends them. Delayed calls are not touched.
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
  // An exception from a handler is logged and goes no further, so one failing component doesn't
  // keep the others from running.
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
    // The scene id check tells loads apart: two roots of the same name from one load both stay,
    // while a copy from a later load gives way to the survivor. If the earlier root is gone or
    // about to go, the new one takes over its record.
    if (kept != survivorOrigins_.end() && kept->second.sceneId != root->sceneId_) {
      GameObject* earlier = Resolve(kept->second.root);
      if (earlier && !earlier->destroyQueued_ && earlier->sceneId_ == kDontDestroyScene) {
        Destroy(root);
        return;
      }
    }
    survivorOrigins_[origin] = {root->sceneId_, root->handle_};
  }
  // The list is found through sceneId_, so the root is removed before its scene changes.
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
    // The whole subtree is marked at once, but just the top object is queued, since DestroyNow
    // takes the children along.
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
  // OnDestroy is the counterpart of Awake, so a component that never woke doesn't get it.
  if (c->awoken_) SafeCall(c, "OnDestroy", [c] { c->OnDestroy(); });
  FreeComponentSlot(c);
  auto it = std::find_if(go->components_.begin(), go->components_.end(),
                         [c](auto& p) { return p.get() == c; });
  if (it != go->components_.end()) go->components_.erase(it);
}

void World::DestroyNow(GameObject* go) {
  // Children first, so a parent's OnDestroy sees its children gone.
  while (!go->transform_->children_.empty())
    DestroyNow(go->transform_->children_.back()->gameObject());
  // The modules hear of it while the object still has its components and name.
  for (WorldModule* m : modules_) m->ObjectDestroyed(go);
  std::vector<Component*> comps;
  for (auto& c : go->components_) comps.push_back(c.get());
  // Every component is disabled before the first OnDestroy runs, so no OnDestroy meets a sibling
  // that is still enabled.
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
  // Slots are freed before the components are deleted, so handles to them already read as empty
  // while their destructors run.
  for (auto& c : go->components_) FreeComponentSlot(c.get());
  go->components_.clear();
  --liveObjects_;
  objects_.Free(go->handle_.index, go->name);  // deletes the object
}

void World::DestroyQueued() {
  // Destroy handlers may queue more; loop until quiet.
  for (int round = 0; round < 16 && (!destroyComponents_.empty() || !destroyObjects_.empty());
       ++round) {
    // Each queue is moved out first, so handlers can queue into a fresh one for the next round.
    // What is left after 16 rounds stays queued for the next call.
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
  // A created scene loses its record, while the built-in ones are emptied but kept. If the
  // unloaded scene was active, scene 0 takes its place.
  if (id >= nextSceneId_ || id > kPrefabScene) {
    std::erase_if(scenes_, [id](auto& p) { return p->id == id; });
    if (activeScene_ == id) activeScene_ = 0;
  }
}

void World::DestroyImmediate(GameObject* go) {
  // Unlike Destroy, the object is deleted before this returns, so pointers to it and its children
  // are dead afterwards.
  if (go) DestroyNow(go);
}

void World::RemoveModule(WorldModule* m) {
  std::erase(modules_, m);
}

// ---------------------------------------------------------------- frame

void World::RunPendingStarts() {
  // The outer loop goes on until the queue is empty, so components enabled by a Start handler get
  // their own Start in the same call.
  while (!pendingStart_.empty()) {
    auto batch = std::move(pendingStart_);
    pendingStart_.clear();
    for (Handle h : batch) {
      Component* c = ResolveComponent(h);
      if (!c) continue;
      // Cleared before the checks below, so a component skipped for being inactive can be queued
      // again by EnableComponent.
      c->startQueued_ = false;
      if (c->started_ || c->destroyQueued_) continue;
      if (!c->isActiveAndEnabled()) continue;  // queued again when next enabled
      c->started_ = true;
      SafeCall(c, "Start", [c] { c->Start(); });
    }
  }
}

void World::RunFrameCalls(std::vector<Handle>& list, uint8_t call, const char* handler,
                          void (Component::*fn)()) {
  bool sweep = false;
  ++runningFrameCalls_;
  // Index loop: components created by a handler join the end (and wait for their Start).
  for (size_t i = 0; i < list.size(); ++i) {
    Handle h = list[i];
    Component* c = ResolveComponent(h);
    if (!c) {
      sweep = true;
      continue;
    }
    if (!c->started_ || !c->enableCalled_ || c->destroyQueued_) continue;
    SafeCall(c, handler, [c, fn] { (c->*fn)(); });
    // The handler may have destroyed its own component, so the handle is resolved again instead of
    // using c. A component whose bit for this call is gone is dropped from the list too.
    if (Component* after = ResolveComponent(h); !after || !(after->frameCalls_ & call))
      sweep = true;
  }
  --runningFrameCalls_;
  if (sweep) {
    std::erase_if(list, [&](Handle h) {
      Component* c = ResolveComponent(h);
      return !c || !(c->frameCalls_ & call);
    });
    if (&list == &updateList_) staleInLists_ = 0;  // the others sweep on their own passes
  }
}

void World::Step(double realDelta) {
  Clock& t = clock_;
  ++t.frameCount;
  float unscaled = static_cast<float>(realDelta);
  // The cap applies before the time scale: a delta of 0.5 with a maximum of 0.1 and a scale of 2
  // gives 0.2. The unscaled times take the full 0.5.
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
  // The remainder carries over: with steps of 0.02, a frame of 0.05 runs two and leaves 0.01. The
  // tolerance keeps rounding from pushing a due step into the next frame.
  while (fixedAccumulator_ >= t.fixedDeltaTime - 1e-7 && steps < t.maxFixedStepsPerFrame) {
    fixedAccumulator_ -= t.fixedDeltaTime;
    ++steps;
    t.inFixedStep = true;
    t.fixedTime += t.fixedDeltaTime;
    float saved = t.deltaTime;
    // Handlers that read deltaTime see the step length during a fixed step; the frame's value is
    // put back afterwards.
    t.deltaTime = t.fixedDeltaTime;
    RunFrameCalls(fixedUpdateList_, Component::kCallsFixedUpdate, "FixedUpdate",
                  &Component::FixedUpdate);
    for (WorldModule* m : modules_) m->FixedStep(t.fixedDeltaTime);
    t.deltaTime = saved;
    t.inFixedStep = false;
  }
  // After a frame that hits the limit, at most one step of backlog is kept, so a slow spell
  // doesn't cause a long run of catch-up steps.
  if (steps == t.maxFixedStepsPerFrame)
    fixedAccumulator_ = std::min<double>(fixedAccumulator_, t.fixedDeltaTime);

  // Run again so that components created during the fixed steps get their Start before this
  // frame's Update.
  RunPendingStarts();
  RunFrameCalls(updateList_, Component::kCallsUpdate, "Update", &Component::Update);
  RunInvokes();
  for (WorldModule* m : modules_) m->AfterUpdate();
  ResumeSequences(false);
  for (WorldModule* m : modules_) m->AfterSequences();
  RunFrameCalls(lateUpdateList_, Component::kCallsLateUpdate, "LateUpdate", &Component::LateUpdate);
  for (WorldModule* m : modules_) m->AfterLateUpdate();
  for (WorldModule* m : modules_) m->Render();
  ResumeSequences(true);
  // Queued objects are destroyed after rendering and the end-of-frame waits, so they are still
  // there for the rest of the frame in which Destroy was called.
  DestroyQueued();
  // The list is moved out first, so a job queued by a job runs at the end of the next frame.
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
