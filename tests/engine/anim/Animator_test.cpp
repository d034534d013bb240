/*
 * Drives animation clips through simulated frames and checks the pose, the events and the state
 * that result. The first group plays clips with Animation, the second runs Animator's state
 * machine over four small states, and the third loads both from scene JSON through a whole Engine.
 * Most checks read the x that a straight-line clip writes, so elapsed clip time can be read off
 * the position. Objects in the first two groups are built inactive, filled in, then activated,
 * because activation is what starts playback. After that the world is stepped by a known time and
 * the numbers are compared.
 */
#include "engine/anim/Animator.h"

#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/anim/Animation.h"
#include "engine/anim/AnimationModule.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/scene/SceneManager.h"
#include "tests/support/TempAssets.h"
#include "tests/support/TestComponents.h"

namespace hv {
namespace {

using test::Everything;
using Calls = std::vector<std::string>;

// Goes through the real clip parser, so tests use the same JSON form as asset files. A parse error
// fails the test but does not stop it: the clip is still returned, and the text is printed to show
// which one was bad.
AnimationClipPtr ClipFrom(const std::string& text) {
  AnimationClip clip;
  LoadErrors err = ParseAnimationClip(json::parse(text), clip);
  EXPECT_EQ(err, "") << text;
  return std::make_shared<const AnimationClip>(std::move(clip));
}

// A clip of the given name, length and wrap mode that moves x from 0 to `to`.
AnimationClipPtr MoveClip(const std::string& name, float length, const char* wrap, float to) {
  // The name and wrap mode are pasted in unescaped, so they must not contain quotes or
  // backslashes. With keys at 0 and at the clip's end, x at time t is to * t / length: a 0.5 s
  // clip to 5 stands at 3 after 0.3 s.
  return ClipFrom(R"({"name": ")" + name + R"(", "length": )" + std::to_string(length) +
                  R"(, "wrapMode": ")" + wrap +
                  R"(", "tracks": [{"property": "position", "keys": [{"time": 0, "value": [0, 0]},
                  {"time": )" +
                  std::to_string(length) + R"(, "value": [)" + std::to_string(to) + R"(, 0]}]}]})");
}

// Owns a world with the animation module attached, so stepping the world also advances the
// players. Nothing wakes until a test calls SetActive(true).
class AnimTest : public ::testing::Test {
 protected:
  // An inactive object, so components can be filled in before they wake.
  GameObject* Make(const std::string& name) {
    GameObject* go = world.CreateObject(name);
    go->SetActive(false);
    return go;
  }
  // One frame is 0.1 s of game time at time scale 1, so Frames(3) moves a 1 s clip by 0.3 of its
  // length.
  void Frames(int n) {
    for (int i = 0; i < n; ++i) world.Step(0.1);
  }
  float X(GameObject* go) { return go->transform()->localPosition().x; }

  World world;
  // Must stay declared after world: it is constructed from it, and reverse destruction order takes
  // the module down first.
  AnimationModule module{world};
};

// ---------------------------------------------------------------- Animation

TEST_F(AnimTest, AnimationPlaysAutomaticallyAndAOnceClipEnds) {
  GameObject* go = Make("Door");
  auto* anim = go->AddComponent<Animation>();
  anim->clip = MoveClip("open", 0.5f, "Once", 5);
  go->SetActive(true);
  EXPECT_TRUE(anim->isPlaying());
  Frames(3);
  EXPECT_TRUE(anim->isPlaying());
  EXPECT_NEAR(X(go), 3, 1e-4);
  // Six frames make 0.6 s, past the 0.5 s clip. The Once clip must hold its last key, x = 5, and
  // neither overshoot to 6 nor return to 0.
  Frames(3);
  EXPECT_FALSE(anim->isPlaying());
  EXPECT_NEAR(X(go), 5, 1e-4);
}

TEST_F(AnimTest, AnimationWithoutPlayAutomaticallyWaitsForPlay) {
  GameObject* go = Make("Radio");
  auto* anim = go->AddComponent<Animation>();
  anim->clip = MoveClip("dance", 1, "Loop", 10);
  anim->playAutomatically = false;
  go->SetActive(true);
  Frames(2);
  EXPECT_FALSE(anim->isPlaying());
  EXPECT_EQ(X(go), 0);
  anim->Play();
  // 1.5 s into a 1 s loop is 0.5 s into the second pass, hence x = 5 below.
  Frames(15);  // loops keep playing
  EXPECT_TRUE(anim->isPlaying());
  EXPECT_NEAR(X(go), 5, 1e-3);
}

TEST_F(AnimTest, PlayByNameSwitchesClipsAndUnknownNamesAreLogged) {
  GameObject* go = Make("Dino");
  auto* anim = go->AddComponent<Animation>();
  anim->clip = MoveClip("walk", 1, "Loop", 1);
  anim->clips = {MoveClip("roar", 1, "Once", -4)};
  go->SetActive(true);
  Frames(2);
  // The switch starts the new clip from its beginning: five frames later roar is at 0.5 s, so x is
  // -4 * 0.5 = -2, whatever walk had reached.
  anim->Play("roar");
  EXPECT_TRUE(anim->IsPlaying("roar"));
  Frames(5);
  EXPECT_NEAR(X(go), -2, 1e-4);
  LogCapture log;
  // A failed Play must leave the running clip alone, which is why roar is checked again after the
  // message.
  anim->Play("sleep");
  EXPECT_TRUE(log.Contains("Animation on 'Dino': no clip 'sleep'"));
  EXPECT_TRUE(anim->IsPlaying("roar"));
}

TEST_F(AnimTest, StopKeepsThePoseAndPausedGameTimeFreezesPlay) {
  GameObject* go = Make("Fan");
  auto* anim = go->AddComponent<Animation>();
  anim->clip = MoveClip("spin", 1, "Loop", 10);
  go->SetActive(true);
  Frames(2);
  // With time scale 0 the five steps still run but add no clip time. Play then goes on from x = 2,
  // so the next single frame gives 3.
  world.time().timeScale = 0;
  Frames(5);
  EXPECT_NEAR(X(go), 2, 1e-4);
  world.time().timeScale = 1;
  Frames(1);
  EXPECT_NEAR(X(go), 3, 1e-4);
  anim->Stop();
  Frames(3);
  EXPECT_FALSE(anim->isPlaying());
  EXPECT_NEAR(X(go), 3, 1e-4);
}

TEST_F(AnimTest, AnEventThatRestartsItsClipEndsTheOldPass) {
  GameObject* go = Make("Bird");
  auto* probe = go->AddComponent<Everything>();
  auto* anim = go->AddComponent<Animation>();
  // The three events all lie inside the first 0.5 s step, so they fall due in one advance and must
  // be handled in time order, with the restart at 0.4 taking effect before 0.45 is looked at.
  anim->clip = ClipFrom(R"({"name": "hop", "length": 1, "events": [{"time": 0.2, "op": "Poke"},
      {"time": 0.4, "op": "Play"}, {"time": 0.45, "op": "Add", "arg": 1}]})");
  go->SetActive(true);
  // Raises the cap on a single step so that the 0.5 s below arrives whole.
  world.time().maximumDeltaTime = 1;
  world.Step(0.5);
  EXPECT_EQ(probe->calls, Calls{"Poke"});  // Add at 0.45 belonged to the pass Play ended
  // The 0.1 s left of the step after the restart is not carried into the new pass; it begins at
  // exactly 0.
  EXPECT_NEAR(anim->playTime(), 0, 1e-9);
  // The new pass goes from 0 to 0.3, crossing Poke at 0.2 but not Play at 0.4, so exactly one more
  // call is noted.
  world.Step(0.3);
  EXPECT_EQ(probe->calls, (Calls{"Poke", "Poke"}));
}

// Notes the animated x where game code would read it.
class PoseWatcher : public Component {
 public:
  std::vector<float> inUpdate, inLateUpdate;
  void Update() override { inUpdate.push_back(transform()->localPosition().x); }
  void LateUpdate() override { inLateUpdate.push_back(transform()->localPosition().x); }
};

TEST_F(AnimTest, AnimationAdvancesAfterUpdateAndBeforeLateUpdate) {
  GameObject* go = Make("Kite");
  auto* anim = go->AddComponent<Animation>();
  anim->clip = MoveClip("fly", 1, "Loop", 10);
  auto* watcher = go->AddComponent<PoseWatcher>();
  go->SetActive(true);
  Frames(2);
  ASSERT_EQ(watcher->inUpdate.size(), 2u);
  // In the second frame Update still sees the pose from the first frame, x = 1, while LateUpdate
  // already sees this frame's, x = 2. Code that corrects an animated pose therefore belongs in
  // LateUpdate.
  EXPECT_NEAR(watcher->inUpdate[1], 1, 1e-4);
  EXPECT_NEAR(watcher->inLateUpdate[1], 2, 1e-4);
}

TEST_F(AnimTest, InactiveObjectsDoNotAdvance) {
  GameObject* go = Make("Swing");
  auto* anim = go->AddComponent<Animation>();
  anim->clip = MoveClip("swing", 1, "Loop", 10);
  go->SetActive(true);
  Frames(2);
  go->SetActive(false);
  Frames(3);
  EXPECT_NEAR(X(go), 2, 1e-4);
  // Deactivating takes the player out of the module's list altogether, beyond merely skipping it.
  EXPECT_EQ(module.PlayerCount(), 0u);
}

// ---------------------------------------------------------------- Animator

class AnimatorTest : public AnimTest {
 protected:
  // Each state is a name, a clip and a speed. The clips end at different x values so that the
  // position tells which one is playing. The object stays inactive here, leaving each test free to
  // add transitions before it wakes.
  void SetUp() override {
    go = Make("Snowman");
    animator = go->AddComponent<Animator>();
    animator->states = {{"Idle", MoveClip("idle", 1, "Loop", 1), 1},
                        {"Pose1", MoveClip("pose1", 1, "Loop", 10), 1},
                        {"Pose2", MoveClip("pose2", 1, "Loop", 20), 2},
                        {"Wave", MoveClip("wave", 0.3f, "Once", -3), 1}};
    animator->parameters = {{"State", 0}};
    animator->defaultState = "Idle";
  }
  // Builds a transition with a single condition on the State parameter and no exit time. A from of
  // "*" matches whatever state is current.
  AnimatorTransition When(std::string from, std::string to, ConditionMode mode, int value) {
    AnimatorTransition t;
    t.from = std::move(from);
    t.to = std::move(to);
    t.conditions = {{"State", mode, value}};
    return t;
  }

