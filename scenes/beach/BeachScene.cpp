#include "scenes/beach/BeachScene.h"

#include <algorithm>

#include "characters/DragAndDropTarvo.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "scenes/PlaySceneAdverts.h"
#include "shell/SoundManager.h"

namespace hv {

namespace {

void PlayObjectSound(int index) {
  if (SoundManager* sound = SoundManager::Instance) sound->PlayObjectsSounds(index);
}

}  // namespace

void BeachScene::Start() {
  scene_ads::ShowBanner();
  // The interstitial is requested one second after the banner, through LoadScene.
  Invoke(&BeachScene::LoadScene, 1);
}

void BeachScene::LoadScene() {
  scene_ads::ShowInterstitial("Beachload");
}

void BeachScene::VallyBallClicked() {
  Animator* ball = vallyBall.get();
  // The animator holds which way the ball went last: from 0 the taps give 1, 2, 1, 2, with sound
  // 11 on the way to 1 and sound 12 on the way to 2. Any other value leaves the tap without
  // effect.
  switch (ball->GetInteger("Go")) {
    case 0:
    case 2:
      ball->SetInteger("Go", 1);
      PlayObjectSound(11);
      break;
    case 1:
      ball->SetInteger("Go", 2);
      PlayObjectSound(12);
      break;
    default:
      break;
  }
}

void BeachScene::SunClicked() {
  // Only the first sunset starts from 0 and sets 1. After MoonClicked has set 2, the next tap on
  // the sun sets 3, so the values run 0, 1, 2, 3, 2, 3.
  Animator* sky = dayNigthController.get();
  sky->SetInteger("Night", sky->GetInteger("Night") != 0 ? 3 : 1);
}

void BeachScene::MoonClicked() {
  dayNigthController->SetInteger("Night", 2);
}

namespace {

constexpr size_t kMaxCoconuts = 3;

}  // namespace

void BeachScene::CocoTreeClicked(int index) {
  Log("Tree Clicked");
  auto i = static_cast<size_t>(index);
  Animation* shake = cocoTree.at(i).get();
  if (shake->isPlaying()) return;
  Log("Playing & Generating");
  shake->Play();
  GameObject* coconut = world().Instantiate(coconutPrefab.get(), generatePos.at(i).get());
  coconut->transform()->SetLocalPosition({0, 0, 0});
  // Found by searching, as the trees have no reference to the drag controller of their own.
  if (auto* drag = world().FindObjectOfType<DragAndDropTarvo>())
    coconut->transform()->SetParent(drag->ItemParent->transform(), true);
  // A few coconuts lie about at most: more would pile up over the palms, the worms and the
  // buttons. The oldest one goes as a new one falls.
  std::erase_if(coconuts_, [](const Ref<GameObject>& c) { return !c; });
  if (coconuts_.size() >= kMaxCoconuts) {
    world().Destroy(coconuts_.front().get());
    coconuts_.erase(coconuts_.begin());
  }
  coconuts_.emplace_back(coconut);
}

void BeachScene::SandBucketClicked() {
  // Starting from 0 the taps give 1, 2, 3, 4 and then 1 again; 0 does not come back.
  count = count == 4 ? 1 : count + 1;
  sandBucket->SetInteger("State", count);
}

void BeachScene::WormClicked(int index) {
  StartSequence(WormScaleDown(worm.at(static_cast<size_t>(index))));
}

Sequence BeachScene::WormScaleDown(Ref<GameObject> target) {
  co_await NextFrame();
  Transform* t = target->transform();
  // A worm of height 1 loses 0.1 every 0.1 s and is gone after about a second. A tap on one
  // already at 0 skips the loop and goes straight to the ten-second wait.
  while (t->localScale().y > 0) {
    co_await WaitForSeconds(0.1);
    Vector3 s = t->localScale();
    // Overlapping taps step the worm from several sequences at once; it still stops at the sand
    // (a negative height would draw it upside down).
    t->SetLocalScale({s.x, std::max(0.0f, s.y - 0.1f), 0});
  }
  co_await WaitForSeconds(10);
  StartSequence(WormScaleUp(target));
}

Sequence BeachScene::WormScaleUp(Ref<GameObject> target) {
  co_await NextFrame();
  Transform* t = target->transform();
  while (t->localScale().y < 1) {
    co_await WaitForSeconds(0.1);
    Vector3 s = t->localScale();
    // Likewise it stops at its full height, however many sequences grow it.
    t->SetLocalScale({s.x, std::min(1.0f, s.y + 0.1f), 0});
  }
}

void SurfingScene::SmallFishClicked() {
  smallFish->Play();
}

HV_REGISTER_COMPONENT(BeachScene) {
  r.Field("vallyBall", &BeachScene::vallyBall);
  r.Field("dayNigthController", &BeachScene::dayNigthController);
  r.Field("coconutPrefab", &BeachScene::coconutPrefab);
  r.Field("cocoTree", &BeachScene::cocoTree);
  r.Field("generatePos", &BeachScene::generatePos);
  r.Field("sandBucket", &BeachScene::sandBucket);
  r.Field("worm", &BeachScene::worm);
  r.Field("count", &BeachScene::count);
  r.Op("LoadScene", &BeachScene::LoadScene);
  r.Op("VallyBallClicked", &BeachScene::VallyBallClicked);
  r.Op("SunClicked", &BeachScene::SunClicked);
  r.Op("MoonClicked", &BeachScene::MoonClicked);
  r.Op("CocoTreeClicked", &BeachScene::CocoTreeClicked);
  r.Op("SandBucketClicked", &BeachScene::SandBucketClicked);
  r.Op("WormClicked", &BeachScene::WormClicked);
  r.Check([](const BeachScene& b) -> std::string {
    if (b.cocoTree.size() != b.generatePos.size())
      return "generatePos: needs one place per coconut tree";
    return {};
  });
}

HV_REGISTER_COMPONENT(SurfingScene) {
  r.Field("smallFish", &SurfingScene::smallFish);
  r.Op("SmallFishClicked", &SurfingScene::SmallFishClicked);
}

}  // namespace hv
