// Scenario expectations on started sounds:
//   expect sound CLIP   a source started CLIP since the previous sound expectation
//   expect no-sound     no source started anything since the previous sound expectation
// Both consume the sounds started so far, so each checks a fresh stretch of play.

#include "engine/audio/AudioModule.h"
#include "engine/scripting/ScriptContext.h"

namespace hv {

namespace {

std::string Describe(const std::vector<AudioModule::StartedSound>& sounds) {
  if (sounds.empty()) return "no sound";
  std::string out;
  for (const auto& s : sounds) out += (out.empty() ? "" : ", ") + s.clip + " (" + s.source + ")";
  return out;
}

AudioModule& RequireModule(ScriptContext& ctx) {
  auto* m = ctx.world().Get<AudioModule>();
  if (!m) throw ScriptError("no audio module in this engine");
  return *m;
}

[[maybe_unused]] const bool kSound = RegisterGlobalExpectation(
    "sound", {"expect sound CLIP", 1, -1}, [](ScriptContext& ctx, const Args& a) {
      if (a.size() != 1) throw ScriptError("usage: expect sound CLIP");
      auto sounds = RequireModule(ctx).TakeNewSounds();
      bool found = false;
      for (const auto& s : sounds) found = found || s.clip == a[0];
      ScriptContext::Expect(found, "sound " + a[0], Describe(sounds));
    });

[[maybe_unused]] const bool kNoSound = RegisterGlobalExpectation(
    "no-sound", {"expect no-sound", 0, -1}, [](ScriptContext& ctx, const Args& a) {
      if (!a.empty()) throw ScriptError("usage: expect no-sound");
      auto sounds = RequireModule(ctx).TakeNewSounds();
      ScriptContext::Expect(sounds.empty(), "no sound", Describe(sounds));
    });

}  // namespace

}  // namespace hv