  GameObject* go = nullptr;
  Animator* animator = nullptr;
};

TEST_F(AnimatorTest, TransitionsFollowParameterChanges) {
  animator->transitions = {When("Idle", "Pose1", ConditionMode::Equals, 1),
                           When("Pose1", "Pose2", ConditionMode::Greater, 1),
                           When("Pose2", "Idle", ConditionMode::Less, 0),
                           When("*", "Wave", ConditionMode::Equals, 9),
                           When("Wave", "Idle", ConditionMode::NotEquals, 9)};
  go->SetActive(true);
  struct Step {
    int value;
    const char* state;
  };
  // The steps run in order on one animator, so each row depends on the state left by the row
  // before. The repeated 1 checks that Greater 1 is strict, and the repeated 9 that Wave stays
  // while NotEquals 9 is not met. The last 2 leaves Wave for Idle and then matches nothing there.
  const Step steps[] = {
      {0, "Idle"},  {1, "Pose1"}, {1, "Pose1"}, {5, "Pose2"}, {1, "Pose2"},  // Less 0 not met
      {-1, "Idle"}, {9, "Wave"},  {9, "Wave"},  {2, "Idle"},
  };
  for (const auto& s : steps) {
    animator->SetInteger("State", s.value);
    Frames(1);
    EXPECT_EQ(animator->currentState(), s.state) << "State = " << s.value;
    // Taking a transition does not use up the parameter; it keeps its value until someone sets it
    // again.
    EXPECT_EQ(animator->GetInteger("State"), s.value);
  }
}

TEST_F(AnimatorTest, StatesPlayAtTheirSpeedFromTheirFirstFrame) {
  // State stays 2 after the switch, so this condition holds in every later frame. If it re-entered
  // Pose2 each time, x would stay at 0 and never reach 8 or 16.
  animator->transitions = {When("*", "Pose2", ConditionMode::Equals, 2)};
  go->SetActive(true);
  Frames(3);
  animator->SetInteger("State", 2);
  Frames(1);
  EXPECT_EQ(animator->currentState(), "Pose2");
  EXPECT_NEAR(X(go), 0, 1e-4);  // entered this frame: first frame shown
  Frames(2);
  EXPECT_NEAR(X(go), 8, 1e-3);  // 0.2 s at speed 2 of a 1 s clip to 20
  Frames(2);                    // the any-state transition does not restart the state it is in
  EXPECT_NEAR(X(go), 16, 1e-3);
}

TEST_F(AnimatorTest, ExitTimeWaitsForTheClipToPlayOut) {
  AnimatorTransition back;
  back.from = "Wave";
  back.to = "Idle";
  back.hasExitTime = true;
  // Exit time counts clip lengths, not seconds. Wave lasts 0.3 s, so two frames (0.2 s) are about
  // 0.67 and too early, while four frames (0.4 s) are past 1. With no conditions, the exit time
  // alone decides.
  back.exitTime = 1;
  animator->transitions = {back};
  go->SetActive(true);
  animator->Play("Wave");
  Frames(2);
  EXPECT_EQ(animator->currentState(), "Wave");
  EXPECT_TRUE(animator->isPlaying());
  Frames(2);
  EXPECT_EQ(animator->currentState(), "Idle");
}

TEST_F(AnimatorTest, OnceStateEndsPlayingWithoutATransition) {
  go->SetActive(true);
  animator->Play("Wave");
  Frames(4);
  // The end of the clip does not change the state: Wave stays current with its last key held at x
  // = -3, and only isPlaying turns false.
  EXPECT_EQ(animator->currentState(), "Wave");
  EXPECT_FALSE(animator->isPlaying());
  EXPECT_NEAR(X(go), -3, 1e-4);
}

TEST_F(AnimatorTest, RebindRestoresPoseParametersAndDefaultState) {
  // Set before waking to differ from every clip's first frame, so the zero position expected after
  // Rebind must come from Idle being applied, not from this value being left in place.
  go->transform()->SetLocalPosition({7, 1, 0});
  animator->transitions = {When("Idle", "Pose1", ConditionMode::Equals, 1)};
  go->SetActive(true);
  animator->SetInteger("State", 1);
  Frames(4);
  ASSERT_EQ(animator->currentState(), "Pose1");
  // Rebind has to work on a disabled animator too: it writes the pose and resets the state at
  // once, without waiting for a frame.
  animator->SetEnabled(false);
  animator->Rebind();
  EXPECT_EQ(animator->GetInteger("State"), 0);
  EXPECT_EQ(animator->currentState(), "Idle");
  EXPECT_EQ(go->transform()->localPosition(), Vector3(0, 0, 0));  // Idle's first frame
  animator->SetEnabled(true);
  // State is back at 0, so the transition to Pose1 stays shut. Had the 1 survived, this frame
  // would have entered Pose1 instead of moving Idle by 0.1 s.
  Frames(1);
  EXPECT_EQ(animator->currentState(), "Idle");
  EXPECT_NEAR(X(go), 0.1f, 1e-4);
}

TEST_F(AnimatorTest, RebindBringsBackValuesOnlyTheClipsChanged) {
  GameObject* lid = world.CreateObject("Lid", go->transform());
  lid->transform()->SetLocalPosition({0, 3, 0});
  // The track's path names a child of the animator's object. No other state touches Lid, so
  // nothing but a remembered original value can bring it back.
  animator->states.push_back({"Open",
                              ClipFrom(R"({"tracks": [{"path": "Lid", "property": "position",
                            "keys": [{"time": 0, "value": [0, 9]}]}]})"),
                              1});
  go->SetActive(true);
  // Play shows the first key immediately; no step is run before the check.
  animator->Play("Open");
  EXPECT_EQ(lid->transform()->localPosition(), Vector3(0, 9, 0));
  // Idle has no track for Lid, so applying its first frame would leave y at 9. Rebind must put
  // back the 3 held before the clip wrote.
  animator->Rebind();
  EXPECT_EQ(lid->transform()->localPosition(), Vector3(0, 3, 0));
}

