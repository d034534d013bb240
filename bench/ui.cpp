// One frame of a canvas with 300 images and 20 buttons: idle, and with the pointer
// pressing or releasing (a hit test of every graphic) in every frame.

#include <benchmark/benchmark.h>

#include <memory>

#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/Canvas.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiGeometry.h"
#include "engine/ui/UiInput.h"

namespace {

using namespace hv;

struct UiScene {
  // Declared before the world, which is handed a pointer to it, so it is destroyed after the
  // world. The world in turn precedes input and ui, which are constructed from it.
  ScreenService screen;
  World world;
  Input input{world};
  UiInput ui{world};
  Camera* camera = nullptr;
  GameObject* canvas = nullptr;
  int clicks = 0;

  UiScene() {
    world.Provide<ScreenService>(&screen);
    GameObject* cam = world.CreateObject("Main Camera");
    cam->tag = "MainCamera";
    cam->transform()->SetLocalPosition({0, 0, -10});
    camera = cam->AddComponent<Camera>();
    canvas = world.CreateObject("Canvas", nullptr, true);
    // At this scale the 1920x1080 canvas spans 19.2 by 10.8 world units.
    canvas->transform()->SetLocalScale({0.01f, 0.01f, 1});
    canvas->rectTransform()->sizeDelta = {1920, 1080};
    canvas->AddComponent<Canvas>();
    // 300 images in a 20 x 15 grid, grouped under 15 row panels.
    for (int row = 0; row < 15; ++row) {
      GameObject* panel = world.CreateObject("Row", canvas->transform(), true);
      panel->rectTransform()->sizeDelta = {1920, 72};
      // Row centres run from -504 to 504 in steps of 72, so 15 rows fill the 1080 height exactly.
      panel->transform()->SetLocalPosition({0, -504.0f + row * 72, 0});
      for (int col = 0; col < 20; ++col) {
        GameObject* go = world.CreateObject("Image", panel->transform(), true);
        go->rectTransform()->sizeDelta = {90, 66};
        // Column centres run from -912 to 912. The 96 pitch leaves a gap of 6 between images 90
        // wide.
        go->transform()->SetLocalPosition({-912.0f + col * 96, 0, 0});
        go->AddComponent<Image>()->SetFillAmount(0.5f);
      }
    }
    // 20 buttons with labels in a row on top.
    for (int i = 0; i < 20; ++i) {
      GameObject* go = world.CreateObject("Button", canvas->transform(), true);
      go->rectTransform()->sizeDelta = {90, 90};
      // Same column positions as the grid, at the height of row 7 (-504 + 7 * 72 = 0), so each
      // button overlaps one image of that row.
      go->transform()->SetLocalPosition({-912.0f + i * 96, 0, 0});
      go->AddComponent<Image>();
      // The listener keeps this pointer, so a UiScene must stay where it was built and not be
      // copied or moved.
      go->AddComponent<Button>()->AddListener([this] { ++clicks; });
      GameObject* label = world.CreateObject("Label", go->transform(), true);
      label->rectTransform()->sizeDelta = {80, 40};
      label->AddComponent<Text>()->text = "Go";
    }
    // Runs the first step here, so its cost on freshly created objects stays out of the timed
    // loops.
    world.Step(1.0 / 60);
  }
  Vector2 ScreenOf(Vector2 canvasPoint) const {
    return LocalToScreenPoint(canvas->transform(), camera, canvasPoint);
  }
};

void BM_UiFrameIdle(benchmark::State& state) {
  UiScene scene;
  for (auto _ : state) scene.world.Step(1.0 / 60);
}
BENCHMARK(BM_UiFrameIdle);

void BM_UiFrameWithPointer(benchmark::State& state) {
  UiScene scene;
  // -912 + 480 = -432 is the centre of button 5, the sixth from the left.
  Vector2 onButton = scene.ScreenOf({-912.0f + 5 * 96, 0});
  bool down = false;
  for (auto _ : state) {
    // Presses on odd iterations and releases on even ones, so one full click takes two frames.
    down = !down;
    scene.input.FeedMouse(onButton, down);
    scene.world.Step(1.0 / 60);
  }
  state.counters["clicks"] = scene.clicks;
}
BENCHMARK(BM_UiFrameWithPointer);

void BM_UiRaycast(benchmark::State& state) {
  UiScene scene;
  // A point that only the bottom-most grid row covers: every graphic is looked at.
  Vector2 point = scene.ScreenOf({-912, -504});
  // No step runs in this loop, so it times the hit test alone.
  for (auto _ : state) benchmark::DoNotOptimize(scene.ui.Raycast(point));
}
BENCHMARK(BM_UiRaycast);

}  // namespace

BENCHMARK_MAIN();
