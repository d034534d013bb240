/*
 * Carries actions from other threads to the one that drains the queue, once per frame through a
 * world module. Enqueue appends under the mutex and marks the queue as not empty; Drain reads that
 * mark first, so a frame with nothing posted takes no lock. The queue is static and shared by all
 * worlds, which is why a bound entry carries the serial of its world.
 */
#include "engine/platform/ThreadDispatcher.h"

#include <memory>

#include "engine/core/Log.h"
#include "engine/core/Registry.h"

namespace hv {

// Recursive because Drain holds it while an action runs, and that action may call Enqueue on the
// same thread. Other threads that post meanwhile wait until the drain ends.
std::recursive_mutex ThreadDispatcher::mutex_;
std::deque<ThreadDispatcher::Entry> ThreadDispatcher::adEventsQueue_;
std::atomic<bool> ThreadDispatcher::empty_{true};
bool ThreadDispatcher::initialized_ = false;

namespace {

// Starts at 1 because SerialOf returns 0 for a world without a dispatch module.
std::atomic<uint64_t> gNextSerial{1};

/// Drains the queue once per frame, after LateUpdate; gives its world a serial number so that
/// receivers of a world that has gone are never resolved against a new one.
class DispatchModule : public WorldModule {
 public:
  explicit DispatchModule(World& world) : world_(world), serial_(gNextSerial++) {
    world_.AddModule(this);
    world_.Provide<DispatchModule>(this);
  }
  ~DispatchModule() override {
    // What was posted for this world has nothing left to run against.
    ThreadDispatcher::Clear();
    world_.RemoveModule(this);
    world_.Provide<DispatchModule>(nullptr);
  }
  void AfterLateUpdate() override { ThreadDispatcher::Drain(world_); }
  uint64_t serial() const { return serial_; }

 private:
  World& world_;
  uint64_t serial_;
};

}  // namespace

std::shared_ptr<WorldModule> MakeDispatchModule(World& world) {
  return std::make_shared<DispatchModule>(world);
}

uint64_t ThreadDispatcher::SerialOf(const World& world) {
  auto* m = world.Get<DispatchModule>();
  return m ? m->serial() : 0;
}

void ThreadDispatcher::Initialize(World& world) {
  if (initialized_) return;
  GameObject* go = world.CreateObject("Thread Dispatcher");
  go->AddComponent<ThreadDispatcher>();
  world.DontDestroyOnLoad(go);
  initialized_ = true;
}

bool ThreadDispatcher::isInitialized() {
  return initialized_;
}

// Lets the next Initialize create a new object instead of returning early.
void ThreadDispatcher::OnDisable() {
  initialized_ = false;
}

DispatchReceiver ThreadDispatcher::Receiver(const Component& c) {
  return {SerialOf(c.world()), c.handle()};
}

void ThreadDispatcher::Enqueue(Action action) {
  std::lock_guard lock(mutex_);
  adEventsQueue_.push_back({std::move(action), false, {}});
  empty_.store(false, std::memory_order_release);
}

void ThreadDispatcher::Enqueue(const DispatchReceiver& receiver, Action action) {
  std::lock_guard lock(mutex_);
  adEventsQueue_.push_back({std::move(action), true, receiver});
  empty_.store(false, std::memory_order_release);
}

size_t ThreadDispatcher::Drain(World& world) {
  if (empty_.load(std::memory_order_acquire)) return 0;
  const uint64_t serial = SerialOf(world);
  size_t ran = 0;
  std::lock_guard lock(mutex_);
  while (!adEventsQueue_.empty()) {
    Entry e = std::move(adEventsQueue_.front());
    adEventsQueue_.pop_front();
    // Stored before the action runs, so an action that enqueues turns it back to false; the loop
    // then pops that entry too and stores true again.
    empty_.store(true, std::memory_order_release);
    if (!e.action) continue;
    // The serial is compared first, so a handle from another world is never looked up in this one:
    // an entry with serial 1 drained by world 2 is dropped here.
    if (e.bound &&
        (e.receiver.worldSerial != serial || !world.ResolveComponent(e.receiver.handle))) {
      continue;  // its receiver is gone: the result has no one to go to
    }
    try {
      e.action();
    } catch (const std::exception& ex) {
      LogError(std::string("ThreadDispatcher: ") + ex.what());
    }
    // An action that threw is counted as well; empty and dropped ones are not.
    ++ran;
  }
  return ran;
}

void ThreadDispatcher::Clear() {
  std::lock_guard lock(mutex_);
  adEventsQueue_.clear();
  empty_.store(true, std::memory_order_release);
}

HV_REGISTER_COMPONENT(ThreadDispatcher) {}

}  // namespace hv
