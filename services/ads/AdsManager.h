#pragma once
// The ads manager as its callers see it. The advertising services themselves
// (network adapter, consent, timing gates) are not built yet: no AdsManager
// object exists, Instance stays empty, and callers skip their calls, as every
// caller of a singleton does while its instance does not exist.

#include <string>

#include "engine/core/World.h"

namespace hv {

/// The one object through which the game asks for adverts.
class AdsManager : public Component {
 public:
  /// The live manager, or nullptr.
  static AdsManager* Instance;

  std::string PrivacyPolicy;
  std::string MoreGames;
  /// The store's app-details page; RateUsLink() adds the application identifier.
  std::string StoreDetailsPage = "https://play.google.com/store/apps/details";
  std::string ApplicationId;
  bool BannerStatus = false;

  ~AdsManager() override;
  /// The game wants the banner visible.
  void ShowBanner() { BannerStatus = true; }
  /// The game wants the banner hidden.
  void HideBanner() { BannerStatus = false; }
  /// Opens the privacy policy, or says that it is missing.
  void VisitPrivacyPolicy();
  /// The store page of this game.
  std::string RateUsLink() const { return StoreDetailsPage + "?id=" + ApplicationId; }
};

}  // namespace hv
