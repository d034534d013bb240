/*
 * Checks animation clips from their JSON text to their effect on scene objects. Clip text goes
 * through ClipFrom, which parses it and expects no error; the result is then either sampled
 * straight onto an object tree at a chosen time, or played through a ClipPlayback in frame steps.
 * Sampling tests read transforms, colour, sprite and active state back from the tree, while event
 * tests compare the calls recorded by a probe component on the played object. Sprites live in the
 * shared Assets registry, so a test has to register the names its clip uses before parsing it.
 */
#include "engine/anim/AnimationClip.h"

#include <gtest/gtest.h>

#include "engine/anim/AnimationModule.h"
#include "engine/core/Log.h"
#include "engine/render/SpriteRenderer.h"
#include "tests/support/TestComponents.h"

namespace hv {
namespace {

using test::Everything;

// The parser refuses a sprite key whose name is not registered, so this has to run before ClipFrom
// on any clip with a sprite track.
void AddTestSprite(const std::string& name) {
  Sprite s;
  s.name = name;
  s.width = s.height = 10;
  Assets::Get().AddSprite(s);
}

// A parse error is recorded with EXPECT, which does not stop the test: the caller still gets a
// clip, holding whatever the parser had filled in. The first failure reported is therefore the one
// to read, as later ones may only follow from it.
AnimationClipPtr ClipFrom(const std::string& text) {
  AnimationClip clip;
  LoadErrors err = ParseAnimationClip(json::parse(text), clip);
  EXPECT_EQ(err, "") << text;
  return std::make_shared<const AnimationClip>(std::move(clip));
}

// A root with one child named "Eyes". Tracks without a path act on the root that is sampled, and
// tracks with the path "Eyes" act on the child, which carries the renderer for colour and sprite
// keys.
class ClipTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AddTestSprite("anim_test/open");
    AddTestSprite("anim_test/shut");
    root = world.CreateObject("Root");
    child = world.CreateObject("Eyes", root->transform());
    renderer = child->AddComponent<SpriteRenderer>();
  }

  World world;
  GameObject* root = nullptr;
  GameObject* child = nullptr;
  SpriteRenderer* renderer = nullptr;
};

