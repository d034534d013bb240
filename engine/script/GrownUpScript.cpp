// Scenario commands and expectations for the grown-up check and the desktop
// share panel (listed in docs/scripting.md). Answers go through real clicks on
// the overlay's buttons, as a parent's taps would.

#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/platform/Application.h"
#include "engine/platform/DesktopServices.h"
#include "engine/platform/GrownUpCheck.h"
#include "engine/render/Camera.h"
#include "engine/render/Canvas.h"
#include "engine/script/ScriptApi.h"
#include "engine/ui/UiGeometry.h"

namespace hv {

namespace {

DesktopServices& Services(ScriptContext& ctx) {
  auto* s = DesktopServices::Of(ctx.world());
  if (!s) throw ScriptError("no desktop services in this engine");
  return *s;
}

// Value checks beyond the argument counts the table already checked.
void Usage(bool ok, const char* usage) {
  if (!ok) throw ScriptError(std::string("usage: ") + usage);
}

// A press and release at the centre of an overlay button, one frame apart.
void ClickOverlay(ScriptContext& ctx, const std::string& path) {
  GameObject* go = ctx.Object("Service Overlay/" + path);
  if (!go->activeInHierarchy()) throw ScriptError("'" + path + "' is not on screen");
  RectTransform* rt = go->rectTransform();
  Canvas* canvas = Canvas::Of(go);
  Camera* cam = canvas ? canvas->eventCamera() : Camera::Main(ctx.world());
  if (!cam) throw ScriptError("no camera shows '" + path + "'");
  Vector2 screen = LocalToScreenPoint(rt, cam, RectCentre(rt));
  Input& input = *ctx.world().Get<Input>();
  input.FeedMouse(screen, true);
  ctx.Frames(1);
  input.FeedMouse(screen, false);
  ctx.Frames(1);
}

constexpr const char* kCheckUsage = "grown-up-check pass|fail|cancel|key DIGIT";
constexpr const char* kSharedUsage = "expect shared N [FILE-NAME [SUBJECT TEXT]]";

void NeedCheck(ScriptContext& ctx) {
  ctx.Frames(1);  // the overlay follows the check in the frame after it was asked for
  if (!GrownUpCheck::showing()) throw ScriptError("grown-up-check: no check on screen");
}

[[maybe_unused]] const bool kCheck = RegisterScriptCommand(
    "grown-up-check", {kCheckUsage, 1, 2}, [](ScriptContext& ctx, const Args& a) {
      const char* usage = kCheckUsage;
      const std::string keys = "GrownUpCheck/Panel/Key";
      if (a[0] == "pass") {
        Usage(a.size() == 1, usage);
        NeedCheck(ctx);
        for (int d : GrownUpCheck::code()) ClickOverlay(ctx, keys + std::to_string(d));
      } else if (a[0] == "fail") {
        Usage(a.size() == 1, usage);
        NeedCheck(ctx);
        // The first digit right, the second one wrong.
        std::vector<int> code = GrownUpCheck::code();
        ClickOverlay(ctx, keys + std::to_string(code[0]));
        ClickOverlay(ctx, keys + std::to_string((code[1] + 1) % 10));
      } else if (a[0] == "cancel") {
        Usage(a.size() == 1, usage);
        NeedCheck(ctx);
        ClickOverlay(ctx, "GrownUpCheck/Panel/Cancel");
      } else if (a[0] == "key") {
        Usage(a.size() == 2, usage);
        NeedCheck(ctx);
        int d = ParseInt(a[1]);
        Usage(d >= 0 && d <= 9, usage);
        ClickOverlay(ctx, keys + std::to_string(d));
      } else {
        Usage(false, usage);
      }
    });

// The check's numbers come from the system's random source; a scenario that needs the same
// numbers every run (a seeded monkey over the keypad) asks for them.
[[maybe_unused]] const bool kCheckSeed = RegisterScriptCommand(
    "grown-up-seed", {"grown-up-seed N", 1, 1}, [](ScriptContext&, const Args& a) {
      int seed = ParseInt(a[0]);
      Usage(seed >= 0, "grown-up-seed N");
      GrownUpCheck::Seed(static_cast<uint64_t>(seed));
    });

[[maybe_unused]] const bool kCheckWait = RegisterGlobalExpectation(
    "grown-up-wait", {"expect grown-up-wait BOOL", 1, 1}, [](ScriptContext&, const Args& a) {
      bool got = GrownUpCheck::waitLeft() > 0;
      ScriptContext::Expect(got == ParseBool(a[0]), a[0], got ? "true" : "false");
    });

// link-opener fail|log: whether the device can open links at all (a phone with no browser);
// "log" is the headless runner's own opener, which writes each opened link to the log.
[[maybe_unused]] const bool kLinkOpener = RegisterScriptCommand(
    "link-opener", {"link-opener fail|log", 1, 1}, [](ScriptContext&, const Args& a) {
      Usage(a[0] == "fail" || a[0] == "log", "link-opener fail|log");
      const bool fail = a[0] == "fail";
      Application::SetUrlOpener([fail](const std::string& url) {
        Log((fail ? "Cannot open link " : "Open link ") + url);
        return !fail;
      });
    });

[[maybe_unused]] const bool kSharePanel = RegisterScriptCommand(
    "share-panel", {"share-panel close|open-folder", 1, 1}, [](ScriptContext& ctx, const Args& a) {
      Usage(a[0] == "close" || a[0] == "open-folder", "share-panel close|open-folder");
      ctx.Frames(1);
      if (!Services(ctx).share().showing()) throw ScriptError("share-panel: no panel on screen");
      ClickOverlay(ctx, a[0] == "close" ? "SharePanel/Panel/Close" : "SharePanel/Panel/OpenFolder");
    });

[[maybe_unused]] const bool kCheckShown = RegisterGlobalExpectation(
    "grown-up-check", {"expect grown-up-check BOOL", 1, 1}, [](ScriptContext&, const Args& a) {
      bool got = GrownUpCheck::showing();
      ScriptContext::Expect(got == ParseBool(a[0]), a[0], got ? "true" : "false");
    });

[[maybe_unused]] const bool kCheckFor = RegisterGlobalExpectation(
    "grown-up-for", {"expect grown-up-for TEXT", 1, 1}, [](ScriptContext&, const Args& a) {
      std::string got = GrownUpCheck::showing() ? GrownUpCheck::purpose() : std::string();
      ScriptContext::Expect(got == a[0], a[0], got.empty() ? "no check" : got);
    });

[[maybe_unused]] const bool kCheckUrl = RegisterGlobalExpectation(
    "grown-up-url", {"expect grown-up-url URL", 1, 1}, [](ScriptContext&, const Args& a) {
      std::string got = GrownUpCheck::pendingUrl();
      ScriptContext::Expect(got == a[0], a[0], got.empty() ? "none" : got);
    });

[[maybe_unused]] const bool kLinksOpened = RegisterGlobalExpectation(
    "links-opened", {"expect links-opened N", 1, 1}, [](ScriptContext&, const Args& a) {
      int got = Application::openedCount();
      ScriptContext::Expect(got == ParseInt(a[0]), a[0], got);
    });

[[maybe_unused]] const bool kShareShown = RegisterGlobalExpectation(
    "share-panel", {"expect share-panel BOOL", 1, 1}, [](ScriptContext& ctx, const Args& a) {
      bool got = Services(ctx).share().showing();
      ScriptContext::Expect(got == ParseBool(a[0]), a[0], got ? "true" : "false");
    });

// expect shared N [FILE-NAME [SUBJECT TEXT]]: N requests reached the share sheet; the last one
// holds one file of that name (the name only: folders differ per run) and that subject and text.
[[maybe_unused]] const bool kShared = RegisterGlobalExpectation(
    "shared", {kSharedUsage, 1, 4}, [](ScriptContext& ctx, const Args& a) {
      Usage(a.size() != 3, kSharedUsage);  // a subject goes with its text
      const auto& h = Services(ctx).share().history();
      ScriptContext::Expect(static_cast<int>(h.size()) == ParseInt(a[0]), a[0], h.size());
      if (a.size() < 2) return;
      const ShareRequest& r = h.back();
      std::string got =
          r.files.size() == 1 ? std::filesystem::path(r.files[0]).filename().string() : "?";
      ScriptContext::Expect(got == a[1], a[1], got);
      if (a.size() < 4) return;
      ScriptContext::Expect(r.subject == a[2] && r.text == a[3], a[2] + " / " + a[3],
                            r.subject + " / " + r.text);
    });

}  // namespace

}  // namespace hv
