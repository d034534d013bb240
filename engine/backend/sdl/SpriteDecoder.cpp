// Reads the alpha masks of built sprites with SDL2_image, for pixel-exact hit
// testing in the window and headless alike.

#include <SDL.h>
#include <SDL_image.h>

#include "engine/core/Assets.h"

namespace hv {

namespace {

bool DecodeAlpha(const std::filesystem::path& png, Sprite& sprite) {
  SDL_Surface* loaded = IMG_Load(png.c_str());
  if (!loaded) return false;
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(loaded);
  if (!rgba) return false;
  sprite.width = rgba->w;
  sprite.height = rgba->h;
  sprite.alpha.resize(static_cast<size_t>(rgba->w) * rgba->h);
  for (int y = 0; y < rgba->h; ++y) {
    const Uint8* row = static_cast<const Uint8*>(rgba->pixels) + y * rgba->pitch;
    for (int x = 0; x < rgba->w; ++x)
      sprite.alpha[static_cast<size_t>(y) * rgba->w + x] = row[x * 4 + 3];
  }
  SDL_FreeSurface(rgba);
  return true;
}

[[maybe_unused]] const bool kDecoder = [] {
  Assets::Get().SetSpriteDecoder(DecodeAlpha);
  return true;
}();

}  // namespace

}  // namespace hv
