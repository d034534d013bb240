/*
 * Turns the text of a sound recipe into a tree of nodes, checking names, counts and ranges on the
 * way. Each line is split into tokens, its effects are parsed, and its first word decides whether
 * it is a setting, opens or closes a block, or makes a sound. Open blocks sit on a stack whose
 * bottom is the root, and a finished node is appended to the block on top. A mistake is recorded
 * with its line and parsing goes on, so one run can report several. The returned tree is meant for
 * use when the problem list is empty.
 */
#include "tools/assettool/recipe.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <regex>
#include <set>
#include <sstream>

namespace hv::assets {
namespace {

// Limits a single tone, noise or silence line and the total of one melody. The error texts spell
// out the 60, so they have to change along with it.
constexpr double kMaxSeconds = 60.0;

// Effects a recipe may use. Anything that writes files (noiseprof, spectrogram, newfile) or
// changes the channel layout is left out on purpose.
const std::set<std::string>& AllowedEffects() {
  static const std::set<std::string> effects = {
      "allpass", "band",      "bandpass", "bandreject", "bass",    "bend",     "chorus",
      "compand", "contrast",  "dcshift",  "delay",      "echo",    "echos",    "equalizer",
      "fade",    "flanger",   "gain",     "highpass",   "hilbert", "loudness", "lowpass",
      "norm",    "overdrive", "pad",      "phaser",     "pitch",   "repeat",   "reverb",
      "reverse", "silence",   "sinc",     "speed",      "tempo",   "treble",   "tremolo",
      "trim",    "vol"};
  return effects;
}

// Waves that both tone and melody accept. The error text for tone lists them by hand, so a new
// wave belongs there too.
const std::set<std::string>& ToneWaves() {
  static const std::set<std::string> waves = {"sine",      "square", "triangle", "sawtooth",
                                              "trapezium", "exp",    "pluck"};
  return waves;
}

// The flag keeps "tone" in quotes apart from the bare word: a command must be unquoted, while the
// text of say must be quoted.
struct Token {
  std::string text;
  bool quoted = false;
};

// Splits one line into '|'-separated segments of tokens. A '#' that starts a word (outside
// quotes) starts a comment; inside a word it is a sharp, as in F#5.
std::vector<std::vector<Token>> Tokenize(const std::string& line, std::string& error) {
  // There is at least one segment, so a blank line gives a single empty one. The line: tone sine
  // F#5 1 | fade 0.1 # soft, gives the segments (tone, sine, F#5, 1) and (fade, 0.1).
  std::vector<std::vector<Token>> segments(1);
  std::size_t i = 0;
  while (i < line.size()) {
    const char c = line[i];
    // Reached at the start of a word; a '#' inside a word is consumed by the word loop below.
    if (c == '#') break;
    if (c == ' ' || c == '\t' || c == '\r') {
      ++i;
    } else if (c == '|') {
      segments.emplace_back();
      ++i;
    } else if (c == '"') {
      // Everything up to the next quote is taken as it stands, including '|' and '#'. There is no
      // escape for a quote inside the text.
      const std::size_t end = line.find('"', i + 1);
      if (end == std::string::npos) {
        error = "unterminated quoted text";
        return {};
      }
      segments.back().push_back({line.substr(i + 1, end - i - 1), true});
      i = end + 1;
    } else {
      std::size_t end = i;
      while (end < line.size() && line[end] != ' ' && line[end] != '\t' && line[end] != '\r' &&
             line[end] != '|' && line[end] != '"')
        ++end;
      segments.back().push_back({line.substr(i, end - i), false});
      i = end;
    }
  }
  return segments;
}

std::optional<double> Number(const std::string& token) {
  // The pattern is stricter than strtod, which would also take "inf", "nan", "0x10" and "1e5".
  // "5." and ".5" are accepted.
  static const std::regex number("[-+]?([0-9]+\\.?[0-9]*|\\.[0-9]+)");
  if (!std::regex_match(token, number)) return std::nullopt;
  return std::strtod(token.c_str(), nullptr);
}

std::optional<int> Integer(const std::string& token) {
  // Six digits at most keep atoi within int; a longer number is refused instead of overflowing.
  static const std::regex integer("[-+]?[0-9]{1,6}");
  if (!std::regex_match(token, integer)) return std::nullopt;
  return std::atoi(token.c_str());
}

// Callers pass values that ParseFrequency accepted, at most 20000, so the text fits the buffer
// easily. C4 becomes "261.626".
std::string FormatHz(double hz) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.3f", hz);
  return buffer;
}

// The synth's form of a tone's frequency: one value or a sweep "a:b" (linear) / "a/b"
// (exponential), each a note name or hertz.
std::optional<std::string> SweepFrequency(const std::string& token) {
  // Splits at the first separator. A second one stays in the right half, which then fails as a
  // frequency, so "C4:C5:C6" is refused.
  const std::size_t split = token.find_first_of(":/");
  if (split == std::string::npos) {
    const double hz = ParseFrequency(token);
    if (hz < 0) return std::nullopt;
    return FormatHz(hz);
  }
  const double from = ParseFrequency(token.substr(0, split));
  const double to = ParseFrequency(token.substr(split + 1));
  if (from < 0 || to < 0) return std::nullopt;
  // The separator is carried over, since it selects the kind of sweep: "C4/C5" becomes
  // "261.626/523.251".
  return FormatHz(from) + token[split] + FormatHz(to);
}

// Holds the state of one parse, so each text needs a new Parser. The bottom of stack_ is the root
// and has no entry in problemsAtOpen_, which is therefore one shorter than stack_ while lines are
// being read.
class Parser {
 public:
  explicit Parser(std::vector<RecipeProblem>& problems) : problems_(problems) {}

