#pragma once
// A state machine of clips driven by int parameters.
//
// Scene data:
//   {"type": "Animator", "defaultState": "Idle",
//    "parameters": [{"name": "State", "value": 0}],
//    "states": [{"name": "Idle", "clip": "snowman_idle"}, {"name": "Wave", "clip": {...}, "speed":
//    2}], "transitions": [{"from": "*", "to": "Wave",
//                     "conditions": [{"parameter": "State", "mode": "Equals", "value": 1}]},
//                    {"from": "Wave", "to": "Idle", "exitTime": 1}]}
//
// Each frame the current state's clip moves on by the scaled frame time times
// the state's speed; then the first transition that holds is taken (any-state
// transitions, from "*", are tried before those of the current state, each group
// in list order; an any-state transition never re-enters the current state). A
// transition holds when all its conditions hold and, with an exitTime, once the
// state has played that many clip lengths. At most one transition per frame; the
// new state starts at its first frame at once.
//
// Disabling keeps the parameters; enabling again restarts the default state
// unless keepStateOnDisable is set. Rebind restores the pose the animated
// properties had when the animator first started, the default parameters and
// the default state.

#include <string>
#include <vector>

#include "engine/anim/AnimationClip.h"

namespace hv {

/// One state: a clip played at a speed.
struct AnimatorState {
  std::string name;       ///< unique within the animator
  AnimationClipPtr clip;  ///< required
  float speed = 1;        ///< play-time multiplier (0 or more)
};

/// How a condition compares its parameter with its value.
enum class ConditionMode { Equals, NotEquals, Greater, Less };

/// A test of an int parameter.
struct AnimatorCondition {
  std::string parameter;                       ///< a declared int parameter
  ConditionMode mode = ConditionMode::Equals;  ///< comparison
  int value = 0;                               ///< compared against
};

/// A move from a state ("*" = any state) to another.
struct AnimatorTransition {
  std::string from;                           ///< a state, or "*" for any state
  std::string to;                             ///< the state entered
  std::vector<AnimatorCondition> conditions;  ///< all must hold
  bool hasExitTime = false;                   ///< also wait for exitTime
  float exitTime = 1;                         ///< in clip lengths of the source state
};

/// An int parameter with its starting value.
struct AnimatorParameter {
  std::string name;  ///< unique within the animator
  int value = 0;     ///< starting value
};

/// Plays the clip of its current state and follows transitions on its parameters.
class Animator : public Component {
 public:
  std::vector<AnimatorState> states;            ///< the states, by name
  std::vector<AnimatorParameter> parameters;    ///< int parameters and their starting values
  std::vector<AnimatorTransition> transitions;  ///< tried in order each frame
  std::string defaultState;                     ///< empty = the first state
  bool keepStateOnDisable = false;              ///< enabling again resumes the state it was in

  /// An int parameter's value (0, with a warning, for an unknown name).
  int GetInteger(const std::string& name) const;
  /// Sets an int parameter; transitions look at it on the next advance.
  void SetInteger(const std::string& name, int value);
  /// Jumps to a state, starting its clip from the beginning.
  void Play(const std::string& state);
  /// Back to the starting pose, the default parameters and the default state.
  void Rebind();
  /// Name of the current state; empty before the animator has started.
  std::string currentState() const;
  /// True while enabled and the current state's clip has not ended.
  bool isPlaying() const;
  /// Play time of the current state in clip lengths.
  double normalizedTime() const { return playback_.normalizedTime(); }

  /// Moves the current state on and takes a transition (called by the module).
  void Advance(float deltaTime);

  void OnEnable() override;
  void OnDisable() override;

 private:
  int FindState(const std::string& name) const;
  void Bind();
  void Enter(int state);
  bool Holds(const AnimatorTransition& t) const;
  std::vector<AnimatorParameter> values_;
  BindPose pose_;
  ClipPlayback playback_;
  int current_ = -1;
  bool bound_ = false;
  bool valuesReady_ = false;  // values_ holds the live parameters
};

template <>
struct FieldTraits<AnimatorState> {
  static std::string Name() { return "animator state"; }
  static LoadErrors Read(AnimatorState& v, const json& j, FieldContext& ctx);
  static json Write(const AnimatorState& v, FieldContext& ctx);
};

template <>
struct FieldTraits<AnimatorCondition> {
  static std::string Name() { return "animator condition"; }
  static LoadErrors Read(AnimatorCondition& v, const json& j, FieldContext& ctx);
  static json Write(const AnimatorCondition& v, FieldContext& ctx);
};

template <>
struct FieldTraits<AnimatorTransition> {
  static std::string Name() { return "animator transition"; }
  static LoadErrors Read(AnimatorTransition& v, const json& j, FieldContext& ctx);
  static json Write(const AnimatorTransition& v, FieldContext& ctx);
};

template <>
struct FieldTraits<AnimatorParameter> {
  static std::string Name() { return "animator parameter"; }
  static LoadErrors Read(AnimatorParameter& v, const json& j, FieldContext& ctx);
  static json Write(const AnimatorParameter& v, FieldContext& ctx);
};

}  // namespace hv

HV_ENUM(hv::ConditionMode, {hv::ConditionMode::Equals, "Equals"},
        {hv::ConditionMode::NotEquals, "NotEquals"}, {hv::ConditionMode::Greater, "Greater"},
        {hv::ConditionMode::Less, "Less"});
