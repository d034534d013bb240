/*
 * Turns source ids into mixer channels and clips into decoded chunks. A source gets a channel from
 * the reserved range on first use and keeps it, while one-shots take free channels above and are
 * tracked per source so that Stop can reach them. Chunks are cached by clip name and freed once
 * the catalogue has let the clip go and no channel plays them.
 */
#include "engine/backend/sdl/SdlAudio.h"

#include <algorithm>

#include "engine/core/Assets.h"
#include "engine/core/Log.h"

namespace hv {

namespace {
// Channels reserved for sources; one-shots take channels above these.
constexpr int kSourceChannels = 48;
constexpr int kOneShotChannels = 16;
}  // namespace

std::shared_ptr<SdlAudio> SdlAudio::Open() {
  if (SDL_WasInit(SDL_INIT_AUDIO) == 0 && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    LogWarning(std::string("No sound: ") + SDL_GetError());
    return nullptr;
  }
  if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
    LogWarning(std::string("No sound: ") + Mix_GetError());
    return nullptr;
  }
  Mix_AllocateChannels(kSourceChannels + kOneShotChannels);
  // Reserved channels 0..47 are passed over when the mixer picks a channel itself, so one-shots
  // land on 48..63.
  Mix_ReserveChannels(kSourceChannels);
  return std::shared_ptr<SdlAudio>(new SdlAudio());
}

SdlAudio::~SdlAudio() {
  // Playback has to end before the chunks go, as the mixer reads their samples while playing.
  Mix_HaltChannel(-1);
  for (auto& [name, chunk] : chunks_)
    if (chunk) Mix_FreeChunk(chunk);
  Mix_CloseAudio();
}

void SdlAudio::DropReleased() {
  uint64_t now = Assets::Get().releases();
  if (now == seenReleases_) return;
  seenReleases_ = now;
  std::set<Mix_Chunk*> playing;
  for (int ch = 0, n = Mix_AllocateChannels(-1); ch < n; ++ch)
    if (Mix_Playing(ch)) playing.insert(Mix_GetChunk(ch));
  for (auto it = chunks_.begin(); it != chunks_.end();) {
    // A chunk still sounding is kept even if its clip is gone; it is looked at again when the
    // release count next changes.
    if (Assets::Get().ClipLoaded(it->first) || playing.count(it->second)) {
      ++it;
      continue;
    }
    if (it->second) Mix_FreeChunk(it->second);
    it = chunks_.erase(it);
  }
}

Mix_Chunk* SdlAudio::ChunkOf(const AudioClip& clip) {
  // Decoded sounds of clips the catalogue let go (a scene change) are freed first.
  DropReleased();
  auto it = chunks_.find(clip.name);
  if (it != chunks_.end()) return it->second;
  Mix_Chunk* chunk = clip.file.empty() ? nullptr : Mix_LoadWAV(clip.file.c_str());
  if (!chunk) LogWarning("Cannot load sound '" + clip.name + "': " + Mix_GetError());
  // A failed load is stored as null, so the warning is not repeated on each play.
  chunks_[clip.name] = chunk;
  return chunk;
}

int SdlAudio::ChannelOf(int source) {
  auto it = channels_.find(source);
  if (it != channels_.end()) return it->second;
  // More sources than channels share them round-robin; the newest sound wins.
  int channel = nextChannel_++ % kSourceChannels;
  // The 49th source gets 48 % 48 = 0 and shares channel 0 with the first.
  channels_[source] = channel;
  return channel;
}

void SdlAudio::Play(int source, const AudioClip& clip, float volume, bool loop) {
  Mix_Chunk* chunk = ChunkOf(clip);
  if (!chunk) return;
  int ch = ChannelOf(source);
  Mix_Volume(ch, Level(volume));
  Mix_PlayChannel(ch, chunk, loop ? -1 : 0);
}

void SdlAudio::PlayOneShot(int source, const AudioClip& clip, float volume) {
  Mix_Chunk* chunk = ChunkOf(clip);
  if (!chunk) return;
  int ch = Mix_PlayChannel(-1, chunk, 0);
  if (ch < 0) return;  // every one-shot channel busy: the sound is skipped
  Mix_Volume(ch, Level(volume));
  // A finished one-shot's channel can be reused by another source; its old owner must forget it,
  // or stopping that owner would cut off the new sound.
  for (auto& [src, set] : oneShots_) set.erase(ch);
  oneShots_[source].insert(ch);
}

void SdlAudio::Stop(int source) {
  if (auto it = channels_.find(source); it != channels_.end()) Mix_HaltChannel(it->second);
  for (int ch : oneShots_[source]) Mix_HaltChannel(ch);
  oneShots_.erase(source);
}

void SdlAudio::Pause(int source) {
  if (auto it = channels_.find(source); it != channels_.end()) Mix_Pause(it->second);
}

void SdlAudio::Resume(int source) {
  if (auto it = channels_.find(source); it != channels_.end()) Mix_Resume(it->second);
}

void SdlAudio::SetVolume(int source, float volume) {
  Mix_Volume(ChannelOf(source), Level(volume));
}

void SdlAudio::SetMasterVolume(float volume) {
  Mix_MasterVolume(Level(std::clamp(volume, 0.0f, 1.0f)));
}

void SdlAudio::SetPaused(bool paused) {
  if (paused)
    Mix_Pause(-1);
  else
    Mix_Resume(-1);
}

}  // namespace hv
