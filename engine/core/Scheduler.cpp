// Delayed calls and sequences, run by the world each frame in game time.

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace hv {

// ---------------------------------------------------------------- delayed calls

void World::AddInvoke(Component* owner, std::shared_ptr<InvokeKeyBase> key,
                      std::function<void()> fn, double delay, double repeat) {
  // The due time is absolute game time, and a negative delay counts as none. The sign of repeat
  // decides the mode: below 0 runs once, 0 runs once a frame, above 0 is the period. At clock 10,
  // a delay of 2 and a repeat of 0.5 give 12, then 12.5.
  invokes_.push_back(
      {owner->handle_, std::move(key), std::move(fn), clock_.time + std::max(0.0, delay), repeat});
}

void World::CancelInvoke(const Component* owner, const InvokeKeyBase* key) {
  // Matches are only flagged, because a callback may cancel from inside RunInvokes, whose index
  // loop needs the entries to stay in place. A null key matches every call of the owner.
  for (auto& e : invokes_)
    if (e.owner == owner->handle_ && (!key || e.key->Equals(*key))) e.cancelled = true;
}

bool World::IsInvoking(const Component* owner, const InvokeKeyBase* key) const {
  for (auto& e : invokes_)
    if (!e.cancelled && e.owner == owner->handle_ && (!key || e.key->Equals(*key))) return true;
  return false;
}

void World::RunInvokes() {
  // Index loop: calls may schedule new calls, which wait at least until the next frame's pass.
  size_t count = invokes_.size();
  for (size_t i = 0; i < count && i < invokes_.size(); ++i) {
    InvokeEntry& e = invokes_[i];
    if (e.cancelled || e.due > clock_.time) continue;
    Component* c = ResolveComponent(e.owner);
    if (!c) {
      e.cancelled = true;
      continue;
    }
    auto fn = e.fn;  // the entry may move if the call schedules more
    // The entry is settled before the call, so a callback that cancels itself has the last word. A
    // period counts from the old due time: due 1.0, repeat 0.1 and clock 1.35 give 1.1, and the
    // backlog is worked off one call per frame.
    if (e.repeat < 0)
      e.cancelled = true;
    else
      e.due = e.repeat > 0 ? e.due + e.repeat : clock_.time + 1e-9;
    SafeCall(c, "Invoke", fn);
  }
  std::erase_if(invokes_, [](const InvokeEntry& e) { return e.cancelled; });
}

// ---------------------------------------------------------------- sequences

void World::DestroySequenceEntry(SequenceEntry& e) {
  while (!e.stack.empty()) {
    // Innermost first. A parent's awaiter holds a plain handle to its child, so destroying the
    // parent alone would not free the child.
    e.stack.back().destroy();
    e.stack.pop_back();
  }
}

SequenceId World::StartSequence(Component* owner, Sequence seq) {
  if (!seq.Valid()) return {};
  if (!owner->gameObject()->activeInHierarchy()) {
    LogWarning("Sequence couldn't be started because the game object '" +
               owner->gameObject()->name + "' is inactive");
    return {};
  }
  // Entries live on the heap because Advance keeps a reference to one while its coroutine may
  // start others and make sequences_ grow.
  auto entry = std::make_unique<SequenceEntry>();
  entry->id = nextSequenceId_++;
  entry->owner = owner->handle_;
  entry->stack.push_back(seq.Release());
  SequenceEntry* e = entry.get();
  sequences_.push_back(std::move(entry));
  SequenceId id{e->id};
  // The first stretch runs here, before the caller has the id. A sequence that never waits is
  // already over when its nonzero id is returned.
  Advance(*e);
  return id;
}

void World::StopSequence(const Component* owner, SequenceId id) {
  // A sequence may stop itself, and a running frame must not be destroyed, so this only sets a
  // flag that Advance and ResumeSequences act on.
  for (auto& e : sequences_)
    if (e->id == id.value && e->owner == owner->handle_) e->stopped = true;
}

void World::StopSequencesOf(const Component* owner) {
  for (auto& e : sequences_)
    if (e->owner == owner->handle_) e->stopped = true;
}

size_t World::RunningSequences() const {
  size_t n = 0;
  for (auto& e : sequences_)
    if (!e->stopped) ++n;
  return n;
}

void World::PrepareWait(SequenceEntry& e) {
  e.waitFrame = clock_.frameCount;
  switch (e.wait.kind) {
    case SequenceWait::Kind::Seconds:
      e.deadline = clock_.time + e.wait.seconds;
      break;
    case SequenceWait::Kind::RealSeconds:
      e.deadline = clock_.realtimeSinceStartup + e.wait.seconds;
      break;
    default:
      break;
  }
}

// Resumes the innermost coroutine of an entry until it waits or the whole stack ends.
void World::Advance(SequenceEntry& e) {
  Component* owner = ResolveComponent(e.owner);
  e.running = true;
  while (!e.stack.empty() && !e.stopped) {
    auto h = e.stack.back();
    h.promise().wait = {};
    h.resume();
    // The promise caught the exception, so it is rethrown here just to read its message. An error
    // in a child ends the whole stack; the awaiting parents don't get to handle it.
    if (h.promise().error) {
      std::exception_ptr err = h.promise().error;
      try {
        std::rethrow_exception(err);
      } catch (const std::exception& ex) {
        if (owner)
          LogError(owner->TypeName() + " sequence on '" + owner->gameObject()->Path() +
                   "': " + ex.what());
      } catch (...) {
        if (owner)
          LogError(owner->TypeName() + " sequence on '" + owner->gameObject()->Path() +
                   "': unknown error");
      }
      e.stopped = true;
      break;
    }
    if (h.done()) {
      h.destroy();
      e.stack.pop_back();
      continue;  // the awaiting parent goes on at once
    }
    SequenceWait& w = h.promise().wait;
    if (w.kind == SequenceWait::Kind::Child) {
      // The child becomes the new top and runs in the next round of this loop. If A awaits B, the
      // stack goes from [A] to [A, B] and back to [A] when B ends, within one frame if B never
      // waits.
      e.stack.push_back(
          std::coroutine_handle<Sequence::promise_type>::from_address(w.child.address()));
      w.child = {};
      continue;
    }
    e.wait = std::move(w);
    PrepareWait(e);
    break;
  }
  e.running = false;
  if (e.stack.empty()) e.stopped = true;
}

void World::ResumeSequences(bool endOfFrame) {
  size_t count = sequences_.size();
  for (size_t i = 0; i < count && i < sequences_.size(); ++i) {
    SequenceEntry& e = *sequences_[i];
    if (e.stopped || e.running) continue;
    Component* owner = ResolveComponent(e.owner);
    if (!owner) {
      e.stopped = true;
      continue;
    }
    bool ready = false;
    switch (e.wait.kind) {
      case SequenceWait::Kind::EndOfFrame:
        ready = endOfFrame;
        break;
      case SequenceWait::Kind::NextFrame:
        ready = !endOfFrame && clock_.frameCount > e.waitFrame;
        break;
      case SequenceWait::Kind::Seconds:
        // The frame check makes even a wait of 0 seconds last until a later frame. The small slack
        // absorbs rounding in the summed clock.
        ready = !endOfFrame && clock_.frameCount > e.waitFrame && clock_.time >= e.deadline - 1e-9;
        break;
      case SequenceWait::Kind::RealSeconds:
        ready = !endOfFrame && clock_.frameCount > e.waitFrame &&
                clock_.realtimeSinceStartup >= e.deadline - 1e-9;
        break;
      case SequenceWait::Kind::Until:
        if (!endOfFrame) {
          try {
            // There is no frame check here, so a wait begun in Update can end in the same frame's
            // pass. An empty predicate is never ready.
            ready = e.wait.until && e.wait.until();
          } catch (const std::exception& ex) {
            LogError(owner->TypeName() + " sequence on '" + owner->gameObject()->Path() +
                     "': " + ex.what());
            e.stopped = true;
          }
        }
        break;
      default:
        ready = !endOfFrame;
        break;
    }
    if (ready && !e.stopped) Advance(e);
  }
  // Frames of stopped sequences are freed here, never while one is running.
  for (auto& e : sequences_)
    if (e->stopped && !e->running) DestroySequenceEntry(*e);
  std::erase_if(sequences_, [](auto& e) { return e->stopped && !e->running; });
}

}  // namespace hv
