#pragma once
// A world with a main camera and one 1920x1080 canvas at the reference scale, so that
// canvas units equal screen pixels and the canvas centre is the screen centre.

#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/Canvas.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiGeometry.h"
#include "engine/ui/UiInput.h"

namespace hv::testing {

class UiFixture : public ::testing::Test {
 protected:
  UiFixture() {
    world.Provide<ScreenService>(&screen);
    GameObject* camObj = world.CreateObject("Main Camera");
    camObj->tag = "MainCamera";
    camObj->transform()->SetLocalPosition({0, 0, -10});
    camera = camObj->AddComponent<Camera>();
    canvasObj = world.CreateObject("Canvas", nullptr, true);
    canvasObj->transform()->SetLocalScale({0.01f, 0.01f, 1});
    canvasObj->rectTransform()->sizeDelta = {1920, 1080};
    canvas = canvasObj->AddComponent<Canvas>();
  }

  /// A UI object with a rectangle of the given size at a local position.
  GameObject* Element(const std::string& name, Vector2 pos, Vector2 size,
                      GameObject* parent = nullptr) {
    GameObject* go = world.CreateObject(name, (parent ? parent : canvasObj)->transform(), true);
    go->rectTransform()->sizeDelta = size;
    go->transform()->SetLocalPosition({pos.x, pos.y, 0});
    return go;
  }
  Image* AddImage(const std::string& name, Vector2 pos, Vector2 size,
                  GameObject* parent = nullptr) {
    return Element(name, pos, size, parent)->AddComponent<Image>();
  }
  /// A button with an image, counting its clicks.
  Button* AddButton(const std::string& name, Vector2 pos, Vector2 size, int* clicks,
                    GameObject* parent = nullptr) {
    Image* img = AddImage(name, pos, size, parent);
    Button* b = img->gameObject()->AddComponent<Button>();
    b->targetGraphic = img;
    if (clicks) b->AddListener([clicks] { ++*clicks; });
    return b;
  }

  /// Screen pixel of a point in canvas units.
  Vector2 Screen(Vector2 canvasPoint) const {
    return LocalToScreenPoint(canvasObj->transform(), camera, canvasPoint);
  }

  void Frame() { world.Step(1.0 / 60.0); }
  void Press(Vector2 canvasPoint) {
    input.FeedMouse(Screen(canvasPoint), true);
    Frame();
  }
  void MoveTo(Vector2 canvasPoint) {
    input.FeedMouse(Screen(canvasPoint), true);
    Frame();
  }
  void Release(Vector2 canvasPoint) {
    input.FeedMouse(Screen(canvasPoint), false);
    Frame();
  }
  void Click(Vector2 canvasPoint) {
    Press(canvasPoint);
    Release(canvasPoint);
  }

  ScreenService screen;
  World world;
  Input input{world};
  UiInput ui{world};
  Camera* camera = nullptr;
  GameObject* canvasObj = nullptr;
  Canvas* canvas = nullptr;
};

}  // namespace hv::testing
