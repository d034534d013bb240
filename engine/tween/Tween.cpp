/*
 * Keeps a list of timed interpolations and moves each one on once per frame. The creating methods
 * check their arguments, fill a TweenState and pass it to Add, which returns a handle holding only
 * the manager and an id. AfterSequences then runs Advance on each state, which uses up the delay,
 * reads the start value through Begin, turns elapsed time into progress and writes it through
 * Apply. Ending or cancelling only sets a dead flag; the states are erased at the end of the pass,
 * so callbacks may create or cancel tweens while the list is being walked.
 */
#include "engine/tween/Tween.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <stdexcept>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Registry.h"

namespace hv {

struct TweenState {
  enum class Kind {
    Position,
    LocalPosition,
    Scale,
    Rotation,
    Spin,
    Jump,
    LocalJump,
    Path,
    LocalPath,
    Value
  };

  TweenId id = 0;
  Kind kind = Kind::Position;
  Ref<GameObject> target;
  // Assigned only by Value(Component*); otherwise the object alone decides how long the tween
  // lives.
  Ref<Component> keyComponent;
  // Bit i set: axis i (x, y, z) is driven; the others keep whatever they hold.
  unsigned axes = 7;
  // Filled by Begin, not on creation. Value tweens use only the x of from and to.
  Vector3 from;
  Vector3 to;
  float height = 0;
  int jumps = 1;
  float speed = 0;
  // Path: points (world or local), the route's length up to each point.
  std::vector<Vector3> points;
  // Same size as points, starts at 0 and never decreases, which the binary search in PointOnPath
  // relies on.
  std::vector<float> lengths;
  Ref<const TweenPath> pathSource;
  std::function<float()> get;
  std::function<void(float)> set;

  float duration = 0;
  float delayLeft = 0;
  Ease ease = Ease::OutQuad;
  // At least 1, or -1 for endless; ignored while loopType is None.
  int loops = 1;
  LoopType loopType = LoopType::None;
  bool ignoreTimeScale = false;
  std::function<void()> onComplete;

  // Time since the delay ended, summed over all legs. A double still takes in small frame steps
  // after a long run, where a float would start to lose them.
  double elapsed = 0;
  bool started = false;
  bool paused = false;
  // Set once and never cleared; the state stays in the list until AfterSequences erases it.
  bool dead = false;