TEST_F(AnimatorTest, DisablingKeepsParametersAndRestartsTheDefaultState) {
  animator->transitions = {When("Idle", "Pose1", ConditionMode::Equals, 1)};
  go->SetActive(true);
  animator->SetInteger("State", 1);
  Frames(3);
  animator->SetEnabled(false);
  EXPECT_FALSE(animator->isPlaying());
  float x = X(go);
  Frames(3);
  EXPECT_EQ(X(go), x);
  // Enabling starts over in Idle, but State is still 1, so the very next frame moves on to Pose1
  // again.
  animator->SetEnabled(true);
  EXPECT_EQ(animator->currentState(), "Idle");
  EXPECT_EQ(animator->GetInteger("State"), 1);
  Frames(1);
  EXPECT_EQ(animator->currentState(), "Pose1");

  animator->keepStateOnDisable = true;
  // Carries Pose1 to about 0.2 of its length, so that a restart would show as a different
  // normalizedTime.
  Frames(2);
  double t = animator->normalizedTime();
  animator->SetEnabled(false);
  animator->SetEnabled(true);
  EXPECT_EQ(animator->currentState(), "Pose1");
  EXPECT_DOUBLE_EQ(animator->normalizedTime(), t);
}

TEST_F(AnimatorTest, UnknownNamesAreLoggedAndIgnored) {
  go->SetActive(true);
  LogCapture log;
  // Setting an undeclared parameter does not create it: reading it back gives 0, not 3.
  animator->SetInteger("Mood", 3);
  EXPECT_EQ(animator->GetInteger("Mood"), 0);
  animator->Play("Dance");
  EXPECT_EQ(animator->currentState(), "Idle");
  EXPECT_TRUE(log.Contains("Animator on 'Snowman': no parameter 'Mood'"));
  EXPECT_TRUE(log.Contains("Animator on 'Snowman': no state 'Dance'"));
}

