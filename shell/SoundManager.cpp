/*
 * Plays one clip at a time on the AudioSource that sits on the manager's own game object. Awake
 * claims Instance or removes a duplicate, and Start then looks up the source that the play calls
 * use. Callers pick a clip by number, at random from a list, or as the next piano note, and each
 * route ends in PlayClip, which swaps the source's clip and starts it. Two counters outlast a
 * call: the piano position and the last remembered random index. The registration block gives
 * fields and operations the names they are bound by.
 */
#include "shell/SoundManager.h"

#include "engine/core/Registry.h"

namespace hv {

SoundManager* SoundManager::Instance = nullptr;

namespace {

using ClipField = AudioClipPtr SoundManager::*;

// PlayObjectsSounds' index table; index 0 is unused. The order is the table's, not the
// declaration order of the fields.
const ClipField kObjectSounds[] = {
    nullptr,                           // 0
    &SoundManager::TelePhone,          // 1
    &SoundManager::Lamp,               // 2
    &SoundManager::printer,            // 3
    &SoundManager::CoconutFalling,     // 4
    &SoundManager::CoffeePour,         // 5
    &SoundManager::SandInBucket,       // 6
    &SoundManager::SandOutFromBucket,  // 7
    &SoundManager::BeachCrap,          // 8
    &SoundManager::flush,              // 9
    &SoundManager::Cabin,              // 10
    &SoundManager::Ball1,              // 11
    &SoundManager::Ball2,              // 12
    &SoundManager::Curtain,            // 13
    &SoundManager::Eat,                // 14
    &SoundManager::Drink,              // 15
    &SoundManager::Door,               // 16
    &SoundManager::Octopus,            // 17
    &SoundManager::Umberallah,         // 18
    &SoundManager::EgyptAnimal,        // 19
    &SoundManager::VacumeCleaner,      // 20
    &SoundManager::Token,              // 21
    &SoundManager::SelectItem,         // 22
    &SoundManager::paintingSound,      // 23
    &SoundManager::TissueOut,          // 24
    &SoundManager::TvClicked,          // 25
    &SoundManager::Horse,              // 26
    &SoundManager::trainHorn,          // 27
    &SoundManager::Ouch,               // 28
    &SoundManager::Toy,                // 29
    &SoundManager::ToyFrog,            // 30
    &SoundManager::WaterDropSound,     // 31
    &SoundManager::BedToys,            // 32
    &SoundManager::Celebration,        // 33
    &SoundManager::LiftDoor,           // 34
    &SoundManager::CampOpening,        // 35
    &SoundManager::AirPump,            // 36
    &SoundManager::FishingRod,         // 37
    &SoundManager::EggCrack,           // 38
    &SoundManager::EggBroken,          // 39
    &SoundManager::WallBell,           // 40
    &SoundManager::PhotoClick,         // 41
    &SoundManager::CashMachineBtn,     // 42
    &SoundManager::MachineSound,       // 43
    &SoundManager::noCash,             // 44
    &SoundManager::noCashAvailable,    // 45
    &SoundManager::takeYourCash,       // 46
    &SoundManager::OvenMachine,        // 47
    &SoundManager::OvenBtn,            // 48
};

}  // namespace

SoundManager::~SoundManager() {
  // Compares before clearing, because a duplicate rejected by Awake also ends up here and must not
  // wipe the pointer to the surviving manager. OnDestroy makes the same test, and whichever runs
  // second finds nothing left to clear.
  if (Instance == this) Instance = nullptr;
}

void SoundManager::Awake() {
  // The first manager to wake keeps the role. A later one removes its whole game object, not just
  // this component, and returns before it can take over Instance.
  if (Instance != nullptr && Instance != this) {
    world().Destroy(gameObject());
    return;
  }
  Instance = this;
}

void SoundManager::Start() {
  // Controller is not among the registered fields below, so it gets its value from this lookup on
  // the same game object.
  Controller = GetComponent<AudioSource>();
}

void SoundManager::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}

ClipField SoundManager::ObjectSoundField(int index) const {
  // The upper limit must match the last row of kObjectSounds: extend both together, or new rows
  // stay unreachable, and shortening the table alone would read past its end.
  if (index < 1 || index > 48) return nullptr;
  return kObjectSounds[index];
}

void SoundManager::PlayClip(const AudioClipPtr& clip) {
  // Without a source, for instance before Start has run, the request is dropped silently. The clip
  // itself is not checked, so a null one still replaces whatever the source held.
  AudioSource* source = Controller.get();
  if (!source) return;
  source->clip = clip;
  source->Play();
}

void SoundManager::PlayRandom(const std::vector<AudioClipPtr>& family, bool remember) {
  // The drawn index goes through at(), so an empty family throws std::out_of_range instead of
  // playing nothing.
  int index = random().Range(0, static_cast<int>(family.size()));
  if (remember) tempNumber = index;
  PlayClip(family.at(static_cast<size_t>(index)));
}

// Clicks and particle sounds pass false, so they leave tempNumber at the index last drawn for a
// baby, laugh, dragon, robot or bird sound.
void SoundManager::playClick() {
  PlayRandom(clickSound, false);
}
void SoundManager::playParticleSound() {
  PlayRandom(particleSounds, false);
}

void SoundManager::PlayObjectsSounds(int ObjIndex) {
  // The table holds members, not clips, so the clip is read from this object at the moment of the
  // call: index 3 gives &SoundManager::printer and plays this->printer.
  ClipField field = ObjectSoundField(ObjIndex);
  if (field) PlayClip(this->*field);
}

