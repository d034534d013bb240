// Transforms: the local pose, its world-space views and the hierarchy.

#include <algorithm>
#include <functional>

#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace hv {

// ---------------------------------------------------------------- transform

static uint64_t g_transformClock = 1;

void Transform::Touch() {
  version_ = ++g_transformClock;
}

uint64_t Transform::version() const {
  uint64_t v = version_;
  for (const Transform* p = parent_; p; p = p->parent_) v = std::max(v, p->version_);
  return v;
}

void Transform::SetLocalPosition(Vector3 p) {
  localPosition_ = p;
  Touch();
}

void Transform::SetLocalEulerAngles(Vector3 e) {
  localEuler_ = e;
  localRotation_ = Quaternion::Euler(e);
  Touch();
}

void Transform::SetLocalRotation(Quaternion q) {
  localRotation_ = q.Normalized();
  localEuler_ = localRotation_.EulerAngles();
  Touch();
}

void Transform::SetLocalScale(Vector3 s) {
  localScale_ = s;
  Touch();
}

Matrix4x4 Transform::localToWorldMatrix() const {
  Matrix4x4 m = Matrix4x4::TRS(localPosition_, localRotation_, localScale_);
  for (const Transform* p = parent_; p; p = p->parent_)
    m = Matrix4x4::TRS(p->localPosition_, p->localRotation_, p->localScale_) * m;
  return m;
}

Vector3 Transform::position() const {
  return parent_ ? parent_->TransformPoint(localPosition_) : localPosition_;
}

void Transform::SetPosition(Vector3 p) {
  SetLocalPosition(parent_ ? parent_->InverseTransformPoint(p) : p);
}

Quaternion Transform::rotation() const {
  Quaternion q = localRotation_;
  for (const Transform* p = parent_; p; p = p->parent_) q = p->localRotation_ * q;
  return q;
}

void Transform::SetRotation(Quaternion q) {
  SetLocalRotation(parent_ ? parent_->rotation().Inverse() * q : q);
}

Vector3 Transform::lossyScale() const {
  Vector3 s = localScale_;
  for (const Transform* p = parent_; p; p = p->parent_) s = Vector3::Scale(s, p->localScale_);
  return s;
}

Transform* Transform::GetChild(int index) const {
  if (index < 0 || index >= childCount())
    throw std::out_of_range("Transform child " + std::to_string(index) + " out of range on '" +
                            gameObject()->name + "' (" + std::to_string(childCount()) +
                            " children)");
  return children_[index];
}

int Transform::GetSiblingIndex() const {
  auto& list = world().SiblingList(const_cast<Transform*>(this));
  auto it = std::find(list.begin(), list.end(), this);
  return it == list.end() ? 0 : static_cast<int>(it - list.begin());
}

void Transform::SetSiblingIndex(int index) {
  auto& list = world().SiblingList(this);
  auto it = std::find(list.begin(), list.end(), this);
  if (it == list.end()) return;
  list.erase(it);
  index = std::clamp(index, 0, static_cast<int>(list.size()));
  list.insert(list.begin() + index, this);
}

Transform* Transform::Find(std::string_view path) const {
  const Transform* cur = this;
  while (!path.empty()) {
    size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    const Transform* next = nullptr;
    for (Transform* c : cur->children_)
      if (c->gameObject()->name == part) {
        next = c;
        break;
      }
    if (!next) return nullptr;
    cur = next;
    if (slash == std::string_view::npos) break;
    path = path.substr(slash + 1);
  }
  return const_cast<Transform*>(cur);
}

bool Transform::IsChildOf(const Transform* other) const {
  for (const Transform* t = this; t; t = t->parent_)
    if (t == other) return true;
  return false;
}

Transform* Transform::root() const {
  const Transform* t = this;
  while (t->parent_) t = t->parent_;
  return const_cast<Transform*>(t);
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
  if (newParent == parent_) return;
  if (newParent && newParent->IsChildOf(this)) {
    LogError("Cannot parent '" + gameObject()->name + "' under its own descendant '" +
             newParent->gameObject()->name + "'");
    return;
  }
  Vector3 wp = position();
  Quaternion wr = rotation();
  Vector3 ws = lossyScale();
  GameObject* go = gameObject();
  World& w = world();
  w.RemoveFromParentList(go);
  parent_ = newParent;
  if (newParent) {
    newParent->children_.push_back(this);
    go->sceneId_ = newParent->gameObject()->sceneId_;
  } else {
    if (go->sceneId_ == World::kPrefabScene || !w.GetScene(go->sceneId_))
      go->sceneId_ = w.activeSceneId();
    w.GetScene(go->sceneId_)->roots.push_back(this);
  }
  // Children follow their new root's scene.
  std::function<void(Transform*)> setScene = [&](Transform* t) {
    t->gameObject()->sceneId_ = go->sceneId_;
    for (Transform* c : t->children_) setScene(c);
  };
  setScene(this);
  if (worldPositionStays) {
    if (newParent) {
      localPosition_ = newParent->InverseTransformPoint(wp);
      localRotation_ = (newParent->rotation().Inverse() * wr).Normalized();
      localEuler_ = localRotation_.EulerAngles();
      Vector3 ps = newParent->lossyScale();
      auto div = [](float a, float b) { return b == 0 ? 0 : a / b; };
      localScale_ = {div(ws.x, ps.x), div(ws.y, ps.y), div(ws.z, ps.z)};
    } else {
      localPosition_ = wp;
      localRotation_ = wr;
      localEuler_ = wr.EulerAngles();
      localScale_ = ws;
    }
  }
  Touch();
  w.PropagateActive(go, false);
}

}  // namespace hv