TEST_F(AnimatorTest, ParametersSetBeforeTheAnimatorWakesAreKept) {
  animator->SetInteger("State", 4);
  EXPECT_EQ(animator->GetInteger("State"), 4);
  // Waking must not lay the declared default over a value that was already set.
  go->SetActive(true);
  EXPECT_EQ(animator->GetInteger("State"), 4);
  animator->Rebind();
  EXPECT_EQ(animator->GetInteger("State"), 0);  // the declared default, untouched
}

// ---------------------------------------------------------------- scene data

class AnimSceneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The JSON gives no name, so scenes refer to this clip by its file name, blink. Eyes are off
    // for the first 0.6 s of each pass and on for the rest.
    assets.Write("anim/blink.json", R"({"length": 1, "wrapMode": "Loop", "tracks": [
        {"path": "Eyes", "property": "active", "keys": [{"time": 0, "value": false},
                                                         {"time": 0.6, "value": true}]}]})");
    Engine::Options o;
    o.assetSource = assets.dir();
    engine = std::make_unique<Engine>(o);
  }
  // Wraps the given component list in a scene with one object, Face, and its child Eyes, then
  // loads it and returns the errors. Each call overwrites the same file, so a test can load many
  // cases in turn.
  LoadErrors Load(const std::string& components) {
    auto file = assets.Write("scenes/case.json",
                             R"({"objects": [{"name": "Face", "components": [)" + components +
                                 R"(], "children": [{"name": "Eyes"}]}]})");
    return engine->scenes().LoadNow(file.string());
  }
  // Looks for part of a message in any of the errors, so a case passes even if other errors are
  // reported beside it.
  static bool Has(const LoadErrors& errors, const std::string& text) {
    for (const auto& e : errors)
      if (e.find(text) != std::string::npos) return true;
    return false;
  }

  // Declared before engine so that the asset directory object outlives the engine that reads from
  // it.
  test::TempAssets assets;
  std::unique_ptr<Engine> engine;
};