TEST_F(ClipTest, SamplesEachPropertyAtKeysAndBetweenThem) {
  // The first scale key sits at 1 rather than 0, so earlier times must hold its value instead of
  // extrapolating. Position keys may have two or three numbers; with two, z is 0.
  auto clip = ClipFrom(R"({"length": 2, "tracks": [
    {"property": "position", "keys": [{"time": 0, "value": [0, 0]}, {"time": 1, "value": [2, 4, 0]}]},
    {"property": "scale", "keys": [{"time": 1, "value": [1, 1, 1]}, {"time": 2, "value": [3, 1, 1]}]},
    {"property": "rotation", "keys": [{"time": 0, "value": 0}, {"time": 2, "value": 90}]},
    {"path": "Eyes", "property": "color", "keys": [{"time": 0, "value": [1, 1, 1, 1]},
                                                   {"time": 2, "value": [0, 0, 0, 0]}]},
    {"path": "Eyes", "property": "sprite", "keys": [{"time": 0, "value": "anim_test/open"},
                                                    {"time": 1, "value": "anim_test/shut"}]},
    {"path": "Eyes", "property": "active", "keys": [{"time": 0, "value": true},
                                                    {"time": 1.5, "value": false}]}]})");
  struct Case {
    double t;
    Vector3 position;
    float scaleX;
    float angle;
    float alpha;
    const char* sprite;
    bool active;
  };
  // At t = 0.5 the position is halfway to (2, 4), the angle is 90 * 0.5 / 2 = 22.5 and alpha is 1
  // - 0.5 / 2 = 0.75. Sprite and active do not blend: 0.99 still shows "open", and the new value
  // takes over exactly at its key, at 1.0 and 1.5.
  const Case cases[] = {
      {0.0, {0, 0, 0}, 1, 0, 1, "anim_test/open", true},
      {0.5, {1, 2, 0}, 1, 22.5f, 0.75f, "anim_test/open", true},
      {0.99, {1.98f, 3.96f, 0}, 1, 44.55f, 0.505f, "anim_test/open", true},
      {1.0, {2, 4, 0}, 1, 45, 0.5f, "anim_test/shut", true},
      {1.5, {2, 4, 0}, 2, 67.5f, 0.25f, "anim_test/shut", false},
      {2.0, {2, 4, 0}, 3, 90, 0, "anim_test/shut", false},
      {5.0, {2, 4, 0}, 3, 90, 0, "anim_test/shut", false},  // past the end holds the last keys
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("t = " + std::to_string(c.t));
    // The same objects are sampled again for each case without a reset. From 1.5 on the child is
    // inactive, yet its alpha must still go from 0.25 to 0, so tracks keep writing to an inactive
    // object.
    clip->Sample(root, c.t);
    Vector3 p = root->transform()->localPosition();
    EXPECT_NEAR(p.x, c.position.x, 1e-4);
    EXPECT_NEAR(p.y, c.position.y, 1e-4);
    EXPECT_NEAR(root->transform()->localScale().x, c.scaleX, 1e-4);
    EXPECT_NEAR(root->transform()->localEulerAngles().z, c.angle, 1e-3);
    EXPECT_NEAR(renderer->color.a, c.alpha, 1e-4);
    // Stops the test here when no sprite was set, since the next line dereferences it.
    ASSERT_TRUE(renderer->sprite);
    EXPECT_EQ(renderer->sprite->name, c.sprite);
    EXPECT_EQ(child->activeSelf(), c.active);
  }
}

TEST_F(ClipTest, TrackOnMissingChildIsSkipped) {
  // The unresolved "Nose" track comes first, so the test also shows that skipping it does not end
  // the sampling: "Eyes" still moves, and the root does not receive the lost track's position.
  auto clip = ClipFrom(R"({"tracks": [
    {"path": "Nose", "property": "position", "keys": [{"time": 0, "value": [5, 5]}]},
    {"path": "Eyes", "property": "position", "keys": [{"time": 0, "value": [1, 1]}]}]})");
  clip->Sample(root, 0);
  EXPECT_EQ(child->transform()->localPosition(), Vector3(1, 1, 0));
  EXPECT_EQ(root->transform()->localPosition(), Vector3(0, 0, 0));
}

TEST(ClipWrap, LocalTimeFollowsTheWrapMode) {
  struct Case {
    WrapMode mode;
    double playTime;
    double local;
  };
  // All with length 2. Once and ClampForever stop at 2; Loop takes the remainder, so 4.25 gives
  // 0.25. PingPong has a period of 4 and runs backwards in its second half: 2.5 gives 4 - 2.5 =
  // 1.5, 3.75 gives 0.25, and 4.5 is 0.5 into the next cycle.
  const Case cases[] = {
      {WrapMode::Once, 0.5, 0.5},       {WrapMode::Once, 3.2, 2.0},
      {WrapMode::ClampForever, 7, 2.0}, {WrapMode::Loop, 0.5, 0.5},
      {WrapMode::Loop, 2.5, 0.5},       {WrapMode::Loop, 4.25, 0.25},
      {WrapMode::PingPong, 0.5, 0.5},   {WrapMode::PingPong, 2.5, 1.5},
      {WrapMode::PingPong, 3.75, 0.25}, {WrapMode::PingPong, 4.5, 0.5},
  };
  for (const auto& c : cases) {
    AnimationClip clip;
    clip.length = 2;
    clip.wrapMode = c.mode;
    EXPECT_NEAR(clip.LocalTime(c.playTime), c.local, 1e-9)
        << static_cast<int>(c.mode) << " at " << c.playTime;
  }
}

