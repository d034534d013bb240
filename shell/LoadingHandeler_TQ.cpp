/*
 * Runs the loading screen: it starts an asynchronous load of the target scene, holds back its
 * activation while a bar fills, then switches on a tap or after a wait. A card leaves the target
 * in a file-wide slot and opens the loading scene, whose Start empties the slot and begins
 * PreLoadScene. The tap and the timer both go through Switch to DeleteExtraAsset, which either
 * releases the held scene or, if the load failed, opens the fallback scene. Adverts follow the
 * same path: the banner is off during loading and back at the switch, with the rectangle advert in
 * between.
 */
#include "shell/LoadingHandeler_TQ.h"

#include <algorithm>
#include <optional>

#include "engine/core/Log.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "services/ads/AdsManager.h"
#include "services/placements/Placements.h"

HV_ENUM(hv::SceneUnlocking, {hv::SceneUnlocking::FromSceneString, "FromSceneString"},
        {hv::SceneUnlocking::FromSceneIndex, "FromSceneIndex"});

namespace hv {

namespace {

// The target a card asked for, taken by the next loading screen that starts.
struct Target {
  // An index below 0 means that the target goes by name.
  int index = -1;
  std::string name;
};
// There is one slot, so a later request replaces an earlier one that no loading screen has taken
// yet.
std::optional<Target> g_next;

// Where a child goes back to when the target cannot be loaded.
constexpr const char* kFallbackScene = "2.Selection";

}  // namespace

void LoadingHandeler_TQ::SetNextTarget(int buildIndex) {
  g_next = Target{buildIndex, {}};
}

void LoadingHandeler_TQ::SetNextTarget(const std::string& name) {
  g_next = Target{-1, name};
}

void LoadingHandeler_TQ::Start() {
  if (AdsManager* ads = AdsManager::Instance) ads->HideBanner();
  // For cross promotion the banner is hidden and nothing more: no load starts, and a pending
  // target stays in its slot.
  if (IsForCrossPromotion) return;
  if (g_next) {
    if (g_next->index >= 0) {
      sceneUnloking = SceneUnlocking::FromSceneIndex;
      sceneIndex = g_next->index;
    } else {
      sceneUnloking = SceneUnlocking::FromSceneString;
      sceneName = g_next->name;
    }
    // Emptying the slot lets a later loading screen that opens without a request use its own
    // fields.
    g_next.reset();
  }
  // The fill loop runs only while the bar is below 1, so a bar saved as full in the scene would
  // skip it.
  if (slider) slider->SetFillAmount(0);
  progress = 0;
  loadingButton = gameObject()->GetComponent<Button>();
  // The tap is blocked until PreLoadScene has filled the bar and waited; an early tap would start
  // the switch during loading.
  if (loadingButton) loadingButton->interactable = false;
  StartSequence(PreLoadScene());
}

void LoadingHandeler_TQ::OnDisable() {
  if (AdsManager* ads = AdsManager::Instance) ads->HideMREC();
}

Sequence LoadingHandeler_TQ::PreLoadScene() {
  if (IsForCrossPromotion) co_return;
  SceneManager& scenes = *world().Get<SceneManager>();
  sceneToLoad = sceneUnloking == SceneUnlocking::FromSceneIndex ? scenes.LoadSceneAsync(sceneIndex)
                                                                : scenes.LoadSceneAsync(sceneName);
  if (Failed())
    LogError("LoadingHandeler_TQ: no scene " +
             (sceneUnloking == SceneUnlocking::FromSceneIndex ? std::to_string(sceneIndex)
                                                              : "\"" + sceneName + "\"") +
             " to load; the tap goes back to " + kFallbackScene);
  if (AdsManager* ads = AdsManager::Instance) ads->ShowMREC();
  // The hold is set before the first wait of this sequence. Without it the new scene could take
  // over as soon as it had loaded, ahead of the bar and the tap.
  if (sceneToLoad) sceneToLoad->allowSceneActivation = false;
  Image* bar = slider.get();
  while (bar && bar->fillAmount() < 1) {
    // A load that failed fills the bar as a held one would, so the screen still moves on.
    float loaded = Failed() ? 0.9f : sceneToLoad->progress();
    // Progress is the step added each round, not the level of the bar, so the bar speeds up as the
    // load advances. At 0.45 loaded a step is 0.005; at 0.9 it is 0.01, which fills an empty bar
    // in about 100 rounds of 0.022 s, some 2.2 s.
    progress = loaded / 90.0f;
    bar->SetFillAmount(std::min(1.0f, bar->fillAmount() + progress));
    // The cast cuts off the fraction: a fill of 0.456 reads "45%".
    if (sliderText)
      sliderText->text = std::to_string(static_cast<int>(bar->fillAmount() * 100)) + "%";
    co_await WaitForSecondsRealtime(0.022);
  }
  // The tap opens 3 s after the bar is full. The 10 s wait below starts only then, so the
  // automatic switch comes about 13 s after the full bar.
  co_await WaitForSecondsRealtime(3);
  if (loadingButton) loadingButton->interactable = true;
  if (loadingGameObject) loadingGameObject->SetActive(false);
  if (TapToContinueGameObject) TapToContinueGameObject->SetActive(true);
  co_await WaitForSecondsRealtime(10);
  CallToNextScene();
}

// A load still running does not count as failed, so the answer can change from false to true; it
// is asked again at each bar step and before the switch.
bool LoadingHandeler_TQ::Failed() const {
  return !sceneToLoad || (sceneToLoad->isDone() && !sceneToLoad->succeeded());
}

void LoadingHandeler_TQ::LoadNextScene() {
  Switch();
}

void LoadingHandeler_TQ::CallToNextScene() {
  Switch();
}

void LoadingHandeler_TQ::Switch() {
  if (AdsManager* ads = AdsManager::Instance) ads->ShowBanner();
  StartSequence(DeleteExtraAsset());
}

Sequence LoadingHandeler_TQ::DeleteExtraAsset() {
  SceneManager& scenes = *world().Get<SceneManager>();
  // This has to come first: sceneToLoad may be null here, and the code below uses it unchecked.
  if (Failed()) {
    scenes.LoadScene(kFallbackScene);
    co_return;
  }
  // The target is not loaded yet, so this unload finds nothing to do; it is asked all the same.
  if (sceneUnloking == SceneUnlocking::FromSceneIndex) {
    // An index that is not in the build order gives no entry, and the unload is skipped.
    if (const BuildEntry* entry = scenes.buildOrder().ByIndex(sceneIndex))
      scenes.UnloadScene(entry->name);
  } else {
    scenes.UnloadScene(sceneName);
  }
  sceneToLoad->allowSceneActivation = true;
  // The switch releases pictures and sounds that no loaded scene uses any more.
  while (sceneToLoad && !sceneToLoad->isDone()) co_await NextFrame();
}

// The target is stored before the loading scene is opened, because that scene's Start reads it.
void LoadThroughLoading::Open(int buildIndex) {
  ads_sequence::Navigated();
  LoadingHandeler_TQ::SetNextTarget(buildIndex);
  world().Get<SceneManager>()->LoadScene(LoadingScene);
}

void LoadThroughLoading::OpenByName(const std::string& name) {
  ads_sequence::Navigated();
  LoadingHandeler_TQ::SetNextTarget(name);
  world().Get<SceneManager>()->LoadScene(LoadingScene);
}

// loadingButton and sceneToLoad are not registered: Start finds the button on its own object, and
// PreLoadScene creates the load.
HV_REGISTER_COMPONENT(LoadingHandeler_TQ) {
  r.Field("IsForCrossPromotion", &LoadingHandeler_TQ::IsForCrossPromotion);
  r.Field("sceneUnloking", &LoadingHandeler_TQ::sceneUnloking);
  r.Field("sceneIndex", &LoadingHandeler_TQ::sceneIndex);
  r.Field("sceneName", &LoadingHandeler_TQ::sceneName);
  r.Field("slider", &LoadingHandeler_TQ::slider);
  r.Field("sliderText", &LoadingHandeler_TQ::sliderText);
  r.Field("tapToContinue", &LoadingHandeler_TQ::tapToContinue);
  r.Field("gifItem", &LoadingHandeler_TQ::gifItem);
  r.Field("loadingGameObject", &LoadingHandeler_TQ::loadingGameObject);
  r.Field("TapToContinueGameObject", &LoadingHandeler_TQ::TapToContinueGameObject);
  r.Field("progress", &LoadingHandeler_TQ::progress);
  r.Op("LoadNextScene", &LoadingHandeler_TQ::LoadNextScene);
  r.Op("CallToNextScene", &LoadingHandeler_TQ::CallToNextScene);
}

HV_REGISTER_COMPONENT(LoadThroughLoading) {
  r.Field("LoadingScene", &LoadThroughLoading::LoadingScene);
  r.Op("Open", &LoadThroughLoading::Open);
  r.Op("OpenByName", &LoadThroughLoading::OpenByName);
}

}  // namespace hv
