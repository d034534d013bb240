#pragma once
// Consent gathering over the consent service, and the content-rating rule of
// the age gate that the ad network adapter applies to every request.

#include <functional>
#include <string>

#include "engine/core/World.h"
#include "engine/platform/AdvertisingSdk.h"
#include "engine/platform/Services.h"

namespace hv {

/// Wraps the consent service.
class ConsentManager {
 public:
  using Completion = std::function<void(ConsentStatus, const std::string&)>;

  /// A gathering is running.
  static bool IsFetching();

  /// Gathers consent; onComplete(status, message) runs exactly once per gathering started, on
  /// any thread. A call while a gathering runs is dropped without a completion.
  static void GatherConsent(World& world, bool debugConsent, bool targetUnderAge,
                            Completion onComplete);
  /// The consent status is still Unknown.
  static bool ConsentStillRequired(World& world);
  /// Personalised adverts are allowed (status NotRequired).
  static bool CanShowPersonalizedAds(World& world);
  /// The hashed identifier of the test phone that debug settings name.
  static constexpr const char* kTestDeviceHash = "33BE2250B43518CCDA7DE426D04EE231";
};

/// The age gate, as far as the ads layer reads it: its live instance and the content-rating
/// ceiling from the stored "Age". The age gate's screen extends this class.
class AgeSelect : public Component {
 public:
  static AgeSelect* _instance;
  /// The ceiling for a given age: below 5 G, below 13 PG, else T.
  static MaxAdContentRating RatingForAge(float age);
  /// The ceiling from the stored "Age" (default 0).
  MaxAdContentRating AgeSetting() const;

  void Awake() override;
  ~AgeSelect() override;
};

}  // namespace hv
