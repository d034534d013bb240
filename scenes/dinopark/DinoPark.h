#pragma once
// The dino park: a volcano that rumbles, erupts and calms down, two fire spouts that burn in
// turn, walking dinosaurs that stop and go on a tap, skeleton poses, a big skeleton buried in
// the sand, and a row of eggs that crack twice and hatch a baby dragon on the third tap.

#include <vector>

#include "engine/anim/Animation.h"
#include "engine/anim/Animator.h"
#include "engine/anim/ParticleSystem.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Registry.h"
#include "engine/ui/Image.h"

namespace hv {

/// One egg of the row and what it shows at each stage.
struct Eggs {
  Ref<Image> egg;                       ///< the whole egg; its object is hidden while hatched
  Ref<Image> broken;                    ///< broken-egg picture
  Ref<Image> eggBack;                   ///< the empty shell left after hatching
  std::vector<Ref<GameObject>> dragon;  ///< the baby dragons; one shows when the egg hatches
  Ref<Image> crack1, crack2;            ///< first and second crack overlays
  int step = 0;                         ///< taps so far: 0 whole, 1 and 2 cracked
};

template <>
struct FieldTraits<Eggs> {
  static std::string Name() { return "egg"; }
  static LoadErrors Read(Eggs& v, const json& j, FieldContext& ctx);
  static json Write(const Eggs& v, FieldContext& ctx);
  static void Remap(Eggs& v, const std::function<void*(const void*)>& map);
};

/// The dino park's scene controller.
class DinoPark : public Component {
 public:
  Ref<Animator> valcano;
  Ref<GameObject> lavaParticle;
  std::vector<Ref<GameObject>> dinoSkelton;
  std::vector<Ref<Animation>> dinosaur;
  std::vector<Ref<Image>> dinosaurButtons;
  Ref<Animation> bigSkalton;
  std::vector<Ref<ParticleSystem>> fireParticles;
  int tempFire = 0;
  std::vector<Eggs> eggItems;
  std::vector<SpritePtr> fullEgg, brokenEgg, cracks;
  AudioClipPtr eggCractSound, eggBrokenSound;
  Ref<AudioSource> audioController;
  int eggColorCounter = 1;

  void Start() override;

  void LoadScene();
  void playFireParticle();
  void ValcanoClicked();
  void DinoSkeltonClicked(int index);
  void DinosaurClicked(int index);
  void SandSkeltonClicked();
  void DestrySandSkelton();
  void EggClicked(int index);

 private:
  Sequence ChangeEggColor(int index);
  void PlayEggSound(const AudioClipPtr& clip);
};

}  // namespace hv
