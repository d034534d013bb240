// Scenario commands and expectations of the ads layer (listed in docs/scripting.md):
//   ads-rewarded PLACEMENT             asks for a rewarded advert; its reward logs
//                                      "Reward handed out: PLACEMENT"
//   ads-interstitial-reward PLACEMENT  an interstitial that carries that reward
//   expect rewards N                   rewards handed out since the scenario began
//   expect ads-startup BOOL            the start-up sequence has run to its end
//   interstitial-asks-reset            forgets the interstitial requests so far
//   expect interstitial-asks N         plain interstitial requests since then, shown or not

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/script/ScriptApi.h"
#include "services/ads/AdsManager.h"

namespace hv {

namespace {

int gRewards = 0;

AdsManager& Manager() {
  if (!AdsManager::Instance) throw ExpectationFailed("expected an ads manager, got none");
  return *AdsManager::Instance;
}

AdsManager::UserReward RewardFor(const std::string& placement) {
  return [placement] {
    ++gRewards;
    Log("Reward handed out: " + placement);
  };
}

[[maybe_unused]] const bool kRewarded =
    RegisterScriptCommand("ads-rewarded", [](ScriptContext&, const Args& a) {
      if (a.size() != 1) throw ScriptError("usage: ads-rewarded PLACEMENT");
      Manager().ShowRewarded(RewardFor(a[0]), a[0]);
    });

[[maybe_unused]] const bool kInterReward =
    RegisterScriptCommand("ads-interstitial-reward", [](ScriptContext&, const Args& a) {
      if (a.size() != 1) throw ScriptError("usage: ads-interstitial-reward PLACEMENT");
      Manager().ShowInterstitial(RewardFor(a[0]), a[0]);
    });

[[maybe_unused]] const bool kRewards =
    RegisterGlobalExpectation("rewards", [](ScriptContext&, const Args& a) {
      if (a.size() != 1) throw ScriptError("usage: expect rewards N");
      ScriptContext::Expect(gRewards == ParseInt(a[0]), a[0], gRewards);
    });

[[maybe_unused]] const bool kStartup =
    RegisterGlobalExpectation("ads-startup", [](ScriptContext&, const Args& a) {
      if (a.size() != 1) throw ScriptError("usage: expect ads-startup BOOL");
      bool got = Manager().startupDone();
      ScriptContext::Expect(got == ParseBool(a[0]), a[0], got ? "true" : "false");
    });

// Requests before this index were forgotten by interstitial-asks-reset.
size_t gAsksFrom = 0;

[[maybe_unused]] const bool kAsksReset = RegisterScriptCommand(
    "interstitial-asks-reset", {"interstitial-asks-reset", 0, 0},
    [](ScriptContext&, const Args&) { gAsksFrom = Manager().interstitialAsks().size(); });

[[maybe_unused]] const bool kAsks = RegisterGlobalExpectation(
    "interstitial-asks", {"expect interstitial-asks N", 1, 1}, [](ScriptContext&, const Args& a) {
      const std::vector<std::string>& all = Manager().interstitialAsks();
      std::vector<std::string> asks(
          all.begin() + static_cast<long>(std::min(gAsksFrom, all.size())), all.end());
      std::string got = std::to_string(asks.size());
      for (size_t i = 0; i < asks.size(); ++i) got += (i ? ", " : " (") + asks[i];
      if (!asks.empty()) got += ")";
      ScriptContext::Expect(static_cast<int>(asks.size()) == ParseInt(a[0]), a[0], got);
    });

}  // namespace

}  // namespace hv
