#pragma once
// Scene objects, their transforms and components.

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "engine/core/Clock.h"
#include "engine/core/Math.h"
#include "engine/core/Random.h"
#include "engine/core/Ref.h"
#include "engine/core/Sequence.h"

namespace hv {

class Transform;
class Collider2D;
struct Collision2D;

/// Base of everything attached to a GameObject. Handlers are called by the
/// world inside a catch-all that logs and lets the frame go on.
class Component {
 public:
  static constexpr uint8_t kCallsUpdate = 1, kCallsFixedUpdate = 2, kCallsLateUpdate = 4;

  Component() = default;
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;
  virtual ~Component() = default;

  GameObject* gameObject() const { return owner_; }
  Transform* transform() const;
  World& world() const;
  /// The owning object's name.
  const std::string& name() const;
  const std::string& tag() const;
  bool CompareTag(std::string_view t) const;
  /// Registered type name (or the C++ name when unregistered).
  std::string TypeName() const;
  Handle handle() const { return handle_; }

  bool enabled() const { return enabled_; }
  /// Enables or disables; calls OnEnable / OnDisable when the object is active.
  void SetEnabled(bool value);
  bool isActiveAndEnabled() const;

  template <class T>
  T* GetComponent() const;
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  T* GetComponentInParent() const;

  // Lifecycle and contact handlers.
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  // The base versions tell the world that this type has no such handler, so it stops calling it.
  virtual void Update();
  virtual void FixedUpdate();
  virtual void LateUpdate();
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnTriggerEnter2D(Collider2D* /*other*/) {}
  virtual void OnTriggerStay2D(Collider2D* /*other*/) {}
  virtual void OnTriggerExit2D(Collider2D* /*other*/) {}
  virtual void OnCollisionEnter2D(const Collision2D& /*collision*/) {}
  /// Pointer pressed, dragged and released on this object's collider.
  virtual void OnMouseDown() {}
  virtual void OnMouseDrag() {}
  virtual void OnMouseUp() {}

  // Delayed calls of this component's operations, in game time.
  template <class T>
  void Invoke(void (T::*op)(), double seconds);
  template <class T>
  void InvokeRepeating(void (T::*op)(), double seconds, double repeatRate);
  template <class T>
  void CancelInvoke(void (T::*op)());
  template <class T>
  bool IsInvoking(void (T::*op)()) const;
  void CancelInvoke();
  bool IsInvoking() const;

  /// Starts a sequence; it runs at once up to its first wait. Refused (with a
  /// logged warning) while the object is inactive.
  SequenceId StartSequence(Sequence sequence);
  void StopSequence(SequenceId id);
  void StopAllSequences();

 protected:
  const Clock& time() const;
  Random& random() const;

 private:
  friend class World;
  friend class GameObject;
  GameObject* owner_ = nullptr;
  Handle handle_;
  bool enabled_ = true;
  bool awoken_ = false;
  bool enableCalled_ = false;  // OnEnable delivered, OnDisable owed
  bool started_ = false;
  bool startQueued_ = false;
  bool destroyQueued_ = false;
  // Per-frame handlers the world still calls (kCallsUpdate...); cleared by the base versions.
  uint8_t frameCalls_ = kCallsUpdate | kCallsFixedUpdate | kCallsLateUpdate;
};

/// Position, rotation and scale in a parent's space; the object hierarchy.
class Transform : public Component {
 public:
  Vector3 localPosition() const { return localPosition_; }
  void SetLocalPosition(Vector3 p);
  Vector3 localEulerAngles() const { return localEuler_; }
  void SetLocalEulerAngles(Vector3 e);
  Quaternion localRotation() const { return localRotation_; }
  void SetLocalRotation(Quaternion q);
  /// Sets the rotation and its Euler angles exactly as given (copies of another transform).
  void SetLocalRotation(Quaternion q, Vector3 euler);
  Vector3 localScale() const { return localScale_; }
  void SetLocalScale(Vector3 s);

  Vector3 position() const;
  void SetPosition(Vector3 p);
  Quaternion rotation() const;
  void SetRotation(Quaternion q);
  Vector3 eulerAngles() const { return rotation().EulerAngles(); }
  void SetEulerAngles(Vector3 e) { SetRotation(Quaternion::Euler(e)); }
  /// World scale, ignoring rotation skew.
  Vector3 lossyScale() const;

  Matrix4x4 localToWorldMatrix() const;
  Matrix4x4 worldToLocalMatrix() const { return localToWorldMatrix().Inverse(); }
  Vector3 TransformPoint(Vector3 p) const { return localToWorldMatrix().MultiplyPoint(p); }
  Vector3 InverseTransformPoint(Vector3 p) const { return worldToLocalMatrix().MultiplyPoint(p); }

  Transform* parent() const { return parent_; }
  /// Re-parents; with worldPositionStays the world pose is kept. nullptr = scene root.
  void SetParent(Transform* newParent, bool worldPositionStays = true);
  int childCount() const { return static_cast<int>(children_.size()); }
  /// Child by index; throws std::out_of_range when there is none.
  Transform* GetChild(int index) const;
  const std::vector<Transform*>& children() const { return children_; }
  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsFirstSibling() { SetSiblingIndex(0); }
  void SetAsLastSibling() { SetSiblingIndex(1 << 30); }
  /// Descendant by a "/"-joined path of names, first match in sibling order.
  Transform* Find(std::string_view path) const;
  bool IsChildOf(const Transform* other) const;
  Transform* root() const;

