// The scenario command `screenshot FILE`: the window's picture when there is a
// window, else the same drawing on an offscreen software renderer.

#include <SDL.h>

#include "engine/backend/sdl/SdlRenderer.h"
#include "engine/core/Log.h"
#include "engine/render/FrameCapture.h"
#include "engine/script/ScriptApi.h"

namespace hv {

namespace {

// Draws the world into a memory surface and saves it, at the output size if that is set, else at
// the screen's own size. On failure it returns false with the reason in error.
bool OffscreenCapture(const World& world, const Screen& screen, const std::filesystem::path& file,
                      std::string& error) {
  int w = screen.outputWidth > 0 ? screen.outputWidth : screen.width;
  int h = screen.outputHeight > 0 ? screen.outputHeight : screen.height;
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
  if (!surface) {
    error = SDL_GetError();
    return false;
  }
  SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
  bool ok = false;
  if (!renderer) {
    error = SDL_GetError();
  } else {
    {
      // The inner scope ends the drawer first: its destructor frees textures that belong to
      // renderer, so the renderer must still exist then.
      SdlRenderer drawer(renderer);
      drawer.Draw(world);
      ok = drawer.Capture(file, error);
    }
    SDL_DestroyRenderer(renderer);
  }
  SDL_FreeSurface(surface);
  return ok;
}

// Runs during static initialisation, so the capture function is in place without a call from
// elsewhere.
[[maybe_unused]] const bool kOffscreen = [] {
  FrameCapture::SetOffscreen(OffscreenCapture);
  return true;
}();

[[maybe_unused]] const bool kScreenshot = RegisterScriptCommand(
    "screenshot", {"screenshot FILE.png", 1, -1}, [](ScriptContext& ctx, const Args& a) {
      if (a.size() != 1) throw ScriptError("usage: screenshot FILE.png");
      std::filesystem::path file = ctx.OutputPath(a[0]);
      std::string error;
      bool ok = FrameCapture::CaptureScreen(ctx.world(), file, error);
      // Throwing turns a failed capture into a failed script command.
      if (!ok) throw ScriptError("screenshot " + file.string() + ": " + error);
      Log("Screenshot written to " + file.string());
    });

}  // namespace

}  // namespace hv
