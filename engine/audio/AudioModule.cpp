/*
 * Carries audio state from the game's sources to one output, frame by frame. A source calls Add
 * when it is enabled or played, reports starts through NoteStarted and sends its own play and stop
 * requests straight to output(). AfterLateUpdate then sends listener and volume changes, found by
 * comparing with the values sent last, and moves the active sources and the output on by the same
 * time step.
 */
#include "engine/audio/AudioModule.h"

#include <algorithm>

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"

namespace hv {

namespace {
// The log keeps at most this many entries; the oldest half goes when it is full.
constexpr size_t kMaxLog = 4096;
}  // namespace

AudioModule::AudioModule(World& world)
    : world_(world), output_(std::make_shared<HeadlessAudioOutput>()) {
  world_.AddModule(this);
  world_.Provide<AudioModule>(this);
}

AudioModule::~AudioModule() {
  world_.RemoveModule(this);
  if (world_.Get<AudioModule>() == this) world_.Provide<AudioModule>(nullptr);
}

void AudioModule::SetOutput(std::shared_ptr<AudioOutput> output) {
  output_ = output ? std::move(output) : std::make_shared<HeadlessAudioOutput>();
  // -1 lies outside 0..1, so the next update sends the master volume again; a paused listener
  // differs from false and is sent too.
  sentMaster_ = -1;
  sentPause_ = false;
  for (const auto& s : sources_)
    if (AudioSource* src = s.get()) src->sentVolume_ = -1;
}

std::vector<AudioModule::StartedSound> AudioModule::TakeNewSounds() {
  std::vector<StartedSound> out(started_.begin() + static_cast<long>(checked_), started_.end());
  checked_ = started_.size();
  return out;
}

void AudioModule::SetGroupMuted(AudioGroup group, bool muted) {
  // Volumes reach the output in AfterLateUpdate, which compares each source's effective volume.
  muted_[static_cast<size_t>(group)] = muted;
}

void AudioModule::Add(AudioSource* source) {
  // Ids start at 1, so 0 means none yet; a source keeps its id through Remove and a later Add.
  if (source->id_ == 0) source->id_ = nextId_++;
  for (const auto& s : sources_)
    if (s.get() == source) return;
  sources_.emplace_back(source);
}

void AudioModule::Remove(AudioSource* source) {
  std::erase_if(sources_, [source](const Ref<AudioSource>& s) { return s.get() == source; });
}

void AudioModule::NoteStarted(const AudioSource& source, const AudioClip& clip, bool oneShot) {
  if (started_.size() >= kMaxLog) {
    size_t drop = started_.size() / 2;
    started_.erase(started_.begin(), started_.begin() + static_cast<long>(drop));
    // Keeps checked_ on the same entry: 3000 taken of 4096 becomes 952 after 2048 go. With 1000
    // taken, min gives 0 where a plain subtraction would wrap.
    checked_ -= std::min(checked_, drop);
  }
  started_.push_back({clip.name, source.gameObject()->Path(), world_.time().frameCount, oneShot});
}

void AudioModule::AfterLateUpdate() {
  std::erase_if(sources_, [](const Ref<AudioSource>& s) { return !s; });
  float master = Mathf::Clamp01(AudioListener::volume());
  if (master != sentMaster_) {
    output_->SetMasterVolume(master);
    sentMaster_ = master;
  }
  bool paused = AudioListener::pause();
  if (paused != sentPause_) {
    output_->SetPaused(paused);
    sentPause_ = paused;
  }
  float dt = paused ? 0 : world_.time().unscaledDeltaTime;
  for (const auto& ref : sources_) {
    AudioSource* s = ref.get();
    if (!s || !s->isActiveAndEnabled()) continue;
    if (float v = s->effectiveVolume(); v != s->sentVolume_) {
      // Play already gave the output the volume; only later changes are sent.
      if (s->sentVolume_ >= 0) output_->SetVolume(s->outputId(), v);
      s->sentVolume_ = v;
    }
    if (dt > 0) s->Advance(dt);
  }
  // Runs last, so an output that mixes here uses this frame's volumes and pause.
  output_->Advance(dt);
}

}  // namespace hv
