/*
 * Drives AudioSource components through an AudioModule with a headless output, so no sound device
 * is needed. The tests compare three views of the same playback: the source's own state and time,
 * the calls the output recorded, and the module's log of started clips. Playback time advances
 * only when Frames steps the world by 0.1 at a time. Listener volume and pause are static and
 * outlive a test's World, so the fixture resets them before and after each test.
 */
#include <gtest/gtest.h>

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioModule.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"

namespace hv {
namespace {

class AudioTest : public ::testing::Test {
 protected:
  // The clip lengths fix the frame counts used below: at 0.1 a step, ding lasts 5 frames, hum 10
  // and pop 2.
  void SetUp() override {
    Assets::Get().AddClip({"audio_test/ding", 0.5f, {}});
    Assets::Get().AddClip({"audio_test/hum", 1.0f, {}});
    Assets::Get().AddClip({"audio_test/pop", 0.2f, {}});
    AudioListener::SetVolume(1);
    AudioListener::SetPause(false);
  }
  // Keeps a paused or quiet listener from leaking into tests that do not use this fixture, even
  // when an assertion ended the test early.
  void TearDown() override {
    AudioListener::SetVolume(1);
    AudioListener::SetPause(false);
  }
  // Turns playOnAwake off, so that nothing reaches the output or the start log until a test plays
  // the source itself. The object stays inactive until the settings are written.
  AudioSource* Source(const std::string& name, const std::string& clip, bool loop = false) {
    GameObject* go = world.CreateObject(name);
    go->SetActive(false);
    auto* s = go->AddComponent<AudioSource>();
    s->clip = Assets::Get().GetClip(clip);
    s->loop = loop;
    s->playOnAwake = false;
    go->SetActive(true);
    return s;
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) world.Step(0.1);
  }
  // Gives each recorded call as operation, source id and clip, separated by spaces. Master volume
  // calls are left out because they belong to the listener, not to a source.
  std::vector<std::string> Ops() {
    std::vector<std::string> out;
    for (const auto& c : audio.headless()->calls())
      if (c.op != "SetMasterVolume")
        out.push_back(c.op + " " + std::to_string(c.source) + " " + c.clip);
    return out;
  }

