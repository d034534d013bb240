/*
 * Taps start or stop the swings and the shower, each with its sound if it has an audio source. The
 * playing flag of the swing or shower decides which way a tap goes. The result for the shower is
 * also kept in playShower, which Door reads when it opens the shower's door.
 */
#include "scenes/rooftop/RoofTopScene.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Registry.h"
#include "progress/AchievementUpdater.h"
#include "services/ads/AdsManager.h"

namespace hv {

void RoofTopScene::Start() {
  Invoke(&RoofTopScene::AskInterstitial, 1);
}

void RoofTopScene::AskInterstitial() {
  if (AdsManager* ads = AdsManager::Instance) ads->ShowInterstitial("Rooftop");
}

// Progress is added on stopping taps too, and before at() throws for an index outside the list.
void RoofTopScene::ToySwingClicked(int index) {
  if (AchievementUpdater* updater = AchievementUpdater::Instance) updater->Add("bells", 50);
  Animation* swing = toySwing.at(static_cast<size_t>(index)).get();
  auto* audio = swing->GetComponent<AudioSource>();
  if (swing->isPlaying()) {
    swing->Stop();
    if (audio) audio->Stop();
  } else {
    swing->Play();
    if (audio) audio->Play();
  }
}

void RoofTopScene::ShowerClicked() {
  Transform* parent = shower->transform()->parent();
  // A shower without a parent runs without sound.
  auto* audio = parent ? parent->gameObject()->GetComponent<AudioSource>() : nullptr;
  if (shower->isPlaying()) {
    shower->Stop();
    if (audio) audio->Stop();
    playShower = false;
  } else {
    shower->Play();
    if (audio) audio->Play();
    playShower = true;
  }
}

HV_REGISTER_COMPONENT(RoofTopScene) {
  r.Field("toySwing", &RoofTopScene::toySwing);
  r.Field("shower", &RoofTopScene::shower);
  r.Field("playShower", &RoofTopScene::playShower);
  r.Op("AskInterstitial", &RoofTopScene::AskInterstitial);
  r.Op("ToySwingClicked", &RoofTopScene::ToySwingClicked);
  r.Op("ShowerClicked", &RoofTopScene::ShowerClicked);
}

}  // namespace hv
