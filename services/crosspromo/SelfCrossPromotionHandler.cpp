#include "services/crosspromo/SelfCrossPromotionHandler.h"

#include <atomic>
#include <cmath>
#include <limits>
#include <thread>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/platform/Application.h"
#include "engine/platform/AtomicFile.h"
#include "engine/platform/DataFile.h"
#include "engine/platform/Folders.h"
#include "engine/platform/Services.h"
#include "engine/platform/ThreadDispatcher.h"
#include "engine/platform/WebRequest.h"
#include "engine/render/ImageProbe.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace hv {

namespace fs = std::filesystem;
using json = nlohmann::json;

bool SelfCrossPromotionHandler::_updatesChecked = false;

namespace {
std::atomic<int> gDecodesRunning{0};
}  // namespace

int SelfCrossPromotionHandler::DecodesRunning() {
  return gDecodesRunning.load();
}
ShowCrossPromotion_TQ* ShowCrossPromotion_TQ::instance = nullptr;

// ---------------------------------------------------------------- cache files

namespace {

fs::path DataFolder(const World& world) {
  // Without a Folders service the path is empty, and the cache file names become relative to the
  // working directory.
  const Folders* f = world.Get<Folders>();
  return f ? f->persistentDataPath : fs::path();
}

}  // namespace

fs::path SelfCrossPromoUtils::GetSettingsFilePath(const World& world) {
  return DataFolder(world) / "Fathom88_SelfCrossPromo.json";
}

bool SelfCrossPromoUtils::ConfigFileExists(const World& world) {
  // A link counts as no cache: the cache is a file of the game's own.
  std::error_code ec;
  return fs::is_regular_file(fs::symlink_status(GetSettingsFilePath(world), ec));
}

// The index is a position in the parsed Items, after the running app's own entry was dropped, not
// a position in the downloaded JSON.
fs::path SelfCrossPromoUtils::GetImagePath(const World& world, int index) {
  return DataFolder(world) / ("SelfCrossPromo_" + std::to_string(index) + ".png");
}

SpritePtr SelfCrossPromoUtils::GetSprite(const World& world, int index) {
  return DecodeIcon(GetImagePath(world, index), index);
}

SpritePtr SelfCrossPromoUtils::DecodeIcon(const fs::path& file, int index) {
  // The cached file is held to the icon limits before it is decoded: a file put in the data
  // folder by other means must not freeze the frame or take gigabytes either.
  PictureHeader header;
  std::string error;
  std::error_code ec;
  if (!fs::exists(fs::symlink_status(file, ec))) return nullptr;
  if (!CheckPictureFileHeader(file.string(), PictureLimits::Icon(), header, error)) {
    LogError("SelfCrossPromo: icon " + std::to_string(index) + " cannot be shown: " + error);
    return nullptr;
  }
  return Assets::Get().DecodeFile(file, "SelfCrossPromo_" + std::to_string(index), 40.0f);
}

// ---------------------------------------------------------------- descriptor