// Keys and events are given out of order and must come out sorted by time. Without a "length" the
// clip gets the latest time found, here the event at 1.2 rather than the key at 0.8.
TEST(ClipParse, DefaultsAndSorting) {
  auto clip = ClipFrom(R"({"name": "n", "tracks": [{"property": "scale", "keys": [
    {"time": 0.8, "value": [2, 2]}, {"time": 0.2, "value": [1, 1]}]}],
    "events": [{"time": 1.2, "op": "Poke"}, {"time": 0.1, "op": "Add", "arg": 3}]})");
  EXPECT_EQ(clip->wrapMode, WrapMode::Once);
  EXPECT_FLOAT_EQ(clip->length, 1.2f);  // the last key or event
  EXPECT_FLOAT_EQ(clip->tracks[0].keys[0].time, 0.2f);
  EXPECT_EQ(clip->events[0].op, "Add");
  // std::get throws if the argument is held as another type, so this also checks that a JSON 3
  // stays an int.
  EXPECT_EQ(std::get<int>(clip->events[0].arg), 3);
}

TEST(ClipParse, RejectsBadClipsWithWhereAndWhy) {
  AddTestSprite("anim_test/open");
  struct Case {
    const char* text;
    const char* error;
  };
  // Messages lead with the place of the problem, with indices counted from 0, then the reason.
  // Unknown keys such as 'lenght' are errors rather than being ignored, and an explicit length may
  // not cut off a key or an event.
  const Case cases[] = {
      {R"([1, 2])", "expected a clip object"},
      {R"({"lenght": 1})", "unknown key 'lenght' in clip"},
      {R"({"wrapMode": "Bounce"})", "wrapMode: expected Once, Loop, PingPong or ClampForever"},
      {R"({"tracks": [{"property": "size", "keys": [{"time": 0, "value": 1}]}]})",
       "tracks[0].property: unknown property 'size'"},
      {R"({"tracks": [{"property": "scale", "keys": []}]})",
       "tracks[0].keys: expected a non-empty list"},
      {R"({"tracks": [{"property": "rotation", "keys": [{"time": 0, "value": [1, 2]}]}]})",
       "tracks[0].keys[0].value: expected an angle in degrees"},
      {R"({"tracks": [{"property": "sprite", "keys": [{"time": 0, "value": "anim_test/none"}]}]})",
       "tracks[0].keys[0].value: unknown sprite 'anim_test/none'"},
      {R"({"tracks": [{"property": "active", "keys": [{"time": -1, "value": true}]}]})",
       "tracks[0].keys[0].time: expected a time of 0 or more"},
      {R"({"events": [{"time": 0.5}]})", "events[0].op: expected an operation name"},
      {R"({"events": [{"time": 0.5, "op": "Poke", "arg": [1]}]})",
       "events[0].arg: expected an int, float or string"},
      {R"({"length": 0.5, "events": [{"time": 1, "op": "Poke"}]})",
       "length: shorter than its last key or event"},
  };
  for (const auto& c : cases) {
    AnimationClip clip;
    LoadErrors err = ParseAnimationClip(json::parse(c.text), clip);
    // Only the beginning of the joined errors is compared, so any text after the expected part
    // does not fail the case.
    EXPECT_EQ(err.Joined().substr(0, std::string(c.error).size()), c.error)
        << c.text << " gave " << err;
  }
}

TEST(ClipParse, WritesBackWhatItReads) {
  AddTestSprite("anim_test/open");
  auto clip = ClipFrom(R"({"name": "w", "length": 1, "wrapMode": "PingPong", "tracks": [
    {"path": "A/B", "property": "sprite", "keys": [{"time": 0, "value": "anim_test/open"}]},
    {"property": "rotation", "keys": [{"time": 0.5, "value": 30}]}],
    "events": [{"time": 0.25, "op": "Say", "arg": "hi"}]})");
  AnimationClip again;
  ASSERT_EQ(ParseAnimationClip(AnimationClipToJson(*clip), again), "");
  // Equal JSON alone would also pass if the writer dropped the same field both times, so the path
  // and wrap mode are checked on the reread clip as well.
  EXPECT_EQ(AnimationClipToJson(again), AnimationClipToJson(*clip));
  EXPECT_EQ(again.tracks[0].path, "A/B");
  EXPECT_EQ(again.wrapMode, WrapMode::PingPong);
}

