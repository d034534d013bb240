#pragma once
// Component registry: each component type declares, next to its class, its
// scene-data fields and the operations that buttons and animation events may
// call. Scene loading, Instantiate, the scenario runner and validation all
// work from these declarations.
//
//   HV_REGISTER_COMPONENT(Rigidbody2D) {
//     r.Field("gravityScale", &Rigidbody2D::gravityScale);
//     r.Op("WakeUp", &Rigidbody2D::WakeUp);
//   }
//
// A type registers only its own members and names its registered base with
// r.Base<Collider2D>(): every lookup of a field, operation or check walks the
// bases, so a base's members are declared once, in the base's registration.
// An abstract base is registered like any type; scene data cannot create it.

#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Assets.h"
#include "engine/core/LoadErrors.h"
#include "engine/core/Object.h"

namespace hv {

using json = nlohmann::json;

/// What a field reader needs from the scene being loaded.
class FieldContext {
 public:
  virtual ~FieldContext() = default;
  /// Object by path within the file being loaded; nullptr when it does not exist.
  virtual GameObject* ResolvePath(const std::string& path) = 0;
  /// Root object of a prefab (loaded on first use) into out; what went wrong when it fails.
  virtual LoadErrors ResolvePrefab(const std::string& name, GameObject*& out) = 0;
  /// Path of an object for writing a reference back out.
  virtual std::string PathOf(const GameObject* go) { return go ? go->Path() : ""; }
  /// When false, asset references are checked by name only (validation without a build).
  virtual bool LoadAssets() const { return true; }
};

/// Argument of a registered operation.
using OpArg = std::variant<std::monostate, int, float, std::string, GameObject*>;

/// One registered field.
struct FieldInfo {
  std::string name;
  std::string typeName;
  /// Reads a scene-data value; what is wrong with it, empty on success.
  std::function<LoadErrors(Component&, const json&, FieldContext&)> read;
  std::function<json(const Component&, FieldContext&)> write;
  /// Copies the value for Instantiate (null for a view of other fields, which has nothing of
  /// its own to copy).
  std::function<void(Component&, const Component&)> copy;
  /// Points references at copies (null when the field holds none).
  std::function<void(Component&, const std::function<void*(const void*)>&)> remap;
  /// The value of a Vector3 field without JSON, for readers and writers that run every frame
  /// (animation tracks, the runner's checks); plain functions, so a call is one jump. Null for
  /// other fields.
  Vector3 (*getVector3)(const Component&) = nullptr;
  void (*setVector3)(Component&, Vector3) = nullptr;
};

/// The transform's registered pose fields, looked up once. Local position, Euler angles and
/// scale are scene data; the world position and Euler angles are views of them for scripts
/// and checks (not copied, not written to files).
struct PoseFields {
  const FieldInfo* position = nullptr;
  const FieldInfo* rotation = nullptr;
  const FieldInfo* scale = nullptr;
  const FieldInfo* worldPosition = nullptr;
  const FieldInfo* worldRotation = nullptr;
  static const PoseFields& Get();
};

/// One registered operation.
struct OpInfo {
  enum class Arg { None, Int, Float, String, Object };
  std::string name;
  Arg arg = Arg::None;
  std::function<void(Component&, const OpArg&)> call;
};

template <class T>
class TypeBuilder;

/// A registered component type.
struct TypeInfo {
  std::string name;
  std::type_index type = typeid(void);
  /// Makes a new instance; empty for an abstract base, which scene data cannot create.
  std::function<std::unique_ptr<Component>()> create;
  std::function<bool(const Component*)> isInstance;
  /// The type has its own press, drag or release handler (OnMouseDown and the like), so a press
  /// on its object's collider makes it act.
  bool handlesPointer = false;
  /// This type's own fields and operations; those of its bases are found through Bases().
  std::vector<FieldInfo> fields;
  std::vector<OpInfo> ops;
  /// Names of registered bases (the older r.Base("Name") form).
  std::vector<std::string> bases;
  /// Registered bases by C++ type (r.Base<T>()).
  std::vector<std::type_index> baseTypes;
  /// Checks of loaded field values that single fields cannot make (e.g. a negative size); each
  /// returns "field: message" or "" when the component is fine.
  std::vector<std::function<std::string(const Component&)>> checks;

