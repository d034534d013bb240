/*
 * Keeps the table of component types and turns scene data and text into values, members and calls
 * on them. Registration goes through Insert, which bumps a version number; each TypeInfo compares
 * it with its own stamp and rebuilds its cached bases, fields and checks when they differ. The
 * readers convert JSON and report what is wrong as text. Calls named in text pass through Resolve,
 * which finds type, member and component. CallOperation then converts the argument on the spot,
 * while an OperationCall has it converted at load time and resolves its names again on each
 * Invoke.
 */
#include "engine/core/Registry.h"

#include <cctype>
#include <cmath>
#include <limits>

#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace hv {

// Rebuilds the caches only when the registry version has moved. The version starts at 1 and the
// stamp at 0, so the first call does the work. The caches hold raw pointers into this type and its
// bases, so every reader must come through here first: after a Remove they may point at a freed
// TypeInfo until rebuilt.
void TypeInfo::Resolve() const {
  uint64_t now = Registry::Get().version();
  if (resolvedAt_ == now) return;
  // Stamped before the recursion into the bases, so a call that comes back to this type returns at
  // once instead of recursing again.
  resolvedAt_ = now;
  baseCache_.clear();
  // Bases declared by C++ type come before those declared by name. A base that is not registered
  // is skipped without a message, and gets picked up once its registration changes the version.
  for (const auto& t : baseTypes)
    if (const TypeInfo* b = Registry::Get().FindByType(t); b && b != this) baseCache_.push_back(b);
  for (const auto& n : bases)
    if (const TypeInfo* b = Registry::Get().Find(n); b && b != this) baseCache_.push_back(b);
  fieldCache_.clear();
  for (const TypeInfo* b : baseCache_)
    for (const FieldInfo* f : b->AllFields()) fieldCache_.push_back(f);
  for (const auto& f : fields) fieldCache_.push_back(&f);
  // Checks in the same order: the bases' first (each base's own bases before it).
  checkCache_.clear();
  for (const TypeInfo* b : baseCache_) {
    b->Resolve();
    for (const auto* check : b->checkCache_) checkCache_.push_back(check);
  }
  for (const auto& check : checks) checkCache_.push_back(&check);
}

const std::vector<const TypeInfo*>& TypeInfo::Bases() const {
  Resolve();
  return baseCache_;
}

bool TypeInfo::IsA(std::string_view n) const {
  if (name == n) return true;
  for (const TypeInfo* b : Bases())
    if (b->IsA(n)) return true;
  return false;
}

// This type's own fields win over those of its bases, and among bases the first declared wins,
// searched to its full depth. AllFields does not drop a hidden name: it lists both fields, the
// base's first.
const FieldInfo* TypeInfo::FindField(std::string_view n) const {
  for (const auto& f : fields)
    if (f.name == n) return &f;
  for (const TypeInfo* b : Bases())
    if (const FieldInfo* f = b->FindField(n)) return f;
  return nullptr;
}

const OpInfo* TypeInfo::FindOp(std::string_view n) const {
  for (const auto& o : ops)
    if (o.name == n) return &o;
  for (const TypeInfo* b : Bases())
    if (const OpInfo* o = b->FindOp(n)) return o;
  return nullptr;
}

const std::vector<const FieldInfo*>& TypeInfo::AllFields() const {
  Resolve();
  return fieldCache_;
}

// Runs every check even after one fails, so that a single load reports all the problems. The
// checks cast the component statically, so c must really be of this type or derived from it.
LoadErrors TypeInfo::RunChecks(const Component& c) const {
  Resolve();
  LoadErrors out;
  for (const auto* check : checkCache_)
    if (std::string err = (*check)(c); !err.empty()) out.Add(std::move(err));
  return out;
}

void TypeInfo::CopyFields(Component& dst, const Component& src) const {
  for (const FieldInfo* f : AllFields())
    if (f->copy) f->copy(dst, src);
}

// Fields without references have no remap function and are skipped. For a Ref field, a null from
// map leaves the reference on its old target, so references to things outside the copied set
// survive.
void TypeInfo::RemapRefs(Component& dst, const std::function<void*(const void*)>& map) const {
  for (const FieldInfo* f : AllFields())
    if (f->remap) f->remap(dst, map);
}

Registry& Registry::Get() {
  // A local static is built on first use, so registrations run by static initialisers in other
  // source files find it ready whatever their order.
  static Registry registry;
  return registry;
}

