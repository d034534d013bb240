#pragma once
// An engine with an ads manager object (manager, adapter, remote fetcher) built
// in code, over the desktop services, in a data folder the test owns.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "engine/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/DesktopServices.h"
#include "engine/platform/PreferenceStore.h"
#include "services/ads/AdNetworkAdmob.h"
#include "services/ads/AdsManager.h"
#include "services/ads/FetchAdsRemoteSettings.h"
#include "tests/engine/platform/TempFolder.h"

namespace hv {

class ServicesFixture : public ::testing::Test {
 protected:
  void SetUp() override { Start(); }
  void TearDown() override { engine.reset(); }

  /// (Re)starts the engine on the same data folder, like a new launch.
  void Start(std::function<void(PreferenceStore&)> beforeManager = {}) {
    manager = nullptr;
    engine.reset();
    Engine::Options o;
    o.dataDir = folder.path();
    engine = std::make_unique<Engine>(o);
    if (beforeManager) beforeManager(engine->prefs());
    GameObject* go = world().CreateObject("AdsManager");
    manager = go->AddComponent<AdsManager>();
    adapter = go->AddComponent<AdNetworkAdmob>();
    fetcher = go->AddComponent<FetchAdsRemoteSettings>();
    manager->Admob = adapter;
    manager->RemoteSettings = fetcher;
    manager->InterstitialIDs = {"i1", "i2"};
    manager->RewardedIDs = {"r1"};
    manager->BannerIDs = {"b1"};
    Frames(1);
  }

  World& world() { return engine->world(); }
  DesktopServices& services() { return *DesktopServices::Of(world()); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine->Frame(1.0 / 60.0);
  }
  /// Runs frames (and real time) until pred holds or seconds of real time pass.
  bool FramesUntil(const std::function<bool()>& pred, double seconds = 10) {
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
      if (pred()) return true;
      Frames(1);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return pred();
  }
  int Delay() { return AdsRemoteSettings::Instance().NextInterstitialDelay; }

  TempFolder folder;
  LogCapture log;
  std::unique_ptr<Engine> engine;
  AdsManager* manager = nullptr;
  AdNetworkAdmob* adapter = nullptr;
  FetchAdsRemoteSettings* fetcher = nullptr;
};

}  // namespace hv
