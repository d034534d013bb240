#pragma once
// The cross-promotion panel: a small JSON descriptor of the maker's other apps
// and their icons, cached in the persistent data folder, one of them shown at
// random with both panel buttons leading to its store page. On the splash the
// same handler only fills the cache. The remote flag "showAds" switches it.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/Assets.h"
#include "engine/core/Ref.h"
#include "engine/core/Registry.h"
#include "engine/core/Sequence.h"
#include "engine/core/World.h"
#include "engine/platform/WebRequest.h"

namespace hv {

class Button;
class Image;
class Text;

/// One promoted app; a key missing from the descriptor gives no value.
struct AppItem {
  std::optional<std::string> AppTitle;
  std::optional<std::string> IconUrl;
  std::optional<std::string> Id;
};

/// The accepted descriptor.
struct CrossPromoDescriptor {
  int Version = 0;
  int AppsCount = 0;  ///< entries kept (the running app's own entry is dropped)
  std::vector<AppItem> Items;
};

/// One animated icon of the animated variant of the panel (not used by this handler).
struct GifImagesList {
  std::string bundleId;
  std::string name;
  std::vector<SpritePtr> frames;
  GifImagesList(std::string bundle, std::string iconName)
      : bundleId(std::move(bundle)), name(std::move(iconName)) {}
};

/// Runs a timed sequence for its owner and keeps the last value it produced.
class CoroutineWithData {
 public:
  /// The last value produced; none before the first.
  std::optional<bool> result;
  void Produce(bool value) { result = value; }
};

/// The cache files in the persistent data folder.
class SelfCrossPromoUtils {
 public:
  static std::filesystem::path GetSettingsFilePath(const World& world);
  static bool ConfigFileExists(const World& world);
  static std::filesystem::path GetImagePath(const World& world, int index);
  /// The icon file as a sprite (40 pixels per unit); nullptr when it cannot be read or decoded.
  static SpritePtr GetSprite(const World& world, int index);
  /// The same from the file's path, on any thread.
  static SpritePtr DecodeIcon(const std::filesystem::path& file, int index);
};

class SelfCrossPromotionHandler : public Component {
 public:
  static constexpr const char* KEY_VERSION = "Version";
  static constexpr const char* KEY_APPLIST = "AppsList";
  static constexpr const char* KEY_ANDROID = "-Android";
  static constexpr const char* KEY_IOS = "-iOS";
  /// The remote-configuration key of the descriptor's address.
  static constexpr const char* KEY_URL = "CrossPromoUrl";
  /// Apps kept from one descriptor, each with its icon download; the panel shows one at a time.
  static constexpr int kMaxApps = 16;

  bool SplashLoadCrossPromotion = false;
  bool logOn = false;
  std::string configFileUrl;
  Ref<Image> PromoImage;
  Ref<Button> PlayBtn;
  Ref<Button> OkBtn;
  /// Optional: shows the promoted app's title.
  Ref<Text> PromoTitle;
  /// The store's app-details page; the app's id is added as the escaped query value "id".
  std::string StoreDetailsPage = "https://play.google.com/store/apps/details";
  /// Limits of the downloads (seconds, bytes).
  float requestTimeout = 10;
  int maxDescriptorBytes = 256 * 1024;
  int maxIconBytes = 2 * 1024 * 1024;

  std::optional<CrossPromoDescriptor> _currentDesc;
  static bool _updatesChecked;
  int randomNumberofApps = 0;
  std::string id;

  void Start() override;

  void checkForUpdates();
  void loadConfig();
  /// The descriptor in `json`, or none (logged) when it is not one.
  static std::optional<CrossPromoDescriptor> parseResponse(const std::string& json);
  static AppItem parseItem(const nlohmann::json& node);
  /// A click action that opens the store page of `appId` (through the grown-up check).
  std::function<void()> getBtnAction(const std::string& appId) const;
  /// The store page of an app id, the id percent-escaped into the query.
  std::string StoreUrl(const std::string& appId) const;

  Sequence DownloadJsonDescriptor();
  Sequence updateMoreAppsPage(std::string responseJson);
  Sequence updateUI(bool forceReplace);
  Sequence downloadImage(int index, CoroutineWithData& data);

  /// Icons being decoded for a panel off the frame, in every handler.
  static int DecodesRunning();
  /// Forgets that this run already checked for updates (a new run, in tests).
  static void ResetRun() { _updatesChecked = false; }

 private:
  struct Fetch;
  struct IconDecode;
  /// A GET whose result reaches the sequence through the main-thread queue; `onRequestThread`,
  /// when given, first checks or changes a successful result on the request thread.
  std::shared_ptr<Fetch> Get(
      const std::string& url, size_t maxBytes,
      std::function<void(WebResult&, std::string&)> onRequestThread = nullptr);
  static detail::WaitAwaiter Done(const std::shared_ptr<Fetch>& fetch);
  bool Reachable() const;
  void Info(const std::string& line) const;
};

/// The switch of the cross-promotion panel of a scene.
class ShowCrossPromotion_TQ : public Component {
 public:
  Ref<GameObject> promo;
  /// The button that opens the panel: shown only while there is something to show in it (a
  /// cached descriptor and the feature switched on), so a first launch offline never opens an
  /// empty panel with dead buttons. None = left as it is.
  Ref<GameObject> button;
  static ShowCrossPromotion_TQ* instance;

  void Awake() override;
  void Start() override;
  void OnDestroy() override;
  void ShowCrossPromo();
  void HideCrossPromo();
  /// Whether the panel has an app to show: a descriptor is cached and "showAds" is on.
  bool HasSomethingToShow() const;

 private:
  Sequence WatchCache();
};

}  // namespace hv
