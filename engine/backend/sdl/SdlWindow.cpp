#include "engine/backend/sdl/SdlWindow.h"

#include <SDL_image.h>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#include <emscripten/html5.h>
#endif

#include <chrono>
#include <thread>

#include "engine/audio/AudioModule.h"
#include "engine/backend/sdl/SdlAudio.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/platform/Application.h"
#include "engine/platform/PreferenceStore.h"

namespace hv {

SdlWindow::SdlWindow(Engine& engine, WindowOptions options) : engine_(engine), options_(options) {}

SdlWindow::~SdlWindow() {
  engine_.afterFrame = nullptr;
  engine_.handOver = nullptr;
  engine_.world().Provide<FrameCapture>(nullptr);
  if (auto* audio = engine_.world().Get<AudioModule>(); audio && audio_)
    audio->SetOutput(std::make_shared<HeadlessAudioOutput>());
  audio_.reset();
  drawer_.reset();
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool SdlWindow::Open(std::string& error) {
  // Touches arrive as touches and the mouse as the mouse: no emulation either way, so nothing
  // is pressed twice.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  // Software presentation is far cheaper than software OpenGL on virtual displays.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
  SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    error = SDL_GetError();
    return false;
  }
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  window_ = SDL_CreateWindow("Harrowvale", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             options_.width, options_.height, flags);
  if (!window_) {
    error = SDL_GetError();
    return false;
  }
  if (!options_.software)
    renderer_ =
        SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
  if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  if (!renderer_) {
    error = SDL_GetError();
    return false;
  }
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  drawer_ = std::make_unique<SdlRenderer>(renderer_);
  if (auto* module = engine_.world().Get<AudioModule>()) {
    audio_ = SdlAudio::Open();
    if (audio_) module->SetOutput(audio_);
  }
  engine_.world().Provide<FrameCapture>(this);
  // Scripts played in the window run at the display's pace, so a watcher sees what happens.
  engine_.afterFrame = [this, last = std::chrono::steady_clock::now()]() mutable {
    PumpEvents();
    Present();
    auto next = last + std::chrono::microseconds(16667);
    auto now = std::chrono::steady_clock::now();
    if (next > now && !closed_) std::this_thread::sleep_until(next);
    last = std::max(now, next);
  };
  engine_.handOver = [this] { Run(); };  // main() may replace it with a bounded run
  if (options_.fullscreen) SetFullscreen(true);
  UpdateScreen();
  Log("Window open with the " + driverName() + " renderer");
  return true;
}

void SdlWindow::SetFullscreen(bool on) {
  if (!window_) return;
  if (on) {
    // Without a window manager the fullscreen flag alone leaves the window at its old size:
    // it is also placed over the whole display and sized to it.
    int display = std::max(0, SDL_GetWindowDisplayIndex(window_));
    SDL_Rect bounds;
    if (SDL_GetDisplayBounds(display, &bounds) == 0) {
      SDL_SetWindowPosition(window_, bounds.x, bounds.y);
      SDL_SetWindowSize(window_, bounds.w, bounds.h);
    }
    SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
  } else {
    SDL_SetWindowFullscreen(window_, 0);
    SDL_SetWindowSize(window_, options_.width, options_.height);
    SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
  }
  fullscreen_ = on;
  UpdateScreen();
  drawer_->ForceRedraw();
}

std::string SdlWindow::driverName() const {
  SDL_RendererInfo info;
  if (renderer_ && SDL_GetRendererInfo(renderer_, &info) == 0) return info.name;
  return "no";
}

void SdlWindow::UpdateScreen() {
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  SDL_Rect vp = GameViewport(w, h);
  engine_.screen().screen = {vp.w, vp.h, w, h};
}

Vector2 SdlWindow::ToScreen(float wx, float wy) const {
  // Window points to renderer pixels (high-DPI), then into the game viewport, bottom-left origin.
  int ww = 1, wh = 1, ow = 1, oh = 1;
  SDL_GetWindowSize(window_, &ww, &wh);
  SDL_GetRendererOutputSize(renderer_, &ow, &oh);
  float px = wx * ow / std::max(ww, 1);
  float py = wy * oh / std::max(wh, 1);
  SDL_Rect vp = GameViewport(ow, oh);
  return {px - vp.x, vp.h - (py - vp.y)};
}

Vector2 SdlWindow::ToWindow(Vector2 screen) const {
  int ww = 1, wh = 1, ow = 1, oh = 1;
  SDL_GetWindowSize(window_, &ww, &wh);
  SDL_GetRendererOutputSize(renderer_, &ow, &oh);
  SDL_Rect vp = GameViewport(ow, oh);
  float px = screen.x + vp.x;
  float py = vp.y + vp.h - screen.y;
  return {px * ww / std::max(ow, 1), py * wh / std::max(oh, 1)};
}

bool SdlWindow::PumpEvents() {
  Input& input = engine_.input();
  // The screen never dims while the game asks so (the ads manager does, at start).
  if (Application::screenSleepAllowed() != SDL_IsScreenSaverEnabled()) {
    if (Application::screenSleepAllowed())
      SDL_EnableScreenSaver();
    else
      SDL_DisableScreenSaver();
  }
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT:
        closed_ = true;
        break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) UpdateScreen();
        // What the window showed may be gone: the next frame is drawn even if nothing moved.
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
            e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SHOWN ||
            e.window.event == SDL_WINDOWEVENT_RESTORED)
          drawer_->ForceRedraw();
        // Losing focus or being minimised sends the game to the background; coming back, to
        // the foreground (the services' app-state events and the app-open advert).
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST ||
            e.window.event == SDL_WINDOWEVENT_MINIMIZED)
          Application::NotifyPaused(true);
        else if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED ||
                 e.window.event == SDL_WINDOWEVENT_RESTORED)
          Application::NotifyPaused(false);
        break;
      case SDL_KEYDOWN:
        // F11 and Alt+Enter switch between fullscreen and the window.
        if (!e.key.repeat &&
            (e.key.keysym.sym == SDLK_F11 ||
             ((e.key.keysym.sym == SDLK_RETURN || e.key.keysym.sym == SDLK_KP_ENTER) &&
              (e.key.keysym.mod & KMOD_ALT))))
          SetFullscreen(!fullscreen_);
        break;
      case SDL_KEYUP:
        // The back key counts when it is let go, as on the phone.
        if (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK)
          input.FeedKey(KeyCode::Escape);
        break;
      case SDL_MOUSEMOTION:
        if (e.motion.which == SDL_TOUCH_MOUSEID) break;
        mouse_ = ToScreen(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
        input.FeedMouse(mouse_, mouseDown_);
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
        mouseDown_ = e.type == SDL_MOUSEBUTTONDOWN;
        mouse_ = ToScreen(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
        input.FeedMouse(mouse_, mouseDown_);
        break;
      case SDL_FINGERDOWN:
      case SDL_FINGERMOTION:
      case SDL_FINGERUP: {
        int ww = 1, wh = 1;
        SDL_GetWindowSize(window_, &ww, &wh);
        Vector2 p = ToScreen(e.tfinger.x * ww, e.tfinger.y * wh);
        input.FeedTouch(static_cast<int>(e.tfinger.fingerId), p, e.type != SDL_FINGERUP);
        break;
      }
      default:
        break;
    }
  }
  if (input.cursorVisible != cursorShown_) {
    cursorShown_ = input.cursorVisible;
    SDL_ShowCursor(cursorShown_ ? SDL_ENABLE : SDL_DISABLE);
  }
  return !closed_;
}