// ---------------------------------------------------------------- events

class ClipEventTest : public ::testing::Test {
 protected:
  // The probe sits on the object the clip is played on and notes operations in its calls list,
  // with the argument where there is one, as in "Add 3".
  void SetUp() override {
    root = world.CreateObject("Food");
    probe = root->AddComponent<Everything>();
  }
  // Plays clip and advances it by each of the steps in turn.
  std::vector<std::string> Run(const std::string& text, std::initializer_list<double> steps) {
    // The calls are cleared before Start, so an event at time 0 is counted whether starting or the
    // first step fires it. The playback is a fixture member and stays where the last step left it,
    // which lets a test go on advancing it afterwards.
    auto clip = ClipFrom(text);
    probe->calls.clear();
    playback.Start(clip, root);
    for (double dt : steps) playback.Advance(dt, root);
    return probe->calls;
  }

  World world;
  GameObject* root = nullptr;
  Everything* probe = nullptr;
  ClipPlayback playback;
};

using Calls = std::vector<std::string>;

// A clip, the frame steps it is advanced by, and the event calls they must make.
struct EventCase {
  const char* name;
  const char* clip;
  // An initializer_list only refers to its numbers. They live as long as the EventCase they are
  // written in, so do not keep a copy of the list beyond that.
  std::initializer_list<double> steps;
  Calls calls;
};

TEST_F(ClipEventTest, FireOncePerPassEvenWhenAFrameJumpsPastThem) {
  const char* once = R"({"length": 1, "events": [
      {"time": 0, "op": "Add", "arg": 0}, {"time": 0.3, "op": "Add", "arg": 3},
      {"time": 0.6, "op": "Add", "arg": 6}, {"time": 1, "op": "Add", "arg": 10}]})";
  const char* loop = R"({"length": 1, "wrapMode": "Loop", "events": [
      {"time": 0.3, "op": "Add", "arg": 3}, {"time": 0.6, "op": "Add", "arg": 6}]})";
  const char* pingPong = R"({"length": 1, "wrapMode": "PingPong", "events": [
      {"time": 0.3, "op": "Add", "arg": 3}, {"time": 0.6, "op": "Add", "arg": 6}]})";
  const char* clamp = R"({"length": 1, "wrapMode": "ClampForever", "events": [
      {"time": 1, "op": "Add", "arg": 10}]})";
  // Steps add up. "loop wraps" reaches 0.5, 1.0 and 1.5, passing 0.3, 0.6 and then 0.3 of the
  // second pass. "ping-pong comes back" reaches 0.7, then 1.5: it turns at 1 and meets 0.6 again
  // at 1.4, but 0.3 would only come at 1.7. "clamp" passes its end in the second step and must not
  // fire again while it holds there.
  const EventCase cases[] = {
      {"small steps", once, {0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1}, {"Add 0", "Add 3", "Add 6"}},
      {"one jump past two", once, {0.1, 0.6}, {"Add 0", "Add 3", "Add 6"}},
      {"end event once", once, {0.5, 0.6, 0.5}, {"Add 0", "Add 3", "Add 6", "Add 10"}},
      {"jump over the whole clip", once, {5}, {"Add 0", "Add 3", "Add 6", "Add 10"}},
      {"loop wraps", loop, {0.5, 0.5, 0.5}, {"Add 3", "Add 6", "Add 3"}},
      {"loop jump of two passes", loop, {2.4}, {"Add 3", "Add 6", "Add 3", "Add 6", "Add 3"}},
      {"ping-pong comes back", pingPong, {0.7, 0.8}, {"Add 3", "Add 6", "Add 6"}},
      {"ping-pong full cycle", pingPong, {2.0}, {"Add 3", "Add 6", "Add 6", "Add 3"}},
      {"clamp fires its end once", clamp, {0.9, 0.2, 1, 1}, {"Add 10"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Run(c.clip, c.steps), c.calls) << c.name;
  }
}

