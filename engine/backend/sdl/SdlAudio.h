#pragma once
// Audio output through SDL2_mixer: one mixer channel per audio source, plus
// free channels for one-shots.

#include <SDL.h>
#include <SDL_mixer.h>

#include <map>
#include <memory>
#include <set>
#include <string>

#include "engine/audio/AudioOutput.h"

namespace hv {

/// Plays the audio module's sources on the sound device.
class SdlAudio : public AudioOutput {
 public:
  /// Opens the device; nullptr (with a logged warning) when there is none.
  static std::shared_ptr<SdlAudio> Open();
  ~SdlAudio() override;

  void Play(int source, const AudioClip& clip, float volume, bool loop) override;
  void PlayOneShot(int source, const AudioClip& clip, float volume) override;
  void Stop(int source) override;
  void Pause(int source) override;
  void Resume(int source) override;
  void SetVolume(int source, float volume) override;
  void SetMasterVolume(float volume) override;
  void SetPaused(bool paused) override;

 private:
  SdlAudio() = default;
  Mix_Chunk* ChunkOf(const AudioClip& clip);
  int ChannelOf(int source);
  static int Level(float volume) { return static_cast<int>(volume * MIX_MAX_VOLUME + 0.5f); }

  void DropReleased();
  std::map<std::string, Mix_Chunk*> chunks_;
  uint64_t seenReleases_ = 0;
  std::map<int, int> channels_;            // source -> its own channel
  std::map<int, std::set<int>> oneShots_;  // source -> channels playing its one-shots
  int nextChannel_ = 0;
};

}  // namespace hv
