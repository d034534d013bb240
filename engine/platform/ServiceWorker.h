#pragma once
// A service's own thread: tasks run on it after a delay. In the window the
// delay is real time; headless, the service clock is driven by the frames
// (Advance), and Advance returns only once every task that has come due has
// run, so a scripted run sees each result in the same frame every time.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>

namespace hv {

class ServiceWorker {
 public:
  /// driven: the clock moves only through Advance (headless).
  ServiceWorker(std::string name, bool driven);
  ~ServiceWorker();
  ServiceWorker(const ServiceWorker&) = delete;
  ServiceWorker& operator=(const ServiceWorker&) = delete;

  /// Runs task on the worker thread after delay seconds of the service clock (any thread).
  void Post(double delay, std::function<void()> task);
  /// Driven clock: moves it to now and waits until every task due by then has run (main thread).
  void Advance(double now);
  /// The service clock (seconds since the worker started, or the driven time).
  double Now() const;
  /// Tasks not yet run.
  size_t pending() const;
  /// Drops every pending task and ends the thread.
  void Stop();
  bool driven() const { return driven_; }
  /// True on the worker's own thread.
  bool OnWorker() const { return std::this_thread::get_id() == thread_.get_id(); }

 private:
  double NowLocked() const;
  void Run();

  std::string name_;
  bool driven_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  std::multimap<std::pair<double, uint64_t>, std::function<void()>> tasks_;
  uint64_t nextSeq_ = 0;
  double drivenNow_ = 0;
  bool running_ = false;  // a task is being run
  bool stop_ = false;
  std::chrono::steady_clock::time_point start_;
  std::thread thread_;
};

}  // namespace hv
