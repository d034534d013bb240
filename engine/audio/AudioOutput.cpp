/*
 * Appends each play, stop, pause and volume request to one list in call order, filling unused
 * slots with 0, false or an empty name; the group is not kept.
 */
#include "engine/audio/AudioOutput.h"

namespace hv {

void HeadlessAudioOutput::Play(int source, const AudioClip& clip, float volume, bool loop,
                               AudioGroup) {
  calls_.push_back({"Play", source, clip.name, volume, loop});
}

void HeadlessAudioOutput::PlayOneShot(int source, const AudioClip& clip, float volume, AudioGroup) {
  calls_.push_back({"PlayOneShot", source, clip.name, volume, false});
}

void HeadlessAudioOutput::Stop(int source) {
  calls_.push_back({"Stop", source, {}, 0, false});
}

void HeadlessAudioOutput::Pause(int source) {
  calls_.push_back({"Pause", source, {}, 0, false});
}

void HeadlessAudioOutput::Resume(int source) {
  calls_.push_back({"Resume", source, {}, 0, false});
}

void HeadlessAudioOutput::SetVolume(int source, float volume) {
  calls_.push_back({"SetVolume", source, {}, volume, false});
}

void HeadlessAudioOutput::SetMasterVolume(float volume) {
  // Source 0 means no particular source, since the module's ids start at 1.
  calls_.push_back({"SetMasterVolume", 0, {}, volume, false});
}

void HeadlessAudioOutput::SetPaused(bool paused) {
  calls_.push_back({"SetPaused", 0, {}, 0, paused});
}

}  // namespace hv
