/*
 * Runs a state machine whose states are clips, and reads and writes its scene data. Bind captures
 * the starting pose once, fills the live parameters and enters the default state; Enter is where
 * the current index and the playback change together. Each Advance moves the clip on, then asks
 * Holds about the transitions and enters at most one new state. The check at registration rejects
 * the broken references that the running code would otherwise meet as a missing state or
 * parameter.
 */
#include "engine/anim/Animator.h"

#include "engine/anim/AnimationModule.h"
#include "engine/core/Log.h"

namespace hv {

namespace {

// Checks that j is an object whose keys are all in allowed.
std::string ExpectObject(const json& j, std::initializer_list<const char*> allowed,
                         const char* what) {
  // An empty result means the object is acceptable; otherwise the text describes the first problem
  // found.
  if (!j.is_object()) return std::string("expected an ") + what + " object";
  for (auto& [key, value] : j.items()) {
    bool known = false;
    for (const char* a : allowed) known = known || key == a;
    if (!known) return "unknown key '" + key + "' in " + what;
  }
  return {};
}

// Reads one member into out and puts the key in front of any error from the nested read. A missing
// optional key leaves out untouched, so the caller's default stands.
template <class T>
LoadErrors ReadMember(const json& j, const char* key, T& out, FieldContext& ctx, bool required) {
  if (!j.contains(key)) return required ? LoadErrors(std::string(key) + ": missing") : LoadErrors();
  if (auto e = FieldTraits<T>::Read(out, j[key], ctx); !e.ok()) return std::move(e.Locate(key));
  return {};
}

std::string Index(const char* list, size_t i) {
  return std::string(list) + "[" + std::to_string(i) + "]";
}

}  // namespace

HV_REGISTER_COMPONENT(Animator) {
  r.Field("states", &Animator::states);
  // These are the starting values. The live ones in values_ are not registered as a field.
  r.Field("parameters", &Animator::parameters);
  r.Field("transitions", &Animator::transitions);
  r.Field("defaultState", &Animator::defaultState);
  r.Field("keepStateOnDisable", &Animator::keepStateOnDisable);
  r.Op("Play", &Animator::Play);
  r.Op("Rebind", &Animator::Rebind);
  r.Check([](const Animator& a) -> std::string {
    auto hasState = [&](const std::string& n) {
      for (const auto& s : a.states)
        if (s.name == n) return true;
      return false;
    };
    auto hasParam = [&](const std::string& n) {
      for (const auto& p : a.parameters)
        if (p.name == n) return true;
      return false;
    };
    for (size_t i = 0; i < a.states.size(); ++i) {
      const auto& s = a.states[i];
      if (s.name.empty()) return Index("states", i) + ".name: a state needs a name";
      // Comparing with earlier entries puts the error on the later one: names A, B, A are reported
      // at states[2].
      for (size_t k = 0; k < i; ++k)
        if (a.states[k].name == s.name)
          return Index("states", i) + ".name: duplicate state '" + s.name + "'";
      if (!s.clip) return Index("states", i) + ".clip: state '" + s.name + "' has no clip";
      if (s.speed < 0) return Index("states", i) + ".speed: must not be negative";
      // Dereferences the clip, so the missing-clip test has to come first.
      if (auto e = CheckClipEvents(*s.clip, a.gameObject()); !e.empty())
        return Index("states", i) + ".clip: " + e;
    }
    if (!a.defaultState.empty() && !hasState(a.defaultState))
      return "defaultState: no state '" + a.defaultState + "'";
    for (size_t i = 0; i < a.parameters.size(); ++i)
      for (size_t k = 0; k < i; ++k)
        if (a.parameters[k].name == a.parameters[i].name)
          return Index("parameters", i) + ".name: duplicate parameter '" + a.parameters[i].name +
                 "'";
    for (size_t i = 0; i < a.transitions.size(); ++i) {
      const auto& t = a.transitions[i];
      if (t.from != "*" && !hasState(t.from))
        return Index("transitions", i) + ".from: no state '" + t.from + "'";
      if (!hasState(t.to)) return Index("transitions", i) + ".to: no state '" + t.to + "'";
      // With neither, Holds would be true at once and the source state would be left on its first
      // advance.
      if (t.conditions.empty() && !t.hasExitTime)
        return Index("transitions", i) + ": needs a condition or an exit time";
      for (size_t k = 0; k < t.conditions.size(); ++k)
        if (!hasParam(t.conditions[k].parameter))
          return Index("transitions", i) + "." + Index("conditions", k) +
                 ".parameter: no parameter '" + t.conditions[k].parameter + "'";
    }
    return {};
  });
}

// ---------------------------------------------------------------- parameters

int Animator::GetInteger(const std::string& name) const {
  // Until Bind or SetInteger has filled values_, the starting values answer the query.
  const auto& list = valuesReady_ ? values_ : parameters;
  for (const auto& p : list)
    if (p.name == name) return p.value;
  LogWarning("Animator on '" + gameObject()->Path() + "': no parameter '" + name + "'");
  return 0;
}

void Animator::SetInteger(const std::string& name, int value) {
  // A value may be set before the first Bind. Marking the copy ready makes Bind keep it: a
  // parameter that starts at 0 and is set to 1 here is still 1 once the animator starts.
  if (!valuesReady_) {
    values_ = parameters;
    valuesReady_ = true;
  }
  for (auto& p : values_)
    if (p.name == name) {
      p.value = value;
      return;
    }
  LogWarning("Animator on '" + gameObject()->Path() + "': no parameter '" + name + "'");
}

// ---------------------------------------------------------------- states

int Animator::FindState(const std::string& name) const {
  for (size_t i = 0; i < states.size(); ++i)
    if (states[i].name == name) return static_cast<int>(i);
  return -1;
}

// First-time setup, run from whichever of OnEnable, Play, Rebind or Advance comes first. The pose
// is captured before Enter starts a clip, so it holds the values from before this animator changed
// them.
void Animator::Bind() {
  std::vector<AnimationClipPtr> clips;
  for (const auto& s : states) clips.push_back(s.clip);
  pose_.Capture(clips, gameObject());
  if (!valuesReady_) values_ = parameters;
  valuesReady_ = true;
  bound_ = true;
  // With no states, or a default name that is not found, this passes -1 and the animator stays
  // idle.
  Enter(defaultState.empty() ? (states.empty() ? -1 : 0) : FindState(defaultState));
}

// Makes a state current and starts its clip afresh, even when it is already the current state. A
// negative index means no state and stops playback. Other indexes must lie within states, as they
// are not checked here.
void Animator::Enter(int state) {
  current_ = state;
  if (state < 0) {
    playback_.Stop();
    return;
  }
  playback_.Start(states[state].clip, gameObject());
}

void Animator::Play(const std::string& state) {
  int s = FindState(state);
  if (s < 0) {
    LogWarning("Animator on '" + gameObject()->Path() + "': no state '" + state + "'");
    return;
  }
  // Without this, the next Advance would bind and put the default state in place of the requested
  // one.
  if (!bound_) Bind();
  Enter(s);
}

void Animator::Rebind() {
  if (!bound_) {
    Bind();
    return;
  }
  // The pose goes back before Enter, so the default state's first frame is laid over it and not
  // overwritten by it.
  pose_.Restore();
  // Drops whatever SetInteger changed; valuesReady_ stays true because Bind has already run.
  values_ = parameters;
  Enter(defaultState.empty() ? (states.empty() ? -1 : 0) : FindState(defaultState));
}

std::string Animator::currentState() const {
  return current_ >= 0 ? states[current_].name : std::string();
}

bool Animator::isPlaying() const {
  return isActiveAndEnabled() && current_ >= 0 && playback_.playing();
}

// Conditions are joined by "and", so two on one parameter make a range: Greater 2 with Less 5 lets
// 3 and 4 through. Without conditions the exit time alone decides. It is compared in clip lengths,
// so at speed 2 a one-second clip reaches an exitTime of 1 after half a second.
bool Animator::Holds(const AnimatorTransition& t) const {
  for (const auto& c : t.conditions) {
    int v = 0;
    for (const auto& p : values_)
      if (p.name == c.parameter) v = p.value;
    bool ok = false;
    switch (c.mode) {
      case ConditionMode::Equals:
        ok = v == c.value;
        break;
      case ConditionMode::NotEquals:
        ok = v != c.value;
        break;
      case ConditionMode::Greater:
        ok = v > c.value;
        break;
      case ConditionMode::Less:
        ok = v < c.value;
        break;
    }
    if (!ok) return false;
  }
  return !t.hasExitTime || playback_.normalizedTime() >= t.exitTime;
}

void Animator::Advance(float deltaTime) {
  if (!bound_) Bind();
  if (current_ < 0) return;
  // A negative speed set at run time counts as 0 and holds the clip still. A frame of 0.5 s at
  // speed 2 moves the clip on by 1 s.
  playback_.Advance(static_cast<double>(deltaTime) * std::max(states[current_].speed, 0.0f),
                    gameObject());
  if (!isActiveAndEnabled() || current_ < 0) return;  // an event switched us off
  // Read after the playback advance, because a clip event may have called Play; transitions then
  // start from the state it chose.
  const std::string& now = states[current_].name;
  // Pass 0 looks at "*" transitions and pass 1 at those of the current state, so an any-state
  // transition wins even when listed last.
  for (int pass = 0; pass < 2; ++pass)
    for (const auto& t : transitions) {
      bool any = t.from == "*";
      if ((pass == 0) != any) continue;
      if (!any && t.from != now) continue;
      // While its condition stays true, an any-state transition would otherwise restart its own
      // target every frame.
      if (any && t.to == now) continue;
      if (!Holds(t)) continue;
      int to = FindState(t.to);
      if (to < 0) continue;
      Enter(to);
      // One move per call: a chain from A through B to C needs two advances even if both
      // transitions already hold. Leaving here also ends the use of now, which still names the old
      // state.
      return;
    }
}

// The first enabling binds. Later ones keep the parameters and the captured pose, and restart the
// default state unless the current one is to be kept.
void Animator::OnEnable() {
  if (auto* m = world().Get<AnimationModule>()) m->Add(this);
  if (!bound_)
    Bind();
  else if (!keepStateOnDisable)
    Enter(defaultState.empty() ? (states.empty() ? -1 : 0) : FindState(defaultState));
}

// Leaves the state, playback and parameters as they are, which is what lets keepStateOnDisable
// resume. The animated properties are not restored either.
void Animator::OnDisable() {
  if (auto* m = world().Get<AnimationModule>()) m->Remove(this);
}

// ---------------------------------------------------------------- scene data

LoadErrors FieldTraits<AnimatorState>::Read(AnimatorState& v, const json& j, FieldContext& ctx) {
  if (auto e = ExpectObject(j, {"name", "clip", "speed"}, "animator state"); !e.empty()) return e;
  // Filled on the side and moved into v at the end, so a failed read leaves v unchanged. The other
  // readers below do the same.
  AnimatorState s;
  if (auto e = ReadMember(j, "name", s.name, ctx, true); !e.empty()) return e;
  if (auto e = ReadMember(j, "clip", s.clip, ctx, false); !e.empty()) return e;
  if (auto e = ReadMember(j, "speed", s.speed, ctx, false); !e.empty()) return e;
  v = std::move(s);
  return {};
}

json FieldTraits<AnimatorState>::Write(const AnimatorState& v, FieldContext& ctx) {
  return {{"name", v.name},
          {"clip", FieldTraits<AnimationClipPtr>::Write(v.clip, ctx)},
          {"speed", v.speed}};
}

LoadErrors FieldTraits<AnimatorCondition>::Read(AnimatorCondition& v, const json& j,
                                                FieldContext& ctx) {
  if (auto e = ExpectObject(j, {"parameter", "mode", "value"}, "animator condition"); !e.empty())
    return e;
  AnimatorCondition c;
  if (auto e = ReadMember(j, "parameter", c.parameter, ctx, true); !e.empty()) return e;
  if (auto e = ReadMember(j, "mode", c.mode, ctx, false); !e.empty()) return e;
  // The value must be written out although the struct has a default; a missing mode means Equals.
  if (auto e = ReadMember(j, "value", c.value, ctx, true); !e.empty()) return e;
  v = std::move(c);
  return {};
}

json FieldTraits<AnimatorCondition>::Write(const AnimatorCondition& v, FieldContext& ctx) {
  return {{"parameter", v.parameter},
          {"mode", FieldTraits<ConditionMode>::Write(v.mode, ctx)},
          {"value", v.value}};
}

LoadErrors FieldTraits<AnimatorTransition>::Read(AnimatorTransition& v, const json& j,
                                                 FieldContext& ctx) {
  if (auto e = ExpectObject(j, {"from", "to", "conditions", "exitTime"}, "animator transition");
      !e.empty())
    return e;
  AnimatorTransition t;
  if (auto e = ReadMember(j, "from", t.from, ctx, true); !e.empty()) return e;
  if (auto e = ReadMember(j, "to", t.to, ctx, true); !e.empty()) return e;
  if (auto e = ReadMember(j, "conditions", t.conditions, ctx, false); !e.empty()) return e;
  // The key's presence switches the wait on. An exitTime of 0 is allowed and is met as soon as the
  // state starts.
  if (j.contains("exitTime")) {
    if (auto e = ReadMember(j, "exitTime", t.exitTime, ctx, true); !e.empty()) return e;
    if (t.exitTime < 0) return "exitTime: must not be negative";
    t.hasExitTime = true;
  }
  v = std::move(t);
  return {};
}

json FieldTraits<AnimatorTransition>::Write(const AnimatorTransition& v, FieldContext& ctx) {
  json j = {{"from", v.from},
            {"to", v.to},
            {"conditions", FieldTraits<std::vector<AnimatorCondition>>::Write(v.conditions, ctx)}};
  // Written only when in use, since reading the key back would turn hasExitTime on.
  if (v.hasExitTime) j["exitTime"] = v.exitTime;
  return j;
}

LoadErrors FieldTraits<AnimatorParameter>::Read(AnimatorParameter& v, const json& j,
                                                FieldContext& ctx) {
  if (auto e = ExpectObject(j, {"name", "value"}, "animator parameter"); !e.empty()) return e;
  AnimatorParameter p;
  if (auto e = ReadMember(j, "name", p.name, ctx, true); !e.empty()) return e;
  if (auto e = ReadMember(j, "value", p.value, ctx, false); !e.empty()) return e;
  v = std::move(p);
  return {};
}

json FieldTraits<AnimatorParameter>::Write(const AnimatorParameter& v, FieldContext&) {
  return {{"name", v.name}, {"value", v.value}};
}

}  // namespace hv
