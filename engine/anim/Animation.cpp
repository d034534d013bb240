/*
 * Lets an object play one of several clips by leaving the work to a ClipPlayback. Enabling adds
 * the component to the world's AnimationModule, if there is one, and may start the default clip;
 * the module then drives Advance with the frame's time. Disabling stops playback and leaves the
 * module again.
 */
#include "engine/anim/Animation.h"

#include "engine/anim/AnimationModule.h"
#include "engine/core/Log.h"

namespace hv {

HV_REGISTER_COMPONENT(Animation) {
  r.Field("clip", &Animation::clip);
  r.Field("clips", &Animation::clips);
  r.Field("playAutomatically", &Animation::playAutomatically);
  r.Field("speed", &Animation::speed);
  // Play is overloaded, so each cast picks the overload to bind.
  r.Op("Play", static_cast<void (Animation::*)()>(&Animation::Play));
  r.Op("PlayClip", static_cast<void (Animation::*)(const std::string&)>(&Animation::Play));
  r.Op("Stop", &Animation::Stop);
  r.Check([](const Animation& a) -> std::string {
    if (a.speed < 0) return "speed: must not be negative";
    if (a.clip)
      if (auto e = CheckClipEvents(*a.clip, a.gameObject()); !e.empty()) return "clip: " + e;
    for (size_t i = 0; i < a.clips.size(); ++i) {
      if (!a.clips[i]) return "clips[" + std::to_string(i) + "]: a clip is missing";
      if (auto e = CheckClipEvents(*a.clips[i], a.gameObject()); !e.empty())
        return "clips[" + std::to_string(i) + "]: " + e;
    }
    return {};
  });
}

void Animation::Play() {
  if (!clip) {
    LogWarning("Animation on '" + gameObject()->Path() + "': no default clip to play");
    return;
  }
  playback_.Start(clip, gameObject());
}

void Animation::Play(const std::string& name) {
  AnimationClipPtr found;
  // The default clip is tried first, then clips in list order, so with duplicate names the first
  // match wins.
  if (clip && clip->name == name) found = clip;
  for (const auto& c : clips)
    if (!found && c && c->name == name) found = c;
  if (!found) {
    LogWarning("Animation on '" + gameObject()->Path() + "': no clip '" + name + "'");
    return;
  }
  playback_.Start(found, gameObject());
}

void Animation::Stop() {
  playback_.Stop();
}

bool Animation::IsPlaying(const std::string& name) const {
  return playback_.playing() && playback_.clip() && playback_.clip()->name == name;
}

void Animation::Advance(float deltaTime) {
  // A negative speed counts as 0: the clip then holds its time, yet stays playing and writes its
  // pose on each call.
  playback_.Advance(static_cast<double>(deltaTime) * std::max(speed, 0.0f), gameObject());
}

void Animation::OnEnable() {
  if (auto* m = world().Get<AnimationModule>()) m->Add(this);
  if (playAutomatically && clip) Play();
}

void Animation::OnDisable() {
  playback_.Stop();
  if (auto* m = world().Get<AnimationModule>()) m->Remove(this);
}

}  // namespace hv
