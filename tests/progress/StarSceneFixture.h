#pragma once
// A play scene of the game with its star game running, over a data folder of its own,
// and helpers to tap stars and the gift box as a finger would.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/render/Camera.h"
#include "engine/render/Canvas.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/UiGeometry.h"
#include "progress/Stars.h"
#include "tests/engine/platform/TempFolder.h"

namespace hv::test {

class StarScene : public ::testing::Test {
 protected:
  static constexpr double kFrame = 1.0 / 60.0;
  static constexpr const char* kRoot = "Canvas/StarGame/";

  void SetUp() override { star_gotopos::counter = -1; }
  void TearDown() override {
    engine.reset();
    star_gotopos::counter = -1;
  }

  /// Starts an engine on the data folder and opens a play scene.
  void Open(const std::string& scene, uint64_t seed = 1) {
    Engine::Options o;
    o.dataDir = data.path();
    o.seed = seed;
    engine = std::make_unique<Engine>(o);
    ASSERT_TRUE(engine->scenes().LoadScene(scene)) << scene;
    Frames(2);
  }
  /// Ends the running engine, as quitting the game does.
  void Quit() {
    engine.reset();
    star_gotopos::counter = -1;
  }

  World& world() { return engine->world(); }
  PreferenceStore& Prefs() { return engine->prefs(); }
  double Now() { return world().time().time; }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine->Frame(kFrame);
  }
  /// Runs frames until game time has advanced by the given seconds.
  void Wait(double seconds) {
    const double end = Now() + seconds - 1e-9;
    while (Now() < end) engine->Frame(kFrame);
  }
  /// Runs frames until the scene's game time reaches t.
  void WaitUntil(double t) {
    while (Now() < t - 1e-9) engine->Frame(kFrame);
  }

  /// An object of the canvas by its name anywhere below it (stars move under
  /// their spots), or by a path from the scene's roots.
  GameObject* Obj(const std::string& name) {
    GameObject* found = world().FindByPath(name, world().activeSceneId());
    if (!found)
      world().ForEachObject([&](GameObject* go) {
        if (!found && go->name == name && go->Path().rfind("Canvas/", 0) == 0) found = go;
      });
    if (!found) throw std::runtime_error("no object " + name);
    return found;
  }
  gift_Script* Gift() { return Obj("GiftBox")->GetComponent<gift_Script>(); }
  bool Interactable(const std::string& name) {
    auto* button = Obj(name)->GetComponent<Button>();
    return button && button->IsInteractable();
  }
  float ScaleX(const std::string& name) { return Obj(name)->transform()->localScale().x; }
  int LitSlots() {
    int lit = 0;
    for (GameObject* slot : world().FindGameObjectsWithTag("chk_pos"))
      if (slot->transform()->localScale().x > 0) ++lit;
    return lit;
  }

  /// A finger's press and release on the centre of a UI object, one frame apart.
  void Tap(GameObject* go) {
    Vector2 screen = ScreenPoint(go);
    engine->input().FeedMouse(screen, true);
    Frames(1);
    engine->input().FeedMouse(screen, false);
    Frames(1);
  }
  void Tap(const std::string& name) { Tap(Obj(name)); }
  Vector2 ScreenPoint(GameObject* go) {
    RectTransform* rt = go->rectTransform();
    Canvas* canvas = Canvas::Of(go);
    Camera* cam = canvas ? canvas->eventCamera() : Camera::Main(world());
    return LocalToScreenPoint(rt, cam, RectCentre(rt));
  }

  TempFolder data;
  std::unique_ptr<Engine> engine;
};

}  // namespace hv::test
