#pragma once
// The advertising service as the game sees it: initialisation, request
// configuration, banner views and full-screen adverts with their events.
// Every event is raised on the service's own threads; receivers post the work
// to the main-thread queue. The desktop version (DesktopAds.cpp) simulates a
// network and draws plainly labelled test adverts over the game.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace hv {

/// Where a banner view sits on the screen.
enum class AdPosition { Top, Bottom, TopLeft, TopRight, BottomLeft, BottomRight, Center };

/// Highest content rating an advert may carry.
enum class MaxAdContentRating { G, PG, T, MA };

const char* AdPositionName(AdPosition p);
const char* MaxAdContentRatingName(MaxAdContentRating r);

/// Size of a banner view in screen units (density-independent: the screen is 1920 wide).
struct AdSize {
  int width = 320;
  int height = 50;
  bool operator==(const AdSize&) const = default;
};

/// Kept by the service and applied to every request made after it was set.
struct RequestConfiguration {
  bool tagForUnderAgeOfConsent = false;
  MaxAdContentRating maxAdContentRating = MaxAdContentRating::MA;
};

/// One ad request; extras travel with it ("npa" = "0": personalised adverts allowed).
struct AdRequest {
  std::map<std::string, std::string> extras;
};

struct AdError {
  int code = 0;
  std::string message;
};

/// What an impression earned.
struct AdValue {
  int64_t valueMicros = 0;
  std::string currencyCode;
};

/// What a rewarded advert grants.
struct AdReward {
  std::string type;
  double amount = 0;
};

enum class AppState { Foreground, Background };

/// Events of a banner view (raised on service threads; set before loading, never changed).
struct BannerEvents {
  std::function<void()> onLoaded;
  std::function<void(const AdError&)> onLoadFailed;
  std::function<void(const AdValue&)> onPaid;
};

/// A banner or medium-rectangle view.
class BannerView {
 public:
  virtual ~BannerView() = default;
  virtual void LoadAd(const AdRequest& request) = 0;
  virtual void Show() = 0;
  virtual void Hide() = 0;
  /// The view is gone; later events of it are not raised.
  virtual void Destroy() = 0;
};

/// Events of a full-screen advert (raised on service threads).
struct FullScreenEvents {
  std::function<void(const AdValue&)> onPaid;
  std::function<void()> onImpression;
  std::function<void()> onOpened;
  std::function<void()> onClosed;
  std::function<void(const AdError&)> onShowFailed;
};

/// A loaded interstitial, rewarded or app-open advert. It shows once.
class FullScreenAd {
 public:
  virtual ~FullScreenAd() = default;
  virtual bool CanShowAd() const = 0;
  /// Shows it; for a rewarded advert onEarned is raised when the reward is earned.
  virtual void Show(std::function<void(const AdReward&)> onEarned = {}) = 0;
  virtual void Destroy() = 0;
};

enum class FullScreenKind { Interstitial, Rewarded, AppOpen };

/// A full-screen load's outcome: an advert, or an error.
using FullScreenLoaded = std::function<void(std::shared_ptr<FullScreenAd>, std::optional<AdError>)>;

/// The advertising service.
class AdvertisingSdk {
 public:
  virtual ~AdvertisingSdk() = default;

  /// Pausing the game while an advert is shown in the background (only one phone system uses it).
  virtual void SetPauseOnBackground(bool pause) = 0;
  virtual void SetRequestConfiguration(const RequestConfiguration& config) = 0;
  virtual RequestConfiguration requestConfiguration() const = 0;
  /// Whether events are raised on the main thread; the game asks for service threads.
  virtual void SetEventsOnMainThread(bool onMain) = 0;
  /// Starts the service; onComplete is raised once it is ready.
  virtual void Initialize(std::function<void()> onComplete) = 0;

  /// Width of a full-width banner on this screen.
  virtual int FullWidth() const = 0;
  /// The anchored adaptive banner size for the current orientation at this width.
  virtual AdSize AnchoredAdaptiveSize(int width) const = 0;
  virtual std::shared_ptr<BannerView> CreateBannerView(const std::string& unitId, AdSize size,
                                                       AdPosition position,
                                                       BannerEvents events) = 0;
  /// Loads a full-screen advert; `loaded` is raised with it or with an error.
  virtual void Load(FullScreenKind kind, const std::string& unitId, const AdRequest& request,
                    FullScreenEvents events, FullScreenLoaded loaded) = 0;

  /// Subscribes to the application's foreground / background changes (service threads).
  virtual int SubscribeAppState(std::function<void(AppState)> fn) = 0;
  virtual void UnsubscribeAppState(int id) = 0;

  /// The service's published test units.
  static constexpr const char* kTestBanner = "test/banner/6300978111";
  static constexpr const char* kTestInterstitial = "test/interstitial/1033173712";
  static constexpr const char* kTestRewarded = "test/rewarded/5224354917";
  static constexpr const char* kTestAppOpen = "test/app-open/9257395921";
  static constexpr const char* kTestNative = "test/native/2247696110";
};

}  // namespace hv
