// Web GET over libcurl against a loopback server: answers, errors, the body
// cap, timeouts, offline files and where redirects may lead.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <thread>

#include "engine/platform/DesktopServices.h"
#include "engine/platform/WebRequest.h"
#include "tests/engine/platform/TempFolder.h"
#include "tests/support/LoopbackServer.h"

namespace hv {
namespace {

// Tight limits that keep the failure cases quick. The cap of 100 bytes is what the /exact and
// /over bodies straddle, at 100 and 101 bytes.
WebOptions Short() {
  WebOptions o;
  o.connectTimeout = 1;
  o.totalTimeout = 0.5;
  o.maxBytes = 100;
  return o;
}

TEST(WebRequest, AnswersErrorsAndLimits) {
  LoopbackServer s;
  s.server.Get("/ok", [](const httplib::Request&, httplib::Response& r) {
    r.set_content("hello", "text/plain");
  });
  s.server.Get("/exact", [](const httplib::Request&, httplib::Response& r) {
    r.set_content(std::string(100, 'a'), "text/plain");
  });
  s.server.Get("/over", [](const httplib::Request&, httplib::Response& r) {
    r.set_content(std::string(101, 'a'), "text/plain");
  });
  s.server.Get("/missing", [](const httplib::Request&, httplib::Response& r) { r.status = 404; });
  // The stall of 3 is far beyond the total timeout of 0.5, so the client must give up before any
  // answer is sent.
  s.server.Get("/stall", [&](const httplib::Request&, httplib::Response& r) {
    s.Stall(3);
    r.set_content("late", "text/plain");
  });
  s.server.Get("/to-ok",
               [](const httplib::Request&, httplib::Response& r) { r.set_redirect("/ok"); });
  s.server.Get("/to-file", [](const httplib::Request&, httplib::Response& r) {
    r.set_redirect("file:///etc/hostname");
  });
  // For a case that should succeed, bodyOrError is compared with the body, otherwise with the
  // error text. Null means only the ok flag is checked, as for /to-file, where the redirect must
  // fail whatever the wording.
  struct Case {
    const char* path;
    bool ok;
    const char* bodyOrError;
  } cases[] = {
      {"/ok", true, "hello"},
      {"/exact", true, nullptr},
      {"/over", false, "the body is larger than 100 bytes"},
      {"/missing", false, "HTTP 404"},
      {"/stall", false, "timed out"},
      {"/to-ok", true, "hello"},
      {"/to-file", false, nullptr},
  };
  for (const auto& c : cases) {
    auto start = std::chrono::steady_clock::now();
    WebResult r = WebClient::GetNow(s.Url(c.path), Short());
    double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(r.ok, c.ok) << c.path << ": " << r.error;
    if (c.bodyOrError) {
      EXPECT_EQ(c.ok ? r.body : r.error, c.bodyOrError) << c.path;
    }
    EXPECT_LT(took, 2.5) << c.path;  // bounded by the timeouts, not by the server
  }
}

TEST(WebRequest, FilesServeOfflineUseOnlyWhenAllowed) {
  TempFolder dir;
  auto file = dir.path() / "remote.json";
  std::ofstream(file) << "{\"a\":1}";
  // allowFile is left at its default here, and the first read shows that the default permits file
  // URLs.
  WebOptions o = Short();
  WebResult r = WebClient::GetNow("file://" + file.string(), o);
  EXPECT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.body, "{\"a\":1}");
  o.allowFile = false;
  EXPECT_FALSE(WebClient::GetNow("file://" + file.string(), o).ok);
  // Files are allowed again through fresh options, so this failure comes from the absent file and
  // not from the switch.
  EXPECT_FALSE(WebClient::GetNow("file://" + (dir.path() / "none").string(), Short()).ok);
}

TEST(WebRequest, TheClientCompletesOnItsThreadAndStopsWithStalledRequests) {
  LoopbackServer s;
  s.server.Get("/stall", [&](const httplib::Request&, httplib::Response& r) {
    s.Stall(5);
    r.set_content("late", "text/plain");
  });
  // Atomic because the callback may run on the client's thread, and declared outside the block so
  // that it outlives the client.
  std::atomic<int> done{0};
  auto start = std::chrono::steady_clock::now();
  {
    WebClient client(1);
    WebOptions o;
    // Neither this timeout of 30 nor the server's stall of 5 can end the request within the 3
    // second limit below, so only cancellation by the destructor passes.
    o.totalTimeout = 30;
    client.Get(s.Url("/stall"), o, [&](const WebResult&) { ++done; });
    // Gives the worker time to pick the request up, so that destruction really meets a transfer in
    // progress.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(client.busy(), 1u);
  }  // the client is destroyed with the request in flight: it is cancelled, not awaited
  double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_LT(took, 3.0);
  EXPECT_EQ(done.load(), 0);
}

TEST(Reachability, AProbeOfAHostThatAnswersAndOneThatDoesNot) {
  LoopbackServer s;
  s.server.Get("/", [](const httplib::Request&, httplib::Response& r) { r.status = 204; });
  WebClient web(1);
  // The client is declared before the object that is given it, so it is destroyed after it. The
  // flag is the offline switch, false here and true for the second instance below.
  DesktopReachability reach(web, false);
  reach.SetProbe(s.Url("/"), 0.5);
  // Polls for at most 300 x 10 ms, about 3 seconds, then returns even if the probe is still
  // running. The expectation after each call decides the result.
  auto settle = [&] {
    for (int i = 0; i < 300 && reach.probing(); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
  };
  reach.Tick(0);
  settle();
  EXPECT_TRUE(reach.IsReachable());
  // With the server gone, a new probe would give a different answer, so a result that is still
  // true at 0.2 must be the cached one. The tick at 1.0 is past the 0.5 interval and probes again.
  s.Stop();
  reach.Tick(0.2);  // within the interval: the cached answer stands
  EXPECT_FALSE(reach.probing());
  EXPECT_TRUE(reach.IsReachable());
  reach.Tick(1.0);
  settle();
  EXPECT_FALSE(reach.IsReachable());
  reach.Force(true);
  EXPECT_TRUE(reach.IsReachable());

  DesktopReachability offline(web, true);
  // Forcing reachability overrides a failed probe, as shown above, but not the offline switch.
  offline.Force(true);
  EXPECT_FALSE(offline.IsReachable());
}

}  // namespace
}  // namespace hv