  /// The registered bases, nearest first (resolved when first asked after a registration:
  /// registration order across files is not known).
  const std::vector<const TypeInfo*>& Bases() const;
  /// Whether this type is name or has it as a registered base, however far up.
  bool IsA(std::string_view name) const;
  /// Field or operation of this type or, failing that, of its bases.
  const FieldInfo* FindField(std::string_view n) const;
  const OpInfo* FindOp(std::string_view n) const;
  /// Fields of the bases first, then this type's own.
  const std::vector<const FieldInfo*>& AllFields() const;
  /// Checks of the bases first, then this type's own: every "field: message" that applies.
  LoadErrors RunChecks(const Component& c) const;
  void CopyFields(Component& dst, const Component& src) const;
  void RemapRefs(Component& dst, const std::function<void*(const void*)>& map) const;

 private:
  void Resolve() const;
  mutable uint64_t resolvedAt_ = 0;  // registry version the caches below were made at
  mutable std::vector<const TypeInfo*> baseCache_;
  mutable std::vector<const FieldInfo*> fieldCache_;
  mutable std::vector<const std::function<std::string(const Component&)>*> checkCache_;
};

class Registry {
 public:
  static Registry& Get();
  const TypeInfo* Find(std::string_view name) const;
  const TypeInfo* FindByType(const std::type_info& t) const;
  const TypeInfo* FindByType(std::type_index t) const;
  /// The component of a registered type (or a subclass) on an object.
  Component* FindOn(const GameObject* go, std::string_view typeName) const;
  std::vector<const TypeInfo*> All() const;

  template <class T>
  static bool Add(const char* name, void (*build)(TypeBuilder<T>&));
  /// Takes a type out again (tests that register their own); true when it was there.
  bool Remove(std::string_view name);
  /// Bumped by every registration and removal.
  uint64_t version() const { return version_; }

