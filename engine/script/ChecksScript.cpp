// Scenario checks for long random play and timed props:
//
//   expect bodies-inside XMIN YMIN XMAX YMAX [except PATH...]
//       every active 2D rigid body's collider centre lies inside the world box, except those
//       under the given paths (a character panel's content): nothing fell out of the world or
//       lies under the panel.
//   expect PATH component-enabled TYPE BOOL
//       the object's component of TYPE is enabled (a button switched off for a while).

#include <sstream>

#include "engine/core/Registry.h"
#include "engine/input/PointerDriver.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/script/ScriptApi.h"

namespace hv {

namespace {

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

bool Inside(Rect r, Vector2 p) {
  return p.x >= r.x && p.x <= r.x + r.width && p.y >= r.y && p.y <= r.y + r.height;
}

[[maybe_unused]] const bool kRegistered = [] {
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
