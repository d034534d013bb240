#pragma once
// The one place that plays the game's one-shot sound effects: clicks, object
// sounds by number, the piano scale, spoken numbers and letters, and random
// baby, laugh, dragon, robot and bird sounds. Everything goes through one audio
// source, so a new effect cuts off the one playing.

#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/core/World.h"

namespace hv {

/// Sound effects singleton, reached through Instance.
class SoundManager : public Component {
 public:
  /// The live sound manager, or nullptr.
  static SoundManager* Instance;

  std::vector<AudioClipPtr> clickSound, PianoClickes, Numbers, BabySounds, BabyLaughing,
      DragonsRoar, particleSounds, Robot, Abc, Bird;
  Ref<AudioSource> Controller;
  AudioClipPtr TelePhone, printer, Lamp, CoffeePour, flush, Cabin, Curtain, Door, Drink, Eat,
      VacumeCleaner, Token, SelectItem, paintingSound, TissueOut, TvClicked, Horse, trainHorn, Ouch,
      Toy, ToyFrog, WaterDropSound, BedToys, Celebration, LiftDoor, Ball1, Ball2, CoconutFalling,
      SandInBucket, SandOutFromBucket, BeachCrap, Octopus, Umberallah, EgyptAnimal, CampOpening,
      AirPump, FishingRod, EggCrack, EggBroken, WallBell, PhotoClick, CashMachineBtn, MachineSound,
      noCash, noCashAvailable, takeYourCash, OvenMachine, OvenBtn;
  /// The next piano note.
  int tempPianoIndex = 0;
  /// Index of the last randomly chosen clip.
  int tempNumber = 0;

  ~SoundManager() override;
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  void playClick();
  void playParticleSound();
  /// Plays the object sound with this index (1..48); any other index leaves the current sound.
  void PlayObjectsSounds(int ObjIndex);
  void PlayPiano();
  /// Plays Numbers[number - 1].
  void NumbersClicked(int number);
  /// Plays Abc[number].
  void playAbc(int number);
  void PlayBabySounds();
  void PlayLaughSounds();
  void PlayDragonRoar();
  void PlayRobot();
  void PlayBirds();
  void StopSound();

  /// The clip field that PlayObjectsSounds plays for an index, or nullptr outside 1..48.
  AudioClipPtr SoundManager::*ObjectSoundField(int index) const;

 private:
  void PlayClip(const AudioClipPtr& clip);
  void PlayRandom(const std::vector<AudioClipPtr>& family, bool remember);
};

/// Keeps the background music object alive across scene loads.
class BgSoundScript : public Component {
 public:
  void Start() override;
};

}  // namespace hv