void Registry::Insert(std::unique_ptr<TypeInfo> info) {
  if (auto it = byName_.find(info->name); it != byName_.end()) {
    // A second registration of a name replaces the first; say so, as it is nearly always a slip.
    LogWarning("Component type " + info->name + " registered twice; the later one is used");
    Remove(info->name);
  }
  // Both maps hold plain pointers while types_ owns the object, so they must be filled before the
  // move empties info.
  byName_[info->name] = info.get();
  byType_[info->type] = info.get();
  types_.push_back(std::move(info));
  ++version_;
}

bool Registry::Remove(std::string_view name) {
  auto it = byName_.find(std::string(name));
  if (it == byName_.end()) return false;
  TypeInfo* info = it->second;
  byName_.erase(it);
  // One C++ type can be registered under two names, and byType_ then points to the later one.
  // Removing the earlier name must leave that entry alone, hence the pointer comparison.
  if (auto t = byType_.find(info->type); t != byType_.end() && t->second == info) byType_.erase(t);
  // This destroys the TypeInfo, so it comes after the last use of info->type. Pointers obtained
  // earlier from Find or All are invalid from here on.
  std::erase_if(types_, [info](const auto& p) { return p.get() == info; });
  ++version_;
  return true;
}

const TypeInfo* Registry::Find(std::string_view name) const {
  auto it = byName_.find(std::string(name));
  return it == byName_.end() ? nullptr : it->second;
}

const TypeInfo* Registry::FindByType(const std::type_info& t) const {
  return FindByType(std::type_index(t));
}

const TypeInfo* Registry::FindByType(std::type_index t) const {
  auto it = byType_.find(t);
  return it == byType_.end() ? nullptr : it->second;
}

Component* Registry::FindOn(const GameObject* go, std::string_view typeName) const {
  const TypeInfo* info = Find(typeName);
  if (!go) return nullptr;
  // The first match in component order wins. A registered type also matches its subclasses, an
  // unregistered one only its exact class.
  for (const auto& c : go->components()) {
    if (info && info->isInstance(c.get())) return c.get();
    if (!info) {
      // Unregistered engine types (Transform) answer to their C++ name.
      const Component& component = *c;  // typeid of a plain reference: no evaluated call inside
      if (detail::TypeNameOf(typeid(component)) == typeName) return c.get();
    }
  }
  return nullptr;
}

std::vector<const TypeInfo*> Registry::All() const {
  std::vector<const TypeInfo*> out;
  for (const auto& t : types_) out.push_back(t.get());
  return out;
}

bool ReadFloat(const json& j, float& out) {
  if (!j.is_number()) return false;
  double d = j.get<double>();
  // The range test must precede the cast, since converting an out-of-range double to float is
  // undefined. 1e39 is refused, for example, and out keeps its old value.
  if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max()) return false;
  out = static_cast<float>(d);
  return true;
}

bool ReadInt(const json& j, int& out) {
  // Unsigned values are tested on their own because reading them as int64_t could wrap:
  // 18446744073709551615 would become -1 and pass the range check below.
  if (j.is_number_unsigned()) {
    auto u = j.get<uint64_t>();
    if (u > static_cast<uint64_t>(std::numeric_limits<int>::max())) return false;
    out = static_cast<int>(u);
    return true;
  }
  if (!j.is_number_integer()) return false;
  auto i = j.get<int64_t>();
  if (i < std::numeric_limits<int>::min() || i > std::numeric_limits<int>::max()) return false;
  out = static_cast<int>(i);
  return true;
}

// out must have room for n floats. On failure the elements before the bad one are already written,
// so callers read into a local array and copy it only on success.
LoadErrors ReadFloats(const json& j, float* out, int n, const char* what) {
  if (!j.is_array() || static_cast<int>(j.size()) != n) return std::string("expected ") + what;
  for (int i = 0; i < n; ++i) {
    if (!j[i].is_number()) return std::string("expected ") + what;
    if (!ReadFloat(j[i], out[i])) return std::string("expected ") + what + " within float range";
  }
  return {};
}

LoadErrors FieldTraits<Vector3>::Read(Vector3& v, const json& j, FieldContext&) {
  // [x, y] is accepted with z = 0, as positions in 2D scenes mostly are.
  if (j.is_array() && j.size() == 2) {
    float f[2];
    if (auto e = ReadFloats(j, f, 2, "a Vector3 [x, y, z]"); !e.ok()) return e;
    v = {f[0], f[1], 0};
    return {};
  }
  float f[3];
  if (auto e = ReadFloats(j, f, 3, "a Vector3 [x, y, z]"); !e.ok()) return e;
  v = {f[0], f[1], f[2]};
  return {};
}

