#pragma once
// The two small records that the ad layer and the analytics layer share.

#include <string>
#include <utility>

namespace hv {

/// Kinds of advert; RewardedInt is an interstitial that carries a reward.
enum class AdFormat {
  Banner = 0,
  MREC = 1,
  Interstitial = 2,
  Rewarded = 3,
  AppOpen = 4,
  NativeAd = 5,
  RewardedInt = 6
};

/// The format's name as it appears in analytics and logs ("Interstitial", "MREC"...).
inline const char* AdFormatName(AdFormat f) {
  switch (f) {
    case AdFormat::Banner:
      return "Banner";
    case AdFormat::MREC:
      return "MREC";
    case AdFormat::Interstitial:
      return "Interstitial";
    case AdFormat::Rewarded:
      return "Rewarded";
    case AdFormat::AppOpen:
      return "AppOpen";
    case AdFormat::NativeAd:
      return "NativeAd";
    case AdFormat::RewardedInt:
      return "RewardedInt";
  }
  return "Unknown";
}

/// Which unit of which list an ad object was requested from.
struct AdImpressionData {
  int Index = 0;
  std::string AdUnit;
  AdFormat Format = AdFormat::Banner;

  AdImpressionData() = default;
  AdImpressionData(int index, std::string adUnit, AdFormat format)
      : Index(index), AdUnit(std::move(adUnit)), Format(format) {}
};

}  // namespace hv
