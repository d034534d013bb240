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

// Looked up again on each call instead of being cached, because the services belong to the world
// of the running scenario. An engine without them ends in a ScriptError, so handlers can use the
// reference without a null check.
DesktopServices& Services(ScriptContext& ctx) {
  auto* s = DesktopServices::Of(ctx.world());
  if (!s) throw ScriptError("no desktop services in this engine");
  return *s;
}

// Value checks beyond the argument counts the table already checked.
void Usage(bool ok, const char* usage) {
  // ScriptError marks the line as malformed (exit code 2), which keeps a misspelt word apart from
  // an expectation that did not hold (exit code 1).
  if (!ok) throw ScriptError(std::string("usage: ") + usage);
}

// Gives the text that analytics-param compares. Doubles go through a stream with its default six
// significant digits, so 0.1234567 reads as "0.123457" and 2.50 as "2.5".
std::string ParamText(const AnalyticsParameter& p) {
  if (const auto* s = std::get_if<std::string>(&p.value)) return *s;
  if (const auto* i = std::get_if<int64_t>(&p.value)) return std::to_string(*i);
  std::ostringstream os;
  os << std::get<double>(p.value);
  return os.str();
}

// Returns the registration's result so that a namespace-scope constant can be initialised with it.
// That initialisation is what puts the entry in the table; the constants themselves are never
// read, hence maybe_unused on them.
template <class F>
bool Command(const char* name, ScriptUsage usage, F fn) {
  return RegisterScriptCommand(name, std::move(usage), fn);
}

// Registers a global expectation, whose handler receives the words after its name and no object.
// The entries below therefore find their subject through the context or through Application.
template <class F>
bool Expectation(const char* name, ScriptUsage usage, F fn) {
  return RegisterGlobalExpectation(name, std::move(usage), fn);
}

// ---------------------------------------------------------------- commands

constexpr const char* kAdUnitUsage =
    "ad-unit UNIT fill [SECONDS] | fail CODE [SECONDS] | slow SECONDS";
// Named because the table entry and the handler's own check both print it, so the two messages
// cannot drift apart. kAdUnitUsage is shared in the same way.
constexpr const char* kAdRequestUsage =
    "expect ad-request under-age BOOL | rating G|PG|T|MA | extra KEY VALUE|none";

[[maybe_unused]] const bool kNetwork =
    Command("network", {"network on|off|probe", 1, 1}, [](ScriptContext& ctx, const Args& a) {
      Usage(a[0] == "on" || a[0] == "off" || a[0] == "probe", "network on|off|probe");
      auto& r = Services(ctx).reachability();
      // on and off force a fixed answer, while probe passes nullopt, which carries no forced
      // value.
      if (a[0] == "probe")
        r.Force(std::nullopt);
      else
        r.Force(a[0] == "on");
    });

[[maybe_unused]] const bool kBackground =
    Command("app-background", {"app-background", 0, 0}, [](ScriptContext& ctx, const Args&) {
      // Application is told first and one frame is run afterwards, so the next script line sees a
      // world that has already advanced a frame since the notice.
      Application::NotifyPaused(true);
      ctx.Frames(1);
    });

[[maybe_unused]] const bool kForeground =
    Command("app-foreground", {"app-foreground", 0, 0}, [](ScriptContext& ctx, const Args&) {
      Application::NotifyPaused(false);
      ctx.Frames(1);
    });

// The table can only check for two to four words, while the right count depends on the second one,
// so each branch checks again. "ad-unit U fail 3 0.5" gives fill false, error 3, message "Error 3"
// and latency 0.5.
[[maybe_unused]] const bool kAdUnit =
    Command("ad-unit", {kAdUnitUsage, 2, 4}, [](ScriptContext& ctx, const Args& a) {
      const char* usage = kAdUnitUsage;
      // A fresh rule is built for each command, so whatever the line leaves out takes the default
      // of AdUnitRule, not a value from an earlier ad-unit line.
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
      // Set last, after all words have been parsed, so a bad number or form throws without
      // touching the unit's rule.
      Services(ctx).ads().SetUnitRule(a[0], rule);
    });

