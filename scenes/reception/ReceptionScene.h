#pragma once
// The reception hall: lamps, a radio, a portrait of a guitar player, a telephone, a spinning
// globe and a colour printer, each answering a tap. With it live three tap components the other
// scenes use too: doors that open and close, a wall clock and a sprite switcher.

#include <string>
#include <vector>

#include "engine/anim/Animation.h"
#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"

namespace hv {

/// One lamp of the hall: the light it switches.
class LampItem : public Component {
 public:
  Ref<Image> lampLight;
};

/// The reception hall's controller.
class ReceptionScene : public Component {
 public:
  Ref<Animation> radio;
  Ref<Animator> guitorBoy;
  Ref<Animator> telephone;
  Ref<AudioSource> guitor;
  std::vector<Ref<LampItem>> _lamp;
  /// The globe; it carries its own audio source.
  Ref<GameObject> glob;
  bool isMoving = false;
  /// Template of a printed sheet.
  Ref<GameObject> ColorPaper;
  std::vector<SpritePtr> DifferentColor;
  Ref<Animation> PrinterPaper;
  Ref<Button> PrinterButton;
  Ref<Transform> ColorPaperPosition;
  Ref<GameObject> tempColorPaper;
  int tempcolor = 0;

  void Start() override;
  void Update() override;

  void LampClicked(int index);
  void WallPotraitClicked();
  void RadioClicked();
  void TelePhoneClicked();
  void GlobClicked();
  void PrinterClick();
  void PrinterBtnEnabled();

  void ShowBanner();
  void AskInterstitial();
};

/// One door: the pictures of it open and closed.
class DoorItem : public Component {
 public:
  Ref<Image> open;
  Ref<Image> close;
};

/// Doors that open and close on a tap. On the rooftop the third door hides the shower behind it.
class Door : public Component {
 public:
  std::vector<Ref<DoorItem>> doorItems;
  std::string sceneName;

  void Start() override;
  void DoorClicked(int Index);
};

/// A wall clock whose hands turn while it runs.
class WallClock : public Component {
 public:
  Ref<Transform> Mint;
  Ref<Transform> Hour;
  bool isStart = false;
  Ref<Animation> bell;

  void Update() override;
  void StartClock();
};

/// Switches its own picture on a tap: between two pictures, or through a list.
class ChangeSpritesOnClick : public Component {
 public:
  SpritePtr Image1, Image2;
  std::vector<SpritePtr> ChangeSprites;
  Ref<Image> MyImage;
  int tempIndex = 0;

  void Start() override;
  void Clicked();
  void EnableOrDisableImage();
  /// Fills the first cup or glass of the scene.
  void FillGlass();
};

}  // namespace hv
