#pragma once
// The grown-ups' music and sound switches, kept in the preference store across launches:
// "MusicOn" governs the background music, "SoundsOn" every other sound (effects, props'
// loops, voices). Both default to on. They are applied to the audio module when the game
// starts and whenever a switch changes.

namespace hv {

class World;

struct SoundSettings {
  static constexpr const char* kMusicKey = "MusicOn";
  static constexpr const char* kSoundsKey = "SoundsOn";

  static bool MusicOn(World& world);
  static bool SoundsOn(World& world);
  /// Stores a switch (made durable at once) and applies it.
  static void SetMusicOn(World& world, bool on);
  static void SetSoundsOn(World& world, bool on);
  /// Applies the stored switches to the audio module.
  static void Apply(World& world);
};

}  // namespace hv