TEST_F(AnimSceneTest, LoadsClipsByNameAndInline) {
  // Go is 2 from the start, so the Greater 1 condition is met at once and the exit time of 2 is
  // what holds Blink. Giving exitTime in the data is enough to turn the exit time on.
  auto errors = Load(R"({"type": "Everything"},
      {"type": "Animator", "defaultState": "Blink", "parameters": [{"name": "Go", "value": 2}],
       "states": [{"name": "Blink", "clip": "blink"},
                  {"name": "Nod", "clip": {"name": "nod", "length": 0.5,
                    "events": [{"time": 0.25, "op": "Poke"}]}, "speed": 2}],
       "transitions": [{"from": "Blink", "to": "Nod", "exitTime": 2,
                        "conditions": [{"parameter": "Go", "mode": "Greater", "value": 1}]}]})");
  ASSERT_TRUE(errors.empty()) << errors.front();
  GameObject* face = engine->world().Find("Face");
  ASSERT_TRUE(face);
  auto* animator = face->GetComponent<Animator>();
  ASSERT_TRUE(animator);
  EXPECT_EQ(animator->currentState(), "Blink");
  EXPECT_EQ(animator->GetInteger("Go"), 2);
  EXPECT_TRUE(animator->states[0].clip->fromLibrary);
  EXPECT_EQ(animator->states[1].clip->name, "nod");
  GameObject* eyes = engine->world().FindByPath("Face/Eyes", face->sceneId());
  ASSERT_TRUE(eyes);
  // The first key is applied by loading itself; no frame has run yet.
  EXPECT_FALSE(eyes->activeSelf());
  // 45 frames are 0.75 s, past the key at 0.6 s that switches Eyes on.
  for (int i = 0; i < 45; ++i) engine->Frame(1.0 / 60);
  EXPECT_TRUE(eyes->activeSelf());
  for (int i = 0; i < 90; ++i) engine->Frame(1.0 / 60);
  EXPECT_EQ(animator->currentState(), "Nod");  // after two passes of Blink
  // By now Nod has run about 0.4 s at speed 2, or 0.8 s of clip time. A looping clip would have
  // fired its event at 0.25 and again at 0.75, so the single Poke also shows that a clip with no
  // wrapMode plays once.
  for (int i = 0; i < 10; ++i) engine->Frame(1.0 / 60);
  EXPECT_EQ(face->GetComponent<Everything>()->calls, Calls{"Poke"});
}