  World world;
  AudioModule audio{world};
};

TEST_F(AudioTest, PlayingEndsWhenTheClipHasPlayedOut) {
  auto* s = Source("Bell", "audio_test/ding");
  s->Play();
  EXPECT_TRUE(s->isPlaying());
  // Four steps reach 0.4 of the 0.5 clip; the fifth reaches its end, which also puts the time back
  // to 0.
  Frames(4);
  EXPECT_TRUE(s->isPlaying());
  EXPECT_NEAR(s->time(), 0.4f, 1e-5);
  Frames(1);
  EXPECT_FALSE(s->isPlaying());
  EXPECT_EQ(s->time(), 0);
}

TEST_F(AudioTest, LoopingSourceStaysPlayingAndWraps) {
  auto* s = Source("Tap", "audio_test/hum", true);
  s->Play();
  Frames(25);
  EXPECT_TRUE(s->isPlaying());
  // 25 steps make 2.5 s, which wraps twice on a clip of 1.0 and leaves 0.5.
  EXPECT_NEAR(s->time(), 0.5f, 1e-4);
}

TEST_F(AudioTest, SoundRunsInRealTimeWhileGameTimeIsPaused) {
  auto* s = Source("Bell", "audio_test/ding");
  world.time().timeScale = 0;
  s->Play();
  // Five steps of 0.1 play out the 0.5 clip although game time stands still.
  Frames(5);
  EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioTest, ListenerPauseHoldsEverySource) {
  auto* s = Source("Bell", "audio_test/ding");
  s->Play();
  Frames(2);
  AudioListener::SetPause(true);
  Frames(10);
  // A paused listener freezes the time but leaves the source playing, whereas the source's own
  // Pause makes isPlaying false. After the pause the clip goes on from 0.2, so it ends on the
  // third further step.
  EXPECT_TRUE(s->isPlaying());
  EXPECT_NEAR(s->time(), 0.2f, 1e-5);
  AudioListener::SetPause(false);
  Frames(2);
  EXPECT_TRUE(s->isPlaying());
  Frames(1);
  EXPECT_FALSE(s->isPlaying());
  // The output must hear of each change once, not once for each of the ten paused frames.
  std::vector<bool> pauses;
  for (const auto& c : audio.headless()->calls())
    if (c.op == "SetPaused") pauses.push_back(c.flag);
  EXPECT_EQ(pauses, (std::vector<bool>{true, false}));
}

TEST_F(AudioTest, PauseUnPauseAndStop) {
  auto* s = Source("Radio", "audio_test/hum");
  s->Play();
  Frames(3);
  s->Pause();
  EXPECT_FALSE(s->isPlaying());
  Frames(5);
  EXPECT_NEAR(s->time(), 0.3f, 1e-5);
  s->UnPause();
  EXPECT_TRUE(s->isPlaying());
  Frames(2);
  EXPECT_NEAR(s->time(), 0.5f, 1e-5);
  s->Stop();
  EXPECT_FALSE(s->isPlaying());
  EXPECT_EQ(s->time(), 0);
  int id = s->outputId();
  std::string n = std::to_string(id);
  // Only Play carries a clip name; the other calls have an empty one, hence the space at the end
  // of their text.
  EXPECT_EQ(Ops(), (std::vector<std::string>{"Play " + n + " audio_test/hum", "Pause " + n + " ",
                                             "Resume " + n + " ", "Stop " + n + " "}));
}

TEST_F(AudioTest, PlayRestartsAndOneShotsPlayOnTop) {
  auto* s = Source("Manager", "audio_test/hum");
  s->Play();
  Frames(5);
  s->PlayOneShot(Assets::Get().GetClip("audio_test/pop"));
  s->Play();  // a new play starts the clip over; the one-shot goes on
  EXPECT_EQ(s->time(), 0);
  Frames(1);
  // Stop ends the one-shot as well: pop has played only 0.1 of its 0.2 here, yet the source no
  // longer counts as playing.
  s->Stop();
  EXPECT_FALSE(s->isPlaying());

  auto* quiet = Source("Bird", "audio_test/hum");
  quiet->PlayOneShot(Assets::Get().GetClip("audio_test/pop"));
  EXPECT_TRUE(quiet->isPlaying());  // a one-shot alone counts as playing
  Frames(3);
  EXPECT_FALSE(quiet->isPlaying());
}

TEST_F(AudioTest, StartedClipsAreLoggedInOrder) {
  auto* a = Source("A", "audio_test/ding");
  auto* b = Source("B", "audio_test/hum");
  a->Play();
  Frames(1);
  b->PlayOneShot(Assets::Get().GetClip("audio_test/pop"));
  b->Play();
  // Returns the starts logged since the previous call, one-shots included, in the order they were
  // made. The log itself keeps them, so started() still holds all four at the end.
  auto first = audio.TakeNewSounds();
  ASSERT_EQ(first.size(), 3u);
  EXPECT_EQ(first[0].clip, "audio_test/ding");
  EXPECT_EQ(first[0].source, "A");
  EXPECT_EQ(first[1].clip, "audio_test/pop");
  EXPECT_TRUE(first[1].oneShot);
  EXPECT_EQ(first[2].clip, "audio_test/hum");
  EXPECT_TRUE(audio.TakeNewSounds().empty());
  a->Play();
  auto second = audio.TakeNewSounds();
  ASSERT_EQ(second.size(), 1u);
  EXPECT_EQ(second[0].clip, "audio_test/ding");
  EXPECT_EQ(audio.started().size(), 4u);
}

TEST_F(AudioTest, TheStartLogStaysBoundedAndKeepsTheNewest) {
  auto* a = Source("A", "audio_test/ding");
  auto* b = Source("B", "audio_test/pop");
  // More starts than the log's bound of 4096, so old entries have to be dropped before anyone has
  // taken them.
  for (int i = 0; i < 5000; ++i) a->Play();
  b->Play();
  EXPECT_LE(audio.started().size(), 4096u);
  auto sounds = audio.TakeNewSounds();
  ASSERT_FALSE(sounds.empty());
  EXPECT_EQ(sounds.back().source, "B");
  // After the trimming, the mark for what was already taken must still fit the shortened log: one
  // more start has to come back as exactly one sound.
  a->Play();
  sounds = audio.TakeNewSounds();
  ASSERT_EQ(sounds.size(), 1u);
  EXPECT_EQ(sounds[0].source, "A");
}

TEST_F(AudioTest, VolumeAndMuteReachTheOutput) {
  auto* s = Source("Tv", "audio_test/hum", true);
  s->volume = 0.5f;
  s->Play();
  Frames(1);
  s->mute = true;
  Frames(1);
  EXPECT_TRUE(s->isPlaying());  // muted sources play on silently
  s->mute = false;
  s->volume = 2;  // clamped
  Frames(1);
  AudioListener::SetVolume(0.25f);
  Frames(1);
  std::vector<std::pair<std::string, float>> got;
  for (const auto& c : audio.headless()->calls())
    if (c.op != "Stop") got.emplace_back(c.op, c.volume);
  // A source's volume is sent only when its effective value changes: 0.5 goes along with Play,
  // muting sends 0, and unmuting with a volume of 2 sends the clamped 1. The listener's volume
  // travels separately as the master volume and does not alter the source's own.
  std::vector<std::pair<std::string, float>> want = {{"Play", 0.5f},
                                                     {"SetMasterVolume", 1},
                                                     {"SetVolume", 0},
                                                     {"SetVolume", 1},
                                                     {"SetMasterVolume", 0.25f}};
  EXPECT_EQ(got, want);
}

TEST_F(AudioTest, InactiveSourcesDoNotPlayAndDeactivationStops) {
  auto* s = Source("Shower", "audio_test/hum", true);
  s->Play();
  s->gameObject()->SetActive(false);
  EXPECT_FALSE(s->isPlaying());
  // Playing an inactive source is refused with a log message, and the capture has to exist before
  // the call to see it.
  LogCapture log;
  s->Play();
  EXPECT_FALSE(s->isPlaying());
  EXPECT_TRUE(log.Contains("AudioSource on 'Shower': cannot play while inactive"));
}

TEST_F(AudioTest, PlayOnAwakeStartsWhenTheObjectWakes) {
  // Built by hand because Source turns playOnAwake off, while this test relies on its default.
  GameObject* go = world.CreateObject("Music");
  go->SetActive(false);
  auto* s = go->AddComponent<AudioSource>();
  s->clip = Assets::Get().GetClip("audio_test/hum");
  go->SetActive(true);
  EXPECT_TRUE(s->isPlaying());
  auto sounds = audio.TakeNewSounds();
  ASSERT_EQ(sounds.size(), 1u);
  EXPECT_EQ(sounds[0].source, "Music");
}

}  // namespace
}  // namespace hv
