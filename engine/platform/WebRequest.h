#pragma once
// HTTP GET into memory over libcurl on worker threads: connect and total
// timeouts, TLS peer and host verified, redirects limited to http(s), and a
// cap on the body. file:// addresses serve offline use. Completions arrive on
// the worker thread; receivers post their work to the main-thread queue.

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace hv {

struct WebOptions {
  double connectTimeout = 5;  ///< seconds
  double totalTimeout = 10;   ///< seconds
  size_t maxBytes = 1 << 20;  ///< a longer body fails the request
  int maxRedirects = 3;
  bool allowFile = true;  ///< file:// addresses
};

struct WebResult {
  bool ok = false;
  long status = 0;    ///< HTTP status (0 for files and transport errors)
  std::string body;   ///< the body when ok
  std::string error;  ///< why not, when not ok
};

/// A small pool of request threads. A client can be made held: until Allow() every request
/// fails at once without touching the network (the game allows it once the privacy policy has
/// been accepted).
class WebClient {
 public:
  explicit WebClient(int threads = 2, bool allowed = true);
  ~WebClient();
  WebClient(const WebClient&) = delete;
  WebClient& operator=(const WebClient&) = delete;

  /// Starts a GET; done runs on a worker thread (never before Get returns).
  void Get(const std::string& url, const WebOptions& options,
           std::function<void(const WebResult&)> done);
  /// The same, on the calling thread (tests, workers of other services).
  static WebResult GetNow(const std::string& url, const WebOptions& options,
                          const std::atomic<bool>* cancel = nullptr);
  /// Requests queued or running.
  size_t busy() const;
  /// Lets requests made from now on reach the network.
  void Allow() { allowed_ = true; }
  bool allowed() const { return allowed_; }
  /// The error of a request made while the client is held.
  static constexpr const char* kHeldError = "the network is not in use yet";

 private:
  struct Job {
    std::string url;
    WebOptions options;
    std::function<void(const WebResult&)> done;
    bool held = false;  ///< made before Allow(): fails without a request
  };
  void Run();

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Job> jobs_;
  size_t running_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<bool> allowed_;
  std::vector<std::thread> threads_;
  std::set<void*> transfers_;  ///< the running transfers' multi handles, woken on stop
};

}  // namespace hv
