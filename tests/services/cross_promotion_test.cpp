// The cross-promotion cache and panel against a loopback server: first fill,
// same and higher versions, the app's own entry, the "showAds" switch, bad
// descriptors and icons, the store address and a kill during a cache write.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>

#include "engine/render/FrameCapture.h"
#include "engine/render/ImageProbe.h"
#include "engine/scene/SceneManager.h"

#include "tests/services/PromoFixture.h"
#include "tests/support/HostilePictures.h"

namespace hv {
namespace {

using Apps = std::vector<std::pair<std::string, std::string>>;

// Runs a promotion panel through one or more app launches against a local server that counts
// requests, then compares cache files, sprites and log lines with what was served. Most tests fill
// the cache, change the server's answer, call Launch for a new run, then AddPanel, Frames and
// Settle in that order before checking. Hit counts carry on across Launch, so expected numbers are
// totals for the whole test. Icons a, b, c and d are 10, 11, 12 and 13 pixels wide, which is how a
// test tells whose picture a file holds.
class CrossPromotionTest : public PromoFixture {
 protected:
  /// A first run with a version-1 descriptor of three apps, cache filled.
  void FillCache() {
    // Version 1 leaves room on both sides: later tests offer 0 as a lower version and 2 or 9 as a
    // higher one.
    SetDescriptor(Descriptor(
        1, {{"org.example.one", "a"}, {"org.example.two", "b"}, {"org.example.three", "c"}}));
    AddPanel();
    Frames(1);
    Settle();
    // A fatal assertion inside a helper ends only the helper, so after a failure here the calling
    // test still runs on and may report follow-up failures.
    ASSERT_TRUE(std::filesystem::exists(CacheFile()));
  }
  // A missing sprite gives -1, a width no picture has, so the comparison fails with a readable
  // number and no null pointer is followed.
  int IconWidth(int i) {
    SpritePtr s = SelfCrossPromoUtils::GetSprite(world(), i);
    return s ? s->width : -1;
  }
};

TEST_F(CrossPromotionTest, FirstRunWritesTheDescriptorAndEveryIconAndFillsThePanel) {
  FillCache();
  // The whole text is compared, so the cache must hold the descriptor exactly as served, not JSON
  // written out anew.
  EXPECT_EQ(Read(CacheFile()), descriptor);
  EXPECT_TRUE(log.Contains("SelfCrossPromo: First time file load"));
  // Icon file i belongs to entry i: the icons a, b, c are 10, 11 and 12 pixels wide.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(IconWidth(i), 10 + i) << i;
  EXPECT_EQ(Hits("/desc"), 1);
  for (const char* p : {"/icon/a", "/icon/b", "/icon/c"}) EXPECT_EQ(Hits(p), 1) << p;

  // The panel shows the chosen app's icon and both buttons lead to its store page, after the
  // grown-up check.
  int k = handler->randomNumberofApps;
  // The panel picks an app at random, so every expectation follows from the picked index. With k =
  // 1 the id is org.example.two, the sprite SelfCrossPromo_1 and its width 11. The order here must
  // match FillCache.
  const char* ids[] = {"org.example.one", "org.example.two", "org.example.three"};
  EXPECT_EQ(handler->id, ids[k]);
  ASSERT_TRUE(handler->PromoImage->gameObject()->activeSelf());
  ASSERT_TRUE(handler->PromoImage->sprite);
  EXPECT_EQ(handler->PromoImage->sprite->name, "SelfCrossPromo_" + std::to_string(k));
  EXPECT_EQ(handler->PromoImage->sprite->width, 10 + k);
  EXPECT_EQ(handler->PromoTitle->text, std::string("Title ") + ids[k]);
  for (Button* b : {handler->PlayBtn.get(), handler->OkBtn.get()}) {
    // Cancelling before each press keeps the address left by the first button from passing as the
    // second button's result.
    GrownUpCheck::Cancel();
    b->Press();
    EXPECT_EQ(GrownUpCheck::pendingUrl(),
              std::string("https://play.google.com/store/apps/details?id=") + ids[k]);
  }
}

TEST_F(CrossPromotionTest, TheSameVersionLeavesTheCacheAloneAndIsFetchedOncePerRun) {
  FillCache();
  // The write time catches a cache rewritten with identical bytes, which comparing the text alone
  // would miss.
  auto stamp = std::filesystem::last_write_time(CacheFile());
  std::string before = Read(CacheFile());
  Launch();
  AddPanel();
  Frames(1);
  Settle();
  EXPECT_EQ(Hits("/desc"), 2);  // one check in the second run
  EXPECT_TRUE(log.Contains("SelfCrossPromo: Downloaded version is not new."));
  EXPECT_EQ(Read(CacheFile()), before);
  EXPECT_EQ(std::filesystem::last_write_time(CacheFile()), stamp);
  for (const char* p : {"/icon/a", "/icon/b", "/icon/c"}) EXPECT_EQ(Hits(p), 1) << p;

  // Another panel in the same run shows an app from the cache but starts no download.
  SelfCrossPromotionHandler* second = AddPanel();
  Frames(1);
  Settle();
  EXPECT_EQ(Hits("/desc"), 2);
  EXPECT_TRUE(second->PromoImage->gameObject()->activeSelf());
  // The splash mode with a cache starts none either.
  Launch();
  AddPanel(true);
  Frames(1);
  Settle();
  // This run has made no check of its own yet, so a total still at 2 shows that the splash mode
  // held the request back, not the once-per-run limit.
  EXPECT_EQ(Hits("/desc"), 2);
}

TEST_F(CrossPromotionTest, ALowerVersionCountsAsNotNew) {
  FillCache();
  std::string before = Read(CacheFile());
  // Icon d appears nowhere in the cached version, so a single request for it would show that the
  // lower version had been accepted.
  SetDescriptor(Descriptor(0, {{"org.example.four", "d"}}));
  Launch();
  AddPanel();
  Frames(1);
  Settle();
  EXPECT_EQ(Read(CacheFile()), before);
  EXPECT_EQ(Hits("/icon/d"), 0);
}

TEST_F(CrossPromotionTest, AHigherVersionReplacesEverythingAndDropsIconsBeyondTheNewCount) {
  FillCache();
  // App one moves from index 0 to index 1 and the list shrinks from three to two. Files go by
  // index, so file 0 changes from a to d, file 1 from b to a, and file 2, which held c, must
  // disappear.
  SetDescriptor(Descriptor(2, {{"org.example.four", "d"}, {"org.example.one", "a"}}));
  Launch();
  AddPanel();
  Frames(1);
  Settle();
  EXPECT_EQ(Read(CacheFile()), descriptor);
  EXPECT_EQ(IconWidth(0), 13);  // d
  EXPECT_EQ(IconWidth(1), 10);  // a, downloaded again
  EXPECT_EQ(Hits("/icon/a"), 2);
  EXPECT_EQ(Hits("/icon/d"), 1);
  EXPECT_FALSE(std::filesystem::exists(IconFile(2)));
  EXPECT_EQ(handler->_currentDesc->Version, 2);
}

TEST_F(CrossPromotionTest, TheRunningAppIsNeverPromoted) {
  // The app's own entry comes first so that leaving it out shifts the others: b moves from index 1
  // to 0 and c from 2 to 1. Numbering icons by their place in the served list would fail the
  // widths below.
  SetDescriptor(Descriptor(
      1, {{Application::identifier(), "a"}, {"org.example.two", "b"}, {"org.example.three", "c"}}));
  AddPanel();
  Frames(1);
  Settle();
  ASSERT_TRUE(handler->_currentDesc);
  EXPECT_EQ(handler->_currentDesc->AppsCount, 2);
  // The remaining entries take indexes 0 and 1: icon file 0 is b's.
  EXPECT_EQ(IconWidth(0), 11);
  EXPECT_EQ(IconWidth(1), 12);
  EXPECT_FALSE(std::filesystem::exists(IconFile(2)));
  EXPECT_EQ(Hits("/icon/a"), 0);
  // One panel could miss the app's own entry by luck. If it were still one of three equally likely
  // choices, twelve panels would all miss it in under 1% of runs.
  for (int run = 0; run < 12; ++run) {
    AddPanel();
    Frames(1);
    EXPECT_NE(handler->id, Application::identifier());
  }
}

TEST_F(CrossPromotionTest, ShowAdsFalseDoesNothingButHideTheImage) {
  // The server has a good descriptor ready, so zero hits later means that the panel never asked,
  // not that an answer was refused.
  SetDescriptor(Descriptor(1, {{"org.example.one", "a"}}));
  Launch(false);
  AddPanel();
  Frames(1);
  Settle();
  EXPECT_EQ(Hits("/desc"), 0);
  EXPECT_FALSE(std::filesystem::exists(CacheFile()));
  EXPECT_FALSE(handler->PromoImage->gameObject()->activeSelf());
  // The splash mode leaves the image as it is.
  AddPanel(true);
  Frames(1);
  EXPECT_TRUE(handler->PromoImage->gameObject()->activeSelf());
}

// Bad answers to the update check: each is logged and the cache stays as it was.
struct BadDescriptor {
  // Becomes the suffix of the test's name, so it must be unique within the table and use only
  // letters, digits and underscores.
  const char* name;
  // Receives the server as well as the response so that a case can hold its answer back.
  std::function<void(httplib::Response&, LoopbackServer&)> answer;
  const char* logLine;  // a line that must appear (a prefix when it ends in '*')
};

class BadDescriptorTest : public CrossPromotionTest,
                          public ::testing::WithParamInterface<BadDescriptor> {};

TEST_P(BadDescriptorTest, IsLoggedAndKeepsTheOldCache) {
  FillCache();
  std::string before = Read(CacheFile());
  std::string iconBefore = Read(IconFile(1));
  {
    // The answer is shared with the server's request handling, hence the lock. The block closes
    // before Launch so that the mutex is free when the request arrives.
    std::lock_guard lock(mutex);
    LoopbackServer* s = &server;
    auto answer = GetParam().answer;
    descriptorAnswer = [s, answer](httplib::Response& res) { answer(res, *s); };
  }
  // Lines logged while the cache was being filled must not satisfy the check for this case's line.
  log.Clear();
  Launch();
  AddPanel();
  Frames(1);
  Settle();
  EXPECT_TRUE(Logged(GetParam().logLine)) << "no log line " << GetParam().logLine;
  EXPECT_EQ(Read(CacheFile()), before);
  EXPECT_EQ(Read(IconFile(1)), iconBefore);
  // The cached apps are still shown.
  EXPECT_TRUE(handler->PromoImage->gameObject()->activeSelf());
  EXPECT_EQ(handler->_currentDesc->Version, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, BadDescriptorTest,
    ::testing::Values(
        BadDescriptor{"NotJson",
                      [](httplib::Response& r, LoopbackServer&) {
                        r.set_content("<html>oops</html>", "text/html");
                      },
                      "SelfCrossPromo: Json parse error*"},
        BadDescriptor{"ListMissing",
                      [](httplib::Response& r, LoopbackServer&) {
                        // Version 5 is above the cached 1, so the refusal can only come from the
                        // missing Android list. That has a message of its own, apart from the
                        // parse errors.
                        r.set_content(R"({"Version":5,"AppsList-iOS":[]})", "application/json");
                      },
                      "SelfCrossPromo: Error parsing downloaded descriptor file"},
        BadDescriptor{"ListNotAnArray",
                      [](httplib::Response& r, LoopbackServer&) {
                        r.set_content(R"({"Version":5,"AppsList-Android":{"Id":"x"}})",
                                      "application/json");
                      },
                      "SelfCrossPromo: Json parse error\"AppsList-Android\" is not an array"},
        BadDescriptor{"VersionNotANumber",
                      [](httplib::Response& r, LoopbackServer&) {
                        // A version given as text reads as 0, which is not above the cached 1, so
                        // the answer ends as "not new" and not as a parse error.
                        r.set_content(R"({"Version":"seven","AppsList-Android":[]})",
                                      "application/json");
                      },
                      "SelfCrossPromo: Downloaded version is not new."},
        BadDescriptor{"NotFound", [](httplib::Response& r, LoopbackServer&) { r.status = 404; },
                      "SelfCrossPromo: HTTP 404"},
        BadDescriptor{"Stalled",
                      [](httplib::Response& r, LoopbackServer& s) {
                        // The delay has to outlast the download's time limit. Were the body read
                        // after all, the log would show a different line, as {} has no app list.
                        s.Stall(3);
                        r.set_content("{}", "application/json");
                      },
                      "SelfCrossPromo: timed out"},
        BadDescriptor{"Oversized",
                      [](httplib::Response& r, LoopbackServer&) {
                        // 300 * 1024 spaces plus two braces make 307202 bytes, over the limit of
                        // 262144. Leading spaces are legal JSON, so the size alone accounts for
                        // the expected line.
                        r.set_content(std::string(300 * 1024, ' ') + "{}", "application/json");
                      },
                      "SelfCrossPromo: the body is larger than 262144 bytes"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CrossPromotionTest, NoNetworkFetchesNothingAndStillShowsTheCache) {
  FillCache();
  std::string before = Read(CacheFile());
  // Version 9 would replace the cache if it were fetched, so the unchanged file and hit count
  // together show that no request went out.
  SetDescriptor(Descriptor(9, {{"org.example.four", "d"}}));
  Launch();
  // Set after each Launch and before the panel is added, so that the new run's panel finds the
  // network already down.
  services().reachability().Force(false);
  AddPanel();
  Frames(1);
  Settle();
  EXPECT_EQ(Hits("/desc"), 1);
  EXPECT_EQ(Read(CacheFile()), before);
  EXPECT_TRUE(handler->PromoImage->gameObject()->activeSelf());
  ASSERT_TRUE(handler->PromoImage->sprite);

  // Without a cache and without a network nothing happens at all.
  std::filesystem::remove(CacheFile());
  Launch();
  services().reachability().Force(false);
  AddPanel();
  Frames(1);
  Settle();
  EXPECT_EQ(Hits("/desc"), 1);
  EXPECT_FALSE(std::filesystem::exists(CacheFile()));
}

// Bad icons in a newer descriptor: the icon's old file stays, the others are replaced.
struct BadIcon {
  const char* name;
  std::function<std::string(const std::string& png)> body;  // "" = answer 404
  const char* logLine;
};

class BadIconTest : public CrossPromotionTest, public ::testing::WithParamInterface<BadIcon> {};

TEST_P(BadIconTest, IsLoggedSkippedAndKeepsTheOldIcon) {
  FillCache();
  std::string old1 = Read(IconFile(1));
  {
    std::lock_guard lock(mutex);
    // Each case derives its bad bytes from the good icon b. An empty result removes the entry
    // instead of storing empty bytes, which gives a 404 and not an empty picture.
    std::string bad = GetParam().body(icons["b"]);
    if (bad.empty())
      icons.erase("b");
    else
      icons["b"] = bad;
  }
  // The bad icon sits at index 1, the place b also had in version 1, with good icons on both
  // sides. Width 13 at index 0 shows that d was stored, and the second request for c shows that
  // the loop goes on after a failure.
  SetDescriptor(Descriptor(
      2, {{"org.example.four", "d"}, {"org.example.two", "b"}, {"org.example.three", "c"}}));
  log.Clear();
  Launch();
  AddPanel();
  Frames(1);
  Settle();
  EXPECT_TRUE(Logged(GetParam().logLine)) << GetParam().logLine;
  EXPECT_TRUE(log.Contains("SelfCrossPromo: Failded to load image"));
  EXPECT_EQ(Read(IconFile(1)), old1);
  EXPECT_EQ(IconWidth(0), 13);
  EXPECT_EQ(Hits("/icon/c"), 2);
}

INSTANTIATE_TEST_SUITE_P(
    Icons, BadIconTest,
    ::testing::Values(
        BadIcon{"Truncated", [](const std::string& png) { return png.substr(0, png.size() / 2); },
                "SelfCrossPromo: icon 1 is not a picture*"},
        BadIcon{"NotAnImage", [](const std::string&) { return std::string("hello, world"); },
                "SelfCrossPromo: icon 1 is not a picture*"},
        BadIcon{"NotFound", [](const std::string&) { return std::string(); },
                "SelfCrossPromo: HTTP 404"},
        BadIcon{"Oversized",
                [](const std::string& png) { return png + std::string(3 * 1024 * 1024, '\0'); },
                "SelfCrossPromo: the body is larger than 2097152 bytes"},
        // Refused from the header, before the pixels of the size it claims are taken.
        BadIcon{"ClaimsAHugeSize",
                [](const std::string&) { return hostile::PngClaiming(30000, 30000); },
                "SelfCrossPromo: icon 1 is not a picture fit for an icon (30000x30000, over*"},
        // A real picture, small on the wire, too large to decode and show as an icon.
        BadIcon{"RealButTooLarge",
                [](const std::string&) { return hostile::PngOfSize(3000, 3000); },
                "SelfCrossPromo: icon 1 is not a picture fit for an icon (3000x3000, over*"}),
    [](const auto& info) { return std::string(info.param.name); });

// An icon file in the cache that is not fit to show (put there by other means) is refused by
// its header, and the panel keeps its old picture.
TEST_F(CrossPromotionTest, ACachedIconOverTheLimitsIsNotShown) {
  FillCache();
  std::string error;
  struct Case {
    const char* name;
    std::function<void(const std::filesystem::path&)> make;
    const char* why;
  } cases[] = {
      {"real but too large",
       [&](const std::filesystem::path& p) {
         ASSERT_TRUE(WriteFileAtomically(p, hostile::PngOfSize(2048, 2048), error));
       },
       "2048x2048, over the limit*"},
      {"claiming a huge size",
       [&](const std::filesystem::path& p) {
         ASSERT_TRUE(WriteFileAtomically(p, hostile::PngClaiming(30000, 30000), error));
       },
       "30000x30000, over the limit*"},
      {"a pipe",
       [](const std::filesystem::path& p) {
         std::filesystem::remove(p);
         ASSERT_EQ(mkfifo(p.c_str(), 0600), 0);
       },
       nullptr},
  };
  for (const auto& c : cases) {
    c.make(IconFile(0));
    log.Clear();
    EXPECT_EQ(IconWidth(0), -1) << c.name;
    if (c.why) {
      EXPECT_TRUE(Logged(std::string("SelfCrossPromo: icon 0 cannot be shown: ") + c.why))
          << c.name;
    }
  }
  EXPECT_EQ(IconWidth(1), 11);
}

// A folder under the cache's or an icon's name is moved aside, and the cache is filled.
TEST_F(CrossPromotionTest, FoldersUnderTheCacheNamesAreMovedAside) {
  std::filesystem::create_directories(CacheFile());
  std::filesystem::create_directories(IconFile(1));
  SetDescriptor(Descriptor(1, {{"org.example.one", "a"}, {"org.example.two", "b"}}));
  AddPanel();
  Frames(1);
  Settle();
  EXPECT_EQ(Read(CacheFile()), descriptor);
  EXPECT_EQ(IconWidth(1), 11);
  for (const auto& p : {CacheFile(), IconFile(1)})
    EXPECT_TRUE(
        Logged(p.string() + " was a folder, not a file; moved it to " + p.string() + ".broken-*"))
        << p;
}

// Letters, digits and dots stay as they are, and other characters become one %XX per UTF-8 byte,
// so é (C3 A9) turns into %C3%A9. Unescaped, an & would start a second query parameter and a #
// would cut the id short.
TEST_F(CrossPromotionTest, TheIdIsEscapedIntoTheStoreAddress) {
  struct Case {
    const char* id;
    const char* query;
  } cases[] = {
      {"org.example.app", "org.example.app"},
      {"a&id=evil", "a%26id%3Devil"},
      {"a#frag", "a%23frag"},
      {"a b/../c?x=1", "a%20b%2F..%2Fc%3Fx%3D1"},
      {"\xc3\xa9t\xc3\xa9", "%C3%A9t%C3%A9"},
      {"", ""},
  };
  SelfCrossPromotionHandler* h = AddPanel();
  for (const auto& c : cases) {
    GrownUpCheck::Cancel();
    h->getBtnAction(c.id)();
    EXPECT_EQ(GrownUpCheck::pendingUrl(),
              std::string("https://play.google.com/store/apps/details?id=") + c.query)
        << c.id;
  }
}

// A version that is missing, is text or does not fit an int (1e300) reads as 0, and a fraction is
// cut, 2.7 to 2. Entries count even when their fields are missing or of the wrong type, but an
// entry that is not an object fails the whole parse.
TEST(CrossPromoDescriptorTest, VersionsAndEntries) {
  struct Case {
    const char* json;
    int version;
    int count;
  } cases[] = {
      {R"({"AppsList-Android":[]})", 0, 0},
      {R"({"Version":"3","AppsList-Android":[]})", 0, 0},
      {R"({"Version":3,"AppsList-Android":[{"Id":"x"},{"AppTitle":1}]})", 3, 2},
      {R"({"Version":2.7,"AppsList-Android":[{}]})", 2, 1},
      {R"({"Version":1e300,"AppsList-Android":[]})", 0, 0},
  };
  for (const auto& c : cases) {
    auto d = SelfCrossPromotionHandler::parseResponse(c.json);
    ASSERT_TRUE(d) << c.json;
    EXPECT_EQ(d->Version, c.version) << c.json;
    EXPECT_EQ(d->AppsCount, c.count) << c.json;
  }
  auto d = SelfCrossPromotionHandler::parseResponse(
      R"({"Version":1,"AppsList-Android":[{"AppTitle":5,"Id":"x","IconUrl":"u"}]})");
  ASSERT_TRUE(d);
  EXPECT_FALSE(d->Items[0].AppTitle);  // not a string: no value
  EXPECT_EQ(d->Items[0].Id, "x");
  EXPECT_FALSE(SelfCrossPromotionHandler::parseResponse(R"({"Version":1,"AppsList-Android":[3]})"));
}

// One descriptor brings at most kMaxApps icon downloads: the entries past the cap are left out
// (the app's own entry does not count against it).
TEST(CrossPromoDescriptorTest, TheListIsCapped) {
  LogCapture log;
  const int cap = SelfCrossPromotionHandler::kMaxApps;
  auto list = [&](int n, bool withSelf) {
    std::string s = R"({"Version":1,"AppsList-Android":[)";
    if (withSelf) s += R"({"Id":")" + Application::identifier() + R"("},)";
    for (int i = 0; i < n; ++i)
      s += std::string(i ? "," : "") + R"({"Id":"app)" + std::to_string(i) + R"("})";
    return s + "]}";
  };
  struct Case {
    int listed;
    bool withSelf;
    int kept;
    bool logged;
  } cases[] = {{cap, false, cap, false},
               {cap, true, cap, false},
               {cap + 1, false, cap, true},
               {10000, true, cap, true}};
  for (const auto& c : cases) {
    log.Clear();
    auto d = SelfCrossPromotionHandler::parseResponse(list(c.listed, c.withSelf));
    ASSERT_TRUE(d) << c.listed;
    EXPECT_EQ(d->AppsCount, c.kept) << c.listed;
    EXPECT_EQ(d->Items.back().Id, "app" + std::to_string(c.kept - 1)) << c.listed;
    bool logged = false;
    for (const auto& e : log.Entries())
      logged |= e.text.rfind("SelfCrossPromo: the descriptor lists more than", 0) == 0;
    EXPECT_EQ(logged, c.logged) << c.listed;
  }
}

// A game killed while it replaces the descriptor cache leaves the old or the new one whole.
TEST(CacheWriteKillTest, AKilledWriterLeavesAWholeDescriptor) {
  TempFolder folder;
  std::filesystem::path file = folder.path() / "Fathom88_SelfCrossPromo.json";
  std::mt19937 rng(7);
  for (int round = 0; round < 25; ++round) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      dup2(fds[1], 1);
      close(fds[0]);
      execl(HV_PROGRAM_cache_writer, HV_PROGRAM_cache_writer, file.c_str(),
            static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    char buf[8];
    ASSERT_GT(read(fds[0], buf, sizeof buf), 0);  // the first write is complete
    std::this_thread::sleep_for(std::chrono::microseconds(rng() % 20000));
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    close(fds[0]);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer ended before the kill";
    std::string text;
    ASSERT_TRUE(ReadWholeFile(file, text));
    auto d = SelfCrossPromotionHandler::parseResponse(text);
    ASSERT_TRUE(d) << "torn descriptor after round " << round << " (" << text.size() << " bytes)";
    // Both descriptors list thousands of apps; a whole one parses and keeps the capped number.
    EXPECT_TRUE(d->Version == 1 || d->Version == 2);
    EXPECT_EQ(d->AppsCount, SelfCrossPromotionHandler::kMaxApps);
  }
}

}  // namespace
}  // namespace hv

namespace hv {
namespace {

// The main menu's more-games button is there only while the panel has something to show: with
// nothing cached it stays hidden, and it comes once the splash's download has stored a descriptor,
// even while the menu is already up.
TEST_F(CrossPromotionTest, TheMoreGamesButtonWaitsForADescriptor) {
  SetDescriptor(Descriptor(1, {{"org.example.one", "a"}}));
  world().Get<SceneManager>()->LoadScene("0.MainMenu");
  Frames(2);
  GameObject* button = world().FindNamed("Canvas/MoreGamesButton");
  ASSERT_TRUE(button);
  EXPECT_FALSE(button->activeSelf());
  AddPanel(true);
  Frames(1);
  Settle();
  ASSERT_TRUE(std::filesystem::exists(CacheFile()));
  Frames(70);  // the button looks again every second
  EXPECT_TRUE(button->activeSelf());
  // A new run with the cache in place shows it from the start.
  Launch();
  world().Get<SceneManager>()->LoadScene("0.MainMenu");
  Frames(2);
  EXPECT_TRUE(world().FindNamed("Canvas/MoreGamesButton")->activeSelf());
  // Switched off remotely, the panel would stay empty: no button.
  Launch(false);
  world().Get<SceneManager>()->LoadScene("0.MainMenu");
  Frames(2);
  EXPECT_FALSE(world().FindNamed("Canvas/MoreGamesButton")->activeSelf());
}

// The main menu's more-games button opens the panel, which shows the icon the splash downloaded
// and leads to the promoted app's store page through the grown-up check; a picture of it is kept.
TEST_F(CrossPromotionTest, TheMainMenuPanelShowsADownloadedIcon) {
  {
    std::lock_guard lock(mutex);
    icons["a"] = PngBytes(256, 256, folder.path());
  }
  SetDescriptor(Descriptor(1, {{"org.example.one", "a"}}));
  AddPanel(true);
  Frames(1);
  Settle();
  world().Get<SceneManager>()->LoadScene("0.MainMenu");
  Frames(2);
  GameObject* panel = world().FindNamed("Canvas/CrossPromo");
  ASSERT_TRUE(panel);
  EXPECT_FALSE(panel->activeSelf());
  ASSERT_TRUE(world().FindNamed("Canvas/MoreGamesButton")->activeSelf());
  world().FindNamed("Canvas/MoreGamesButton")->GetComponent<Button>()->Press();
  Frames(1);
  Settle();
  ASSERT_TRUE(panel->activeInHierarchy());
  auto* h = panel->GetComponent<SelfCrossPromotionHandler>();
  ASSERT_TRUE(h->PromoImage->sprite);
  EXPECT_EQ(h->PromoImage->sprite->width, 256);
  EXPECT_EQ(h->PromoTitle->text, "Title org.example.one");
  world().FindNamed("Canvas/CrossPromo/Play")->GetComponent<Button>()->Press();
  EXPECT_EQ(GrownUpCheck::pendingUrl(),
            "https://play.google.com/store/apps/details?id=org.example.one");
  GrownUpCheck::Cancel();
  Frames(1);
  std::filesystem::path shot = std::filesystem::path(HV_BINARY_DIR) / "tests" / "promo-panel.png";
  std::string error;
  ASSERT_TRUE(FrameCapture::CaptureScreen(world(), shot, error)) << error;
  std::string png;
  ASSERT_TRUE(ReadWholeFile(shot, png));
  PictureHeader header;
  ASSERT_TRUE(ReadPictureHeader(png, header, error)) << error;
  EXPECT_EQ(header.width, 1920);
  EXPECT_EQ(header.height, 1080);
}

}  // namespace
}  // namespace hv
