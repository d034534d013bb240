// The desktop advertising network: a simulation, honest about being one. Its
// adverts fill, fail or are slow as configured; its events are raised on the
// service thread; the overlay draws what it has on screen.

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/platform/DesktopServices.h"

namespace hv {

// A banner whose changing flags are guarded by the owner's mutex_. Pending load tasks hold it
// through shared_from_this, so it can outlive the caller's pointer; owner is a plain pointer, so
// the DesktopAds must outlive those tasks.
struct DesktopAds::View : BannerView, std::enable_shared_from_this<DesktopAds::View> {
  DesktopAds* owner = nullptr;
  std::string unit;
  AdSize size;
  AdPosition position = AdPosition::Bottom;
  BannerEvents events;
  bool loading = false;
  bool loaded = false;
  bool visible = true;
  bool destroyed = false;
  bool paid = false;
  // Numbers the loads, so that a late answer to an older load can be told from the current one.
  unsigned loadSerial = 0;

  void LoadAd(const AdRequest& request) override {
    DesktopAds* o = owner;
    o->NoteRequest(unit, request);
    AdUnitRule rule;
    unsigned serial = 0;
    {
      std::lock_guard lock(o->mutex_);
      if (destroyed) return;
      loading = true;
      loaded = false;
      paid = false;
      // A new load takes back the loaded and paid marks, so each successful load can pay once
      // more.
      serial = ++loadSerial;
    }
    // The rule is fixed when the load starts; a later SetUnitRule affects the next load.
    rule = o->RuleFor(unit);
    auto self = shared_from_this();
    o->worker_.Post(o->LatencyFor(unit), [self, rule, serial] {
      DesktopAds* ads = self->owner;
      std::function<void()> onLoaded;
      std::function<void(const AdError&)> onFailed;
      {
        std::lock_guard lock(ads->mutex_);
        // With two loads in flight, serials 1 and 2, the first task finds loadSerial at 2 and
        // stops, so only the second reports. A destroyed view reports nothing.
        if (self->destroyed || serial != self->loadSerial) return;
        self->loading = false;
        self->loaded = rule.fill;
        // Callbacks are copied under the lock and called after it, so they may call Show or
        // LoadAd, which take the same lock.
        onLoaded = self->events.onLoaded;
        onFailed = self->events.onLoadFailed;
      }
      if (rule.fill) {
        if (onLoaded) onLoaded();
        ads->MaybePaid(self);
      } else if (onFailed) {
        onFailed(AdError{rule.error, rule.message});
      }
    });
  }
  void Show() override {
    {
      std::lock_guard lock(owner->mutex_);
      if (destroyed) return;
      visible = true;
    }
    // A view that finished loading while hidden earns its impression here. MaybePaid takes the
    // lock itself, so it is called after the block.
    owner->MaybePaid(shared_from_this());
  }
  void Hide() override {
    std::lock_guard lock(owner->mutex_);
    visible = false;
  }
  // Only marks the view: tasks still waiting check the mark, and the memory goes with the last
  // shared pointer.
  void Destroy() override {
    std::lock_guard lock(owner->mutex_);
    destroyed = true;
    visible = false;
  }
};

// A loaded full-screen advert, good for one showing: shown is not cleared again, so the next
// showing needs a fresh Load. One advert at a time can be on screen, held in the owner's showing_.
struct DesktopAds::Full : FullScreenAd, std::enable_shared_from_this<DesktopAds::Full> {
  DesktopAds* owner = nullptr;
  FullScreenKind kind = FullScreenKind::Interstitial;
  std::string unit;
  FullScreenEvents events;
  bool shown = false;
  bool destroyed = false;
  std::function<void(const AdReward&)> onEarned;

