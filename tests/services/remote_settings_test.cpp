// Remote tuning values: what a fetch does with good and bad answers, and what
// a stored value does on the next launch. The answers come from a server on
// the loopback interface.

#include <gtest/gtest.h>

#include <string>

#include "services/ads/AdsManager.h"
#include "tests/services/ServicesFixture.h"
#include "tests/support/LoopbackServer.h"

namespace hv {
namespace {

// The tests share one pattern: launch with a delay of 25 already stored, point the remote client
// at the loopback server, let the fetcher run and step frames until the completion count rises.
// They then compare the delay in force, the stored text and the log. The numbers tell the sources
// apart: 25 is the stored value, 7 and 3 come from answers, and 10 comes from the assets.
constexpr const char* kStored = "{\"NextInterstitialDelay\":25}";

class RemoteSettingsTest : public ServicesFixture {
 protected:
  void SetUp() override {
    Start([](PreferenceStore& p) { p.SetString("AdsSettings_Key", kStored); });
  }
  /// Fetches from path and waits for the completion.
  void FetchFrom(const std::string& path) {
    // The fetch is a step of the start-up that follows the accepted policy.
    services().web().Allow();
    auto& rc = services().remote();
    rc.SetUrl(path.empty() ? "" : server.Url(path));
    // Both limits are small so that the bad answers can cross them quickly: the stalling one waits
    // 3 s against 0.5 s, and the oversized one pads its body with 8000 characters against 4096
    // bytes.
    rc.options().totalTimeout = 0.5;
    rc.options().maxBytes = 4096;
    // Read before Initialize(), so that this fetch's completion is the one that raises it. Failed
    // fetches count too, which lets the bad-answer tests wait here as well.
    int before = rc.fetchesCompleted();
    fetcher->Initialize();
    ASSERT_TRUE(FramesUntil([&] { return rc.fetchesCompleted() > before; }));
  }
  LoopbackServer server;
};

TEST_F(RemoteSettingsTest, AStoredValueIsInForceFromTheStart) {
  EXPECT_EQ(Delay(), 25);
  EXPECT_TRUE(log.Contains("Loaded RemoteSettings: \n\n" + std::string(kStored)));
}

TEST_F(RemoteSettingsTest, AGoodAnswerTakesEffectAtOnceAndOnTheNextLaunch) {
  // The handler has to be registered before FetchFrom(), whose call to Url() starts the server.
  server.server.Get("/ok", [](const httplib::Request&, httplib::Response& res) {
    res.set_content(R"({"AdsSettings":{"NextInterstitialDelay":7},"showAds":false})",
                    "application/json");
  });
  FetchFrom("/ok");
  EXPECT_EQ(Delay(), 7);
  // Only the inner "AdsSettings" object is stored; "showAds" stays out of this text.
  EXPECT_EQ(engine->prefs().GetString("AdsSettings_Key"), "{\"NextInterstitialDelay\":7}");
  // The fallback passed is true, so false can only have come from the answer.
  EXPECT_FALSE(services().remote().GetBool("showAds", true));
  // The gap the manager opens uses the new value.
  manager->ExtendInterstitialTime();
  EXPECT_NEAR(manager->InterstitialTimer, world().time().time + 7, 1e-3);

  // A second launch without a preference callback and without a fetch, so the 7 has to come from
  // what the first launch stored.
  Start();
  EXPECT_EQ(Delay(), 7);
}

// One row of the table below; logLine is a part of the expected log text, not the whole entry.
struct BadAnswer {
  const char* name;
  int status;
  std::string body;
  double stall;  // seconds the server waits before answering
  const char* logLine;
};

class RemoteSettingsBadAnswer : public RemoteSettingsTest,
                                public ::testing::WithParamInterface<BadAnswer> {};

TEST_P(RemoteSettingsBadAnswer, LeavesALogLineAndTheStoredValues) {
  const BadAnswer& c = GetParam();
  server.server.Get("/answer", [&](const httplib::Request&, httplib::Response& res) {
    // Stall() also ends when the server stops, so a client that gives up after 0.5 s does not
    // leave the test waiting out the full 3 s.
    if (c.stall > 0) server.Stall(c.stall);
    res.status = c.status;
    res.set_content(c.body, "application/json");
  });
  FetchFrom("/answer");
  bool found = false;
  for (const auto& e : log.Entries()) found = found || e.text.find(c.logLine) != std::string::npos;
  EXPECT_TRUE(found) << "no log line containing: " << c.logLine;
  EXPECT_EQ(engine->prefs().GetString("AdsSettings_Key"), kStored);
  EXPECT_EQ(Delay(), 25);
  // Play goes on: frames still run and the manager still works.
  Frames(2);
  manager->ExtendInterstitialTime();
  EXPECT_NEAR(manager->InterstitialTimer, world().time().time + 25, 1e-3);
}

// The stalled and oversized answers carry a well-formed delay of 3. If either limit were ignored,
// the delay would become 3 and the check for 25 would fail.
INSTANTIATE_TEST_SUITE_P(
    Answers, RemoteSettingsBadAnswer,
    ::testing::Values(
        BadAnswer{"Malformed", 200, "{\"AdsSettings\": {\"Next", 0, "not a JSON object"},
        BadAnswer{"NotAnObject", 200, "[1,2,3]", 0, "not a JSON object"},
        BadAnswer{"Short", 200, R"({"AdsSettings":"{"})", 0, "\"AdsSettings\" is empty"},
        BadAnswer{"EmptyObject", 200, R"({"AdsSettings":{}})", 0, "\"AdsSettings\" is empty"},
        BadAnswer{"Missing", 200, R"({"showAds":true})", 0, "\"AdsSettings\" is empty"},
        BadAnswer{"WrongTypes", 200, R"({"AdsSettings":{"NextInterstitialDelay":"soon"}})", 0,
                  "cannot be read as ad settings"},
        BadAnswer{"SettingsNotJson", 200, R"({"AdsSettings":"NextInterstitialDelay=3"})", 0,
                  "cannot be read as ad settings"},
        BadAnswer{"ServerError", 500, "oops", 0, "fetch failed: HTTP 500"},
        BadAnswer{"NotFound", 404, "", 0, "fetch failed: HTTP 404"},
        BadAnswer{"Stalls", 200, R"({"AdsSettings":{"NextInterstitialDelay":3}})", 3,
                  "fetch failed: timed out"},
        BadAnswer{"Oversized", 200,
                  R"({"AdsSettings":{"NextInterstitialDelay":3},"pad":")" + std::string(8000, 'x') +
                      "\"}",
                  0, "fetch failed: the body is larger than 4096 bytes"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RemoteSettingsTest, NoAddressIsAFetchThatFailsCleanly) {
  FetchFrom("");
  EXPECT_TRUE(log.Contains("RemoteConfig: fetch failed: no address is set"));
  EXPECT_EQ(Delay(), 25);
}

TEST_F(RemoteSettingsTest, NoServerListeningFailsCleanly) {
  std::string url = server.Url("/gone");
  server.Stop();
  auto& rc = services().remote();
  rc.SetUrl(url);
  int before = rc.fetchesCompleted();
  fetcher->Initialize();
  ASSERT_TRUE(FramesUntil([&] { return rc.fetchesCompleted() > before; }));
  EXPECT_EQ(Delay(), 25);
}

// Uses plain TEST because each stored text needs a launch of its own. The local class supplies the
// TestBody() that gtest leaves pure virtual and makes the fixture's members public.
TEST(RemoteSettingsStore, AnUnreadableStoredValueIsReplacedByTheAssetsValues) {
  for (const char* stored : {"garbage", "{\"NextInterstitialDelay\":\"x\"}", "[]"}) {
    class Launch : public ServicesFixture {
     public:
      void TestBody() override {}
      using ServicesFixture::Delay;
      using ServicesFixture::engine;
      using ServicesFixture::log;
      using ServicesFixture::Start;
    } launch;
    // gtest does not call SetUp() on a fixture built by hand, so the launch is started here.
    launch.Start([&](PreferenceStore& p) { p.SetString("AdsSettings_Key", stored); });
    EXPECT_EQ(launch.Delay(), 10) << stored;
    EXPECT_EQ(launch.engine->prefs().GetString("AdsSettings_Key"),
              "{\"ShowInternetPopup\":true,\"ShowMediationOn2GB\":false,"
              "\"NextInterstitialDelay\":10}")
        << stored;
    EXPECT_TRUE(launch.log.Contains(
        "RemoteSettings: the stored settings cannot be read; storing the defaults again"));
    // TearDown() is not called either; the engine is ended while the rest of the fixture still
    // exists.
    launch.engine.reset();
  }
}

}  // namespace
}  // namespace hv
