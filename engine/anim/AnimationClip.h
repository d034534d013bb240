#pragma once
// Animation clips: keyframed tracks on an object and its children, plus events
// that call component operations at given times.
//
// Scene data. A clip field takes either a name, loaded from assets/anim/NAME.json
// (cached; the clip's name is NAME), or the same object inline:
//
//   {"name": "wave", "length": 1.0, "wrapMode": "Loop",
//    "tracks": [{"path": "Arm", "property": "rotation",
//                "keys": [{"time": 0, "value": 0}, {"time": 0.5, "value": 30}]}],
//    "events": [{"time": 1.0, "op": "End"}, {"time": 0.5, "op": "Say", "arg": 2}]}
//
// "path" is a child path relative to the animated object ("" or absent = the
// object itself). Properties and their key values: "position" and "scale" take
// a vector (local), "rotation" the local z angle in degrees, "color" a colour,
// "sprite" a sprite name (or null), "active" a bool. Position, scale, rotation
// and colour are interpolated linearly; sprite and active hold the last key
// (step). "length" defaults to the last key or event time; "wrapMode" is one of
// Once, Loop, PingPong, ClampForever (default Once). An event calls the named
// operation on every component of the animated object that has it (so an event
// "Play" on an object with an Animation and an AudioSource reaches both); "arg"
// is an optional int, float or string. Events fire once per pass of the clip,
// in time order, also when one frame jumps past several of them.

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Registry.h"

namespace hv {

/// What a clip does when its time passes its length.
enum class WrapMode { Once, Loop, PingPong, ClampForever };

/// The property a track animates.
enum class AnimProperty { Position, Scale, Rotation, Sprite, Color, Active };

/// One keyframe; which value member counts depends on the track's property.
struct AnimKey {
  float time = 0;     ///< seconds into the clip
  Vector3 vec;        ///< position, scale; rotation keeps its angle in x
  Color color;        ///< color
  SpritePtr sprite;   ///< sprite (may be null)
  bool flag = false;  ///< active
};

/// Keys of one property of one object, sorted by time.
struct AnimTrack {
  std::string path;  ///< child path from the animated object; empty = the object itself
  AnimProperty property = AnimProperty::Position;  ///< what the keys set
  std::vector<AnimKey> keys;                       ///< at least one
};

/// A call of a component operation at a time of the clip.
struct AnimEvent {
  float time = 0;  ///< seconds into the clip
  std::string op;  ///< operation name, looked up on every component of the object
  OpArg arg;       ///< none, int, float or string
};

/// A keyframed animation.
struct AnimationClip {
  std::string name;                    ///< what Animation::Play(name) looks for
  float length = 0;                    ///< seconds of one pass
  WrapMode wrapMode = WrapMode::Once;  ///< what happens after one pass
  std::vector<AnimTrack> tracks;       ///< keyed properties
  std::vector<AnimEvent> events;       ///< sorted by time
  bool fromLibrary = false;            ///< named clip (written back by name)

  /// Clip-local time for an unwrapped play time, following the wrap mode.
  double LocalTime(double playTime) const;
  /// Writes every track's value at clip-local time t onto root and its children.
  void Sample(GameObject* root, double t) const;
};

using AnimationClipPtr = std::shared_ptr<const AnimationClip>;

/// Parses a clip object (the inline form); what is wrong with it, empty on success.
LoadErrors ParseAnimationClip(const json& j, AnimationClip& out);
/// The clip object of a clip, as ParseAnimationClip reads it.
json AnimationClipToJson(const AnimationClip& clip);

/// Named clips: assets/anim/NAME.json of the asset source folder, or added in memory.
class AnimationLibrary {
 public:
  /// Clip by name into out; what went wrong when it is missing or malformed.
  static LoadErrors Find(const std::string& name, AnimationClipPtr& out);
  /// Registers an in-memory clip under its name (tests, generated clips).
  static void Add(AnimationClip clip);
  /// Forgets every cached and added clip.
  static void Clear();
};

/// Reaches the sprite and colour of whatever draws an object (sprite renderer,
/// UI image...). Modules register one adapter per drawing component type.
struct GraphicTarget {
  std::function<Component*(GameObject*)> find;           ///< the drawing component, or null
  std::function<SpritePtr(Component*)> getSprite;        ///< its sprite
  std::function<void(Component*, SpritePtr)> setSprite;  ///< sets its sprite
  std::function<Color(Component*)> getColor;             ///< its colour
  std::function<void(Component*, Color)> setColor;       ///< sets its colour
};

/// Adds an adapter; the first adapter that finds a component on an object wins.
bool RegisterGraphicTarget(GraphicTarget target);

/// The object at a path relative to root ("" = root); nullptr when missing.
GameObject* FindRelative(GameObject* root, const std::string& path);

/// "" when every event of the clip names an operation of some component of go,
/// else a message naming the first one that does not.
std::string CheckClipEvents(const AnimationClip& clip, const GameObject* go);

/// The values a set of clips animates, recorded so they can be put back (Rebind).
class BindPose {
 public:
  /// Records the current value of every property the clips animate under root.
  void Capture(const std::vector<AnimationClipPtr>& clips, GameObject* root);
  /// Writes the recorded values back.
  void Restore() const;
  bool captured() const { return captured_; }

 private:
  struct Value {
    Ref<GameObject> target;
    AnimProperty property;
    AnimKey value;
  };
  std::vector<Value> values_;
  bool captured_ = false;
};

/// Plays one clip on an object: advances its time, samples it and fires its events.
class ClipPlayback {
 public:
  /// Starts clip at time 0 and shows its first frame.
  void Start(AnimationClipPtr clip, GameObject* root);
  void Stop() { playing_ = false; }
  /// Moves the play time on by dt seconds (already scaled by speed).
  void Advance(double dt, GameObject* root);
  bool playing() const { return playing_; }
  const AnimationClipPtr& clip() const { return clip_; }
  /// Unwrapped seconds since the clip started.
  double playTime() const { return time_; }
  /// Play time in clip lengths (1 = one pass done).
  double normalizedTime() const;

 private:
  void FireEvents(const AnimationClip& clip, double from, double to, bool includeEnd,
                  GameObject* root, uint64_t starts);
  void Dispatch(const AnimationClip& clip, const AnimEvent& e, GameObject* root);
  AnimationClipPtr clip_;
  double time_ = 0;
  bool playing_ = false;
  bool endReached_ = false;
  uint64_t starts_ = 0;             // counts Start calls, so events can tell they were overtaken
  std::set<std::string> reported_;  // missing operations already logged
};

template <>
struct FieldTraits<AnimationClipPtr> {
  static std::string Name() { return "animation clip"; }
  static LoadErrors Read(AnimationClipPtr& v, const json& j, FieldContext& ctx);
  static json Write(const AnimationClipPtr& v, FieldContext& ctx);
};

}  // namespace hv

HV_ENUM(hv::WrapMode, {hv::WrapMode::Once, "Once"}, {hv::WrapMode::Loop, "Loop"},
        {hv::WrapMode::PingPong, "PingPong"}, {hv::WrapMode::ClampForever, "ClampForever"});
