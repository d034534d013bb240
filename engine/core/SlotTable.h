#pragma once
// A table of slots addressed by Handle (index + generation). Freeing a slot
// bumps its generation, so old handles read as empty, and keeps a short
// description of what lived there for error messages. Freed slots are reused
// only once many are free, so a recently destroyed target can still be named.

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "engine/core/Ref.h"

namespace hv {

template <class T>
class SlotTable {
 public:
  struct Slot {
    T value{};
    uint32_t generation = 1;
    std::string lastName;
  };

  /// Free slots kept back before any is reused.
  static constexpr size_t kReuseAfter = 64;

  SlotTable() {
    slots_.reserve(1024);
    slots_.emplace_back();  // index 0 is never used, so Handle{} is always empty
  }

  /// Takes a slot (a reused one once enough are free) and stores value in it.
  Handle Add(T value) {
    uint32_t index;
    if (free_.size() > kReuseAfter) {
      index = free_.front();
      free_.pop_front();
    } else {
      index = static_cast<uint32_t>(slots_.size());
      slots_.emplace_back();
    }
    Slot& s = slots_[index];
    s.value = std::move(value);
    return {index, s.generation};
  }

  /// The slot a live handle names, or nullptr.
  Slot* Live(Handle h) {
    if (h.index == 0 || h.index >= slots_.size()) return nullptr;
    Slot& s = slots_[h.index];
    return s.generation == h.generation ? &s : nullptr;
  }
  const Slot* Live(Handle h) const { return const_cast<SlotTable*>(this)->Live(h); }

  /// Empties a slot; handles to it read as empty from now on.
  void Free(uint32_t index, std::string lastName) {
    Slot& s = slots_[index];
    s.value = T{};
    s.lastName = std::move(lastName);
    ++s.generation;
    free_.push_back(index);
  }

  /// What a handle freed by the last Free of its slot pointed at; nullptr when unknown.
  const std::string* DeadName(Handle h) const {
    if (h.index == 0 || h.index >= slots_.size()) return nullptr;
    const Slot& s = slots_[h.index];
    return s.generation == h.generation + 1 ? &s.lastName : nullptr;
  }

  /// Every slot, index 0 included (for teardown).
  std::vector<Slot>& slots() { return slots_; }

 private:
  std::vector<Slot> slots_;
  std::deque<uint32_t> free_;
};

}  // namespace hv
