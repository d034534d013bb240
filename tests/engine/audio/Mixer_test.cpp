/*
 * Renders sounds through Mixer into memory and measures the samples, so levels, ducking and voice
 * lifetimes are checked without a sound device. Tone and Noise make the clips, Render pulls a
 * number of frames, and Rms or the mixer's own meters judge the result. Time passes only as frames
 * are rendered, so a voice ends or loops during Render, not between calls. The last tests read
 * small WAV files back through LoadWav and follow group muting from AudioModule down to the
 * recorded output calls.
 */
#include "engine/audio/Mixer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>

#include "engine/audio/AudioModule.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/MixingOutput.h"

namespace hv {
namespace {

// Rendering kRate frames is one second of sound, so kRate / 20 is 0.05 s.
constexpr int kRate = 44100;

// A mono clip whose loudest sample sits at `peak`, like the game's finished sounds.
PcmPtr Tone(float hz, float seconds, float peak, int rate = kRate) {
  auto p = std::make_shared<Pcm>();
  p->rate = rate;
  p->samples.resize(static_cast<size_t>(seconds * rate));
  for (size_t i = 0; i < p->samples.size(); ++i)
    p->samples[i] = peak * std::sin(2 * 3.14159265f * hz * static_cast<float>(i) / rate);
  return p;
}

// The seed fixes the samples: equal seeds give identical loops that add up peak on peak, different
// seeds give independent ones. The rate is left at Pcm's default, which has to match kRate for the
// length to be right.
PcmPtr Noise(float seconds, float peak, unsigned seed) {
  auto p = std::make_shared<Pcm>();
  p->samples.resize(static_cast<size_t>(seconds * kRate));
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> d(-peak, peak);
  for (float& s : p->samples) s = d(rng);
  return p;
}

// The range is in frames, while out holds two samples per frame, hence the factor 2. It must not
// be empty, or the division is by zero.
float Rms(const std::vector<float>& out, size_t from, size_t to) {
  double sum = 0;
  for (size_t i = 2 * from; i < 2 * to; ++i) sum += static_cast<double>(out[i]) * out[i];
  return static_cast<float>(std::sqrt(sum / static_cast<double>(2 * (to - from))));
}

std::vector<float> Render(Mixer& m, size_t frames) {
  std::vector<float> out(2 * frames);
  m.Render(out.data(), frames);
  return out;
}

// ------------------------------------------------------------------ headroom

struct BusyScene {
  const char* name;
  int loops;      // looping sounds at full level
  bool sameLoop;  // copies of one loop started together (three taps of one washroom)
  float music;    // background music volume, 0 = none
  int effects;    // taps' clicks on top, all at once
};

// GoogleTest finds this by argument lookup and prints the scene's name in place of the struct's
// raw bytes.
void PrintTo(const BusyScene& c, std::ostream* os) {
  *os << c.name;
}

class MixerHeadroom : public ::testing::TestWithParam<BusyScene> {};

TEST_P(MixerHeadroom, NothingClipsWhateverPlays) {
  const BusyScene& c = GetParam();
  for (bool headroom : {false, true}) {
    Mixer m(kRate, {headroom});
    PcmPtr shared = Noise(1, 0.89f, 7);
    // Source ids are kept apart (loops from 1, music 50, effects from 60), since a second Play on
    // the same id would replace the first and make the scene quieter than meant.
    for (int i = 0; i < c.loops; ++i)
      m.Play(i + 1, c.sameLoop ? shared : Noise(1, 0.89f, 100 + static_cast<unsigned>(i)), 1, true,
             MixBus::Loops);
    if (c.music > 0) m.Play(50, Tone(220, 1, 0.89f), c.music, true, MixBus::Music);
    for (int i = 0; i < c.effects; ++i)
      m.PlayOneShot(60 + i, Tone(1400.0f + 100.0f * static_cast<float>(i), 0.05f, 0.63f), 1,
                    MixBus::Effects);
    Render(m, kRate);
    if (headroom) {
      EXPECT_EQ(m.stats().clipped, 0u) << c.name;
      EXPECT_LE(m.stats().peak, Mixer::kCeiling + 1e-4f) << c.name;
    } else {
      // The same sounds summed plainly do clip: what the headroom is for.
      EXPECT_GT(m.stats().clipped, 0u) << c.name;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Scenes, MixerHeadroom,
    ::testing::Values(BusyScene{"two loops and music", 2, false, 0.35f, 0},
                      BusyScene{"three copies of one tap", 3, true, 0.35f, 1},
                      BusyScene{"eight loops", 8, false, 0, 0},
                      BusyScene{"eight loops, music and a click", 8, false, 1, 1},
                      BusyScene{"five taps at once over two loops", 2, false, 0.35f, 5}),
    [](const auto& info) {
      // GoogleTest accepts only letters, digits and underscores here, and names must differ.
      // "eight loops" becomes "eight_loops".
      std::string n = info.param.name;
      for (char& ch : n)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return n;
    });

TEST(Mixer, AClickStandsOutOverMusicAndLoopsAndTheBedComesBack) {
  Mixer m;
  m.Play(1, Noise(2, 0.89f, 1), 1, true, MixBus::Loops);
  m.Play(2, Noise(2, 0.89f, 2), 1, true, MixBus::Loops);
  m.Play(3, Tone(220, 2, 0.89f), 0.35f, true, MixBus::Music);
  auto before = Render(m, kRate / 2);
  // Measured over the second quarter second, so the level at the start of playback does not count.
  const float bed = Rms(before, kRate / 4, kRate / 2);

  // Clears what the bed alone has metered, so the readings below cover just the 0.05 s in which
  // the click sounds.
  m.ResetMeters();
  m.PlayOneShot(9, Tone(1400, 0.05f, 0.63f), 1, MixBus::Effects);
  Render(m, kRate / 20);
  const float effect = m.RmsWhileEffects(MixBus::Effects);
  const float under =
      std::hypot(m.RmsWhileEffects(MixBus::Music), m.RmsWhileEffects(MixBus::Loops));
  EXPECT_GT(20 * std::log10(effect / under), 6.0f);

  // Once the click is over the bed returns to its own level.
  auto after = Render(m, kRate * 2);
  // Only the last half second of the two is measured, which gives the ducking time to let go.
  EXPECT_NEAR(Rms(after, kRate * 3 / 2, kRate * 2), bed, bed * 0.1f);
}

TEST(Mixer, ALoneLoopKeepsItsLevel) {
  // One loop and no effect: the headroom costs only the bus gain, no ducking or limiting.
  Mixer m;
  m.Play(1, Tone(440, 1, 0.8f), 1, true, MixBus::Loops);
  auto out = Render(m, kRate / 2);
  // A sine's RMS is its peak over the square root of 2, so 0.8 gives about 0.566 before the bus
  // gain.
  EXPECT_NEAR(Rms(out, kRate / 4, kRate / 2), 0.8f / std::sqrt(2.0f) * Mixer::kLoopsGain, 0.01f);
}

// ------------------------------------------------------------------ voices

TEST(Mixer, VoicesPlayStopPauseAndReplaceAsTheirSourcesSay) {
  Mixer m;
  PcmPtr shortClip = Tone(440, 0.1f, 0.5f);
  m.Play(1, shortClip, 1, false, MixBus::Effects);
  m.Play(2, Tone(300, 0.1f, 0.5f), 1, true, MixBus::Loops);
  // Shares source 2 with the loop: a one-shot is added beside what its source already plays, which
  // makes three voices.
  m.PlayOneShot(2, Tone(600, 1, 0.5f), 1, MixBus::Effects);
  EXPECT_EQ(m.voices(), 3u);
  Render(m, kRate / 5);  // 0.2 s: the short clip is over, the loop goes round
  EXPECT_EQ(m.voices(), 2u);

  m.Play(2, Tone(300, 0.1f, 0.5f), 1, true, MixBus::Loops);  // replaces the loop, not the one-shot
  EXPECT_EQ(m.voices(), 2u);
  m.Stop(2);  // the source's one-shots go with it
  EXPECT_EQ(m.voices(), 0u);

  m.Play(3, Tone(440, 0.5f, 0.5f), 1, false, MixBus::Effects);
  m.Pause(3);
  // Renders 1 s, twice the clip's length. If the position moved during the pause, the voice would
  // be over and the resumed part silent.
  auto held = Render(m, kRate);
  EXPECT_EQ(Rms(held, 0, kRate), 0.0f);
  EXPECT_EQ(m.voices(), 1u);  // a paused voice waits
  m.Resume(3);
  auto resumed = Render(m, kRate / 10);
  EXPECT_GT(Rms(resumed, 0, kRate / 10), 0.1f);
}

TEST(Mixer, MasterVolumeAndPauseSilenceEverything) {
  Mixer m;
  m.Play(1, Tone(440, 1, 0.8f), 1, true, MixBus::Loops);
  m.SetMasterVolume(0);
  // Exactly zero from the first frame: a fade down from the old volume would fail here.
  EXPECT_EQ(Rms(Render(m, 1000), 0, 1000), 0.0f);
  m.SetMasterVolume(1);
  m.SetPaused(true);
  EXPECT_EQ(Rms(Render(m, 1000), 0, 1000), 0.0f);
  m.SetPaused(false);
  EXPECT_GT(Rms(Render(m, 1000), 0, 1000), 0.1f);
}

TEST(Mixer, AClipAtHalfTheRateLastsAsLongInSeconds) {
  Mixer m;
  m.Play(1, Tone(440, 0.1f, 0.5f, kRate / 2), 1, false, MixBus::Effects);
  // 0.1 s at half the rate is 2205 samples but has to fill 4410 output frames. At 4400 the voice
  // is still there, at 4420 it is gone; played without conversion it would end at 2205.
  Render(m, kRate / 10 - 10);
  EXPECT_EQ(m.voices(), 1u);
  Render(m, 20);
  EXPECT_EQ(m.voices(), 0u);
}

// ------------------------------------------------------------------ files and groups

void WriteWav(const std::filesystem::path& file, int channels, int bits, int rate,
              const std::vector<int16_t>& samples) {
  // Writes a plain 44-byte header followed by the samples. The integers go out in the machine's
  // own byte order, so this needs a little-endian host. Samples are stored as 16 bits whatever the
  // bits argument says; that only changes the header.
  std::ofstream out(file, std::ios::binary);
  auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
  const uint32_t bytes = static_cast<uint32_t>(samples.size() * 2);
  out.write("RIFF", 4);
  // The RIFF size leaves out its own first 8 bytes: 4 for WAVE, 24 for the fmt chunk and 8 for the
  // data header make 36.
  u32(36 + bytes);
  out.write("WAVEfmt ", 8);
  u32(16);
  // Format tag 1 is uncompressed PCM.
  u16(1);
  u16(static_cast<uint16_t>(channels));
  u32(static_cast<uint32_t>(rate));
  u32(static_cast<uint32_t>(rate * channels * bits / 8));
  u16(static_cast<uint16_t>(channels * bits / 8));
  u16(static_cast<uint16_t>(bits));
  out.write("data", 4);
  u32(bytes);
  out.write(reinterpret_cast<const char*>(samples.data()), bytes);
}

TEST(LoadWav, ReadsSixteenBitFilesAndRefusesOthers) {
  auto dir = std::filesystem::temp_directory_path() / "hv_mixer_test";
  std::filesystem::create_directories(dir);
  // Samples are scaled by 1/32768, so 16384 reads as 0.5 and -32768 as exactly -1. Four stereo
  // samples make two frames.
  WriteWav(dir / "mono.wav", 1, 16, 22050, {0, 16384, -32768, 32767});
  WriteWav(dir / "stereo.wav", 2, 16, 44100, {100, -100, 200, -200});
  WriteWav(dir / "eight.wav", 1, 8, 22050, {0, 0});
  std::ofstream(dir / "text.wav") << "not a sound";

  PcmPtr mono = LoadWav(dir / "mono.wav");
  ASSERT_TRUE(mono);
  EXPECT_EQ(mono->rate, 22050);
  EXPECT_EQ(mono->frames(), 4u);
  EXPECT_FLOAT_EQ(mono->samples[1], 0.5f);
  EXPECT_FLOAT_EQ(mono->samples[2], -1.0f);
  PcmPtr stereo = LoadWav(dir / "stereo.wav");
  ASSERT_TRUE(stereo);
  EXPECT_EQ(stereo->channels, 2);
  EXPECT_EQ(stereo->frames(), 2u);

  for (const char* bad : {"eight.wav", "text.wav", "missing.wav"}) {
    std::string error;
    EXPECT_FALSE(LoadWav(dir / bad, &error)) << bad;
    // The message must name the file, for a missing one as well as for an unsupported one.
    EXPECT_NE(error.find(bad), std::string::npos) << error;
  }
  std::filesystem::remove_all(dir);
}

TEST(AudioGroups, ASwitchedOffGroupPlaysOnSilentlyAndComesBackWhereItIs) {
  World world;
  AudioModule audio{world};
  // Assets is shared by the whole process, so the names carry a prefix to keep clear of other
  // tests. At 10 s neither clip can end during the two steps.
  Assets::Get().AddClip({"mixer_test/music", 10.0f, {}});
  Assets::Get().AddClip({"mixer_test/tap", 10.0f, {}});
  auto make = [&](const char* name, const char* clip, AudioGroup group) {
    GameObject* go = world.CreateObject(name);
    go->SetActive(false);
    auto* s = go->AddComponent<AudioSource>();
    s->clip = Assets::Get().GetClip(clip);
    s->group = group;
    // Set while the object is inactive, so that the explicit Play below is what starts the sound.
    s->playOnAwake = false;
    go->SetActive(true);
    s->Play();
    return s;
  };
  AudioSource* music = make("Music", "mixer_test/music", AudioGroup::Music);
  AudioSource* tap = make("Tap", "mixer_test/tap", AudioGroup::Sounds);
  // Replays the recorded output calls and keeps the latest volume sent for this source. Play
  // counts too, as it carries the starting volume; -1 means nothing was sent.
  auto lastVolume = [&](AudioSource* s) {
    float v = -1;
    for (const auto& c : audio.headless()->calls())
      if (c.source == s->outputId() && (c.op == "SetVolume" || c.op == "Play")) v = c.volume;
    return v;
  };

  audio.SetGroupMuted(AudioGroup::Sounds, true);
  world.Step(0.1);
  EXPECT_EQ(tap->effectiveVolume(), 0.0f);
  EXPECT_EQ(lastVolume(tap), 0.0f);
  EXPECT_TRUE(tap->isPlaying());
  EXPECT_EQ(lastVolume(music), 1.0f);

  audio.SetGroupMuted(AudioGroup::Sounds, false);
  audio.SetGroupMuted(AudioGroup::Music, true);
  world.Step(0.1);
  EXPECT_EQ(lastVolume(tap), 1.0f);
  EXPECT_EQ(lastVolume(music), 0.0f);
  // Two steps of 0.1 s, the first of them muted, give 0.2 s: muting silences the source but its
  // position keeps moving.
  EXPECT_NEAR(tap->time(), 0.2f, 1e-4);
}

}  // namespace
}  // namespace hv