  bool CanShowAd() const override {
    std::lock_guard lock(owner->mutex_);
    // Looks at this advert alone; Show can still be refused while another one is on screen.
    return !shown && !destroyed;
  }
  void Show(std::function<void(const AdReward&)> earned) override {
    DesktopAds* o = owner;
    auto self = shared_from_this();
    std::unique_lock lock(o->mutex_);
    if (shown || destroyed || o->showing_) {
      auto failed = events.onShowFailed;
      lock.unlock();
      o->worker_.Post(0, [failed] {
        if (failed) failed(AdError{1, "The advert cannot be shown"});
      });
      return;
    }
    shown = true;
    onEarned = std::move(earned);
    // The strong pointer keeps the advert alive until CloseFullScreen, even if the game lets go of
    // it.
    o->showing_ = self;
    o->rewardEarned_ = false;
    const double now = o->worker_.Now();
    // Set for each kind, though only a rewarded advert posts the reward task. Shown at 100 with
    // rewardSeconds_ at 5, it is due at 105, and screen() at 102 reports 3 remaining.
    o->rewardDue_ = now + o->rewardSeconds_;
    const int64_t micros = o->paidMicros_;
    const std::string currency = o->currency_;
    const double rewardAfter = o->rewardSeconds_;
    FullScreenEvents ev = events;
    lock.unlock();
    Log(std::string("Test advert on screen: ") +
        (kind == FullScreenKind::Rewarded  ? "rewarded"
         : kind == FullScreenKind::AppOpen ? "app-open"
                                           : "interstitial") +
        " " + unit);
    o->worker_.Post(0, [ev, micros, currency] {
      if (ev.onOpened) ev.onOpened();
      if (ev.onImpression) ev.onImpression();
      if (ev.onPaid) ev.onPaid(AdValue{micros, currency});
    });
    if (kind == FullScreenKind::Rewarded) {
      o->worker_.Post(rewardAfter, [self] {
        DesktopAds* ads = self->owner;
        std::function<void(const AdReward&)> fn;
        {
          std::lock_guard l(ads->mutex_);
          // Closing early forfeits the reward: CloseFullScreen has cleared showing_, so the
          // comparison fails when this task runs.
          if (ads->showing_ != self || ads->rewardEarned_) return;
          ads->rewardEarned_ = true;
          fn = self->onEarned;
        }
        if (fn) fn(AdReward{"Reward", 1});
      });
    }
  }
  void Destroy() override {
    std::lock_guard lock(owner->mutex_);
    destroyed = true;
  }
};

DesktopAds::DesktopAds(ServiceWorker& worker, int screenWidth)
    : worker_(worker), screenWidth_(screenWidth) {}

DesktopAds::~DesktopAds() = default;

void DesktopAds::SetPauseOnBackground(bool pause) {
  std::lock_guard lock(mutex_);
  pauseOnBackground_ = pause;
}

void DesktopAds::SetRequestConfiguration(const RequestConfiguration& config) {
  std::lock_guard lock(mutex_);
  config_ = config;
  Log(std::string("Ad requests: under-age tag ") + (config.tagForUnderAgeOfConsent ? "on" : "off") +
      ", maximum rating " + MaxAdContentRatingName(config.maxAdContentRating));
}

RequestConfiguration DesktopAds::requestConfiguration() const {
  std::lock_guard lock(mutex_);
  return config_;
}

void DesktopAds::SetEventsOnMainThread(bool onMain) {
  std::lock_guard lock(mutex_);
  eventsOnMain_ = onMain;
}

void DesktopAds::Initialize(std::function<void()> onComplete) {
  worker_.Post(0.2, [onComplete] {
    if (onComplete) onComplete();
  });
}

int DesktopAds::FullWidth() const {
  return screenWidth_;
}

AdSize DesktopAds::AnchoredAdaptiveSize(int width) const {
  // About an eighth of the width, within the heights that banners come in.
  int h = std::clamp(width / 8, 50, 90);
  return {width, h};
}

std::shared_ptr<BannerView> DesktopAds::CreateBannerView(const std::string& unitId, AdSize size,
                                                         AdPosition position, BannerEvents events) {
  auto v = std::make_shared<View>();
  v->owner = this;
  v->unit = unitId;
  v->size = size;
  v->position = position;
  v->events = std::move(events);
  std::lock_guard lock(mutex_);
  // views_ holds weak pointers, so the caller decides how long a banner lives; entries of freed
  // banners are cleared out here.
  std::erase_if(views_, [](const std::weak_ptr<View>& w) { return w.expired(); });
  views_.push_back(v);
  return v;
}

void DesktopAds::Load(FullScreenKind kind, const std::string& unitId, const AdRequest& request,
                      FullScreenEvents events, FullScreenLoaded loaded) {
  NoteRequest(unitId, request);
  AdUnitRule rule = RuleFor(unitId);
  // Captures this, so the worker must have stopped before the DesktopAds goes away. The lambda is
  // mutable so that the task can move events on into the advert.
  worker_.Post(LatencyFor(unitId), [this, kind, unitId, rule, events = std::move(events),
                                    loaded = std::move(loaded)]() mutable {
    if (!rule.fill) {
      if (loaded) loaded(nullptr, AdError{rule.error, rule.message});
      return;
    }
    auto ad = std::make_shared<Full>();
    ad->owner = this;
    ad->kind = kind;
    ad->unit = unitId;
    ad->events = std::move(events);
    if (loaded) loaded(ad, std::nullopt);
  });
}

int DesktopAds::SubscribeAppState(std::function<void(AppState)> fn) {
  std::lock_guard lock(mutex_);
  int id = nextSub_++;
  appState_[id] = std::move(fn);
  return id;
}

void DesktopAds::UnsubscribeAppState(int id) {
  std::lock_guard lock(mutex_);
  appState_.erase(id);
}

void DesktopAds::NotifyAppState(AppState state) {
  std::vector<std::function<void(AppState)>> fns;
  {
    std::lock_guard lock(mutex_);
    for (auto& [id, fn] : appState_) fns.push_back(fn);
  }
  worker_.Post(0, [fns, state] {
    for (auto& fn : fns)
      if (fn) fn(state);
  });
}

bool DesktopAds::Configure(const nlohmann::json& j, std::string& error) {
  if (!j.is_object()) {
    error = "expected a JSON object";
    return false;
  }
  // Missing keys keep their present values. A value of the wrong type throws and gives false, but
  // settings read before it stay changed.
  try {
    std::lock_guard lock(mutex_);
    latency_ = j.value("latency", latency_);
    paidMicros_ = j.value("paidMicros", paidMicros_);
    currency_ = j.value("currency", currency_);
    rewardSeconds_ = j.value("rewardSeconds", rewardSeconds_);
    if (j.contains("units")) {
      for (auto& [unit, r] : j.at("units").items()) {
        AdUnitRule rule;
        // Missing fields get defaults: {"fill": false} alone becomes error 3, "No fill" and
        // latency -1, which LatencyFor takes as no latency of its own. The unit's earlier rule is
        // replaced whole, not merged.
        rule.fill = r.value("fill", true);
        rule.error = r.value("error", 3);
        rule.message = r.value("message", std::string(rule.fill ? "" : "No fill"));
        rule.latency = r.value("latency", -1.0);
        rules_[unit] = rule;
      }
    }
  } catch (const std::exception& e) {
    error = e.what();
    return false;
  }
  return true;
}

void DesktopAds::SetUnitRule(const std::string& unit, const AdUnitRule& rule) {
  std::lock_guard lock(mutex_);
  rules_[unit] = rule;
}

AdUnitRule DesktopAds::RuleFor(const std::string& unit) const {
  std::lock_guard lock(mutex_);
  auto it = rules_.find(unit);
  return it == rules_.end() ? AdUnitRule{} : it->second;
}

double DesktopAds::LatencyFor(const std::string& unit) const {
  AdUnitRule r = RuleFor(unit);
  std::lock_guard lock(mutex_);
  // 0 is a real latency, so only a negative one falls back to the common latency_.
  return r.latency >= 0 ? r.latency : latency_;
}

void DesktopAds::NoteRequest(const std::string& unit, const AdRequest& request) {
  std::lock_guard lock(mutex_);
  // The configuration is kept as it stood at this request, so a later SetRequestConfiguration does
  // not change what lastRequestConfiguration returns.
  lastConfig_ = config_;
  lastRequest_ = request;
  lastUnit_ = unit;
  ++requests_;
}

// Called from both a finished load and Show, since either can be the step that makes the view
// loaded and visible; the paid mark stops the other from paying again.
void DesktopAds::MaybePaid(const std::shared_ptr<View>& v) {
  std::function<void(const AdValue&)> paid;
  AdValue value;
  {
    std::lock_guard lock(mutex_);
    // One paid impression per load, once the view is loaded and on screen.
    if (!v->loaded || !v->visible || v->destroyed || v->paid) return;
    v->paid = true;
    paid = v->events.onPaid;
    value = AdValue{paidMicros_, currency_};
  }
  worker_.Post(0, [paid, value] {
    if (paid) paid(value);
  });
}

bool DesktopAds::CloseFullScreen() {
  std::shared_ptr<Full> ad;
  {
    std::lock_guard lock(mutex_);
    // Clearing showing_ lets the next advert be shown, and makes a second close return false.
    ad = std::move(showing_);
    showing_.reset();
  }
  if (!ad) return false;
  Log("Test advert closed");
  auto closed = ad->events.onClosed;
  worker_.Post(0, [closed] {
    if (closed) closed();
  });
  return true;
}

AdScreenState DesktopAds::screen() const {
  AdScreenState s;
  const double now = worker_.Now();
  std::lock_guard lock(mutex_);
  s.fullScreen = showing_ != nullptr;
  if (showing_) {
    s.kind = showing_->kind;
    s.fullScreenUnit = showing_->unit;
    s.rewardEarned = rewardEarned_;
    s.rewardRemaining = std::max(0.0, rewardDue_ - now);
  }
  for (const auto& w : views_) {
    // Views come in creation order and share two slots, so the newest undestroyed view of each
    // sort is the one reported. Exactly 300 by 250 is an MREC, and other sizes count as banners.
    auto v = w.lock();
    if (!v || v->destroyed) continue;
    // Banners and MRECs are covered while a full-screen advert is up.
    AdScreenState::Surface surface{v->loaded && v->visible && !s.fullScreen, v->unit, v->size,
                                   v->position};
    bool isMrec = v->size == AdSize{300, 250};
    (isMrec ? s.mrec : s.banner) = surface;
  }
  return s;
}

RequestConfiguration DesktopAds::lastRequestConfiguration() const {
  std::lock_guard lock(mutex_);
  return lastConfig_;
}

AdRequest DesktopAds::lastRequest() const {
  std::lock_guard lock(mutex_);
  return lastRequest_;
}

std::string DesktopAds::lastRequestUnit() const {
  std::lock_guard lock(mutex_);
  return lastUnit_;
}

int DesktopAds::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

}  // namespace hv
