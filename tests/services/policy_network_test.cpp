// Nothing reaches the network before the privacy policy is accepted: with an
// internet probe and remote settings configured, the opening scene's age gate
// stands without a single request; accepting it starts both.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <thread>

#include "engine/Engine.h"
#include "engine/platform/AtomicFile.h"
#include "engine/platform/DesktopServices.h"
#include "engine/platform/WebRequest.h"
#include "engine/scene/SceneManager.h"
#include "services/consent/ConsentManager.h"
#include "tests/engine/platform/TempFolder.h"
#include "tests/support/LoopbackServer.h"

namespace hv {
namespace {

class PolicyNetworkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server.server.Get(R"(/(\w+))", [this](const httplib::Request& req, httplib::Response& res) {
      {
        std::lock_guard lock(mutex);
        ++hits[req.path];
      }
      if (req.path == "/remote")
        res.set_content(R"({"showAds":false})", "application/json");
      else
        res.status = 204;
    });
    std::string error;
    ASSERT_TRUE(WriteFileAtomically(config,
                                    "{\"reachabilityUrl\":\"" + server.Url("/probe") +
                                        "\",\"reachabilityInterval\":0.5,\"remoteConfigUrl\":\"" +
                                        server.Url("/remote") + "\"}",
                                    error))
        << error;
  }
  void TearDown() override {
    engine.reset();
    server.Stop();
  }

  void Launch() {
    engine.reset();
    Engine::Options o;
    o.dataDir = folder.path() / "data";
    o.configFile = config;
    engine = std::make_unique<Engine>(o);
    ASSERT_TRUE(engine->scenes().LoadScene(0));
  }
  /// Headless frames with a moment of real time each, so a request that was started lands.
  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      engine->Frame(1.0 / 60.0);
      if (i % 10 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    DesktopServices::Of(engine->world())->Settle(5);
  }
  int Hits(const std::string& path) {
    std::lock_guard lock(mutex);
    return hits[path];
  }
  int AllHits() {
    std::lock_guard lock(mutex);
    int n = 0;
    for (const auto& [path, count] : hits) n += count;
    return n;
  }

  TempFolder folder;
  std::filesystem::path config = folder.path() / "config.json";
  LoopbackServer server;
  std::mutex mutex;
  std::map<std::string, int> hits;
  std::unique_ptr<Engine> engine;
};

TEST_F(PolicyNetworkTest, TheAgeGateStandsWithoutARequestAndAcceptingStartsTheProbe) {
  Launch();
  // Four seconds of the age gate, eight probe intervals.
  Frames(240);
  EXPECT_EQ(AllHits(), 0);
  ASSERT_FALSE(engine->world().Get<WebClient>()->allowed());

  ASSERT_TRUE(AgeSelect::_instance);  // the opening scene's age gate is up
  AgeSelect::_instance->AcceptBtn();
  Frames(300);
  EXPECT_GE(Hits("/probe"), 2);
  EXPECT_EQ(Hits("/remote"), 1);

  // A later launch passes the gate at once: the policy stays accepted.
  hits.clear();
  Launch();
  Frames(300);
  EXPECT_GE(Hits("/probe"), 1);
  EXPECT_EQ(Hits("/remote"), 1);
}

// A request asked for while the client is held fails at once, without reaching the host.
TEST_F(PolicyNetworkTest, ARequestBeforeTheNetworkIsAllowedFailsWithoutBeingSent) {
  WebClient web(1, false);
  std::atomic<int> done{0};
  std::string error;
  std::mutex m;
  web.Get(server.Url("/early"), WebOptions{}, [&](const WebResult& r) {
    std::lock_guard lock(m);
    error = r.ok ? "ok" : r.error;
    ++done;
  });
  for (int i = 0; i < 500 && done == 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  ASSERT_EQ(done.load(), 1);
  EXPECT_EQ(error, WebClient::kHeldError);
  web.Allow();
  web.Get(server.Url("/late"), WebOptions{}, [&](const WebResult&) { ++done; });
  for (int i = 0; i < 1000 && done < 2; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  EXPECT_EQ(Hits("/early"), 0);
  EXPECT_EQ(Hits("/late"), 1);
}

}  // namespace
}  // namespace hv
