#pragma once
// Small phone services the ads layer uses: its log sink, toasts, and the
// no-internet popup.

#include <string>

#include "engine/core/Ref.h"
#include "engine/core/World.h"

namespace hv {

/// The ads layer's log lines, also handed to the device plug-in's log sink.
class MonetizationLogger {
 public:
  static void Log(const World& world, const std::string& message);
};

/// A short or long system toast.
class MobileToast {
 public:
  static void Show(World& world, const std::string& message, bool isLong);
};

/// Covers the game while the device is offline, checked at every change of scene.
class NoInternetPopup : public Component {
 public:
  Ref<GameObject> Popup;
  bool PauseTimeScale = false;
  bool MuteAudioListner = false;

  void OnEnable() override;
  void OnDisable() override;
  void CheckInternet();
  void ShowPopup(bool value);
  /// The popup's button.
  void Retry();
  void ShowToast();

 private:
  int listener_ = 0;
};

}  // namespace hv