 private:
  void Insert(std::unique_ptr<TypeInfo> info);
  std::vector<std::unique_ptr<TypeInfo>> types_;
  std::unordered_map<std::string, TypeInfo*> byName_;
  std::unordered_map<std::type_index, TypeInfo*> byType_;
  uint64_t version_ = 1;
};

// ---------------------------------------------------------------- field traits

/// Names of an enum's values for scene data: specialise with HV_ENUM.
template <class E>
struct EnumNames;

template <class T, class = void>
struct FieldTraits;

/// A JSON number as a finite float; false when it is not a number or lies outside float range.
bool ReadFloat(const json& j, float& out);
/// A JSON integer that fits in 32 bits; false otherwise.
bool ReadInt(const json& j, int& out);

template <>
struct FieldTraits<bool> {
  static std::string Name() { return "bool"; }
  static LoadErrors Read(bool& v, const json& j, FieldContext&) {
    if (!j.is_boolean()) return "expected a bool";
    v = j.get<bool>();
    return {};
  }
  static json Write(const bool& v, FieldContext&) { return v; }
};

template <>
struct FieldTraits<int> {
  static std::string Name() { return "int"; }
  static LoadErrors Read(int& v, const json& j, FieldContext&) {
    if (!j.is_number_integer()) return "expected an int";
    if (!ReadInt(j, v)) return "expected an int within 32 bits";
    return {};
  }
  static json Write(const int& v, FieldContext&) { return v; }
};

template <>
struct FieldTraits<float> {
  static std::string Name() { return "float"; }
  static LoadErrors Read(float& v, const json& j, FieldContext&) {
    if (!j.is_number()) return "expected a number";
    if (!ReadFloat(j, v)) return "expected a number within float range";
    return {};
  }
  static json Write(const float& v, FieldContext&) { return v; }
};

template <>
struct FieldTraits<std::string> {
  static std::string Name() { return "string"; }
  static LoadErrors Read(std::string& v, const json& j, FieldContext&) {
    if (!j.is_string()) return "expected a string";
    v = j.get<std::string>();
    return {};
  }
  static json Write(const std::string& v, FieldContext&) { return v; }
};

LoadErrors ReadFloats(const json& j, float* out, int n, const char* what);

template <>
struct FieldTraits<Vector2> {
  static std::string Name() { return "Vector2"; }
  static LoadErrors Read(Vector2& v, const json& j, FieldContext&) {
    float f[2];
    if (auto e = ReadFloats(j, f, 2, "a Vector2 [x, y]"); !e.ok()) return e;
    v = {f[0], f[1]};
    return {};
  }
  static json Write(const Vector2& v, FieldContext&) { return json::array({v.x, v.y}); }
};

template <>
struct FieldTraits<Vector3> {
  static std::string Name() { return "Vector3"; }
  static LoadErrors Read(Vector3& v, const json& j, FieldContext&);
  static json Write(const Vector3& v, FieldContext&) { return json::array({v.x, v.y, v.z}); }
};

template <>
struct FieldTraits<Color> {
  static std::string Name() { return "Color"; }
  static LoadErrors Read(Color& v, const json& j, FieldContext&);
  static json Write(const Color& v, FieldContext&) { return json::array({v.r, v.g, v.b, v.a}); }
};

template <class E>
struct FieldTraits<E, std::enable_if_t<std::is_enum_v<E>>> {
  static std::string Name() {
    std::string n = EnumNames<E>::kName;
    auto pos = n.rfind("::");
    return pos == std::string::npos ? n : n.substr(pos + 2);
  }
  static LoadErrors Read(E& v, const json& j, FieldContext&) {
    if (j.is_string()) {
      for (auto& [value, n] : EnumNames<E>::Values())
        if (j.get<std::string>() == n) {
          v = value;
          return {};
        }
      std::string options;
      for (auto& [value, n] : EnumNames<E>::Values())
        options += (options.empty() ? "" : ", ") + std::string(n);
      return "unknown " + Name() + " '" + j.get<std::string>() + "' (one of " + options + ")";
    }
    if (int i; ReadInt(j, i)) {
      // Only the values the enum has: anything else would reach switches that do not expect it.
      for (auto& [value, n] : EnumNames<E>::Values())
        if (static_cast<int>(value) == i) {
          v = value;
          return {};
        }
      return std::to_string(i) + " is not a " + Name() + " value";
    }
    return "expected a " + Name() + " name";
  }
  static json Write(const E& v, FieldContext&) {
    for (auto& [value, n] : EnumNames<E>::Values())
      if (value == v) return n;
    return static_cast<int>(v);
  }
};

template <class T>
struct FieldTraits<Ref<T>> {
  static std::string Name() {
    if constexpr (Ref<T>::kIsObject)
      return "object reference";
    else
      return "reference to " + detail::TypeNameOf(typeid(T));
  }
  static LoadErrors Read(Ref<T>& v, const json& j, FieldContext& ctx) {
    if (j.is_null()) {
      v = nullptr;
      return {};
    }
    GameObject* go = nullptr;
    if (j.is_string()) {
      go = ctx.ResolvePath(j.get<std::string>());
      if (!go) return "dangling reference: no object at path '" + j.get<std::string>() + "'";
    } else if (j.is_object() && j.contains("prefab") && j["prefab"].is_string()) {
      if (auto e = ctx.ResolvePrefab(j["prefab"].get<std::string>(), go); !e.ok()) return e;
    } else {
      return "expected an object path string, {\"prefab\": NAME} or null";
    }
    if constexpr (Ref<T>::kIsObject) {
      v = go;
    } else {
      T* c = go->GetComponent<T>();
      if (!c) {
        // Appended piece by piece: GCC 12 at -O3 warns falsely (-Wrestrict) on a + chain here.
        std::string err = "'";
        err += go->Path();
        err += "' has no ";
        err += detail::TypeNameOf(typeid(T));
        return err;
      }
      v = c;
    }
    return {};
  }
  static json Write(const Ref<T>& v, FieldContext& ctx) {
    T* p = v.get();
    if (!p) return nullptr;
    if constexpr (Ref<T>::kIsObject)
      return ctx.PathOf(p);
    else
      return ctx.PathOf(p->gameObject());
  }
  static void Remap(Ref<T>& v, const std::function<void*(const void*)>& map) {
    T* p = v.get();
    if (!p) return;
    if (void* q = map(static_cast<const void*>(p))) v = static_cast<T*>(q);
  }
};

template <class A>
struct FieldTraits<std::shared_ptr<const A>> {
  static std::string Name() { return AssetTraits<A>::kKind; }
  static LoadErrors Read(std::shared_ptr<const A>& v, const json& j, FieldContext&) {
    if (j.is_null()) {
      v = nullptr;
      return {};
    }
    if (!j.is_string()) return std::string("expected a ") + AssetTraits<A>::kKind + " name";
    v = AssetTraits<A>::Load(j.get<std::string>());
    if (!v)
      return std::string("unknown ") + AssetTraits<A>::kKind + " '" + j.get<std::string>() + "'";
    return {};
  }
  static json Write(const std::shared_ptr<const A>& v, FieldContext&) {
    if (!v) return nullptr;
    return v->name;
  }
};

template <class T>
struct FieldTraits<std::vector<T>> {
  static std::string Name() { return "list of " + FieldTraits<T>::Name(); }
  static LoadErrors Read(std::vector<T>& v, const json& j, FieldContext& ctx) {
    if (!j.is_array()) return "expected a list of " + FieldTraits<T>::Name();
    std::vector<T> out(j.size());
    for (size_t i = 0; i < j.size(); ++i)
      if (auto e = FieldTraits<T>::Read(out[i], j[i], ctx); !e.ok())
        return std::move(e.Locate("element " + std::to_string(i)));
    v = std::move(out);
    return {};
  }
  static json Write(const std::vector<T>& v, FieldContext& ctx) {
    json a = json::array();
    for (const auto& x : v) a.push_back(FieldTraits<T>::Write(x, ctx));
    return a;
  }
  static void Remap(std::vector<T>& v, const std::function<void*(const void*)>& map) {
    if constexpr (requires(T & x) { FieldTraits<T>::Remap(x, map); })
      for (auto& x : v) FieldTraits<T>::Remap(x, map);
  }
};

/// A call bound in scene data to an operation of a component: buttons, slider
/// bindings. {"target": PATH, "component": TYPE, "op": NAME, "arg": VALUE}
struct OperationCall {
  Ref<GameObject> target;
  std::string component;
  std::string op;
  OpArg arg;
  /// Calls the operation inside the world's catch-all; logs when the target is gone.
  void Invoke() const;
};

template <>
struct FieldTraits<OperationCall> {
  static std::string Name() { return "operation call"; }
  static LoadErrors Read(OperationCall& v, const json& j, FieldContext& ctx);
  static json Write(const OperationCall& v, FieldContext& ctx);
  static void Remap(OperationCall& v, const std::function<void*(const void*)>& map) {
    FieldTraits<Ref<GameObject>>::Remap(v.target, map);
  }
};

/// Checks an argument against an operation's declared kind; "" when it fits. Reads object paths via
/// ctx.
LoadErrors ReadOpArg(const OpInfo& op, const json& j, FieldContext& ctx, OpArg& out);

/// Finds the object a path names (see docs/scene-format.md for the one rule callers follow).
using ObjectFinder = std::function<GameObject*(const std::string& path)>;

/// Converts a value to what an operation takes, the same way for scene data, scripts and
/// animation events: null is no argument, an int is also a float, an object is named by its
/// path and found by find. Returns "" or what is wrong ("takes an int argument", "no object at
/// path 'X'").
std::string ConvertOpArg(const OpInfo& op, const json& value, const ObjectFinder& find, OpArg& out);

/// A member of a component named "Type.member" on an object.
struct MemberRef {
  enum class Status { Found, BadName, UnknownType, UnknownMember, NoComponent };
  Status status = Status::BadName;
  std::string error;  ///< what is wrong when not Found
  const TypeInfo* type = nullptr;
  Component* component = nullptr;  ///< of the type or of a type built on it
  const FieldInfo* field = nullptr;
  const OpInfo* op = nullptr;
  explicit operator bool() const { return status == Status::Found; }
};

/// Finds "Type.member" on go: the type by its registered name, the field or operation on it or
/// its bases, the component on the object. Every caller that names members in text uses this.
MemberRef Resolve(const GameObject* go, std::string_view typeAndMember);

/// Calls "Type.Operation" on go with an argument converted by ConvertOpArg, inside the world's
/// catch-all; returns "" or what stopped the call.
std::string CallOperation(GameObject* go, std::string_view typeAndOp, const json& arg,
                          const ObjectFinder& find);

/// Builds a TypeInfo for T.
template <class T>
class TypeBuilder {
 public:
  explicit TypeBuilder(TypeInfo& info) : info_(info) {}

