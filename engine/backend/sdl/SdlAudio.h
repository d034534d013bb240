#pragma once
// Audio output to the sound device: SDL pulls the game's own mix (MixingOutput) from its
// audio thread; every call from the game takes the device lock.

#include <SDL.h>

#include <memory>

#include "engine/audio/MixingOutput.h"

namespace hv {

/// Plays the audio module's sources on the sound device.
class SdlAudio : public AudioOutput {
 public:
  /// Opens the device; nullptr (with a logged warning) when there is none.
  static std::shared_ptr<SdlAudio> Open();
  ~SdlAudio() override;

  void Play(int source, const AudioClip& clip, float volume, bool loop, AudioGroup group) override;
  void PlayOneShot(int source, const AudioClip& clip, float volume, AudioGroup group) override;
  void Stop(int source) override;
  void Pause(int source) override;
  void Resume(int source) override;
  void SetVolume(int source, float volume) override;
  void SetMasterVolume(float volume) override;
  void SetPaused(bool paused) override;

  /// Clipped samples and peak of everything sent to the device so far.
  Mixer::Stats stats();

 private:
  SdlAudio() = default;
  static void Fill(void* self, Uint8* stream, int len);
  // Holds the device lock for the life of the guard.
  struct Lock {
    explicit Lock(SDL_AudioDeviceID d) : device(d) { SDL_LockAudioDevice(device); }
    ~Lock() { SDL_UnlockAudioDevice(device); }
    SDL_AudioDeviceID device;
  };
  void DropReleased();

  SDL_AudioDeviceID device_ = 0;
  std::unique_ptr<MixingOutput> mix_;
  uint64_t seenReleases_ = 0;
};

}  // namespace hv
