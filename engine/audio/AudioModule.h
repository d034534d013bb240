#pragma once
// Keeps the state of every audio source and the listener, tells the output
// what to do, and logs which clips were started so scenarios can check them.
//
// Sources advance in AfterLateUpdate by the frame's unscaled time: sound plays
// on in real time while timeScale is 0, so isPlaying follows what is heard.
// Only the listener's pause holds them.

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioOutput.h"
#include "engine/core/World.h"

namespace hv {

class AudioSource;

/// The world module for audio.
class AudioModule : public WorldModule {
 public:
  /// A clip a source started.
  struct StartedSound {
    std::string clip;
    std::string source;  ///< path of the source's object
    long frame = 0;
    bool oneShot = false;
  };

  /// Uses a HeadlessAudioOutput until SetOutput gives another.
  explicit AudioModule(World& world);
  ~AudioModule() override;
  AudioModule(const AudioModule&) = delete;
  AudioModule& operator=(const AudioModule&) = delete;

  /// Replaces the output (the SDL backend installs its mixer here).
  void SetOutput(std::shared_ptr<AudioOutput> output);
  AudioOutput& output() { return *output_; }
  /// The headless output, or nullptr when another is installed.
  HeadlessAudioOutput* headless() { return dynamic_cast<HeadlessAudioOutput*>(output_.get()); }

  /// Every clip started since the module was made (oldest first; very old entries are dropped).
  const std::vector<StartedSound>& started() const { return started_; }
  /// Clips started since the previous call; the next call starts after them.
  std::vector<StartedSound> TakeNewSounds();

  /// Switches a group (music, or every other sound) off or on; its sources play on silently,
  /// so a switched-on group is heard where it would be.
  void SetGroupMuted(AudioGroup group, bool muted);
  bool groupMuted(AudioGroup group) const { return muted_[static_cast<size_t>(group)]; }

  /// Gives a source its output id and advances it from now on.
  void Add(AudioSource* source);
  void Remove(AudioSource* source);
  /// Notes a start for the log.
  void NoteStarted(const AudioSource& source, const AudioClip& clip, bool oneShot);

  void AfterLateUpdate() override;

 private:
  World& world_;
  std::shared_ptr<AudioOutput> output_;
  std::vector<Ref<AudioSource>> sources_;
  std::vector<StartedSound> started_;
  size_t checked_ = 0;  // started_ entries already taken
  int nextId_ = 1;
  float sentMaster_ = -1;
  bool sentPause_ = false;
  bool muted_[2] = {false, false};
};

}  // namespace hv
