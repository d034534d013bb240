#pragma once
// The ears of the scene: one global volume and a global pause.

#include "engine/core/World.h"

namespace hv {

/// Marks the object that hears (the main camera); its volume and pause are global.
class AudioListener : public Component {
 public:
  /// Volume 0..1 applied to every source.
  static float volume();
  /// Sets the global volume, clamped to 0..1.
  static void SetVolume(float v);
  /// While set every source holds its place.
  static bool pause();
  /// Pauses or resumes every source.
  static void SetPause(bool p);
};

}  // namespace hv
