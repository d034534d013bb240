/*
 * Reads animation clips from JSON, shares them through a process-wide library and plays them on an
 * object tree. A parsed clip is held as a pointer to const, so several objects can use one clip
 * while each ClipPlayback keeps its own play time. Advance moves that time, maps it to clip time
 * with LocalTime, writes the track values through Sample, and then fires the events the frame has
 * crossed. Transform tracks go through the registered pose fields; sprite and color tracks go
 * through the list of graphic targets. BindPose brings back an untouched pose only if Capture ran
 * before a clip was sampled.
 */
#include "engine/anim/AnimationClip.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <map>

#include "engine/core/Log.h"
#include "engine/render/SpriteRenderer.h"

namespace hv {

namespace {

// Parsing and writing share this table, so a name written to JSON can be read back. A new property
// needs an entry here and a case in the four property switches below.
const std::vector<std::pair<AnimProperty, const char*>>& PropertyNames() {
  static const std::vector<std::pair<AnimProperty, const char*>> names = {
      {AnimProperty::Position, "position"}, {AnimProperty::Scale, "scale"},
      {AnimProperty::Rotation, "rotation"}, {AnimProperty::Sprite, "sprite"},
      {AnimProperty::Color, "color"},       {AnimProperty::Active, "active"}};
  return names;
}

const char* PropertyName(AnimProperty p) {
  for (auto& [value, n] : PropertyNames())
    if (value == p) return n;
  // Reached only by a value that is missing from the table; ParseAnimationClip refuses this text
  // as a property name.
  return "?";
}

// Field readers below need a context only for asset and reference lookups,
// which clip values do not make.
class NoContext : public FieldContext {
 public:
  GameObject* ResolvePath(const std::string&) override { return nullptr; }
  LoadErrors ResolvePrefab(const std::string&, GameObject*& out) override {
    out = nullptr;
    return "prefabs are not allowed here";
  }
};

// Returns an empty string when the keys are all allowed, otherwise a message naming the first
// unknown one, so a misspelled key fails the load instead of being ignored. Callers check first
// that j is an object.
std::string CheckKeys(const json& j, std::initializer_list<const char*> allowed, const char* what) {
  for (auto& [key, value] : j.items()) {
    bool known = false;
    for (const char* a : allowed) known = known || key == a;
    if (!known) return "unknown key '" + key + "' in " + what;
  }
  return {};
}

// The property decides which member of the key is filled: vec for position, scale and rotation,
// color, sprite or flag for the others. Members that do not belong to the property keep their
// defaults, so later code must pick by property too.
LoadErrors ReadKeyValue(AnimProperty p, const json& j, AnimKey& key) {
  NoContext ctx;
  switch (p) {
    case AnimProperty::Position:
    case AnimProperty::Scale:
      return FieldTraits<Vector3>::Read(key.vec, j, ctx);
    case AnimProperty::Rotation:
      if (!ReadFloat(j, key.vec.x)) return "expected an angle in degrees";
      // The angle sits in x, so Evaluate can blend it with the same vector Lerp as a position.
      key.vec.y = key.vec.z = 0;
      return {};
    case AnimProperty::Color:
      return FieldTraits<Color>::Read(key.color, j, ctx);
    case AnimProperty::Sprite:
      return FieldTraits<SpritePtr>::Read(key.sprite, j, ctx);
    case AnimProperty::Active:
      return FieldTraits<bool>::Read(key.flag, j, ctx);
  }
  return "bad property";
}

// Mirror of ReadKeyValue: each property is written in the shape that function accepts, a rotation
// as one number and a missing sprite as null.
json WriteKeyValue(AnimProperty p, const AnimKey& key) {
  switch (p) {
    case AnimProperty::Position:
    case AnimProperty::Scale:
      return json::array({key.vec.x, key.vec.y, key.vec.z});
    case AnimProperty::Rotation:
      return key.vec.x;
    case AnimProperty::Color:
      return json::array({key.color.r, key.color.g, key.color.b, key.color.a});
    case AnimProperty::Sprite:
      return key.sprite ? json(key.sprite->name) : json(nullptr);
    case AnimProperty::Active:
      return key.flag;
  }
  return nullptr;
}

// The list is a function-local static because targets register during static initialization; it is
// built on first use, whichever source file registers first.
std::vector<GraphicTarget>& GraphicTargets() {
  static std::vector<GraphicTarget> targets;
  return targets;
}

// The constant exists for its initializer, which registers the sprite renderer before main runs.
// The find function returns null when the object has no such component, which sends FindGraphic on
// to the next target.
[[maybe_unused]] const bool kSpriteRendererTarget = RegisterGraphicTarget(
    {[](GameObject* go) -> Component* { return go->GetComponent<SpriteRenderer>(); },
     [](Component* c) { return static_cast<SpriteRenderer*>(c)->sprite; },
     [](Component* c, SpritePtr s) { static_cast<SpriteRenderer*>(c)->sprite = std::move(s); },
     [](Component* c) { return static_cast<SpriteRenderer*>(c)->color; },
     [](Component* c, Color col) { static_cast<SpriteRenderer*>(c)->color = col; }});

// Targets are tried in registration order and the first match wins, so an object with two kinds of
// graphic has just one of them animated. Callers set found to null beforehand, since an empty list
// would leave it unchanged.
const GraphicTarget* FindGraphic(GameObject* go, Component*& found) {
  for (const auto& t : GraphicTargets())
    if ((found = t.find(go))) return &t;
  return nullptr;
}

// Position, scale and rotation tracks move the transform through its registered fields.
AnimKey ReadProperty(GameObject* go, AnimProperty p) {
  AnimKey k;
  Transform& t = *go->transform();
  const PoseFields& pose = PoseFields::Get();
  switch (p) {
    case AnimProperty::Position:
      k.vec = pose.position->getVector3(t);
      break;
    case AnimProperty::Scale:
      k.vec = pose.scale->getVector3(t);
      break;
    case AnimProperty::Rotation:
      // Matches the layout of a rotation key: the z angle is kept in x.
      k.vec = {pose.rotation->getVector3(t).z, 0, 0};
      break;
    case AnimProperty::Active:
      k.flag = go->activeSelf();
      break;
    case AnimProperty::Sprite:
    case AnimProperty::Color: {
      Component* c = nullptr;
      // An object without a graphic yields a key with default values; WriteProperty skips such an
      // object as well, so the defaults are not applied to it.
      if (const GraphicTarget* g = FindGraphic(go, c)) {
        k.sprite = g->getSprite(c);
        k.color = g->getColor(c);
      }
      break;
    }
  }
  return k;
}

void WriteProperty(GameObject* go, AnimProperty p, const AnimKey& k) {
  Transform& t = *go->transform();
  const PoseFields& pose = PoseFields::Get();
  switch (p) {
    case AnimProperty::Position:
      pose.position->setVector3(t, k.vec);
      break;
    case AnimProperty::Scale:
      pose.scale->setVector3(t, k.vec);
      break;
    case AnimProperty::Rotation: {
      // A rotation track turns about z only.
      Vector3 e = pose.rotation->getVector3(t);
      pose.rotation->setVector3(t, {e.x, e.y, k.vec.x});
      break;
    }
    case AnimProperty::Active:
      // Sampling repeats each frame, so SetActive is called just when the state really changes.
      if (go->activeSelf() != k.flag) go->SetActive(k.flag);
      break;
    case AnimProperty::Sprite:
    case AnimProperty::Color: {
      Component* c = nullptr;
      if (const GraphicTarget* g = FindGraphic(go, c)) {
        // Writes the one member the track is about. The other holds a default in a parsed key and
        // would wipe the graphic's sprite or color.
        if (p == AnimProperty::Sprite)
          g->setSprite(c, k.sprite);
        else
          g->setColor(c, k.color);
      }
      break;
    }
  }
}

// The value of a track at clip-local time t.
AnimKey Evaluate(const AnimTrack& track, double t) {
  // Needs a non-empty list sorted by time: Sample skips empty tracks and the parser sorts. Before
  // the first key and after the last one the end values hold.
  const auto& keys = track.keys;
  if (t <= keys.front().time) return keys.front();
  if (t >= keys.back().time) return keys.back();
  // Finds the first key later than t. The two returns above guarantee that it exists and has a
  // predecessor. With keys at 0, 1, 1 and 2, t = 1 picks the key at 2 as next and the second key
  // at 1 as its predecessor, so a doubled time makes a jump.
  auto next = std::upper_bound(keys.begin(), keys.end(), t,
                               [](double v, const AnimKey& k) { return v < k.time; });
  const AnimKey& b = *next;
  const AnimKey& a = *(next - 1);
  // Sprites and flags cannot be blended; they hold the earlier key's value until the next key's
  // time.
  if (track.property == AnimProperty::Sprite || track.property == AnimProperty::Active) return a;
  float span = b.time - a.time;
  // Keys at 1 s with value 10 and at 3 s with value 20 give f = 0.25 at t = 1.5, hence 12.5.
  // Angles blend as plain numbers too: from 350 to 10 the turn passes through 180, not through 0.
  float f = span > 0 ? static_cast<float>((t - a.time) / span) : 1.0f;
  AnimKey out = a;
  out.vec = Vector3::Lerp(a.vec, b.vec, f);
  out.color = {Mathf::Lerp(a.color.r, b.color.r, f), Mathf::Lerp(a.color.g, b.color.g, f),
               Mathf::Lerp(a.color.b, b.color.b, f), Mathf::Lerp(a.color.a, b.color.a, f)};
  return out;
}

// The registered operation of that name on a component (its own type or a registered base).
const OpInfo* FindOpFor(const Component* c, const std::string& name) {
  const TypeInfo* info = Registry::Get().FindByType(typeid(*c));
  return info ? info->FindOp(name) : nullptr;
}

// Converts an event argument to what the operation takes; "" on success.
std::string ConvertArg(const OpInfo& op, const OpArg& in, GameObject* root, OpArg& out) {
  // An event always may carry an argument; an operation that takes none ignores it.
  if (op.arg == OpInfo::Arg::None) {
    out = std::monostate{};
    return {};
  }
  // Stays null when the event carries no argument; ConvertOpArg then decides whether the operation
  // accepts that.
  json value;
  if (auto* i = std::get_if<int>(&in)) value = *i;
  if (auto* f = std::get_if<float>(&in)) value = *f;
  if (auto* s = std::get_if<std::string>(&in)) value = *s;
  World& world = root->world();
  return ConvertOpArg(
      op, value, [&world](const std::string& path) { return world.FindNamed(path); }, out);
}

struct LibraryState {
  std::map<std::string, AnimationClipPtr> added;  // by name
  std::map<std::string, AnimationClipPtr> files;  // by file path, so a new asset folder reloads
};

LibraryState& Library() {
  static LibraryState state;
  return state;
}

}  // namespace

// ---------------------------------------------------------------- clip

double AnimationClip::LocalTime(double playTime) const {
  double len = length;
  // A zero length would otherwise become the divisor of fmod below and give NaN.
  if (len <= 0) return 0;
  switch (wrapMode) {
    case WrapMode::Once:
    case WrapMode::ClampForever:
      return std::clamp(playTime, 0.0, len);
    case WrapMode::Loop:
      // A play time of exactly one length maps to 0, so a loop shows its first pose there, not its
      // last.
      return std::fmod(std::max(playTime, 0.0), len);
    case WrapMode::PingPong: {
      // One full cycle is there and back, twice the length. With length 2, a play time of 3 gives
      // m = 3 and a clip time of 1, on the way back.
      double m = std::fmod(std::max(playTime, 0.0), 2 * len);
      return m <= len ? m : 2 * len - m;
    }
  }
  return 0;
}

// Tracks are applied in list order, so of two tracks on the same property of one object the later
// wins. A path that leads to no object is skipped silently, which lets a clip run on a tree that
// lacks some parts.
void AnimationClip::Sample(GameObject* root, double t) const {
  for (const auto& track : tracks) {
    if (track.keys.empty()) continue;
    GameObject* target = FindRelative(root, track.path);
    if (!target) continue;
    WriteProperty(target, track.property, Evaluate(track, t));
  }
}

LoadErrors ParseAnimationClip(const json& j, AnimationClip& out) {
  if (!j.is_object()) return "expected a clip object";
  if (auto e = CheckKeys(j, {"name", "length", "wrapMode", "tracks", "events"}, "clip"); !e.empty())
    return e;
  // Built in a local and moved to out at the very end, so a failed parse leaves the caller's clip
  // as it was.
  AnimationClip clip;
  if (j.contains("name")) {
    if (!j["name"].is_string()) return "name: expected a string";
    clip.name = j["name"].get<std::string>();
  }
  if (j.contains("wrapMode")) {
    const json& w = j["wrapMode"];
    bool ok = false;
    for (auto& [value, n] : EnumNames<WrapMode>::Values())
      if (w.is_string() && w.get<std::string>() == n) {
        clip.wrapMode = value;
        ok = true;
      }
    if (!ok) return "wrapMode: expected Once, Loop, PingPong or ClampForever";
  }
  // Latest time among keys and events; it becomes the default length and the lower limit for a
  // given one.
  float lastTime = 0;
  if (j.contains("tracks")) {
    if (!j["tracks"].is_array()) return "tracks: expected a list";
    for (size_t i = 0; i < j["tracks"].size(); ++i) {
      const json& tj = j["tracks"][i];
      std::string where = "tracks[" + std::to_string(i) + "]";
      if (!tj.is_object()) return where + ": expected a track object";
      if (auto e = CheckKeys(tj, {"path", "property", "keys"}, "track"); !e.empty())
        return where + ": " + e;
      AnimTrack track;
      if (tj.contains("path")) {
        if (!tj["path"].is_string()) return where + ".path: expected a string";
        track.path = tj["path"].get<std::string>();
      }
      // The property has to be known before the keys are read, because it decides how ReadKeyValue
      // takes each value.
      if (!tj.contains("property") || !tj["property"].is_string())
        return where + ".property: expected a property name";
      bool known = false;
      for (auto& [value, n] : PropertyNames())
        if (tj["property"].get<std::string>() == n) {
          track.property = value;
          known = true;
        }
      if (!known)
        return where + ".property: unknown property '" + tj["property"].get<std::string>() +
               "' (one of position, scale, rotation, sprite, color, active)";
      if (!tj.contains("keys") || !tj["keys"].is_array() || tj["keys"].empty())
        return where + ".keys: expected a non-empty list";
      for (size_t k = 0; k < tj["keys"].size(); ++k) {
        const json& kj = tj["keys"][k];
        std::string kw = where + ".keys[" + std::to_string(k) + "]";
        if (!kj.is_object() || !kj.contains("time") || !kj.contains("value"))
          return kw + ": expected {\"time\": T, \"value\": V}";
        if (auto e = CheckKeys(kj, {"time", "value"}, "key"); !e.empty()) return kw + ": " + e;
        AnimKey key;
        if (!ReadFloat(kj["time"], key.time) || key.time < 0)
          return kw + ".time: expected a time of 0 or more";
        if (auto e = ReadKeyValue(track.property, kj["value"], key); !e.ok())
          return std::move(e.Locate(kw + ".value"));
        lastTime = std::max(lastTime, key.time);
        track.keys.push_back(std::move(key));
      }
      // Evaluate's binary search needs this order. The sort is stable so that keys with equal
      // times keep their file order, which decides the value after a jump.
      std::stable_sort(track.keys.begin(), track.keys.end(),
                       [](const AnimKey& a, const AnimKey& b) { return a.time < b.time; });
      clip.tracks.push_back(std::move(track));
    }
  }
  if (j.contains("events")) {
    if (!j["events"].is_array()) return "events: expected a list";
    for (size_t i = 0; i < j["events"].size(); ++i) {
      const json& ej = j["events"][i];
      std::string where = "events[" + std::to_string(i) + "]";
      if (!ej.is_object()) return where + ": expected an event object";
      if (auto e = CheckKeys(ej, {"time", "op", "arg"}, "event"); !e.empty())
        return where + ": " + e;
      AnimEvent ev;
      if (!ej.contains("time") || !ReadFloat(ej["time"], ev.time) || ev.time < 0)
        return where + ".time: expected a time of 0 or more";
      if (!ej.contains("op") || !ej["op"].is_string() || ej["op"].get<std::string>().empty())
        return where + ".op: expected an operation name";
      ev.op = ej["op"].get<std::string>();
      if (ej.contains("arg")) {
        const json& a = ej["arg"];
        int i;
        float f;
        // An integer that ReadInt refuses is reported as an error instead of slipping through as a
        // float. An explicit null counts as no argument.
        if (a.is_number_integer() && ReadInt(a, i))
          ev.arg = i;
        else if (!a.is_number_integer() && ReadFloat(a, f))
          ev.arg = f;
        else if (a.is_string())
          ev.arg = a.get<std::string>();
        else if (!a.is_null())
          return where + ".arg: expected an int, float or string";
      }
      lastTime = std::max(lastTime, ev.time);
      clip.events.push_back(std::move(ev));
    }
    std::stable_sort(clip.events.begin(), clip.events.end(),
                     [](const AnimEvent& a, const AnimEvent& b) { return a.time < b.time; });
  }
  if (j.contains("length")) {
    if (!ReadFloat(j["length"], clip.length) || clip.length < 0)
      return "length: expected a length of 0 or more";
    // A longer length is fine and holds the last values for the rest; a shorter one would cut off
    // keys or events.
    if (clip.length < lastTime) return "length: shorter than its last key or event";
  } else {
    // With keys up to 0.5 and an event at 0.8 the length is 0.8. A clip without keys and events
    // gets length 0.
    clip.length = lastTime;
  }
  out = std::move(clip);
  return {};
}

// Writes the form ParseAnimationClip reads. An empty name, an empty path and a missing event
// argument are left out, not written as empty values.
json AnimationClipToJson(const AnimationClip& clip) {
  json j = json::object();
  if (!clip.name.empty()) j["name"] = clip.name;
  j["length"] = clip.length;
  for (auto& [value, n] : EnumNames<WrapMode>::Values())
    if (value == clip.wrapMode) j["wrapMode"] = n;
  json tracks = json::array();
  for (const auto& t : clip.tracks) {
    json keys = json::array();
    for (const auto& k : t.keys)
      keys.push_back({{"time", k.time}, {"value", WriteKeyValue(t.property, k)}});
    json tj = {{"property", PropertyName(t.property)}, {"keys", keys}};
    if (!t.path.empty()) tj["path"] = t.path;
    tracks.push_back(tj);
  }
  j["tracks"] = tracks;
  json events = json::array();
  for (const auto& e : clip.events) {
    json ej = {{"time", e.time}, {"op", e.op}};
    if (auto* i = std::get_if<int>(&e.arg)) ej["arg"] = *i;
    if (auto* f = std::get_if<float>(&e.arg)) ej["arg"] = *f;
    if (auto* s = std::get_if<std::string>(&e.arg)) ej["arg"] = *s;
    events.push_back(ej);
  }
  j["events"] = events;
  return j;
}

// ---------------------------------------------------------------- library

LoadErrors AnimationLibrary::Find(const std::string& name, AnimationClipPtr& out) {
  out = nullptr;
  auto& lib = Library();
  // Clips given to Add come before files, so one can stand in for a file of the same name. Next
  // come files already loaded, then the disk.
  if (auto it = lib.added.find(name); it != lib.added.end()) {
    out = it->second;
    return {};
  }
  std::filesystem::path file = Assets::Get().sourceDir() / "anim" / (name + ".json");
  // A cached file is not read again, so a change on disk shows up only after Clear. Failed loads
  // are not cached and are tried anew on the next call.
  if (auto it = lib.files.find(file.string()); it != lib.files.end()) {
    out = it->second;
    return {};
  }
  std::ifstream in(file);
  if (!in) return "unknown animation clip '" + name + "' (no anim/" + name + ".json)";
  // The last argument turns exceptions off; a syntax error yields a discarded value, tested next.
  json j = json::parse(in, nullptr, false);
  if (j.is_discarded())
    return "animation clip '" + name + "': anim/" + name + ".json is not valid JSON";
  AnimationClip clip;
  if (auto e = ParseAnimationClip(j, clip); !e.ok())
    return std::move(e.Locate("animation clip '" + name + "'"));
  // The lookup name replaces any name inside the file, because Write stores just this name and
  // Find must lead back to the same clip.
  clip.name = name;
  clip.fromLibrary = true;
  auto ptr = std::make_shared<const AnimationClip>(std::move(clip));
  lib.files[file.string()] = ptr;
  out = ptr;
  return {};
}

void AnimationLibrary::Add(AnimationClip clip) {
  clip.fromLibrary = true;
  // Copied first, since the clip is moved from in the next statement.
  std::string name = clip.name;
  Library().added[name] = std::make_shared<const AnimationClip>(std::move(clip));
}

// Drops the library's own references; components that hold a clip keep it alive and go on playing
// it.
void AnimationLibrary::Clear() {
  Library().added.clear();
  Library().files.clear();
}

LoadErrors FieldTraits<AnimationClipPtr>::Read(AnimationClipPtr& v, const json& j, FieldContext&) {
  if (j.is_null()) {
    v = nullptr;
    return {};
  }
  // A string is a library name, an object is a clip defined in place. In both cases v changes only
  // on success.
  if (j.is_string()) {
    AnimationClipPtr clip;
    if (auto e = AnimationLibrary::Find(j.get<std::string>(), clip); !e.ok()) return e;
    v = std::move(clip);
    return {};
  }
  if (!j.is_object()) return "expected a clip name, a clip object or null";
  AnimationClip clip;
  if (auto e = ParseAnimationClip(j, clip); !e.ok()) return e;
  v = std::make_shared<const AnimationClip>(std::move(clip));
  return {};
}

json FieldTraits<AnimationClipPtr>::Write(const AnimationClipPtr& v, FieldContext&) {
  if (!v) return nullptr;
  // A library clip is saved as a reference by name; any other is written out in full.
  if (v->fromLibrary) return v->name;
  return AnimationClipToJson(*v);
}

// ---------------------------------------------------------------- targets

bool RegisterGraphicTarget(GraphicTarget target) {
  GraphicTargets().push_back(std::move(target));
  return true;
}

GameObject* FindRelative(GameObject* root, const std::string& path) {
  GameObject* go = root;
  size_t start = 0;
  // An empty path returns the root, and empty parts from doubled or outer slashes are skipped. For
  // "a/b" the first round finds child a, the second its child b; a missing part sets go to null
  // and ends the loop. Among children with equal names the first is taken.
  while (go && start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    std::string part = path.substr(start, end - start);
    start = end + 1;
    if (part.empty()) continue;
    GameObject* next = nullptr;
    for (Transform* child : go->transform()->children())
      if (child->gameObject()->name == part) {
        next = child->gameObject();
        break;
      }
    go = next;
  }
  return go;
}

// Looks at the object's own components, as Dispatch does, not at its children. Returns a message
// for the first event without a matching operation, or an empty string.
std::string CheckClipEvents(const AnimationClip& clip, const GameObject* go) {
  for (size_t i = 0; i < clip.events.size(); ++i) {
    bool found = false;
    for (const auto& c : go->components()) found = found || FindOpFor(c.get(), clip.events[i].op);
    if (!found)
      return "events[" + std::to_string(i) + "]: no component of '" + go->Path() +
             "' has an operation '" + clip.events[i].op + "'";
  }
  return {};
}

// ---------------------------------------------------------------- bind pose

void BindPose::Capture(const std::vector<AnimationClipPtr>& clips, GameObject* root) {
  values_.clear();
  for (const auto& clip : clips) {
    if (!clip) continue;
    for (const auto& track : clip->tracks) {
      GameObject* target = FindRelative(root, track.path);
      if (!target) continue;
      bool seen = false;
      for (const auto& v : values_)
        seen = seen || (v.target == target && v.property == track.property);
      // Clips often share targets, so each pair of object and property is recorded once.
      if (!seen) values_.push_back({target, track.property, ReadProperty(target, track.property)});
    }
  }
  captured_ = true;
}

void BindPose::Restore() const {
  // Objects that have gone since Capture are skipped.
  for (const auto& v : values_)
    if (GameObject* go = v.target.get()) WriteProperty(go, v.property, v.value);
}

// ---------------------------------------------------------------- playback

void ClipPlayback::Start(AnimationClipPtr clip, GameObject* root) {
  clip_ = std::move(clip);
  time_ = 0;
  playing_ = clip_ != nullptr;
  endReached_ = false;
  // Tells a FireEvents call further up the stack that its clip was restarted or replaced, even
  // when the same clip starts again.
  ++starts_;
  // Shows the first pose at once. Events at time 0 are not fired here but by the first Advance
  // that moves the time, whose range includes its start.
  if (clip_) clip_->Sample(root, 0);
}

double ClipPlayback::normalizedTime() const {
  // Avoids dividing by a zero length: 0 while such a clip is playing, 1 once it has ended or when
  // there is no clip.
  if (!clip_ || clip_->length <= 0) return playing_ ? 0 : 1;
  // Not wrapped: 2.5 on a loop means halfway through its third pass.
  return time_ / clip_->length;
}

void ClipPlayback::Advance(double dt, GameObject* root) {
  if (!playing_ || !clip_ || dt < 0) return;
  // The copy also keeps the clip alive while FireEvents holds a reference to it.
  AnimationClipPtr clip = clip_;  // an event may start another clip
  uint64_t starts = starts_;
  double len = clip->length;
  double from = time_;
  double to = time_ + dt;
  bool clamps = clip->wrapMode == WrapMode::Once || clip->wrapMode == WrapMode::ClampForever;
  if (len <= 0 && !clamps) clamps = true;  // a zero-length loop plays as one pass
  // True in a single frame per start; endReached_ keeps a ClampForever clip, which goes on
  // playing, from firing its end events again.
  bool reachesEnd = clamps && !endReached_ && to >= len;
  // Time and playing state are settled before events fire, so a handler that calls Start is not
  // overwritten afterwards.
  time_ = to;
  if (clamps && reachesEnd) {
    endReached_ = true;
    if (clip->wrapMode != WrapMode::ClampForever) {
      // With length 1, a Once clip going from 0.9 by 0.2 stops at time 1, not 1.1. ClampForever
      // lets its time run on.
      time_ = len;
      playing_ = false;
    }
  }
  // The pose is written before the events, so handlers see this frame's pose and their own changes
  // to it are not overwritten in this call.
  clip->Sample(root, clip->LocalTime(clamps ? std::min(to, len) : to));
  if (clamps) {
    if (from <= len) FireEvents(*clip, from, std::min(to, len), reachesEnd, root, starts);
  } else {
    FireEvents(*clip, from, to, false, root, starts);
  }
}

// Fires events in the half-open range from "from" up to but not including "to", so one that falls
// on the border of two frames is left to the second. The starts value is the caller's count from
// before the frame; a differing starts_ ends the run.
void ClipPlayback::FireEvents(const AnimationClip& clip, double from, double to, bool includeEnd,
                              GameObject* root, uint64_t starts) {
  if (clip.events.empty()) return;
  double len = clip.length;
  auto fire = [&](const AnimEvent& e) {
    if (starts_ != starts) return false;  // the clip was restarted or replaced
    Dispatch(clip, e, root);
    return starts_ == starts;
  };
  bool clamps =
      clip.wrapMode == WrapMode::Once || clip.wrapMode == WrapMode::ClampForever || len <= 0;
  if (clamps) {
    // The last frame has no successor to pick up events at the very end, so includeEnd adds them.
    // From 0.9 to 1 with length 1, an event at 0.95 fires by the range and one at 1 by includeEnd.
    for (const auto& e : clip.events)
      if ((e.time >= from && e.time < to) || (includeEnd && e.time >= to))
        if (!fire(e)) return;
    return;
  }
  // Loops: one pass per clip length, each firing its events in play order.
  constexpr double kMaxPasses = 1000;
  // Beyond 2^52 passes (a clip far shorter than a frame, or a huge speed) the play time can no
  // longer tell one pass from the next: the frame counts as whole passes and fires every event
  // once, in clip order, rather than numbering passes that do not fit an integer.
  constexpr double kCountablePasses = 4503599627370496.0;  // 2^52
  // The negated form also catches an infinite or NaN quotient, which could not be cast to an
  // integer below.
  if (!(to / len < kCountablePasses)) {
    for (const auto& e : clip.events)
      if (!fire(e)) return;
    return;
  }
  // Bounds the work of one frame by dropping the oldest passes. With length 0.01 and a frame of 20
  // s, 2000 passes shrink to the last 1000 as from moves to 10 s before to.
  if ((to - from) / len > kMaxPasses) from = to - kMaxPasses * len;
  // With length 2, a frame from 1.9 to 2.1 covers passes 0 and 1: an event at 1.95 fires in pass
  // 0, one at 0 fires at play time 2 in pass 1.
  auto first = static_cast<int64_t>(std::floor(from / len));
  auto last = static_cast<int64_t>(std::floor(to / len));
  bool pingPong = clip.wrapMode == WrapMode::PingPong;
  for (int64_t pass = first; pass <= last; ++pass) {
    // Odd passes of a PingPong clip run back to front, so the event list is walked from its end.
    bool backward = pingPong && (pass % 2 == 1);
    size_t n = clip.events.size();
    for (size_t i = 0; i < n; ++i) {
      const AnimEvent& e = clip.events[backward ? n - 1 - i : i];
      // Play time at which the event falls in this pass. With length 2, an event at 0.5 lies at
      // 3.5 in backward pass 1, where LocalTime gives 0.5 again.
      double at = pass * len + (backward ? len - e.time : e.time);
      if (at >= from && at < to)
        if (!fire(e)) return;
    }
  }
}

void ClipPlayback::Dispatch(const AnimationClip& clip, const AnimEvent& e, GameObject* root) {
  // Handles are collected first because an operation may add or remove components; each is
  // resolved again right before use, and one that has gone is skipped.
  std::vector<Handle> comps;
  for (const auto& c : root->components()) comps.push_back(c->handle());
  bool found = false;
  for (Handle h : comps) {
    Component* c = root->world().ResolveComponent(h);
    if (!c) continue;
    const OpInfo* op = FindOpFor(c, e.op);
    if (!op) continue;
    // Every component with the operation is called, not just the first. An argument that does not
    // fit still counts as found, so it is logged as a conversion error and the other components
    // get their turn.
    found = true;
    OpArg arg;
    if (auto err = ConvertArg(*op, e.arg, root, arg); !err.empty()) {
      LogError("Animation event '" + e.op + "' of clip '" + clip.name + "' on '" + root->Path() +
               "': " + c->TypeName() + "." + e.op + " " + err);
      continue;
    }
    root->world().SafeCall(c, e.op.c_str(), [&] { op->call(*c, arg); });
  }
  // The insert succeeds once per operation name, so a looping clip does not repeat the message on
  // each pass. Start does not reset the set.
  if (!found && reported_.insert(e.op).second)
    LogError("Animation event '" + e.op + "' of clip '" + clip.name + "' on '" + root->Path() +
             "': no component has this operation");
}

}  // namespace hv
