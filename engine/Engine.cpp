#include "engine/Engine.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include "engine/anim/AnimationModule.h"
#include "engine/audio/AudioModule.h"
#include "engine/core/Assets.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/input/PointerEvents.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/DesktopServices.h"
#include "engine/platform/Folders.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/platform/ThreadDispatcher.h"
#include "engine/render/Camera.h"
#include "engine/scene/SceneManager.h"
#include "engine/tween/Tween.h"
#include "engine/ui/UiInput.h"

namespace hv {

namespace {

template <class T>
std::shared_ptr<void> Make(Engine& e) {
  return std::make_shared<T>(e.world());
}

// The engine's modules. Each hooks itself into the world's frame when it is made, so this list is
// also the order in which their hooks run within each phase (BeginFrame, FixedStep, AfterUpdate,
// AfterSequences, AfterLateUpdate, Render): the main-thread queue, the platform services, then
// physics (its step and contacts), pointer events on colliders, tweens, UI clicks, animation,
// audio.
struct EngineModule {
  const char* name;
  std::shared_ptr<void> (*make)(Engine&);
};
const EngineModule kModules[] = {
    {"dispatch", [](Engine& e) -> std::shared_ptr<void> { return MakeDispatchModule(e.world()); }},
    {"services",
     [](Engine& e) -> std::shared_ptr<void> {
       const Engine::Options& o = e.options();
       return std::make_shared<DesktopServices>(
           e.world(),
           DesktopServices::Settings{o.headless, e.dataDir(), o.offline, o.configFile, o.adsFile});
     }},
    {"physics", &Make<PhysicsWorld>},
    {"pointer-events", &Make<PointerEvents>},
    {"tween", &Make<TweenManager>},
    {"ui", &Make<UiInput>},
    {"anim", &Make<AnimationModule>},
    {"audio", &Make<AudioModule>},
};

// Modules registered from outside the engine (game code), after the engine's own.
struct ModuleEntry {
  std::string name;
  int order;
  ModuleFactory factory;
};

std::vector<ModuleEntry>& ModuleTable() {
  static std::vector<ModuleEntry> table;
  return table;
}

}  // namespace

bool RegisterEngineModule(const char* name, int order, ModuleFactory factory) {
  ModuleTable().push_back({name, order, std::move(factory)});
  return true;
}

std::filesystem::path Engine::DefaultAssetSource() {
  return std::filesystem::path(HV_SOURCE_DIR) / "assets";
}

std::filesystem::path Engine::DefaultAssetBuilt() {
#ifdef HV_BUILD_DIR
  return std::filesystem::path(HV_BUILD_DIR) / "assets";
#else
  return std::filesystem::path(HV_SOURCE_DIR) / "build" / "default" / "assets";
#endif
}

Engine::Engine(Options options) : options_(std::move(options)) {
  if (options_.assetSource.empty()) options_.assetSource = DefaultAssetSource();
  if (options_.assetBuilt.empty()) options_.assetBuilt = DefaultAssetBuilt();
  Assets::Get().SetFolders(options_.assetSource, options_.assetBuilt);

  dataDir_ = options_.dataDir;
  if (dataDir_.empty()) {
    // A private scratch folder, so tests never touch a player's data.
    std::string pattern = (std::filesystem::temp_directory_path() / "harrowvale-XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) scratchDir_ = pattern;
    dataDir_ = scratchDir_;
  }
  folders_ = std::make_unique<Folders>(Folders::FromDataDir(dataDir_));
  const Folders& folders = *folders_;

  world_ = std::make_unique<World>();
  world_->random().Seed(options_.seed);
  screen_ = std::make_unique<ScreenService>();
  world_->Provide<ScreenService>(screen_.get());
  input_ = std::make_unique<Input>(*world_);
  prefs_ = std::make_unique<PreferenceStore>(folders.persistentDataPath / "prefs.sqlite");
  world_->Provide<PreferenceStore>(prefs_.get());
  world_->Provide<Folders>(folders_.get());
  scenes_ = std::make_unique<SceneManager>(*world_, options_.assetSource);
  world_->Provide<SceneManager>(scenes_.get());
  scenes_->waitForBackgroundLoads = options_.headless;
  // Every scene change makes the settings durable and keeps the store's log short.
  scenes_->OnSceneLoaded([this](const SceneRecord&) { prefs_->Save(); });
  world_->Provide<Engine>(this);

  for (const EngineModule& m : kModules) namedModules_.emplace_back(m.name, m.make(*this));
  std::vector<ModuleEntry> table = ModuleTable();
  std::stable_sort(table.begin(), table.end(),
                   [](const ModuleEntry& a, const ModuleEntry& b) { return a.order < b.order; });
  for (auto& entry : table) namedModules_.emplace_back(entry.name, entry.factory(*this));
}

Engine::~Engine() {
  // Objects go first, while the modules they talk to still exist.
  std::vector<int> ids;
  for (const auto& s : world_->scenes()) ids.push_back(s->id);
  for (int id : ids) world_->UnloadSceneNow(id);
  while (!namedModules_.empty()) namedModules_.pop_back();
  scenes_.reset();
  input_.reset();
  world_.reset();
  prefs_->Save();
  prefs_.reset();
  if (!scratchDir_.empty()) {
    std::error_code ec;
    std::filesystem::remove_all(scratchDir_, ec);
  }
}

std::shared_ptr<void> Engine::module(const std::string& name) const {
  for (const auto& [n, m] : namedModules_)
    if (n == name) return m;
  return nullptr;
}

void Engine::Frame(double realDelta) {
  world_->Step(realDelta);
  if (afterFrame) afterFrame();
}

}  // namespace hv
