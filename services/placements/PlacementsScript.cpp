// Scenario expectation of the placements (listed in docs/scripting.md):
//   expect volume V [TOL]   the global audio volume (the no-internet cover mutes it)

#include <cmath>

#include "engine/audio/AudioListener.h"
#include "engine/script/ScriptApi.h"

namespace hv {

namespace {

[[maybe_unused]] const bool kVolume =
    RegisterGlobalExpectation("volume", [](ScriptContext&, const Args& a) {
      if (a.size() != 1 && a.size() != 2) throw ScriptError("usage: expect volume V [TOL]");
      float want = ParseFloat(a[0]);
      float tol = a.size() == 2 ? ParseFloat(a[1]) : 0.001f;
      float got = AudioListener::volume();
      ScriptContext::Expect(std::fabs(got - want) <= tol, a[0], std::to_string(got));
    });

}  // namespace

}  // namespace hv
