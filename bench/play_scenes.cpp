// The Egypt, eating, reception and rooftop scenes: loading time, one headless frame of play, one
// frame of play drawn at 1920x1080 by the software renderer, and the game's peak resident memory
// while it plays each scene. Frames are measured with the scene's liveliest sequences running
// (coffins open, dancers dancing; lamps, radio, globe, printer and clock going; swings and shower
// on; forty bites in the cake).

#include "bench/PlaySceneBench.h"
#include "scenes/eating/EatingScene.h"
#include "scenes/egypt/Egypt.h"
#include "scenes/reception/ReceptionScene.h"
#include "scenes/rooftop/RoofTopScene.h"

namespace {

// Starts what moves in the scene, as a child tapping everything would.
void Liven(hv::World& w) {
  if (auto* e = w.FindObjectOfType<hv::Egypt>()) {
    for (int i = 0; i < 3; ++i) e->TabootClicked(i);
    e->DancingChar(0);
    e->DancingChar(1);
    e->HandCharacter();
  }
  if (auto* r = w.FindObjectOfType<hv::ReceptionScene>()) {
    r->LampClicked(0);
    r->LampClicked(1);
    r->WallPotraitClicked();
    r->RadioClicked();
    r->GlobClicked();
    r->TelePhoneClicked();
    r->PrinterClick();
  }
  if (auto* roof = w.FindObjectOfType<hv::RoofTopScene>()) {
    roof->ToySwingClicked(0);
    roof->ToySwingClicked(1);
    if (auto* doors = w.FindObjectOfType<hv::Door>()) doors->DoorClicked(2);
    roof->ShowerClicked();
  }
  for (hv::WallClock* clock : w.FindObjectsOfType<hv::WallClock>()) clock->StartClock();
  if (auto* plate = w.FindObjectOfType<hv::FinalScene>()) {
    for (int i = 0; i < 40; ++i)
      plate->AddMask(-2.2f + 0.11f * static_cast<float>(i), -0.3f - 0.035f * static_cast<float>(i));
  }
}

[[maybe_unused]] const bool kRegistered = hvbench::RegisterPlaySceneBenchmarks(
    {"12.Egypt", "15.Eating", "3.Reception", "2.RoofTop"}, Liven);

}  // namespace

BENCHMARK_MAIN();
