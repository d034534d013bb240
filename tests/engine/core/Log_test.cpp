#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/core/Log.h"

namespace hv {
namespace {

// Game code's one catch-and-log: what a handler throws is logged at the caller's level and stops
// there; a handler that returns normally logs nothing.
TEST(CatchAndLog, LogsWhatWasThrownAtTheGivenLevelAndGoesOn) {
  struct Case {
    const char* name;
    void (*fn)();
    LogLevel level;
    bool ok;
    const char* logged;  // nullptr: nothing
  };
  const Case cases[] = {
      {"returns", [] {}, LogLevel::Error, true, nullptr},
      {"throws at error", [] { throw std::runtime_error("no lid"); }, LogLevel::Error, false,
       "no lid"},
      {"throws at info", [] { throw std::out_of_range("index 7"); }, LogLevel::Info, false,
       "index 7"},
      {"throws something else", [] { throw 42; }, LogLevel::Warning, false, "unknown error"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LogCapture log;
    EXPECT_EQ(CatchAndLog(c.fn, c.level), c.ok);
    auto entries = log.Entries();
    if (!c.logged) {
      EXPECT_TRUE(entries.empty());
      continue;
    }
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].text, c.logged);
    EXPECT_EQ(entries[0].level, c.level);
  }
}

}  // namespace
}  // namespace hv
