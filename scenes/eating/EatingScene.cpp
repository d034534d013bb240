/*
 * Turns touches on food into bites, which are copies of the scene's "DepthMask" object attached to
 * the food. Eating_scene bites where it is touched and puts the food back in its place on release.
 * EatScript instead passes the touch to FinalScene::AddMask, which accepts it only inside a fixed
 * rectangle. EatAgainButton counts how long it has been scaled to zero, then comes back; its
 * FreshTable reloads the scene.
 */
#include "scenes/eating/EatingScene.h"

#include <cstdio>

#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/scene/SceneManager.h"

namespace hv {

Vector2 Eating_scene::setPosOnUP;

namespace {

Vector3 TouchInWorld(World& world, float depth) {
  Input* input = Input::Of(world);
  Camera* cam = Camera::Main(world);
  // Without input or a camera the touch counts as the origin, which AddMask rejects because its y
  // must be below 0.
  if (!input || !cam) return {};
  Vector2 s = input->PrimaryPosition();
  return cam->ScreenToWorldPoint({s.x, s.y, depth});
}

void SetCursorVisible(World& world, bool visible) {
  if (Input* input = Input::Of(world)) input->cursorVisible = visible;
}

// A copy of the bite template at (x, y), on the food so that it moves with it.
void Bite(World& world, float x, float y, Transform* food) {
  GameObject* mask = world.Find("DepthMask");
  if (!mask) throw std::runtime_error("no \"DepthMask\" in the scene");
  GameObject* bite = world.Instantiate(mask);
  bite->transform()->SetPosition({x, y, 0});
  bite->transform()->SetRotation(Quaternion::Euler({0, 0, 0}));
  bite->transform()->SetParent(food, true);
}

std::string Format(Vector3 p) {
  char text[96];
  std::snprintf(text, sizeof text, "(%.2f, %.2f, %.2f)", p.x, p.y, p.z);
  return text;
}

}  // namespace

void Eating_scene::OnMouseDown() {
  Vector3 food = transform()->position();
  // Static and so shared by every Eating_scene; OnMouseUp returns the food to the place stored
  // last.
  setPosOnUP = {food.x, food.y};
  Vector3 p = TouchInWorld(world(), screenPoint.z);
  Log(Format(p));
  Bite(world(), p.x, p.y, transform());
  if (GameObject* again = world().Find("eat_again")) again->transform()->SetLocalScale({0, 0, 0});
}

void Eating_scene::OnMouseUp() {
  SetCursorVisible(world(), true);
  transform()->SetPosition({setPosOnUP.x, setPosOnUP.y, 0});
}

void EatScript::OnMouseDown() {
  offset = TouchInWorld(world(), screenPoint.z);
  fsScript->AddMask(offset.x, offset.y);
  SetCursorVisible(world(), false);
}

void FinalScene::AddMask(float x, float y) {
  Log("Rect Start");
  // The edges are outside: (1, -1) gets a bite, (1, 0) and (2.4, -1) do not. A missing sound is
  // skipped, but a missing bite template throws.
  if (x > -2.4f && x < 2.4f && y > -1.91f && y < 0) {
    if (GameObject* sound = world().Find("eatingsound"))
      if (auto* audio = sound->GetComponent<AudioSource>()) audio->Play();
    Bite(world(), x, y, transform());
    Log("In To The Rect Start");
  }
  Log("Rect End");
}

void EatAgainButton::Update() {
  Transform* t = transform();
  // Zero scale stands for hidden, and a frame with any other x scale resets the count, so each
  // hiding lasts the full time.
  if (t->localScale().x != 0) {
    hiddenFor_ = 0;
    return;
  }
  hiddenFor_ += time().deltaTime;
  if (hiddenFor_ >= comeBackAfter) t->SetLocalScale({1, 1, 1});
}

void EatAgainButton::FreshTable() {
  SceneManager* scenes = world().Get<SceneManager>();
  // Loading the active scene again drops the bites, which exist only as objects added while it
  // ran.
  if (scenes) scenes->LoadScene(scenes->activeSceneName());
}

HV_REGISTER_COMPONENT(Eating_scene) {
  r.Field("screenPoint", &Eating_scene::screenPoint);
}

HV_REGISTER_COMPONENT(FinalScene) {}

HV_REGISTER_COMPONENT(EatScript) {
  r.Field("screenPoint", &EatScript::screenPoint);
  r.Field("offset", &EatScript::offset);
  r.Field("fsScript", &EatScript::fsScript);
  r.Check([](const EatScript& e) {
    return e.fsScript ? std::string() : std::string("fsScript: needs the plate's FinalScene");
  });
}

HV_REGISTER_COMPONENT(EatAgainButton) {
  r.Field("comeBackAfter", &EatAgainButton::comeBackAfter);
  r.Op("FreshTable", &EatAgainButton::FreshTable);
}

}  // namespace hv