  Recipe Parse(const std::string& text) {
    Recipe recipe;
    recipe.root.kind = NodeKind::Concat;
    recipe.root.line = 1;
    stack_.push_back(std::move(recipe.root));
    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
      ++number;
      ParseLine(line, number, recipe);
    }
    // Closes forgotten blocks from the inside out, so that the root is the last one left. The
    // problem is recorded before CloseBlock, which then sees that the count has grown and does not
    // also call the block empty.
    while (stack_.size() > 1) {
      Problem(stack_.back().line, "this block is never closed with 'end'");
      CloseBlock(stack_.back().line, {});
    }
    recipe.root = std::move(stack_.back());
    if (recipe.root.children.empty() && problems_.empty())
      Problem(0, "the recipe makes no sound (it has no tone, noise, say or melody line)");
    return recipe;
  }

 private:
  void Problem(int line, std::string message) { problems_.push_back({line, std::move(message)}); }

  // Handles one line from the general to the particular: tokens, then effects, then the command. A
  // line with an error is dropped at the first check it fails.
  void ParseLine(const std::string& line, int number, Recipe& recipe) {
    std::string error;
    std::vector<std::vector<Token>> segments = Tokenize(line, error);
    if (!error.empty()) return Problem(number, error);
    if (segments.size() == 1 && segments[0].empty()) return;  // blank or comment
    if (segments[0].empty()) return Problem(number, "a line cannot start with '|'");
    const std::vector<Token>& words = segments[0];
    std::vector<Effect> effects;
    // Segment 0 is the command and each later one an effect, kept in written order. A trailing '|'
    // leaves an empty segment, which ParseEffect refuses.
    for (std::size_t i = 1; i < segments.size(); ++i) {
      std::optional<Effect> effect = ParseEffect(segments[i], number);
      if (!effect) return;
      effects.push_back(std::move(*effect));
    }
    const std::string& command = words[0].text;
    if (words[0].quoted) return Problem(number, "a line must start with a command");

    if (command == "rate" || command == "level") {
      if (!effects.empty()) return Problem(number, "'" + command + "' takes no effects");
      // Settings apply to the whole recipe, so they must stand before the first block or accepted
      // sound line.
      if (seenSound_)
        return Problem(number, "'" + command + "' must come before the first sound line");
      return ParseSetting(words, number, recipe);
    }
    if (command == "mix" || command == "concat" || command == "repeat") {
      if (!effects.empty())
        return Problem(number, "put a block's effects after its 'end' ('end | ...')");
      return OpenBlock(words, number);
    }
    if (command == "end") {
      if (words.size() != 1) return Problem(number, "'end' takes no arguments");
      // Keeps the root on the stack; CloseBlock relies on a parent being left after its pop.
      if (stack_.size() == 1) return Problem(number, "'end' without an open block");
      return CloseBlock(number, std::move(effects));
    }
    // Any word not handled above is treated as a generator, and ParseGenerator reports the unknown
    // ones.
    std::optional<Node> node = ParseGenerator(words, number);
    if (!node) return;
    node->effects = std::move(effects);
    // Effects are written on the same line as a generator, so both line numbers agree. For a block
    // they can differ.
    node->effectsLine = number;
    seenSound_ = true;
    stack_.back().children.push_back(std::move(*node));
  }

