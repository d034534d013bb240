// The web client going away while its request threads wait on a silent server:
// every transfer is given up, no completion runs, and each connection is
// closed by the client. Also run under ThreadSanitizer (the stop wakes the
// transfers from another thread).

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "engine/platform/WebRequest.h"

namespace hv {
namespace {

/// Accepts connections, reads each request and never answers; counts the requests read and the
/// connections the client closed.
class SilentHost {
 public:
  SilentHost() {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(fd_, 8);
    socklen_t len = sizeof a;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    thread_ = std::thread([this] { Serve(); });
  }
  ~SilentHost() {
    stop_ = true;
    thread_.join();
    for (int c : clients_) ::close(c);
    ::close(fd_);
  }
  std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/wait"; }

  std::atomic<int> requests{0};
  std::atomic<int> closedByClient{0};

 private:
  void Serve() {
    std::vector<std::string> got;
    std::vector<bool> counted, closed;
    while (!stop_) {
      std::vector<pollfd> fds{{fd_, POLLIN, 0}};
      for (int c : clients_) fds.push_back({c, POLLIN, 0});
      if (::poll(fds.data(), fds.size(), 10) <= 0) continue;
      if (fds[0].revents & POLLIN) {
        clients_.push_back(::accept(fd_, nullptr, nullptr));
        got.emplace_back();
        counted.push_back(false);
        closed.push_back(false);
      }
      for (size_t i = 1; i < fds.size(); ++i) {
        if (!(fds[i].revents & (POLLIN | POLLHUP)) || closed[i - 1]) continue;
        char buf[1024];
        ssize_t n = ::recv(fds[i].fd, buf, sizeof buf, 0);
        if (n <= 0) {
          closed[i - 1] = true;
          ++closedByClient;
          continue;
        }
        got[i - 1].append(buf, static_cast<size_t>(n));
        if (!counted[i - 1] && got[i - 1].find("\r\n\r\n") != std::string::npos) {
          counted[i - 1] = true;
          ++requests;
        }
      }
    }
  }

  int fd_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::vector<int> clients_;
  std::thread thread_;
};

bool WaitFor(const std::function<bool()>& pred) {
  for (int i = 0; i < 1000 && !pred(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return pred();
}

TEST(WebClientQuit, TransfersInFlightAreGivenUpAndTheirConnectionsClosed) {
  SilentHost host;
  std::atomic<int> completions{0};
  {
    WebClient client(2);
    WebOptions o;
    o.connectTimeout = 60;
    o.totalTimeout = 600;
    for (int i = 0; i < 3; ++i) client.Get(host.Url(), o, [&](const WebResult&) { ++completions; });
    // Both request threads are waiting on the host; the third request is still queued.
    ASSERT_TRUE(WaitFor([&] { return host.requests.load() == 2; }));
    EXPECT_EQ(client.busy(), 3u);
  }
  EXPECT_TRUE(WaitFor([&] { return host.closedByClient.load() == 2; }));
  EXPECT_EQ(host.requests.load(), 2);  // the queued one was never sent
  EXPECT_EQ(completions.load(), 0);
}

}  // namespace
}  // namespace hv
