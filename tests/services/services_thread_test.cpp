// The desktop services on their real-time threads, as in the window: the
// whole ads start-up, adverts shown and closed, a remote fetch and a consent
// form, with every result crossing threads. Runs under ThreadSanitizer.

#include <gtest/gtest.h>

#include "services/ads/AdsManager.h"
#include "services/analytics/AnalyticsManager.h"
#include "services/consent/ConsentManager.h"
#include "tests/services/ServicesFixture.h"
#include "tests/support/LoopbackServer.h"

namespace hv {
namespace {

class RealTimeServices : public ServicesFixture {
 protected:
  void SetUp() override {
    manager = nullptr;
    Engine::Options o;
    o.dataDir = folder.path();
    o.headless = false;  // service threads on real time, as in the window
    engine = std::make_unique<Engine>(o);
    GameObject* go = world().CreateObject("AdsManager");
    manager = go->AddComponent<AdsManager>();
    adapter = go->AddComponent<AdNetworkAdmob>();
    fetcher = go->AddComponent<FetchAdsRemoteSettings>();
    manager->Admob = adapter;
    manager->RemoteSettings = fetcher;
    manager->InterstitialIDs = {"i1"};
    manager->RewardedIDs = {"r1"};
    manager->BannerIDs = {"b1"};
    manager->MrecIDs = {"m1"};
    Frames(1);
  }
};

TEST_F(RealTimeServices, StartUpAdvertsAndAFetchAcrossThreads) {
  LoopbackServer server;
  server.server.Get("/config", [](const httplib::Request&, httplib::Response& r) {
    r.set_content(R"({"AdsSettings":{"NextInterstitialDelay":4}})", "application/json");
  });
  services().remote().SetUrl(server.Url("/config"));
  services().consent().SetGeography(DebugGeography::RequiresConsent);

  manager->Initialize_AdNetworks();
  ASSERT_TRUE(FramesUntil([&] { return services().consent().formShowing(); }));
  ASSERT_TRUE(services().consent().Answer(true));
  // Four one-second steps of game time (frames here are 1/60 s of game time each).
  ASSERT_TRUE(FramesUntil([&] { return manager->startupDone(); }, 30));
  EXPECT_EQ(Delay(), 4);
  EXPECT_TRUE(log.Contains("Personalized Ads : False"));

  // Frames here outrun real time, so the network's own start may come after the last step.
  ASSERT_TRUE(
      FramesUntil([&] { return adapter->isInitialized && FirebaseManager::hasInitialized; }));
  manager->ShowBanner();
  manager->ShowMREC();
  ASSERT_TRUE(FramesUntil([&] {
    auto s = services().ads().screen();
    return s.banner.shown && s.mrec.shown;
  }));
  ASSERT_TRUE(FramesUntil([&] { return manager->HasInterstitial(); }));
  manager->ShowInterstitial("Threads");
  ASSERT_TRUE(services().ads().screen().fullScreen);
  EXPECT_FALSE(services().ads().screen().banner.shown);
  ASSERT_TRUE(FramesUntil([&] { return services().analytics().linesWritten() >= 3; }))
      << services().analytics().linesWritten()
      << " lines, analytics up: " << FirebaseManager::hasInitialized;
  EXPECT_EQ(services().analytics().lastEventName(), "ad_impression");
  ASSERT_TRUE(services().ads().CloseFullScreen());
  ASSERT_TRUE(FramesUntil([&] { return services().ads().screen().banner.shown; }));
  // The closed interstitial is replaced by a new load.
  ASSERT_TRUE(FramesUntil([&] { return adapter->HasInterstitial(false); }));
}

}  // namespace
}  // namespace hv
