#pragma once
// Consent gathering over the consent service, and the content-rating rule of
// the age gate that the ad network adapter applies to every request.

#include <functional>
#include <string>

#include "engine/core/Ref.h"
#include "engine/core/Registry.h"
#include "engine/core/World.h"
#include "engine/platform/AdvertisingSdk.h"
#include "engine/platform/Services.h"

namespace hv {

class Button;
class Slider;
class Text;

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

/// The age gate: a grown-up states the child's age and accepts the privacy policy before any
/// advert is asked for. The ads layer reads its live instance and the content-rating ceiling
/// from the stored "Age"; the screen's behaviour is in services/privacy/AgeSelect.cpp.
class AgeSelect : public Component {
 public:
  static AgeSelect* _instance;
  Ref<Slider> slider;
  Ref<Text> age;
  Ref<Button> agree;
  float value = 0;
  std::vector<OperationCall> OnAccept;

  /// The ceiling for a given age: below 5 G, below 13 PG, else T.
  static MaxAdContentRating RatingForAge(float age);
  /// The ceiling from the stored "Age" (default 0).
  MaxAdContentRating AgeSetting() const;

  void Awake() override;
  void Start() override;
  ~AgeSelect() override;
  /// The slider moved: stores the age and enables accepting above 1 year.
  void SelectedAge();
  /// Accepts the policy, starts the ads start-up and runs OnAccept.
  void AcceptBtn();
  void VisitWebsite();
};

}  // namespace hv
