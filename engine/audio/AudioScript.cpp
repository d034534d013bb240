// Scenario expectations on started sounds:
//   expect sound CLIP   a source started CLIP since the previous sound expectation
//   expect no-sound     no source started anything since the previous sound expectation
//   expect PATH audible BOOL   its audio source plays loud enough to hear (not muted, its
//                              group switched on, volume above 0)
// Both consume the sounds started so far, so each checks a fresh stretch of play.
//
// The mix itself (headless runs only write down what was played unless asked):
//   audio-mix                           from now on the game's own mixer renders what plays
//                                       (again: starts a fresh measurement)
//   expect audio-clipped N              N output samples were cut at full scale since then
//   expect audio-effects-over-bed DB    while effects sounded since then, they were at least
//                                       DB louder than music and loops together

#include <cmath>
#include <memory>

#include "engine/audio/AudioModule.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/MixingOutput.h"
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

[[maybe_unused]] const bool kAudible = RegisterExpectation(
    "audible", {"expect PATH audible BOOL", 1, 1},
    [](ScriptContext&, GameObject* go, const Args& a) {
      auto* source = go->GetComponent<AudioSource>();
      if (!source) throw ScriptError("'" + go->Path() + "' has no AudioSource");
      const bool got = source->isPlaying() && source->effectiveVolume() > 0;
      ScriptContext::Expect(got == ParseBool(a[0]), a[0],
                            std::string(got ? "true" : "false") +
                                (source->isPlaying() ? "" : " (not playing)") + ", volume " +
                                std::to_string(source->effectiveVolume()));
    });

MixingOutput& RequireMix(ScriptContext& ctx) {
  auto* mix = dynamic_cast<MixingOutput*>(&RequireModule(ctx).output());
  if (!mix) throw ScriptError("the mix is not measured: run audio-mix first");
  return *mix;
}

[[maybe_unused]] const bool kAudioMix =
    RegisterScriptCommand("audio-mix", {"audio-mix", 0, 0}, [](ScriptContext& ctx, const Args&) {
      AudioModule& m = RequireModule(ctx);
      auto* mix = dynamic_cast<MixingOutput*>(&m.output());
      if (!mix) {
        auto out = std::make_shared<MixingOutput>();
        out->SetRenderOnAdvance(true);
        mix = out.get();
        m.SetOutput(out);
      }
      mix->mixer().ResetStats();
      mix->mixer().ResetMeters();
    });

[[maybe_unused]] const bool kClipped = RegisterGlobalExpectation(
    "audio-clipped", {"expect audio-clipped N", 1, 1}, [](ScriptContext& ctx, const Args& a) {
      const Mixer::Stats& st = RequireMix(ctx).mixer().stats();
      ScriptContext::Expect(
          st.clipped == static_cast<uint64_t>(ParseInt(a[0])), a[0] + " clipped samples",
          std::to_string(st.clipped) + " clipped samples (peak " + std::to_string(st.peak) + ")");
    });

[[maybe_unused]] const bool kOverBed = RegisterGlobalExpectation(
    "audio-effects-over-bed", {"expect audio-effects-over-bed DB", 1, 1},
    [](ScriptContext& ctx, const Args& a) {
      const Mixer& mixer = RequireMix(ctx).mixer();
      const float effects = mixer.RmsWhileEffects(MixBus::Effects);
      const float bed =
          std::hypot(mixer.RmsWhileEffects(MixBus::Music), mixer.RmsWhileEffects(MixBus::Loops));
      const float db = bed > 0 ? 20 * std::log10(effects / bed) : (effects > 0 ? 999.f : -999.f);
      ScriptContext::Expect(effects > 0 && db >= ParseFloat(a[0]),
                            "effects at least " + a[0] + " dB over music and loops",
                            std::to_string(db) + " dB");
    });

}  // namespace

}  // namespace hv
