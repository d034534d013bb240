#pragma once
// An engine over the desktop services with a cross-promotion panel built in
// code (icon image, title, two buttons) and a loopback server that answers the
// remote configuration, the descriptor and the icons, counting every request.

#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "engine/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/Application.h"
#include "engine/platform/AtomicFile.h"
#include "engine/platform/DesktopServices.h"
#include "engine/platform/GrownUpCheck.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "services/crosspromo/SelfCrossPromotionHandler.h"
#include "tests/engine/platform/TempFolder.h"
#include "tests/support/LoopbackServer.h"

namespace hv {

/// PNG bytes of a plain picture of the given size.
inline std::string PngBytes(int w, int h, const std::filesystem::path& scratch) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
  SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 200, 120, 40, 255));
  std::filesystem::path file = scratch / "icon.png";
  // The picture goes through a file, which is read back and removed. The name is fixed, so two
  // calls must not use the same scratch folder at once.
  IMG_SavePNG(s, file.c_str());
  SDL_FreeSurface(s);
  std::string bytes;
  ReadWholeFile(file, bytes);
  std::filesystem::remove(file);
  return bytes;
}

class PromoFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    // Fetches of this route are not counted; only the descriptor and icon routes add to hits.
    server.server.Get("/remote", [this](const httplib::Request&, httplib::Response& res) {
      std::lock_guard lock(mutex);
      res.set_content(remote, "application/json");
    });
    server.server.Get("/desc", [this](const httplib::Request& req, httplib::Response& res) {
      // Count locks the mutex itself, so it has to run before this handler takes the lock;
      // std::mutex cannot be locked twice by one thread.
      Count(req.path);
      std::function<void(httplib::Response&)> answer;
      {
        std::lock_guard lock(mutex);
        // Copied under the lock but called after it is released, so a test's answer may wait or
        // use the locking helpers without blocking the others.
        answer = descriptorAnswer;
      }
      if (answer) return answer(res);
      std::lock_guard lock(mutex);
      res.set_content(descriptor, "application/json");
    });
    server.server.Get(R"(/icon/(\w+))",
                      [this](const httplib::Request& req, httplib::Response& res) {
                        // Counted before the lookup, so a request for an unknown icon is a hit as
                        // well as a 404.
                        Count(req.path);
                        std::lock_guard lock(mutex);
                        auto it = icons.find(req.matches[1]);
                        if (it == icons.end()) {
                          res.status = 404;
                          return;
                        }
                        res.set_content(it->second, "image/png");
                      });
    // The map's size is read before the new key is inserted, so a, b, c and d become 10, 11, 12
    // and 13 pixels wide and can be told apart.
    for (const char* name : {"a", "b", "c", "d"})
      icons[name] = PngBytes(10 + static_cast<int>(icons.size()), 10, folder.path());
    Launch();
  }
  void TearDown() override {
    // The engine goes before the server it downloads from. The server must then stop here, because
    // the mutex and maps its handlers use are declared after it and so are destroyed before it.
    engine.reset();
    server.Stop();
  }

  /// A new run of the game on the same data folder, with the remote answer fetched.
  void Launch(bool showAds = true) {
    handler = nullptr;
    engine.reset();
    SelfCrossPromotionHandler::ResetRun();
    Engine::Options o;
    o.dataDir = folder.path() / "data";
    engine = std::make_unique<Engine>(o);
    {
      std::lock_guard lock(mutex);
      remote = std::string("{\"showAds\":") + (showAds ? "true" : "false") +
               ",\"CrossPromoUrl\":\"" + server.Url("/desc") + "\"}";
    }
    // The panel works in a run whose privacy policy has been accepted.
    services().web().Allow();
    auto& rc = services().remote();
    rc.SetUrl(server.Url("/remote"));
    rc.FetchAsync();
    ASSERT_TRUE(FramesUntil([&] { return rc.fetchesCompleted() > 0; }));
    services().reachability().Force(true);
  }

  /// Adds a panel with its handler; its Start runs in the next frame.
  SelfCrossPromotionHandler* AddPanel(bool splash = false) {
    GameObject* panel = world().CreateObject("PromoPanel");
    GameObject* icon = world().CreateObject("Icon", panel->transform());
    GameObject* title = world().CreateObject("Title", panel->transform());
    GameObject* play = world().CreateObject("Play", panel->transform());
    GameObject* ok = world().CreateObject("Ok", panel->transform());
    auto* h = panel->AddComponent<SelfCrossPromotionHandler>();
    h->PromoImage = icon->AddComponent<Image>();
    h->PromoTitle = title->AddComponent<Text>();
    h->PlayBtn = play->AddComponent<Button>();
    h->OkBtn = ok->AddComponent<Button>();
    // The fields can still be set after AddComponent, since Start does not run until the next
    // frame.
    h->SplashLoadCrossPromotion = splash;
    h->logOn = true;
    h->requestTimeout = 0.5f;
    handler = h;
    return h;
  }

  /// Runs frames until every download, and the panel's decode of its icon, has settled.
  void Settle() {
    for (int i = 0; i < 50; ++i) {
      services().Settle(5);
      for (int n = 0; n < 5000 && SelfCrossPromotionHandler::DecodesRunning() > 0; ++n)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      Frames(2);
    }
  }

  World& world() { return engine->world(); }
  DesktopServices& services() { return *DesktopServices::Of(world()); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine->Frame(1.0 / 60.0);
  }
  bool FramesUntil(const std::function<bool()>& pred, double seconds = 10) {
    // The limit is real time, not frame time, because the server answers in real time; the short
    // sleep in the loop leaves it room to do so.
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
      if (pred()) return true;
      Frames(1);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // One last look, in case the condition came true during the final frame or sleep.
    return pred();
  }

  void Count(const std::string& path) {
    std::lock_guard lock(mutex);
    ++hits[path];
  }
  int Hits(const std::string& path) {
    std::lock_guard lock(mutex);
    // A path never requested is inserted with zero, so asking about it is fine and gives 0.
    return hits[path];
  }
  void SetDescriptor(const std::string& body) {
    std::lock_guard lock(mutex);
    descriptor = body;
  }
  /// A descriptor whose entries are (id, icon name) pairs; icons are served at /icon/NAME.
  std::string Descriptor(int version,
                         const std::vector<std::pair<std::string, std::string>>& apps) {
    // Ids and icon names go in unescaped, so a quote or backslash in them would break the JSON.
    // The pair ("x", "a") gives the title "Title x" and the icon address /icon/a.
    std::string s = "{\"Version\":" + std::to_string(version) + ",\"AppsList-Android\":[";
    for (size_t i = 0; i < apps.size(); ++i) {
      if (i) s += ",";
      s += "{\"AppTitle\":\"Title " + apps[i].first + "\",\"IconUrl\":\"" +
           server.Url("/icon/" + apps[i].second) + "\",\"Id\":\"" + apps[i].first + "\"}";
    }
    return s + "],\"AppsList-iOS\":[]}";
  }

  /// A log line equal to `want`, or starting with it when it ends in '*'.
  bool Logged(const std::string& want) const {
    // rfind with position 0 matches only at the start of the line. The wanted text must not be
    // empty, since its last character is read.
    for (const auto& e : log.Entries())
      if (want.back() == '*' ? e.text.rfind(want.substr(0, want.size() - 1), 0) == 0
                             : e.text == want)
        return true;
    return false;
  }

  std::filesystem::path CacheFile() { return SelfCrossPromoUtils::GetSettingsFilePath(world()); }
  std::filesystem::path IconFile(int i) { return SelfCrossPromoUtils::GetImagePath(world(), i); }
  std::string Read(const std::filesystem::path& p) {
    std::string s;
    ReadWholeFile(p, s);
    return s;
  }

  TempFolder folder;
  LoopbackServer server;
  LogCapture log;
  std::unique_ptr<Engine> engine;
  SelfCrossPromotionHandler* handler = nullptr;
  std::mutex mutex;
  std::string remote;
  std::string descriptor;
  // When set, it takes over the descriptor route and the plain descriptor text is not sent.
  std::function<void(httplib::Response&)> descriptorAnswer;
  std::map<std::string, std::string> icons;
  std::map<std::string, int> hits;
};

}  // namespace hv
