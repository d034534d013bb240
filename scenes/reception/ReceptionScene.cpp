/*
 * Most taps here read a state from the engine object itself, such as a light's shown flag, an
 * animation's playing flag or a door's active picture, and then reverse it. The globe and the wall
 * clock instead keep a flag that their Update reads to turn them a step per frame. Printing is
 * split in two: the tap makes a sheet and locks the button, and a delayed call unlocks it. Sound,
 * adverts and progress go through shared instances that are looked up at each use and skipped when
 * absent.
 */
#include "scenes/reception/ReceptionScene.h"

#include <exception>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Registry.h"
#include "engine/scene/SceneManager.h"
#include "progress/AchievementUpdater.h"
#include "scenes/cafeteria/Cafeteria.h"
#include "scenes/rooftop/RoofTopScene.h"
#include "services/ads/AdsManager.h"
#include "shell/SoundManager.h"

namespace hv {

namespace {

void PlayObjectSound(int index) {
  if (SoundManager* sound = SoundManager::Instance) sound->PlayObjectsSounds(index);
}

void AddProgress(const char* key, float amount) {
  if (AchievementUpdater* updater = AchievementUpdater::Instance) updater->Add(key, amount);
}

// Reads the angles back and adds to z alone, so steps build on each other: from z 10, a step of -2
// gives 8.
void Turn(Transform* t, float degrees) {
  Vector3 e = t->localEulerAngles();
  t->SetLocalEulerAngles({e.x, e.y, e.z + degrees});
}

}  // namespace

// ---------------------------------------------------------------- reception

void ReceptionScene::Start() {
  // Neither call repeats, as the callbacks do not queue themselves again.
  Invoke(&ReceptionScene::ShowBanner, 1);
  Invoke(&ReceptionScene::AskInterstitial, 1);
}

void ReceptionScene::ShowBanner() {
  if (AdsManager* ads = AdsManager::Instance) ads->ShowBanner();
}

void ReceptionScene::AskInterstitial() {
  if (AdsManager* ads = AdsManager::Instance) ads->ShowInterstitial("Reception");
}

// At 2 degrees a frame a full turn takes 180 frames: 3 s at 60 frames per second, 6 s at 30.
void ReceptionScene::Update() {
  // A fixed step per frame, as the globe has always turned.
  if (isMoving && glob) Turn(glob->transform(), -2);
}

// A negative index turns into a huge size_t in the cast, so at() throws std::out_of_range for it
// just as for one past the end.
void ReceptionScene::LampClicked(int index) {
  PlayObjectSound(2);
  Image* light = _lamp.at(static_cast<size_t>(index))->lampLight.get();
  if (light->shown())
    light->Hide();
  else
    light->Show();
}

// The animator's enabled flag decides for both picture and music. If the music has ended by
// itself, the next tap still counts as switching off.
void ReceptionScene::WallPotraitClicked() {
  if (guitorBoy->enabled()) {
    guitorBoy->SetEnabled(false);
    guitor->Stop();
  } else {
    guitorBoy->SetEnabled(true);
    guitor->Play();
  }
}

// Asks the animation whether it plays, so after one that ended by itself the next tap starts it
// again.
void ReceptionScene::RadioClicked() {
  if (radio->isPlaying())
    radio->Stop();
  else
    radio->Play();
}

void ReceptionScene::TelePhoneClicked() {
  PlayObjectSound(1);
  telephone->Play("TelePhoneRing");
}

void ReceptionScene::GlobClicked() {
  auto* audio = glob->GetComponent<AudioSource>();
  if (isMoving) {
    if (audio) audio->Stop();
  } else if (audio) {
    audio->Play();
  }
  // Flipped last, because the branches above need the old value.
  isMoving = !isMoving;
}

void ReceptionScene::PrinterClick() {
  try {
    // Checked before anything changes: without colours there is no index to draw, and the catch
    // below logs it with the button still as it was.
    if (DifferentColor.empty()) throw std::runtime_error("PrinterClick: no sheet colours");
    // The draw is used directly as an index, so it relies on Range leaving out its upper bound: 4
    // colours must give 0 to 3.
    tempcolor = world().random().Range(0, static_cast<int>(DifferentColor.size()));
    GameObject* sheet = world().Instantiate(ColorPaper.get(), ColorPaperPosition.get());
    tempColorPaper = sheet;
    sheet->transform()->SetLocalPosition({-29.5f, 14, 0});
    sheet->GetComponent<Image>()->sprite = DifferentColor[static_cast<size_t>(tempcolor)];
    PrinterPaper->Play();
    // Goes together with the Invoke below, which unlocks the button again; without that call the
    // printer would take a single tap.
    PrinterButton->interactable = false;
    PlayObjectSound(3);
    Invoke(&ReceptionScene::PrinterBtnEnabled, 1);
  } catch (const std::exception& e) {
    Log(e.what());
  }
}

void ReceptionScene::PrinterBtnEnabled() {
  try {
    PrinterButton->interactable = true;
    if (SoundManager* sound = SoundManager::Instance) sound->StopSound();
  } catch (const std::exception& e) {
    Log(e.what());
  }
}

// ---------------------------------------------------------------- doors

void Door::Start() {
  // Read once, for DoorClicked to compare. Without a SceneManager the name keeps the value it had.
  if (SceneManager* scenes = world().Get<SceneManager>()) sceneName = scenes->activeSceneName();
}

void Door::DoorClicked(int Index) {
  PlayObjectSound(10);
  DoorItem* door = doorItems.at(static_cast<size_t>(Index)).get();
  RoofTopScene* roof = nullptr;
  // The scene is searched for this one case. Otherwise roof stays null, and that skips the shower
  // code in both branches.
  if (Index == 2 && sceneName == "2.RoofTop") roof = world().FindObjectOfType<RoofTopScene>();
  // The closed picture's active flag is the door's state; the open picture is set to the opposite.
  if (door->close->gameObject()->activeSelf()) {
    door->close->gameObject()->SetActive(false);
    door->open->gameObject()->SetActive(true);
    if (roof && roof->shower) {
      roof->shower->gameObject()->SetActive(true);
      // Closing the door leaves playShower alone, so water that ran before is started again on
      // opening, and water turned off before is not.
      if (roof->playShower) roof->shower->Play();
    }
  } else {
    door->close->gameObject()->SetActive(true);
    door->open->gameObject()->SetActive(false);
    if (roof && roof->shower) roof->shower->gameObject()->SetActive(false);
  }
}

// ---------------------------------------------------------------- wall clock

void WallClock::Update() {
  if (!isStart) return;
  // Per frame, as the clock has always ticked.
  if (Mint) Turn(Mint.get(), -5);
  // Steps of 5 and 2 degrees make full turns in 72 and 180 frames, a ratio of 2.5 to 1 and not a
  // real clock's 12 to 1.
  if (Hour) Turn(Hour.get(), -2);
}

// Works as a toggle, and the tap that stops the clock adds progress too.
void WallClock::StartClock() {
  AddProgress("watch", 50);
  // Flipped first, so the test below sees the new state. The hands keep their angles while stopped
  // and go on from there.
  isStart = !isStart;
  auto* audio = GetComponent<AudioSource>();
  if (!isStart) {
    if (bell) bell->Stop();
    if (audio) audio->Stop();
  } else {
    if (bell) bell->Play();
    if (audio) audio->Play();
  }
}

// ---------------------------------------------------------------- sprite switcher

void ChangeSpritesOnClick::Start() {
  MyImage = GetComponent<Image>();
}

// A filled ChangeSprites is stepped through and returns early; an empty one leads to the swap of
// Image1 and Image2. Object names pick the sounds and the progress, so renaming an object in its
// scene changes what a tap does.
void ChangeSpritesOnClick::Clicked() {
  SceneManager* scenes = world().Get<SceneManager>();
  if (gameObject()->name == "TvScreen" && scenes && scenes->activeSceneBuildIndex() == 3)
    AddProgress("television", 10);
  Image* image = MyImage.get();
  if (!ChangeSprites.empty()) {
    // tempIndex is a registered field and may start with any value; one outside the list begins
    // again at 0.
    if (tempIndex < 0 || tempIndex >= static_cast<int>(ChangeSprites.size())) tempIndex = 0;
    image->sprite = ChangeSprites[static_cast<size_t>(tempIndex)];
    image->SetNativeSize();
    SoundManager* sound = SoundManager::Instance;
    const std::string& name = gameObject()->name;
    // Runs before tempIndex moves on, so the sound fits the picture just set: entry 0 asks for
    // number 1.
    if (sound) {
      if (name == "Numbers")
        sound->NumbersClicked(tempIndex + 1);
      else if (name == "Bird")
        sound->PlayBirds();
      else
        sound->playClick();
    }
    // Holds the next picture to show, not the current one: with 3 entries it runs 0, 1, 2 and back
    // to 0.
    tempIndex = tempIndex + 1 >= static_cast<int>(ChangeSprites.size()) ? 0 : tempIndex + 1;
    return;
  }
  // Any sprite other than Image1, also a third one present at the start, gives way to Image1.
  image->sprite = image->sprite == Image1 ? Image2 : Image1;
  image->SetNativeSize();
  const std::string& name = gameObject()->name;
  if (name == "Umberalla1" || name == "Umberalla2" || name == "Umberalla3") PlayObjectSound(18);
}

void ChangeSpritesOnClick::EnableOrDisableImage() {
  if (SoundManager* sound = SoundManager::Instance) sound->playClick();
  if (MyImage->shown())
    MyImage->Hide();
  else
    MyImage->Show();
}

// Acts on a cup found in the scene, not on this object's picture; without one the tap does
// nothing.
void ChangeSpritesOnClick::FillGlass() {
  if (auto* cup = world().FindObjectOfType<CoffeeCups_WaterGlass>()) cup->ChangeSprite(1);
}

// ---------------------------------------------------------------- registration

HV_REGISTER_COMPONENT(LampItem) {
  r.Field("lampLight", &LampItem::lampLight);
}

HV_REGISTER_COMPONENT(ReceptionScene) {
  r.Field("radio", &ReceptionScene::radio);
  r.Field("guitorBoy", &ReceptionScene::guitorBoy);
  r.Field("telephone", &ReceptionScene::telephone);
  r.Field("guitor", &ReceptionScene::guitor);
  r.Field("_lamp", &ReceptionScene::_lamp);
  r.Field("glob", &ReceptionScene::glob);
  r.Field("isMoving", &ReceptionScene::isMoving);
  r.Field("ColorPaper", &ReceptionScene::ColorPaper);
  r.Field("DifferentColor", &ReceptionScene::DifferentColor);
  r.Field("PrinterPaper", &ReceptionScene::PrinterPaper);
  r.Field("PrinterButton", &ReceptionScene::PrinterButton);
  r.Field("ColorPaperPosition", &ReceptionScene::ColorPaperPosition);
  r.Field("tempColorPaper", &ReceptionScene::tempColorPaper);
  r.Field("tempcolor", &ReceptionScene::tempcolor);
  r.Op("LampClicked", &ReceptionScene::LampClicked);
  r.Op("WallPotraitClicked", &ReceptionScene::WallPotraitClicked);
  r.Op("RadioClicked", &ReceptionScene::RadioClicked);
  r.Op("TelePhoneClicked", &ReceptionScene::TelePhoneClicked);
  r.Op("GlobClicked", &ReceptionScene::GlobClicked);
  r.Op("PrinterClick", &ReceptionScene::PrinterClick);
  r.Op("PrinterBtnEnabled", &ReceptionScene::PrinterBtnEnabled);
  r.Op("ShowBanner", &ReceptionScene::ShowBanner);
  r.Op("AskInterstitial", &ReceptionScene::AskInterstitial);
}

HV_REGISTER_COMPONENT(DoorItem) {
  r.Field("open", &DoorItem::open);
  r.Field("close", &DoorItem::close);
}

HV_REGISTER_COMPONENT(Door) {
  r.Field("doorItems", &Door::doorItems);
  r.Field("sceneName", &Door::sceneName);
  r.Op("DoorClicked", &Door::DoorClicked);
}

HV_REGISTER_COMPONENT(WallClock) {
  r.Field("Mint", &WallClock::Mint);
  r.Field("Hour", &WallClock::Hour);
  r.Field("isStart", &WallClock::isStart);
  r.Field("bell", &WallClock::bell);
  r.Op("StartClock", &WallClock::StartClock);
}

// MyImage is left out because Start takes it from the object itself.
HV_REGISTER_COMPONENT(ChangeSpritesOnClick) {
  r.Field("Image1", &ChangeSpritesOnClick::Image1);
  r.Field("Image2", &ChangeSpritesOnClick::Image2);
  r.Field("ChangeSprites", &ChangeSpritesOnClick::ChangeSprites);
  r.Field("tempIndex", &ChangeSpritesOnClick::tempIndex);
  r.Op("Clicked", &ChangeSpritesOnClick::Clicked);
  r.Op("EnableOrDisableImage", &ChangeSpritesOnClick::EnableOrDisableImage);
  r.Op("FillGlass", &ChangeSpritesOnClick::FillGlass);
}

}  // namespace hv