// A looping clip far shorter than a frame, or a step of astronomical size, covers more passes
// than can be numbered: each such frame fires every event once, in clip order.
TEST_F(ClipEventTest, PassesTooManyToCountFireEachEventOncePerFrame) {
  const char* tiny = R"({"length": 1e-30, "wrapMode": "Loop", "events": [
      {"time": 0, "op": "Add", "arg": 1}]})";
  const char* tinyPingPong = R"({"length": 1e-30, "wrapMode": "PingPong", "events": [
      {"time": 0, "op": "Add", "arg": 1}, {"time": 1e-30, "op": "Add", "arg": 2}]})";
  const char* second = R"({"length": 1, "wrapMode": "Loop", "events": [
      {"time": 0.3, "op": "Add", "arg": 3}, {"time": 0.6, "op": "Add", "arg": 6}]})";
  // A frame of 1/60 over a length of 1e-30 is about 1.7e28 passes, more than a 64-bit integer
  // holds. After the huge step, 1e30 + 0.5 rounds back to 1e30 in a double, so the place within
  // the clip is lost and the ordinary step is expected to fire both events again.
  const EventCase cases[] = {
      {"tiny loop, two frames", tiny, {1.0 / 60, 1.0 / 60}, {"Add 1", "Add 1"}},
      {"tiny ping-pong", tinyPingPong, {1.0 / 60}, {"Add 1", "Add 2"}},
      {"huge step", second, {1e30}, {"Add 3", "Add 6"}},
      {"huge step, then an ordinary one",
       second,
       {1e30, 0.5},
       {"Add 3", "Add 6", "Add 3", "Add 6"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Run(c.clip, c.steps), c.calls) << c.name;
    EXPECT_TRUE(playback.playing()) << c.name;
  }
}

TEST_F(ClipEventTest, OnceClipStopsAtItsEndWithTheLastPose) {
  Run(R"({"length": 1, "tracks": [{"property": "position", "keys": [
        {"time": 0, "value": [0, 0]}, {"time": 1, "value": [4, 0]}]}]})",
      {0.5});
  EXPECT_TRUE(playback.playing());
  EXPECT_NEAR(root->transform()->localPosition().x, 2, 1e-5);
  // Play time goes from 0.5 to 1.2, past the end at 1. The step that ends the clip must still
  // apply the last key, or x would stay at 2.
  playback.Advance(0.7, root);
  EXPECT_FALSE(playback.playing());
  EXPECT_NEAR(root->transform()->localPosition().x, 4, 1e-5);
}

TEST_F(ClipEventTest, ArgumentsAreConvertedToWhatTheOperationTakes) {
  probe->amount = 2;
  auto calls = Run(R"({"length": 1, "events": [{"time": 0, "op": "Scale", "arg": 3},
                      {"time": 0.1, "op": "Say", "arg": "yum"}, {"time": 0.2, "op": "Poke", "arg": 7}]})",
                   {0.5});
  // "Say" shows up in the probe's text instead of its calls. The 7 given to "Poke" does not
  // prevent the call. Scale turns the amount 2 into 2 * 3 = 6.
  EXPECT_EQ(calls, (Calls{"Scale", "Poke"}));
  EXPECT_FLOAT_EQ(probe->amount, 6);  // int 3 given to a float operation
  EXPECT_EQ(probe->text, "yum");
}

