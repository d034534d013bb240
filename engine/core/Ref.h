#pragma once
// Ref<T>: a checked handle to a scene object or component. It empties itself
// when its target is destroyed, and dereferencing an empty Ref throws
// MissingReference instead of touching freed memory.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <type_traits>

namespace hv {

class World;
class GameObject;
class Component;

/// Thrown when an empty Ref is dereferenced.
class MissingReference : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// Slot index and generation of a live object or component; generation 0 = none.
struct Handle {
  uint32_t index = 0;
  uint32_t generation = 0;
  bool operator==(const Handle&) const = default;
};

namespace detail {
GameObject* ResolveObject(const World* w, Handle h);
Component* ResolveComponent(const World* w, Handle h);
[[noreturn]] void ThrowMissing(const World* w, Handle h, bool isObject, const char* type);
std::string TypeNameOf(const std::type_info& t);
}  // namespace detail

/// A reference to a GameObject or a component of type T.
template <class T>
class Ref {
 public:
  static constexpr bool kIsObject = std::is_same_v<std::remove_const_t<T>, GameObject>;

  Ref() = default;
  Ref(std::nullptr_t) {}  // NOLINT: implicit, like assigning none
  Ref(T* target);         // NOLINT: implicit from a live pointer
  template <class U>
  requires(std::is_base_of_v<T, U> && !std::is_same_v<T, U>) Ref(const Ref<U>& o)
      : Ref(o.get()) {}  // NOLINT: upcast

  /// The target, or nullptr when empty or destroyed.
  T* get() const {
    if (!world_) return nullptr;
    if constexpr (kIsObject) {
      return detail::ResolveObject(world_, handle_);
    } else {
      return static_cast<T*>(detail::ResolveComponent(world_, handle_));
    }
  }
  /// The target; throws MissingReference when there is none.
  T* operator->() const { return Checked(); }
  T& operator*() const { return *Checked(); }
  T* Checked() const {
    T* p = get();
    if (!p) detail::ThrowMissing(world_, handle_, kIsObject, typeid(T).name());
    return p;
  }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const Ref& o) const { return get() == o.get(); }
  bool operator==(const T* p) const { return get() == p; }
  bool operator==(std::nullptr_t) const { return get() == nullptr; }
  /// True when the Ref was set to a target (alive or not).
  bool WasAssigned() const { return world_ != nullptr; }
  Handle handle() const { return handle_; }

 private:
  const World* world_ = nullptr;
  Handle handle_;
};

}  // namespace hv
