#pragma once

#include <string>
#include <vector>

namespace hv::assets {

/// The kinds of line that make sound: generators and the blocks that combine them.
enum class NodeKind { Tone, Noise, Silence, Say, Melody, Mix, Concat, Repeat };

/// One sound effect of the sound tool's chain, with its arguments.
struct Effect {
  std::string name;
  std::vector<std::string> args;
};

/// One note of a melody; an empty frequency is a rest.
struct Note {
  std::string frequency;
  double beats = 1.0;
};

/// A node of a recipe's tree: a generator, or a block over its children.
struct Node {
  NodeKind kind = NodeKind::Concat;
  int line = 0;             ///< Where it starts in the recipe.
  int effectsLine = 0;      ///< Where its effects were written (the `end` line for blocks).
  std::string wave;         ///< tone, melody: synth wave; noise: synth noise type.
  std::string frequency;    ///< tone: frequency in the synth's form ("440.000", "300:900").
  double seconds = 0.0;     ///< tone, noise, silence.
  std::string text;         ///< say
  std::string voice;        ///< say
  int pitch = 0;            ///< say: 0..99
  int speed = 0;            ///< say: words per minute
  double beat = 0.0;        ///< melody: seconds per beat
  std::vector<Note> notes;  ///< melody
  int count = 1;            ///< repeat
  std::vector<Node> children;
  std::vector<Effect> effects;
};

/// A parsed recipe: output settings and the sound tree (an implicit concat block).
struct Recipe {
  int sampleRate = 22050;
  double peakDb = -1.0;  ///< The finished sound is normalised so its peak sits here.
  Node root;
};

/// A problem found in a recipe; line 0 means the recipe as a whole.
struct RecipeProblem {
  int line = 0;
  std::string message;
};

/// The voice, pitch and speed that spoken words use unless a recipe says otherwise.
inline constexpr const char* kDefaultVoice = "en-us+f3";
inline constexpr int kDefaultPitch = 62;
inline constexpr int kDefaultSpeed = 135;

/// Parses recipe text. Every problem found is appended to problems (parsing goes on after
/// one, so a recipe's mistakes are all reported at once); the recipe is only usable when
/// problems stays empty.
Recipe ParseRecipe(const std::string& text, std::vector<RecipeProblem>& problems);

/// Turns a note name ("C4", "F#5", "Bb3") or a plain number of hertz into hertz.
/// Returns a negative value when the token is neither or out of the audible range.
double ParseFrequency(const std::string& token);

}  // namespace hv::assets
