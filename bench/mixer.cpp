// The game's mixer, on the shipped sounds: the cost of one device buffer (1024 frames) with
// a busy washroom playing (n copies of the running tap over the music, a click every half
// second), plainly summed and with headroom, and how many samples each one clips.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/Engine.h"
#include "engine/audio/Mixer.h"
#include "engine/audio/MixingOutput.h"

namespace {

hv::PcmPtr Sound(const char* name) {
  hv::PcmPtr pcm =
      hv::LoadWav(hv::Engine::DefaultAssetBuilt() / "sounds" / (std::string(name) + ".wav"));
  if (!pcm) pcm = std::make_shared<hv::Pcm>();
  return pcm;
}

void BM_MixBuffer(benchmark::State& state) {
  const int taps = static_cast<int>(state.range(0));
  const bool headroom = state.range(1) != 0;
  static const hv::PcmPtr water = Sound("objects/running_water");
  static const hv::PcmPtr music = Sound("music/loop");
  static const hv::PcmPtr click = Sound("effects/click");
  if (water->frames() == 0 || music->frames() == 0 || click->frames() == 0) {
    state.SkipWithError("the built sounds are missing: build the assets first");
    return;
  }
  hv::Mixer mixer(44100, {headroom});
  for (int i = 0; i < taps; ++i) mixer.Play(i + 1, water, 1, true, hv::MixBus::Loops);
  mixer.Play(100, music, 0.35f, true, hv::MixBus::Music);
  std::vector<float> buffer(2 * 1024);
  size_t frames = 0;
  for (auto _ : state) {
    if (frames % 22050 < 1024) mixer.PlayOneShot(200, click, 1, hv::MixBus::Effects);
    mixer.Render(buffer.data(), 1024);
    frames += 1024;
    benchmark::DoNotOptimize(buffer.data());
  }
  const double seconds = static_cast<double>(mixer.stats().frames) / 44100;
  state.counters["clipped_per_s"] = static_cast<double>(mixer.stats().clipped) / seconds;
  state.counters["peak"] = mixer.stats().peak;
}

BENCHMARK(BM_MixBuffer)->ArgNames({"taps", "headroom"})->ArgsProduct({{1, 3, 8}, {0, 1}});

}  // namespace

BENCHMARK_MAIN();
