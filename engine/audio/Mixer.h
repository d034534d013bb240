#pragma once
// The game's own mixer: adds up every playing voice into one stereo stream.
//
// A plain sum clips as soon as a few loops play together (a tap, a radio and a television
// at full level already pass full scale), and the music then drowns the short effects a
// child's tap makes. So the voices go through three buses with headroom: music, loops
// (every looping sound that is not music) and effects (everything that plays once). While an
// effect sounds, music and loops duck under it. A peak limiter at the end holds the output
// under full scale whatever plays, so nothing ever clips.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace hv {

/// Decoded sound: float samples, interleaved when stereo.
struct Pcm {
  int rate = 44100;
  int channels = 1;
  std::vector<float> samples;
  size_t frames() const {
    return channels > 0 ? samples.size() / static_cast<size_t>(channels) : 0;
  }
};
using PcmPtr = std::shared_ptr<const Pcm>;

/// Where a voice is mixed.
enum class MixBus { Music, Loops, Effects };

/// Mixes voices into interleaved stereo float at a fixed output rate. Not thread-safe: the
/// caller serialises calls (the window backend holds its device lock).
class Mixer {
 public:
  struct Options {
    /// Buses, ducking and the limiter; off = a plain sum cut at full scale (what a simple
    /// channel mixer does), kept to measure what the headroom buys.
    bool headroom = true;
  };
  /// What went out since the mixer was made (or ResetStats).
  struct Stats {
    uint64_t frames = 0;
    uint64_t clipped = 0;  ///< output samples that reached past full scale and were cut
    float peak = 0;        ///< the largest output magnitude before any cut
  };

  explicit Mixer(int rate = 44100);
  Mixer(int rate, Options options);

  int rate() const { return rate_; }
  const Options& options() const { return options_; }

  /// Starts pcm on a source's own voice from its beginning, replacing what it played.
  void Play(int source, PcmPtr pcm, float volume, bool loop, MixBus bus);
  /// Plays pcm once on top of what the source plays.
  void PlayOneShot(int source, PcmPtr pcm, float volume, MixBus bus);
  /// Silences a source's voice and its one-shots.
  void Stop(int source);
  void Pause(int source);
  void Resume(int source);
  /// Volume 0..1 of a source's voice and one-shots.
  void SetVolume(int source, float volume);
  void SetMasterVolume(float volume);
  void SetPaused(bool paused);

  /// Writes `frames` stereo frames (2 * frames floats) of the mix.
  void Render(float* out, size_t frames);
  /// Renders and throws away `frames` frames (headless runs that only measure the mix).
  void Skip(size_t frames);

  /// Voices that still sound.
  size_t voices() const { return voices_.size(); }
  const Stats& stats() const { return stats_; }
  void ResetStats() { stats_ = {}; }
  /// Root-mean-square level of one bus as it reached the output, over the frames since
  /// ResetMeters in which an effect sounded: how loud a tap is against what plays under it.
  float RmsWhileEffects(MixBus bus) const;
  void ResetMeters();

  /// Gains of each bus before ducking, as fractions of full scale.
  static constexpr float kMusicGain = 0.5f;
  static constexpr float kLoopsGain = 0.5f;
  static constexpr float kEffectsGain = 1.0f;
  /// How far music and loops go down under an effect.
  static constexpr float kDuckGain = 0.3f;
  /// The limiter's ceiling.
  static constexpr float kCeiling = 0.95f;

 private:
  struct Voice {
    int source = 0;
    PcmPtr pcm;
    double position = 0;  // in source frames
    float volume = 1;
    bool loop = false;
    bool oneShot = false;
    bool paused = false;
    MixBus bus = MixBus::Effects;
  };
  bool Sample(Voice& v, float& left, float& right) const;

  int rate_;
  Options options_;
  std::vector<Voice> voices_;
  float master_ = 1;
  bool paused_ = false;
  float duck_ = 1;       // current gain of music and loops
  float limiter_ = 1;    // current limiter gain
  float loopShare_ = 1;  // current gain of each loop, by how many play
  Stats stats_;
  double meterSum_[3] = {0, 0, 0};
  uint64_t meterFrames_ = 0;
};

}  // namespace hv