LoadErrors FieldTraits<Color>::Read(Color& v, const json& j, FieldContext&) {
  if (j.is_string()) {
    // "#rrggbb" or "#rrggbbaa": two hex digits per channel, nothing else (no sign, no space).
    std::string s = j.get<std::string>();
    // std::stoi alone would accept "+f" or " f" as a channel and throw on "zz", so every character
    // after the first is checked beforehand.
    auto hexDigits = [&] {
      for (size_t i = 1; i < s.size(); ++i)
        if (!std::isxdigit(static_cast<unsigned char>(s[i]))) return false;
      return true;
    };
    if ((s.size() == 7 || s.size() == 9) && s[0] == '#' && hexDigits()) {
      // Each pair is scaled from 0..255 to 0..1: "#ff8000" gives 1, 128/255 (about 0.502) and 0,
      // with alpha 1 as there is no fourth pair.
      auto hex = [&](size_t i) { return std::stoi(s.substr(i, 2), nullptr, 16) / 255.0f; };
      v = {hex(1), hex(3), hex(5), s.size() == 9 ? hex(7) : 1.0f};
      return {};
    }
    return "expected a colour \"#rrggbb[aa]\" or [r, g, b, a]";
  }
  float f[4] = {0, 0, 0, 1};
  // With three elements f[3] keeps its preset alpha of 1. Anything else, even a value that is no
  // array, is read as four so that ReadFloats produces the error.
  const int n = j.is_array() && j.size() == 3 ? 3 : 4;
  if (auto e = ReadFloats(j, f, n, "a colour [r, g, b, a]"); !e.ok()) return e;
  for (int i = 0; i < n; ++i)
    if (f[i] < 0 || f[i] > 1) return "expected a colour [r, g, b, a] of values 0..1";
  v = {f[0], f[1], f[2], f[3]};
  return {};
}

// The alternative stored in out must match op.arg exactly, because the registered call wrappers
// fetch it with std::get, which throws on a mismatch. So 2 for a Float operation is stored as
// 2.0f, while 2.0 for an Int operation is refused.
std::string ConvertOpArg(const OpInfo& op, const json& j, const ObjectFinder& find, OpArg& out) {
  switch (op.arg) {
    case OpInfo::Arg::None:
      if (!j.is_null()) return "takes no argument";
      out = std::monostate{};
      return {};
    case OpInfo::Arg::Int:
      if (!j.is_number_integer()) return "takes an int argument";
      if (int i; ReadInt(j, i)) {
        out = i;
        return {};
      }
      return "takes an int argument within 32 bits";
    case OpInfo::Arg::Float:
      if (!j.is_number()) return "takes a float argument";
      if (float f; ReadFloat(j, f)) {
        out = f;
        return {};
      }
      return "takes a float argument within float range";
    case OpInfo::Arg::String:
      if (!j.is_string()) return "takes a string argument";
      out = j.get<std::string>();
      return {};
    case OpInfo::Arg::Object: {
      if (j.is_null()) {
        // Stored as a null GameObject pointer, not as monostate, so the operation is still called
        // and receives nullptr.
        out = static_cast<GameObject*>(nullptr);
        return {};
      }
      if (!j.is_string()) return "takes an object path argument";
      GameObject* go = find ? find(j.get<std::string>()) : nullptr;
      if (!go) return "no object at path '" + j.get<std::string>() + "'";
      out = go;
      return {};
    }
  }
  return "bad argument";
}

// Splits at the first dot, so "Rigidbody2D.WakeUp" gives the type and the member; an empty half is
// a BadName, the status m starts with.
MemberRef Resolve(const GameObject* go, std::string_view typeAndMember) {
  MemberRef m;
  size_t dot = typeAndMember.find('.');
  if (dot == std::string_view::npos || dot == 0 || dot + 1 == typeAndMember.size()) {
    m.error = "expected Component.member, got '" + std::string(typeAndMember) + "'";
    return m;
  }
  std::string typeName(typeAndMember.substr(0, dot));
  std::string member(typeAndMember.substr(dot + 1));
  m.type = Registry::Get().Find(typeName);
  if (!m.type) {
    m.status = MemberRef::Status::UnknownType;
    m.error = "unknown component type '" + typeName + "'";
    return m;
  }
  m.field = m.type->FindField(member);
  m.op = m.type->FindOp(member);
  if (!m.field && !m.op) {
    m.status = MemberRef::Status::UnknownMember;
    m.error = "no field or operation '" + member + "' on " + typeName;
    return m;
  }
  // The names are checked before the object, so with a null go the result is NoComponent but type,
  // field and op are filled in.
  m.component = go ? Registry::Get().FindOn(go, typeName) : nullptr;
  if (!m.component) {
    m.status = MemberRef::Status::NoComponent;
    // Appended piece by piece: GCC 12 at -O3 warns falsely (-Wrestrict) on "'" + string.
    m.error = "'";
    m.error += go ? go->Path() : std::string("(none)");
    m.error += "' has no " + typeName;
    return m;
  }
  m.status = MemberRef::Status::Found;
  return m;
}