// Having nothing to close counts as a failed expectation, not a malformed line: the script is well
// written, but the game did not show what it relied on.
[[maybe_unused]] const bool kAdClose =
    Command("ad-close", {"ad-close", 0, 0}, [](ScriptContext& ctx, const Args&) {
      if (!Services(ctx).ads().CloseFullScreen())
        throw ExpectationFailed("expected a full-screen advert to close, got none on screen");
    });

[[maybe_unused]] const bool kConsentGeo = Command(
    "consent-geography", {"consent-geography requires|not-required", 1, 1},
    [](ScriptContext& ctx, const Args& a) {
      Usage(a[0] == "requires" || a[0] == "not-required",
            "consent-geography requires|not-required");
      Services(ctx).consent().SetGeography(a[0] == "requires" ? DebugGeography::RequiresConsent
                                                              : DebugGeography::NotRequired);
    });

// Doubles as a check that a form is up, since an answer that is not taken fails the scenario at
// this line instead of passing unnoticed.
[[maybe_unused]] const bool kConsentAnswer =
    Command("consent-answer", {"consent-answer agree|disagree", 1, 1},
            [](ScriptContext& ctx, const Args& a) {
              Usage(a[0] == "agree" || a[0] == "disagree", "consent-answer agree|disagree");
              if (!Services(ctx).consent().Answer(a[0] == "agree"))
                throw ExpectationFailed("expected a consent form to answer, got none on screen");
            });

// MSG is a single word to the argument count, so a message with spaces has to be quoted in the
// script.
[[maybe_unused]] const bool kConsentFail = Command(
    "consent-fail", {"consent-fail update|form MSG", 2, 2}, [](ScriptContext& ctx, const Args& a) {
      Usage(a[0] == "update" || a[0] == "form", "consent-fail update|form MSG");
      if (a[0] == "update")
        Services(ctx).consent().FailNextUpdate(a[1]);
      else
        Services(ctx).consent().FailNextFormLoad(a[1]);
    });

[[maybe_unused]] const bool kConsentReset =
    Command("consent-reset", {"consent-reset", 0, 0},
            [](ScriptContext& ctx, const Args&) { Services(ctx).consent().Reset(); });

[[maybe_unused]] const bool kAnalyticsDeps =
    Command("analytics-deps", {"analytics-deps available|missing", 1, 1},
            [](ScriptContext& ctx, const Args& a) {
              Usage(a[0] == "available" || a[0] == "missing", "analytics-deps available|missing");
              Services(ctx).analytics().SetDependenciesAvailable(a[0] == "available");
            });

[[maybe_unused]] const bool kRemoteServe = Command(
    "remote-serve", {"remote-serve JSON-TEXT", 1, 1}, [](ScriptContext& ctx, const Args& a) {
      // What the remote-configuration address answers from now on (an offline file).
      auto file = ctx.engine().dataDir() / "remote-config.json";
      // The temporary stream is destroyed at the end of this statement, which flushes and closes
      // the file before the address is pointed at it. Truncating drops the text of an earlier
      // remote-serve.
      std::ofstream(file, std::ios::trunc) << a[0];
      Services(ctx).remote().SetUrl("file://" + file.string());
    });

[[maybe_unused]] const bool kRemoteUrl =
    Command("remote-url", {"remote-url [URL]", 0, 1}, [](ScriptContext& ctx, const Args& a) {
      Services(ctx).remote().SetUrl(a.empty() ? "" : a[0]);
    });

// Waits up to 15 seconds unless the script names a limit, and fails the scenario if requests are
// still running then. The extra frame lets the world advance once after the requests finish,
// before the next line checks anything.
[[maybe_unused]] const bool kSettle =
    Command("settle", {"settle [SECONDS]", 0, 1}, [](ScriptContext& ctx, const Args& a) {
      double timeout = a.empty() ? 15 : ParseFloat(a[0]);
      if (!Services(ctx).Settle(timeout))
        throw ExpectationFailed("expected the web requests to finish, got some still running");
      ctx.Frames(1);
    });