  // Also false when the object or the key component has gone but no pass has marked the state yet.
  bool Alive() const {
    return !dead && target.get() != nullptr &&
           (!keyComponent.WasAssigned() || keyComponent.get() != nullptr);
  }
};

namespace {

using TweenKind = TweenState::Kind;

float Mix(float a, float b, float e) {
  // Exact at the ends, so a finished tween leaves no rounding error behind.
  if (e == 0.0f) return a;
  if (e == 1.0f) return b;
  return a + (b - a) * e;
}

// Axes outside the mask return as they came in, so a MoveX and a MoveY tween can run on one object
// together.
Vector3 MixAxes(Vector3 current, Vector3 a, Vector3 b, float e, unsigned axes) {
  if (axes & 1u) current.x = Mix(a.x, b.x, e);
  if (axes & 2u) current.y = Mix(a.y, b.y, e);
  if (axes & 4u) current.z = Mix(a.z, b.z, e);
  return current;
}

// Points (0,0,0), (3,0,0), (3,1,0) give the lengths 0, 3, 4.
void MeasurePath(TweenState& s) {
  s.lengths.assign(s.points.size(), 0.0f);
  for (size_t i = 1; i < s.points.size(); ++i)
    s.lengths[i] = s.lengths[i - 1] + Vector3::Distance(s.points[i - 1], s.points[i]);
}

// Finds the point by distance travelled rather than by index, so long and short segments pass at
// the same speed. With lengths 0, 3, 4 and e = 0.5, d is 2, the first greater length is at i = 1,
// and the result lies 2/3 along the first segment.
Vector3 PointOnPath(const TweenState& s, float e) {
  if (s.points.empty()) return {};
  if (e <= 0.0f) return s.points.front();
  // Curves that overshoot are held at the route's ends. A single point or coinciding points have
  // no length, so the last point is used; past this line d lies below the total and the search
  // finds an entry.
  if (e >= 1.0f || s.lengths.back() <= 0.0f) return s.points.back();
  float d = e * s.lengths.back();
  auto it = std::upper_bound(s.lengths.begin(), s.lengths.end(), d);
  size_t i = static_cast<size_t>(it - s.lengths.begin());  // first point beyond d, >= 1
  float segment = s.lengths[i] - s.lengths[i - 1];
  float f = segment > 0.0f ? (d - s.lengths[i - 1]) / segment : 1.0f;
  return Vector3::Lerp(s.points[i - 1], s.points[i], f);
}

// Reads the start value when the first leg begins.
void Begin(TweenState& s) {
  // Runs once per tween, so later loops restart from this same value and not from where the object
  // has got to.
  Transform* t = s.target->transform();
  switch (s.kind) {
    case TweenKind::Position:
    case TweenKind::Jump:
      s.from = t->position();
      break;
    case TweenKind::LocalPosition:
    case TweenKind::LocalJump:
      s.from = t->localPosition();
      break;
    case TweenKind::Scale:
      s.from = t->localScale();
      break;
    case TweenKind::Rotation:
    case TweenKind::Spin:
      s.from = t->localEulerAngles();
      break;
    case TweenKind::Path:
      if (s.pathSource.WasAssigned()) {
        // The scene path may have been moved since the tween was made.
        if (const TweenPath* path = s.pathSource.get()) s.points = path->WorldPoints();
        // If the path object has gone, the points copied on creation still serve.
        MeasurePath(s);
      }
      break;
    case TweenKind::LocalPath:
      break;
    case TweenKind::Value:
      s.from.x = s.get ? s.get() : 0.0f;
      break;
  }
}

// Sets the value at linear progress p of a forward leg.
void Apply(TweenState& s, float p) {
  // Easing happens here, after the direction was chosen, so a backward ping-pong leg retraces the
  // forward curve in reverse instead of easing afresh.
  Transform* t = s.target->transform();
  float e = Evaluate(s.ease, p);
  switch (s.kind) {
    case TweenKind::Position:
      // The current position is read again each frame so that undriven axes keep what other code
      // has set.
      t->SetPosition(MixAxes(t->position(), s.from, s.to, e, s.axes));
      break;
    case TweenKind::LocalPosition:
      t->SetLocalPosition(MixAxes(t->localPosition(), s.from, s.to, e, s.axes));
      break;
    case TweenKind::Scale:
      t->SetLocalScale(MixAxes(t->localScale(), s.from, s.to, e, s.axes));
      break;
    case TweenKind::Rotation:
      t->SetLocalEulerAngles(MixAxes(t->localEulerAngles(), s.from, s.to, e, s.axes));
      break;
    case TweenKind::Spin:
      // Advance turns spinning tweens itself and returns before it would call this.
      break;
    case TweenKind::Jump:
    case TweenKind::LocalJump: {
      Vector3 v = MixAxes(s.from, s.from, s.to, e, 7u);
      // One parabola per jump, in time rather than along the eased travel, so
      // each hop rises and falls evenly.
      float q = p * static_cast<float>(s.jumps);
      // Keeps the fraction within the current hop. With two jumps, p = 0.25 gives q = 0.5, where
      // 4q(1 - q) is 1 and the object is at full height; at p = 0.5 it touches down.
      q -= std::floor(q);
      if (p > 0.0f && p < 1.0f) v.y += s.height * 4.0f * q * (1.0f - q);
      if (s.kind == TweenKind::Jump)
        t->SetPosition(v);
      else
        t->SetLocalPosition(v);
      break;
    }
    case TweenKind::Path:
      t->SetPosition(PointOnPath(s, e));
      break;
    case TweenKind::LocalPath:
      t->SetLocalPosition(PointOnPath(s, e));
      break;
    case TweenKind::Value:
      if (s.set) s.set(Mix(s.from.x, s.to.x, e));
      break;
  }
}

// Shared start of the creating methods. A negative duration becomes 0, which makes a non-endless
// tween reach its end on its first running update.
std::unique_ptr<TweenState> NewState(TweenKind kind, GameObject* go, float duration) {
  if (go == nullptr) throw std::invalid_argument("a tween needs a target object");
  auto s = std::make_unique<TweenState>();
  s->kind = kind;
  s->target = go;
  s->duration = std::max(0.0f, duration);
  return s;
}

std::unique_ptr<TweenState> Vec(TweenKind kind, GameObject* go, Vector3 to, float duration,
                                unsigned axes = 7u) {
  auto s(NewState(kind, go, duration));
  s->to = to;
  s->axes = axes;
  return s;
}

}  // namespace

// ---------------------------------------------------------------- Tween

TweenState* Tween::State() const {
  // Looks the id up on each call instead of keeping a pointer, so a handle to an erased tween
  // finds nothing rather than freed memory.
  return manager_ != nullptr ? manager_->Lookup(id_) : nullptr;
}

bool Tween::IsAlive() const {
  TweenState* s = State();
  return s != nullptr && s->Alive();
}

Tween& Tween::SetDuration(float seconds) {
  // Elapsed time is kept, so changing this midway shifts progress: 1 s into a 2 s leg is half way,
  // but a quarter once the duration is 4.
  if (TweenState* s = State()) s->duration = std::max(0.0f, seconds);
  return *this;
}

Tween& Tween::SetDelay(float seconds) {
  // Has no effect once the start value has been read.
  if (TweenState* s = State(); s != nullptr && !s->started) s->delayLeft = std::max(0.0f, seconds);
  return *this;
}

Tween& Tween::SetEase(Ease ease) {
  if (TweenState* s = State()) s->ease = ease;
  return *this;
}

Tween& Tween::SetEase(std::string_view name) {
  // The name is parsed first, so an unknown one throws even when the tween has already ended.
  return SetEase(ParseEase(name));
}

Tween& Tween::SetLoops(int count, LoopType type) {
  if (TweenState* s = State()) {
    // A count of 0 plays one leg, and any negative count is stored as -1.
    s->loops = count < 0 ? -1 : std::max(1, count);
    s->loopType = type;
  }
  return *this;
}

Tween& Tween::SetIgnoreTimeScale(bool ignore) {
  if (TweenState* s = State()) s->ignoreTimeScale = ignore;
  return *this;
}

Tween& Tween::SetOnComplete(std::function<void()> callback) {
  if (TweenState* s = State()) s->onComplete = std::move(callback);
  return *this;
}

void Tween::Cancel() {
  if (TweenState* s = State()) s->dead = true;
}

void Tween::Pause() {
  if (TweenState* s = State()) s->paused = true;
}

void Tween::Resume() {
  if (TweenState* s = State()) s->paused = false;
}

// ---------------------------------------------------------------- TweenManager

TweenManager::TweenManager(World& world) : world_(world) {
  world_.AddModule(this);
  world_.Provide<TweenManager>(this);
}

TweenManager::~TweenManager() {
  world_.RemoveModule(this);
  // Withdraws the service only if it is still this manager, so one provided later stays in place.
  if (world_.Get<TweenManager>() == this) world_.Provide<TweenManager>(nullptr);
}

TweenManager& TweenManager::Of(World& world) {
  auto* m = world.Get<TweenManager>();
  if (m == nullptr) throw std::logic_error("this world has no tween module");
  return *m;
}

Tween TweenManager::Add(std::unique_ptr<TweenState> state) {
  // Ids count up from 1 and are not reused, so an old handle can't reach a newer tween. The raw
  // pointer in byId_ stays valid when tweens_ grows, because only the unique_ptrs move.
  state->id = nextId_++;
  TweenId id = state->id;
  byId_[id] = state.get();
  tweens_.push_back(std::move(state));
  return Tween(this, id);
}

TweenState* TweenManager::Lookup(TweenId id) const {
  auto it = byId_.find(id);
  // A dead tween counts as gone at once, though its entry remains until the end of the pass.
  if (it == byId_.end() || it->second->dead) return nullptr;
  return it->second;
}

Tween TweenManager::Move(GameObject* go, Vector3 to, float duration) {
  return Add(Vec(TweenKind::Position, go, to, duration));
}
Tween TweenManager::MoveX(GameObject* go, float x, float duration) {
  // Mask 1 drives x, 2 y and 4 z; the zeros for the other axes are not used.
  return Add(Vec(TweenKind::Position, go, {x, 0, 0}, duration, 1u));
}
Tween TweenManager::MoveY(GameObject* go, float y, float duration) {
  return Add(Vec(TweenKind::Position, go, {0, y, 0}, duration, 2u));
}
Tween TweenManager::MoveZ(GameObject* go, float z, float duration) {
  return Add(Vec(TweenKind::Position, go, {0, 0, z}, duration, 4u));
}
Tween TweenManager::LocalMove(GameObject* go, Vector3 to, float duration) {
  return Add(Vec(TweenKind::LocalPosition, go, to, duration));
}
Tween TweenManager::LocalMoveX(GameObject* go, float x, float duration) {
  return Add(Vec(TweenKind::LocalPosition, go, {x, 0, 0}, duration, 1u));
}
Tween TweenManager::LocalMoveY(GameObject* go, float y, float duration) {
  return Add(Vec(TweenKind::LocalPosition, go, {0, y, 0}, duration, 2u));
}
Tween TweenManager::LocalMoveZ(GameObject* go, float z, float duration) {
  return Add(Vec(TweenKind::LocalPosition, go, {0, 0, z}, duration, 4u));
}
Tween TweenManager::Scale(GameObject* go, Vector3 to, float duration) {
  return Add(Vec(TweenKind::Scale, go, to, duration));
}
Tween TweenManager::Scale(GameObject* go, float to, float duration) {
  return Add(Vec(TweenKind::Scale, go, {to, to, to}, duration));
}
Tween TweenManager::ScaleX(GameObject* go, float x, float duration) {
  return Add(Vec(TweenKind::Scale, go, {x, 0, 0}, duration, 1u));
}
Tween TweenManager::ScaleY(GameObject* go, float y, float duration) {
  return Add(Vec(TweenKind::Scale, go, {0, y, 0}, duration, 2u));
}
Tween TweenManager::Rotate(GameObject* go, Vector3 to, float duration) {
  return Add(Vec(TweenKind::Rotation, go, to, duration));
}
Tween TweenManager::RotateZ(GameObject* go, float z, float duration) {
  return Add(Vec(TweenKind::Rotation, go, {0, 0, z}, duration, 4u));
}

// The duration of 0 is never looked at, since Advance handles spinning before it works out legs.
// For the same reason loops, easing and onComplete have no effect here, while delay and pause do.
Tween TweenManager::RotateAtSpeed(GameObject* go, float degreesPerSecond) {
  auto s(NewState(TweenKind::Spin, go, 0.0f));
  s->speed = degreesPerSecond;
  s->ease = Ease::Linear;
  return Add(std::move(s));
}

Tween TweenManager::Jump(GameObject* go, Vector3 to, float height, float duration, int jumps) {
  auto s = Vec(TweenKind::Jump, go, to, duration);
  s->height = height;
  s->jumps = std::max(1, jumps);
  return Add(std::move(s));
}

Tween TweenManager::LocalJump(GameObject* go, Vector3 to, float height, float duration, int jumps) {
  auto s = Vec(TweenKind::LocalJump, go, to, duration);
  s->height = height;
  s->jumps = std::max(1, jumps);
  return Add(std::move(s));
}

Tween TweenManager::Path(GameObject* go, std::vector<Vector3> points, float duration) {
  if (points.empty()) throw std::invalid_argument("a path tween needs at least one point");
  auto s(NewState(TweenKind::Path, go, duration));
  s->points = std::move(points);
  // Begin measures again only for a TweenPath source, so plain points must be measured here.
  MeasurePath(*s);
  return Add(std::move(s));
}

Tween TweenManager::LocalPath(GameObject* go, std::vector<Vector3> points, float duration) {
  if (points.empty()) throw std::invalid_argument("a path tween needs at least one point");
  auto s(NewState(TweenKind::LocalPath, go, duration));
  s->points = std::move(points);
  MeasurePath(*s);
  return Add(std::move(s));
}

Tween TweenManager::Path(GameObject* go, const TweenPath* path, float duration) {
  if (path == nullptr) throw std::invalid_argument("a path tween needs a path");
  // The copy made now lets the overload reject an empty route at once; setting pathSource
  // afterwards makes Begin read the points anew. Lookup can't return null here, as the tween was
  // only just added.
  Tween tween = Path(go, path->WorldPoints(), duration);
  Lookup(tween.id())->pathSource = path;
  return tween;
}

Tween TweenManager::Path(GameObject* go, std::string_view pathName, float duration) {
  GameObject* holder = world_.Find(pathName);
  // A missing object and an object without a TweenPath end in the same exception.
  const TweenPath* path = holder != nullptr ? holder->GetComponent<TweenPath>() : nullptr;
  if (path == nullptr)
    throw std::invalid_argument("no tween path named '" + std::string(pathName) + "'");
  return Path(go, path, duration);
}

Tween TweenManager::Value(GameObject* key, std::function<float()> get,
                          std::function<void(float)> set, float to, float duration) {
  auto s(NewState(TweenKind::Value, key, duration));
  s->get = std::move(get);
  s->set = std::move(set);
  s->to = {to, 0, 0};
  return Add(std::move(s));
}

Tween TweenManager::Value(Component* key, std::function<float()> get,
                          std::function<void(float)> set, float to, float duration) {
  // Must come before key->gameObject() below, which would dereference the null pointer.
  if (key == nullptr) throw std::invalid_argument("a tween needs a target component");
  Tween tween = Value(key->gameObject(), std::move(get), std::move(set), to, duration);
  Lookup(tween.id())->keyComponent = key;
  return tween;
}

int TweenManager::Cancel(GameObject* go) {
  int n = 0;
  for (auto& s : tweens_)
    if (!s->dead && s->target.get() == go) {
      // Marks without erasing, because a callback may call this while AfterSequences is walking
      // the list.
      s->dead = true;
      ++n;
    }
  return n;
}

bool TweenManager::Cancel(TweenId id) {
  TweenState* s = Lookup(id);
  // A tween whose object has gone counts as ended even before a pass has marked it.
  if (s == nullptr || !s->Alive()) return false;
  s->dead = true;
  return true;
}

void TweenManager::Pause(GameObject* go) {
  // Affects only tweens that exist now; one added to the object later runs normally.
  for (auto& s : tweens_)
    if (!s->dead && s->target.get() == go) s->paused = true;
}

void TweenManager::Resume(GameObject* go) {
  for (auto& s : tweens_)
    if (!s->dead && s->target.get() == go) s->paused = false;
}

bool TweenManager::IsTweening(GameObject* go) const {
  if (go == nullptr) return false;
  for (const auto& s : tweens_)
    if (s->Alive() && s->target.get() == go) return true;
  return false;
}

bool TweenManager::IsMoving(const GameObject* go) const {
  if (go == nullptr) return false;
  // A new tween without a delay already counts, even before its first update.
  for (const auto& s : tweens_)
    if (s->Alive() && s->target.get() == go && !s->paused && s->delayLeft <= 0.0f) return true;
  return false;
}

Tween TweenManager::Find(TweenId id) {
  return Lookup(id) != nullptr ? Tween(this, id) : Tween();
}

size_t TweenManager::Count() const {
  return static_cast<size_t>(
      std::count_if(tweens_.begin(), tweens_.end(), [](const auto& s) { return s->Alive(); }));
}

void TweenManager::Advance(TweenState& s) {
  if (!s.Alive()) {
    s.dead = true;
    return;
  }
  // A paused tween doesn't use up its delay either.
  if (s.paused) return;
  const Clock& clock = world_.time();
  double dt = s.ignoreTimeScale ? clock.unscaledDeltaTime : clock.deltaTime;
  // With 0.1 s of delay left and a frame of 0.25 s, delayLeft falls to -0.15 and the first leg
  // starts with 0.15 s already played, so the delay isn't rounded up to whole frames.
  if (s.delayLeft > 0.0f) {
    s.delayLeft -= static_cast<float>(dt);
    if (s.delayLeft > 0.0f) return;
    dt = -s.delayLeft;  // what is left of this frame after the delay
    s.delayLeft = 0.0f;
  }
  if (!s.started) {
    s.started = true;
    Begin(s);
  }
  s.elapsed += dt;

  if (s.kind == TweenKind::Spin) {
    // From the elapsed time rather than summed steps, so no drift builds up.
    Transform* t = s.target->transform();
    Vector3 e = t->localEulerAngles();
    // Taking the remainder in double keeps the angle precise: 90 degrees per second after 5 s is
    // 450, so 90 is added to the start angle. The x and y angles are left as found.
    e.z = s.from.z + static_cast<float>(std::fmod(s.speed * s.elapsed, 360.0));
    t->SetLocalEulerAngles(e);
    return;
  }

  bool pingPong = s.loopType == LoopType::PingPong;
  int legs = s.loopType == LoopType::None ? 1 : s.loops;
  double d = s.duration;
  // Endless tweens have legs = -1 and never complete here. The end value is set exactly, however
  // far the frame ran past the end.
  if (legs > 0 && (d <= 0.0 || s.elapsed >= d * legs)) {
    // Two ping-pong legs finish at the start value, three at the target.
    bool endsBackwards = pingPong && legs % 2 == 0;
    Apply(s, endsBackwards ? 0.0f : 1.0f);
    Complete(s);
    return;
  }
  if (d <= 0.0) {
    // A zero-length leg looped forever holds the end value.
    Apply(s, 1.0f);
    return;
  }
  // At 2.5 s with 1 s legs, leg is 2 and p is 0.5. Odd legs of a ping-pong run backwards, so 1.25
  // s gives leg 1 and an applied progress of 0.75.
  double leg = std::floor(s.elapsed / d);
  float p = static_cast<float>((s.elapsed - leg * d) / d);
  bool backwards = pingPong && std::fmod(leg, 2.0) == 1.0;
  Apply(s, backwards ? 1.0f - p : p);
}

void TweenManager::Complete(TweenState& s) {
  // Dead before the callback, so that the callback sees the object as free and
  // may start the next tween on it.
  s.dead = true;
  if (!s.onComplete) return;
  // Moved into a local so that whatever the callback captured is released when this returns, not
  // when the state is erased.
  auto callback = std::move(s.onComplete);
  Guarded(s, "OnComplete", callback);
}

// Runs fn and turns any exception into a log line naming the step and the object, or "?" if the
// object has gone by then. It returns normally either way, so a caller that needs the outcome must
// track it itself.
void TweenManager::Guarded(TweenState& s, const char* what, const std::function<void()>& fn) {
  // Like the world's handler calls: a failure is logged and the frame goes on.
  auto report = [&](const std::string& message) {
    GameObject* go = s.target.get();
    LogError(std::string("Tween.") + what + " on '" + (go != nullptr ? go->Path() : "?") +
             "': " + message);
  };
  try {
    fn();
  } catch (const std::exception& e) {
    report(e.what());
  } catch (...) {
    report("unknown error");
  }
}

void TweenManager::AfterSequences() {
  // Tweens started by callbacks during this pass begin next frame.
  size_t n = tweens_.size();
  // Goes by index because callbacks may add tweens, and growing the vector would invalidate
  // iterators. The state behind the reference stays where it is.
  for (size_t i = 0; i < n; ++i) {
    TweenState& s = *tweens_[i];
    // An earlier callback in this same pass may have cancelled it.
    if (s.dead) continue;
    // A setter that throws ends its tween; the others go on.
    bool failed = true;
    // The flag is cleared only if Advance gets to its end. A throwing onComplete is caught inside
    // Complete and so doesn't count as a failure here.
    Guarded(s, "Update", [&] {
      Advance(s);
      failed = false;
    });
    if (failed) s.dead = true;
  }
  // The only place where states are freed. The id is removed along with its state, so byId_ never
  // keeps a pointer to an erased one.
  std::erase_if(tweens_, [this](const std::unique_ptr<TweenState>& s) {
    if (s->Alive()) return false;
    byId_.erase(s->id);
    return true;
  });
}

void TweenManager::ObjectDestroyed(GameObject* go) {
  // Marked tweens end without onComplete and are erased by the next pass.
  for (auto& s : tweens_)
    if (s->target.get() == go) s->dead = true;
}

// ---------------------------------------------------------------- TweenPath

std::vector<Vector3> TweenPath::WorldPoints() const {
  // Without local the points are taken as world positions already; otherwise they are converted
  // with the transform as it is at this call.
  if (!local) return points;
  std::vector<Vector3> out;
  out.reserve(points.size());
  for (Vector3 p : points) out.push_back(transform()->TransformPoint(p));
  return out;
}

HV_REGISTER_COMPONENT(TweenPath) {
  r.Field("points", &TweenPath::points);
  r.Field("local", &TweenPath::local);
  // Catches an empty route in the component's data; Path would refuse it too, but only by throwing
  // when a tween is made.
  r.Check([](const TweenPath& p) -> std::string {
    return p.points.empty() ? "points: a path needs at least one point" : "";
  });
}

}  // namespace hv
