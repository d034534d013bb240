// Transforms: the local pose, its world-space views and the hierarchy.

#include <algorithm>
#include <functional>

#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/World.h"

namespace hv {

namespace {

// Scene data's forms of a position or scale: a number is the same on every axis; [x, y] leaves
// z at defaultZ.
LoadErrors ReadPoseVector(const json& j, Vector3& out, float defaultZ) {
  // One number fills all three axes, while a pair takes z from defaultZ: for a scale, 2 gives (2,
  // 2, 2) and [2, 3] gives (2, 3, 1). out is written only on success, so a failed read leaves the
  // caller's value alone.
  if (j.is_number()) {
    float v;
    if (!ReadFloat(j, v)) return "expected a number within float range";
    out = {v, v, v};
    return {};
  }
  if (j.is_array() && (j.size() == 2 || j.size() == 3)) {
    float f[3] = {0, 0, defaultZ};
    for (size_t i = 0; i < j.size(); ++i) {
      if (!j[i].is_number()) return "expected [x, y] or [x, y, z]";
      if (!ReadFloat(j[i], f[i])) return "expected [x, y] or [x, y, z] within float range";
    }
    out = {f[0], f[1], f[2]};
    return {};
  }
  return "expected [x, y] or [x, y, z]";
}

json WriteVector(Vector3 v) {
  return json::array({v.x, v.y, v.z});
}

// A pose field: how it is read from scene data, written back, copied (null: a view that is not
// copied) and reached as a Vector3.
FieldInfo PoseField(const char* name, LoadErrors (*read)(Transform&, const json&),
                    json (*write)(const Transform&), void (*copy)(Transform&, const Transform&),
                    Vector3 (*get)(const Component&), void (*set)(Component&, Vector3)) {
  FieldInfo f;
  f.name = name;
  f.typeName = "Vector3";
  f.read = [read](Component& c, const json& j, FieldContext&) {
    return read(static_cast<Transform&>(c), j);
  };
  f.write = [write](const Component& c, FieldContext&) {
    return write(static_cast<const Transform&>(c));
  };
  // Without a copy function f.copy stays empty, which marks the field as a view whose value is
  // derived from other fields.
  if (copy)
    f.copy = [copy](Component& d, const Component& s) {
      copy(static_cast<Transform&>(d), static_cast<const Transform&>(s));
    };
  f.getVector3 = get;
  f.setVector3 = set;
  return f;
}

// Euler angles as scene data gives them: degrees about z, or [x, y, z].
LoadErrors ReadEuler(const json& j, Vector3& out) {
  if (j.is_number()) {
    float z;
    if (!ReadFloat(j, z)) return "expected a number within float range";
    out = {0, 0, z};
    return {};
  }
  // Unlike a position, a pair is refused here, so the default z passed on below is never used.
  if (!j.is_array() || j.size() != 3) return "expected degrees about z or [x, y, z]";
  return ReadPoseVector(j, out, 0);
}

json WriteEuler(Vector3 e) {
  // A turn about z alone is written as a bare number, the short form ReadEuler accepts: (0, 0, 90)
  // becomes 90 and reads back as (0, 0, 90).
  if (e.x == 0 && e.y == 0) return e.z;
  return WriteVector(e);
}

// A rectangle field ("size", "pivot") of a UI object: [x, y].
FieldInfo RectField(const char* name, Vector2 RectTransform::*member) {
  FieldInfo f;
  f.name = name;
  f.typeName = "Vector2";
  f.read = [member](Component& c, const json& j, FieldContext&) -> LoadErrors {
    float v[2];
    // The values go through a local array, so the member changes only when both numbers were read.
    if (auto e = ReadFloats(j, v, 2, "[x, y]"); !e.empty()) return e;
    static_cast<RectTransform&>(c).*member = {v[0], v[1]};
    return {};
  };
  f.write = [member](const Component& c, FieldContext&) -> json {
    Vector2 v = static_cast<const RectTransform&>(c).*member;
    return json::array({v.x, v.y});
  };
  f.copy = [member](Component& d, const Component& s) {
    static_cast<RectTransform&>(d).*member = static_cast<const RectTransform&>(s).*member;
  };
  return f;
}

}  // namespace

// The pose is registered like any component's fields, so scene data, Instantiate and scripts
// ("set PATH Transform.position [1, 2]") read, copy and compare it the same way. Every object
// has exactly one transform, made with the object: scene data cannot add one.
HV_REGISTER_COMPONENT(Transform) {
  r.Abstract();
  r.AddField(PoseField(
      "position",
      [](Transform& t, const json& j) {
        Vector3 v;
        if (auto e = ReadPoseVector(j, v, 0); !e.ok()) return e;
        t.SetLocalPosition(v);
        return LoadErrors();
      },
      [](const Transform& t) { return WriteVector(t.localPosition()); },
      [](Transform& d, const Transform& s) { d.SetLocalPosition(s.localPosition()); },
      [](const Component& c) { return static_cast<const Transform&>(c).localPosition(); },
      [](Component& c, Vector3 v) { static_cast<Transform&>(c).SetLocalPosition(v); }));
  r.AddField(PoseField(
      "rotation",
      [](Transform& t, const json& j) {
        Vector3 v;
        if (auto e = ReadEuler(j, v); !e.ok()) return e;
        t.SetLocalEulerAngles(v);
        return LoadErrors();
      },
      [](const Transform& t) { return WriteEuler(t.localEulerAngles()); },
      [](Transform& d, const Transform& s) {
        // The angles are copied along with the quaternion. Deriving them again could turn 450
        // degrees into 90, and the copy would then differ from its source.
        d.SetLocalRotation(s.localRotation(), s.localEulerAngles());
      },
      [](const Component& c) { return static_cast<const Transform&>(c).localEulerAngles(); },
      [](Component& c, Vector3 v) { static_cast<Transform&>(c).SetLocalEulerAngles(v); }));
  r.AddField(PoseField(
      "scale",
      [](Transform& t, const json& j) {
        Vector3 v;
        // A pair leaves the z scale at 1; the 0 used for positions would flatten the object.
        if (auto e = ReadPoseVector(j, v, 1); !e.ok()) return e;
        t.SetLocalScale(v);
        return LoadErrors();
      },
      [](const Transform& t) { return WriteVector(t.localScale()); },
      [](Transform& d, const Transform& s) { d.SetLocalScale(s.localScale()); },
      [](const Component& c) { return static_cast<const Transform&>(c).localScale(); },
      [](Component& c, Vector3 v) { static_cast<Transform&>(c).SetLocalScale(v); }));
  // World-space views of the pose: the local fields above already carry them into copies.
  r.AddField(PoseField(
      "worldPosition",
      [](Transform& t, const json& j) {
        // [x, y] keeps the object's depth.
        Vector3 v;
        if (auto e = ReadPoseVector(j, v, t.position().z); !e.ok()) return e;
        t.SetPosition(v);
        return LoadErrors();
      },
      [](const Transform& t) { return WriteVector(t.position()); }, nullptr,
      [](const Component& c) { return static_cast<const Transform&>(c).position(); },
      [](Component& c, Vector3 v) { static_cast<Transform&>(c).SetPosition(v); }));
  r.AddField(PoseField(
      "worldRotation",
      [](Transform& t, const json& j) {
        Vector3 v;
        if (auto e = ReadEuler(j, v); !e.ok()) return e;
        t.SetEulerAngles(v);
        return LoadErrors();
      },
      [](const Transform& t) { return WriteEuler(t.eulerAngles()); }, nullptr,
      [](const Component& c) { return static_cast<const Transform&>(c).eulerAngles(); },
      [](Component& c, Vector3 v) { static_cast<Transform&>(c).SetEulerAngles(v); }));
}

const PoseFields& PoseFields::Get() {
  // Looked up on first use, after every registration has run.
  static const PoseFields fields = [] {
    // These names must match the ones registered above, because the lookup result is used without
    // a check. The pointers are then kept for the rest of the program.
    const TypeInfo* t = Registry::Get().Find("Transform");
    PoseFields f;
    f.position = t->FindField("position");
    f.rotation = t->FindField("rotation");
    f.scale = t->FindField("scale");
    f.worldPosition = t->FindField("worldPosition");
    f.worldRotation = t->FindField("worldRotation");
    return f;
  }();
  return fields;
}

HV_REGISTER_COMPONENT(RectTransform) {
  r.Abstract();
  r.Base<Transform>();
  r.AddField(RectField("size", &RectTransform::sizeDelta));
  r.AddField(RectField("pivot", &RectTransform::pivot));
}

// ---------------------------------------------------------------- transform

static uint64_t g_transformClock = 1;

void Transform::Touch() {
  // All transforms draw from one counter, so each change gets a number higher than any earlier
  // change to any transform, and versions of different objects can be compared.
  version_ = ++g_transformClock;
}

uint64_t Transform::version() const {
  // The newest change among this transform and its ancestors. Moving a parent therefore shows up
  // in its children without visiting them: a child at 5 under a parent touched at 9 reports 9.
  uint64_t v = version_;
  for (const Transform* p = parent_; p; p = p->parent_) v = std::max(v, p->version_);
  return v;
}

void Transform::SetLocalPosition(Vector3 p) {
  localPosition_ = p;
  Touch();
}

void Transform::SetLocalEulerAngles(Vector3 e) {
  // The angles are kept as given beside the quaternion, so 450 degrees reads back as 450 although
  // the rotation equals 90.
  localEuler_ = e;
  localRotation_ = Quaternion::Euler(e);
  Touch();
}

void Transform::SetLocalRotation(Quaternion q) {
  // Normalizing keeps rounding errors from building up when rotations are computed from earlier
  // ones, as SetRotation does.
  localRotation_ = q.Normalized();
  localEuler_ = localRotation_.EulerAngles();
  Touch();
}

void Transform::SetLocalRotation(Quaternion q, Vector3 euler) {
  // The caller vouches that the two describe the same rotation; nothing is normalized or derived
  // here.
  localRotation_ = q;
  localEuler_ = euler;
  Touch();
}

void Transform::SetLocalScale(Vector3 s) {
  localScale_ = s;
  Touch();
}

Matrix4x4 Transform::localToWorldMatrix() const {
  Matrix4x4 m = Matrix4x4::TRS(localPosition_, localRotation_, localScale_);
  // Each ancestor multiplies from the left, so a point passes through the local pose first and the
  // root's last.
  for (const Transform* p = parent_; p; p = p->parent_)
    m = Matrix4x4::TRS(p->localPosition_, p->localRotation_, p->localScale_) * m;
  return m;
}

Vector3 Transform::position() const {
  return parent_ ? parent_->TransformPoint(localPosition_) : localPosition_;
}

void Transform::SetPosition(Vector3 p) {
  // The inverse of position(). Going through SetLocalPosition also raises the version.
  SetLocalPosition(parent_ ? parent_->InverseTransformPoint(p) : p);
}

Quaternion Transform::rotation() const {
  Quaternion q = localRotation_;
  for (const Transform* p = parent_; p; p = p->parent_) q = p->localRotation_ * q;
  return q;
}

void Transform::SetRotation(Quaternion q) {
  // World rotation is parent times local, so the local one is the parent's inverse times q. The
  // order matters, as quaternions don't commute.
  SetLocalRotation(parent_ ? parent_->rotation().Inverse() * q : q);
}

Vector3 Transform::lossyScale() const {
  // Scales are multiplied axis by axis and rotations between the levels are ignored, so under a
  // rotated, unevenly scaled parent this is only an approximation.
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
  // The item is taken out first, so index is a position among the remaining siblings. In [A, B,
  // C], moving A to 2 gives [B, C], then [B, C, A]. An index past the end puts it last, a negative
  // one first.
  list.erase(it);
  index = std::clamp(index, 0, static_cast<int>(list.size()));
  list.insert(list.begin() + index, this);
}

Transform* Transform::Find(std::string_view path) const {
  // Each step looks at direct children only and takes the first with a matching name. There is no
  // backtracking: if two children are called Arm and just the second has a Hand, "Arm/Hand" finds
  // nothing. An empty path gives this transform.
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
  // The walk starts at this transform, so it counts as its own child; SetParent relies on that to
  // refuse parenting an object to itself.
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
  // A loop in the hierarchy would keep every walk along parent_ from ending.
  if (newParent && newParent->IsChildOf(this)) {
    LogError("Cannot parent '" + gameObject()->name + "' under its own descendant '" +
             newParent->gameObject()->name + "'");
    return;
  }
  // The world pose depends on the old ancestors, so it has to be read before parent_ changes.
  Vector3 wp = position();
  Quaternion wr = rotation();
  Vector3 ws = lossyScale();
  GameObject* go = gameObject();
  World& w = world();
  // The old sibling list is found through parent_ and sceneId_, so this must come before either is
  // changed.
  w.RemoveFromParentList(go);
  parent_ = newParent;
  if (newParent) {
    newParent->children_.push_back(this);
    go->sceneId_ = newParent->gameObject()->sceneId_;
  } else {
    // A root needs a scene to hold it. One taken out of the prefabs, or whose scene no longer
    // exists, goes to the active scene.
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
  // If the world pose need not stay, the local values are left alone and the object moves with its
  // new parent.
  if (worldPositionStays) {
    if (newParent) {
      localPosition_ = newParent->InverseTransformPoint(wp);
      localRotation_ = (newParent->rotation().Inverse() * wr).Normalized();
      localEuler_ = localRotation_.EulerAngles();
      Vector3 ps = newParent->lossyScale();
      // A world scale of 6 under a parent scale of 2 gives 3. Under a parent scale of 0 no local
      // value could restore the world scale, so 0 is used instead of dividing.
      auto div = [](float a, float b) { return b == 0 ? 0 : a / b; };
      localScale_ = {div(ws.x, ps.x), div(ws.y, ps.y), div(ws.z, ps.z)};
    } else {
      localPosition_ = wp;
      localRotation_ = wr;
      localEuler_ = wr.EulerAngles();
      localScale_ = ws;
    }
  }
  // Needed even when the local pose is unchanged: the new ancestors may carry lower versions than
  // the old ones, and version() must still go up.
  Touch();
  // Last, because this may run handlers, and they should see the finished hierarchy and pose.
  w.PropagateActive(go, false);
}

}  // namespace hv
