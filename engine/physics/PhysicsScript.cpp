// Scenario expectations on 2D physics:
//   expect PATH trigger BOOL | expect PATH collider-enabled BOOL | expect PATH gravity G

#include <cmath>

#include "engine/physics/PhysicsWorld.h"
#include "engine/scripting/ScriptContext.h"

namespace hv {

namespace {

// A missing collider counts as a failed expectation rather than a script error, and callers
// dereference the result without a null check because this throws instead.
Collider2D* ColliderOf(GameObject* go) {
  auto* c = go->GetComponent<Collider2D>();
  if (!c) throw ExpectationFailed("expected a 2D collider on '" + go->Path() + "', got none");
  return c;
}

// Runs before a[0] is read, so an empty argument list ends in a ScriptError and surplus values are
// not silently ignored.
void NeedOne(const char* what, const Args& a) {
  if (a.size() != 1) throw ScriptError(std::string("expect ") + what + ": expected one value");
}

// The value is unused; initialising it runs the lambda at static initialisation, which is what
// registers the three expectations.
[[maybe_unused]] const bool kRegistered = [] {
  RegisterExpectation("trigger", {"expect PATH trigger BOOL", 1, -1},
                      [](ScriptContext& ctx, GameObject* go, const Args& a) {
                        NeedOne("trigger", a);
                        bool want = ParseBool(a[0]);
                        // This reads the component's own field, so a change made by code shows
                        // here even before SyncTransforms has carried it to the fixture.
                        bool got = ColliderOf(go)->isTrigger;
                        ctx.Expect(want == got, "trigger " + a[0],
                                   std::string("trigger ") + (got ? "true" : "false"));
                      });
  RegisterExpectation("collider-enabled", {"expect PATH collider-enabled BOOL", 1, -1},
                      [](ScriptContext& ctx, GameObject* go, const Args& a) {
                        NeedOne("collider-enabled", a);
                        bool want = ParseBool(a[0]);
                        bool got = ColliderOf(go)->enabled();
                        ctx.Expect(want == got, "collider-enabled " + a[0],
                                   std::string("collider-enabled ") + (got ? "true" : "false"));
                      });
  RegisterExpectation(
      "gravity", {"expect PATH gravity G", 1, -1},
      [](ScriptContext& ctx, GameObject* go, const Args& a) {
        NeedOne("gravity", a);
        float want = ParseFloat(a[0]);
        auto* rb = go->GetComponent<Rigidbody2D>();
        if (!rb)
          throw ExpectationFailed("expected a Rigidbody2D on '" + go->Path() + "', got none");
        // Compares the body's multiplier, not the world's gravity, with an absolute tolerance: 0.5
        // matches 0.50005 but not 0.501. A NaN on either side makes the comparison false, so the
        // expectation fails.
        ctx.Expect(std::fabs(rb->gravityScale - want) <= 1e-4f, "gravity " + a[0],
                   rb->gravityScale);
      });
  return true;
}();

}  // namespace

}  // namespace hv
