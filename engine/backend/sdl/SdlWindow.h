#pragma once
// The desktop window: SDL2 window and renderer, events turned into the
// engine's input, sound output, and the frame loop.

#include <SDL.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/Engine.h"
#include "engine/backend/sdl/SdlRenderer.h"
#include "engine/render/FrameCapture.h"

namespace hv {

class SdlAudio;

/// Window settings from the command line.
struct WindowOptions {
  int width = 1280;
  int height = 720;
  bool fullscreen = false;
  /// Use the software renderer even when a hardware one exists.
  bool software = false;
};

/// A window that shows an engine's world.
class SdlWindow : public FrameCapture {
 public:
  SdlWindow(Engine& engine, WindowOptions options);
  ~SdlWindow() override;
  SdlWindow(const SdlWindow&) = delete;
  SdlWindow& operator=(const SdlWindow&) = delete;

  /// False (with error) when no window could be made, e.g. without a display.
  bool Open(std::string& error);
  /// Reads pending events into the engine's input; false once the window was closed.
  bool PumpEvents();
  /// Draws the world and shows it.
  void Present();
  /// Plays until the window is closed (or maxFrames frames, when above 0) at the display's pace.
  int Run(int maxFrames = 0);
  bool CaptureFrame(const std::filesystem::path& file, std::string& error) override;
  bool closed() const { return closed_; }
  /// Frames drawn and presented, and frames skipped because they showed nothing new.
  long presentedFrames() const { return presentedFrames_; }
  long skippedFrames() const { return skippedFrames_; }
  /// Name of the SDL render driver in use.
  std::string driverName() const;
  /// Switches between fullscreen (the whole display) and the window (F11, Alt+Enter).
  void SetFullscreen(bool on);
  bool fullscreen() const { return fullscreen_; }
  /// A game-screen pixel (bottom-left origin) as a point of the window (top-left origin).
  Vector2 ToWindow(Vector2 screen) const;

 private:
  void UpdateScreen();
  Vector2 ToScreen(float windowX, float windowY) const;

#ifdef __EMSCRIPTEN__
  static void WebFrame(void* self);
  static void SyncDataFolder();
  int webMaxFrames_ = 0;
  int webPlayed_ = 0;
  double webLast_ = 0;
  double webSynced_ = 0;
#endif

  Engine& engine_;
  WindowOptions options_;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  std::unique_ptr<SdlRenderer> drawer_;
  std::shared_ptr<SdlAudio> audio_;
  bool closed_ = false;
  bool fullscreen_ = false;
  long presentedFrames_ = 0;
  long skippedFrames_ = 0;
  bool mouseDown_ = false;
  Vector2 mouse_;
  bool cursorShown_ = true;
};

}  // namespace hv
