#include "tools/assettool/render.h"

#include <algorithm>
#include <cstdio>

#include "tools/assettool/media.h"
#include "tools/assettool/process.h"

namespace hv::assets {
namespace {

namespace fs = std::filesystem;

constexpr double kMaxFinishedSeconds = 120.0;
// Seeds the sound tool's noise and dither the same way every run, so a build is reproducible.
constexpr const char* kRepeatable = "-R";

std::string Seconds(double value) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.4f", value);
  return buffer;
}

class Renderer {
 public:
  Renderer(const Recipe& recipe, const ToolPaths& tools, const fs::path& scratch)
      : recipe_(recipe), tools_(tools), scratch_(scratch) {}

  void Render(const fs::path& output) {
    const fs::path mixed = RenderNode(recipe_.root);
    // Short edge fades keep the first and last sample from clicking; the peak normalisation
    // gives every clip the same headroom and rules out clipping in the 16-bit file.
    std::vector<std::string> args = {tools_.sox,
                                     kRepeatable,
                                     mixed.string(),
                                     "-r",
                                     std::to_string(recipe_.sampleRate),
                                     "-c",
                                     "1",
                                     "-b",
                                     "16",
                                     "-e",
                                     "signed-integer",
                                     output.string(),
                                     "fade",
                                     "q",
                                     "0.004",
                                     "-0",
                                     "0.004",
                                     "gain",
                                     "-n",
                                     Seconds(recipe_.peakDb)};
    RunSox(args, 0);
    std::string error;
    const std::optional<WavInfo> info = ReadWav(output, error);
    if (!info) throw RenderError(0, "the finished sound is unreadable: " + error);
    if (info->peak < 0.01) throw RenderError(0, "the recipe makes only silence");
    // Effects such as pad, delay or a slow tempo can stretch a sound far past its lines.
    if (info->seconds > kMaxFinishedSeconds)
      throw RenderError(0, "the finished sound is " + Seconds(info->seconds) + " s long; at most " +
                               Seconds(kMaxFinishedSeconds) + " s");
  }

 private:
  fs::path NextFile() { return scratch_ / ("part" + std::to_string(counter_++) + ".wav"); }

  // Intermediate files are mono 32-bit float at the output rate.
  void AddFormat(std::vector<std::string>& args) const {
    args.insert(args.end(), {"-r", std::to_string(recipe_.sampleRate), "-c", "1", "-b", "32", "-e",
                             "floating-point"});
  }

  static void AddEffects(std::vector<std::string>& args, const std::vector<Effect>& effects) {
    for (const Effect& effect : effects) {
      args.push_back(effect.name);
      args.insert(args.end(), effect.args.begin(), effect.args.end());
    }
  }

  void RunSox(const std::vector<std::string>& args, int line) {
    const ProcessResult result = RunProcess(args, scratch_);
    if (result.exitCode != 0)
      throw RenderError(line, "sox failed:\n" + ShortenToolOutput(result.errorOutput));
    // Clipping inside the chain is a recipe mistake: the samples are already damaged by then.
    if (result.errorOutput.find("clipped") != std::string::npos)
      throw RenderError(line, "sox clipped samples (lower the level before this effect):\n" +
                                  ShortenToolOutput(result.errorOutput));
  }

  // A synthesised piece: the synth runs 6 dB under full scale so that later effects have room.
  fs::path Synth(double seconds, const std::string& wave, const std::string& frequency,
                 const std::vector<std::string>& shaping, const std::vector<Effect>& effects,
                 int line) {
    const fs::path out = NextFile();
    std::vector<std::string> args = {tools_.sox, kRepeatable, "-n"};
    AddFormat(args);
    args.insert(args.end(), {out.string(), "synth", Seconds(seconds), wave});
    if (!frequency.empty()) args.push_back(frequency);
    args.insert(args.end(), {"gain", "-6"});
    args.insert(args.end(), shaping.begin(), shaping.end());
    AddEffects(args, effects);
    RunSox(args, line);
    return out;
  }

