#pragma once
// A running engine with one of the character test scenes loaded, and small helpers to
// hold an item, put it somewhere and count the sounds that started.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "characters/DragAndDropTarvo.h"
#include "engine/Engine.h"
#include "engine/audio/AudioModule.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider2D.h"
#include "engine/render/Camera.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Image.h"

namespace hv::testing {

class CharacterScene : public ::testing::Test {
 protected:
  /// Loads tests/scenarios/characters/scenes/NAME.json and runs two frames.
  void Load(const std::string& name) {
    engine = std::make_unique<Engine>(Engine::Options{});
    LoadErrors errors;
    std::string file = std::string(HV_TEST_DIR) + "/scenarios/characters/scenes/" + name + ".json";
    errors = engine->scenes().LoadNow(file);
    ASSERT_TRUE(errors.ok()) << errors;
    Frames(2);
    TakeSounds();
  }

  World& world() { return engine->world(); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine->Frame(1.0 / 60.0);
  }
  /// Object by path from a root of the active scene, active or not; fails the test when missing.
  GameObject* Obj(const std::string& path) {
    GameObject* go = world().FindByPath(path, world().activeSceneId());
    EXPECT_NE(go, nullptr) << path;
    if (!go) throw std::runtime_error("no object " + path);
    return go;
  }
  Image* Img(const std::string& path) { return Obj(path)->GetComponent<Image>(); }
  std::string SpriteOf(const std::string& path) {
    Image* image = Img(path);
    return image && image->sprite ? image->sprite->name : "";
  }
  DragAndDropTarvo* Drag() { return DragAndDropTarvo::Instance(); }

  /// Puts an item into the player's hand as a pick-up would (held, its collider a trigger),
  /// with the finger `grip` away from the item's centre. The controller moves the item with
  /// the finger from the next frame on.
  void Hold(GameObject* item, Vector2 grip = {0, 0}) {
    Drag()->draggedObject = item;
    Drag()->draggingItem = true;
    Drag()->touchOffset = {-grip.x, -grip.y};
    item->GetComponent<BoxCollider2D>()->isTrigger = true;
    Vector3 at = item->transform()->position();
    finger_ = {at.x + grip.x, at.y + grip.y};
    Finger(finger_.x, finger_.y, true);
  }
  /// Moves the finger so that the held item's centre comes to (x, y).
  void Carry(float x, float y) {
    Vector2 o = Drag()->touchOffset;
    finger_ = {x - o.x, y - o.y};
    Finger(finger_.x, finger_.y, true);
  }
  /// Lifts the finger where it is.
  void Release() { Finger(finger_.x, finger_.y, false); }
  /// Feeds the primary pointer at a world point.
  void Finger(float x, float y, bool down) {
    Vector3 s = Camera::Main(world())->WorldToScreenPoint({x, y, 0});
    engine->input().FeedMouse({s.x, s.y}, down);
  }
  /// Moves an object so that its world centre is at (x, y).
  static void Place(GameObject* go, float x, float y) { go->transform()->SetPosition({x, y, 0}); }
  /// World centre of an object's collider.
  static Vector2 ColliderCentre(GameObject* go) {
    Rect b = go->GetComponent<Collider2D>()->bounds();
    return {b.x + b.width / 2, b.y + b.height / 2};
  }

  /// Clip names started since the last call.
  std::vector<std::string> TakeSounds() {
    std::vector<std::string> out;
    for (const auto& s : world().Get<AudioModule>()->TakeNewSounds()) out.push_back(s.clip);
    return out;
  }

  std::unique_ptr<Engine> engine;

 private:
  Vector2 finger_;
};

}  // namespace hv::testing