AppItem SelfCrossPromotionHandler::parseItem(const json& node) {
  // The exception ends in parseResponse's catch, so a single entry that is not an object rejects
  // the whole descriptor. A key holding a value of another type is milder: it counts as missing.
  if (!node.is_object()) throw std::runtime_error("an app entry is not an object");
  auto text = [&](const char* key) -> std::optional<std::string> {
    auto it = node.find(key);
    if (it == node.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
  };
  return AppItem{text("AppTitle"), text("IconUrl"), text("Id")};
}

std::optional<CrossPromoDescriptor> SelfCrossPromotionHandler::parseResponse(
    const std::string& text) {
  try {
    json doc = json::parse(text);
    if (!doc.is_object()) throw std::runtime_error("the descriptor is not a JSON object");
    CrossPromoDescriptor d;
    // A missing or non-numeric version counts as 0; a fraction is cut to its whole part.
    if (auto v = doc.find(KEY_VERSION); v != doc.end()) {
      if (v->is_number_integer()) {
        long long n = v->get<long long>();
        if (n >= std::numeric_limits<int>::min() && n <= std::numeric_limits<int>::max())
          d.Version = static_cast<int>(n);
      } else if (v->is_number_float()) {
        double n = v->get<double>();
        if (std::isfinite(n) && std::fabs(n) < 2e9) d.Version = static_cast<int>(n);
      }
    }
    const std::string listKey = std::string(KEY_APPLIST) + KEY_ANDROID;
    auto list = doc.find(listKey);
    if (list == doc.end()) throw std::runtime_error("no list \"" + listKey + "\"");
    if (!list->is_array()) throw std::runtime_error("\"" + listKey + "\" is not an array");
    const std::string self = Application::identifier();
    size_t dropped = 0;
    for (const json& node : *list) {
      AppItem item = parseItem(node);
      if (item.Id && *item.Id == self) continue;  // an app never promotes itself
      // Each entry brings an icon download: a list past the cap brings no more of them.
      if (d.Items.size() >= static_cast<size_t>(kMaxApps)) {
        ++dropped;
        continue;
      }
      d.Items.push_back(std::move(item));
    }
    if (dropped > 0)
      LogError("SelfCrossPromo: the descriptor lists more than " + std::to_string(kMaxApps) +
               " apps; " + std::to_string(dropped) + " left out");
    d.AppsCount = static_cast<int>(d.Items.size());
    return d;
  } catch (const std::exception& e) {
    LogError(std::string("SelfCrossPromo: Json parse error") + e.what());
    return std::nullopt;
  }
}

std::string SelfCrossPromotionHandler::StoreUrl(const std::string& appId) const {
  // Only unreserved characters stay as they are: an id cannot add query keys, a fragment or a
  // path to the store address.
  static const char* kHex = "0123456789ABCDEF";
  std::string out = StoreDetailsPage + "?id=";
  // The unsigned type matters for bytes above 127: isalnum requires a non-negative value, and the
  // shift below must give an index from 0 to 15.
  for (unsigned char c : appId) {
    if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
      out += static_cast<char>(c);
    } else {
      // The high half of the byte gives the first digit, the low half the second: '&' is 0x26, so
      // it becomes "%26".
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

std::function<void()> SelfCrossPromotionHandler::getBtnAction(const std::string& appId) const {
  // The address is built now and captured by value, so the click action needs neither this handler
  // nor a later value of id.
  std::string url = StoreUrl(appId);
  return [url] { Application::OpenURL(url); };
}

// ---------------------------------------------------------------- downloads

struct SelfCrossPromotionHandler::IconDecode {
  std::atomic<bool> done{false};
  SpritePtr sprite;
  std::thread thread;  ///< touches only this record; joined when the record goes
  ~IconDecode() {
    if (thread.joinable()) thread.join();
  }
};

struct SelfCrossPromotionHandler::Fetch {
  bool done = false;
  WebResult result;
  std::string detail;  ///< what the request-thread check found (an icon's size)
};

std::shared_ptr<SelfCrossPromotionHandler::Fetch> SelfCrossPromotionHandler::Get(
    const std::string& url, size_t maxBytes,
    std::function<void(WebResult&, std::string&)> onRequestThread) {
  auto fetch = std::make_shared<Fetch>();
  WebClient* web = world().Get<WebClient>();
  if (!web) {
    fetch->result.error = "web requests are not available";
    fetch->done = true;
    return fetch;
  }
  WebOptions options;
  options.totalTimeout = requestTimeout;
  options.connectTimeout = std::min<double>(requestTimeout, 5);
  options.maxBytes = maxBytes;
  options.allowFile = false;  // the descriptor and icons come from the network only
  // The answer comes back through the main-thread queue; the sequence waiting for it ends
  // with this component, and a result for a destroyed handler is dropped.
  DispatchReceiver self = ThreadDispatcher::Receiver(*this);
  web->Get(url, options, [fetch, self, check = std::move(onRequestThread)](const WebResult& got) {
    WebResult r = got;
    std::string detail;
    if (r.ok && check) check(r, detail);
    ThreadDispatcher::Enqueue(self, [fetch, r = std::move(r), detail = std::move(detail)] {
      fetch->result = r;
      fetch->detail = detail;
      fetch->done = true;
    });
  });
  return fetch;
}

detail::WaitAwaiter SelfCrossPromotionHandler::Done(const std::shared_ptr<Fetch>& fetch) {
  // The predicate is built here, outside the co_await expression: GCC 12 destroys a closure
  // temporary of a co_await operand twice, which would release the shared state twice.
  std::function<bool()> ready = [fetch] { return fetch->done; };
  return WaitUntil(std::move(ready));
}

bool SelfCrossPromotionHandler::Reachable() const {
  const Reachability* r = world().Get<Reachability>();
  // A missing Reachability service counts as offline, so no download begins.
  return r && r->IsReachable();
}

void SelfCrossPromotionHandler::Info(const std::string& line) const {
  if (logOn) Log(line);
}

void SelfCrossPromotionHandler::Start() {
  if (!SplashLoadCrossPromotion && PromoImage) PromoImage->gameObject()->SetActive(false);
  const RemoteConfig* remote = world().Get<RemoteConfig>();
  if (!remote || !remote->GetBool("showAds", false)) return;
  // The descriptor's address comes from the remote configuration; none means no download.
  configFileUrl = remote->GetString(KEY_URL, "");
  // A folder, pipe or link under the cache's name is moved aside, so the cache can be written.
  SetAsideUnlessRegular(SelfCrossPromoUtils::GetSettingsFilePath(world()));
  if (SelfCrossPromoUtils::ConfigFileExists(world())) {
    loadConfig();
    StartSequence(updateUI(false));
  } else if (Reachable()) {
    checkForUpdates();
  }
  Info("SelfCrossPromo: data path: " + SelfCrossPromoUtils::GetSettingsFilePath(world()).string());
}

void SelfCrossPromotionHandler::checkForUpdates() {
  // Set before the download begins and left set if it fails, so updateUI does not start a second
  // check.
  _updatesChecked = true;
  StartSequence(DownloadJsonDescriptor());
}

void SelfCrossPromotionHandler::loadConfig() {
  std::string text, error;
  if (ReadDataFile(SelfCrossPromoUtils::GetSettingsFilePath(world()), text, error) !=
      DataFileRead::Read) {
    LogError("SelfCrossPromo: cannot read the cached descriptor" +
             (error.empty() ? std::string() : " (" + error + ")"));
    _currentDesc.reset();
    return;
  }
  _currentDesc = parseResponse(text);
}

Sequence SelfCrossPromotionHandler::DownloadJsonDescriptor() {
  if (!Reachable()) co_return;
  // The clamp keeps a negative limit from turning into an enormous size_t.
  auto fetch = Get(configFileUrl, static_cast<size_t>(std::max(0, maxDescriptorBytes)));
  co_await Done(fetch);
  if (!fetch->result.ok) {
    LogError("SelfCrossPromo: " + fetch->result.error);
    co_return;
  }
  Log(fetch->result.body);
  co_await updateMoreAppsPage(fetch->result.body);
}

// The text is taken by value because a coroutine keeps its parameters across suspensions, while a
// reference could outlive the caller's string.
Sequence SelfCrossPromotionHandler::updateMoreAppsPage(std::string responseJson) {
  std::optional<CrossPromoDescriptor> fresh = parseResponse(responseJson);
  if (!fresh) {
    LogError("SelfCrossPromo: Error parsing downloaded descriptor file");
    co_return;
  }
  bool forceReplace = false;
  int oldCount = 0;
  if (SelfCrossPromoUtils::ConfigFileExists(world())) {
    // A cache that did not parse counts as older than anything downloaded.
    int oldVersion = _currentDesc ? _currentDesc->Version : std::numeric_limits<int>::min();
    // Equal versions stop here too: with 3 cached, a downloaded 3 is ignored and a 4 goes on. A
    // list whose Version is missing counts as 0, so it does not replace a cached version of 0 or
    // more.
    if (oldVersion >= fresh->Version) {
      Info("SelfCrossPromo: Downloaded version is not new.");
      co_return;
    }
    oldCount = _currentDesc ? _currentDesc->AppsCount : 0;
    // Position 0 may now belong to another app, so every icon has to be fetched again even though
    // a file with its name exists.
    forceReplace = true;
  } else {
    Info("SelfCrossPromo: First time file load");
  }
  std::string error;
  // Written before anything else changes: if it fails, the old descriptor and its icons stay in
  // use together.
  if (!WriteFileAtomically(SelfCrossPromoUtils::GetSettingsFilePath(world()), responseJson,
                           error)) {
    LogError("SelfCrossPromo: cannot write the descriptor cache: " + error);
    co_return;
  }
  // Icons of entries that the new list no longer has.
  for (int i = fresh->AppsCount; i < oldCount; ++i) {
    // With 5 old entries and 3 new ones this removes icons 3 and 4; updateUI then downloads 0 to 2
    // again. A removal that fails is ignored.
    std::error_code ec;
    fs::remove(SelfCrossPromoUtils::GetImagePath(world(), i), ec);
  }
  // Has to come before updateUI, which reads the list from _currentDesc; fresh is not usable
  // afterwards.
  _currentDesc = std::move(fresh);
  co_await updateUI(forceReplace);
}

Sequence SelfCrossPromotionHandler::updateUI(bool forceReplace) {
  if (!_currentDesc) {
    LogError("SelfCrossPromo: desciptor is NULL");
    co_return;
  }
  const int count = _currentDesc->AppsCount;
  for (int i = 0; i < count; ++i) {
    std::error_code ec;
    // Only a regular file counts as a cached icon: anything else is fetched again (and moved
    // aside when the new one is written).
    if (!forceReplace &&
        fs::is_regular_file(fs::symlink_status(SelfCrossPromoUtils::GetImagePath(world(), i), ec)))
      continue;
    CoroutineWithData data;
    co_await downloadImage(i, data);
    if (data.result != true) LogError("SelfCrossPromo: Failded to load image");
  }
  if (SplashLoadCrossPromotion) co_return;
  std::shared_ptr<IconDecode> decode;
  if (_currentDesc && !_currentDesc->Items.empty()) {
    const auto& items = _currentDesc->Items;
    randomNumberofApps = world().random().Range(0, static_cast<int>(items.size()));
    const AppItem& app = items[static_cast<size_t>(randomNumberofApps)];
    id = app.Id.value_or("");
    if (PromoImage) {
      PromoImage->gameObject()->SetActive(true);
      // The stored icon is decoded off the frame; the image keeps its sprite until it is ready.
      decode = std::make_shared<IconDecode>();
      IconDecode* d = decode.get();
      ++gDecodesRunning;
      d->thread =
          std::thread([d, file = SelfCrossPromoUtils::GetImagePath(world(), randomNumberofApps),
                       index = randomNumberofApps] {
            d->sprite = SelfCrossPromoUtils::DecodeIcon(file, index);
            d->done = true;
            --gDecodesRunning;
          });
    }
    if (PromoTitle) PromoTitle->text = app.AppTitle.value_or("");
    for (Button* b : {PlayBtn.get(), OkBtn.get()}) {
      if (!b) continue;
      b->RemoveAllListeners();
      b->AddListener(getBtnAction(id));
    }
  }
  if (!forceReplace && !_updatesChecked) checkForUpdates();
  if (decode) {
    // Built outside the co_await expression (see Done).
    std::function<bool()> ready = [decode] { return decode->done.load(); };
    co_await WaitUntil(std::move(ready));
    if (PromoImage && decode->sprite) PromoImage->sprite = decode->sprite;
  }
}

Sequence SelfCrossPromotionHandler::downloadImage(int index, CoroutineWithData& data) {
  if (!Reachable()) co_return;
  if (!_currentDesc || index < 0 || index >= static_cast<int>(_currentDesc->Items.size()))
    co_return;
  std::optional<std::string> url = _currentDesc->Items[static_cast<size_t>(index)].IconUrl;
  if (!url) co_return;
  Log("Path is " + *url);
  PictureLimits limits = PictureLimits::Icon();
  limits.maxBytes = static_cast<size_t>(std::max(0, maxIconBytes));
  const fs::path file = SelfCrossPromoUtils::GetImagePath(world(), index);
  // Only a picture fit for an icon is stored: a truncated, foreign or oversized body leaves the
  // old icon in place. The check decodes the picture, so it runs on the request thread, as does
  // the write (it waits for the disk), and a header over the limits is refused before any pixel
  // memory is taken. The frame only learns the outcome.
  auto fetch = Get(*url, limits.maxBytes, [index, limits, file](WebResult& r, std::string& info) {
    const std::string icon = "icon " + std::to_string(index);
    PictureHeader header;
    std::string why;
    if (!CheckPicture(r.body, limits, header, why)) {
      r.ok = false;
      r.error = icon + " is not a picture fit for an icon (" + why + ")";
    } else if (!SetAsideUnlessRegular(file) || !WriteFileAtomically(file, r.body, why)) {
      r.ok = false;
      r.error = "cannot write " + icon + ": " + why;
    } else {
      info = icon + " is " + std::to_string(header.width) + "x" + std::to_string(header.height) +
             ", " + std::to_string(r.body.size()) + " bytes";
    }
    r.body.clear();
  });
  co_await Done(fetch);
  if (!fetch->result.ok) {
    LogError("SelfCrossPromo: " + fetch->result.error);
    data.Produce(false);
    co_return;
  }
  Log("SelfCrossPromo: " + fetch->detail);
  data.Produce(true);
}

// ---------------------------------------------------------------- panel switch

void ShowCrossPromotion_TQ::Awake() {
  instance = this;
  if (promo) promo->SetActive(false);
}

void ShowCrossPromotion_TQ::Start() {
  if (button) StartSequence(WatchCache());
}

bool ShowCrossPromotion_TQ::HasSomethingToShow() const {
  const RemoteConfig* remote = world().Get<RemoteConfig>();
  return remote && remote->GetBool("showAds", false) &&
         SelfCrossPromoUtils::ConfigFileExists(world());
}

Sequence ShowCrossPromotion_TQ::WatchCache() {
  // The descriptor may arrive while the menu is up (the splash's download finishing late).
  while (true) {
    if (button) button->SetActive(HasSomethingToShow());
    co_await WaitForSecondsRealtime(1);
  }
}

void ShowCrossPromotion_TQ::OnDestroy() {
  // A newer panel may have taken the slot in its Awake already; only the current holder clears it.
  if (instance == this) instance = nullptr;
}

void ShowCrossPromotion_TQ::ShowCrossPromo() {
  if (promo) promo->SetActive(true);
}

void ShowCrossPromotion_TQ::HideCrossPromo() {
  if (promo) promo->SetActive(false);
}

// ---------------------------------------------------------------- registration

HV_REGISTER_COMPONENT(SelfCrossPromotionHandler) {
  r.Field("SplashLoadCrossPromotion", &SelfCrossPromotionHandler::SplashLoadCrossPromotion);
  r.Field("logOn", &SelfCrossPromotionHandler::logOn);
  r.Field("configFileUrl", &SelfCrossPromotionHandler::configFileUrl);
  r.Field("PromoImage", &SelfCrossPromotionHandler::PromoImage);
  r.Field("PlayBtn", &SelfCrossPromotionHandler::PlayBtn);
  r.Field("OkBtn", &SelfCrossPromotionHandler::OkBtn);
  r.Field("PromoTitle", &SelfCrossPromotionHandler::PromoTitle);
  r.Field("StoreDetailsPage", &SelfCrossPromotionHandler::StoreDetailsPage);
  r.Field("requestTimeout", &SelfCrossPromotionHandler::requestTimeout);
  r.Field("maxDescriptorBytes", &SelfCrossPromotionHandler::maxDescriptorBytes);
  r.Field("maxIconBytes", &SelfCrossPromotionHandler::maxIconBytes);
  r.Field("randomNumberofApps", &SelfCrossPromotionHandler::randomNumberofApps);
  r.Field("id", &SelfCrossPromotionHandler::id);
  // Called by name, this skips the _updatesChecked test, so each call starts another download.
  r.Op("checkForUpdates", &SelfCrossPromotionHandler::checkForUpdates);
}

HV_REGISTER_COMPONENT(ShowCrossPromotion_TQ) {
  r.Field("promo", &ShowCrossPromotion_TQ::promo);
  r.Field("button", &ShowCrossPromotion_TQ::button);
  r.Op("ShowCrossPromo", &ShowCrossPromotion_TQ::ShowCrossPromo);
  r.Op("HideCrossPromo", &ShowCrossPromotion_TQ::HideCrossPromo);
}

}  // namespace hv
