#include "engine/backend/sdl/SdlAudio.h"

#include "engine/core/Assets.h"
#include "engine/core/Log.h"

namespace hv {

std::shared_ptr<SdlAudio> SdlAudio::Open() {
  if (SDL_WasInit(SDL_INIT_AUDIO) == 0 && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    LogWarning(std::string("No sound: ") + SDL_GetError());
    return nullptr;
  }
  std::shared_ptr<SdlAudio> audio(new SdlAudio());
  SDL_AudioSpec want{}, have{};
  want.freq = 44100;
  want.format = AUDIO_F32SYS;
  want.channels = 2;
  want.samples = 1024;
  want.callback = &SdlAudio::Fill;
  want.userdata = audio.get();
  // The mixer works at whatever rate the device takes; format and channels are ours.
  audio->device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (audio->device_ == 0) {
    LogWarning(std::string("No sound: ") + SDL_GetError());
    return nullptr;
  }
  audio->mix_ = std::make_unique<MixingOutput>(have.freq);
  SDL_PauseAudioDevice(audio->device_, 0);
  return audio;
}

SdlAudio::~SdlAudio() {
  if (device_ == 0) return;
  SDL_CloseAudioDevice(device_);
  // What went to the speakers, for a play-through's log.
  const Mixer::Stats& st = mix_->mixer().stats();
  Log("Sound out: " + std::to_string(st.frames) + " frames, " + std::to_string(st.clipped) +
      " clipped samples, peak " + std::to_string(st.peak));
}

void SdlAudio::Fill(void* self, Uint8* stream, int len) {
  auto* audio = static_cast<SdlAudio*>(self);
  // Called with the device lock held.
  audio->mix_->mixer().Render(reinterpret_cast<float*>(stream),
                              static_cast<size_t>(len) / (2 * sizeof(float)));
}

void SdlAudio::DropReleased() {
  // Decoded sounds of clips the catalogue let go (a scene change) leave the cache; a voice
  // still playing one keeps it until it ends.
  uint64_t now = Assets::Get().releases();
  if (now == seenReleases_) return;
  seenReleases_ = now;
  mix_->DropUnused();
}

void SdlAudio::Play(int source, const AudioClip& clip, float volume, bool loop, AudioGroup group) {
  // Reading a file is done before taking the lock, so the sound never stutters for it.
  DropReleased();
  PcmPtr pcm = mix_->Prepare(clip);
  Lock lock(device_);
  mix_->mixer().Play(source, std::move(pcm), volume, loop, BusFor(group, loop));
}

void SdlAudio::PlayOneShot(int source, const AudioClip& clip, float volume, AudioGroup group) {
  DropReleased();
  PcmPtr pcm = mix_->Prepare(clip);
  Lock lock(device_);
  mix_->mixer().PlayOneShot(source, std::move(pcm), volume, BusFor(group, false));
}

void SdlAudio::Stop(int source) {
  Lock lock(device_);
  mix_->Stop(source);
}

void SdlAudio::Pause(int source) {
  Lock lock(device_);
  mix_->Pause(source);
}

void SdlAudio::Resume(int source) {
  Lock lock(device_);
  mix_->Resume(source);
}

void SdlAudio::SetVolume(int source, float volume) {
  Lock lock(device_);
  mix_->SetVolume(source, volume);
}

void SdlAudio::SetMasterVolume(float volume) {
  Lock lock(device_);
  mix_->SetMasterVolume(volume);
}

void SdlAudio::SetPaused(bool paused) {
  Lock lock(device_);
  mix_->SetPaused(paused);
}

Mixer::Stats SdlAudio::stats() {
  Lock lock(device_);
  return mix_->mixer().stats();
}

}  // namespace hv
