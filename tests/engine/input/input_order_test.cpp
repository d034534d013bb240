// Presses and releases that arrive faster than frames: each is seen, in order.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/input/Input.h"

namespace hv {
namespace {

// One fed pointer state: where and whether it is down.
struct Feed {
  float x;
  bool down;
};

// What a frame saw of the primary pointer: "P" pressed, "R" released, "H" held, each with
// the x it saw, or "-" when up.
std::string Seen(const Input& in) {
  // Press and release are asked before held, so a frame with an edge reports that edge whatever
  // PrimaryHeld says.
  std::string s = in.PrimaryPressed()    ? "P"
                  : in.PrimaryReleased() ? "R"
                  : in.PrimaryHeld()     ? "H"
                                         : "-";
  if (s == "-") return s;
  return s + std::to_string(static_cast<int>(in.PrimaryPosition().x));
}

struct Case {
  const char* name;
  // An empty inner list is a frame without new input, which gives queued states time to come out.
  // Both vectors need the same length, as each frame yields one entry.
  std::vector<std::vector<Feed>> frames;  // states fed before each frame
  std::vector<std::string> seen;          // one per frame
};

class InputOrderTest : public ::testing::TestWithParam<bool> {};

TEST_P(InputOrderTest, EveryPressAndReleaseIsSeenInItsOwnFrameInOrder) {
  const bool touch = GetParam();
  // In "tap then a move", three states arrive before frame 1. It shows P10 only; the release waits
  // for frame 2 and merges with the move made while up, giving R60. Moves merge, but a change of
  // down or up takes a frame of its own.
  const Case cases[] = {
      {"one frame apart", {{{10, true}}, {{10, false}}, {}}, {"P10", "R10", "-"}},
      {"tap within one frame", {{{10, true}, {10, false}}, {}, {}}, {"P10", "R10", "-"}},
      {"double tap within one frame",
       {{{10, true}, {10, false}, {20, true}, {20, false}}, {}, {}, {}, {}},
       {"P10", "R10", "P20", "R20", "-"}},
      {"press then moves: the press seen at the latest place",
       {{{10, true}, {30, true}, {40, true}}, {}, {{40, false}}},
       {"P40", "H40", "R40"}},
      {"tap then a move: the tap where it happened, the rest at the latest place",
       {{{10, true}, {10, false}, {60, false}}, {}},
       {"P10", "R60"}},
      {"release and press again within one frame",
       {{{10, true}}, {{10, false}, {50, true}}, {}, {{50, false}}},
       {"P10", "R10", "P50", "R50"}},
      {"a later feed waits behind the ones not yet seen",
       {{{10, true}, {10, false}}, {{20, true}}, {}, {{20, false}}, {}},
       {"P10", "R10", "P20", "R20", "-"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    World world;
    // Input is built on the world and declared after it, so it is destroyed first.
    Input input(world);
    std::vector<std::string> seen;
    for (const auto& feeds : c.frames) {
      for (const Feed& f : feeds) {
        if (touch)
          input.FeedTouch(3, {f.x, 5}, f.down);
        else
          input.FeedMouse({f.x, 5}, f.down);
      }
      // Nothing else advances the input: stepping the world is what moves it on to the next queued
      // state.
      world.Step(1.0 / 60);
      seen.push_back(Seen(input));
    }
    EXPECT_EQ(seen, c.seen);
  }
}

INSTANTIATE_TEST_SUITE_P(Pointers, InputOrderTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Touch" : "Mouse"; });

TEST(InputOrder, ACancelledFingerDropsWhatItHadNotShownYet) {
  World world;
  Input input(world);
  input.FeedTouch(1, {10, 5}, true);
  world.Step(1.0 / 60);
  ASSERT_TRUE(input.PrimaryPressed());
  // This release and new press wait in the queue when the cancel arrives. Without the drop, the
  // next frame would show the release instead of Canceled.
  input.FeedTouch(1, {10, 5}, false);
  input.FeedTouch(1, {10, 5}, true);
  input.CancelTouch(1);
  world.Step(1.0 / 60);
  // An assertion that stops the test, because GetTouch(0) needs an entry to read.
  ASSERT_EQ(input.touchCount(), 1);
  EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Canceled);
  world.Step(1.0 / 60);
  // The canceled finger is listed for one frame and then disappears, and the dropped press does
  // not surface afterwards.
  EXPECT_EQ(input.touchCount(), 0);
  EXPECT_FALSE(input.PrimaryPressed());
}

}  // namespace
}  // namespace hv
