// The window draws and presents a frame only when its picture changed.

#include <SDL.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/Engine.h"
#include "engine/anim/ParticleSystem.h"
#include "engine/backend/sdl/SdlRenderer.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Text.h"

namespace hv {
namespace {

// Steps a small scene (camera, half-transparent block, text label) through an engine and an
// SdlRenderer, and counts the frames that get drawn. The drawer compares against what it drew
// before, so its state carries over from one Frame() call to the next, and the cases of a test
// build on each other.
class RedrawTest : public ::testing::Test {
 protected:
  // Renders into a memory surface, so no window is needed. The surface must exist before the
  // renderer that draws into it. The tests themselves check that the renderer was created.
  RedrawTest() {
    surface = SDL_CreateRGBSurfaceWithFormat(0, 320, 180, 32, SDL_PIXELFORMAT_ARGB8888);
    renderer = SDL_CreateSoftwareRenderer(surface);
    engine = std::make_unique<Engine>(Engine::Options{});
    World& w = engine->world();
    GameObject* cam = w.CreateObject("Main Camera");
    cam->tag = "MainCamera";
    cam->transform()->SetPosition({0, 0, -10});
    camera = cam->AddComponent<Camera>();
    sprite = w.CreateObject("Block");
    sprite->AddComponent<SpriteRenderer>()->sprite = Assets::Get().GetSprite("test/half_alpha");
    GameObject* canvas = w.CreateObject("Canvas", nullptr, true);
    canvas->transform()->SetLocalScale({0.01f, 0.01f, 1});
    GameObject* label = w.CreateObject("Label", canvas->transform(), true);
    label->rectTransform()->sizeDelta = {300, 60};
    text = label->AddComponent<Text>();
    text->text = "Hello";
    drawer = std::make_unique<SdlRenderer>(renderer);
  }
  // The drawer was given the raw renderer, so it goes first. Left to the unique_ptr members, it
  // would be destroyed only after this body, when the renderer is already gone. The surface goes
  // last because the renderer targets it.
  ~RedrawTest() override {
    drawer.reset();
    engine.reset();
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
  }
  // Runs a frame and reports whether the window would draw it.
  bool Frame() {
    engine->Frame(1.0 / 60);
    return drawer->DrawIfChanged(engine->world());
  }

  SDL_Surface* surface = nullptr;
  SDL_Renderer* renderer = nullptr;
  std::unique_ptr<Engine> engine;
  std::unique_ptr<SdlRenderer> drawer;
  Camera* camera = nullptr;
  GameObject* sprite = nullptr;
  Text* text = nullptr;
};

TEST_F(RedrawTest, OnlyFramesThatLookDifferentAreDrawn) {
  ASSERT_NE(renderer, nullptr) << SDL_GetError();
  ASSERT_TRUE(sprite->GetComponent<SpriteRenderer>()->sprite) << "the test sprite is built";
  EXPECT_TRUE(Frame()) << "the first frame";
  EXPECT_FALSE(Frame()) << "nothing moved";
  EXPECT_FALSE(Frame());
  struct Case {
    const char* name;
    std::function<void()> change;
    int changedFrames;  // frames drawn of the next 40
  };
  // Order matters: the block is hidden before it is shown again, and the last case relies on the
  // tween having left it at x = 3. At 60 frames a second, 0.5 s gives the tween's 30 frames.
  const Case cases[] = {
      {"a moved sprite",
       [&] {
         sprite->transform()->SetPosition({1, 0, 0});
       },
       1},
      {"a recoloured sprite",
       [&] {
         sprite->GetComponent<SpriteRenderer>()->color = {1, 0, 0, 1};
       },
       1},
      {"a new text", [&] { text->text = "Bye"; }, 1},
      {"a hidden object", [&] { sprite->SetActive(false); }, 1},
      {"an object shown again", [&] { sprite->SetActive(true); }, 1},
      {"the background colour",
       [&] {
         camera->backgroundColor = {0, 0, 1, 1};
       },
       1},
      {"a redraw asked for (the window was uncovered)", [&] { drawer->ForceRedraw(); }, 1},
      {"a tween over 0.5 s", [&] { TweenManager::Of(engine->world()).LocalMoveX(sprite, 3, 0.5f); },
       30},
      {"a change back and forth within one frame",
       [&] {
         sprite->transform()->SetPosition({9, 9, 0});
         // Back where the tween ended. The drawer looks only once per Frame(), so it never sees
         // the detour to (9, 9).
         sprite->transform()->SetPosition({3, 0, 0});
       },
       0},
  };
  for (const Case& c : cases) {
    c.change();
    int drawn = 0;
    // All 40 frames run, so a draw after the change has settled is counted too; the tween leaves
    // ten frames that must stay undrawn.
    for (int i = 0; i < 40; ++i) drawn += Frame();
    EXPECT_EQ(drawn, c.changedFrames) << c.name;
  }
}

TEST_F(RedrawTest, ParticlesKeepDrawingWhileTheyMoveAndStopWhenGone) {
  ASSERT_NE(renderer, nullptr) << SDL_GetError();
  GameObject* go = engine->world().CreateObject("Smoke");
  // Kept inactive until every setting below is in place.
  go->SetActive(false);
  auto* ps = go->AddComponent<ParticleSystem>();
  ps->looping = false;
  ps->duration = 0.1f;
  ps->rateOverTime = 0;
  ps->burstCount = 5;
  ps->speed = {1, 1};
  // Half a second is 30 frames, so the first 20 fall within the particles' life. The 30 uncounted
  // frames after them bring the total to 50, about 0.83 s, when the burst has expired.
  ps->lifetime = {0.5f, 0.5f};
  go->SetActive(true);
  int drawn = 0;
  for (int i = 0; i < 20; ++i) drawn += Frame();
  EXPECT_GE(drawn, 19) << "moving particles change every frame";
  for (int i = 0; i < 30; ++i) Frame();
  drawn = 0;
  for (int i = 0; i < 20; ++i) drawn += Frame();
  EXPECT_EQ(drawn, 0) << "once they are gone";
}

}  // namespace
}  // namespace hv
