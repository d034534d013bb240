// The main-thread queue and the services beside a running frame:
//   BM_PostAndDrain      actions posted from 4 threads and drained by the main thread (per action)
//   BM_DrainEmpty        the per-frame drain when nothing was posted
//   BM_KitchenFrame/0|1  one frame of the kitchen scene, without a fetch and with a remote
//                        fetch stalled in flight (a server that accepts and never answers)
//   BM_QuitWithRequestsInFlight  destroying the engine while two requests wait on a silent
//                        server, at offsets spread over a second (longest_quit_ms)
//   BM_IconArrives/0..3  the cross-promotion panel's first fill with one icon: an ordinary
//                        512x512 icon, a 66-byte PNG whose header claims 30,000 x 30,000, a
//                        real 12,000 x 12,000 PNG of about 420 kB, and the largest icon taken
//                        (1024 x 1024); longest_frame_ms is the longest frame from the
//                        descriptor's request to the filled panel (headless: drawing does not
//                        count), peak_extra_mb the peak resident memory above the level before it

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include <chrono>
#include <fstream>
#include <mutex>

#include "engine/Engine.h"
#include "engine/platform/DesktopServices.h"
#include "engine/platform/ThreadDispatcher.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "services/crosspromo/SelfCrossPromotionHandler.h"
#include "tests/engine/platform/TempFolder.h"
#include "tests/support/HostilePictures.h"
#include "tests/support/LoopbackServer.h"

