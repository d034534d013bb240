// Scenario commands and expectations that drive and read the desktop services
// (listed in docs/scripting.md).

#include <cmath>
#include <fstream>
#include <sstream>

#include "engine/platform/Application.h"
#include "engine/platform/DesktopServices.h"
#include "engine/script/ScriptApi.h"

namespace hv {

namespace {

DesktopServices& Services(ScriptContext& ctx) {
  auto* s = DesktopServices::Of(ctx.world());
  if (!s) throw ScriptError("no desktop services in this engine");
  return *s;
}

void Usage(bool ok, const char* usage) {
  if (!ok) throw ScriptError(std::string("usage: ") + usage);
}

std::string ParamText(const AnalyticsParameter& p) {
  if (const auto* s = std::get_if<std::string>(&p.value)) return *s;
  if (const auto* i = std::get_if<int64_t>(&p.value)) return std::to_string(*i);
  std::ostringstream os;
  os << std::get<double>(p.value);
  return os.str();
}

template <class F>
bool Command(const char* name, F fn) {
  return RegisterScriptCommand(name, fn);
}

template <class F>
bool Expectation(const char* name, F fn) {
  return RegisterGlobalExpectation(name, fn);
}

// ---------------------------------------------------------------- commands

[[maybe_unused]] const bool kNetwork = Command("network", [](ScriptContext& ctx, const Args& a) {
  Usage(a.size() == 1 && (a[0] == "on" || a[0] == "off" || a[0] == "probe"),
        "network on|off|probe");
  auto& r = Services(ctx).reachability();
  if (a[0] == "probe")
    r.Force(std::nullopt);
  else
    r.Force(a[0] == "on");
});

[[maybe_unused]] const bool kBackground =
    Command("app-background", [](ScriptContext& ctx, const Args& a) {
      Usage(a.empty(), "app-background");
      Application::NotifyPaused(true);
      ctx.Frames(1);
    });

[[maybe_unused]] const bool kForeground =
    Command("app-foreground", [](ScriptContext& ctx, const Args& a) {
      Usage(a.empty(), "app-foreground");
      Application::NotifyPaused(false);
      ctx.Frames(1);
    });

[[maybe_unused]] const bool kAdUnit = Command("ad-unit", [](ScriptContext& ctx, const Args& a) {
  const char* usage = "ad-unit UNIT fill [SECONDS] | fail CODE [SECONDS] | slow SECONDS";
  Usage(a.size() >= 2, usage);
  AdUnitRule rule;
  if (a[1] == "fill") {
    Usage(a.size() <= 3, usage);
    if (a.size() == 3) rule.latency = ParseFloat(a[2]);
  } else if (a[1] == "fail") {
    Usage(a.size() == 3 || a.size() == 4, usage);
    rule.fill = false;
    rule.error = ParseInt(a[2]);
    rule.message = "Error " + a[2];
    if (a.size() == 4) rule.latency = ParseFloat(a[3]);
  } else if (a[1] == "slow") {
    Usage(a.size() == 3, usage);
    rule.latency = ParseFloat(a[2]);
  } else {
    Usage(false, usage);
  }
  Services(ctx).ads().SetUnitRule(a[0], rule);
});

[[maybe_unused]] const bool kAdClose = Command("ad-close", [](ScriptContext& ctx, const Args& a) {
  Usage(a.empty(), "ad-close");
  if (!Services(ctx).ads().CloseFullScreen())
    throw ExpectationFailed("expected a full-screen advert to close, got none on screen");
});

[[maybe_unused]] const bool kConsentGeo =
    Command("consent-geography", [](ScriptContext& ctx, const Args& a) {
      Usage(a.size() == 1 && (a[0] == "requires" || a[0] == "not-required"),
            "consent-geography requires|not-required");
      Services(ctx).consent().SetGeography(a[0] == "requires" ? DebugGeography::RequiresConsent
                                                              : DebugGeography::NotRequired);
    });

[[maybe_unused]] const bool kConsentAnswer = Command("consent-answer", [](ScriptContext& ctx,
                                                                          const Args& a) {
  Usage(a.size() == 1 && (a[0] == "agree" || a[0] == "disagree"), "consent-answer agree|disagree");
  if (!Services(ctx).consent().Answer(a[0] == "agree"))
    throw ExpectationFailed("expected a consent form to answer, got none on screen");
});

[[maybe_unused]] const bool kConsentFail =
    Command("consent-fail", [](ScriptContext& ctx, const Args& a) {
      Usage(a.size() == 2 && (a[0] == "update" || a[0] == "form"), "consent-fail update|form MSG");
      if (a[0] == "update")
        Services(ctx).consent().FailNextUpdate(a[1]);
      else
        Services(ctx).consent().FailNextFormLoad(a[1]);
    });

[[maybe_unused]] const bool kConsentReset =
    Command("consent-reset", [](ScriptContext& ctx, const Args& a) {
      Usage(a.empty(), "consent-reset");
      Services(ctx).consent().Reset();
    });

[[maybe_unused]] const bool kAnalyticsDeps =
    Command("analytics-deps", [](ScriptContext& ctx, const Args& a) {
      Usage(a.size() == 1 && (a[0] == "available" || a[0] == "missing"),
            "analytics-deps available|missing");
      Services(ctx).analytics().SetDependenciesAvailable(a[0] == "available");
    });

[[maybe_unused]] const bool kRemoteServe =
    Command("remote-serve", [](ScriptContext& ctx, const Args& a) {
      Usage(a.size() == 1, "remote-serve JSON-TEXT");
      // What the remote-configuration address answers from now on (an offline file).
      auto file = ctx.engine().dataDir() / "remote-config.json";
      std::ofstream(file, std::ios::trunc) << a[0];
      Services(ctx).remote().SetUrl("file://" + file.string());
    });

[[maybe_unused]] const bool kRemoteUrl =
    Command("remote-url", [](ScriptContext& ctx, const Args& a) {
      Usage(a.size() <= 1, "remote-url [URL]");
      Services(ctx).remote().SetUrl(a.empty() ? "" : a[0]);
    });

[[maybe_unused]] const bool kSettle = Command("settle", [](ScriptContext& ctx, const Args& a) {
  Usage(a.size() <= 1, "settle [SECONDS]");
  double timeout = a.empty() ? 15 : ParseFloat(a[0]);
  if (!Services(ctx).Settle(timeout))
    throw ExpectationFailed("expected the web requests to finish, got some still running");
  ctx.Frames(1);
});

[[maybe_unused]] const bool kDeviceRam = Command("device-ram", [](ScriptContext&, const Args& a) {
  Usage(a.size() == 1, "device-ram MB");
  Application::SetSystemRamMb(ParseInt(a[0]));
});

// ---------------------------------------------------------------- expectations

[[maybe_unused]] const bool kAdShowing =
    Expectation("ad-showing", [](ScriptContext& ctx, const Args& a) {
      Usage(a.size() == 2, "expect ad-showing banner|mrec|interstitial|rewarded|app-open BOOL");
      AdScreenState s = Services(ctx).ads().screen();
      bool got = false;
      if (a[0] == "banner")
        got = s.banner.shown;
      else if (a[0] == "mrec")
        got = s.mrec.shown;
      else if (a[0] == "interstitial")
        got = s.fullScreen && s.kind == FullScreenKind::Interstitial;
      else if (a[0] == "rewarded")
        got = s.fullScreen && s.kind == FullScreenKind::Rewarded;
      else if (a[0] == "app-open")
        got = s.fullScreen && s.kind == FullScreenKind::AppOpen;
      else
        Usage(false, "expect ad-showing banner|mrec|interstitial|rewarded|app-open BOOL");
      bool want = ParseBool(a[1]);
      ScriptContext::Expect(got == want, a[0] + (want ? " showing" : " not showing"),
                            got ? "showing" : "not showing");
    });

[[maybe_unused]] const bool kAdUnitShown =
    Expectation("ad-unit", [](ScriptContext& ctx, const Args& a) {
      Usage(a.size() == 2, "expect ad-unit banner|mrec|fullscreen UNIT");
      AdScreenState s = Services(ctx).ads().screen();
      std::string got = a[0] == "banner" ? (s.banner.shown ? s.banner.unit : "")
                        : a[0] == "mrec" ? (s.mrec.shown ? s.mrec.unit : "")
                                         : (s.fullScreen ? s.fullScreenUnit : "");
      ScriptContext::Expect(got == a[1], a[1], got.empty() ? "nothing on screen" : got);
    });

[[maybe_unused]] const bool kAdSize = Expectation("ad-size", [](ScriptContext& ctx, const Args& a) {
  Usage(a.size() == 3, "expect ad-size banner|mrec W H");
  AdScreenState s = Services(ctx).ads().screen();
  const auto& sf = a[0] == "mrec" ? s.mrec : s.banner;
  std::string got = std::to_string(sf.size.width) + "x" + std::to_string(sf.size.height);
  ScriptContext::Expect(got == a[1] + "x" + a[2], a[1] + "x" + a[2], got);
});

[[maybe_unused]] const bool kAdRequests =
    Expectation("ad-requests", [](ScriptContext& ctx, const Args& a) {
      Usage(a.size() == 1, "expect ad-requests N");
      int got = Services(ctx).ads().requests();
      ScriptContext::Expect(got == ParseInt(a[0]), a[0], got);
    });

[[maybe_unused]] const bool kAdRequest =
    Expectation("ad-request", [](ScriptContext& ctx, const Args& a) {
      const char* usage =
          "expect ad-request under-age BOOL | rating G|PG|T|MA | extra KEY VALUE|none";
      Usage(a.size() >= 2, usage);
      auto& ads = Services(ctx).ads();
      RequestConfiguration c = ads.lastRequestConfiguration();
      if (a[0] == "under-age") {
        bool want = ParseBool(a[1]);
        ScriptContext::Expect(c.tagForUnderAgeOfConsent == want, a[1],
                              c.tagForUnderAgeOfConsent ? "true" : "false");
      } else if (a[0] == "rating") {
        std::string got = MaxAdContentRatingName(c.maxAdContentRating);
        ScriptContext::Expect(got == a[1], a[1], got);
      } else if (a[0] == "extra") {
        Usage(a.size() == 3, usage);
        AdRequest r = ads.lastRequest();
        auto it = r.extras.find(a[1]);
        std::string got = it == r.extras.end() ? "none" : it->second;
        ScriptContext::Expect(got == a[2], a[1] + " = " + a[2], a[1] + " = " + got);
      } else {
        Usage(false, usage);
      }
    });

[[maybe_unused]] const bool kAnalyticsEvent =
    Expectation("analytics-event", [](ScriptContext& ctx, const Args& a) {
      Usage(a.size() == 1, "expect analytics-event NAME");
      std::string got = Services(ctx).analytics().lastEventName();
      ScriptContext::Expect(got == a[0], a[0], got.empty() ? "no event" : got);
    });

[[maybe_unused]] const bool kAnalyticsParam =
    Expectation("analytics-param", [](ScriptContext& ctx, const Args& a) {
      Usage(a.size() == 2 || a.size() == 3, "expect analytics-param NAME VALUE [INDEX]");
      auto params = Services(ctx).analytics().lastEventParams();
      std::string got = "no such parameter";
      int index = -1;
      for (size_t i = 0; i < params.size(); ++i)
        if (params[i].name == a[0]) {
          got = ParamText(params[i]);
          index = static_cast<int>(i);
        }
      bool ok = got == a[1];
      if (!ok && index >= 0 && std::holds_alternative<double>(params[index].value)) {
        double want = ParseFloat(a[1]);
        ok = std::fabs(std::get<double>(params[index].value) - want) < 1e-9;
      }
      ScriptContext::Expect(ok, a[1], got);
      if (a.size() == 3)
        ScriptContext::Expect(index == ParseInt(a[2]), "position " + a[2],
                              "position " + std::to_string(index));
    });

[[maybe_unused]] const bool kAnalyticsParams =
    Expectation("analytics-params", [](ScriptContext& ctx, const Args& a) {
      Usage(a.size() == 1, "expect analytics-params N");
      size_t got = Services(ctx).analytics().lastEventParams().size();
      ScriptContext::Expect(got == static_cast<size_t>(ParseInt(a[0])), a[0], got);
    });

[[maybe_unused]] const bool kAnalyticsLines =
    Expectation("analytics-lines", [](ScriptContext& ctx, const Args& a) {
      Usage(a.size() == 1, "expect analytics-lines N");
      // Counted in the file itself, which is what a parent would read.
      std::ifstream in(Services(ctx).analytics().file());
      int lines = 0;
      for (std::string line; std::getline(in, line);)
        if (!line.empty()) ++lines;
      ScriptContext::Expect(lines == ParseInt(a[0]), a[0], lines);
    });

[[maybe_unused]] const bool kToast = Expectation("toast", [](ScriptContext& ctx, const Args& a) {
  Usage(a.size() == 1, "expect toast TEXT");
  std::string got = Services(ctx).toasts().current();
  ScriptContext::Expect(got == a[0], a[0], got.empty() ? "no toast" : got);
});

[[maybe_unused]] const bool kToastShown =
    Expectation("toast-shown", [](ScriptContext& ctx, const Args& a) {
      Usage(a.size() == 1, "expect toast-shown TEXT");
      const auto& h = Services(ctx).toasts().history();
      bool found = std::find(h.begin(), h.end(), a[0]) != h.end();
      ScriptContext::Expect(found, "a toast \"" + a[0] + "\"",
                            h.empty() ? std::string("no toast") : "\"" + h.back() + "\"");
    });

[[maybe_unused]] const bool kNoToast =
    Expectation("no-toast", [](ScriptContext& ctx, const Args& a) {
      Usage(a.empty(), "expect no-toast");
      std::string got = Services(ctx).toasts().current();
      ScriptContext::Expect(got.empty(), "no toast", got);
    });

[[maybe_unused]] const bool kOpenedUrl =
    Expectation("opened-url", [](ScriptContext&, const Args& a) {
      Usage(a.size() == 1, "expect opened-url URL");
      std::string got = Application::lastOpenedUrl();
      ScriptContext::Expect(got == a[0], a[0], got.empty() ? "none" : got);
    });

[[maybe_unused]] const bool kConsentStatus =
    Expectation("consent-status", [](ScriptContext& ctx, const Args& a) {
      Usage(a.size() == 1, "expect consent-status Unknown|NotRequired|Required|Obtained");
      std::string got = ConsentStatusName(Services(ctx).consent().status());
      ScriptContext::Expect(got == a[0], a[0], got);
    });

[[maybe_unused]] const bool kConsentForm =
    Expectation("consent-form", [](ScriptContext& ctx, const Args& a) {
      Usage(a.size() == 1, "expect consent-form BOOL");
      bool got = Services(ctx).consent().formShowing();
      ScriptContext::Expect(got == ParseBool(a[0]), a[0], got ? "true" : "false");
    });

[[maybe_unused]] const bool kRemoteValue =
    Expectation("remote-value", [](ScriptContext& ctx, const Args& a) {
      Usage(a.size() == 2, "expect remote-value KEY VALUE");
      std::string got = Services(ctx).remote().GetString(a[0], "(none)");
      ScriptContext::Expect(got == a[1], a[1], got);
    });

[[maybe_unused]] const bool kReachable =
    Expectation("reachable", [](ScriptContext& ctx, const Args& a) {
      Usage(a.size() == 1, "expect reachable BOOL");
      bool got = Services(ctx).reachability().IsReachable();
      ScriptContext::Expect(got == ParseBool(a[0]), a[0], got ? "true" : "false");
    });

[[maybe_unused]] const bool kDeviceLog =
    Expectation("device-log", [](ScriptContext& ctx, const Args& a) {
      Usage(a.size() == 1, "expect device-log TEXT");
      std::string got = Services(ctx).device().lastMessage();
      ScriptContext::Expect(got == a[0], a[0], got.empty() ? "nothing" : got);
    });

[[maybe_unused]] const bool kTimeScale =
    Expectation("timescale", [](ScriptContext& ctx, const Args& a) {
      Usage(a.size() == 1, "expect timescale X");
      float got = ctx.world().time().timeScale;
      ScriptContext::Expect(std::fabs(got - ParseFloat(a[0])) < 1e-4f, a[0], got);
    });

}  // namespace

}  // namespace hv