  /// A scene-data field held in a member (of T or a base of T).
  template <class M, class C>
  TypeBuilder& Field(const char* name, M C::*member) {
    static_assert(std::is_base_of_v<C, T>);
    FieldInfo f;
    f.name = name;
    f.typeName = FieldTraits<M>::Name();
    f.read = [member](Component& c, const json& j, FieldContext& ctx) {
      return FieldTraits<M>::Read(static_cast<T&>(c).*member, j, ctx);
    };
    f.write = [member](const Component& c, FieldContext& ctx) {
      return FieldTraits<M>::Write(static_cast<const T&>(c).*member, ctx);
    };
    f.copy = [member](Component& d, const Component& s) {
      static_cast<T&>(d).*member = static_cast<const T&>(s).*member;
    };
    if constexpr (requires(M & m, const std::function<void*(const void*)>& fn) {
                    FieldTraits<M>::Remap(m, fn);
                  }) {
      f.remap = [member](Component& c, const std::function<void*(const void*)>& map) {
        FieldTraits<M>::Remap(static_cast<T&>(c).*member, map);
      };
    }
    info_.fields.push_back(std::move(f));
    return *this;
  }

  /// A field behind a getter and a setter.
  template <class V>
  TypeBuilder& Property(const char* name, std::function<V(const T&)> get,
                        std::function<void(T&, V)> set) {
    FieldInfo f;
    f.name = name;
    f.typeName = FieldTraits<V>::Name();
    f.read = [set](Component& c, const json& j, FieldContext& ctx) {
      V v{};
      if (auto e = FieldTraits<V>::Read(v, j, ctx); !e.ok()) return e;
      set(static_cast<T&>(c), v);
      return LoadErrors();
    };
    f.write = [get](const Component& c, FieldContext& ctx) {
      return FieldTraits<V>::Write(get(static_cast<const T&>(c)), ctx);
    };
    f.copy = [get, set](Component& d, const Component& s) {
      set(static_cast<T&>(d), get(static_cast<const T&>(s)));
    };
    info_.fields.push_back(std::move(f));
    return *this;
  }

