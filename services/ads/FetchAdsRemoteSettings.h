#pragma once
// Fetches the ad tuning values from the remote-configuration service; a
// successful fetch is stored under "AdsSettings_Key" and takes effect at once.

#include "engine/core/World.h"

namespace hv {

class FetchAdsRemoteSettings : public Component {
 public:
  /// Subscribes to fetch completions and asks for a fetch.
  void Initialize();
  bool initialized() const { return initialized_; }
  void OnDestroy() override;

  /// A fetch finished (main thread).
  void OnFetchCompleted(bool success);

 private:
  bool initialized_ = false;
  int subscription_ = 0;
};

}  // namespace hv