  // Called for rate and level alone. If a setting is repeated, the last valid value stands.
  void ParseSetting(const std::vector<Token>& words, int number, Recipe& recipe) {
    if (words.size() != 2) return Problem(number, "'" + words[0].text + "' takes one value");
    if (words[0].text == "rate") {
      const std::optional<int> rate = Integer(words[1].text);
      if (!rate || (*rate != 22050 && *rate != 44100))
        return Problem(number, "rate must be 22050 or 44100");
      recipe.sampleRate = *rate;
    } else {
      const std::optional<double> level = Number(words[1].text);
      if (!level || *level < -30.0 || *level > 0.0)
        return Problem(number, "level is a peak in dB from -30 to 0");
      recipe.peakDb = *level;
    }
  }

  // The block is pushed even when its header is wrong, so that its lines and its 'end' still pair
  // up and cause no follow-up errors.
  void OpenBlock(const std::vector<Token>& words, int number) {
    Node block;
    block.line = number;
    if (words[0].text == "repeat") {
      block.kind = NodeKind::Repeat;
      const std::optional<int> count = words.size() == 2 ? Integer(words[1].text) : std::nullopt;
      if (!count || *count < 1 || *count > 64)
        Problem(number, "'repeat' needs a count from 1 to 64");
      else
        block.count = *count;
    } else {
      block.kind = words[0].text == "mix" ? NodeKind::Mix : NodeKind::Concat;
      if (words.size() != 1) Problem(number, "'" + words[0].text + "' takes no arguments");
    }
    seenSound_ = true;
    stack_.push_back(std::move(block));
    // Taken after the header's own problem, if any, so that CloseBlock compares against problems
    // from inside the block.
    problemsAtOpen_.push_back(problems_.size());
  }

  // Moves the top block into its parent. The caller must make sure that a block besides the root
  // is open.
  void CloseBlock(int number, std::vector<Effect> effects) {
    Node block = std::move(stack_.back());
    stack_.pop_back();
    const std::size_t problemsBefore = problemsAtOpen_.back();
    problemsAtOpen_.pop_back();
    // A block whose lines were all wrong is empty only because of them: say nothing more.
    if (block.children.empty() && problems_.size() == problemsBefore)
      Problem(block.line, "this block is empty");
    block.effects = std::move(effects);
    // This is the line of 'end', where a block's effects are written, while block.line stays at
    // the opening line. A block that was never closed gets its opening line for both.
    block.effectsLine = number;
    stack_.back().children.push_back(std::move(block));
  }

