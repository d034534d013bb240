/*
 * Tracks what a source plays by its own clock and tells the output of each change, so isPlaying
 * and time need no answer from the device. Play, Stop, Pause and UnPause change playing_ and
 * paused_ first and then call the output under id_, if the world has an audio module. The module's
 * Advance call moves time_ and the one-shots on and ends them by clip length.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioModule.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"

HV_ENUM(hv::AudioGroup, {hv::AudioGroup::Sounds, "Sounds"}, {hv::AudioGroup::Music, "Music"});

namespace hv {

HV_REGISTER_COMPONENT(AudioSource) {
  r.Field("clip", &AudioSource::clip);
  r.Field("loop", &AudioSource::loop);
  r.Field("volume", &AudioSource::volume);
  r.Field("playOnAwake", &AudioSource::playOnAwake);
  r.Field("mute", &AudioSource::mute);
  r.Field("group", &AudioSource::group);
  r.Op("Play", &AudioSource::Play);
  r.Op("Stop", &AudioSource::Stop);
  r.Op("Pause", &AudioSource::Pause);
  r.Op("UnPause", &AudioSource::UnPause);
  r.Check([](const AudioSource& s) -> std::string {
    if (s.volume < 0 || s.volume > 1) return "volume: expected 0..1";
    return {};
  });
}

float AudioSource::effectiveVolume() const {
  if (mute) return 0.0f;
  if (auto* m = world().Get<AudioModule>(); m && m->groupMuted(group)) return 0.0f;
  return Mathf::Clamp01(volume);
}

void AudioSource::Play() {
  if (!clip) return;
  if (!isActiveAndEnabled()) {
    LogWarning("AudioSource on '" + gameObject()->Path() + "': cannot play while inactive");
    return;
  }
  time_ = 0;
  playing_ = true;
  paused_ = false;
  if (auto* m = world().Get<AudioModule>()) {
    // Add must come first: it assigns id_, which the output call needs. Storing the volume in
    // sentVolume_ keeps the next update from sending it again.
    m->Add(this);
    m->NoteStarted(*this, *clip, false);
    sentVolume_ = effectiveVolume();
    m->output().Play(id_, *clip, sentVolume_, loop, group);
  }
}

void AudioSource::Stop() {
  // A paused clip still has playing_ set, so stopping it reaches the output; stopping an idle
  // source sends nothing.
  bool wasSounding = playing_ || !oneShots_.empty();
  playing_ = false;
  paused_ = false;
  time_ = 0;
  oneShots_.clear();
  if (wasSounding)
    if (auto* m = world().Get<AudioModule>()) m->output().Stop(id_);
}

void AudioSource::Pause() {
  // One-shots are left out: they go on sounding, and isPlaying stays true until they end.
  if (!playing_ || paused_) return;
  paused_ = true;
  if (auto* m = world().Get<AudioModule>()) m->output().Pause(id_);
}

void AudioSource::UnPause() {
  if (!paused_) return;
  paused_ = false;
  if (auto* m = world().Get<AudioModule>()) m->output().Resume(id_);
}

void AudioSource::PlayOneShot(AudioClipPtr oneShot, float volumeScale) {
  if (!oneShot) return;
  if (!isActiveAndEnabled()) {
    LogWarning("AudioSource on '" + gameObject()->Path() + "': cannot play while inactive");
    return;
  }
  oneShots_.push_back({oneShot, 0});
  if (auto* m = world().Get<AudioModule>()) {
    m->Add(this);
    m->NoteStarted(*this, *oneShot, true);
    m->output().PlayOneShot(id_, *oneShot, effectiveVolume() * Mathf::Clamp01(volumeScale), group);
  }
}

bool AudioSource::isPlaying() const {
  return (playing_ && !paused_) || !oneShots_.empty();
}

void AudioSource::SetTime(float seconds) {
  double len = clip ? clip->length : 0;
  time_ = std::clamp(static_cast<double>(seconds), 0.0, len);
}

void AudioSource::Advance(float dt) {
  for (auto& s : oneShots_) s.time += dt;
  std::erase_if(oneShots_, [](const OneShot& s) { return s.time >= s.clip->length; });
  if (!playing_ || paused_) return;
  time_ += dt;
  double len = clip ? clip->length : 0;
  if (time_ < len) return;
  // Keeps the overshoot: a 2 s clip at 1.9 s with dt 0.3 goes on at 0.2 s. A looping clip of
  // length 0 ends instead, as fmod by 0 gives NaN.
  if (loop && len > 0) {
    time_ = std::fmod(time_, len);
  } else {
    playing_ = false;
    time_ = 0;
  }
}

void AudioSource::OnEnable() {
  if (auto* m = world().Get<AudioModule>()) m->Add(this);
  if (playOnAwake && clip) Play();
}

void AudioSource::OnDisable() {
  // Clears the one-shots too, so nothing is left to go on with when the source is enabled again.
  Stop();
  if (auto* m = world().Get<AudioModule>()) m->Remove(this);
}

}  // namespace hv
