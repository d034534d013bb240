#pragma once
// The main-thread queue. Results that arrive on other threads (advertising,
// consent, analytics, web requests) are packed into parameterless actions and
// posted here from any thread; the frame runs them on the main thread after
// LateUpdate, in the order they were posted. Its mutex is the one lock that
// game code shares with other threads.

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

#include "engine/core/World.h"

namespace hv {

/// Who an action is for: a component of a particular world. An action bound to a receiver is
/// dropped when the receiver has been destroyed (or its world is gone) by the time it would run.
struct DispatchReceiver {
  uint64_t worldSerial = 0;
  Handle handle;
};

/// The process-wide queue of actions for the main thread (a component: its object is the
/// "Thread Dispatcher" that survives scene loads; the queue itself is class-wide).
class ThreadDispatcher : public Component {
 public:
  using Action = std::function<void()>;

  /// Creates the "Thread Dispatcher" object (once; again after it was disabled).
  static void Initialize(World& world);
  /// True while a dispatcher object exists.
  static bool isInitialized();

  /// Appends an action (any thread).
  static void Enqueue(Action action);
  /// Appends an action that runs only if `receiver` still exists when it is its turn.
  static void Enqueue(const DispatchReceiver& receiver, Action action);
  /// The receiver handle of a component (main thread: read it there, hand it to other threads).
  static DispatchReceiver Receiver(const Component& c);

  /// Runs every queued action (main thread; the frame calls it after LateUpdate). Actions that
  /// enqueue more actions see them run in the same drain. Returns how many ran.
  static size_t Drain(World& world);
  /// Whether something was posted since the last drain (read without the lock).
  static bool adEventsQueueEmpty() { return empty_.load(std::memory_order_acquire); }
  /// Drops every queued action (an engine being torn down).
  static void Clear();

  /// Serial number of a world whose frame drains the queue (0 = none).
  static uint64_t SerialOf(const World& world);

  void OnDisable() override;

 private:
  struct Entry {
    Action action;
    bool bound = false;
    DispatchReceiver receiver;
  };
  static std::recursive_mutex mutex_;
  static std::deque<Entry> adEventsQueue_;
  static std::atomic<bool> empty_;
  static bool initialized_;
};

/// The module that drains the queue each frame after LateUpdate (made by the engine).
std::shared_ptr<WorldModule> MakeDispatchModule(World& world);

}  // namespace hv