TEST_F(AnimSceneTest, RejectsBadAnimatorData) {
  struct Case {
    const char* components;
    const char* error;
  };
  // Where a message begins with a path, it names the component, the field and the index counted
  // from 0, so the second state is states[1]. An event's operation is checked against the
  // components of the object that carries the clip.
  const Case cases[] = {
      {R"({"type": "Animator", "states": [{"name": "A", "clip": "blink"}, {"name": "B"}]})",
       "Animator.states[1].clip: state 'B' has no clip"},
      {R"({"type": "Animator", "states": [{"name": "A", "clip": "wink"}]})",
       "unknown animation clip 'wink'"},
      {R"({"type": "Animator", "states": [{"name": "A", "clip": {"events": [{"time": 0, "op": "End"}]}}]})",
       "Animator.states[0].clip: events[0]: no component of 'Face' has an operation 'End'"},
      {R"({"type": "Animator", "defaultState": "Z", "states": [{"name": "A", "clip": "blink"}]})",
       "Animator.defaultState: no state 'Z'"},
      {R"({"type": "Animator", "states": [{"name": "A", "clip": "blink"}],
           "transitions": [{"from": "A", "to": "Q", "exitTime": 1}]})",
       "Animator.transitions[0].to: no state 'Q'"},
      {R"({"type": "Animator", "states": [{"name": "A", "clip": "blink"}],
           "transitions": [{"from": "*", "to": "A"}]})",
       "Animator.transitions[0]: needs a condition or an exit time"},
      {R"({"type": "Animator", "states": [{"name": "A", "clip": "blink"}],
           "transitions": [{"from": "*", "to": "A",
                            "conditions": [{"parameter": "P", "mode": "Above", "value": 1}]}]})",
       "unknown ConditionMode 'Above'"},
      {R"({"type": "Animator", "states": [{"name": "A", "clip": "blink"}],
           "transitions": [{"from": "*", "to": "A", "conditions": [{"parameter": "P", "value": 1}]}]})",
       "Animator.transitions[0].conditions[0].parameter: no parameter 'P'"},
      {R"({"type": "Animation", "clip": {"events": [{"time": 0, "op": "Jump"}]}})",
       "Animation.clip: events[0]: no component of 'Face' has an operation 'Jump'"},
  };
  for (const auto& c : cases) {
    auto errors = Load(c.components);
    EXPECT_TRUE(Has(errors, c.error))
        << c.components << "\n got: " << (errors.empty() ? "no error" : errors.front());
  }
}

// A scene the scene-loader fuzzer found: a looping clip 1e-30 s long counted its passes past what
// an integer holds. Loaded the game's way, its event (Stop) reaches the object in the first frame.
TEST(AnimFuzzFinding, AClipShorterThanAFrameStillFiresItsEvent) {
  Engine::Options options;
  Engine engine(options);
  LoadErrors errors = engine.scenes().LoadNow(
      HV_TEST_DIR "/../fuzz/corpus/scene_loader/looping-clip-shorter-than-a-frame.json");
  ASSERT_TRUE(errors.ok()) << errors.front();
  GameObject* chime = engine.world().Find("Chime");
  ASSERT_TRUE(chime);
  // Checked first, because the final checks would also pass for a chime that never started.
  ASSERT_TRUE(chime->GetComponent<AudioSource>()->isPlaying());
  for (int i = 0; i < 3; ++i) engine.Frame(1.0 / 60);
  // One Stop event reaches both components that have such an operation: the Animation playing the
  // clip and the AudioSource beside it.
  EXPECT_FALSE(chime->GetComponent<Animation>()->isPlaying());
  EXPECT_FALSE(chime->GetComponent<AudioSource>()->isPlaying());
}

}  // namespace
}  // namespace hv
