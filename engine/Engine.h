#pragma once
// The engine context: one world with its modules, the scene manager and the
// preference store. The engine's modules (physics, tweens, UI, audio...) are one
// ordered list in Engine.cpp, which is also their frame-hook order; no module
// includes this header.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/World.h"

namespace hv {

struct Folders;
class SceneManager;
class PreferenceStore;
class Input;
class ScreenService;

class Engine;
/// Creates a module for an engine; the module registers itself with the world.
using ModuleFactory = std::function<std::shared_ptr<void>(Engine&)>;

/// Adds a module (from outside the engine) to every engine created from now on, after the
/// engine's own; lower order is created first.
bool RegisterEngineModule(const char* name, int order, ModuleFactory factory);

class Engine {
 public:
  struct Options {
    std::filesystem::path dataDir;  ///< persistent data folder; empty = in-memory scratch folder
    uint64_t seed = 1;
    std::filesystem::path assetSource;  ///< assets/ of the source tree
    std::filesystem::path assetBuilt;   ///< assets/ of the build tree
    bool headless = true;
    double frameTime = 1.0 / 60.0;     ///< headless frame duration
    std::filesystem::path configFile;  ///< --config settings file (JSON), empty when none
    bool offline = false;              ///< --offline: the internet is never reachable
    std::filesystem::path adsFile;     ///< --ads: which ad units fill, fail or are slow (JSON)
  };

  explicit Engine(Options options);
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  World& world() { return *world_; }
  SceneManager& scenes() { return *scenes_; }
  PreferenceStore& prefs() { return *prefs_; }
  Input& input() { return *input_; }
  ScreenService& screen() { return *screen_; }
  const Options& options() const { return options_; }
  /// Folders the game writes to (below the data folder).
  const std::filesystem::path& dataDir() const { return dataDir_; }
  /// The persistent-data, temporary-cache and application-data folders (also World::Get<Folders>).
  const Folders& folders() const { return *folders_; }
  /// A registered module by name (nullptr when it is not linked in).
  std::shared_ptr<void> module(const std::string& name) const;

  /// Runs one frame of the given real duration, then the frame hook (a window draws there).
  void Frame(double realDelta);
  /// Called after every frame; the window backend draws, presents and reads events in it.
  std::function<void()> afterFrame;
  /// Hands the game over to the player until they close it (the window sets it; headless it is
  /// empty and a script's `play` does nothing).
  std::function<void()> handOver;

  /// Source and build asset folders of this checkout.
  static std::filesystem::path DefaultAssetSource();
  static std::filesystem::path DefaultAssetBuilt();

 private:
  Options options_;
  std::filesystem::path scratchDir_;
  std::filesystem::path dataDir_;
  std::unique_ptr<Folders> folders_;
  std::vector<std::pair<std::string, std::shared_ptr<void>>> namedModules_;
  std::unique_ptr<World> world_;
  std::unique_ptr<ScreenService> screen_;
  std::unique_ptr<Input> input_;
  std::unique_ptr<PreferenceStore> prefs_;
  std::unique_ptr<SceneManager> scenes_;
};

}  // namespace hv
