#pragma once
// Sharing a picture of the scene: the capture component saves a dated PNG in
// the "Harrowvale" folder of the application-data folder and hands it to the
// share sheet, hiding one object and showing another for exactly the captured
// frame. The share button and the button-bar switch sit beside it.

#include <chrono>
#include <ctime>
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/Registry.h"
#include "engine/core/Sequence.h"
#include "engine/core/World.h"

namespace hv {

class GeneralScript : public Component {
 public:
  static GeneralScript* _instance;
  std::string textureToSave;  ///< where the captured picture was written first
  std::chrono::system_clock::time_point currentDateTime;
  std::string fileNameByDate;
  std::string imageFinalPath;

  void Awake() override;
  void OnDestroy() override;
  /// Capture, save and share; either object may be none.
  void TakeScreenShot(GameObject* objectToTempHide, GameObject* objectToShowOnScreenShot);
  /// The same with several objects hidden for the captured frame.
  void TakeScreenShot(const std::vector<GameObject*>& objectsToTempHide,
                      GameObject* objectToShowOnScreenShot);
  /// The date name of a local time: year, month, day, "_", hour, minute, second, each without
  /// leading zeros.
  static std::string DateName(const std::tm& t);

 private:
  Sequence Capture(std::vector<Handle> hide, Handle show);
};

/// The share button: a screenshot with nothing hidden or shown. In the play scenes it is a
/// grown-up's button: it asks the grown-up check first, and the picture leaves out the buttons
/// over the scene and carries the frame instead.
class ShareScreenScript_TQ : public Component {
 public:
  /// Objects hidden for the captured frame, found by name when the picture is taken (so the
  /// overlay that survives from the splash can be named too); names not found are skipped.
  std::vector<std::string> hideOnPicture;
  /// Shown only on the picture (a frame with the game's name).
  Ref<GameObject> showOnPicture;

  void ShareScreenShot();
  /// A picture of the scene: the hidden objects hidden, the frame shown.
  void ShareScene();
  /// The button: the grown-up check, then ShareScene.
  void AskToShare();
};

/// Hides the scene's button bar ("buttons") before the player takes a screenshot themselves.
class CaptureScrn : public Component {
 public:
  Ref<GameObject> BtnHome;
  void Start() override;
  void CaptureButtonUp();
  void CaptureScreen();
  void enableButtons();
  void disableButtons();
};

}  // namespace hv
