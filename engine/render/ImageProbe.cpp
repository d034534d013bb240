/*
 * Decodes the bytes in memory with SDL_image just to learn whether that works and how large the
 * picture is.
 */
#include "engine/render/ImageProbe.h"

#include <SDL.h>
#include <SDL_image.h>

namespace hv {

bool ProbeImage(std::string_view bytes, int& width, int& height, std::string& error) {
  if (bytes.empty()) {
    error = "no bytes";
    return false;
  }
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  if (!rw) {
    error = SDL_GetError();
    return false;
  }
  // The 1 makes SDL_image close rw, on failure too.
  SDL_Surface* s = IMG_Load_RW(rw, 1);
  if (!s) {
    error = IMG_GetError();
    return false;
  }
  width = s->w;
  height = s->h;
  SDL_FreeSurface(s);
  return true;
}

}  // namespace hv