// Goes straight to Application, so unlike the commands that call Services it needs no desktop
// services in the engine.
[[maybe_unused]] const bool kDeviceRam =
    Command("device-ram", {"device-ram MB", 1, 1},
            [](ScriptContext&, const Args& a) { Application::SetSystemRamMb(ParseInt(a[0])); });

// ---------------------------------------------------------------- expectations

[[maybe_unused]] const bool kAdShowing = Expectation(
    "ad-showing", {"expect ad-showing banner|mrec|interstitial|rewarded|app-open BOOL", 2, 2},
    [](ScriptContext& ctx, const Args& a) {
      // A copy of the screen state, so the flags and the kind tested below come from the same
      // moment.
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
      // "ad-showing banner false" with a banner up gives want false and got true, and fails with
      // "expected banner not showing, got showing". The three full-screen names share one slot, so
      // each needs both the flag and its own kind: during a rewarded advert, interstitial reads as
      // not showing.
      bool want = ParseBool(a[1]);
      ScriptContext::Expect(got == want, a[0] + (want ? " showing" : " not showing"),
                            got ? "showing" : "not showing");
    });

// A slot that is not showing yields an empty name even if the state still holds a unit, so a unit
// that has left the screen does not match. The failure message then reads "nothing on screen".
[[maybe_unused]] const bool kAdUnitShown =
    Expectation("ad-unit", {"expect ad-unit banner|mrec|fullscreen UNIT", 2, 2},
                [](ScriptContext& ctx, const Args& a) {
                  AdScreenState s = Services(ctx).ads().screen();
                  std::string got = a[0] == "banner" ? (s.banner.shown ? s.banner.unit : "")
                                    : a[0] == "mrec" ? (s.mrec.shown ? s.mrec.unit : "")
                                                     : (s.fullScreen ? s.fullScreenUnit : "");
                  ScriptContext::Expect(got == a[1], a[1], got.empty() ? "nothing on screen" : got);
                });

[[maybe_unused]] const bool kAdSize = Expectation(
    "ad-size", {"expect ad-size banner|mrec W H", 3, 3}, [](ScriptContext& ctx, const Args& a) {
      AdScreenState s = Services(ctx).ads().screen();
      const auto& sf = a[0] == "mrec" ? s.mrec : s.banner;
      // Compared as text in the form WxH, so W and H must be written exactly as std::to_string
      // prints the stored sizes.
      std::string got = std::to_string(sf.size.width) + "x" + std::to_string(sf.size.height);
      ScriptContext::Expect(got == a[1] + "x" + a[2], a[1] + "x" + a[2], got);
    });

[[maybe_unused]] const bool kAdRequests = Expectation(
    "ad-requests", {"expect ad-requests N", 1, 1}, [](ScriptContext& ctx, const Args& a) {
      int got = Services(ctx).ads().requests();
      // The expected word is parsed, so "03" equals a count of 3, while the message shows the word
      // as written.
      ScriptContext::Expect(got == ParseInt(a[0]), a[0], got);
    });

// Reads what the adverts service recorded last, so a later request replaces what an earlier one
// could be checked for. under-age and rating look at the request configuration, extra at the
// request itself.
[[maybe_unused]] const bool kAdRequest =
    Expectation("ad-request", {kAdRequestUsage, 2, 3}, [](ScriptContext& ctx, const Args& a) {
      const char* usage = kAdRequestUsage;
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
        // Only extra takes a third word, and the table lets two through, so this must come before
        // a[2] is read.
        Usage(a.size() == 3, usage);
        AdRequest r = ads.lastRequest();
        auto it = r.extras.find(a[1]);
        // A missing key reads as "none", which lets "expect ad-request extra KEY none" assert that
        // the key was not sent.
        std::string got = it == r.extras.end() ? "none" : it->second;
        ScriptContext::Expect(got == a[2], a[1] + " = " + a[2], a[1] + " = " + got);
      } else {
        Usage(false, usage);
      }
    });