std::string CallOperation(GameObject* go, std::string_view typeAndOp, const json& arg,
                          const ObjectFinder& find) {
  MemberRef m = Resolve(go, typeAndOp);
  // This also covers a null go, which never resolves to Found, so go can be dereferenced below.
  if (!m) return m.error;
  if (!m.op) return std::string(typeAndOp) + " is a field, not an operation";
  OpArg value;
  if (auto e = ConvertOpArg(*m.op, arg, find, value); !e.empty())
    return std::string(typeAndOp) + " " + e;
  go->world().SafeCall(m.component, m.op->name.c_str(), [&] { m.op->call(*m.component, value); });
  return {};
}

LoadErrors ReadOpArg(const OpInfo& op, const json& j, FieldContext& ctx, OpArg& out) {
  // While a file loads, paths name objects of that file.
  if (op.arg == OpInfo::Arg::Object && j.is_string() && !ctx.ResolvePath(j.get<std::string>()))
    return "dangling reference: no object at path '" + j.get<std::string>() + "'";
  // Object paths were looked up above to give the dangling-reference message; here the same lookup
  // supplies the pointer.
  std::string e = ConvertOpArg(
      op, j, [&](const std::string& path) { return ctx.ResolvePath(path); }, out);
  if (e.empty()) return {};
  return "operation " + op.name + " " + e;
}

LoadErrors FieldTraits<OperationCall>::Read(OperationCall& v, const json& j, FieldContext& ctx) {
  if (!j.is_object())
    return R"(expected {"target": PATH, "component": TYPE, "op": NAME, "arg": VALUE})";
  for (auto& [key, value] : j.items())
    if (key != "target" && key != "component" && key != "op" && key != "arg")
      return "unknown key '" + key + "' in operation call";
  // Presence is tested before any j["..."], since operator[] on a const json with a missing key is
  // undefined.
  if (!j.contains("target") || !j.contains("component") || !j.contains("op"))
    return "an operation call needs target, component and op";
  if (auto e = FieldTraits<Ref<GameObject>>::Read(v.target, j["target"], ctx); !e.ok()) return e;
  if (!j["component"].is_string() || !j["op"].is_string())
    return "component and op must be strings";
  v.component = j["component"].get<std::string>();
  v.op = j["op"].get<std::string>();
  const TypeInfo* type = Registry::Get().Find(v.component);
  if (!type) return "unknown component type '" + v.component + "' in operation call";
  const OpInfo* op = type->FindOp(v.op);
  if (!op) return "no operation '" + v.op + "' on " + v.component;
  // A null target is accepted, and then only the type and operation names are checked. Otherwise
  // the target must already have its components when this field is read.
  GameObject* target = v.target.get();
  if (target && !Registry::Get().FindOn(target, v.component))
    return "'" + target->Path() + "' has no " + v.component;
  // A missing arg counts as null, which suits operations that take nothing or an object; int,
  // float and string operations reject it.
  return ReadOpArg(*op, j.contains("arg") ? j["arg"] : json(nullptr), ctx, v.arg);
}

json FieldTraits<OperationCall>::Write(const OperationCall& v, FieldContext& ctx) {
  json j = {{"target", FieldTraits<Ref<GameObject>>::Write(v.target, ctx)},
            {"component", v.component},
            {"op", v.op}};
  // The variant holds one alternative, so at most one of these lines writes "arg". No argument and
  // a null object both leave the key out, which Read turns back into the same value.
  if (auto* i = std::get_if<int>(&v.arg)) j["arg"] = *i;
  if (auto* f = std::get_if<float>(&v.arg)) j["arg"] = *f;
  if (auto* s = std::get_if<std::string>(&v.arg)) j["arg"] = *s;
  if (auto* g = std::get_if<GameObject*>(&v.arg); g && *g) j["arg"] = ctx.PathOf(*g);
  return j;
}

void OperationCall::Invoke() const {
  GameObject* go = target.get();
  if (!go) {
    LogError("Bound call " + component + "." + op + ": its target object is gone");
    return;
  }
  MemberRef m = Resolve(go, component + "." + op);
  // Resolve also succeeds for a plain field, so op needs its own test.
  if (!m || !m.op) {
    LogError("Bound call " + component + "." + op + ": no such component or operation on '" +
             go->Path() + "'");
    return;
  }
  // arg is passed as stored, without conversion, so it must already hold the alternative the
  // operation expects, as ReadOpArg leaves it.
  go->world().SafeCall(m.component, op.c_str(), [&] { m.op->call(*m.component, arg); });
}

}  // namespace hv
