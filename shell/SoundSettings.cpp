/*
 * Turns two stored integer preferences into mute flags on the audio module's two groups. The
 * preference store holds the only state: setters save the new value there and then run Apply,
 * which reads both switches back. The same Apply runs when the engine starts its modules.
 */
#include "shell/SoundSettings.h"

#include <memory>

#include "engine/Engine.h"
#include "engine/audio/AudioModule.h"
#include "engine/platform/PreferenceStore.h"

namespace hv {

namespace {

bool Read(World& world, const char* key) {
  PreferenceStore* prefs = world.Get<PreferenceStore>();
  // With no store, or a key that was never saved, the switch reads as on; any nonzero value counts
  // as on.
  return !prefs || prefs->GetInt(key, 1) != 0;
}

void Write(World& world, const char* key, bool on) {
  if (PreferenceStore* prefs = world.Get<PreferenceStore>()) {
    prefs->SetInt(key, on ? 1 : 0);
    prefs->Save();
  }
  SoundSettings::Apply(world);
}

// The stored switches hold from the first frame of every launch, whichever scene it starts in.
[[maybe_unused]] const bool kApplyAtStart =
    RegisterEngineModule("sound settings", 0, [](Engine& engine) -> std::shared_ptr<void> {
      SoundSettings::Apply(engine.world());
      return nullptr;
    });

}  // namespace

bool SoundSettings::MusicOn(World& world) {
  return Read(world, kMusicKey);
}

bool SoundSettings::SoundsOn(World& world) {
  return Read(world, kSoundsKey);
}

void SoundSettings::SetMusicOn(World& world, bool on) {
  Write(world, kMusicKey, on);
}

void SoundSettings::SetSoundsOn(World& world, bool on) {
  Write(world, kSoundsKey, on);
}

void SoundSettings::Apply(World& world) {
  AudioModule* audio = world.Get<AudioModule>();
  if (!audio) return;
  // The module takes "muted", the opposite of the switch: a stored 0 mutes the group.
  audio->SetGroupMuted(AudioGroup::Music, !MusicOn(world));
  audio->SetGroupMuted(AudioGroup::Sounds, !SoundsOn(world));
}

}  // namespace hv
