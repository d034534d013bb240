/*
 * Answers the taps of a washroom scene by swapping pairs of pictures, playing sounds and starting
 * timed follow-ups. Most toggles keep no flag of their own: they read which picture or object is
 * showing, then set both halves of the pair from that one reading. Short effects are undone by a
 * method scheduled with Invoke, while flowing water and basin levels run as sequences that watch
 * flags the handlers change. Most handlers run inside Guarded, so an exception ends that one tap
 * and is logged. The static instance lets other components reach the room's pictures.
 */
#include "scenes/washroom/WashRoom.h"

#include <cmath>
#include <exception>
#include <stdexcept>

#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/ui/Button.h"
#include "shell/SoundManager.h"

namespace hv {

WashRoom* WashRoom::_instance = nullptr;

namespace {

// Without a sound manager the call does nothing, so the scene also works in silence.
void PlayObjectSound(int index) {
  if (SoundManager* sound = SoundManager::Instance) sound->PlayObjectsSounds(index);
}

// The button somewhere under an object; a missing one is a failure the handler's guard logs.
Button* ChildButton(GameObject* go) {
  Button* button = go->GetComponentInChildren<Button>(true);
  if (!button) throw std::runtime_error("no button under '" + go->name + "'");
  return button;
}

void SetShown(Image* image, bool shown) {
  if (shown)
    image->Show();
  else
    image->Hide();
}

// A component whose object has no AudioSource is skipped, which makes sound optional for each tap.
void PlayAudio(Component* on, bool play) {
  if (auto* audio = on->GetComponent<AudioSource>()) {
    if (play)
      audio->Play();
    else
      audio->Stop();
  }
}

// Steps a basin level by a tenth, kept on whole tenths so that ten steps meet 1 and 0 exactly.
float StepLevel(float level, int tenths) {
  // Going up from 0.3 gives round(3 + 1) / 10 = 0.4; going down from 0.7 gives round(7 - 1) / 10 =
  // 0.6. Rounding each time stops float error from building up over the steps.
  return std::round(level * 10.0f + static_cast<float>(tenths)) / 10.0f;
}

}  // namespace

// Steps done before an exception stay done and the rest of the handler is skipped, so the order
// inside each handler matters. Only types derived from std::exception are caught.
template <class F>
void WashRoom::Guarded(F&& f) {
  try {
    f();
  } catch (const std::exception& e) {
    Log(e.what());
  }
}

WashRoom::~WashRoom() {
  // A later visit makes its own controller the instance; a stale one would point at nothing.
  if (_instance == this) _instance = nullptr;
}

// The first controller started keeps the place; a second one does not replace it while it is set.
void WashRoom::Start() {
  if (!_instance) _instance = this;
}

void WashRoom::MainDoorClicked() {
  Guarded([&] {
    PlayObjectSound(16);
    // Read once before either object changes, so the two doors always end up opposite to each
    // other in their own active setting.
    bool open = openDoor->activeInHierarchy();
    openDoor->SetActive(!open);
    CloseDoor->SetActive(open);
  });
}

// The button is off for the 2 s until VacuumBtnEnabled runs, so a second tap can't restart the
// animation or schedule another follow-up.
void WashRoom::VacuumClicked() {
  Guarded([&] {
    PlayObjectSound(20);
    Vacuum->Play();
    ChildButton(Vacuum->gameObject())->SetEnabled(false);
    Invoke(&WashRoom::VacuumBtnEnabled, 2);
  });
}

void WashRoom::VacuumBtnEnabled() {
  Guarded([&] {
    if (SoundManager* sound = SoundManager::Instance) sound->StopSound();
    ChildButton(Vacuum->gameObject())->SetEnabled(true);
  });
}

// Swaps the full rail for the empty one and brings out the loose towel. TowelCollider does the
// reverse when the towel is brought back.
void WashRoom::TowelClicked() {
  Guarded([&] {
    if (SoundManager* sound = SoundManager::Instance) sound->playClick();
    TowelStandEmpty->Show();
    TowelStand->Hide();
    Towel->SetActive(true);
  });
}

void WashRoom::LotionClicked() {
  PlayObjectSound(31);
}

void WashRoom::TubTapClicked() {
  Guarded([&] {
    if (!WaterFlow) {
      // Must be set before the sequence starts, because RunningWater leaves its loop as soon as it
      // finds the flag false.
      WaterFlow = true;
      StartSequence(RunningWater());
      TapWater->Show();
      TapWater2->Show();
      Partical->SetActive(true);
      PlayAudio(TapWater2.get(), true);
    } else {
      WaterFlow = false;
      TapWater->Hide();
      TapWater2->Hide();
      Partical->SetActive(false);
      PlayAudio(TapWater2.get(), false);
    }
  });
}

// Shows the two water pictures in turn, 0.2 s each, to look like flow.
Sequence WashRoom::RunningWater() {
  while (WaterFlow) {
    co_await WaitForSeconds(0.2);
    TapWater->Hide();
    TapWater2->Show();
    co_await WaitForSeconds(0.2);
    TapWater->Show();
    TapWater2->Hide();
  }
  // The flag is tested only once per pass, so a pass under way when the tap is closed can still
  // show a picture again. Hiding both here clears it.
  TapWater->Hide();
  TapWater2->Hide();
}

void WashRoom::CurtainClicked() {
  Guarded([&] {
    PlayObjectSound(13);
    if (CurtainOpen->shown()) {
      CurtainOpen->Hide();
      CurtainClose->Show();
      Partical->SetActive(false);
    } else {
      CurtainOpen->Show();
      CurtainClose->Hide();
      // Bringing back the open curtain restores the particles only if the tub tap is still
      // running.
      Partical->SetActive(WaterFlow);
    }
  });
}

// Taps 1 and 2 share this code through references to their own picture and flags; any other number
// is ignored.
void WashRoom::BasinTapClicked(int _tempTap) {
  Guarded([&] {
    if (_tempTap != 1 && _tempTap != 2) return;
    Image* tap = _tempTap == 1 ? BasinTapWater.get() : BasinTapWater2.get();
    bool& on = _tempTap == 1 ? waterOn : water2_On;
    bool& off = _tempTap == 1 ? waterOff : water2_Off;
    bool running = tap->shown();
    SetShown(tap, !running);
    // The two flags are kept opposite from the first press on, and set before BasinLevel starts
    // since its loops test them.
    on = !running;
    off = running;
    StartSequence(BasinLevel(_tempTap));
    PlayAudio(tap, !running);
  });
}

Sequence WashRoom::BasinLevel(int basin) {
  // Flags and level are read afresh after every wait: a later press changes them for every
  // sequence still running.
  bool& on = basin == 1 ? waterOn : water2_On;
  bool& off = basin == 1 ? waterOff : water2_Off;
  // These are references to the members, not copies; a copied flag or level would never show a
  // later press.
  float& level = basin == 1 ? _waterColor : _waterColor2;
  Ref<Image> water = basin == 1 ? BasinWater : BasinWater2;
  // Filling from 0 takes ten steps of 0.2 s, about 2 s. The level doubles as the picture's alpha,
  // so 0 is invisible and 1 is opaque.
  while (on && level < 1) {
    level = StepLevel(level, 1);
    co_await WaitForSeconds(0.2);
    water->color = {1, 1, 1, level};
  }
  // A fill cut short by a press falls through to this loop and drains from the level reached.
  // After a full fill the off flag is still false and the sequence simply ends.
  while (off && level > 0) {
    level = StepLevel(level, -1);
    co_await WaitForSeconds(0.2);
    water->color = {1, 1, 1, level};
  }
}

// Each toy swaps to its second picture for 1 s, then its own Enabled method swaps it back. Toys 2
// and 3 share a sound, and an unknown number does nothing.
void WashRoom::ToysClicked(int _tempToy) {
  Guarded([&] {
    switch (_tempToy) {
      case 1:
        PlayObjectSound(30);
        Frog->Hide();
        Frog1->Show();
        Invoke(&WashRoom::FrogEnabled, 1);
        break;
      case 2:
        PlayObjectSound(29);
        Duck->Hide();
        Duck1->Show();
        Invoke(&WashRoom::DuckEnabled, 1);
        break;
      case 3:
        PlayObjectSound(29);
        Osworld->Hide();
        Osworld1->Show();
        Invoke(&WashRoom::OsworldEnabled, 1);
        break;
      default:
        break;
    }
  });
}

void WashRoom::FrogEnabled() {
  Frog->Show();
  Frog1->Hide();
}

void WashRoom::DuckEnabled() {
  Duck->Show();
  Duck1->Hide();
}

void WashRoom::OsworldEnabled() {
  Osworld->Show();
  Osworld1->Hide();
}

void WashRoom::ToiletDoorClicked() {
  Guarded([&] {
    PlayObjectSound(16);
    // The left leaf stands for the whole cabin: all four pictures follow this one reading, so they
    // can't drift apart.
    bool closed = DoorL->shown();
    SetShown(DoorL.get(), !closed);
    SetShown(DoorR.get(), !closed);
    SetShown(OpenDoorL.get(), closed);
    SetShown(OpenDoorR.get(), closed);
    // The seat's object is active only while the doors are open, so nothing can meet its collider
    // through closed doors.
    ToiletSeatCollider->gameObject()->SetActive(closed);
  });
}

// The lever and water stay changed for 1 s, until FlushEnbaled puts all three pictures back.
void WashRoom::Flush() {
  Guarded([&] {
    FlushLeverOff->Hide();
    FlushLeverOn->Show();
    ToiletWater->Show();
    PlayObjectSound(9);
    Invoke(&WashRoom::FlushEnbaled, 1);
  });
}

void WashRoom::FlushEnbaled() {
  FlushLeverOff->Show();
  FlushLeverOn->Hide();
  ToiletWater->Hide();
}

void WashRoom::ToiletRollerClicked() {
  Guarded([&] {
    PlayObjectSound(24);
    // Counts 0 to 4 pass, giving five sheets. The sound comes before this test, so the roller is
    // still heard when no more paper comes out.
    if (Count > 4) return;
    GameObject* paper = world().Instantiate(ToiletPaperPrefabs.get(), ToiletPaperPosition.get());
    paper->transform()->SetLocalPosition({0, 0, 0});
    _tempPaper = paper;
    ++Count;
  });
}

// The quoted names are plain strings apart from the C++ names: renaming a member leaves its string
// unchanged, and the compiler does not compare the two.
HV_REGISTER_COMPONENT(WashRoom) {
  r.Field("Partical", &WashRoom::Partical);
  r.Field("TapWater", &WashRoom::TapWater);
  r.Field("TapWater2", &WashRoom::TapWater2);
  r.Field("WaterFlow", &WashRoom::WaterFlow);
  r.Field("CurtainOpen", &WashRoom::CurtainOpen);
  r.Field("CurtainClose", &WashRoom::CurtainClose);
  r.Field("BasinTapWater", &WashRoom::BasinTapWater);
  r.Field("BasinTapWater2", &WashRoom::BasinTapWater2);
  r.Field("BasinWater", &WashRoom::BasinWater);
  r.Field("BasinWater2", &WashRoom::BasinWater2);
  // With both flags of a basin false, as they begin, neither loop in BasinLevel has work to do.
  r.Field("waterOn", &WashRoom::waterOn);
  r.Field("waterOff", &WashRoom::waterOff);
  r.Field("water2_On", &WashRoom::water2_On);
  r.Field("water2_Off", &WashRoom::water2_Off);
  r.Field("_waterColor", &WashRoom::_waterColor);
  r.Field("_waterColor2", &WashRoom::_waterColor2);
  r.Field("TowelStand", &WashRoom::TowelStand);
  r.Field("TowelStandEmpty", &WashRoom::TowelStandEmpty);
  r.Field("Towel", &WashRoom::Towel);
  r.Field("ToiletWater", &WashRoom::ToiletWater);
  r.Field("FlushLeverOn", &WashRoom::FlushLeverOn);
  r.Field("FlushLeverOff", &WashRoom::FlushLeverOff);
  r.Field("DoorL", &WashRoom::DoorL);
  r.Field("DoorR", &WashRoom::DoorR);
  r.Field("OpenDoorL", &WashRoom::OpenDoorL);
  r.Field("OpenDoorR", &WashRoom::OpenDoorR);
  r.Field("ToiletSeatCollider", &WashRoom::ToiletSeatCollider);
  r.Field("ToiletPaperPrefabs", &WashRoom::ToiletPaperPrefabs);
  r.Field("ToiletPaperPosition", &WashRoom::ToiletPaperPosition);
  r.Field("_tempPaper", &WashRoom::_tempPaper);
  // Five less the starting value is what the roll can still give: from 3, two more sheets.
  r.Field("Count", &WashRoom::Count);
  r.Field("Vacuum", &WashRoom::Vacuum);
  r.Field("Frog", &WashRoom::Frog);
  r.Field("Frog1", &WashRoom::Frog1);
  r.Field("Duck", &WashRoom::Duck);
  r.Field("Duck1", &WashRoom::Duck1);
  r.Field("Osworld", &WashRoom::Osworld);
  r.Field("Osworld1", &WashRoom::Osworld1);
  r.Field("openDoor", &WashRoom::openDoor);
  r.Field("CloseDoor", &WashRoom::CloseDoor);
  r.Op("MainDoorClicked", &WashRoom::MainDoorClicked);
  r.Op("VacuumClicked", &WashRoom::VacuumClicked);
  r.Op("VacuumBtnEnabled", &WashRoom::VacuumBtnEnabled);
  r.Op("TowelClicked", &WashRoom::TowelClicked);
  r.Op("LotionClicked", &WashRoom::LotionClicked);
  r.Op("TubTapClicked", &WashRoom::TubTapClicked);
  r.Op("CurtainClicked", &WashRoom::CurtainClicked);
  r.Op("BasinTapClicked", &WashRoom::BasinTapClicked);
  r.Op("ToysClicked", &WashRoom::ToysClicked);
  r.Op("FrogEnabled", &WashRoom::FrogEnabled);
  r.Op("DuckEnabled", &WashRoom::DuckEnabled);
  r.Op("OsworldEnabled", &WashRoom::OsworldEnabled);
  r.Op("ToiletDoorClicked", &WashRoom::ToiletDoorClicked);
  r.Op("Flush", &WashRoom::Flush);
  r.Op("FlushEnbaled", &WashRoom::FlushEnbaled);
  r.Op("ToiletRollerClicked", &WashRoom::ToiletRollerClicked);
}

}  // namespace hv