  // Checks the effect's name and the characters of its arguments. Apart from the count of repeat,
  // what the arguments mean is not checked here.
  std::optional<Effect> ParseEffect(const std::vector<Token>& words, int number) {
    // Plain words, numbers and the punctuation of effect arguments ("0.1,300,0.2", "-3", "3k").
    static const std::regex argument("[A-Za-z0-9.,:%+-]{1,32}");
    if (words.empty()) {
      Problem(number, "an empty effect after '|'");
      return std::nullopt;
    }
    // For "fade 0.1" the name is "fade" and args holds "0.1".
    Effect effect;
    effect.name = words[0].text;
    if (words[0].quoted || AllowedEffects().count(effect.name) == 0) {
      Problem(number, "unknown effect '" + effect.name + "'");
      return std::nullopt;
    }
    for (std::size_t i = 1; i < words.size(); ++i) {
      if (words[i].quoted || !std::regex_match(words[i].text, argument)) {
        Problem(number, "bad argument '" + words[i].text + "' for effect '" + effect.name + "'");
        return std::nullopt;
      }
      effect.args.push_back(words[i].text);
    }
    // The effect's own repeat would otherwise accept '-' (forever) or huge counts.
    if (effect.name == "repeat") {
      const std::optional<int> count =
          effect.args.size() == 1 ? Integer(effect.args[0]) : std::nullopt;
      if (!count || *count < 1 || *count > 64) {
        Problem(number, "effect 'repeat' needs one count from 1 to 64");
        return std::nullopt;
      }
    }
    return effect;
  }

  // Zero is refused as well as negative lengths, and exactly 60 is allowed.
  std::optional<double> Seconds(const Token& token, int number) {
    const std::optional<double> value = Number(token.text);
    if (!value || *value <= 0.0 || *value > kMaxSeconds) {
      Problem(number, "'" + token.text + "' is not a length in seconds (more than 0, at most 60)");
      return std::nullopt;
    }
    return value;
  }

  // Builds the node for a line that makes sound or silence, or reports one problem and returns
  // empty. The caller adds the effects, which are already parsed by then.
  std::optional<Node> ParseGenerator(const std::vector<Token>& words, int number) {
    Node node;
    node.line = number;
    const std::string& command = words[0].text;
    // The count includes the command word, so "silence 2" has an arity of 2.
    auto arity = [&](std::size_t count, const char* usage) {
      if (words.size() == count) return true;
      Problem(number, std::string("usage: ") + usage);
      return false;
    };
    if (command == "tone") {
      if (!arity(4, "tone WAVE FREQUENCY SECONDS")) return std::nullopt;
      node.kind = NodeKind::Tone;
      node.wave = words[1].text;
      if (ToneWaves().count(node.wave) == 0) {
        Problem(number, "unknown wave '" + node.wave +
                            "' (sine, square, triangle, sawtooth, trapezium, exp or pluck)");
        return std::nullopt;
      }
      const std::optional<std::string> frequency = SweepFrequency(words[2].text);
      if (!frequency) {
        Problem(number, "'" + words[2].text + "' is not a frequency (a note such as C4, hertz, " +
                            "or a sweep FROM:TO or FROM/TO)");
        return std::nullopt;
      }
      // Stored as formatted text, not as a number, because it may be a sweep of two values.
      node.frequency = *frequency;
      const std::optional<double> seconds = Seconds(words[3], number);
      if (!seconds) return std::nullopt;
      node.seconds = *seconds;
      return node;
    }
    if (command == "noise") {
      if (!arity(3, "noise white|pink|brown SECONDS")) return std::nullopt;
      node.kind = NodeKind::Noise;
      const std::string& colour = words[1].text;
      if (colour != "white" && colour != "pink" && colour != "brown") {
        Problem(number, "noise is white, pink or brown, not '" + colour + "'");
        return std::nullopt;
      }
      // The colour and the suffix together name the wave: "pink" becomes "pinknoise".
      node.wave = colour + "noise";
      const std::optional<double> seconds = Seconds(words[2], number);
      if (!seconds) return std::nullopt;
      node.seconds = *seconds;
      return node;
    }
    if (command == "silence") {
      if (!arity(2, "silence SECONDS")) return std::nullopt;
      node.kind = NodeKind::Silence;
      const std::optional<double> seconds = Seconds(words[1], number);
      if (!seconds) return std::nullopt;
      node.seconds = *seconds;
      return node;
    }
    if (command == "say") return ParseSay(words, number);
    if (command == "melody") return ParseMelody(words, number);
    Problem(number, "unknown command '" + command + "'");
    return std::nullopt;
  }

