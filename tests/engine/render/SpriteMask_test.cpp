#include "engine/render/SpriteMask.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "engine/Engine.h"

namespace hv {
namespace {

// An engine that lives until the exit handlers run (as a fuzz target's or a plug-in's does)
// still has live masks when it goes: their list must outlast it, whenever it was made.
TEST(SpriteMaskDeathTest, AnEngineDestroyedAtExitReleasesItsMasksSafely) {
  // A fresh process, so the mask list is first made after the engine, as in the fault.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        static std::unique_ptr<Engine> engine;
        engine = std::make_unique<Engine>(Engine::Options{});
        GameObject* go = engine->world().CreateObject("Bite");
        go->AddComponent<SpriteMask>();
        engine->Frame(1.0 / 60.0);
        std::exit(SpriteMask::Active(engine->world()).size() == 1 ? 0 : 3);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace hv
