/*
 * Sums voices into three stereo buses frame by frame, then applies gains, ducking and a limiter.
 * Play and PlayOneShot append voices that can share a source id, and the other per-source calls
 * find them by that id. Render reads each voice through Sample, drops the finished ones and
 * updates gains that carry over between calls, so a stretch split into several calls gives the
 * same mix. With headroom off, loop sharing, ducking and limiting are skipped and the sum is cut
 * at full scale.
 */
#include "engine/audio/Mixer.h"

#include <algorithm>
#include <cmath>

namespace hv {

namespace {

float Clamp01(float v) {
  return std::clamp(v, 0.0f, 1.0f);
}

size_t BusIndex(MixBus b) {
  return static_cast<size_t>(b);
}

// Per-sample smoothing factor for a time constant in seconds.
float Smoothing(double seconds, int rate) {
  // The share of a gap that remains after one sample. At 44100 Hz and 0.01 s it is about 0.9977,
  // so after 441 samples some 37% of the gap is left.
  return static_cast<float>(std::exp(-1.0 / (seconds * rate)));
}

}  // namespace

Mixer::Mixer(int rate) : Mixer(rate, Options{}) {}

Mixer::Mixer(int rate, Options options) : rate_(rate > 0 ? rate : 44100), options_(options) {}

void Mixer::Play(int source, PcmPtr pcm, float volume, bool loop, MixBus bus) {
  // Comes before the empty check, so a clip without samples still ends the previous one. One-shots
  // of the source go on.
  std::erase_if(voices_, [source](const Voice& v) { return v.source == source && !v.oneShot; });
  if (!pcm || pcm->frames() == 0) return;
  voices_.push_back({source, std::move(pcm), 0, Clamp01(volume), loop, false, false, bus});
}

void Mixer::PlayOneShot(int source, PcmPtr pcm, float volume, MixBus bus) {
  if (!pcm || pcm->frames() == 0) return;
  voices_.push_back({source, std::move(pcm), 0, Clamp01(volume), false, true, false, bus});
}

void Mixer::Stop(int source) {
  std::erase_if(voices_, [source](const Voice& v) { return v.source == source; });
}

void Mixer::Pause(int source) {
  for (auto& v : voices_)
    if (v.source == source && !v.oneShot) v.paused = true;
}

void Mixer::Resume(int source) {
  for (auto& v : voices_)
    if (v.source == source) v.paused = false;
}

void Mixer::SetVolume(int source, float volume) {
  for (auto& v : voices_)
    if (v.source == source) v.volume = Clamp01(volume);
}

void Mixer::SetMasterVolume(float volume) {
  master_ = Clamp01(volume);
}

void Mixer::SetPaused(bool paused) {
  paused_ = paused;
}

bool Mixer::Sample(Voice& v, float& left, float& right) const {
  const Pcm& p = *v.pcm;
  const size_t n = p.frames();
  size_t i = static_cast<size_t>(v.position);
  if (i >= n) return false;
  float frac = static_cast<float>(v.position - static_cast<double>(i));
  // The neighbour for interpolation: a loop blends its last frame into its first, while a voice
  // that plays once holds its last frame.
  size_t j = i + 1 < n ? i + 1 : (v.loop ? 0 : i);
  const size_t c = static_cast<size_t>(p.channels);
  auto at = [&](size_t frame, size_t ch) { return p.samples[frame * c + std::min(ch, c - 1)]; };
  left = at(i, 0) + (at(j, 0) - at(i, 0)) * frac;
  right = at(i, 1) + (at(j, 1) - at(i, 1)) * frac;
  // Resamples by step size: a 22050 Hz clip on a 44100 Hz output moves 0.5 frames each time, so
  // position 3.5 is halfway between frames 3 and 4.
  v.position += static_cast<double>(p.rate) / rate_;
  if (v.position >= static_cast<double>(n)) {
    if (!v.loop) return true;  // this was the last frame; the voice goes after it
    v.position = std::fmod(v.position, static_cast<double>(n));
  }
  return true;
}

void Mixer::Render(float* out, size_t frames) {
  const float duckAttack = Smoothing(0.01, rate_);
  const float duckRelease = Smoothing(0.3, rate_);
  const float limiterRelease = Smoothing(0.2, rate_);
  const float shareSmoothing = Smoothing(0.05, rate_);
  const float busGain[3] = {options_.headroom ? kMusicGain : 1.0f,
                            options_.headroom ? kLoopsGain : 1.0f,
                            options_.headroom ? kEffectsGain : 1.0f};
  for (size_t f = 0; f < frames; ++f) {
    float bus[3][2] = {{0, 0}, {0, 0}, {0, 0}};
    bool effectSounding = false;
    int loops = 0;
    if (!paused_) {
      for (auto& v : voices_) {
        if (v.paused) continue;
        float l = 0, r = 0;
        if (!Sample(v, l, r)) continue;
        float* b = bus[BusIndex(v.bus)];
        b[0] += l * v.volume;
        b[1] += r * v.volume;
        if (v.bus == MixBus::Effects && v.volume > 0) effectSounding = true;
        if (v.bus == MixBus::Loops && v.volume > 0) ++loops;
      }
      // Finished voices go after the sum, so their last frame is heard; erasing inside the loop
      // would invalidate its iterators.
      std::erase_if(voices_, [](const Voice& v) {
        return !v.loop && static_cast<size_t>(v.position) >= v.pcm->frames();
      });
    }
    float duck = 1;
    float share = 1;
    if (options_.headroom) {
      // Loops share their bus: n loops play at 1/n each, so the bed is never louder than one
      // loop however many taps run (copies of one loop started together add up in phase).
      const float each = 1.0f / static_cast<float>(std::max(loops, 1));
      loopShare_ = each + (loopShare_ - each) * shareSmoothing;
      share = loopShare_;
      const float target = effectSounding ? kDuckGain : 1.0f;
      // Ducks fast and recovers slowly: after 10 ms of an effect, duck_ has gone from 1 to about
      // 0.56 on its way to 0.3.
      const float k = target < duck_ ? duckAttack : duckRelease;
      duck_ = target + (duck_ - target) * k;
      duck = duck_;
    }
    float gain[3];
    for (size_t b = 0; b < 3; ++b)
      gain[b] = busGain[b] * master_ * (b == BusIndex(MixBus::Effects) ? 1.0f : duck) *
                (b == BusIndex(MixBus::Loops) ? share : 1.0f);
    float left = 0, right = 0;
    for (size_t b = 0; b < 3; ++b) {
      left += bus[b][0] * gain[b];
      right += bus[b][1] * gain[b];
    }
    float limit = 1;
    if (options_.headroom) {
      const float peak = std::max(std::fabs(left), std::fabs(right));
      limiter_ = 1.0f - (1.0f - limiter_) * limiterRelease;
      // Drops at once, with no attack time: a peak of 1.9 sets the gain to 0.5, which puts this
      // very frame at 0.95. The step above lets the gain climb back towards 1.
      if (peak * limiter_ > kCeiling) limiter_ = kCeiling / peak;
      limit = limiter_;
      left *= limit;
      right *= limit;
    }
    // Measures after gains and limiter, averaging the squares of both channels. Frames without an
    // effect are left out, so silence between effects does not lower the level.
    if (effectSounding) {
      for (size_t b = 0; b < 3; ++b) {
        const float l = bus[b][0] * gain[b] * limit, r = bus[b][1] * gain[b] * limit;
        meterSum_[b] += 0.5 * (static_cast<double>(l) * l + static_cast<double>(r) * r);
      }
      ++meterFrames_;
    }
    for (float* s : {&left, &right}) {
      const float a = std::fabs(*s);
      stats_.peak = std::max(stats_.peak, a);
      if (a > 1.0f) {
        ++stats_.clipped;
        *s = *s > 0 ? 1.0f : -1.0f;
      }
    }
    ++stats_.frames;
    if (out) {
      out[2 * f] = left;
      out[2 * f + 1] = right;
    }
  }
}

void Mixer::Skip(size_t frames) {
  Render(nullptr, frames);
}

float Mixer::RmsWhileEffects(MixBus bus) const {
  // No effect has sounded since the reset; returning 0 avoids a division by zero.
  if (meterFrames_ == 0) return 0;
  return static_cast<float>(
      std::sqrt(meterSum_[BusIndex(bus)] / static_cast<double>(meterFrames_)));
}

void Mixer::ResetMeters() {
  for (double& m : meterSum_) m = 0;
  meterFrames_ = 0;
}

}  // namespace hv
