#pragma once
// Advert requests made by the play scenes. The ads manager is created by the splash and lives
// on; while it does not exist (scenes loaded on their own, tests) the requests are skipped, as
// every caller of a singleton skips while its instance does not exist.

#include <string>

#include "services/ads/AdsManager.h"

namespace hv::scene_ads {

inline void ShowInterstitial(const std::string& placement) {
  if (AdsManager* ads = AdsManager::Instance) ads->ShowInterstitial(placement);
}

inline void ShowBanner() {
  if (AdsManager* ads = AdsManager::Instance) ads->ShowBanner();
}

inline void HideBanner() {
  if (AdsManager* ads = AdsManager::Instance) ads->HideBanner();
}

}  // namespace hv::scene_ads
