#pragma once
// An audio output that really mixes: it decodes each clip's WAV file once and plays the
// audio module's sources through the game's Mixer. The window backend feeds a sound device
// from it; headless runs that measure the mix render it as time passes and discard the sound.

#include <filesystem>
#include <map>
#include <string>

#include "engine/audio/AudioOutput.h"
#include "engine/audio/Mixer.h"

namespace hv {

/// Reads a 16-bit PCM WAV file (mono or stereo); nullptr with `error` set when it cannot.
PcmPtr LoadWav(const std::filesystem::path& file, std::string* error = nullptr);

/// The bus a source's sound goes to: music by its group, else loops or effects.
MixBus BusFor(AudioGroup group, bool loop);

/// AudioOutput on top of a Mixer. Not thread-safe: a device thread and the game share it
/// only under a lock.
class MixingOutput : public AudioOutput {
 public:
  explicit MixingOutput(int rate = 44100, Mixer::Options options = {});

  void Play(int source, const AudioClip& clip, float volume, bool loop, AudioGroup group) override;
  void PlayOneShot(int source, const AudioClip& clip, float volume, AudioGroup group) override;
  void Stop(int source) override;
  void Pause(int source) override;
  void Resume(int source) override;
  void SetVolume(int source, float volume) override;
  void SetMasterVolume(float volume) override;
  void SetPaused(bool paused) override;
  /// With `renderOnAdvance`, mixes (and discards) the frames that `seconds` of play make.
  void Advance(float seconds) override;

  Mixer& mixer() { return mixer_; }
  /// The decoded sound of a clip, read from its file the first time. Touches only the cache of
  /// decoded clips, not the mixer, so a device thread may mix meanwhile.
  PcmPtr Prepare(const AudioClip& clip);
  /// Headless measuring: Advance renders the mix.
  void SetRenderOnAdvance(bool on) { renderOnAdvance_ = on; }
  /// Forgets decoded clips that nothing plays (after a scene change).
  void DropUnused();

 private:
  Mixer mixer_;
  std::map<std::string, PcmPtr> decoded_;
  bool renderOnAdvance_ = false;
  double pendingFrames_ = 0;
};

}  // namespace hv
