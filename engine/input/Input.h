#pragma once
// Touches and the mouse as the game reads them each frame. A backend (SDL,
// headless runner) feeds raw pointer states; BeginFrame turns them into phases.
// Every press and every release is seen by the game, in the order they came:
// when several arrive between two frames (a quick tap, a double click), each
// later one waits for the next frame.

#include <deque>
#include <functional>
#include <map>
#include <vector>

#include "engine/core/World.h"

namespace hv {

enum class TouchPhase { Began = 0, Moved = 1, Stationary = 2, Ended = 3, Canceled = 4 };

/// One touch in screen pixels (bottom-left origin).
struct Touch {
  int fingerId = 0;
  Vector2 position;
  Vector2 deltaPosition;
  TouchPhase phase = TouchPhase::Began;
};

/// Keys the game asks about.
enum class KeyCode { Escape };

/// Pointer and key state of the current frame.
class Input : public WorldModule {
 public:
  explicit Input(World& world);
  ~Input() override;
  static Input* Of(const World& w) { return w.Get<Input>(); }

  // ---- fed by the backend between frames ----
  /// Sets a finger's state; down = false lifts it (reported as Ended once).
  void FeedTouch(int fingerId, Vector2 screenPos, bool down);
  /// Cancels a finger (the system took it).
  void CancelTouch(int fingerId);
  void FeedMouse(Vector2 screenPos, bool leftDown);
  void FeedKey(KeyCode key);

  // ---- read by the game ----
  int touchCount() const { return static_cast<int>(touches_.size()); }
  /// Touch by index; throws std::out_of_range when there is none.
  const Touch& GetTouch(int index) const { return touches_.at(static_cast<size_t>(index)); }
  Vector2 mousePosition() const { return mouse_; }
  bool GetMouseButton(int button) const { return button == 0 && mouseDown_; }
  bool GetMouseButtonDown(int button) const { return button == 0 && mouseDown_ && !mouseWasDown_; }
  bool GetMouseButtonUp(int button) const { return button == 0 && !mouseDown_ && mouseWasDown_; }
  bool GetKeyDown(KeyCode key) const;
  /// Marks a key press of this frame as handled: GetKeyDown is false for it from now on, so
  /// the topmost thing that answers the back key is the only one.
  void UseKey(KeyCode key);

  /// Primary pointer: the first touch, else the left mouse button.
  bool PrimaryHeld() const;
  bool PrimaryPressed() const;   ///< went down this frame
  bool PrimaryReleased() const;  ///< went up this frame
  Vector2 PrimaryPosition() const;
  /// Primary pointer position in world coordinates through the main camera.
  Vector2 PrimaryWorldPosition() const;
  Vector3 ScreenToWorld(Vector2 screen) const;

  /// What keeps a press at a screen point from the world (the UI's dialogs); set by the UI.
  using PressShield = std::function<bool(Vector2 screen)>;
  void SetPressShield(PressShield shield) { shield_ = std::move(shield); }
  /// Whether a press at this screen point would be kept from the world now.
  bool PressShielded(Vector2 screen) const { return shield_ && shield_(screen); }
  /// Whether the current primary press began over a dialog: then it is the dialog's for as
  /// long as it lasts, and nothing in the world picks it up or is pressed by it.
  bool PrimaryShielded() const { return primaryShielded_; }

  bool multiTouchEnabled = true;
  bool cursorVisible = true;
  /// The mouse also appears as touch 0 (desktop plays like the phone).
  bool mouseAsTouch = true;

  void BeginFrame() override;

 private:
  struct Raw {
    Vector2 pos;
    bool down = false;
    bool cancelled = false;
  };
  // Presses and releases not yet seen by a frame, oldest first; at most this many wait.
  static constexpr size_t kMaxWaiting = 64;
  World& world_;
  std::map<int, Raw> rawTouches_;  // the latest state of each finger
  std::map<int, std::deque<Raw>> touchChanges_;
  std::deque<Raw> mouseChanges_;
  std::map<int, Touch> live_;
  std::vector<Touch> touches_;
  Vector2 rawMouse_;
  bool rawMouseDown_ = false;
  Vector2 mouse_;
  bool mouseDown_ = false;
  bool mouseWasDown_ = false;
  std::vector<KeyCode> rawKeys_;
  std::vector<KeyCode> keys_;
  PressShield shield_;
  bool primaryShielded_ = false;
};

}  // namespace hv
