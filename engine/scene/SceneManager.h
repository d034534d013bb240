#pragma once
// Scene switching: the build order (assets/build.json), loading by name,
// build index or file at the end of the frame, background loading, unloading
// and scene-change notifications. A scene whose data has errors is never
// started: the errors are logged and the current scene stays.

#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/scene/SceneLoader.h"

namespace hv {

/// One entry of the build order.
struct BuildEntry {
  int index = 0;
  std::string name;
  std::string file;  ///< relative to the asset source folder
};

/// The build order: build index -> scene name and file.
class BuildOrder {
 public:
  /// Reads assets/build.json: {"scenes": [{"name": NAME, "file": "scenes/x.json"}, ...]}.
  LoadErrors Load(const std::filesystem::path& file);
  const BuildEntry* ByName(std::string_view name) const;
  const BuildEntry* ByIndex(int index) const;
  const std::vector<BuildEntry>& entries() const { return entries_; }
  /// Adds another order's scenes after these (developer screens after the shipped scenes, so
  /// no shipped build index moves).
  void Append(const BuildOrder& more);

 private:
  std::vector<BuildEntry> entries_;
};

/// A background load. progress stops at 0.9 until allowSceneActivation is set.
class AsyncOperation {
 public:
  float progress() const { return progress_; }
  bool isDone() const { return done_; }
  /// False on failure (unknown scene or bad data); isDone is then true too.
  bool succeeded() const { return succeeded_; }
  bool allowSceneActivation = true;

 private:
  friend class SceneManager;
  float progress_ = 0;
  bool done_ = false;
  bool succeeded_ = false;
};

/// Loads and switches scenes of one world.
class SceneManager {
 public:
  SceneManager(World& world, std::filesystem::path assetSource);
  ~SceneManager();
  SceneManager(const SceneManager&) = delete;
  SceneManager& operator=(const SceneManager&) = delete;

  BuildOrder& buildOrder() { return buildOrder_; }
  PrefabLibrary& prefabs() { return prefabs_; }

  /// Replaces the scenes at the end of the frame; false when the scene is unknown.
  bool LoadScene(const std::string& name);
  bool LoadScene(int buildIndex);
  /// Loads a scene file that is not in the build order (tests, tools).
  bool LoadSceneFile(const std::filesystem::path& file);
  /// Loads in the background; the switch happens once allowSceneActivation is true. A newer
  /// background load, or any other scene switch before that, drops it (isDone, not succeeded).
  std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& name);
  std::shared_ptr<AsyncOperation> LoadSceneAsync(int buildIndex);
  /// Destroys a loaded scene's objects at the end of the frame.
  void UnloadScene(const std::string& name);

  /// Loads now, between frames (runner, tests); what went wrong, empty when it loaded.
  LoadErrors LoadNow(const std::string& nameOrFile);

  const SceneRecord* activeScene() const;
  std::string activeSceneName() const;
  int activeSceneBuildIndex() const;
  /// Scene loads in progress or queued.
  bool Busy() const { return !queue_.empty() || async_ != nullptr; }
  /// Errors of the last failed load (also logged).
  const LoadErrors& lastErrors() const { return lastErrors_; }

  /// When true (headless runs), a background load's file is read to its end in the frame after
  /// the load begins, so every run is the same whatever the machine's speed.
  bool waitForBackgroundLoads = false;

  /// Called after a scene has been loaded and activated.
  int OnSceneLoaded(std::function<void(const SceneRecord&)> fn);
  void RemoveListener(int id);

 private:
  struct Request {
    std::string name;
    int buildIndex = -1;
    std::filesystem::path file;
    std::string label;
  };
  struct AsyncLoad;
  std::optional<Request> Resolve(const std::string& name, int index, LoadErrors& errors);
  void Queue(Request r);
  void Tick();
  LoadErrors Switch(const Request& r, const json* parsed);
  void Fail(const LoadErrors& errors);
  /// Ends the background load still running, if any, as not succeeded, saying why in the log.
  void DropBackgroundLoad(const std::string& why);

  World& world_;
  std::filesystem::path assetSource_;
  BuildOrder buildOrder_;
  PrefabLibrary prefabs_;
  std::vector<Request> queue_;
  std::unique_ptr<AsyncLoad> async_;
  std::vector<std::pair<int, std::function<void(const SceneRecord&)>>> listeners_;
  int nextListener_ = 1;
  LoadErrors lastErrors_;
  bool tickQueued_ = false;
  std::shared_ptr<bool> alive_;
};

}  // namespace hv
