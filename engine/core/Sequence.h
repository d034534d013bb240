#pragma once
// Timed sequences: C++20 coroutines owned by a component and resumed by the world.
//
//   Sequence Blink() {
//     eyes->Show();
//     co_await WaitForSeconds(0.2f);
//     eyes->Hide();
//   }
//   StartSequence(Blink());

#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

#include "engine/core/Coroutine.h"

namespace hv {

/// What a suspended sequence waits for.
struct SequenceWait {
  enum class Kind { None, Seconds, RealSeconds, NextFrame, EndOfFrame, Until, Child };
  Kind kind = Kind::None;
  double seconds = 0;  // duration; turned into a deadline by the runner
  std::function<bool()> until;
  std::coroutine_handle<> child;
};

/// A timed sequence (coroutine). Move-only; started with Component::StartSequence.
class Sequence {
 public:
  struct promise_type {
    SequenceWait wait;
    std::exception_ptr error;
    Sequence get_return_object() {
      return Sequence(std::coroutine_handle<promise_type>::from_promise(*this));
    }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { error = std::current_exception(); }
  };
  using Handle = std::coroutine_handle<promise_type>;

  Sequence() = default;
  explicit Sequence(Handle h) : handle_(h) {}
  Sequence(Sequence&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
  Sequence& operator=(Sequence&& o) noexcept {
    if (this != &o) {
      if (handle_) handle_.destroy();
      handle_ = std::exchange(o.handle_, {});
    }
    return *this;
  }
  Sequence(const Sequence&) = delete;
  Sequence& operator=(const Sequence&) = delete;
  ~Sequence() {
    if (handle_) handle_.destroy();
  }

  /// Gives up ownership of the coroutine frame.
  Handle Release() { return std::exchange(handle_, {}); }
  bool Valid() const { return static_cast<bool>(handle_); }

  /// Awaiting a sequence runs it to its end before the awaiting one goes on.
  auto operator co_await() && {
    struct Awaiter {
      Handle child;
      bool await_ready() const noexcept { return !child; }
      void await_suspend(Handle parent) noexcept {
        parent.promise().wait.kind = SequenceWait::Kind::Child;
        parent.promise().wait.child = child;
      }
      void await_resume() const noexcept {}
    };
    return Awaiter{Release()};
  }

 private:
  Handle handle_;
};

namespace detail {
struct WaitAwaiter {
  SequenceWait wait;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Sequence::Handle h) noexcept { h.promise().wait = std::move(wait); }
  void await_resume() const noexcept {}
};
}  // namespace detail

/// Waits game (scaled) seconds; stands still while the time scale is 0.
inline detail::WaitAwaiter WaitForSeconds(double seconds) {
  return {{SequenceWait::Kind::Seconds, seconds, {}, {}}};
}
/// Waits real seconds, whatever the time scale.
inline detail::WaitAwaiter WaitForSecondsRealtime(double seconds) {
  return {{SequenceWait::Kind::RealSeconds, seconds, {}, {}}};
}
/// Resumes in the next frame's sequence phase.
inline detail::WaitAwaiter NextFrame() {
  return {{SequenceWait::Kind::NextFrame, 0, {}, {}}};
}
/// Resumes after this frame has been drawn.
inline detail::WaitAwaiter EndOfFrame() {
  return {{SequenceWait::Kind::EndOfFrame, 0, {}, {}}};
}
/// Resumes in the first sequence phase in which pred() is true.
inline detail::WaitAwaiter WaitUntil(std::function<bool()> pred) {
  return {{SequenceWait::Kind::Until, 0, std::move(pred), {}}};
}

/// Identifies a started sequence for StopSequence; 0 = none.
struct SequenceId {
  uint64_t value = 0;
  explicit operator bool() const { return value != 0; }
  bool operator==(const SequenceId&) const = default;
};

}  // namespace hv
