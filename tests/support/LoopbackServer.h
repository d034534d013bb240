#pragma once
// A cpp-httplib server on 127.0.0.1 at a free port, run on its own thread for
// one test. Register handlers first: the server starts with the first Url().
// Handlers that stall watch `stopping` so the test can end at once.

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

namespace hv {

class LoopbackServer {
 public:
  LoopbackServer() { port_ = server.bind_to_any_port("127.0.0.1"); }
  ~LoopbackServer() { Stop(); }
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  void Stop() {
    stopping = true;
    if (thread_.joinable()) {
      server.stop();
      thread_.join();
    }
  }
  std::string Url(const std::string& path) {
    if (!thread_.joinable() && !stopping) {
      thread_ = std::thread([this] { server.listen_after_bind(); });
      while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }
  /// Sleeps in a handler for up to `seconds`, or until the server stops.
  void Stall(double seconds) {
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!stopping && std::chrono::steady_clock::now() < end)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }

  httplib::Server server;
  std::atomic<bool> stopping{false};

 private:
  int port_ = 0;
  std::thread thread_;
};

}  // namespace hv