  /// A field with its own reader, writer and copy (forms no FieldTraits covers).
  TypeBuilder& AddField(FieldInfo field) {
    info_.fields.push_back(std::move(field));
    return *this;
  }

  /// An operation callable from buttons, animation events and scenario scripts.
  template <class C>
  TypeBuilder& Op(const char* name, void (C::*fn)()) {
    return AddOp(name, OpInfo::Arg::None,
                 [fn](Component& c, const OpArg&) { (static_cast<T&>(c).*fn)(); });
  }
  template <class C>
  TypeBuilder& Op(const char* name, void (C::*fn)(int)) {
    return AddOp(name, OpInfo::Arg::Int, [fn](Component& c, const OpArg& a) {
      (static_cast<T&>(c).*fn)(std::get<int>(a));
    });
  }
  template <class C>
  TypeBuilder& Op(const char* name, void (C::*fn)(float)) {
    return AddOp(name, OpInfo::Arg::Float, [fn](Component& c, const OpArg& a) {
      (static_cast<T&>(c).*fn)(std::get<float>(a));
    });
  }
  template <class C>
  TypeBuilder& Op(const char* name, void (C::*fn)(const std::string&)) {
    return AddOp(name, OpInfo::Arg::String, [fn](Component& c, const OpArg& a) {
      (static_cast<T&>(c).*fn)(std::get<std::string>(a));
    });
  }
  template <class C>
  TypeBuilder& Op(const char* name, void (C::*fn)(std::string)) {
    return AddOp(name, OpInfo::Arg::String, [fn](Component& c, const OpArg& a) {
      (static_cast<T&>(c).*fn)(std::get<std::string>(a));
    });
  }
  template <class C>
  TypeBuilder& Op(const char* name, void (C::*fn)(GameObject*)) {
    return AddOp(name, OpInfo::Arg::Object, [fn](Component& c, const OpArg& a) {
      (static_cast<T&>(c).*fn)(std::get<GameObject*>(a));
    });
  }
  /// Adds a check run on every loaded instance; return "field: message" when the data is bad.
  TypeBuilder& Check(std::function<std::string(const T&)> check) {
    info_.checks.push_back([check](const Component& c) { return check(static_cast<const T&>(c)); });
    return *this;
  }
  /// Declares a registered base of T: its fields, operations and checks are T's too.
  template <class B>
  TypeBuilder& Base() {
    static_assert(std::is_base_of_v<B, T> && !std::is_same_v<B, T>);
    info_.baseTypes.emplace_back(typeid(B));
    return *this;
  }
  /// Marks T as a base only: scene data cannot create it.
  TypeBuilder& Abstract() {
    info_.create = nullptr;
    return *this;
  }
  /// The same by the base's registered name (older form; prefer Base<B>()).
  TypeBuilder& Base(const char* baseName) {
    info_.bases.emplace_back(baseName);
    return *this;
  }

