/*
 * Turns output calls into Mixer calls, decoding clips on the way. Play and PlayOneShot fetch
 * samples through Prepare, which reads a WAV file when a clip name is not yet in decoded_ and
 * keeps the result there; BusFor picks the bus. With renderOnAdvance_ set, Advance runs the mix by
 * the game's clock and throws the samples away, so the mixer's meters can be read without a
 * device.
 */
#include "engine/audio/MixingOutput.h"

#include <cstdint>
#include <cstring>
#include <fstream>

#include "engine/core/Log.h"

namespace hv {

namespace {

uint32_t U32(const unsigned char* p) {
  // The top byte is cast before the shift, as a value of 128 or more would overflow a signed int.
  // Bytes 68, 172, 0, 0 give 44100.
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
uint16_t U16(const unsigned char* p) {
  return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

}  // namespace

PcmPtr LoadWav(const std::filesystem::path& file, std::string* error) {
  auto fail = [&](const std::string& why) -> PcmPtr {
    if (error) *error = file.string() + ": " + why;
    return nullptr;
  };
  std::ifstream in(file, std::ios::binary);
  if (!in) return fail("cannot open");
  std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)),
                                   std::istreambuf_iterator<char>());
  if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
      std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
    return fail("not a WAV file");
  int channels = 0, rate = 0, bits = 0, format = 0;
  const unsigned char* data = nullptr;
  size_t dataSize = 0;
  for (size_t at = 12; at + 8 <= bytes.size();) {
    const unsigned char* chunk = bytes.data() + at;
    const size_t size = U32(chunk + 4);
    const size_t body = at + 8;
    // The loop condition keeps body within the file size, so this subtraction cannot wrap, and
    // size is checked before it is added to anything.
    if (size > bytes.size() - body) return fail("chunk runs past the end");
    if (std::memcmp(chunk, "fmt ", 4) == 0 && size >= 16) {
      format = U16(chunk + 8);
      channels = U16(chunk + 10);
      rate = static_cast<int>(U32(chunk + 12));
      bits = U16(chunk + 22);
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      data = chunk + 8;
      dataSize = size;
    }
    // Chunks are padded to an even length: a size of 5 moves on by 6.
    at = body + size + (size & 1);
  }
  if (format != 1 || bits != 16) return fail("not 16-bit PCM");
  if (channels < 1 || channels > 2 || rate <= 0 || rate > 192000)
    return fail("unsupported channels or rate");
  if (!data) return fail("no sound data");
  auto pcm = std::make_shared<Pcm>();
  pcm->rate = rate;
  pcm->channels = channels;
  // Rounds down to whole frames: 11 bytes of stereo hold 5 samples, of which 4 are kept.
  const size_t count = dataSize / 2 / static_cast<size_t>(channels) * static_cast<size_t>(channels);
  pcm->samples.resize(count);
  for (size_t i = 0; i < count; ++i)
    pcm->samples[i] = static_cast<int16_t>(U16(data + 2 * i)) / 32768.0f;
  return pcm;
}

MixBus BusFor(AudioGroup group, bool loop) {
  if (group == AudioGroup::Music) return MixBus::Music;
  return loop ? MixBus::Loops : MixBus::Effects;
}

MixingOutput::MixingOutput(int rate, Mixer::Options options) : mixer_(rate, options) {}

PcmPtr MixingOutput::Prepare(const AudioClip& clip) {
  auto it = decoded_.find(clip.name);
  if (it != decoded_.end()) return it->second;
  std::string error;
  PcmPtr pcm = clip.file.empty() ? nullptr : LoadWav(clip.file, &error);
  if (!pcm)
    LogWarning("Cannot load sound '" + clip.name + "': " + (error.empty() ? "no file" : error));
  // Failures are kept as null too, so a missing file is tried and warned about once; the mixer
  // starts no voice for null.
  decoded_[clip.name] = pcm;
  return pcm;
}

void MixingOutput::Play(int source, const AudioClip& clip, float volume, bool loop,
                        AudioGroup group) {
  mixer_.Play(source, Prepare(clip), volume, loop, BusFor(group, loop));
}

void MixingOutput::PlayOneShot(int source, const AudioClip& clip, float volume, AudioGroup group) {
  mixer_.PlayOneShot(source, Prepare(clip), volume, BusFor(group, false));
}

void MixingOutput::Stop(int source) {
  mixer_.Stop(source);
}
void MixingOutput::Pause(int source) {
  mixer_.Pause(source);
}
void MixingOutput::Resume(int source) {
  mixer_.Resume(source);
}
void MixingOutput::SetVolume(int source, float volume) {
  mixer_.SetVolume(source, volume);
}
void MixingOutput::SetMasterVolume(float volume) {
  mixer_.SetMasterVolume(volume);
}
void MixingOutput::SetPaused(bool paused) {
  mixer_.SetPaused(paused);
}

void MixingOutput::Advance(float seconds) {
  if (!renderOnAdvance_ || seconds <= 0) return;
  // Carries the fraction over so that it is not lost: 0.125 s at 44100 Hz is 5512.5 frames, giving
  // 5512 now and 5513 next time.
  pendingFrames_ += static_cast<double>(seconds) * mixer_.rate();
  const auto whole = static_cast<size_t>(pendingFrames_);
  pendingFrames_ -= static_cast<double>(whole);
  mixer_.Skip(whole);
}

// Null entries for failed clips have a use count of 0 and stay. A dropped clip is read from its
// file again when next played.
void MixingOutput::DropUnused() {
  // A decoded clip that only this cache holds is played by no voice.
  std::erase_if(decoded_, [](const auto& entry) { return entry.second.use_count() == 1; });
}

}  // namespace hv
