// Scenario commands for the primary pointer, in world coordinates:
//   press X Y | move X Y [SECONDS] | release
//   press@ PATH | move@ PATH [SECONDS] | tap PATH | drag PATH X Y [SECONDS]
//   instant-taps PATH N (N presses and releases that all arrive within one frame)
//   monkey SECONDS [taps] [avoid PATH...]
// and the expectations `expect PATH pressed BOOL` (the object holds the current press) and
// `expect touchables-answer [PATH...]` (every touchable thing answers a press where it shows,
// alone), `expect touch-targets PIXELS` (every touchable thing on screen is at least that big)
// and `expect clear-of PATH...` (no touchable thing lies under the given screen furniture).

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
#include "engine/render/DrawOrder.h"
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

// Measures every touchable thing on screen and lists each one a finger can hardly aim at.
void TouchTargets(ScriptContext& ctx, const Args& a) {
  float least = ParseFloat(a[0]);
  if (!(least > 0)) throw ScriptError("touch-targets: PIXELS must be above 0, got " + a[0]);
  std::vector<SmallTarget> small;
  try {
    small = SmallTouchTargets(ctx.world(), least);
  } catch (const std::runtime_error& e) {
    throw ScriptError(std::string("touch-targets: ") + e.what());
  }
  std::string got;
  for (const SmallTarget& t : small) {
    char size[64];
    std::snprintf(size, sizeof size, ": %.0f x %.0f px", static_cast<double>(t.width),
                  static_cast<double>(t.height));
    got += "\n  '" + t.thing + "'" + size;
  }
  ctx.Expect(small.empty(), "every touchable thing at least " + a[0] + " px across",
             std::to_string(small.size()) + " smaller:" + got);
}

// Grows box to take in r (an empty box takes r).
void Take(Rect& box, const Rect& r, bool& any) {
  if (!any) {
    box = r;
    any = true;
    return;
  }
  float x1 = std::max(box.x + box.width, r.x + r.width);
  float y1 = std::max(box.y + box.height, r.y + r.height);
  box.x = std::min(box.x, r.x);
  box.y = std::min(box.y, r.y);
  box.width = x1 - box.x;
  box.height = y1 - box.y;
}

// The box round the rectangles of an object and its active descendants, world units; false
// when none of them covers anything (inactive, or shrunk to nothing).
bool FurnitureArea(const GameObject* go, Rect& box, bool& any) {
  if (!go->activeInHierarchy()) return any;
  if (auto* rt = dynamic_cast<const RectTransform*>(go->transform())) {
    Rect w = rt->worldRect();
    if (w.width > 1e-4f && w.height > 1e-4f) Take(box, w, any);
  }
  for (int i = 0; i < go->transform()->childCount(); ++i)
    FurnitureArea(go->transform()->GetChild(i)->gameObject(), box, any);
  return any;
}

// Screen furniture (the overlay's buttons, counters and bars) must leave every touchable thing
// of the scene free to be seen and pressed: no part of one drawn behind a piece may reach under
// it. A path written with a leading '?' is skipped when the scene has no such object; after the
// word "of", only touchable things under the paths that follow are checked.
void ClearOf(ScriptContext& ctx, const Args& args) {
  Args a = args;
  std::vector<const Transform*> only;
  if (auto of = std::find(a.begin(), a.end(), "of"); of != a.end()) {
    if (of + 1 == a.end()) throw ScriptError("clear-of: expected paths after \"of\"");
    for (auto it = of + 1; it != a.end(); ++it) {
      bool optional = !it->empty() && (*it)[0] == '?';
      GameObject* root = optional ? ctx.TryObject(it->substr(1)) : ctx.Object(*it);
      if (root) only.push_back(root->transform());
    }
    if (only.empty()) return;  // none of the things to check is in this scene
    a.erase(of, a.end());
  }
  World& w = ctx.world();
  Camera* cam = Camera::Main(w);
  if (!cam) throw ScriptError("clear-of: no main camera");
  struct Piece {
    GameObject* go;
    Rect area;
  };
  std::vector<Piece> pieces;
  for (const std::string& arg : a) {
    bool optional = !arg.empty() && arg[0] == '?';
    std::string path = optional ? arg.substr(1) : arg;
    GameObject* go = optional ? ctx.TryObject(path) : ctx.Object(path);
    Rect area;
    bool any = false;
    if (go && FurnitureArea(go, area, any)) pieces.push_back({go, area});
  }
  // A finger's edge: parts that only touch a piece's border are clear of it.
  constexpr float kTouching = 0.02f;
  std::string got;
  int faults = 0;
  for (const TouchPart& part : TouchParts(w)) {
    if (!only.empty() && std::none_of(only.begin(), only.end(), [&](const Transform* root) {
          return part.thing->transform()->IsChildOf(root);
        }))
      continue;
    for (const Piece& piece : pieces) {
      // A part of another layer drawn over the piece (a full-screen advert's close button) is
      // not under it; within one canvas, a thing drawn over the counter still hides it.
      if (part.part->transform()->root() != piece.go->transform()->root() &&
          DrawnInFront(DrawKeyOf(part.part), DrawKeyOf(piece.go)))
        continue;
      if (part.thing == piece.go || part.thing->transform()->IsChildOf(piece.go->transform()) ||
          piece.go->transform()->IsChildOf(part.thing->transform()))
        continue;
      const Rect& p = part.area;
      const Rect& f = piece.area;
      float ox = std::min(p.x + p.width, f.x + f.width) - std::max(p.x, f.x);
      float oy = std::min(p.y + p.height, f.y + f.height) - std::max(p.y, f.y);
      if (ox <= kTouching || oy <= kTouching) continue;
      ++faults;
      char at[96];
      std::snprintf(at, sizeof at, " at (%.2f, %.2f), %.2f x %.2f under ",
                    static_cast<double>(p.x + p.width / 2), static_cast<double>(p.y + p.height / 2),
                    static_cast<double>(ox), static_cast<double>(oy));
      got += "\n  '" + part.part->Path() + "'" + at + "'" + piece.go->Path() + "'";
    }
  }
  ctx.Expect(faults == 0, "every touchable thing clear of the screen furniture",
             std::to_string(faults) + " under it:" + got);
}

// Writes where every touchable part lies, for laying out a scene around what is already there.
void LogTouchParts(ScriptContext& ctx, const Args&) {
  for (const TouchPart& p : TouchParts(ctx.world())) {
    char area[96];
    std::snprintf(area, sizeof area, " %.2f %.2f %.2f %.2f", static_cast<double>(p.area.x),
                  static_cast<double>(p.area.y), static_cast<double>(p.area.width),
                  static_cast<double>(p.area.height));
    Log("Touch part '" + p.part->Path() + "'" + area);
  }
}

[[maybe_unused]] const bool kRegistered = [] {
  RegisterScriptCommand("log-touch-parts", {"log-touch-parts", 0, 0}, LogTouchParts);
  RegisterGlobalExpectation("clear-of", {"expect clear-of PATH...", 1, -1}, ClearOf);
  RegisterGlobalExpectation("touch-targets", {"expect touch-targets PIXELS", 1, 1}, TouchTargets);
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
