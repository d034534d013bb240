/*
 * Runs delayed tasks one at a time on a single thread, ordered by due time on the steady clock or
 * on a clock moved by Advance. Post files a task under its due time and wakes the thread; Run
 * takes the earliest due task and calls it with the mutex released, so a task may itself use Post
 * or Now. Advance and Run meet through idle_, which Run signals whenever nothing is due.
 */
#include "engine/platform/ServiceWorker.h"

#include <chrono>

#include "engine/core/Log.h"

namespace hv {

ServiceWorker::ServiceWorker(std::string name, bool driven)
    : name_(std::move(name)), driven_(driven), start_(std::chrono::steady_clock::now()) {
  thread_ = std::thread([this] { Run(); });
}

ServiceWorker::~ServiceWorker() {
  Stop();
}

double ServiceWorker::NowLocked() const {
  if (driven_) return drivenNow_;
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
}

void ServiceWorker::Post(double delay, std::function<void()> task) {
  std::lock_guard lock(mutex_);
  if (stop_) return;
  // Driven: even a task without delay waits for the next Advance, so it never races the frame
  // that posted it.
  double d = delay > 0 ? delay : 0;
  // With the clock at 2.0 the task is due at 2.000000001, so Advance(2.0) leaves it waiting.
  if (driven_ && d < 1e-9) d = 1e-9;
  // The sequence number breaks ties: tasks due at the same time run in the order they were posted.
  tasks_.emplace(std::make_pair(NowLocked() + d, nextSeq_++), std::move(task));
  wake_.notify_all();
}

void ServiceWorker::Advance(double now) {
  if (!driven_) return;
  std::unique_lock lock(mutex_);
  if (now > drivenNow_) drivenNow_ = now;
  wake_.notify_all();
  // A task that waited here would wait for running_ to clear, which happens only after it returns.
  if (OnWorker()) return;
  idle_.wait(lock, [this] {
    return stop_ || (!running_ && (tasks_.empty() || tasks_.begin()->first.first > drivenNow_));
  });
}

double ServiceWorker::Now() const {
  std::lock_guard lock(mutex_);
  return NowLocked();
}

size_t ServiceWorker::pending() const {
  std::lock_guard lock(mutex_);
  return tasks_.size() + (running_ ? 1 : 0);
}

void ServiceWorker::Stop() {
  {
    std::lock_guard lock(mutex_);
    if (stop_ && !thread_.joinable()) return;
    stop_ = true;
    tasks_.clear();
    wake_.notify_all();
    idle_.notify_all();
  }
  // A thread cannot join itself, so a Stop called from a task only sets the flag.
  if (thread_.joinable() && !OnWorker()) thread_.join();
}

void ServiceWorker::Run() {
  std::unique_lock lock(mutex_);
  while (!stop_) {
    if (tasks_.empty()) {
      idle_.notify_all();
      wake_.wait(lock);
      continue;
    }
    double due = tasks_.begin()->first.first;
    double now = NowLocked();
    if (due > now) {
      idle_.notify_all();
      if (driven_)
        wake_.wait(lock);
      else
        wake_.wait_for(lock, std::chrono::duration<double>(due - now));
      continue;
    }
    auto task = std::move(tasks_.begin()->second);
    tasks_.erase(tasks_.begin());
    running_ = true;
    lock.unlock();
    try {
      task();
    } catch (const std::exception& e) {
      LogError(name_ + ": " + e.what());
    }
    lock.lock();
    running_ = false;
  }
  idle_.notify_all();
}

}  // namespace hv
