/*
 * Starts a background scene load and steps frames by hand to check that a parsed scene waits,
 * without disturbing the current one, until activation is allowed. The operation object carries
 * both sides of the exchange: the test sets its activation flag and reads its progress and
 * outcome.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/Engine.h"
#include "engine/scene/SceneManager.h"
#include "tests/support/TempAssets.h"

namespace hv {
namespace {

constexpr double kFrame = 1.0 / 60.0;

// Background loads parse on a worker thread; this also runs under ThreadSanitizer.
TEST(SceneAsync, HoldsAtNinetyPercentUntilActivationIsAllowed) {
  test::TempAssets assets;
  assets.Write("build.json", R"({"scenes": [{"name": "0.Home", "file": "scenes/home.json"},
      {"name": "1.Park", "file": "scenes/park.json"}]})");
  assets.Write("scenes/home.json", R"({"objects": [{"name": "House"}]})");
  assets.Write("scenes/park.json", R"({"objects": [{"name": "Bench"}]})");
  Engine::Options o;
  o.assetSource = assets.dir();
  Engine engine(o);
  LoadErrors errors = engine.scenes().LoadNow("0.Home");
  ASSERT_TRUE(errors.ok());

  auto op = engine.scenes().LoadSceneAsync("1.Park");
  // Must be cleared before the first frame, or the load could activate before the test looks at
  // it.
  op->allowSceneActivation = false;
  // The count bounds the wait, so a load that never gets there fails the checks below instead of
  // hanging.
  for (int i = 0; i < 5000 && op->progress() < 0.9f; ++i) {
    engine.Frame(kFrame);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // Extra frames show that the hold is stable and not just a moment passed through.
  for (int i = 0; i < 5; ++i) engine.Frame(kFrame);
  EXPECT_FLOAT_EQ(op->progress(), 0.9f);
  EXPECT_FALSE(op->isDone());
  EXPECT_TRUE(engine.world().Find("House")) << "the old scene plays on meanwhile";
  EXPECT_FALSE(engine.world().Find("Bench"));
  op->allowSceneActivation = true;
  engine.Frame(kFrame);
  EXPECT_TRUE(op->isDone());
  EXPECT_TRUE(op->succeeded());
  EXPECT_TRUE(engine.world().Find("Bench"));
  EXPECT_FALSE(engine.world().Find("House"));

  // A missing scene fails at once and says so.
  auto bad = engine.scenes().LoadSceneAsync("7.Moon");
  EXPECT_TRUE(bad->isDone());
  EXPECT_FALSE(bad->succeeded());
}

}  // namespace
}  // namespace hv
