// Drawing cost with the software renderer at 1920x1080: the engine's renderer on a
// scene of 500 alpha-blended 128x128 sprites and 50 texts, beside a bare
// SDL_RenderCopy loop drawing the same textures in the same program. Argument 0:
// the sprites blend by their own per-pixel alpha; 1: each is also faded to 80 %
// (alpha modulation, which SDL's software blitter handles on a much slower path).

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <benchmark/benchmark.h>

#include "engine/Engine.h"
#include "engine/backend/sdl/SdlRenderer.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Text.h"

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kSprites = 500;
constexpr int kTexts = 50;
const char* kSprite = "test/half_alpha";

// An offscreen software renderer of the reference size.
struct Offscreen {
  Offscreen() {
    surface = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_ARGB8888);
    renderer = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
  }
  ~Offscreen() {
    if (renderer) SDL_DestroyRenderer(renderer);
    if (surface) SDL_FreeSurface(surface);
  }
  SDL_Surface* surface = nullptr;
  SDL_Renderer* renderer = nullptr;
};

// Where sprite i sits, in pixels from the top left: a grid across the screen.
SDL_FRect SpriteRect(int i) {
  float x = static_cast<float>((i * 97) % (kWidth - 128));
  float y = static_cast<float>((i * 53) % (kHeight - 128));
  return {x, y, 128, 128};
}

void BM_EngineRenderer(benchmark::State& state) {
  Offscreen off;
  if (!off.renderer) return state.SkipWithError(SDL_GetError());
  hv::Engine engine(hv::Engine::Options{});
  hv::World& world = engine.world();
  hv::GameObject* cam = world.CreateObject("Main Camera");
  cam->tag = "MainCamera";
  cam->transform()->SetPosition({0, 0, -10});
  cam->AddComponent<hv::Camera>();
  hv::SpritePtr sprite = hv::Assets::Get().GetSprite(kSprite);
  if (!sprite) return state.SkipWithError("the test sprite is not built");
  const float unitsPerPixel = 10.8f / kHeight;
  for (int i = 0; i < kSprites; ++i) {
    hv::GameObject* go = world.CreateObject("Sprite");
    SDL_FRect r = SpriteRect(i);
    go->transform()->SetPosition({(r.x + 64 - kWidth / 2.0f) * unitsPerPixel,
                                  (kHeight / 2.0f - r.y - 64) * unitsPerPixel, 0});
    auto* sr = go->AddComponent<hv::SpriteRenderer>();
    sr->sprite = sprite;
    sr->color.a = state.range(0) ? 0.8f : 1.0f;
    sr->sortingOrder = i % 7;
  }
  hv::GameObject* canvas = world.CreateObject("Canvas", nullptr, true);
  canvas->transform()->SetLocalScale({0.01f, 0.01f, 1});
  for (int i = 0; i < kTexts; ++i) {
    hv::GameObject* go = world.CreateObject("Text", canvas->transform(), true);
    go->rectTransform()->sizeDelta = {300, 60};
    go->transform()->SetLocalPosition({-800.0f + (i % 10) * 170, -450.0f + (i / 10) * 200, 0});
    auto* text = go->AddComponent<hv::Text>();
    text->text = "Label " + std::to_string(i);
    text->fontSize = 36;
  }
  hv::SdlRenderer drawer(off.renderer);
  int drawn = 0;
  for (auto _ : state) drawn = drawer.Draw(world);
  state.counters["items"] = drawn;
  state.counters["fps"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_EngineRenderer)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_BareRenderCopy(benchmark::State& state) {
  Offscreen off;
  if (!off.renderer) return state.SkipWithError(SDL_GetError());
  hv::Engine engine(hv::Engine::Options{});  // sets up the asset folders
  std::string png =
      (hv::Assets::Get().builtDir() / "art" / (std::string(kSprite) + ".png")).string();
  SDL_Surface* s = IMG_Load(png.c_str());
  if (!s) return state.SkipWithError("the test sprite is not built");
  SDL_Texture* tex = SDL_CreateTextureFromSurface(off.renderer, s);
  SDL_FreeSurface(s);
  SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
  SDL_SetTextureAlphaMod(tex, state.range(0) ? 204 : 255);
  // The same 50 text lines, rendered once as the engine caches them.
  TTF_Init();
  std::string fontFile = (hv::Assets::Get().builtDir() / "fonts" / "ComicNeue-Bold.otf").string();
  TTF_Font* font = TTF_OpenFont(fontFile.c_str(), 36);
  std::vector<std::pair<SDL_Texture*, SDL_FRect>> texts;
  for (int i = 0; font && i < kTexts; ++i) {
    std::string line = "Label " + std::to_string(i);
    SDL_Surface* ts = TTF_RenderUTF8_Blended(font, line.c_str(), {50, 50, 50, 255});
    SDL_Texture* tt = SDL_CreateTextureFromSurface(off.renderer, ts);
    texts.push_back({tt,
                     {100.0f + (i % 10) * 170, 100.0f + (i / 10) * 200, static_cast<float>(ts->w),
                      static_cast<float>(ts->h)}});
    SDL_FreeSurface(ts);
  }
  for (auto _ : state) {
    SDL_SetRenderDrawColor(off.renderer, 135, 206, 235, 255);
    SDL_RenderClear(off.renderer);
    for (int i = 0; i < kSprites; ++i) {
      SDL_FRect r = SpriteRect(i);
      SDL_RenderCopyF(off.renderer, tex, nullptr, &r);
    }
    for (auto& [t, r] : texts) SDL_RenderCopyF(off.renderer, t, nullptr, &r);
  }
  state.counters["fps"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  for (auto& [t, r] : texts) SDL_DestroyTexture(t);
  if (font) TTF_CloseFont(font);
  SDL_DestroyTexture(tex);
}
BENCHMARK(BM_BareRenderCopy)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