void SoundManager::PlayPiano() {
  // Plays first and advances afterwards, so the stored index is the note to come. With three
  // clips, successive calls play 0, 1, 2 and then 0 again. An empty list throws here, before the
  // index changes.
  PlayClip(PianoClickes.at(static_cast<size_t>(tempPianoIndex)));
  ++tempPianoIndex;
  if (tempPianoIndex >= static_cast<int>(PianoClickes.size())) tempPianoIndex = 0;
}

void SoundManager::NumbersClicked(int number) {
  // Spoken numbers count from 1, so 1 plays the first clip. A 0 becomes -1, which turns into a
  // huge size_t and makes at() throw.
  PlayClip(Numbers.at(static_cast<size_t>(number - 1)));
}
void SoundManager::playAbc(int number) {
  // Letters count from 0, unlike NumbersClicked, so no offset is taken off.
  PlayClip(Abc.at(static_cast<size_t>(number)));
}
void SoundManager::PlayBabySounds() {
  PlayRandom(BabySounds, true);
}
void SoundManager::PlayLaughSounds() {
  PlayRandom(BabyLaughing, true);
}
void SoundManager::PlayDragonRoar() {
  PlayRandom(DragonsRoar, true);
}
void SoundManager::PlayRobot() {
  PlayRandom(Robot, true);
}
void SoundManager::PlayBirds() {
  PlayRandom(Bird, true);
}

void SoundManager::StopSound() {
  AudioSource* source = Controller.get();
  if (!source) return;
  source->Stop();
  // Drops the clip as well as stopping it, so the source no longer holds the last sound. The piano
  // position is untouched, and the next PlayPiano carries on from there.
  source->clip = nullptr;
}

void BgSoundScript::Start() {
  world().DontDestroyOnLoad(gameObject());
}

HV_REGISTER_COMPONENT(SoundManager) {
  r.Field("clickSound", &SoundManager::clickSound);
  r.Field("PianoClickes", &SoundManager::PianoClickes);
  r.Field("Numbers", &SoundManager::Numbers);
  r.Field("BabySounds", &SoundManager::BabySounds);
  r.Field("BabyLaughing", &SoundManager::BabyLaughing);
  r.Field("DragonsRoar", &SoundManager::DragonsRoar);
  r.Field("particleSounds", &SoundManager::particleSounds);
  r.Field("Robot", &SoundManager::Robot);
  r.Field("Abc", &SoundManager::Abc);
  r.Field("Bird", &SoundManager::Bird);
// The macro turns the member's own spelling into its registered name, so renaming a member also
// renames the field that data must use. The order of this list has no bearing on the numbers
// PlayObjectsSounds takes.
#define HV_CLIP(name) r.Field(#name, &SoundManager::name)
  HV_CLIP(TelePhone);
  HV_CLIP(printer);
  HV_CLIP(Lamp);
  HV_CLIP(CoffeePour);
  HV_CLIP(flush);
  HV_CLIP(Cabin);
  HV_CLIP(Curtain);
  HV_CLIP(Door);
  HV_CLIP(Drink);
  HV_CLIP(Eat);
  HV_CLIP(VacumeCleaner);
  HV_CLIP(Token);
  HV_CLIP(SelectItem);
  HV_CLIP(paintingSound);
  HV_CLIP(TissueOut);
  HV_CLIP(TvClicked);
  HV_CLIP(Horse);
  HV_CLIP(trainHorn);
  HV_CLIP(Ouch);
  HV_CLIP(Toy);
  HV_CLIP(ToyFrog);
  HV_CLIP(WaterDropSound);
  HV_CLIP(BedToys);
  HV_CLIP(Celebration);
  HV_CLIP(LiftDoor);
  HV_CLIP(Ball1);
  HV_CLIP(Ball2);
  HV_CLIP(CoconutFalling);
  HV_CLIP(SandInBucket);
  HV_CLIP(SandOutFromBucket);
  HV_CLIP(BeachCrap);
  HV_CLIP(Octopus);
  HV_CLIP(Umberallah);
  HV_CLIP(EgyptAnimal);
  HV_CLIP(CampOpening);
  HV_CLIP(AirPump);
  HV_CLIP(FishingRod);
  HV_CLIP(EggCrack);
  HV_CLIP(EggBroken);
  HV_CLIP(WallBell);
  HV_CLIP(PhotoClick);
  HV_CLIP(CashMachineBtn);
  HV_CLIP(MachineSound);
  HV_CLIP(noCash);
  HV_CLIP(noCashAvailable);
  HV_CLIP(takeYourCash);
  HV_CLIP(OvenMachine);
  HV_CLIP(OvenBtn);
#undef HV_CLIP
  r.Field("tempPianoIndex", &SoundManager::tempPianoIndex);
  r.Field("tempNumber", &SoundManager::tempNumber);
  r.Op("playClick", &SoundManager::playClick);
  r.Op("playParticleSound", &SoundManager::playParticleSound);
  r.Op("PlayObjectsSounds", &SoundManager::PlayObjectsSounds);
  r.Op("PlayPiano", &SoundManager::PlayPiano);
  r.Op("NumbersClicked", &SoundManager::NumbersClicked);
  r.Op("playAbc", &SoundManager::playAbc);
  r.Op("PlayBabySounds", &SoundManager::PlayBabySounds);
  r.Op("PlayLaughSounds", &SoundManager::PlayLaughSounds);
  r.Op("PlayDragonRoar", &SoundManager::PlayDragonRoar);
  r.Op("PlayRobot", &SoundManager::PlayRobot);
  r.Op("PlayBirds", &SoundManager::PlayBirds);
  r.Op("StopSound", &SoundManager::StopSound);
}

HV_REGISTER_COMPONENT(BgSoundScript) {}

}  // namespace hv
