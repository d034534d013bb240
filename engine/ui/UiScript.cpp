// Scenario commands and expectations for the UI:
//   click PATH                        press and release at the centre of PATH's rectangle
//   expect PATH shown BOOL            the image or text is drawn (shown and on an active object)
//   expect PATH sprite NAME|none      the image's (or sprite renderer's) sprite
//   expect PATH alpha A [TOL]         the graphic's (or sprite renderer's) colour alpha
//   expect PATH fill F [TOL]          the image's fill amount
//   expect PATH text "TEXT"           the text's string
//   expect PATH interactable BOOL     the button's or slider's interactable flag

#include <cmath>
#include <sstream>

#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/Canvas.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scripting/ScriptContext.h"
#include "engine/ui/Image.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiGeometry.h"

namespace hv {

namespace {

void NeedArgs(const std::string& what, const Args& a, size_t least, size_t most,
              const char* usage) {
  if (a.size() < least || a.size() > most) throw ScriptError(what + ": expected " + usage);
}

float Tolerance(const Args& a, size_t i, float fallback) {
  return a.size() > i ? std::fabs(ParseFloat(a[i])) : fallback;
}

std::string Number(float v) {
  std::ostringstream os;
  os << v;
  return os.str();
}

template <class T>
T* Need(GameObject* go, const char* kind) {
  T* c = go->GetComponent<T>();
  if (!c) throw ExpectationFailed("expected '" + go->Path() + "' to have " + kind + ", got none");
  return c;
}

[[maybe_unused]] const bool kRegistered = [] {
  // click PATH: a real press and release one frame apart, so whatever covers the point gets
  // them instead. instant-clicks PATH N: N of them, all arriving before one frame.
  for (const char* name : {"click", "instant-clicks"}) {
    bool instant = std::string_view(name) == "instant-clicks";
    ScriptUsage usage{instant ? "instant-clicks PATH N" : "click PATH", instant ? 2 : 1,
                      instant ? 2 : 1};
    RegisterScriptCommand(name, usage, [instant, name](ScriptContext& ctx, const Args& a) {
      NeedArgs(name, a, instant ? 2 : 1, instant ? 2 : 1, instant ? "PATH N" : "PATH");
      GameObject* go = ctx.Object(a[0]);
      RectTransform* rt = go->rectTransform();
      if (!rt)
        throw ScriptError(std::string(name) + ": '" + a[0] +
                          "' is not a UI element (it has no rect)");
      Canvas* canvas = Canvas::Of(go);
      Camera* cam = canvas ? canvas->eventCamera() : Camera::Main(ctx.world());
      if (!cam) throw ScriptError(std::string(name) + ": no camera shows '" + a[0] + "'");
      Vector2 screen = LocalToScreenPoint(rt, cam, RectCentre(rt));
      Input& input = *ctx.world().Get<Input>();
      if (!instant) {
        input.FeedMouse(screen, true);
        ctx.Frames(1);
        input.FeedMouse(screen, false);
        ctx.Frames(1);
        return;
      }
      int n = ParseInt(a[1]);
      if (n < 1 || n > 32) throw ScriptError("instant-clicks: N must be 1..32, got " + a[1]);
      for (int i = 0; i < n; ++i) {
        input.FeedMouse(screen, true);
        input.FeedMouse(screen, false);
      }
      ctx.Frames(2 * n + 1);
    });
  }

  RegisterExpectation("shown", {"expect PATH shown BOOL", 1, -1},
                      [](ScriptContext& ctx, GameObject* go, const Args& a) {
                        NeedArgs("expect PATH shown", a, 1, 1, "BOOL");
                        bool want = ParseBool(a[0]);
                        bool own = false;
                        if (auto* g = go->GetComponent<Graphic>())
                          own = g->shown();
                        else if (auto* r = go->GetComponent<SpriteRenderer>())
                          own = r->enabled();
                        else
                          throw ExpectationFailed("expected '" + go->Path() +
                                                  "' to have an image or text, got none");
                        bool got = own && go->activeInHierarchy();
                        const char* why =
                            got ? "true" : (own ? "false (object inactive)" : "false (hidden)");
                        ctx.Expect(want == got, a[0], why);
                      });

  RegisterExpectation("sprite", {"expect PATH sprite NAME", 1, -1},
                      [](ScriptContext& ctx, GameObject* go, const Args& a) {
                        NeedArgs("expect PATH sprite", a, 1, 1, "NAME");
                        SpritePtr sprite;
                        if (auto* img = go->GetComponent<Image>())
                          sprite = img->sprite;
                        else
                          sprite = Need<SpriteRenderer>(go, "an image or sprite renderer")->sprite;
                        std::string got = sprite ? sprite->name : "none";
                        ctx.Expect(got == a[0], "sprite " + a[0], got);
                      });

  RegisterExpectation(
      "alpha", {"expect PATH alpha A [TOL]", 1, -1},
      [](ScriptContext& ctx, GameObject* go, const Args& a) {
        NeedArgs("expect PATH alpha", a, 1, 2, "A [TOL]");
        float want = ParseFloat(a[0]);
        float got;
        if (auto* g = go->GetComponent<Graphic>())
          got = g->alpha();
        else
          got = Need<SpriteRenderer>(go, "an image, text or sprite renderer")->color.a;
        ctx.Expect(std::fabs(got - want) <= Tolerance(a, 1, 0.01f), "alpha " + a[0], Number(got));
      });

  // What the picture is drawn with: its alpha through its control's look (a control that
  // cannot be used is drawn faded).
  RegisterExpectation("drawn-alpha", {"expect PATH drawn-alpha A [TOL]", 1, 2},
                      [](ScriptContext& ctx, GameObject* go, const Args& a) {
                        float want = ParseFloat(a[0]);
                        auto* g = Need<Graphic>(go, "an image or text");
                        auto* control = go->GetComponent<Selectable>();
                        float got = control ? control->DrawColor(g).a : g->color.a;
                        ctx.Expect(std::fabs(got - want) <= Tolerance(a, 1, 0.01f),
                                   "drawn-alpha " + a[0], Number(got));
                      });

  RegisterExpectation("fill", {"expect PATH fill F [TOL]", 1, -1},
                      [](ScriptContext& ctx, GameObject* go, const Args& a) {
                        NeedArgs("expect PATH fill", a, 1, 2, "F [TOL]");
                        float want = ParseFloat(a[0]);
                        float got = Need<Image>(go, "an image")->fillAmount();
                        ctx.Expect(std::fabs(got - want) <= Tolerance(a, 1, 0.01f), "fill " + a[0],
                                   Number(got));
                      });

  RegisterExpectation("text", {"expect PATH text \"TEXT\"", 1, -1},
                      [](ScriptContext& ctx, GameObject* go, const Args& a) {
                        if (a.empty()) throw ScriptError("expect PATH text: expected \"TEXT\"");
                        // Quoted text arrives as one word; unquoted words are joined with single
                        // spaces.
                        std::string want;
                        for (const auto& w : a) want += (want.empty() ? "" : " ") + w;
                        const std::string& got = Need<Text>(go, "a text")->text;
                        ctx.Expect(got == want, "text \"" + want + "\"", "\"" + got + "\"");
                      });

  RegisterExpectation("interactable", {"expect PATH interactable BOOL", 1, -1},
                      [](ScriptContext& ctx, GameObject* go, const Args& a) {
                        NeedArgs("expect PATH interactable", a, 1, 1, "BOOL");
                        // Takes input: interactable, enabled and on an active object.
                        bool got = Need<Selectable>(go, "a button or slider")->IsInteractable();
                        ctx.Expect(ParseBool(a[0]) == got, "interactable " + a[0],
                                   got ? "true" : "false");
                      });
  return true;
}();

}  // namespace

}  // namespace hv
