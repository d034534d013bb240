/*
 * Drives the dino park's attractions, which move on by taps or timers. State lives where it is
 * used: the volcano's in its Animator, a dinosaur's in whether its animation plays, an egg's in
 * its Eggs record. Start queues the advert and begins the fire loop, which then keeps itself
 * going. The third tap on an egg starts a sequence that brings it back in the next colour, picked
 * by a counter all eggs share. FieldTraits<Eggs> moves the egg records to and from JSON.
 */
#include "scenes/dinopark/DinoPark.h"

#include "engine/core/Log.h"
#include "progress/AchievementUpdater.h"
#include "scenes/PlaySceneAdverts.h"
#include "shell/MoveLeftRight.h"

namespace hv {

namespace {

void AddProgress(const char* key, int amount) {
  if (AchievementUpdater* updater = AchievementUpdater::Instance) updater->Add(key, amount);
}

// The mover that walks a dinosaur: the one on its parent first, else its own.
MoveLeftRight* MoverOf(GameObject* dino) {
  if (Transform* parent = dino->transform()->parent())
    if (auto* mover = parent->gameObject()->GetComponent<MoveLeftRight>()) return mover;
  return dino->GetComponent<MoveLeftRight>();
}

}  // namespace

// ---------------------------------------------------------------- egg records

LoadErrors FieldTraits<Eggs>::Read(Eggs& v, const json& j, FieldContext& ctx) {
  if (!j.is_object()) return "expected an egg {egg, broken, eggBack, dragon, crack1, crack2}";
  // Reads one key with the traits of the member's own type. A missing key is no error and leaves
  // the member as it was.
  auto field = [&](const char* key, auto& member) -> LoadErrors {
    if (!j.contains(key)) return {};
    using T = std::decay_t<decltype(member)>;
    if (auto e = FieldTraits<T>::Read(member, j[key], ctx); !e.ok())
      return std::move(e.Locate(key));
    return {};
  };
  // The braced list makes all seven reads before the loop starts, so fields after a bad one are
  // still read; the first error in this order is returned.
  for (auto e : {field("egg", v.egg), field("broken", v.broken), field("eggBack", v.eggBack),
                 field("dragon", v.dragon), field("crack1", v.crack1), field("crack2", v.crack2),
                 field("step", v.step)})
    if (!e.empty()) return e;
  return {};
}

json FieldTraits<Eggs>::Write(const Eggs& v, FieldContext& ctx) {
  return {{"egg", FieldTraits<Ref<Image>>::Write(v.egg, ctx)},
          {"broken", FieldTraits<Ref<Image>>::Write(v.broken, ctx)},
          {"eggBack", FieldTraits<Ref<Image>>::Write(v.eggBack, ctx)},
          {"dragon", FieldTraits<std::vector<Ref<GameObject>>>::Write(v.dragon, ctx)},
          {"crack1", FieldTraits<Ref<Image>>::Write(v.crack1, ctx)},
          {"crack2", FieldTraits<Ref<Image>>::Write(v.crack2, ctx)},
          {"step", v.step}};
}

void FieldTraits<Eggs>::Remap(Eggs& v, const std::function<void*(const void*)>& map) {
  for (Ref<Image>* image : {&v.egg, &v.broken, &v.eggBack, &v.crack1, &v.crack2})
    FieldTraits<Ref<Image>>::Remap(*image, map);
  FieldTraits<std::vector<Ref<GameObject>>>::Remap(v.dragon, map);
}

// ---------------------------------------------------------------- controller

void DinoPark::Start() {
  Invoke(&DinoPark::LoadScene, 1);
  for (auto& button : dinosaurButtons)
    if (Image* image = button.get()) image->alphaHitTestMinimumThreshold = 0.5f;
  playFireParticle();
}

void DinoPark::LoadScene() {
  scene_ads::ShowInterstitial("Dinpload");
}

// Lights one spout, then calls itself again in five seconds. A tempFire of 0 picks spout 0, 1
// picks spout 1 and 2 picks spout 0 again. Each outside call starts another endless chain, so
// Start makes just one.
void DinoPark::playFireParticle() {
  fireParticles.at(tempFire % 2 != 0 ? 1 : 0)->Play();
  ++tempFire;
  Invoke(&DinoPark::playFireParticle, 5);
}

// Steps the Animator's own integer through 0, 1, 2, 3 and then back to 1, not to 0. The lava
// belongs to state 2 alone, so entering that state switches it on and leaving it switches it off.
void DinoPark::ValcanoClicked() {
  Animator* volcano = valcano.get();
  switch (volcano->GetInteger("SwitchStateTo")) {
    case 0:
    case 3:
      volcano->SetInteger("SwitchStateTo", 1);
      break;
    case 1:
      volcano->SetInteger("SwitchStateTo", 2);
      lavaParticle->SetActive(true);
      if (auto* rumble = volcano->GetComponent<AudioSource>()) rumble->Play();
      break;
    case 2:
      volcano->SetInteger("SwitchStateTo", 3);
      lavaParticle->SetActive(false);
      break;
    default:
      break;
  }
}

void DinoPark::DinoSkeltonClicked(int index) {
  for (auto& pose : dinoSkelton) pose->SetActive(false);
  dinoSkelton.at(static_cast<size_t>(index))->SetActive(true);
}

// The sound plays whether the tap stops or starts the dinosaur. The animation decides which it is,
// and the mover, if there is one, follows so that both stay in step.
void DinoPark::DinosaurClicked(int index) {
  Animation* walk = dinosaur.at(static_cast<size_t>(index)).get();
  if (auto* roar = walk->GetComponent<AudioSource>()) roar->Play();
  MoveLeftRight* mover = MoverOf(walk->gameObject());
  if (walk->isPlaying()) {
    walk->Stop();
    if (mover) mover->isStart = false;
  } else {
    walk->Play();
    if (mover) mover->isStart = true;
  }
}

void DinoPark::SandSkeltonClicked() {
  AddProgress("dragon", 50);
  Log("Yes");
  bigSkalton->Play();
}

void DinoPark::DestrySandSkelton() {
  bigSkalton->Play("DragonSkeltonDestroy");
}

void DinoPark::PlayEggSound(const AudioClipPtr& clip) {
  AudioSource* audio = audioController.get();
  audio->Stop();
  audio->clip = clip;
  audio->Play();
}

// Takes an egg from whole through two cracks to hatched. Progress is added before the step is
// looked at, so the three taps of one hatching add 3 * 50 = 150.
void DinoPark::EggClicked(int index) {
  AddProgress("eggs", 50);
  Eggs& item = eggItems.at(static_cast<size_t>(index));
  switch (item.step) {
    case 0:
      PlayEggSound(eggCractSound);
      item.crack1->Show();
      item.step = 1;
      break;
    case 1:
      PlayEggSound(eggCractSound);
      item.crack2->Show();
      item.crack1->Hide();
      item.step = 2;
      break;
    case 2: {
      PlayEggSound(eggBrokenSound);
      Log("Broken");
      item.egg->gameObject()->SetActive(false);
      int pick = random().Range(0, static_cast<int>(item.dragon.size()));
      item.dragon.at(static_cast<size_t>(pick))->SetActive(true);
      item.eggBack->gameObject()->SetActive(true);
      StartSequence(ChangeEggColor(index));
      // The record counts as whole again at once, though the egg itself comes back only after the
      // ten seconds in ChangeEggColor.
      item.step = 0;
      break;
    }
    default:
      break;
  }
}

Sequence DinoPark::ChangeEggColor(int index) {
  co_await WaitForSeconds(10);
  // Looked up after the wait, so no reference into the vector is held across those ten seconds.
  Eggs& item = eggItems.at(static_cast<size_t>(index));
  item.eggBack->gameObject()->SetActive(false);
  // Moved on before use and shared by every egg: from the default 1 with three colours, the eggs
  // that come back get 2, then 0, then 1.
  ++eggColorCounter;
  if (eggColorCounter >= static_cast<int>(fullEgg.size())) eggColorCounter = 0;
  auto c = static_cast<size_t>(eggColorCounter);
  item.egg->sprite = fullEgg.at(c);
  item.broken->sprite = brokenEgg.at(c);
  item.eggBack->sprite = cracks.at(c);
  item.crack1->Hide();
  item.crack2->Hide();
  for (auto& dragon : item.dragon) dragon->SetActive(false);
  // Shown last, once sprites, overlays and dragons are all reset, so that no half-changed egg
  // appears.
  item.egg->gameObject()->SetActive(true);
}

// ---------------------------------------------------------------- registration

HV_REGISTER_COMPONENT(DinoPark) {
  r.Field("valcano", &DinoPark::valcano);
  r.Field("lavaParticle", &DinoPark::lavaParticle);
  r.Field("dinoSkelton", &DinoPark::dinoSkelton);
  r.Field("dinosaur", &DinoPark::dinosaur);
  r.Field("dinosaurButtons", &DinoPark::dinosaurButtons);
  r.Field("bigSkalton", &DinoPark::bigSkalton);
  r.Field("fireParticles", &DinoPark::fireParticles);
  r.Field("tempFire", &DinoPark::tempFire);
  r.Field("eggItems", &DinoPark::eggItems);
  r.Field("fullEgg", &DinoPark::fullEgg);
  r.Field("brokenEgg", &DinoPark::brokenEgg);
  r.Field("cracks", &DinoPark::cracks);
  r.Field("eggCractSound", &DinoPark::eggCractSound);
  r.Field("eggBrokenSound", &DinoPark::eggBrokenSound);
  r.Field("audioController", &DinoPark::audioController);
  r.Field("eggColorCounter", &DinoPark::eggColorCounter);
  r.Op("LoadScene", &DinoPark::LoadScene);
  r.Op("playFireParticle", &DinoPark::playFireParticle);
  r.Op("ValcanoClicked", &DinoPark::ValcanoClicked);
  r.Op("DinoSkeltonClicked", &DinoPark::DinoSkeltonClicked);
  r.Op("DinosaurClicked", &DinoPark::DinosaurClicked);
  r.Op("SandSkeltonClicked", &DinoPark::SandSkeltonClicked);
  r.Op("DestrySandSkelton", &DinoPark::DestrySandSkelton);
  r.Op("EggClicked", &DinoPark::EggClicked);
  // Rejects data the handlers would index past: playFireParticle uses spouts 0 and 1, and
  // ChangeEggColor uses one index for three lists.
  r.Check([](const DinoPark& d) -> std::string {
    if (d.fireParticles.size() < 2) return "fireParticles: needs the two fire spouts";
    if (d.fullEgg.size() != d.brokenEgg.size() || d.fullEgg.size() != d.cracks.size())
      return "fullEgg: fullEgg, brokenEgg and cracks must be the same length";
    for (const Eggs& e : d.eggItems)
      if (e.dragon.empty()) return "eggItems: every egg needs at least one dragon";
    return {};
  });
}

}  // namespace hv