namespace {

void BM_PostAndDrain(benchmark::State& state) {
  hv::Engine engine(hv::Engine::Options{});
  constexpr int kThreads = 4;
  constexpr int kPerThread = 2500;
  long ran = 0;
  for (auto _ : state) {
    std::atomic<int> done{0};
    std::vector<std::thread> producers;
    for (int t = 0; t < kThreads; ++t) {
      producers.emplace_back([&] {
        for (int i = 0; i < kPerThread; ++i) hv::ThreadDispatcher::Enqueue([&ran] { ++ran; });
        ++done;
      });
    }
    while (done.load() < kThreads) hv::ThreadDispatcher::Drain(engine.world());
    for (auto& p : producers) p.join();
    hv::ThreadDispatcher::Drain(engine.world());
  }
  state.SetItemsProcessed(state.iterations() * kThreads * kPerThread);
  // Seconds per action (the library prints it scaled, e.g. "52ns").
  state.counters["per_action"] =
      benchmark::Counter(static_cast<double>(state.iterations() * kThreads * kPerThread),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  if (ran != state.iterations() * kThreads * kPerThread) state.SkipWithError("actions lost");
}
BENCHMARK(BM_PostAndDrain)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DrainEmpty(benchmark::State& state) {
  hv::Engine engine(hv::Engine::Options{});
  for (auto _ : state) benchmark::DoNotOptimize(hv::ThreadDispatcher::Drain(engine.world()));
}
BENCHMARK(BM_DrainEmpty);

/// Accepts connections and never answers.
class SilentServer {
 public:
  SilentServer() {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    listen(fd_, 4);
    socklen_t len = sizeof a;
    getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
  }
  ~SilentServer() { close(fd_); }
  std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/config"; }

 private:
  int fd_ = -1;
  int port_ = 0;
};

void BM_KitchenFrame(benchmark::State& state) {
  const bool stalled = state.range(0) == 1;
  SilentServer server;
  hv::Engine engine(hv::Engine::Options{});
  hv::LoadErrors errors = engine.scenes().LoadNow("6.Kitchen");
  if (!errors.ok()) {
    state.SkipWithError("the kitchen scene did not load");
    return;
  }
  for (int i = 0; i < 30; ++i) engine.Frame(1.0 / 60.0);
  auto* services = hv::DesktopServices::Of(engine.world());
  if (stalled) {
    services->web().Allow();
    services->remote().SetUrl(server.Url());
    services->remote().options().totalTimeout = 600;
    services->remote().FetchAsync();
  }
  for (auto _ : state) engine.Frame(1.0 / 60.0);
  state.counters["fetch_in_flight"] = static_cast<double>(services->web().busy());
}
BENCHMARK(BM_KitchenFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_QuitWithRequestsInFlight(benchmark::State& state) {
  SilentServer server;
  double longest = 0;
  int round = 0;
  for (auto _ : state) {
    auto engine = std::make_unique<hv::Engine>(hv::Engine::Options{});
    auto* services = hv::DesktopServices::Of(engine->world());
    services->web().Allow();
    services->remote().SetUrl(server.Url());
    services->remote().options().totalTimeout = 600;
    services->remote().FetchAsync();
    hv::WebOptions o;
    o.totalTimeout = 600;
    services->web().Get(server.Url(), o, [](const hv::WebResult&) {});
    engine->Frame(1.0 / 60.0);
    // Quit at another point of libcurl's once-a-second progress call each round.
    std::this_thread::sleep_for(std::chrono::milliseconds(50 + 130 * (round++ % 8)));
    auto start = std::chrono::steady_clock::now();
    engine.reset();
    double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    longest = std::max(longest, took);
    state.SetIterationTime(took);
  }
  state.counters["longest_quit_ms"] = longest * 1000;
}
BENCHMARK(BM_QuitWithRequestsInFlight)
    ->Iterations(16)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

long StatusKb(const char* key) {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(key, 0) == 0) return std::stol(line.substr(std::string(key).size()));
  return -1;
}

void BM_IconArrives(benchmark::State& state) {
  const int kind = static_cast<int>(state.range(0));
  const std::string icon = kind == 0   ? hv::hostile::PngOfSize(512, 512)
                           : kind == 1 ? hv::hostile::PngClaiming(30000, 30000)
                           : kind == 2 ? hv::hostile::PngOfSize(12000, 12000)
                                       : hv::hostile::PngOfSize(1024, 1024);
  hv::LoopbackServer server;
  std::mutex mutex;
  std::string remote, descriptor;
  server.server.Get("/remote", [&](const httplib::Request&, httplib::Response& res) {
    std::lock_guard lock(mutex);
    res.set_content(remote, "application/json");
  });
  server.server.Get("/desc", [&](const httplib::Request&, httplib::Response& res) {
    std::lock_guard lock(mutex);
    res.set_content(descriptor, "application/json");
  });
  server.server.Get("/icon", [&](const httplib::Request&, httplib::Response& res) {
    res.set_content(icon, "image/png");
  });
  {
    std::lock_guard lock(mutex);
    remote = "{\"showAds\":true,\"CrossPromoUrl\":\"" + server.Url("/desc") + "\"}";
    descriptor = "{\"Version\":1,\"AppsList-Android\":[{\"AppTitle\":\"One\",\"IconUrl\":\"" +
                 server.Url("/icon") + "\",\"Id\":\"org.example.one\"}]}";
  }
  double longest = 0, peakMb = 0;
  for (auto _ : state) {
    state.PauseTiming();
    hv::TempFolder folder;
    hv::SelfCrossPromotionHandler::ResetRun();
    hv::Engine::Options options;
    options.dataDir = folder.path() / "data";
    hv::Engine engine(options);
    auto* services = hv::DesktopServices::Of(engine.world());
    services->web().Allow();
    services->reachability().Force(true);
    services->remote().SetUrl(server.Url("/remote"));
    services->remote().FetchAsync();
    while (services->remote().fetchesCompleted() == 0) {
      engine.Frame(1.0 / 60.0);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    hv::World& world = engine.world();
    hv::GameObject* panel = world.CreateObject("PromoPanel");
    auto* handler = panel->AddComponent<hv::SelfCrossPromotionHandler>();
    handler->PromoImage = world.CreateObject("Icon", panel->transform())->AddComponent<hv::Image>();
    handler->PlayBtn = world.CreateObject("Play", panel->transform())->AddComponent<hv::Button>();
    handler->OkBtn = world.CreateObject("Ok", panel->transform())->AddComponent<hv::Button>();
    // The peak is measured from here: the level the process stands at before the icon comes.
    { std::ofstream("/proc/self/clear_refs") << "5"; }
    const long baseKb = StatusKb("VmRSS:");
    state.ResumeTiming();
    double frameLongest = 0;
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    int after = -1;  // frames still to play once the panel is filled
    while (after != 0 && std::chrono::steady_clock::now() < until) {
      auto start = std::chrono::steady_clock::now();
      engine.Frame(1.0 / 60.0);
      frameLongest =
          std::max(frameLongest,
                   std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
      if (after < 0 && handler->PromoImage->gameObject()->activeSelf() &&
          hv::SelfCrossPromotionHandler::DecodesRunning() == 0)
        after = 10;
      if (after > 0) --after;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    state.PauseTiming();
    if (after != 0) state.SkipWithError("the panel was not filled within a minute");
    longest = std::max(longest, frameLongest);
    peakMb = std::max(peakMb, (StatusKb("VmHWM:") - baseKb) / 1024.0);
    state.counters["icon_shown"] = handler->PromoImage->sprite ? 1 : 0;
    state.ResumeTiming();
  }
  state.counters["longest_frame_ms"] = longest * 1000;
  state.counters["peak_extra_mb"] = peakMb;
  state.counters["icon_bytes"] = static_cast<double>(icon.size());
}
BENCHMARK(BM_IconArrives)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Arg(3)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
