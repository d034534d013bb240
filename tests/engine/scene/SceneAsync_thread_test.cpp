#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "engine/Engine.h"
#include "engine/core/Log.h"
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

// What a scene request does while a background load is held: a plain switch, or a newer
// background load, drops the held one (done, not succeeded) without an error line, and the
// next background load runs as the first did.
TEST(SceneAsync, ASwitchOrANewerLoadDropsTheHeldOne) {
  test::TempAssets assets;
  assets.Write("build.json", R"({"scenes": [{"name": "0.Home", "file": "scenes/home.json"},
      {"name": "1.Park", "file": "scenes/park.json"}, {"name": "2.Pool", "file": "scenes/pool.json"}]})");
  assets.Write("scenes/home.json", R"({"objects": [{"name": "House"}]})");
  assets.Write("scenes/park.json", R"({"objects": [{"name": "Bench"}]})");
  assets.Write("scenes/pool.json", R"({"objects": [{"name": "Slide"}]})");
  Engine::Options o;
  o.assetSource = assets.dir();
  struct Case {
    const char* name;
    // What happens while 1.Park is held: a plain load or a newer background load.
    std::function<std::shared_ptr<AsyncOperation>(SceneManager&)> meanwhile;
    const char* dropLine;
  };
  const Case cases[] = {
      {"plain load in a frame",
       [](SceneManager& s) {
         s.LoadScene("0.Home");
         return nullptr;
       },
       "Background load of '1.Park' dropped: '0.Home' replaced the scenes"},
      {"load between frames",
       [](SceneManager& s) {
         EXPECT_TRUE(s.LoadNow("0.Home").ok());
         return nullptr;
       },
       "Background load of '1.Park' dropped: '0.Home' replaced the scenes"},
      {"newer background load", [](SceneManager& s) { return s.LoadSceneAsync("2.Pool"); },
       "Background load of '1.Park' dropped: a background load of '2.Pool' replaced it"},
  };
  for (const Case& c : cases) {
    Engine engine(o);
    engine.scenes().waitForBackgroundLoads = true;
    ASSERT_TRUE(engine.scenes().LoadNow("0.Home").ok());
    LogCapture log;
    auto held = engine.scenes().LoadSceneAsync("1.Park");
    held->allowSceneActivation = false;
    for (int i = 0; i < 3; ++i) engine.Frame(kFrame);
    ASSERT_FLOAT_EQ(held->progress(), 0.9f) << c.name;
    auto newer = c.meanwhile(engine.scenes());
    engine.Frame(kFrame);
    EXPECT_TRUE(held->isDone()) << c.name;
    EXPECT_FALSE(held->succeeded()) << c.name;
    EXPECT_TRUE(log.Contains(c.dropLine)) << c.name;
    // The held load never activates, whatever it is told later.
    held->allowSceneActivation = true;
    engine.Frame(kFrame);
    EXPECT_FALSE(engine.world().Find("Bench")) << c.name;
    // The next background load (or the newer one) goes through.
    if (!newer) newer = engine.scenes().LoadSceneAsync("2.Pool");
    for (int i = 0; i < 3; ++i) engine.Frame(kFrame);
    EXPECT_TRUE(newer->isDone() && newer->succeeded()) << c.name;
    EXPECT_TRUE(engine.world().Find("Slide")) << c.name;
    for (const LogEntry& e : log.Entries())
      EXPECT_NE(e.level, LogLevel::Error) << c.name << ": " << e.text;
  }
}

}  // namespace
}  // namespace hv