  /// Bumped on every change of this transform or an ancestor (for physics sync).
  uint64_t version() const;

 private:
  friend class World;
  friend class GameObject;
  void Touch();
  Vector3 localPosition_;
  Vector3 localEuler_;
  Quaternion localRotation_;
  Vector3 localScale_{1, 1, 1};
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  uint64_t version_ = 1;
};

/// A transform with a UI rectangle (size and pivot in canvas units).
class RectTransform : public Transform {
 public:
  Vector2 sizeDelta{100, 100};
  Vector2 pivot{0.5f, 0.5f};
  Vector2 anchoredPosition() const { return localPosition().xy(); }
  void SetAnchoredPosition(Vector2 p) { SetLocalPosition({p.x, p.y, localPosition().z}); }
  /// The rectangle in local units, relative to the pivot.
  Rect rect() const {
    return {-pivot.x * sizeDelta.x, -pivot.y * sizeDelta.y, sizeDelta.x, sizeDelta.y};
  }
  /// The world-space bounds of the rectangle's four corners (rotation and scale included).
  Rect worldRect() const {
    Rect r = rect();
    Vector2 lo{1e30f, 1e30f}, hi{-1e30f, -1e30f};
    for (Vector2 c : {Vector2{r.x, r.y}, Vector2{r.x + r.width, r.y}, Vector2{r.x, r.y + r.height},
                      Vector2{r.x + r.width, r.y + r.height}}) {
      Vector2 w = TransformPoint({c.x, c.y, 0}).xy();
      lo = {std::min(lo.x, w.x), std::min(lo.y, w.y)};
      hi = {std::max(hi.x, w.x), std::max(hi.y, w.y)};
    }
    return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
  }
};

/// A node of the scene graph.
class GameObject {
 public:
  GameObject(const GameObject&) = delete;
  GameObject& operator=(const GameObject&) = delete;
  ~GameObject();

  std::string name;
  std::string tag = "Untagged";
  int layer = 0;

  World& world() const { return *world_; }
  Transform* transform() const { return transform_; }
  RectTransform* rectTransform() const;
  Handle handle() const { return handle_; }
  int sceneId() const { return sceneId_; }
  bool CompareTag(std::string_view t) const { return tag == t; }

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  /// Activates or deactivates this object and so its children.
  void SetActive(bool value);
  /// Destroy has been called; the object goes at the end of the frame.
  bool destroyQueued() const { return destroyQueued_; }
  /// "Root/Child/This" from the scene root.
  std::string Path() const;

  template <class T>
  T* GetComponent() const;
  template <class T>
  std::vector<T*> GetComponents() const;
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
  template <class T>
  T* GetComponentInParent() const;
  template <class T, class... Args>
  T* AddComponent(Args&&... args);
  Component* AddComponent(std::unique_ptr<Component> component);
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

 private:
  friend class World;
  friend class Transform;
  explicit GameObject(World* w) : world_(w) {}
  World* world_;
  Handle handle_;
  Transform* transform_ = nullptr;
  std::vector<std::unique_ptr<Component>> components_;
  int sceneId_ = 0;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;
  bool destroyQueued_ = false;
};

// ---- templates ----

template <class T>
T* GameObject::GetComponent() const {
  for (const auto& c : components_)
    if (auto* t = dynamic_cast<T*>(c.get())) return t;
  return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponents() const {
  std::vector<T*> out;
  for (const auto& c : components_)
    if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
  return out;
}

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
  if (!includeInactive && !activeInHierarchy_) return nullptr;
  if (auto* t = GetComponent<T>()) return t;
  for (Transform* child : transform_->children())
    if (auto* t = child->gameObject()->GetComponentInChildren<T>(includeInactive)) return t;
  return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
  std::vector<T*> out;
  if (!includeInactive && !activeInHierarchy_) return out;
  for (auto* t : GetComponents<T>()) out.push_back(t);
  for (Transform* child : transform_->children())
    for (auto* t : child->gameObject()->GetComponentsInChildren<T>(includeInactive))
      out.push_back(t);
  return out;
}

template <class T>
T* GameObject::GetComponentInParent() const {
  for (const Transform* t = transform_; t; t = t->parent())
    if (auto* c = t->gameObject()->GetComponent<T>()) return c;
  return nullptr;
}

template <class T, class... Args>
T* GameObject::AddComponent(Args&&... args) {
  return static_cast<T*>(AddComponent(std::make_unique<T>(std::forward<Args>(args)...)));
}

template <class T>
T* Component::GetComponent() const {
  return owner_->GetComponent<T>();
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
  return owner_->GetComponentInChildren<T>(includeInactive);
}
template <class T>
T* Component::GetComponentInParent() const {
  return owner_->GetComponentInParent<T>();
}

template <class T>
Ref<T>::Ref(T* target) {
  if (!target) return;
  if constexpr (kIsObject) {
    world_ = &target->world();
    handle_ = target->handle();
  } else {
    world_ = &static_cast<const Component*>(target)->world();
    handle_ = static_cast<const Component*>(target)->handle();
  }
}

}  // namespace hv
