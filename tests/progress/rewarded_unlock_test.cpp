// Unlocking one character by a rewarded advert: the locked look's button asks the scene's
// rewarded adapter, which goes through the ads manager and its network adapter over a scripted
// advertising service; earned (for good, across a restart), closed early, and offline.

#include <memory>

#include "engine/platform/AdvertisingSdk.h"
#include "engine/platform/Services.h"
#include "engine/ui/Graphic.h"
#include "progress/Unlocks.h"
#include "services/ads/AdNetworkAdmob.h"
#include "services/ads/AdsManager.h"
#include "tests/progress/StarSceneFixture.h"

namespace hv::test {
namespace {

// A rewarded advert whose end the test decides: watched to the end or closed early.
class ScriptedAd : public FullScreenAd {
 public:
  enum class End { Earned, ClosedEarly };
  ScriptedAd(FullScreenEvents events, End end) : events_(std::move(events)), end_(end) {}
  bool CanShowAd() const override { return !shown_; }
  void Show(std::function<void(const AdReward&)> onEarned) override {
    shown_ = true;
    if (events_.onOpened) events_.onOpened();
    if (end_ == End::Earned && onEarned) onEarned({"coins", 1});
    if (events_.onClosed) events_.onClosed();
  }
  void Destroy() override {}
  bool shown() const { return shown_; }

 private:
  FullScreenEvents events_;
  End end_;
  bool shown_ = false;
};

class ScriptedBanner : public BannerView {
 public:
  void LoadAd(const AdRequest&) override {}
  void Show() override {}
  void Hide() override {}
  void Destroy() override {}
};

// An advertising service that is ready at once and loads every advert at once.
class ScriptedAds : public AdvertisingSdk {
 public:
  ScriptedAd::End rewardedEnd = ScriptedAd::End::Earned;
  int rewardedShown = 0;
  std::vector<std::shared_ptr<ScriptedAd>> rewarded;

  void SetPauseOnBackground(bool) override {}
  void SetRequestConfiguration(const RequestConfiguration& c) override { config_ = c; }
  RequestConfiguration requestConfiguration() const override { return config_; }
  void SetEventsOnMainThread(bool) override {}
  void Initialize(std::function<void()> onComplete) override { onComplete(); }
  int FullWidth() const override { return 1920; }
  AdSize AnchoredAdaptiveSize(int width) const override { return {width, 90}; }
  std::shared_ptr<BannerView> CreateBannerView(const std::string&, AdSize, AdPosition,
                                               BannerEvents) override {
    return std::make_shared<ScriptedBanner>();
  }
  void Load(FullScreenKind kind, const std::string&, const AdRequest&, FullScreenEvents events,
            FullScreenLoaded loaded) override {
    if (kind != FullScreenKind::Rewarded) {
      loaded(nullptr, AdError{3, "no fill"});
      return;
    }
    auto ad = std::make_shared<ScriptedAd>(std::move(events), rewardedEnd);
    rewarded.push_back(ad);
    loaded(ad, std::nullopt);
  }
  int SubscribeAppState(std::function<void(AppState)>) override { return 1; }
  void UnsubscribeAppState(int) override {}

 private:
  RequestConfiguration config_;
};

class Network : public Reachability {
 public:
  bool online = true;
  bool IsReachable() const override { return online; }
};

class ToastLog : public Toasts {
 public:
  std::vector<std::string> shown;
  void Show(const std::string& message, bool) override { shown.push_back(message); }
  std::string current() const override { return shown.empty() ? "" : shown.back(); }
};

class RewardedUnlock : public StarScene {
 protected:
  void TearDown() override {
    StarScene::TearDown();
    Logger::Get().SetEnabled(true);  // the ads manager switches the log off in release builds
  }

