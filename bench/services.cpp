// The main-thread queue and the services beside a running frame:
//   BM_PostAndDrain      actions posted from 4 threads and drained by the main thread (per action)
//   BM_DrainEmpty        the per-frame drain when nothing was posted
//   BM_KitchenFrame/0|1  one frame of the kitchen scene, without a fetch and with a remote
//                        fetch stalled in flight (a server that accepts and never answers)

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "engine/Engine.h"
#include "engine/platform/DesktopServices.h"
#include "engine/platform/ThreadDispatcher.h"
#include "engine/scene/SceneManager.h"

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
    services->remote().SetUrl(server.Url());
    services->remote().options().totalTimeout = 600;
    services->remote().FetchAsync();
  }
  for (auto _ : state) engine.Frame(1.0 / 60.0);
  state.counters["fetch_in_flight"] = static_cast<double>(services->web().busy());
}
BENCHMARK(BM_KitchenFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
