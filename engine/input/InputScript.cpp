// Scenario commands for the primary pointer, in world coordinates:
//   press X Y | move X Y [SECONDS] | release
//   press@ PATH | move@ PATH [SECONDS] | tap PATH | drag PATH X Y [SECONDS]
//   instant-taps PATH N (N presses and releases that all arrive within one frame)
//   monkey SECONDS [taps] [avoid PATH...]
// and the expectations `expect PATH pressed BOOL` (the object holds the current press) and
// `expect touchables-answer [PATH...]` (every touchable thing answers a press where it shows,
// alone).

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/input/Input.h"
#include "engine/input/PointerDriver.h"
#include "engine/input/PointerEvents.h"
#include "engine/input/TouchAnswers.h"
#include "engine/render/Camera.h"
#include "engine/scripting/ScriptContext.h"

namespace hv {

namespace {

void NeedArgs(const char* command, const Args& a, size_t least, size_t most, const char* usage) {
  if (a.size() < least || a.size() > most)
    throw ScriptError(std::string(command) + ": expected " + usage);
}

// Runs a pointer action, turning a missing camera into a script error.
template <class Fn>
void Drive(ScriptContext& ctx, Fn fn) {
  PointerDriver driver(
      ctx.world(), *ctx.world().Get<Input>(), [&ctx](int n) { ctx.Frames(n); }, ctx.FrameTime());
  try {
    fn(driver);
  } catch (const PointerDriverError& e) {
    throw ScriptError(e.what());
  }
}

Vector2 PointAt(const Args& a, size_t i) {
  return {ParseFloat(a.at(i)), ParseFloat(a.at(i + 1))};
}

double SecondsAt(const Args& a, size_t i) {
  if (a.size() <= i) return 0;
  float s = ParseFloat(a.at(i));
  if (s < 0) throw ScriptError("expected seconds of at least 0, got '" + a.at(i) + "'");
  return s;
}

// A child at play: random taps, long presses, drags and quick swipes anywhere in the camera's view
// for SECONDS of frame time, on a generator drawn from the world's (so --seed repeats a run);
// with "taps", taps and long presses only, so that nothing is carried: whatever moves, the scene
// moved. Points within 1.3 world units of an avoided object's centre (the home button), or on its
// rectangle (the character panel), are left alone; an avoided "PATH?" only where the scene has it.
void Monkey(ScriptContext& ctx, const Args& all) {
  const char* usage = "monkey: expected SECONDS [taps] [avoid PATH...]";
  Args a = all;
  bool tapsOnly = a.size() > 1 && a[1] == "taps";
  if (tapsOnly) a.erase(a.begin() + 1);
  if (a.empty() || (a.size() > 1 && a[1] != "avoid") || a.size() == 2) throw ScriptError(usage);
  double seconds = SecondsAt(a, 0);
  std::vector<Vector2> avoid;
  std::vector<Rect> avoidAreas;
  auto avoidObject = [&](GameObject* go) {
    avoid.push_back(PointerDriver::CentreOf(go));
    if (RectTransform* rt = go->rectTransform()) {
      Rect r = rt->rect();
      Vector2 lo = rt->TransformPoint({r.x, r.y, 0}).xy();
      Vector2 hi = rt->TransformPoint({r.x + r.width, r.y + r.height, 0}).xy();
      avoidAreas.push_back({std::min(lo.x, hi.x), std::min(lo.y, hi.y), std::fabs(hi.x - lo.x),
                            std::fabs(hi.y - lo.y)});
    }
  };
  for (size_t i = 2; i < a.size(); ++i) {
    // "PATH?" is avoided where the scene has it (one script for every scene).
    if (!a[i].empty() && a[i].back() == '?') {
      if (GameObject* go = ctx.world().FindNamed(a[i].substr(0, a[i].size() - 1))) avoidObject(go);
      continue;
    }
    avoidObject(ctx.Object(a[i]));
  }
  Camera* cam = Camera::Main(ctx.world());
  if (!cam) throw ScriptError("monkey: no main camera");
  float halfH = cam->orthographicSize;
  float halfW = halfH * cam->screen().aspect();
  Vector3 c = cam->transform()->position();
  Random rng(static_cast<uint64_t>(ctx.world().random().Range(0, 1 << 30)));
  auto point = [&] {
    for (;;) {
      Vector2 p{c.x + rng.Range(-halfW, halfW), c.y + rng.Range(-halfH, halfH)};
      bool clear = true;
      for (Vector2 q : avoid)
        if (std::hypot(p.x - q.x, p.y - q.y) < 1.3f) clear = false;
      for (const Rect& r : avoidAreas)
        if (r.Contains(p)) clear = false;
      if (clear) return p;
    }
  };
  double start = ctx.world().time().time;
  while (ctx.world().time().time - start < seconds) {
    int kind = rng.Range(0, tapsOnly ? 2 : 4);
    Drive(ctx, [&](PointerDriver& d) {
      switch (kind) {
        case 0:
          d.Tap(point());
          break;
        case 1:
          d.Press(point());
          ctx.Frames(rng.Range(10, 60));
          d.Release();
          break;
        case 2: {
          // One draw per statement: the order of a call's arguments is the compiler's choice,
          // and a seed must replay the same run from every build.
          Vector2 from = point();
          Vector2 to = point();
          d.Drag(from, to, rng.Range(0.2f, 1.2f));
          break;
        }
        default: {
          Vector2 from = point();
          Vector2 to = point();
          d.Drag(from, to, 0.05);
          break;
        }
      }
    });
    ctx.Frames(rng.Range(1, 40));
  }
}

// Whether a path is ROOT itself or lies under it.
bool Under(const std::string& path, const std::string& root) {
  return path.compare(0, root.size(), root) == 0 &&
         (path.size() == root.size() || path[root.size()] == '/');
}

// Presses every touchable thing where it shows and lists each one that does not answer alone.
// Given paths, only the faults that concern things under them count: theirs, and presses on
// other things that they answer too.
void TouchablesAnswer(ScriptContext& ctx, const Args& a) {
  std::vector<std::string> roots;
  for (const std::string& path : a) roots.push_back(ctx.Object(path)->Path());
  TouchCheck check;
  try {
    check = CheckTouchables(ctx.world());
  } catch (const std::runtime_error& e) {
    throw ScriptError(std::string("touchables-answer: ") + e.what());
  }
  char counts[96];
  std::snprintf(counts, sizeof counts, "%d parts pressed, %d hidden", check.pressed, check.hidden);
  Log(std::string("Touch check: ") + counts);
  for (const std::string& skipped : check.skipped) Log("Touch check skipped " + skipped);
  if (!roots.empty()) {
    auto concerns = [&](const TouchCheck::Fault& f) {
      for (const std::string& root : roots) {
        if (Under(f.thing, root)) return true;
        for (const std::string& other : f.others)
          if (Under(other, root)) return true;
      }
      return false;
    };
    std::erase_if(check.faults, [&](const TouchCheck::Fault& f) { return !concerns(f); });
  }
  std::string got;
  for (const TouchCheck::Fault& f : check.faults) {
    char at[64];
    std::snprintf(at, sizeof at, " at (%.2f, %.2f)", static_cast<double>(f.at.x),
                  static_cast<double>(f.at.y));
    got += "\n  '" + f.thing + "'";
    if (f.part != f.thing) got += " on '" + f.part + "'";
    got += at + (": " + f.problem);
  }
  ctx.Expect(check.faults.empty(), "every touchable thing to answer its own press",
             std::to_string(check.faults.size()) + " that do not (" + counts + "):" + got);
}

[[maybe_unused]] const bool kRegistered = [] {
  RegisterGlobalExpectation("touchables-answer", {"expect touchables-answer [PATH...]", 0, -1},
                            TouchablesAnswer);
  RegisterScriptCommand("monkey", {"monkey SECONDS [taps] [avoid PATH...]", 1, -1}, Monkey);
  RegisterScriptCommand("press", {"press X Y", 2, -1}, [](ScriptContext& ctx, const Args& a) {
    NeedArgs("press", a, 2, 2, "X Y");
    Vector2 p = PointAt(a, 0);
    Drive(ctx, [&](PointerDriver& d) { d.Press(p); });
  });
  RegisterScriptCommand("move", {"move X Y [SECONDS]", 2, -1},
                        [](ScriptContext& ctx, const Args& a) {
                          NeedArgs("move", a, 2, 3, "X Y [SECONDS]");
                          Vector2 p = PointAt(a, 0);
                          double s = SecondsAt(a, 2);
                          Drive(ctx, [&](PointerDriver& d) { d.MoveTo(p, s); });
                        });
  RegisterScriptCommand("release", {"release", 0, -1}, [](ScriptContext& ctx, const Args& a) {
    NeedArgs("release", a, 0, 0, "no arguments");
    Drive(ctx, [&](PointerDriver& d) { d.Release(); });
  });
  RegisterScriptCommand("press@", {"press@ PATH", 1, -1}, [](ScriptContext& ctx, const Args& a) {
    NeedArgs("press@", a, 1, 1, "PATH");
    GameObject* go = ctx.Object(a[0]);
    Drive(ctx, [&](PointerDriver& d) { d.Press(PointerDriver::CentreOf(go)); });
  });
  RegisterScriptCommand(
      "move@", {"move@ PATH [SECONDS]", 1, -1}, [](ScriptContext& ctx, const Args& a) {
        NeedArgs("move@", a, 1, 2, "PATH [SECONDS]");
        GameObject* go = ctx.Object(a[0]);
        double s = SecondsAt(a, 1);
        Drive(ctx, [&](PointerDriver& d) { d.MoveTo(PointerDriver::CentreOf(go), s); });
      });
  RegisterScriptCommand("tap", {"tap PATH", 1, -1}, [](ScriptContext& ctx, const Args& a) {
    NeedArgs("tap", a, 1, 1, "PATH");
    GameObject* go = ctx.Object(a[0]);
    Drive(ctx, [&](PointerDriver& d) { d.Tap(PointerDriver::CentreOf(go)); });
  });
  RegisterScriptCommand(
      "instant-taps", {"instant-taps PATH N", 2, -1}, [](ScriptContext& ctx, const Args& a) {
        NeedArgs("instant-taps", a, 2, 2, "PATH N");
        GameObject* go = ctx.Object(a[0]);
        int n = ParseInt(a[1]);
        if (n < 1 || n > 32) throw ScriptError("instant-taps: N must be 1..32, got " + a[1]);
        Drive(ctx, [&](PointerDriver& d) { d.InstantTaps(PointerDriver::CentreOf(go), n); });
      });
  RegisterScriptCommand(
      "drag", {"drag PATH X Y [SECONDS]", 3, -1}, [](ScriptContext& ctx, const Args& a) {
        NeedArgs("drag", a, 3, 4, "PATH X Y [SECONDS]");
        GameObject* go = ctx.Object(a[0]);
        Vector2 to = PointAt(a, 1);
        double s = SecondsAt(a, 3);
        Drive(ctx, [&](PointerDriver& d) { d.Drag(PointerDriver::CentreOf(go), to, s); });
      });
  // The device's back key (Escape on desktop): one press and release, seen by the next frame.
  RegisterScriptCommand("key", {"key escape", 1, -1}, [](ScriptContext& ctx, const Args& a) {
    if (a.size() != 1 || a[0] != "escape") throw ScriptError("usage: key escape");
    ctx.world().Get<Input>()->FeedKey(KeyCode::Escape);
    ctx.Frames(1);
  });
  RegisterExpectation("pressed", {"expect PATH pressed BOOL", 1, -1},
                      [](ScriptContext& ctx, GameObject* go, const Args& a) {
                        if (a.size() != 1)
                          throw ScriptError("expect pressed: expected true or false");
                        bool want = ParseBool(a[0]);
                        PointerEvents* events = PointerEvents::Of(ctx.world());
                        GameObject* holder = events ? events->pressedObject() : nullptr;
                        bool got = holder == go;
                        ctx.Expect(want == got, "pressed " + a[0],
                                   holder ? "the press on '" + holder->Path() + "'"
                                          : std::string("no press on an object"));
                      });
  return true;
}();

}  // namespace

}  // namespace hv