[[maybe_unused]] const bool kAnalyticsEvent =
    Expectation("analytics-event", {"expect analytics-event NAME", 1, 1},
                [](ScriptContext& ctx, const Args& a) {
                  std::string got = Services(ctx).analytics().lastEventName();
                  // The name must match in full, including case; an empty one is printed as "no
                  // event" to keep the message readable.
                  ScriptContext::Expect(got == a[0], a[0], got.empty() ? "no event" : got);
                });

// Checks a parameter of the last event by value and, when INDEX is given, by place. Text is
// compared first; a double gets a second chance by number, because its printed form may differ
// from the script's.
[[maybe_unused]] const bool kAnalyticsParam =
    Expectation("analytics-param", {"expect analytics-param NAME VALUE [INDEX]", 2, 3},
                [](ScriptContext& ctx, const Args& a) {
                  auto params = Services(ctx).analytics().lastEventParams();
                  std::string got = "no such parameter";
                  int index = -1;
                  // The loop does not stop at the first match, so when a name occurs twice the
                  // last one supplies both the value and the position.
                  for (size_t i = 0; i < params.size(); ++i)
                    if (params[i].name == a[0]) {
                      got = ParamText(params[i]);
                      index = static_cast<int>(i);
                    }
                  bool ok = got == a[1];
                  // "2.50" is not the text "2.5" but passes here as the same number. index is
                  // tested first because it stays -1 for a missing name and must not be used to
                  // subscript params.
                  if (!ok && index >= 0 && std::holds_alternative<double>(params[index].value)) {
                    double want = ParseFloat(a[1]);
                    ok = std::fabs(std::get<double>(params[index].value) - want) < 1e-9;
                  }
                  ScriptContext::Expect(ok, a[1], got);
                  // Positions count from zero, and this is reached only once the value has
                  // matched, so a wrong value is reported before a wrong place.
                  if (a.size() == 3)
                    ScriptContext::Expect(index == ParseInt(a[2]), "position " + a[2],
                                          "position " + std::to_string(index));
                });

[[maybe_unused]] const bool kAnalyticsParams = Expectation(
    "analytics-params", {"expect analytics-params N", 1, 1}, [](ScriptContext& ctx, const Args& a) {
      size_t got = Services(ctx).analytics().lastEventParams().size();
      ScriptContext::Expect(got == static_cast<size_t>(ParseInt(a[0])), a[0], got);
    });

[[maybe_unused]] const bool kAnalyticsLines = Expectation(
    "analytics-lines", {"expect analytics-lines N", 1, 1}, [](ScriptContext& ctx, const Args& a) {
      // Counted in the file itself, which is what a parent would read.
      std::ifstream in(Services(ctx).analytics().file());
      int lines = 0;
      // Blank lines are left out of the count. A file that cannot be opened gives no lines at all,
      // so it counts as 0.
      for (std::string line; std::getline(in, line);)
        if (!line.empty()) ++lines;
      ScriptContext::Expect(lines == ParseInt(a[0]), a[0], lines);
    });

// Looks only at the toast current at this moment; toast-shown is the one to use for a toast that
// may already have gone.
[[maybe_unused]] const bool kToast =
    Expectation("toast", {"expect toast TEXT", 1, 1}, [](ScriptContext& ctx, const Args& a) {
      std::string got = Services(ctx).toasts().current();
      ScriptContext::Expect(got == a[0], a[0], got.empty() ? "no toast" : got);
    });

