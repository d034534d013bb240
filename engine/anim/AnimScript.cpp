// Scenario expectations on animation and playback state:
//   expect PATH playing BOOL [TYPE]  its Animation, Animator, ParticleSystem or AudioSource
//                                    (the first of these it has, or the TYPE named) plays
//   expect PATH param NAME N         int parameter of its Animator
//   expect PATH state NAME           current state of its Animator
//   setparam PATH NAME N             sets an int parameter of its Animator

#include "engine/anim/Animation.h"
#include "engine/anim/Animator.h"
#include "engine/anim/ParticleSystem.h"
#include "engine/audio/AudioSource.h"
#include "engine/scripting/ScriptContext.h"

namespace hv {

namespace {

// Shared by the param and state checks. A missing Animator counts as an unmet expectation here,
// while setparam reports it as a script error.
Animator* RequireAnimator(GameObject* go) {
  auto* a = go->GetComponent<Animator>();
  if (!a) throw ExpectationFailed("expected an Animator on '" + go->Path() + "', got none");
  return a;
}

// The constant exists so that registration runs during static initialisation; nothing reads its
// value, hence maybe_unused.
[[maybe_unused]] const bool kPlaying = RegisterExpectation(
    "playing", {"expect PATH playing BOOL [TYPE]", 1, -1},
    [](ScriptContext&, GameObject* go, const Args& a) {
      if (a.size() != 1 && a.size() != 2)
        throw ScriptError("usage: expect PATH playing BOOL [TYPE]");
      bool want = ParseBool(a[0]);
      std::string type = a.size() == 2 ? a[1] : "";
      // With no TYPE every kind is accepted; otherwise the name must match exactly, including
      // case.
      auto wanted = [&](const char* t) { return type.empty() || type == t; };
      bool got = false;
      std::string what;
      // The first accepted component decides alone. On an object with an Animation and an
      // AudioSource, plain "playing true" looks only at the Animation, even if the sound is
      // running; adding AudioSource skips to the last branch.
      if (auto* c = go->GetComponent<Animation>(); c && wanted("Animation")) {
        got = c->isActiveAndEnabled() && c->isPlaying();
        what = "Animation";
      } else if (auto* c = go->GetComponent<Animator>(); c && wanted("Animator")) {
        // Only the Animator's own isPlaying is asked; the other three kinds must also be active
        // and enabled.
        got = c->isPlaying();
        what = "Animator";
      } else if (auto* c = go->GetComponent<ParticleSystem>(); c && wanted("ParticleSystem")) {
        got = c->isActiveAndEnabled() && c->isPlaying();
        what = "ParticleSystem";
      } else if (auto* c = go->GetComponent<AudioSource>(); c && wanted("AudioSource")) {
        got = c->isActiveAndEnabled() && c->isPlaying();
        what = "AudioSource";
      } else {
        // Reached for a misspelt TYPE too. "playing false" also fails here, since an object with
        // nothing to play does not count as stopped.
        throw ExpectationFailed(
            "expected " +
            (type.empty() ? std::string("an Animation, Animator, ParticleSystem or AudioSource")
                          : "a " + type) +
            " on '" + go->Path() + "', got none");
      }
      ScriptContext::Expect(got == want, what + " playing " + (want ? "true" : "false"),
                            got ? "true" : "false");
    });

[[maybe_unused]] const bool kParam = RegisterExpectation(
    "param", {"expect PATH param NAME N", 2, -1},
    [](ScriptContext&, GameObject* go, const Args& a) {
      if (a.size() != 2) throw ScriptError("usage: expect PATH param NAME N");
      // Parsed before the Animator is looked up, so a malformed number is reported first.
      int want = ParseInt(a[1]);
      int got = RequireAnimator(go)->GetInteger(a[0]);
      ScriptContext::Expect(got == want, a[0] + " = " + std::to_string(want), got);
    });

[[maybe_unused]] const bool kState = RegisterExpectation(
    "state", {"expect PATH state NAME", 1, -1}, [](ScriptContext&, GameObject* go, const Args& a) {
      if (a.size() != 1) throw ScriptError("usage: expect PATH state NAME");
      std::string got = RequireAnimator(go)->currentState();
      // An empty state name is reported as (none), so the failure message still shows a value.
      ScriptContext::Expect(got == a[0], "state " + a[0], got.empty() ? "(none)" : got);
    });

// Unlike an expectation, a command gets no object and resolves the path itself. In "setparam
// Root/Child Mood 2", a[0] is the path, a[1] the parameter and a[2] the number.
[[maybe_unused]] const bool kSetParam = RegisterScriptCommand(
    "setparam", {"setparam PATH NAME N", 3, -1}, [](ScriptContext& ctx, const Args& a) {
      if (a.size() != 3) throw ScriptError("usage: setparam PATH NAME N");
      GameObject* go = ctx.Object(a[0]);
      auto* animator = go->GetComponent<Animator>();
      if (!animator) throw ScriptError("'" + go->Path() + "' has no Animator");
      animator->SetInteger(a[1], ParseInt(a[2]));
    });

}  // namespace

}  // namespace hv