void SdlWindow::Present() {
  // A frame that shows what the last one showed is neither drawn nor presented, so a game
  // left on a still screen costs next to nothing.
  if (!drawer_->DrawIfChanged(engine_.world())) {
    ++skippedFrames_;
    return;
  }
  ++presentedFrames_;
  SDL_RenderPresent(renderer_);
}

bool SdlWindow::CaptureFrame(const std::filesystem::path& file, std::string& error) {
  // Read back before presenting: after a present the back buffer's content is undefined.
  drawer_->Draw(engine_.world());
  bool ok = drawer_->Capture(file, error);
  SDL_RenderPresent(renderer_);
  ++presentedFrames_;
  return ok;
}

#ifdef __EMSCRIPTEN__
// In the browser the page owns the loop: one frame per animation frame, the canvas kept at
// the page's size, the data folder copied to the browser's storage after writes.
void SdlWindow::WebFrame(void* self) {
  auto* w = static_cast<SdlWindow*>(self);
  double cssW = 0, cssH = 0;
  emscripten_get_element_css_size("#canvas", &cssW, &cssH);
  int ww = 0, wh = 0;
  SDL_GetWindowSize(w->window_, &ww, &wh);
  if (cssW >= 1 && cssH >= 1 && (static_cast<int>(cssW) != ww || static_cast<int>(cssH) != wh)) {
    SDL_SetWindowSize(w->window_, static_cast<int>(cssW), static_cast<int>(cssH));
    w->UpdateScreen();
  }
  if (!w->PumpEvents() || Application::quitRequested() ||
      (w->webMaxFrames_ > 0 && w->webPlayed_ >= w->webMaxFrames_)) {
    w->engine_.prefs().Save();
    SyncDataFolder();
    emscripten_cancel_main_loop();
    return;
  }
  ++w->webPlayed_;
  double now = emscripten_get_now() / 1000.0;
  double dt = w->webLast_ > 0 ? now - w->webLast_ : 1.0 / 60.0;
  w->webLast_ = now;
  w->engine_.Frame(std::min(dt, 0.1));
  w->Present();
  if (now - w->webSynced_ > 1.0) {
    w->webSynced_ = now;
    SyncDataFolder();
  }
}

void SdlWindow::SyncDataFolder() {
  // Copies changed files of the data folder to IndexedDB; one copy at a time.
  EM_ASM({
    if (typeof Module.hvSyncData == 'function') Module.hvSyncData();
  });
}

int SdlWindow::Run(int maxFrames) {
  engine_.afterFrame = nullptr;
  webMaxFrames_ = maxFrames;
  emscripten_set_main_loop_arg(&SdlWindow::WebFrame, this, 0, 1);
  return 0;
}
#else
int SdlWindow::Run(int maxFrames) {
  using Clock = std::chrono::steady_clock;
  auto last = Clock::now();
  const auto frame = std::chrono::microseconds(16667);
  engine_.afterFrame = nullptr;  // the loop below pumps and draws itself
  for (int played = 0; PumpEvents() && !Application::quitRequested(); ++played) {
    if (maxFrames > 0 && played >= maxFrames) break;
    auto now = Clock::now();
    double dt = std::chrono::duration<double>(now - last).count();
    last = now;
    engine_.Frame(std::min(dt, 0.1));
    Present();
    // Without vsync (software renderer), hold about 60 frames per second.
    auto spent = Clock::now() - now;
    if (spent < frame) std::this_thread::sleep_for(frame - spent);
  }
  engine_.prefs().Save();
  return 0;
}
#endif

}  // namespace hv
