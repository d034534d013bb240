#pragma once
// Where sound goes: the SDL backend mixes it, the headless one writes down
// what it was asked to do. Sources are named by ids the audio module hands out.

#include <string>
#include <vector>

#include "engine/core/Assets.h"

namespace hv {

/// What a source plays, for the player's switches and the mix: music has its own switch and
/// sits under everything else; sounds are every other effect, loop and voice.
enum class AudioGroup { Sounds, Music };

/// A sound device as the audio module drives it.
class AudioOutput {
 public:
  virtual ~AudioOutput() = default;
  /// Starts clip on a source from its beginning, replacing what the source played.
  virtual void Play(int source, const AudioClip& clip, float volume, bool loop,
                    AudioGroup group) = 0;
  /// Plays clip once on top of what the source plays.
  virtual void PlayOneShot(int source, const AudioClip& clip, float volume, AudioGroup group) = 0;
  /// Silences a source and its one-shots.
  virtual void Stop(int source) = 0;
  virtual void Pause(int source) = 0;
  virtual void Resume(int source) = 0;
  /// Volume 0..1 of a source (0 while muted).
  virtual void SetVolume(int source, float volume) = 0;
  /// Listener volume 0..1 applied to everything.
  virtual void SetMasterVolume(float volume) = 0;
  /// Listener pause: every source holds while set.
  virtual void SetPaused(bool paused) = 0;
  /// The game's clock moved on by `seconds` of unscaled time (an output without a device of
  /// its own mixes that much here).
  virtual void Advance(float /*seconds*/) {}
};

/// Records every call; the headless backend and tests read it back.
class HeadlessAudioOutput : public AudioOutput {
 public:
  /// One recorded call.
  struct Call {
    std::string
        op;  ///< Play, PlayOneShot, Stop, Pause, Resume, SetVolume, SetMasterVolume, SetPaused
    int source = 0;
    std::string clip;
    float volume = 0;
    bool flag = false;  ///< loop for Play, paused for SetPaused
  };

  void Play(int source, const AudioClip& clip, float volume, bool loop, AudioGroup group) override;
  void PlayOneShot(int source, const AudioClip& clip, float volume, AudioGroup group) override;
  void Stop(int source) override;
  void Pause(int source) override;
  void Resume(int source) override;
  void SetVolume(int source, float volume) override;
  void SetMasterVolume(float volume) override;
  void SetPaused(bool paused) override;

  const std::vector<Call>& calls() const { return calls_; }
  void ClearCalls() { calls_.clear(); }

 private:
  std::vector<Call> calls_;
};

}  // namespace hv
