// Odd things under the names of the services' data files (a folder, a pipe,
// a symbolic link): each is moved aside with an error line naming it, nothing
// blocks or throws, and the file is then kept as a regular file of its own.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "engine/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/AtomicFile.h"
#include "engine/platform/DataFile.h"
#include "engine/platform/DesktopServices.h"
#include "tests/engine/platform/TempFolder.h"

namespace hv {
namespace {

namespace fs = std::filesystem;

/// Runs `fn` on a thread of its own. A call still running after a few seconds is blocked: then
/// `release` (which opens the other end of a pipe) is called until it ends, and false returned.
/// A call that throws counts as a failure too.
bool RunsThrough(const std::function<void()>& fn, const std::function<void()>& release) {
  std::atomic<bool> done{false}, threw{false};
  std::thread t([&] {
    try {
      fn();
    } catch (...) {
      threw = true;
    }
    done = true;
  });
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!done && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  bool blocked = !done;
  while (!done) {
    release();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  t.join();
  EXPECT_FALSE(blocked) << "the call blocked";
  EXPECT_FALSE(threw) << "the call threw";
  return !blocked && !threw;
}

/// Opens the far end of a pipe for a moment, so a blocked open of it returns.
void Unblock(const fs::path& p) {
  int r = ::open(p.c_str(), O_RDONLY | O_NONBLOCK);
  int w = ::open(p.c_str(), O_WRONLY | O_NONBLOCK);
  if (w >= 0) ::close(w);
  if (r >= 0) ::close(r);
}

bool IsRegular(const fs::path& p) {
  struct stat st {};
  return ::lstat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

/// The one thing moved aside next to `file`, if any.
fs::path Aside(const fs::path& file) {
  fs::path found;
  for (const auto& e : fs::directory_iterator(file.parent_path()))
    if (e.path().filename().string().rfind(file.filename().string() + ".broken-", 0) == 0)
      found = e.path();
  return found;
}

struct Odd {
  const char* name;
  const char* kind;  // as the error line names it
  std::function<void(const fs::path& file, const fs::path& elsewhere)> make;
};

void PrintTo(const Odd& odd, std::ostream* os) {
  *os << odd.name;
}

const Odd kOdd[] = {
    {"folder", "a folder", [](const fs::path& f, const fs::path&) { fs::create_directory(f); }},
    {"pipe", "a pipe", [](const fs::path& f, const fs::path&) { ::mkfifo(f.c_str(), 0600); }},
    // A link is not followed: the game writes only files of its own.
    {"link", "a symbolic link",
     [](const fs::path& f, const fs::path& elsewhere) { fs::create_symlink(elsewhere, f); }},
    {"dangling link", "a symbolic link",
     [](const fs::path& f, const fs::path& elsewhere) {
       fs::create_symlink(elsewhere.parent_path() / "none", f);
     }},
};

class OddDataFile : public ::testing::TestWithParam<Odd> {
 protected:
  void SetUp() override {
    fs::create_directories(dir.path() / "data");
    fs::create_directories(dir.path() / "other");
    std::string error;
    ASSERT_TRUE(WriteFileAtomically(elsewhere, "{\"agree\":true}\n", error)) << error;
  }
  void ExpectSetAside(const fs::path& file) {
    fs::path aside = Aside(file);
    ASSERT_FALSE(aside.empty()) << "nothing moved aside";
    EXPECT_TRUE(log.Contains(file.string() + " was " + GetParam().kind +
                             ", not a file; moved it to " + aside.string()));
    // What the link named is left as it was.
    std::string text;
    ASSERT_TRUE(ReadWholeFile(elsewhere, text));
    EXPECT_EQ(text, "{\"agree\":true}\n");
  }

  TempFolder dir;
  fs::path elsewhere = dir.path() / "other" / "file.json";
  LogCapture log;
};

TEST_P(OddDataFile, UnderTheConsentAnswer) {
  const fs::path file = dir.path() / "data" / "consent.json";
  GetParam().make(file, elsewhere);
  ServiceWorker worker("consent", true);
  std::unique_ptr<DesktopConsent> consent;
  ASSERT_TRUE(RunsThrough([&] { consent = std::make_unique<DesktopConsent>(worker, file); },
                          [&] { Unblock(file); }));
  ExpectSetAside(file);
  EXPECT_FALSE(consent->storedAgree());  // the answer behind a link is not taken either
  // The answer is then kept in a file of its own.
  consent->Reset();
  EXPECT_TRUE(IsRegular(file));
  worker.Stop();
}

TEST_P(OddDataFile, UnderTheAnalyticsLines) {
  const fs::path file = dir.path() / "data" / "analytics.jsonl";
  GetParam().make(file, elsewhere);
  ServiceWorker worker("analytics", true);
  DesktopAnalytics analytics(worker, file);
  analytics.SetAnalyticsCollectionEnabled(true);
  ASSERT_TRUE(RunsThrough(
      [&] {
        analytics.LogEvent("ad_impression", {{"value", 0.0015}});
      },
      [&] { Unblock(file); }));
  ExpectSetAside(file);
  ASSERT_TRUE(IsRegular(file));
  std::string text;
  ASSERT_TRUE(ReadWholeFile(file, text));
  EXPECT_EQ(text.rfind("{\"event\":\"ad_impression\"", 0), 0u) << text;
  worker.Stop();
}

INSTANTIATE_TEST_SUITE_P(Kinds, OddDataFile, ::testing::ValuesIn(kOdd), [](const auto& info) {
  std::string n = info.param.name;
  for (char& c : n)
    if (c == ' ') c = '_';
  return n;
});

// A pipe that something reads is still not where analytics lines go.
TEST(DataFile, APipeWithAReaderIsMovedAsideToo) {
  TempFolder dir;
  const fs::path file = dir.path() / "analytics.jsonl";
  ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
  int reader = ::open(file.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  LogCapture log;
  std::string error;
  EXPECT_TRUE(AppendDataFile(file, "line\n", error)) << error;
  EXPECT_TRUE(IsRegular(file));
  char buf[16];
  EXPECT_LE(::read(reader, buf, sizeof buf), 0);  // nothing went into the pipe
  ::close(reader);
  EXPECT_FALSE(Aside(file).empty());
}

// The whole game comes up over a data folder whose consent file is a folder.
TEST(DataFile, TheGameStartsOverAConsentFolder) {
  TempFolder dir;
  fs::create_directories(dir.path() / "data" / "consent.json");
  LogCapture log;
  Engine::Options o;
  o.dataDir = dir.path() / "data";
  std::unique_ptr<Engine> engine;
  ASSERT_NO_THROW(engine = std::make_unique<Engine>(o));
  engine->Frame(1.0 / 60.0);
  EXPECT_TRUE(IsRegular(dir.path() / "data" / "consent.json") ||
              !fs::exists(dir.path() / "data" / "consent.json"));
  EXPECT_FALSE(Aside(dir.path() / "data" / "consent.json").empty());
}

}  // namespace
}  // namespace hv
