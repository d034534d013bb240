#pragma once
// The moments scenes ask for adverts: a tap counter, a darkened veil, a closing panel, a
// rewarded adapter that turns an earned reward into scene actions, and the cover shown on
// screens that need the network while it is gone. Each only names its request; whether an
// advert shows is the ads manager's decision.

#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/Registry.h"
#include "engine/core/Sequence.h"
#include "engine/core/World.h"

namespace hv {

class Image;
class Text;

/// Asks for an interstitial on every second call, cycling 1..6. The game's counter lives on
/// an object that survives scene loads and counts navigation moments only (going home, a
/// card that leaves the selection screen), never a tap on something a child plays with.
class ads_sequence : public Component {
 public:
  /// The first counter alive; navigation moments count on it.
  static ads_sequence* instance;
  int ads_counter = 0;
  void Awake() override;
  void OnDestroy() override;
  void checking_counter();
  /// A navigation moment: one count on the live counter, nothing when there is none.
  static void Navigated();
};

/// A veil darkened over the screen for 3 s with an interstitial asked for in the middle.
class LoadingAdCaller : public Component {
 public:
  static LoadingAdCaller* instance;
  Ref<GameObject> loadingFaded;
  Ref<Image> blkImage;

  void Awake() override;
  void OnDestroy() override;
  void LoadingAd();

 private:
  Sequence Veil();
};

/// A panel that asks for an interstitial as it closes.
class LoadingAdCounter : public Component {
 public:
  int second = 0;
  Ref<Text> sec;
  void ClosePanelCallAd();
  void DisbalePanel();
};

/// Asks for an interstitial; its object survives scene loads.
class IntCall : public Component {
 public:
  void Start() override;
  void AdCallTest();
};

/// Runs the actions bound to OnRewardComplete once the rewarded advert's reward is earned.
class RewardedAdAdapter : public Component {
 public:
  std::string PlacementName;
  std::vector<OperationCall> OnRewardComplete;
  void CallRewardedAd();
};

/// Covers a network-only screen while the internet is gone, and mutes the game.
class CheckingConnections : public Component {
 public:
  Ref<GameObject> obj;
  void OnEnable() override;
  void OnDisable() override;
  void check();

 private:
  Sequence Watch();
  bool muted_ = false;  // this watcher turned the sound off
};

/// A panel that stays hidden until something shows it.
class LoadScreenWithNativeAd_TQ : public Component {
 public:
  void Start() override;
};

}  // namespace hv
