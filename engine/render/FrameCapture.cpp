/*
 * Saves the game's picture through the world's FrameCapture service when it has one, else through
 * the single offscreen function that a backend has set for the process.
 */
#include "engine/render/FrameCapture.h"

#include <mutex>

#include "engine/core/World.h"
#include "engine/render/Camera.h"

namespace hv {

namespace {
// Function-local, so that a backend may set it from its own static initialisation.
struct Hook {
  std::mutex mutex;
  FrameCapture::Offscreen fn;
};
Hook& TheHook() {
  static Hook h;
  return h;
}
}  // namespace

void FrameCapture::SetOffscreen(Offscreen fn) {
  std::lock_guard lock(TheHook().mutex);
  TheHook().fn = std::move(fn);
}

bool FrameCapture::CaptureScreen(World& world, const std::filesystem::path& file,
                                 std::string& error) {
  if (auto* capture = world.Get<FrameCapture>()) return capture->CaptureFrame(file, error);
  Offscreen fn;
  {
    // Copies the function so that the lock is released before the drawing runs; a drawing that
    // called SetOffscreen would otherwise deadlock.
    std::lock_guard lock(TheHook().mutex);
    fn = TheHook().fn;
  }
  if (!fn) {
    error = "no drawing backend to capture the screen";
    return false;
  }
  Screen screen;
  if (auto* s = world.Get<ScreenService>()) screen = s->screen;
  return fn(world, screen, file, error);
}

}  // namespace hv
