/*
 * Turns a scene name, build index or file path into a Request and swaps the world's scenes for it.
 * Plain loads collect in queue_ and background loads sit in async_; both are driven by Tick, which
 * an end-of-frame callback runs, with tickQueued_ recording that one is already booked. Switch
 * does the swap for Tick and for LoadNow, which skips the wait: it builds the new scene first and
 * unloads the old ones only when that worked. End-of-frame callbacks hold a weak reference to
 * alive_, so one that runs after the manager is gone does nothing.
 */
#include "engine/scene/SceneManager.h"

#include <charconv>

#include <algorithm>

#include "engine/core/Assets.h"
#include "engine/core/Log.h"

namespace hv {

// ---------------------------------------------------------------- build order

LoadErrors BuildOrder::Load(const std::filesystem::path& file) {
  entries_.clear();
  json doc;
  const std::string label = "build.json";
  if (LoadErrors errors = SceneLoader::ReadJson(file, label, doc); !errors.ok()) return errors;
  if (!doc.is_object() || !doc.contains("scenes") || !doc["scenes"].is_array())
    return label + ": expected {\"scenes\": [{\"name\": NAME, \"file\": FILE}, ...]}";
  LoadErrors errors;
  for (const json& e : doc["scenes"]) {
    std::string where = label + ": scenes[" + std::to_string(entries_.size()) + "]";
    if (!e.is_object() || !e.contains("name") || !e["name"].is_string() || !e.contains("file") ||
        !e["file"].is_string()) {
      errors.Add(where + ": needs a name and a file");
      // A bad entry still takes a slot, so an entry's index stays equal to its position in the
      // file: with scenes[1] broken, scenes[2] still gets index 2.
      entries_.push_back({static_cast<int>(entries_.size()), "", ""});
      continue;
    }
    BuildEntry entry{static_cast<int>(entries_.size()), e["name"].get<std::string>(),
                     e["file"].get<std::string>()};
    // Checked before the push, so an entry cannot match itself. A repeated name is reported but
    // kept, and ByName goes on returning the first one.
    if (ByName(entry.name)) errors.Add(where + ": scene name '" + entry.name + "' used twice");
    entries_.push_back(std::move(entry));
  }
  return errors;
}

// A name that is already listed keeps its present entry and the newcomer is skipped. The rest are
// renumbered to follow on: added to three entries, the first new one gets index 3, whatever it had
// in its own file.
void BuildOrder::Append(const BuildOrder& more) {
  for (const BuildEntry& e : more.entries_) {
    if (ByName(e.name)) continue;
    BuildEntry copy = e;
    copy.index = static_cast<int>(entries_.size());
    entries_.push_back(std::move(copy));
  }
}

// The pointer leads into entries_, so it is good only until the order is loaded again or appended
// to.
const BuildEntry* BuildOrder::ByName(std::string_view name) const {
  for (const auto& e : entries_)
    if (e.name == name) return &e;
  return nullptr;
}

const BuildEntry* BuildOrder::ByIndex(int index) const {
  if (index < 0 || index >= static_cast<int>(entries_.size())) return nullptr;
  return &entries_[static_cast<size_t>(index)];
}

// ---------------------------------------------------------------- manager

struct SceneManager::AsyncLoad {
  Request request;
  std::shared_ptr<AsyncOperation> op;
  // Filled by the worker thread. Its get() may be called once only, after which doc holds the
  // result and ready is set.
  std::future<std::pair<json, LoadErrors>> parsed;
  bool ready = false;
  json doc;
};

SceneManager::SceneManager(World& world, std::filesystem::path assetSource)
    : world_(world),
      assetSource_(std::move(assetSource)),
      prefabs_(world, assetSource_ / "prefabs"),
      alive_(std::make_shared<bool>(true)) {
  // Without a build.json the order stays empty, and scenes can then be loaded by file path only.
  std::filesystem::path build = assetSource_ / "build.json";
  if (std::filesystem::exists(build)) {
    // Errors here are logged but not fatal: entries that were read correctly remain usable.
    for (const std::string& e : buildOrder_.Load(build)) LogError(e);
  }
#ifdef HV_DEV_SCREENS
  // A developer build also lists the developer screens (assets/dev/build.json).
  std::filesystem::path dev = assetSource_ / "dev" / "build.json";
  if (std::filesystem::exists(dev)) {
    BuildOrder more;
    LoadErrors errors = more.Load(dev);
    // The developer list is all or nothing: a single error keeps all of it out of the build order.
    if (errors.ok())
      buildOrder_.Append(more);
    else
      for (const std::string& e : errors) LogError(e);
  }
#endif
}

SceneManager::~SceneManager() {
  *alive_ = false;
  if (async_ && async_->parsed.valid()) async_->parsed.wait();
}

// An index of 0 or more decides alone and name is ignored; -1 means look up by name. A build order
// name is tried before a file path, and the path must be longer than the bare ".json". A scene
// found by path gets build index -1, which Switch later uses to tell it from a listed one.
std::optional<SceneManager::Request> SceneManager::Resolve(const std::string& name, int index,
                                                           LoadErrors& errors) {
  const BuildEntry* entry = index >= 0 ? buildOrder_.ByIndex(index) : buildOrder_.ByName(name);
  if (entry) {
    return Request{entry->name, entry->index, assetSource_ / entry->file, entry->file};
  }
  // Not in the build order: a scene file by path.
  if (index < 0 && name.size() > 5 && name.ends_with(".json") && std::filesystem::exists(name)) {
    std::filesystem::path file = name;
    return Request{file.stem().string(), -1, file, file.filename().string()};
  }
  if (index >= 0)
    errors.Add("Scene with build index " + std::to_string(index) + " is not in the build order");
  else
    errors.Add("Scene '" + name + "' is not in the build order");
  return std::nullopt;
}

// True means only that the scene was found and queued. Errors in its data show up at the end of
// the frame, through lastErrors().
bool SceneManager::LoadScene(const std::string& name) {
  LoadErrors errors;
  auto r = Resolve(name, -1, errors);
  if (!r) {
    Fail(errors);
    return false;
  }
  Queue(*r);
  return true;
}

bool SceneManager::LoadScene(int buildIndex) {
  LoadErrors errors;
  auto r = Resolve("", buildIndex, errors);
  if (!r) {
    Fail(errors);
    return false;
  }
  Queue(*r);
  return true;
}

bool SceneManager::LoadSceneFile(const std::filesystem::path& file) {
  return LoadScene(file.string());
}

void SceneManager::Queue(Request r) {
  queue_.push_back(std::move(r));
  // Several loads in one frame share one callback, and Tick picks the last of them.
  if (tickQueued_) return;
  tickQueued_ = true;
  std::weak_ptr<bool> alive = alive_;
  world_.AtEndOfFrame([this, alive] {
    if (auto a = alive.lock(); a && *a) Tick();
  });
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(const std::string& name) {
  auto op = std::make_shared<AsyncOperation>();
  LoadErrors errors;
  auto r = Resolve(name, -1, errors);
  if (!r) {
    Fail(errors);
    // An unknown name gives an operation that is already done and not succeeded, so callers never
    // get null. A background load already running is left alone.
    op->done_ = true;
    return op;
  }
  // The latest request wins, as among plain loads: an earlier background load still running
  // is dropped.
  DropBackgroundLoad("a background load of '" + r->name + "' replaced it");
  async_ = std::make_unique<AsyncLoad>();
  async_->request = *r;
  async_->op = op;
  // The worker gets its own copies of path and label, so it never reads async_, which the main
  // thread may replace.
  std::filesystem::path file = r->file;
  std::string label = r->label;
  // Reading and parsing touch no world state, so they run on a worker thread.
  async_->parsed = std::async(std::launch::async, [file, label] {
    std::pair<json, LoadErrors> out;
    out.second = SceneLoader::ReadJson(file, label, out.first);
    return out;
  });
  if (!tickQueued_) {
    tickQueued_ = true;
    std::weak_ptr<bool> alive = alive_;
    world_.AtEndOfFrame([this, alive] {
      if (auto a = alive.lock(); a && *a) Tick();
    });
  }
  return op;
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(int buildIndex) {
  const BuildEntry* e = buildOrder_.ByIndex(buildIndex);
  if (!e) {
    auto op = std::make_shared<AsyncOperation>();
    Fail("Scene with build index " + std::to_string(buildIndex) + " is not in the build order");
    op->done_ = true;
    return op;
  }
  return LoadSceneAsync(e->name);
}

void SceneManager::Tick() {
  // Cleared before any switching, so that a load requested by an object waking up books a new
  // callback.
  tickQueued_ = false;
  if (!queue_.empty()) {
    // The last request of the frame wins; it replaces every scene.
    Request r = queue_.back();
    queue_.clear();
    // A switch that succeeds also drops the waiting background load; one that fails leaves it to
    // carry on below.
    if (LoadErrors errors = Switch(r, nullptr); !errors.ok()) Fail(errors);
  }
  if (async_) {
    AsyncLoad& a = *async_;
    // Headless runs wait for the worker so that a background load ends on the same frame in
    // every run; the window never waits for it.
    auto wait = waitForBackgroundLoads ? std::chrono::seconds(30) : std::chrono::seconds(0);
    // ready is tested first because get() empties the future, and waiting on an empty future is
    // undefined.
    if (!a.ready && a.parsed.wait_for(wait) == std::future_status::ready) {
      auto [doc, errors] = a.parsed.get();
      if (!errors.empty()) {
        Fail(errors);
        a.op->done_ = true;
        a.op->progress_ = 1;
        async_.reset();
        return;
      }
      a.doc = std::move(doc);
      a.ready = true;
      a.op->progress_ = 0.9f;
    } else if (!a.ready) {
      // Progress while parsing is only a count of ticks: 0.1 more each time, held at 0.5 from the
      // fifth on, then 0.9 once the file is parsed.
      a.op->progress_ = std::min(0.5f, a.op->progress_ + 0.1f);
    }
    // Not an else branch, so a file whose parse has just finished can be switched to in the same
    // tick.
    if (a.ready && a.op->allowSceneActivation) {
      // Taken out first: the switch drops any other background load, and the objects it wakes
      // may start a new one.
      std::unique_ptr<AsyncLoad> load = std::move(async_);
      LoadErrors errors = Switch(load->request, &load->doc);
      bool ok = errors.ok();
      if (!ok) Fail(errors);
      load->op->succeeded_ = ok;
      load->op->progress_ = 1;
      load->op->done_ = true;
      return;
    }
    // Still parsing or held back by allowSceneActivation, so look again at the end of the next
    // frame.
    tickQueued_ = true;
    std::weak_ptr<bool> alive = alive_;
    world_.AtEndOfFrame([this, alive] {
      if (auto l = alive.lock(); l && *l) Tick();
    });
  }
}

// With parsed null the file is read here; otherwise the caller must keep the document alive for
// the whole call. Any error returns before an old scene is touched.
LoadErrors SceneManager::Switch(const Request& r, const json* parsed) {
  json doc;
  if (!parsed) {
    if (LoadErrors errors = SceneLoader::ReadJson(r.file, r.label, doc); !errors.ok())
      return errors;
    parsed = &doc;
  }
  SceneRecord& record = world_.CreateScene(r.name, r.buildIndex, r.file.string());
  int id = record.id;
  // Stays false until the old scenes are gone and the new one is complete.
  record.loaded = false;
  SceneLoader loader(world_, prefabs_);
  BuiltFile result;
  if (LoadErrors errors = loader.BuildScene(*parsed, r.label, id, result); !errors.ok()) {
    world_.UnloadSceneNow(id);
    return errors;
  }
  // The new scene replaces every scene but the surviving objects.
  std::vector<int> old;
  // The ids are collected first so that no scene is unloaded while the list is being walked.
  for (const auto& s : world_.scenes())
    if (s->id != id && s->id != World::kDontDestroyScene && s->id != World::kPrefabScene)
      old.push_back(s->id);
  for (int s : old) world_.UnloadSceneNow(s);
  // A background load that has not activated belonged to a scene that is now gone (a loading
  // screen holding it back); nothing is left to let it through.
  DropBackgroundLoad("'" + r.name + "' replaced the scenes");
  // Pictures and sounds only the old scenes used go with them.
  Assets::Get().ReleaseUnused();
  SceneRecord* scene = world_.GetScene(id);
  scene->loaded = true;
  // A listed scene keeps its build order name; only one loaded by path takes the name written in
  // its file.
  if (r.buildIndex < 0 && !result.sceneName.empty()) scene->name = result.sceneName;
  // Set before the objects wake, so their code already sees the new scene as the active one.
  world_.SetActiveScene(id);
  std::vector<Handle> roots;
  // Handles instead of pointers, because one root waking up may destroy another; Resolve then
  // skips the lost one.
  for (Transform* t : scene->roots) roots.push_back(t->gameObject()->handle());
  for (Handle h : roots)
    if (GameObject* go = world_.Resolve(h)) world_.ActivateTree(go);
  lastErrors_ = {};
  Log("Loaded scene " + scene->name);
  // Iterates over a copy, since a listener may add or remove listeners. One removed during this
  // round is still called in it.
  auto listeners = listeners_;
  for (auto& [lid, fn] : listeners) {
    // Looked up again for each listener, as an earlier one may have caused the scene to be
    // unloaded.
    if (const SceneRecord* s = world_.GetScene(id)) {
      try {
        fn(*s);
      } catch (const std::exception& e) {
        LogError(std::string("Scene-loaded listener: ") + e.what());
      }
    }
  }
  return {};
}

LoadErrors SceneManager::LoadNow(const std::string& nameOrFile) {
  LoadErrors errors;
  std::optional<Request> r;
  // Text made only of digits is taken as a build index, never as a name: "12" means index 12. A
  // number too large for int is reported as not in the build order.
  bool numeric = !nameOrFile.empty() && std::all_of(nameOrFile.begin(), nameOrFile.end(),
                                                    [](char c) { return c >= '0' && c <= '9'; });
  if (numeric) {
    int index = 0;
    auto [end, ec] =
        std::from_chars(nameOrFile.data(), nameOrFile.data() + nameOrFile.size(), index);
    if (ec != std::errc() || end != nameOrFile.data() + nameOrFile.size())
      return "Scene with build index " + nameOrFile + " is not in the build order";
    r = Resolve("", index, errors);
  } else
    r = Resolve(nameOrFile, -1, errors);
  if (!r) return errors;
  // Loads queued earlier are discarded, or the next Tick would replace this scene. An unknown name
  // returns above and leaves them queued.
  queue_.clear();
  errors = Switch(*r, nullptr);
  if (!errors.ok()) lastErrors_ = errors;
  return errors;
}

void SceneManager::DropBackgroundLoad(const std::string& why) {
  if (!async_) return;
  AsyncLoad& a = *async_;
  // Callers share the operation and may still hold it after the load is gone, so its final state
  // is set first.
  a.op->done_ = true;
  a.op->succeeded_ = false;
  Log("Background load of '" + a.request.name + "' dropped: " + why);
  // Going, the load waits for its worker, which only reads and parses one file.
  async_.reset();
}

void SceneManager::Fail(const LoadErrors& errors) {
  lastErrors_ = errors;
  for (const auto& e : errors) LogError(e);
}

void SceneManager::UnloadScene(const std::string& name) {
  // The scene is the one loaded when asked: a scene of that name that a background load
  // activates before the end of the frame is a different scene and stays.
  int id = -1;
  for (const auto& s : world_.scenes())
    if (s->name == name && s->id > World::kPrefabScene) {
      id = s->id;
      break;
    }
  if (id < 0) return;
  std::weak_ptr<bool> alive = alive_;
  world_.AtEndOfFrame([this, alive, id] {
    if (auto a = alive.lock(); !a || !*a) return;
    // A switch in the same frame may already have removed it.
    if (world_.GetScene(id)) world_.UnloadSceneNow(id);
  });
}

const SceneRecord* SceneManager::activeScene() const {
  return world_.GetScene(world_.activeSceneId());
}

std::string SceneManager::activeSceneName() const {
  const SceneRecord* s = activeScene();
  return s ? s->name : "";
}

// -1 stands both for no active scene and for one loaded by file path.
int SceneManager::activeSceneBuildIndex() const {
  const SceneRecord* s = activeScene();
  return s ? s->buildIndex : -1;
}

// Returns the id to pass to RemoveListener. Ids count up from 1 and are not reused, so an old id
// cannot remove a newer listener.
int SceneManager::OnSceneLoaded(std::function<void(const SceneRecord&)> fn) {
  listeners_.emplace_back(nextListener_, std::move(fn));
  return nextListener_++;
}

void SceneManager::RemoveListener(int id) {
  std::erase_if(listeners_, [id](const auto& l) { return l.first == id; });
}

}  // namespace hv