// Two components of the same type on one object: the event must not stop at the first one that has
// the operation.
TEST_F(ClipEventTest, EveryComponentWithTheOperationIsCalled) {
  auto* second = root->AddComponent<Everything>();
  Run(R"({"length": 1, "events": [{"time": 0, "op": "Poke"}]})", {0.1});
  EXPECT_EQ(probe->calls, Calls{"Poke"});
  EXPECT_EQ(second->calls, Calls{"Poke"});
}

TEST_F(ClipEventTest, ProblemsAreLoggedAndPlayGoesOn) {
  // The capture has to exist before Run, because the messages are logged while the clip plays.
  LogCapture log;
  auto calls = Run(R"({"length": 1, "wrapMode": "Loop", "events": [{"time": 0.1, "op": "Vanish"},
                      {"time": 0.2, "op": "Add", "arg": "x"}, {"time": 0.3, "op": "Fail"},
                      {"time": 0.4, "op": "Poke"}]})",
                   {0.5, 1.0});
  // The steps reach 1.5, so the looping clip passes its four events twice. "Poke" comes after the
  // three failing ones and is still called in both passes, while the "Add" with a string argument
  // is never carried out.
  EXPECT_EQ(calls, (Calls{"Poke", "Poke"}));
  int missing = 0;
  for (const auto& e : log.Entries())
    if (e.text == "Animation event 'Vanish' of clip '' on 'Food': no component has this operation")
      ++missing;
  EXPECT_EQ(missing, 1);  // reported once, not every pass
  EXPECT_TRUE(log.Contains(
      "Animation event 'Add' of clip '' on 'Food': Everything.Add takes an int argument"));
  bool failLogged = false;
  // Looks for the failing operation's own error text anywhere in an entry, leaving the wording
  // around it open.
  for (const auto& e : log.Entries())
    failLogged = failLogged || e.text.find("poked the wrong way") != std::string::npos;
  EXPECT_TRUE(failLogged);
}

// The check finds a missing operation without playing the clip. It returns an empty result when
// all operations are found, and otherwise gives the event's index and the object's name.
TEST_F(ClipEventTest, CheckNamesTheEventWhoseOperationNobodyHas) {
  auto good = ClipFrom(R"({"events": [{"time": 0, "op": "Poke"}]})");
  auto bad = ClipFrom(R"({"events": [{"time": 0, "op": "Poke"}, {"time": 0.5, "op": "End"}]})");
  EXPECT_EQ(CheckClipEvents(*good, root), "");
  EXPECT_EQ(CheckClipEvents(*bad, root),
            "events[1]: no component of 'Food' has an operation 'End'");
}

TEST(ClipBindPoseTest, RestoresWhatTheClipsAnimate) {
  World world;
  GameObject* root = world.CreateObject("Bin");
  GameObject* lid = world.CreateObject("Lid", root->transform());
  // Values other than the defaults, so that a restore which merely reset the objects would be
  // noticed.
  lid->transform()->SetLocalPosition({1, 2, 0});
  root->transform()->SetLocalScale({2, 2, 1});
  auto clip = ClipFrom(R"({"tracks": [
      {"path": "Lid", "property": "position", "keys": [{"time": 0, "value": [9, 9]}]},
      {"path": "Lid", "property": "active", "keys": [{"time": 0, "value": false}]}]})");
  BindPose pose;
  // The pose must be captured before the first Sample, which overwrites the values to be restored.
  // Only what the given clips animate is put back: the lid returns from (9, 9) to (1, 2) and
  // becomes active again, while the root's scale, changed afterwards by hand, stays at 5.
  pose.Capture({clip}, root);
  clip->Sample(root, 0);
  root->transform()->SetLocalScale({5, 5, 1});  // not animated: left alone
  pose.Restore();
  EXPECT_EQ(lid->transform()->localPosition(), Vector3(1, 2, 0));
  EXPECT_TRUE(lid->activeSelf());
  EXPECT_EQ(root->transform()->localScale(), Vector3(5, 5, 1));
}

}  // namespace
}  // namespace hv
