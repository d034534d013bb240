// The ads test screen of developer builds: one button per advert operation, a
// test score in the preference store and a test share of the screen.

#include "engine/core/Log.h"
#include "engine/core/Ref.h"
#include "engine/core/Registry.h"
#include "engine/core/Sequence.h"
#include "engine/platform/Folders.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/platform/Services.h"
#include "engine/render/FrameCapture.h"
#include "engine/ui/Text.h"
#include "services/ads/AdsManager.h"
#include "services/crosspromo/SelfCrossPromotionHandler.h"

namespace hv {

// Each button runs one operation registered by name below. Advert calls go through
// AdsManager::Instance and do nothing while there is none; the interstitial buttons differ only in
// the placement they pass to one shared helper. The score lives in the preference store under
// "Score" and is read back from there for display. Sharing runs as a sequence that first writes a
// screenshot and then offers it to the share sheet.
class TestAdCalls : public Component {
 public:
  Ref<Text> RewardedText;
  int testInt = 0;

  void Start() override { ShowScore(); }
  void ShowBanner() {
    Log("Calling Banner");
    if (AdsManager* ads = AdsManager::Instance) {
      ads->ShowBanner();
      // Says only that the call was made, not that a banner appeared.
      if (auto* t = world().Get<Toasts>()) t->Show("Calling banner ", true);
    }
  }
  void HideBanner() {
    Log("Calling Banner");
    if (AdsManager* ads = AdsManager::Instance) ads->HideBanner();
  }
  void ShowPromotion() {
    if (ShowCrossPromotion_TQ::instance) ShowCrossPromotion_TQ::instance->ShowCrossPromo();
  }
  // Differs by one capital letter from the private Interstitial, which takes the placement.
  void InterStitial() { Interstitial("Interstitial"); }
  void GamePause() { Interstitial("Pause"); }
  void GameEnd() { Interstitial("End"); }
  void Selection() { Interstitial("Selection"); }
  void VideoAd() { Interstitial("Video"); }
  void AddReward() {
    auto* prefs = world().Get<PreferenceStore>();
    // A missing score counts as 0, so the first press stores 300 and the second 600.
    prefs->SetInt("Score", prefs->GetInt("Score", 0) + 300);
    ShowScore();
  }
  void TakeScreenShotAndShare() { StartSequence(TestShare()); }
  void VideoAdLovin() {}

 private:
  void Interstitial(const std::string& placement) {
    if (AdsManager* ads = AdsManager::Instance) ads->ShowInterstitial(placement);
  }
  void ShowScore() {
    // Without a label the store is not read at all.
    if (RewardedText)
      RewardedText->text = std::to_string(world().Get<PreferenceStore>()->GetInt("Score", 0));
  }
  Sequence TestShare() {
    // Puts the capture after the frame's work, outside the button's own handler.
    co_await EndOfFrame();
    const Folders* folders = world().Get<Folders>();
    // Without a Folders service the path is relative, to the working directory. The name is fixed,
    // so every share uses the same file.
    std::filesystem::path file =
        (folders ? folders->temporaryCachePath : std::filesystem::path()) / "shared img.png";
    std::string error;
    if (!FrameCapture::CaptureScreen(world(), file, error)) {
      LogError("Screenshot failed: " + error);
      // Ends the sequence, so the share sheet never opens without a picture.
      co_return;
    }
    if (auto* sheet = world().Get<ShareSheet>())
      sheet->Share({{file.string()}, "Subject goes here", "Check My Progress"});
  }
};

HV_REGISTER_COMPONENT(TestAdCalls) {
  r.Field("RewardedText", &TestAdCalls::RewardedText);
  r.Field("testInt", &TestAdCalls::testInt);
  r.Op("ShowBanner", &TestAdCalls::ShowBanner);
  r.Op("HideBanner", &TestAdCalls::HideBanner);
  r.Op("ShowPromotion", &TestAdCalls::ShowPromotion);
  r.Op("InterStitial", &TestAdCalls::InterStitial);
  r.Op("GamePause", &TestAdCalls::GamePause);
  r.Op("GameEnd", &TestAdCalls::GameEnd);
  r.Op("Selection", &TestAdCalls::Selection);
  r.Op("VideoAd", &TestAdCalls::VideoAd);
  r.Op("AddReward", &TestAdCalls::AddReward);
  r.Op("TakeScreenShotAndShare", &TestAdCalls::TakeScreenShotAndShare);
  r.Op("VideoAdLovin", &TestAdCalls::VideoAdLovin);
}

}  // namespace hv