  fs::path Quiet(double seconds, const std::vector<Effect>& effects, int line) {
    const fs::path out = NextFile();
    std::vector<std::string> args = {tools_.sox, kRepeatable, "-n"};
    AddFormat(args);
    args.insert(args.end(), {out.string(), "trim", "0", Seconds(seconds)});
    AddEffects(args, effects);
    RunSox(args, line);
    return out;
  }

  fs::path Combine(const std::vector<fs::path>& inputs, bool mix,
                   const std::vector<std::string>& extra, const std::vector<Effect>& effects,
                   int line) {
    const fs::path out = NextFile();
    std::vector<std::string> args = {tools_.sox, kRepeatable};
    // Mixing scales every input by 1/n, so layers keep their relative levels and cannot clip.
    if (mix && inputs.size() > 1) args.push_back("-m");
    for (const fs::path& input : inputs) args.push_back(input.string());
    AddFormat(args);
    args.push_back(out.string());
    args.insert(args.end(), extra.begin(), extra.end());
    AddEffects(args, effects);
    RunSox(args, line);
    return out;
  }

  fs::path Say(const Node& node) {
    const fs::path raw = NextFile();
    const ProcessResult spoken =
        RunProcess({tools_.espeak, "-v", node.voice, "-p", std::to_string(node.pitch), "-s",
                    std::to_string(node.speed), "-w", raw.string(), node.text},
                   scratch_);
    if (spoken.exitCode != 0)
      throw RenderError(node.line, "espeak-ng failed:\n" + ShortenToolOutput(spoken.errorOutput));
    // The speech engine pads words with silence; trim both ends so a tap is answered at once.
    const std::vector<std::string> trim = {"silence", "1", "0.005", "0.3%", "reverse",
                                           "silence", "1", "0.005", "0.3%", "reverse"};
    return Combine({raw}, false, trim, node.effects, node.effectsLine);
  }

  fs::path Melody(const Node& node) {
    std::vector<fs::path> notes;
    for (const Note& note : node.notes) {
      const double length = note.beats * node.beat;
      if (note.frequency.empty()) {
        notes.push_back(Quiet(length, {}, node.line));
        continue;
      }
      // Each note swells in quickly and dies away over most of its length, like a struck key.
      const double attack = std::min(0.012, length / 4);
      notes.push_back(Synth(length, node.wave, note.frequency,
                            {"fade", "h", Seconds(attack), Seconds(length), Seconds(length * 0.7)},
                            {}, node.line));
    }
    return Combine(notes, false, {}, node.effects, node.effectsLine);
  }

  fs::path RenderNode(const Node& node) {
    switch (node.kind) {
      case NodeKind::Tone:
        return Synth(node.seconds, node.wave, node.frequency, {}, node.effects, node.effectsLine);
      case NodeKind::Noise:
        return Synth(node.seconds, node.wave, "", {}, node.effects, node.effectsLine);
      case NodeKind::Silence:
        return Quiet(node.seconds, node.effects, node.effectsLine);
      case NodeKind::Say:
        return Say(node);
      case NodeKind::Melody:
        return Melody(node);
      case NodeKind::Mix:
      case NodeKind::Concat:
      case NodeKind::Repeat: {
        std::vector<fs::path> parts;
        for (const Node& child : node.children) parts.push_back(RenderNode(child));
        std::vector<std::string> extra;
        if (node.kind == NodeKind::Repeat && node.count > 1)
          extra = {"repeat", std::to_string(node.count - 1)};
        return Combine(parts, node.kind == NodeKind::Mix, extra, node.effects, node.effectsLine);
      }
    }
    throw RenderError(node.line, "unknown node");
  }

  const Recipe& recipe_;
  const ToolPaths& tools_;
  fs::path scratch_;
  int counter_ = 0;
};

}  // namespace

void RenderRecipe(const Recipe& recipe, const ToolPaths& tools,
                  const std::filesystem::path& scratchDir, const std::filesystem::path& output) {
  Renderer(recipe, tools, scratchDir).Render(output);
}

}  // namespace hv::assets