 private:
  TypeBuilder& AddOp(const char* name, OpInfo::Arg arg,
                     std::function<void(Component&, const OpArg&)> fn) {
    info_.ops.push_back({name, arg, std::move(fn)});
    return *this;
  }
  TypeInfo& info_;
};

template <class T>
bool Registry::Add(const char* name, void (*build)(TypeBuilder<T>&)) {
  auto info = std::make_unique<TypeInfo>();
  info->name = name;
  info->type = typeid(T);
  if constexpr (!std::is_abstract_v<T>) info->create = [] { return std::make_unique<T>(); };
  info->isInstance = [](const Component* c) { return dynamic_cast<const T*>(c) != nullptr; };
  // &T::OnMouseDown names Component's own handler unless T or a base between overrides it.
  using Handler = void (Component::*)();
  info->handlesPointer = !std::is_same_v<decltype(&T::OnMouseDown), Handler> ||
                         !std::is_same_v<decltype(&T::OnMouseDrag), Handler> ||
                         !std::is_same_v<decltype(&T::OnMouseUp), Handler>;
  TypeBuilder<T> b(*info);
  build(b);
  Get().Insert(std::move(info));
  return true;
}

}  // namespace hv

/// Registers a component type; the block that follows declares its fields and operations.
#define HV_REGISTER_COMPONENT(Type)                          \
  static void HvRegister_##Type(::hv::TypeBuilder<Type>& r); \
  [[maybe_unused]] static const bool hvRegistered_##Type =   \
      ::hv::Registry::Add<Type>(#Type, &HvRegister_##Type);  \
  static void HvRegister_##Type([[maybe_unused]] ::hv::TypeBuilder<Type>& r)

/// Names an enum's values for scene data: HV_ENUM(BodyType, {BodyType::Dynamic, "Dynamic"}, ...).
#define HV_ENUM(E, ...)                                                      \
  template <>                                                                \
  struct hv::EnumNames<E> {                                                  \
    static constexpr const char* kName = #E;                                 \
    static const std::vector<std::pair<E, const char*>>& Values() {          \
      static const std::vector<std::pair<E, const char*>> v = {__VA_ARGS__}; \
      return v;                                                              \
    }                                                                        \
  }
