#pragma once
// A sound emitter on an object: one clip at a time plus one-shots on top.

#include <vector>

#include "engine/audio/AudioOutput.h"
#include "engine/core/Assets.h"
#include "engine/core/World.h"

namespace hv {

/// Plays audio clips. Its play time runs in real (unscaled) time, as the sound
/// itself does, and holds while the listener is paused (see AudioModule).
class AudioSource : public Component {
 public:
  AudioClipPtr clip;        ///< what Play plays
  bool loop = false;        ///< starts over at the end instead of stopping
  float volume = 1;         ///< 0..1
  bool playOnAwake = true;  ///< plays clip whenever it is enabled
  bool mute = false;        ///< plays silently; isPlaying and time go on as usual
  /// The switch (music or sounds) that silences it; music is also mixed under the rest.
  AudioGroup group = AudioGroup::Sounds;

  /// Plays clip from its start (nothing without a clip or while inactive).
  void Play();
  /// Stops the clip and every one-shot; time goes back to 0.
  void Stop();
  /// Holds the clip where it is; isPlaying is false until UnPause.
  void Pause();
  /// Goes on from where Pause held it.
  void UnPause();
  /// Plays a clip once over whatever plays, at volume * volumeScale.
  void PlayOneShot(AudioClipPtr oneShot, float volumeScale = 1);
  /// The clip or a one-shot is sounding (not paused).
  bool isPlaying() const;
  /// Seconds into the current clip. (Hides Component::time(); use world().time() for the clock.)
  float time() const { return static_cast<float>(time_); }
  /// Moves the play position of the current clip.
  void SetTime(float seconds);
  /// Output volume: 0 when muted or its group is switched off, else volume clamped to 0..1.
  float effectiveVolume() const;
  /// Id of this source on the audio output.
  int outputId() const { return id_; }

  /// Runs dt seconds of playback (called by the audio module).
  void Advance(float dt);

  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class AudioModule;
  struct OneShot {
    AudioClipPtr clip;
    double time = 0;
  };
  double time_ = 0;
  bool playing_ = false;
  bool paused_ = false;
  std::vector<OneShot> oneShots_;
  int id_ = 0;
  float sentVolume_ = -1;  // last volume given to the output
};

}  // namespace hv
