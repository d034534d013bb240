// The dino park, beach, snow park, underwater and surfing scenes: loading time, one headless frame
// of play, one frame of play drawn at 1920x1080 by the software renderer, and the game's peak
// resident memory while it plays each scene. Frames are measured with the scene's liveliest
// sequences running (volcano erupting, dragons hatched; night falling, coconuts dropping, ball in
// the air; snow falling from every tree, penguins waving and skating; the puffer deflating and the
// rod casting; the little fish hopping and the sea fish leaping on its own).

#include "bench/PlaySceneBench.h"
#include "scenes/beach/BeachScene.h"
#include "scenes/dinopark/DinoPark.h"
#include "scenes/snowpark/SnowPark.h"
#include "scenes/underwater/UnderWater.h"

namespace {

// Starts the liveliest sequences of each scene, as a child tapping everything would.
void Liven(hv::World& w) {
  if (auto* d = w.FindObjectOfType<hv::DinoPark>()) {
    d->ValcanoClicked();
    d->ValcanoClicked();  // erupting, lava flying
    for (int i = 0; i < 3; ++i)
      for (int tap = 0; tap < 3; ++tap) d->EggClicked(i);  // three dragons out
    d->SandSkeltonClicked();
  }
  if (auto* b = w.FindObjectOfType<hv::BeachScene>()) {
    b->VallyBallClicked();
    b->SunClicked();
    b->CocoTreeClicked(0);
    b->CocoTreeClicked(1);
    b->WormClicked(0);
    b->WormClicked(1);
    b->SandBucketClicked();
    b->SandBucketClicked();
  }
  if (auto* s = w.FindObjectOfType<hv::SnowPark>()) {
    for (int i = 0; i < 3; ++i) s->TreeClicked(i);
    s->WavePenguinHand(0);
    s->WavePenguinHand(1);
    s->SnowManClicked();
    s->PlayIceSkateAnim();
  }
  if (auto* u = w.FindObjectOfType<hv::UnderWater>()) u->FishFatClicked();
  if (auto* rod = w.FindObjectOfType<hv::FishingRodController>()) rod->FishingRodClicked();
  if (auto* surf = w.FindObjectOfType<hv::SurfingScene>()) surf->SmallFishClicked();
}

[[maybe_unused]] const bool kRegistered = hvbench::RegisterPlaySceneBenchmarks(
    {"13.DinoPark", "10.Beach", "16.SnowPark", "19.UnderWater", "20.Surfing"}, Liven);

}  // namespace

BENCHMARK_MAIN();
