#pragma once
// Advert requests made by the play scenes. The ads manager may not exist (it is created by the
// splash once the services are up) and may not offer every format yet; a request it cannot take
// is skipped, as every caller of a singleton skips while its instance does not exist.

#include <string>

#include "services/ads/AdsManager.h"

namespace hv::scene_ads {

template <class Ads = AdsManager>
void ShowInterstitial(const std::string& placement) {
  Ads* ads = Ads::Instance;
  if (!ads) return;
  if constexpr (requires(Ads & a) { a.ShowInterstitial(placement); })
    ads->ShowInterstitial(placement);
}

template <class Ads = AdsManager>
void ShowBanner() {
  if (Ads* ads = Ads::Instance) ads->ShowBanner();
}

template <class Ads = AdsManager>
void HideBanner() {
  if (Ads* ads = Ads::Instance) ads->HideBanner();
}

}  // namespace hv::scene_ads
