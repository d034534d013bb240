#pragma once
// An engine with the achievements overlay test scene loaded (game data, updater,
// notice panels, button and a four-row list), over a data folder that a test may
// keep for a second engine.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "progress/AchievementItem.h"
#include "progress/AchievementManager.h"
#include "progress/AchievementUpdater.h"
#include "progress/MWD_GameData.h"
#include "tests/engine/platform/TempFolder.h"

namespace hv::test {

/// Clears what lives for a whole run of the game (the badge number, the registered keys).
inline void ResetRunState() {
  MWD_GlobalConstant::notificationCount = 0;
  AchievementManager::achivementKeys.clear();
  AchievementManager::achivementTargetPrograss.clear();
}

/// The overlay scene used by the unit and scenario tests.
inline std::filesystem::path OverlayScene() {
  return std::filesystem::path(HV_TEST_DIR) / "scenarios/progress/scenes/overlay.json";
}

class ProgressTest : public ::testing::Test {
 protected:
  static constexpr double kFrame = 1.0 / 60.0;
  // Rows after the list build has moved them under the scroll content.
  static constexpr const char* kRows = "Overlay/List/Viewport/Rows/";

  void SetUp() override { ResetRunState(); }
  void TearDown() override {
    engine.reset();
    ResetRunState();
  }

  /// Starts an engine on the data folder; seed writes stored values before the scene loads.
  void Boot(const std::function<void(PreferenceStore&)>& seed = {}) {
    Engine::Options o;
    o.dataDir = data.path();
    engine = std::make_unique<Engine>(o);
    if (seed) seed(engine->prefs());
    LoadErrors errors = engine->scenes().LoadNow(OverlayScene().string());
    ASSERT_TRUE(errors.ok()) << errors;
    Frames(1);
  }

  /// Ends the running engine, as quitting the game does.
  void Quit() {
    engine.reset();
    ResetRunState();
  }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine->Frame(kFrame);
  }
  /// Runs frames until game time has advanced by the given seconds.
  void Wait(double seconds) {
    const double end = Now() + seconds - 1e-9;
    while (Now() < end) engine->Frame(kFrame);
  }
  double Now() { return engine->world().time().time; }

  GameObject* Obj(const std::string& path) {
    for (const auto& scene : engine->world().scenes())
      if (GameObject* go = engine->world().FindByPath(path, scene->id)) return go;
    ADD_FAILURE() << "no object at " << path;
    throw std::runtime_error("no object at " + path);
  }
  bool Active(const std::string& path) { return Obj(path)->activeInHierarchy(); }
  std::string TextOf(const std::string& path) { return Obj(path)->GetComponent<Text>()->text; }
  AchievementItem& Row(int i) {
    return *Obj(kRows + std::string("Row") + std::to_string(i))->GetComponent<AchievementItem>();
  }
  std::string RowPath(int i, const std::string& part) {
    return kRows + std::string("Row") + std::to_string(i) + "/" + part;
  }
  AchievementUpdater& Updater() { return *AchievementUpdater::Instance; }
  AchievementManager& List() { return *Obj("Overlay/List")->GetComponent<AchievementManager>(); }
  PreferenceStore& Prefs() { return engine->prefs(); }

  TempFolder data;
  std::unique_ptr<Engine> engine;
};

}  // namespace hv::test
