// A seeded monkey for any scene, and the checks to run after it:
//
//   monkey SECONDS [SEED] [except PATH...]
//       random taps, presses, drags and pauses for SECONDS of game time. Half of the points
//       aim at the centre of something that takes input (a shown button's graphic or an
//       active collider), half are anywhere on the screen. Nothing under an `except` path is
//       aimed at, and no point lands inside such an object's rectangle (a home button).
//       SEED defaults to the run's --seed.
//   expect no-errors
//       no error line has been logged since the game started.
//   expect PATH component-enabled TYPE BOOL
//       the object's component of TYPE is enabled (a button switched off for a while).
//   expect bodies-inside XMIN YMIN XMAX YMAX [except PATH...]
//       every active 2D rigid body's collider centre lies inside the world box, except those
//       under the given paths (a character panel's content).

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>
#include <random>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/input/PointerDriver.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/Camera.h"
#include "engine/script/ScriptApi.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"

namespace hv {

namespace {

// Error lines since start-up, counted by a sink that lives as long as the process.
std::atomic<int> gErrorLines{0};
std::string gFirstError;
std::mutex gFirstErrorMutex;

[[maybe_unused]] const int kErrorSink = Logger::Get().AddSink([](const LogEntry& e) {
  if (e.level != LogLevel::Error) return;
  if (gErrorLines++ == 0) {
    std::lock_guard<std::mutex> lock(gFirstErrorMutex);
    gFirstError = e.text;
  }
});

// Splits "A B except P Q" into the leading words and the paths after "except".
void SplitExcept(const Args& a, Args& head, std::vector<GameObject*>& except, ScriptContext& ctx) {
  bool tail = false;
  for (const std::string& w : a) {
    if (w == "except") {
      tail = true;
    } else if (tail) {
      except.push_back(ctx.Object(w));
    } else {
      head.push_back(w);
    }
  }
}

bool Under(const GameObject* go, const std::vector<GameObject*>& roots) {
  for (const Transform* t = go->transform(); t; t = t->parent())
    for (const GameObject* root : roots)
      if (t->gameObject() == root) return true;
  return false;
}

// The world-space box of an object's UI rectangle (its transform's corners).
Rect WorldRect(const GameObject* go) {
  const RectTransform* rt = go->rectTransform();
  Vector3 p = go->transform()->position();
  if (!rt) return {p.x, p.y, 0, 0};
  Rect r = rt->rect();
  Vector3 a = go->transform()->TransformPoint({r.x, r.y, 0});
  Vector3 b = go->transform()->TransformPoint({r.x + r.width, r.y + r.height, 0});
  return {std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
}

bool Inside(Rect r, Vector2 p) {
  return p.x >= r.x && p.x <= r.x + r.width && p.y >= r.y && p.y <= r.y + r.height;
}

// What the monkey can aim at now: shown graphics under buttons, and active colliders.
std::vector<Vector2> Targets(World& world, const std::vector<GameObject*>& except) {
  std::vector<Vector2> out;
  for (Button* button : world.FindObjectsOfType<Button>()) {
    GameObject* go = button->gameObject();
    if (Under(go, except)) continue;
    for (Graphic* g : go->GetComponentsInChildren<Graphic>(false))
      if (g->shown()) out.push_back(PointerDriver::CentreOf(g->gameObject()));
  }
  for (Collider2D* c : world.FindObjectsOfType<Collider2D>()) {
    if (!c->isActiveAndEnabled() || Under(c->gameObject(), except)) continue;
    out.push_back(PointerDriver::CentreOf(c->gameObject()));
  }
  return out;
}

void Monkey(ScriptContext& ctx, const Args& all) {
  Args a;
  std::vector<GameObject*> except;
  SplitExcept(all, a, except, ctx);
  if (a.empty() || a.size() > 2) throw ScriptError("usage: monkey SECONDS [SEED] [except PATH...]");
  double seconds = ParseFloat(a[0]);
  uint64_t seed =
      a.size() > 1 ? static_cast<uint64_t>(ParseInt(a[1])) : ctx.engine().options().seed;
  std::vector<Rect> keepOut;
  for (GameObject* go : except) keepOut.push_back(WorldRect(go));

  Camera* cam = Camera::Main(ctx.world());
  if (!cam) throw ScriptError("monkey: no main camera");
  Rect view = cam->ViewRect();

  std::mt19937_64 rng(seed);
  auto uniform = [&](double from, double to) {
    return std::uniform_real_distribution<double>(from, to)(rng);
  };
  auto point = [&]() -> Vector2 {
    for (int tries = 0; tries < 20; ++tries) {
      Vector2 p;
      std::vector<Vector2> targets = Targets(ctx.world(), except);
      if (!targets.empty() && uniform(0, 1) < 0.5) {
        p = targets[std::uniform_int_distribution<size_t>(0, targets.size() - 1)(rng)];
      } else {
        p = {static_cast<float>(uniform(view.x, view.x + view.width)),
             static_cast<float>(uniform(view.y, view.y + view.height))};
      }
      if (std::none_of(keepOut.begin(), keepOut.end(), [&](Rect r) { return Inside(r, p); }))
        return p;
    }
    return {0, 0};
  };

  PointerDriver driver(
      ctx.world(), ctx.engine().input(), [&ctx](int n) { ctx.Frames(n); }, ctx.FrameTime());
  double start = ctx.world().time().time;
  while (ctx.world().time().time - start < seconds) {
    double roll = uniform(0, 1);
    if (roll < 0.4) {
      driver.Tap(point());
      if (uniform(0, 1) < 0.3) driver.Tap(point());  // a quick second tap somewhere
    } else if (roll < 0.8) {
      driver.Drag(point(), point(), uniform(0.1, 1.5));
    } else if (roll < 0.9) {
      driver.Press(point());
      ctx.Wait(uniform(0.2, 1.0));
      driver.Release();
    } else {
      ctx.Wait(uniform(0.1, 2.0));
    }
  }
}

[[maybe_unused]] const bool kRegistered = [] {
  RegisterScriptCommand("monkey", [](ScriptContext& ctx, const Args& a) {
    try {
      Monkey(ctx, a);
    } catch (const PointerDriverError& e) {
      throw ScriptError(e.what());
    }
  });
  RegisterGlobalExpectation("no-errors", [](ScriptContext& ctx, const Args& a) {
    if (!a.empty()) throw ScriptError("usage: expect no-errors");
    int n = gErrorLines.load();
    std::lock_guard<std::mutex> lock(gFirstErrorMutex);
    ctx.Expect(n == 0, "no error lines",
               std::to_string(n) + " error line(s), the first: \"" + gFirstError + "\"");
  });
  RegisterExpectation("component-enabled", [](ScriptContext& ctx, GameObject* go, const Args& a) {
    if (a.size() != 2) throw ScriptError("usage: expect PATH component-enabled TYPE BOOL");
    Component* c = Registry::Get().FindOn(go, a[0]);
    if (!c) throw ExpectationFailed("expected a " + a[0] + " on '" + go->Path() + "', got none");
    ctx.Expect(c->enabled() == ParseBool(a[1]), a[0] + " enabled " + a[1],
               c->enabled() ? "enabled" : "disabled");
  });
  RegisterGlobalExpectation("bodies-inside", [](ScriptContext& ctx, const Args& all) {
    Args a;
    std::vector<GameObject*> except;
    SplitExcept(all, a, except, ctx);
    if (a.size() != 4)
      throw ScriptError("usage: expect bodies-inside XMIN YMIN XMAX YMAX [except PATH...]");
    Rect box{ParseFloat(a[0]), ParseFloat(a[1]), ParseFloat(a[2]) - ParseFloat(a[0]),
             ParseFloat(a[3]) - ParseFloat(a[1])};
    for (Rigidbody2D* body : ctx.world().FindObjectsOfType<Rigidbody2D>()) {
      GameObject* go = body->gameObject();
      if (!go->activeInHierarchy() || Under(go, except)) continue;
      Vector2 c = PointerDriver::CentreOf(go);
      std::ostringstream where;
      where << "'" << go->Path() << "' at (" << c.x << ", " << c.y << ")";
      ctx.Expect(Inside(box, c), "every body inside the box", where.str());
    }
  });
  return true;
}();

}  // namespace

}  // namespace hv
