// The browser page's view into the game: its test script finds where an object is on the
// canvas and checks scenario expectations against the live game; the answers go to the
// page's console through the game's log.
#ifdef __EMSCRIPTEN__

#include "app/WebPage.h"

#include <emscripten.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/Engine.h"
#include "engine/backend/sdl/SdlWindow.h"
#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/script/Runner.h"

namespace {
hv::Engine* gEngine = nullptr;
hv::SdlWindow* gWindow = nullptr;
std::string gAnswer;
}  // namespace

namespace hv {

void InstallWebPage(Engine& engine, SdlWindow& window) {
  gEngine = &engine;
  gWindow = &window;
}

}  // namespace hv

extern "C" {

/// "X Y": where the named object's position (or the world point "@X Y") is on the canvas,
/// in CSS pixels; "" when there is no such object.
EMSCRIPTEN_KEEPALIVE const char* hv_point(const char* what) {
  gAnswer.clear();
  hv::Camera* camera = gEngine ? hv::Camera::Main(gEngine->world()) : nullptr;
  if (!camera || !gWindow) return gAnswer.c_str();
  hv::Vector3 world;
  float x = 0, y = 0;
  if (what[0] == '@' && std::sscanf(what + 1, "%f %f", &x, &y) == 2) {
    world = {x, y, 0};
  } else if (hv::GameObject* go = gEngine->world().Find(what)) {
    world = go->transform()->position();
  } else {
    return gAnswer.c_str();
  }
  hv::Vector3 s = camera->WorldToScreenPoint(world);
  hv::Vector2 w = gWindow->ToWindow({s.x, s.y});
  std::ostringstream out;
  out << w.x << " " << w.y;
  gAnswer = out.str();
  return gAnswer.c_str();
}

/// Runs scenario lines (expectations, mostly) against the running game: 0 when all held.
EMSCRIPTEN_KEEPALIVE int hv_check(const char* lines) {
  if (!gEngine) return hv::kScenarioBroken;
  const char* file = "/tmp/page-check.hvs";
  std::ofstream(file) << lines << "\n";
  std::ostringstream err;
  int result = hv::RunScenario(*gEngine, file, err);
  std::string text = err.str();
  if (!text.empty()) hv::Log(text);
  hv::Log(result == hv::kScenarioPassed ? "Page check passed" : "Page check failed");
  return result;
}
}

#endif