// Searches the whole history, so it holds however long ago the toast appeared. On failure the
// message quotes just the last history entry.
[[maybe_unused]] const bool kToastShown = Expectation(
    "toast-shown", {"expect toast-shown TEXT", 1, 1}, [](ScriptContext& ctx, const Args& a) {
      const auto& h = Services(ctx).toasts().history();
      bool found = std::find(h.begin(), h.end(), a[0]) != h.end();
      ScriptContext::Expect(found, "a toast \"" + a[0] + "\"",
                            h.empty() ? std::string("no toast") : "\"" + h.back() + "\"");
    });

[[maybe_unused]] const bool kNoToast =
    Expectation("no-toast", {"expect no-toast", 0, 0}, [](ScriptContext& ctx, const Args&) {
      std::string got = Services(ctx).toasts().current();
      // The text is printed as the "got" part, so a failure tells which toast was in the way.
      ScriptContext::Expect(got.empty(), "no toast", got);
    });

// Asks Application, not the services, and compares the full address, so a differing query or
// trailing slash fails.
[[maybe_unused]] const bool kOpenedUrl =
    Expectation("opened-url", {"expect opened-url URL", 1, 1}, [](ScriptContext&, const Args& a) {
      std::string got = Application::lastOpenedUrl();
      ScriptContext::Expect(got == a[0], a[0], got.empty() ? "none" : got);
    });

[[maybe_unused]] const bool kConsentStatus = Expectation(
    "consent-status", {"expect consent-status Unknown|NotRequired|Required|Obtained", 1, 1},
    [](ScriptContext& ctx, const Args& a) {
      std::string got = ConsentStatusName(Services(ctx).consent().status());
      // Compared with the status name as text and case-sensitive, so "obtained" fails against
      // "Obtained" as an unmet expectation, not as a malformed line.
      ScriptContext::Expect(got == a[0], a[0], got);
    });

[[maybe_unused]] const bool kConsentForm = Expectation(
    "consent-form", {"expect consent-form BOOL", 1, 1}, [](ScriptContext& ctx, const Args& a) {
      bool got = Services(ctx).consent().formShowing();
      // ParseBool also takes yes, no, 1 and 0, and the message repeats the word the script used.
      ScriptContext::Expect(got == ParseBool(a[0]), a[0], got ? "true" : "false");
    });

[[maybe_unused]] const bool kRemoteValue = Expectation(
    "remote-value", {"expect remote-value KEY VALUE", 2, 2}, [](ScriptContext& ctx, const Args& a) {
      // "(none)" is passed along as the fallback text, so a failure on an absent key can show
      // something visible.
      std::string got = Services(ctx).remote().GetString(a[0], "(none)");
      ScriptContext::Expect(got == a[1], a[1], got);
    });

// Reads the same reachability service that the network command drives, so "network off" can be
// followed by "expect reachable false".
[[maybe_unused]] const bool kReachable = Expectation(
    "reachable", {"expect reachable BOOL", 1, 1}, [](ScriptContext& ctx, const Args& a) {
      bool got = Services(ctx).reachability().IsReachable();
      ScriptContext::Expect(got == ParseBool(a[0]), a[0], got ? "true" : "false");
    });

// Only the latest message is compared, so the check belongs directly after the step that logs it.
[[maybe_unused]] const bool kDeviceLog = Expectation(
    "device-log", {"expect device-log TEXT", 1, 1}, [](ScriptContext& ctx, const Args& a) {
      std::string got = Services(ctx).device().lastMessage();
      ScriptContext::Expect(got == a[0], a[0], got.empty() ? "nothing" : got);
    });

[[maybe_unused]] const bool kTimeScale =
    Expectation("timescale", {"expect timescale X", 1, 1}, [](ScriptContext& ctx, const Args& a) {
      float got = ctx.world().time().timeScale;
      // The tolerance absorbs float rounding: against 0.3, a scale of 0.30005 passes and 0.3002
      // fails.
      ScriptContext::Expect(std::fabs(got - ParseFloat(a[0])) < 1e-4f, a[0], got);
    });

}  // namespace

}  // namespace hv