  // Takes the quoted text, then options as pairs of name and value in any order. If an option is
  // repeated, the last one counts.
  std::optional<Node> ParseSay(const std::vector<Token>& words, int number) {
    // Words and light punctuation only: the text reaches the speech tool as one argument and
    // must not look like an option or carry its markup.
    static const std::regex text("[A-Za-z0-9][A-Za-z0-9 .,!?']{0,79}");
    // A lower-case name of up to 16 characters, with an optional part after '+': "en-us+f3" fits.
    static const std::regex voice("[a-z][a-z0-9-]{0,15}(\\+[a-z0-9]{1,12})?");
    Node node;
    node.kind = NodeKind::Say;
    node.line = number;
    // The defaults are set first, so options left out keep them.
    node.voice = kDefaultVoice;
    node.pitch = kDefaultPitch;
    node.speed = kDefaultSpeed;
    if (words.size() < 2 || !words[1].quoted) {
      Problem(number, "usage: say \"TEXT\" [voice NAME] [pitch 0-99] [speed 80-400]");
      return std::nullopt;
    }
    node.text = words[1].text;
    if (!std::regex_match(node.text, text)) {
      Problem(number, "say: the text must be letters, digits, spaces and . , ! ? ' " +
                          std::string("(and start with a letter or digit)"));
      return std::nullopt;
    }
    // Each step takes a name and its value: in say "Go" pitch 40, the name is word 2 and the value
    // word 3. A name at the end of the line without a value is reported.
    for (std::size_t i = 2; i < words.size(); i += 2) {
      if (i + 1 >= words.size()) {
        Problem(number, "say: '" + words[i].text + "' needs a value");
        return std::nullopt;
      }
      const std::string& key = words[i].text;
      const std::string& value = words[i + 1].text;
      if (key == "voice") {
        if (!std::regex_match(value, voice)) {
          Problem(number, "say: bad voice name '" + value + "'");
          return std::nullopt;
        }
        node.voice = value;
      } else if (key == "pitch" || key == "speed") {
        // One branch serves both options, and the flag picks the range, the message and the field
        // to set.
        const std::optional<int> v = Integer(value);
        const bool pitch = key == "pitch";
        if (!v || (pitch && (*v < 0 || *v > 99)) || (!pitch && (*v < 80 || *v > 400))) {
          Problem(number,
                  pitch ? "say: pitch is 0 to 99" : "say: speed is 80 to 400 words a minute");
          return std::nullopt;
        }
        (pitch ? node.pitch : node.speed) = *v;
      } else {
        Problem(number, "say: unknown option '" + key + "' (voice, pitch or speed)");
        return std::nullopt;
      }
    }
    return node;
  }