  /// The garden with an ads manager whose adapter has a rewarded advert loaded.
  void OpenWithAds() {
    Open("5.GardenScene");
    world().Provide<AdvertisingSdk>(&service);
    world().Provide<Reachability>(&network);
    world().Provide<Toasts>(&toasts);
    GameObject* go = world().CreateObject("Ads");
    manager = go->AddComponent<AdsManager>();
    adapter = go->AddComponent<AdNetworkAdmob>();
    manager->TestAds = true;
    manager->Admob = adapter;
    Frames(2);
    adapter->Initialize();
    Frames(3);
    ASSERT_TRUE(adapter->HasRewarded(false)) << "no rewarded advert loaded";
    Tap("NewCharIcon");
    ASSERT_TRUE(Obj("NewCharacters")->activeInHierarchy());
  }
  // Shown in the new-characters panel (whether the panel itself is open or not).
  bool GrandmaShown() { return Obj("Canvas/CharacterPopup/NewCharacters/Grandma")->activeSelf(); }
  bool NewCharactersOpen() {
    return Obj("Canvas/CharacterPopup/NewCharacters")->activeInHierarchy();
  }
  bool LockedLookShown() { return Obj("GrandmaLocked")->GetComponent<Graphic>()->shown(); }

  ScriptedAds service;
  Network network;
  ToastLog toasts;
  AdsManager* manager = nullptr;
  AdNetworkAdmob* adapter = nullptr;
};

TEST_F(RewardedUnlock, AnAdvertWatchedToTheEndUnlocksTheCharacterAcrossARestart) {
  OpenWithAds();
  ASSERT_FALSE(GrandmaShown());
  Tap("GrandmaLocked");
  Frames(2);
  ASSERT_EQ(service.rewarded.size(), 2u) << "the shown advert and the next one loading";
  EXPECT_TRUE(service.rewarded.front()->shown());
  EXPECT_EQ(Prefs().GetInt("Grandma", 0), 1);
  EXPECT_TRUE(GrandmaShown());
  EXPECT_FALSE(NewCharactersOpen()) << "the panel closes once she is unlocked";
  EXPECT_FALSE(LockedLookShown());
  EXPECT_EQ(Prefs().GetInt("Grandpa", 0), 0);
  EXPECT_TRUE(toasts.shown.empty());

  // After quitting and starting the game again she is still unlocked, in the new-characters
  // panel and in the popup's grandparents panel, and the locked look is gone.
  Quit();
  Open("5.GardenScene");
  Tap("NewCharIcon");
  EXPECT_TRUE(GrandmaShown());
  EXPECT_FALSE(LockedLookShown());
  EXPECT_EQ(Prefs().GetInt("Grandma", 0), 1);
  Tap("PopupIcon");
  Wait(0.4);
  Tap("TabGrandparents");
  EXPECT_TRUE(Obj("Canvas/CharacterPopup/Window/GrandParents/Grandma")->activeInHierarchy());
  EXPECT_FALSE(Obj("Canvas/CharacterPopup/Window/GrandParents/Grandpa")->activeInHierarchy());
}

TEST_F(RewardedUnlock, AnAdvertClosedEarlyUnlocksNothing) {
  service.rewardedEnd = ScriptedAd::End::ClosedEarly;
  OpenWithAds();
  Tap("GrandmaLocked");
  Frames(3);
  ASSERT_FALSE(service.rewarded.empty());
  EXPECT_TRUE(service.rewarded.front()->shown());
  EXPECT_FALSE(Prefs().HasKey("Grandma"));
  EXPECT_FALSE(GrandmaShown());
  EXPECT_TRUE(LockedLookShown());
}

TEST_F(RewardedUnlock, OfflineTheAdsToastShowsAndNothingIsUnlocked) {
  OpenWithAds();
  network.online = false;
  Tap("GrandmaLocked");
  Frames(3);
  EXPECT_EQ(toasts.shown, (std::vector<std::string>{"Sorry, No Internet Connection!"}));
  EXPECT_FALSE(service.rewarded.front()->shown());
  EXPECT_FALSE(Prefs().HasKey("Grandma"));
  EXPECT_FALSE(GrandmaShown());
}

}  // namespace
}  // namespace hv::test
