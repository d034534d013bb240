#pragma once
// Sharing a picture of the scene: the capture component saves a dated PNG in
// the "Harrowvale" folder of the application-data folder and hands it to the
// share sheet, hiding one object and showing another for exactly the captured
// frame. The share button and the button-bar switch sit beside it.

#include <chrono>
#include <ctime>
#include <string>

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
  /// The date name of a local time: year, month, day, "_", hour, minute, second, each without
  /// leading zeros.
  static std::string DateName(const std::tm& t);

 private:
  Sequence Capture(Handle hide, Handle show);
};

/// The share button: a screenshot with nothing hidden or shown.
class ShareScreenScript_TQ : public Component {
 public:
  void ShareScreenShot();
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