  // Reads the wave, the length of one beat and then the notes. A single bad note rejects the whole
  // line.
  std::optional<Node> ParseMelody(const std::vector<Token>& words, int number) {
    Node node;
    node.kind = NodeKind::Melody;
    node.line = number;
    if (words.size() < 4) {
      Problem(number,
              "usage: melody WAVE BEAT_SECONDS NOTE... (a note is C4, C4*2 or - for a rest)");
      return std::nullopt;
    }
    node.wave = words[1].text;
    if (ToneWaves().count(node.wave) == 0) {
      Problem(number, "unknown wave '" + node.wave + "'");
      return std::nullopt;
    }
    const std::optional<double> beat = Number(words[2].text);
    if (!beat || *beat <= 0.0 || *beat > 4.0) {
      Problem(number, "melody: the beat is a length in seconds (more than 0, at most 4)");
      return std::nullopt;
    }
    node.beat = *beat;
    // Adds up the seconds of all notes and rests, so the limit covers the melody as a whole and
    // not each note.
    double total = 0.0;
    for (std::size_t i = 3; i < words.size(); ++i) {
      const std::string& token = words[i].text;
      const std::size_t star = token.find('*');
      Note note;
      // Without a star, find returns npos and substr yields the whole token. "C4*2" splits into
      // "C4" and 2 beats; a plain "C4" keeps the default number of beats in Note.
      const std::string pitch = token.substr(0, star);
      if (star != std::string::npos) {
        const std::optional<double> beats = Number(token.substr(star + 1));
        if (!beats || *beats <= 0.0 || *beats > 16.0) {
          Problem(number, "melody: bad length in '" + token + "' (NOTE*BEATS, BEATS up to 16)");
          return std::nullopt;
        }
        note.beats = *beats;
      }
      // A rest keeps the frequency that Note starts with, but its beats still count towards the
      // total. Besides note names, plain hertz values pass here, since ParseFrequency takes both.
      if (pitch != "-") {
        const double hz = ParseFrequency(pitch);
        if (hz < 0) {
          Problem(number, "melody: '" + pitch + "' is not a note");
          return std::nullopt;
        }
        note.frequency = FormatHz(hz);
      }
      // With a beat of 0.25 seconds, "C4*2" adds 2 * 0.25 = 0.5 seconds.
      total += note.beats * node.beat;
      node.notes.push_back(note);
    }
    if (total > kMaxSeconds) {
      Problem(number, "melody: longer than 60 seconds");
      return std::nullopt;
    }
    return node;
  }

  // The caller's list, held by reference; it has to outlive the parser.
  std::vector<RecipeProblem>& problems_;
  // The open blocks, innermost last. Nodes are held by value and move into their parent when
  // closed.
  std::vector<Node> stack_;
  std::vector<std::size_t> problemsAtOpen_;  // problems_.size() when each open block began
  // Set by the first block or accepted generator line; from then on rate and level are refused.
  bool seenSound_ = false;
};

}  // namespace

// Takes a note name or plain hertz. Anything else, and any result outside 20 to 20000 Hz, gives
// -1, so callers test for a negative value.
double ParseFrequency(const std::string& token) {
  static const std::regex note("([A-G])([#b]?)([0-8])");
  std::smatch match;
  double hz = -1.0;
  if (std::regex_match(token, match, note)) {
    // Indexed by letter from A. Octaves begin at C, so A and B have the largest offsets.
    static constexpr int kSemitone[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    // Octave 4 starts at 12 * (4 + 1) = 60, so A4 is 60 + 9 = 69, the 440 Hz reference below. F#5
    // is 72 + 5 + 1 = 78, or about 739.989 Hz. A flat may cross the octave: Cb4 is 59, the same as
    // B3.
    int midi = 12 * (match[3].str()[0] - '0' + 1) + kSemitone[match[1].str()[0] - 'A'];
    if (match[2] == "#") ++midi;
    if (match[2] == "b") --midi;
    hz = 440.0 * std::pow(2.0, (midi - 69) / 12.0);
  } else if (const std::optional<double> value = Number(token)) {
    hz = *value;
  }
  // The range applies to notes too: C0, at about 16.35 Hz, is refused, and E0, at about 20.6 Hz,
  // is the lowest natural note accepted.
  return hz >= 20.0 && hz <= 20000.0 ? hz : -1.0;
}

// Uses a fresh Parser for each call. Problems are appended, so the caller should pass an empty
// list if it takes an empty one as success.
Recipe ParseRecipe(const std::string& text, std::vector<RecipeProblem>& problems) {
  return Parser(problems).Parse(text);
}

}  // namespace hv::assets
