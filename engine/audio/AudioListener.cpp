#include "engine/audio/AudioListener.h"

#include "engine/core/Registry.h"

namespace hv {

namespace {
// The listener's settings are global, as every scene has one listener at most.
float gVolume = 1;
bool gPause = false;
}  // namespace

HV_REGISTER_COMPONENT(AudioListener) {}

float AudioListener::volume() {
  return gVolume;
}
void AudioListener::SetVolume(float v) {
  gVolume = Mathf::Clamp01(v);
}
bool AudioListener::pause() {
  return gPause;
}
void AudioListener::SetPause(bool p) {
  gPause = p;
}

}  // namespace hv
