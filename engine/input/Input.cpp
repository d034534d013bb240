#include "engine/input/Input.h"

#include <algorithm>

#include "engine/render/Camera.h"

namespace hv {

Input::Input(World& world) : world_(world) {
  world_.AddModule(this);
  world_.Provide<Input>(this);
}

Input::~Input() {
  world_.RemoveModule(this);
  world_.Provide<Input>(nullptr);
}

void Input::FeedTouch(int fingerId, Vector2 screenPos, bool down) {
  auto [it, fresh] = rawTouches_.try_emplace(fingerId);
  Raw& r = it->second;
  bool changed = fresh ? down : r.down != down;
  r.pos = screenPos;
  r.down = down;
  if (changed) {
    auto& waiting = touchChanges_[fingerId];
    if (waiting.size() < kMaxWaiting) waiting.push_back(r);
  }
}

void Input::CancelTouch(int fingerId) {
  if (auto it = rawTouches_.find(fingerId); it != rawTouches_.end()) {
    it->second.cancelled = true;
    it->second.down = false;
    // The system took the finger: what it did before no longer counts.
    touchChanges_.erase(fingerId);
  }
}

void Input::FeedMouse(Vector2 screenPos, bool leftDown) {
  if (leftDown != rawMouseDown_ && mouseChanges_.size() < kMaxWaiting)
    mouseChanges_.push_back(Raw{screenPos, leftDown, false});
  rawMouse_ = screenPos;
  rawMouseDown_ = leftDown;
}

void Input::FeedKey(KeyCode key) {
  rawKeys_.push_back(key);
}

bool Input::GetKeyDown(KeyCode key) const {
  return std::find(keys_.begin(), keys_.end(), key) != keys_.end();
}

void Input::UseKey(KeyCode key) {
  std::erase(keys_, key);
}

void Input::BeginFrame() {
  keys_ = std::move(rawKeys_);
  rawKeys_.clear();
  mouseWasDown_ = mouseDown_;
  // The oldest press or release not seen yet, where it happened, while later ones wait;
  // the last one is seen with the latest position (a press and a move within one frame).
  if (mouseChanges_.size() > 1) {
    mouseDown_ = mouseChanges_.front().down;
    mouse_ = mouseChanges_.front().pos;
  } else {
    mouseDown_ = rawMouseDown_;
    mouse_ = rawMouse_;
  }
  if (!mouseChanges_.empty()) mouseChanges_.pop_front();

  std::map<int, Raw> raw = rawTouches_;
  for (auto it = touchChanges_.begin(); it != touchChanges_.end();) {
    if (it->second.size() > 1) raw[it->first] = it->second.front();
    it->second.pop_front();
    it = it->second.empty() ? touchChanges_.erase(it) : std::next(it);
  }
  // The mouse stands in for finger 0 unless a real finger 0 exists.
  if (mouseAsTouch && !raw.count(0) && (mouseDown_ || live_.count(0)))
    raw[0] = Raw{mouse_, mouseDown_, false};

  // Fingers that ended last frame are gone now.
  for (auto it = live_.begin(); it != live_.end();) {
    if (it->second.phase == TouchPhase::Ended || it->second.phase == TouchPhase::Canceled)
      it = live_.erase(it);
    else
      ++it;
  }
  for (auto& [id, r] : raw) {
    auto it = live_.find(id);
    if (it == live_.end()) {
      if (r.down) live_[id] = Touch{id, r.pos, {0, 0}, TouchPhase::Began};
      continue;
    }
    Touch& t = it->second;
    Vector2 delta = r.pos - t.position;
    t.deltaPosition = delta;
    t.position = r.pos;
    if (r.cancelled)
      t.phase = TouchPhase::Canceled;
    else if (!r.down)
      t.phase = TouchPhase::Ended;
    else
      t.phase = (delta.x != 0 || delta.y != 0) ? TouchPhase::Moved : TouchPhase::Stationary;
  }
  // A finger with no raw state any more has ended.
  for (auto& [id, t] : live_)
    if (!raw.count(id) && t.phase != TouchPhase::Began) t.phase = TouchPhase::Ended;
  // A lifted finger is forgotten once the frames have seen all it did.
  std::erase_if(rawTouches_,
                [this](auto& p) { return !p.second.down && !touchChanges_.count(p.first); });

  touches_.clear();
  for (auto& [id, t] : live_) {
    if (!multiTouchEnabled && !touches_.empty()) break;
    touches_.push_back(t);
  }
  // A press belongs to what it began on: decided once, in the frame it goes down.
  if (PrimaryPressed())
    primaryShielded_ = PressShielded(PrimaryPosition());
  else if (!PrimaryHeld() && !PrimaryReleased())
    primaryShielded_ = false;
}

bool Input::PrimaryHeld() const {
  if (!touches_.empty()) {
    TouchPhase p = touches_[0].phase;
    return p != TouchPhase::Ended && p != TouchPhase::Canceled;
  }
  return mouseDown_;
}

bool Input::PrimaryPressed() const {
  if (!touches_.empty()) return touches_[0].phase == TouchPhase::Began;
  return GetMouseButtonDown(0);
}

bool Input::PrimaryReleased() const {
  if (!touches_.empty()) {
    TouchPhase p = touches_[0].phase;
    return p == TouchPhase::Ended || p == TouchPhase::Canceled;
  }
  return GetMouseButtonUp(0);
}

Vector2 Input::PrimaryPosition() const {
  return touches_.empty() ? mouse_ : touches_[0].position;
}

Vector3 Input::ScreenToWorld(Vector2 screen) const {
  if (Camera* cam = Camera::Main(world_)) return cam->ScreenToWorldPoint({screen.x, screen.y, 0});
  return {screen.x, screen.y, 0};
}

Vector2 Input::PrimaryWorldPosition() const {
  return ScreenToWorld(PrimaryPosition()).xy();
}

}  // namespace hv
