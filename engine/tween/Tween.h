#pragma once
// Tweens: timed interpolations of an object's position, scale, rotation or of
// any float, advanced once a frame after the sequences. Every tween is keyed
// to an object (held by Ref) so it can be paused, resumed or cancelled per
// object, and it is dropped silently once that object is destroyed.
//
//   TweenManager::Of(world()).MoveX(gameObject(), 5.0f, 1.5f).SetEase(Ease::Linear);

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/World.h"
#include "engine/tween/Ease.h"

namespace hv {

class TweenManager;
class TweenPath;
struct TweenState;

/// Identifies one tween; 0 is never used.
using TweenId = uint64_t;

/// What happens when a tween reaches its end before its last loop.
enum class LoopType {
  None,      ///< play once
  Loop,      ///< restart from the start value
  PingPong,  ///< play backwards, then forwards again
};

/// Handle to a running tween with chainable settings, usable while its manager
/// lives. Once the tween has ended or was cancelled, the setters do nothing and
/// IsAlive() is false.
class Tween {
 public:
  Tween() = default;

  /// The tween's id (0 for an empty handle).
  TweenId id() const { return id_; }
  /// True while the tween waits, runs or is paused.
  bool IsAlive() const;

  /// Seconds one leg takes.
  Tween& SetDuration(float seconds);
  /// Seconds to wait before the first leg; the start value is read when it ends.
  Tween& SetDelay(float seconds);
  /// Easing curve (default easeOutQuad).
  Tween& SetEase(Ease ease);
  /// Easing curve by standard name; throws std::invalid_argument for an unknown name.
  Tween& SetEase(std::string_view name);
  /// Number of legs to play (negative = forever) and how legs follow each other.
  /// A ping-pong leg is one way; two legs return to the start.
  Tween& SetLoops(int count, LoopType type = LoopType::Loop);
  /// Advances in real time, so that a time scale of 0 does not stop it.
  Tween& SetIgnoreTimeScale(bool ignore = true);
  /// Called once after the last leg has set the end value (not on Cancel).
  Tween& SetOnComplete(std::function<void()> callback);

  /// Stops the tween where it is, without calling onComplete.
  void Cancel();
  /// Holds the tween until Resume.
  void Pause();
  /// Lets a paused tween go on.
  void Resume();

 private:
  friend class TweenManager;
  Tween(TweenManager* manager, TweenId id) : manager_(manager), id_(id) {}
  TweenState* State() const;

  TweenManager* manager_ = nullptr;
  TweenId id_ = 0;
};

/// The tween module of a world: creates and advances tweens.
class TweenManager : public WorldModule {
 public:
  /// Adds itself to the world's modules and services.
  explicit TweenManager(World& world);
  ~TweenManager() override;
  TweenManager(const TweenManager&) = delete;
  TweenManager& operator=(const TweenManager&) = delete;

  /// The tween module of a world; throws std::logic_error when it has none.
  static TweenManager& Of(World& world);

  /// Moves the world position to `to`.
  Tween Move(GameObject* go, Vector3 to, float duration);
  /// Moves the world position along x only.
  Tween MoveX(GameObject* go, float x, float duration);
  /// Moves the world position along y only.
  Tween MoveY(GameObject* go, float y, float duration);
  /// Moves the world position along z only.
  Tween MoveZ(GameObject* go, float z, float duration);
  /// Moves the local position to `to`.
  Tween LocalMove(GameObject* go, Vector3 to, float duration);
  /// Moves the local position along x only.
  Tween LocalMoveX(GameObject* go, float x, float duration);
  /// Moves the local position along y only.
  Tween LocalMoveY(GameObject* go, float y, float duration);
  /// Moves the local position along z only.
  Tween LocalMoveZ(GameObject* go, float z, float duration);
  /// Scales the local scale to `to`.
  Tween Scale(GameObject* go, Vector3 to, float duration);
  /// Scales the local scale to (s, s, s).
  Tween Scale(GameObject* go, float to, float duration);
  /// Scales the local scale along x only.
  Tween ScaleX(GameObject* go, float x, float duration);
  /// Scales the local scale along y only.
  Tween ScaleY(GameObject* go, float y, float duration);
  /// Turns the local Euler angles to `to` (degrees, interpolated per angle, no wrapping).
  Tween Rotate(GameObject* go, Vector3 to, float duration);
  /// Turns the local z angle to `z` degrees.
  Tween RotateZ(GameObject* go, float z, float duration);
  /// Spins about the local z axis at degreesPerSecond until cancelled.
  Tween RotateAtSpeed(GameObject* go, float degreesPerSecond);
  /// Jumps in world space to `to`: travel follows the ease, the height a parabola of
  /// `height` world units per jump in time.
  Tween Jump(GameObject* go, Vector3 to, float height, float duration, int jumps = 1);
  /// Jumps in local space (height in the parent's units).
  Tween LocalJump(GameObject* go, Vector3 to, float height, float duration, int jumps = 1);
  /// Moves through world points at even speed, starting at the first point.
  Tween Path(GameObject* go, std::vector<Vector3> points, float duration);
  /// Moves through local points (the parent's space) at even speed.
  Tween LocalPath(GameObject* go, std::vector<Vector3> points, float duration);
  /// Follows a path of scene data (its world points as they are when the tween starts).
  Tween Path(GameObject* go, const TweenPath* path, float duration);
  /// Follows the TweenPath on the active object of that name; throws
  /// std::invalid_argument when there is none.
  Tween Path(GameObject* go, std::string_view pathName, float duration);
  /// Drives any float from its value at the start to `to`, keyed to an object.
  Tween Value(GameObject* key, std::function<float()> get, std::function<void(float)> set, float to,
              float duration);
  /// Like Value(GameObject*...), but also dropped when the component is destroyed.
  Tween Value(Component* key, std::function<float()> get, std::function<void(float)> set, float to,
              float duration);

  /// Cancels every tween of an object; returns how many there were.
  int Cancel(GameObject* go);
  /// Cancels one tween; false when it had already ended.
  bool Cancel(TweenId id);
  /// Holds every tween of an object.
  void Pause(GameObject* go);
  /// Lets every paused tween of an object go on.
  void Resume(GameObject* go);
  /// True while the object has a tween that waits, runs or is paused.
  bool IsTweening(GameObject* go) const;
  /// True while the object has a tween that moves it now (past its delay, not paused).
  bool IsMoving(const GameObject* go) const;
  /// Handle for an id (empty when the tween has ended).
  Tween Find(TweenId id);
  /// Number of live tweens.
  size_t Count() const;

  /// Advances every tween by this frame's game (or real) time.
  void AfterSequences() override;
  /// Drops the tweens of an object that is going away.
  void ObjectDestroyed(GameObject* go) override;

 private:
  friend class Tween;
  Tween Add(std::unique_ptr<TweenState> state);
  TweenState* Lookup(TweenId id) const;
  void Advance(TweenState& s);
  void Complete(TweenState& s);
  void Guarded(TweenState& s, const char* what, const std::function<void()>& fn);

  World& world_;
  std::vector<std::unique_ptr<TweenState>> tweens_;
  std::unordered_map<TweenId, TweenState*> byId_;
  TweenId nextId_ = 1;
};

/// A named route for Path tweens, as scene data.
class TweenPath : public Component {
 public:
  /// The route's points in order.
  std::vector<Vector3> points;
  /// True when the points are in this object's own space (the route moves with it).
  bool local = false;

  /// The points in world space.
  std::vector<Vector3> WorldPoints() const;
};

}  // namespace hv
