#pragma once
// The simple clip player: plays one of its clips on its object.

#include <string>
#include <vector>

#include "engine/anim/AnimationClip.h"

namespace hv {

/// Plays clips on its object; advanced by the animation module in game time.
class Animation : public Component {
 public:
  std::vector<AnimationClipPtr> clips;  ///< further clips, played by name
  AnimationClipPtr clip;                ///< the default clip
  bool playAutomatically = true;        ///< plays the default clip whenever it is enabled
  float speed = 1;                      ///< play-time multiplier (0 or more)

  /// Plays the default clip from its start.
  void Play();
  /// Plays the clip of that name (default clip or one of clips) from its start.
  void Play(const std::string& name);
  /// Stops playing; the pose stays where it is.
  void Stop();
  /// True while a clip plays; a Once clip ends after its length.
  bool isPlaying() const { return playback_.playing(); }
  /// True while the named clip is the one playing.
  bool IsPlaying(const std::string& name) const;
  /// Seconds since the current clip started.
  double playTime() const { return playback_.playTime(); }
  /// The clip playing or last played.
  const AnimationClipPtr& currentClip() const { return playback_.clip(); }

  /// Moves the current clip on by the frame's game time (called by the module).
  void Advance(float deltaTime);

  void OnEnable() override;
  void OnDisable() override;

 private:
  ClipPlayback playback_;
};

}  // namespace hv
