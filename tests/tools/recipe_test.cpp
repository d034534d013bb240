/*
 * Tests the recipe parser on text alone, without running a sound program. A table of faulty
 * recipes checks the line and wording of the first problem, and further tests check that parsing
 * goes on after a mistake without reporting follow-on errors. Valid recipes are compared with the
 * tree of nodes they should give, including settings, effects and source lines. The last test
 * covers the conversion of notes and numbers to hertz.
 */
#include "tools/assettool/recipe.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace hv::assets {
namespace {

// One row of the table below. The label becomes part of the test's name, so it must be unique and
// use only letters, digits or underscores.
struct BadRecipe {
  const char* label;
  const char* text;
  int line;             // where the first problem must be reported
  const char* message;  // a part of its message
};

class RecipeProblems : public testing::TestWithParam<BadRecipe> {};

TEST_P(RecipeProblems, ReportsTheLineAndTheMistake) {
  const BadRecipe& bad = GetParam();
  std::vector<RecipeProblem> problems;
  // The returned recipe is ignored, since only the problems matter here.
  ParseRecipe(bad.text, problems);
  ASSERT_FALSE(problems.empty()) << bad.text;
  // Only the first problem is compared, so a row may cause more than one. The order in which the
  // parser reports them therefore matters.
  EXPECT_EQ(problems[0].line, bad.line) << problems[0].message;
  EXPECT_NE(problems[0].message.find(bad.message), std::string::npos) << problems[0].message;
}

INSTANTIATE_TEST_SUITE_P(
    Table, RecipeProblems,
    testing::Values(
        BadRecipe{"UnknownCommand", "# c\ntone sine A4 1\nbeep 440 1\n", 3,
                  "unknown command 'beep'"},
        BadRecipe{"ToneMissingLength", "tone sine A4\n", 1, "usage: tone"},
        BadRecipe{"UnknownWave", "\n\ntone wobble A4 1\n", 3, "unknown wave 'wobble'"},
        BadRecipe{"BadNote", "tone sine H4 1\n", 1, "'H4' is not a frequency"},
        BadRecipe{"InaudibleFrequency", "tone sine 5 1\n", 1, "is not a frequency"},
        BadRecipe{"BadSweepEnd", "tone sine C4:Q9 1\n", 1, "is not a frequency"},
        BadRecipe{"ZeroLength", "tone sine A4 0\n", 1, "not a length in seconds"},
        BadRecipe{"TooLong", "silence 61\n", 1, "at most 60"},
        BadRecipe{"NoiseColour", "noise red 1\n", 1, "white, pink or brown"},
        BadRecipe{"UnknownEffect", "tone sine A4 1 | explode 3\n", 1, "unknown effect 'explode'"},
        BadRecipe{"EffectWritingFiles", "tone sine A4 1 | noiseprof x\n", 1, "unknown effect"},
        BadRecipe{"EmptyEffect", "tone sine A4 1 |\n", 1, "empty effect"},
        BadRecipe{"QuotedEffectArgument", "tone sine A4 1 | gain \"-3\"\n", 1, "bad argument"},
        BadRecipe{"EndlessRepeatEffect", "tone sine A4 1 | repeat -\n", 1,
                  "'repeat' needs one count"},
        BadRecipe{"HugeRepeatEffect", "tone sine A4 1 | repeat 100000\n", 1,
                  "'repeat' needs one count"},
        BadRecipe{"UnclosedBlock", "tone sine A4 1\nmix\n  tone sine C5 1\n", 2, "never closed"},
        BadRecipe{"StrayEnd", "tone sine A4 1\nend\n", 2, "'end' without an open block"},
        BadRecipe{"EmptyBlock", "concat\nend\n", 1, "this block is empty"},
        BadRecipe{"EffectsOnBlockOpening", "mix | reverb\n tone sine A4 1\nend\n", 1,
                  "after its 'end'"},
        BadRecipe{"RepeatCount", "repeat 0\n tone sine A4 1\nend\n", 1, "count from 1 to 64"},
        BadRecipe{"RateAfterSound", "tone sine A4 1\nrate 44100\n", 2, "before the first sound"},
        BadRecipe{"UnsupportedRate", "rate 8000\ntone sine A4 1\n", 1, "22050 or 44100"},
        BadRecipe{"LevelTooHigh", "level 3\ntone sine A4 1\n", 1, "from -30 to 0"},
        BadRecipe{"SayUnquoted", "say hello\n", 1, "usage: say"},
        BadRecipe{"SayOptionLookalike", "say \"-w out.wav\"\n", 1, "letters, digits"},
        BadRecipe{"SayMarkup", "say \"<speak>hi</speak>\"\n", 1, "letters, digits"},
        BadRecipe{"SayPitch", "say \"hi\" pitch 120\n", 1, "pitch is 0 to 99"},
        BadRecipe{"SayOptionWithoutValue", "say \"hi\" speed\n", 1, "needs a value"},
        BadRecipe{"SayUnknownOption", "say \"hi\" colour red\n", 1, "unknown option 'colour'"},
        BadRecipe{"UnterminatedQuote", "say \"hi\n", 1, "unterminated"},
        BadRecipe{"MelodyBadNote", "melody sine 0.2 C4 X9\n", 1, "'X9' is not a note"},
        BadRecipe{"MelodyBadBeats", "melody sine 0.2 C4*0\n", 1, "bad length in 'C4*0'"},
        BadRecipe{"MelodyTooLong", "melody sine 4 C4*16\n", 1, "longer than 60"},
        BadRecipe{"Silent", "# only a comment\n\n", 0, "makes no sound"}),
    [](const testing::TestParamInfo<BadRecipe>& info) { return info.param.label; });

TEST(RecipeProblemsTest, EveryMistakeIsReportedInOneGo) {
  std::vector<RecipeProblem> problems;
  ParseRecipe("tone sine A4\nsilence 1\nnoise red 1\nmix\n  tone sine C9:C4 1\nend\n", problems);
  ASSERT_EQ(problems.size(), 3u);
  EXPECT_EQ(problems[0].line, 1);
  EXPECT_EQ(problems[1].line, 3);
  EXPECT_EQ(problems[2].line, 5);  // C9 is above the highest octave a note may name
}

TEST(RecipeProblemsTest, ABlockEmptiedByItsOwnMistakesIsNotAlsoCalledEmpty) {
  std::vector<RecipeProblem> problems;
  ParseRecipe("mix\n  tone wobble A4 1\nend\n", problems);
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_EQ(problems[0].line, 2);
}

TEST(RecipeParse, BuildsTheTreeWithSettingsEffectsAndLines) {
  std::vector<RecipeProblem> problems;
  // The node lines checked below depend on the position of each string here, so adding or removing
  // a line shifts them.
  const Recipe recipe = ParseRecipe(
      "# settings first\n"
      "rate 44100\n"
      "level -3\n"
      "mix\n"
      "  tone sine C4:C5 0.5 | fade q 0.01 0.5 0.2\n"
      "  repeat 3\n"
      "    noise pink 0.1 # a comment after a line\n"
      "  end | lowpass 2000\n"
      "end | reverb 20\n"
      "say \"Hello there!\" voice en-gb pitch 40 speed 150\n"
      "melody triangle 0.25 C4 - E4*2\n",
      problems);
  ASSERT_TRUE(problems.empty()) << problems[0].message;
  EXPECT_EQ(recipe.sampleRate, 44100);
  EXPECT_DOUBLE_EQ(recipe.peakDb, -3.0);
  // The mix, the spoken text and the melody. The rate and level lines become fields of the recipe
  // and add no nodes.
  ASSERT_EQ(recipe.root.children.size(), 3u);

  const Node& mix = recipe.root.children[0];
  EXPECT_EQ(mix.kind, NodeKind::Mix);
  // A block keeps two lines: 4, where it opens, and 9, where its 'end' carries the effects. A
  // failing effect can then be blamed on the line where it was written.
  EXPECT_EQ(mix.line, 4);
  EXPECT_EQ(mix.effectsLine, 9);
  ASSERT_EQ(mix.effects.size(), 1u);
  EXPECT_EQ(mix.effects[0].name, "reverb");
  ASSERT_EQ(mix.children.size(), 2u);
  const Node& tone = mix.children[0];
  EXPECT_EQ(tone.kind, NodeKind::Tone);
  // Notes are stored as text in hertz with three decimals, and a sweep joins two of them with a
  // colon. C4 is nine semitones below A4: 440 * 2^(-9/12) = 261.626, and C5 is twice that.
  EXPECT_EQ(tone.frequency, "261.626:523.251");
  EXPECT_DOUBLE_EQ(tone.seconds, 0.5);
  ASSERT_EQ(tone.effects.size(), 1u);
  EXPECT_EQ(tone.effects[0].args, (std::vector<std::string>{"q", "0.01", "0.5", "0.2"}));
  const Node& repeat = mix.children[1];
  EXPECT_EQ(repeat.kind, NodeKind::Repeat);
  EXPECT_EQ(repeat.count, 3);
  ASSERT_EQ(repeat.children.size(), 1u);
  // The colour "pink" from the recipe is stored as the wave name "pinknoise".
  EXPECT_EQ(repeat.children[0].wave, "pinknoise");
  EXPECT_EQ(repeat.effects[0].name, "lowpass");

  const Node& say = recipe.root.children[1];
  EXPECT_EQ(say.kind, NodeKind::Say);
  EXPECT_EQ(say.text, "Hello there!");
  EXPECT_EQ(say.voice, "en-gb");
  EXPECT_EQ(say.pitch, 40);
  EXPECT_EQ(say.speed, 150);

  const Node& melody = recipe.root.children[2];
  // The length is asserted first because the lines below index into the list.
  ASSERT_EQ(melody.notes.size(), 3u);
  EXPECT_EQ(melody.notes[0].frequency, "261.626");
  EXPECT_TRUE(melody.notes[1].frequency.empty());  // a rest
  // "E4*2" lasts two beats.
  EXPECT_DOUBLE_EQ(melody.notes[2].beats, 2.0);
}

TEST(RecipeParse, ASharpInsideANoteIsNoComment) {
  std::vector<RecipeProblem> problems;
  // A '#' after a note letter is a sharp, while one at the start of a word opens a comment, even
  // without a space after it as in "#another".
  const Recipe recipe = ParseRecipe(
      "tone sine F#5 0.5 # a comment\n"
      "melody pluck 0.2 C#4 - Eb4*2 #another\n"
      "#a whole-line comment\n",
      problems);
  ASSERT_TRUE(problems.empty()) << problems[0].message;
  ASSERT_EQ(recipe.root.children.size(), 2u);
  // F#5 is nine semitones above A4: 440 * 2^(9/12) = 739.989.
  EXPECT_EQ(recipe.root.children[0].frequency, "739.989");
  ASSERT_EQ(recipe.root.children[1].notes.size(), 3u);
  EXPECT_EQ(recipe.root.children[1].notes[0].frequency, "277.183");
  // Flats work too: Eb4 is six semitones below A4, 440 / sqrt(2) = 311.127.
  EXPECT_EQ(recipe.root.children[1].notes[2].frequency, "311.127");
}

TEST(RecipeParse, SayUsesTheDefaultVoiceWhenNoneIsGiven) {
  std::vector<RecipeProblem> problems;
  const Recipe recipe = ParseRecipe("say \"7\"\n", problems);
  ASSERT_TRUE(problems.empty());
  // at() throws if the list is empty, so the test fails cleanly instead of reading past the end.
  const Node& say = recipe.root.children.at(0);
  EXPECT_EQ(say.voice, kDefaultVoice);
  EXPECT_EQ(say.pitch, kDefaultPitch);
  EXPECT_EQ(say.speed, kDefaultSpeed);
}

TEST(RecipeFrequency, NotesAndHertz) {
  struct Case {
    const char* token;
    double hz;  // negative: rejected
  };
  // 19.9 and 20001 lie just outside the accepted range of plain numbers. Note letters must be
  // capitals, and text left over after a note, as in "A4x", makes the whole token invalid.
  const Case cases[] = {
      {"A4", 440.0}, {"C4", 261.626}, {"A5", 880.0},  {"F#5", 739.989}, {"Bb3", 233.082},
      {"C0", -1},    {"B8", 7902.13}, {"440", 440.0}, {"19.9", -1},     {"20001", -1},
      {"H4", -1},    {"a4", -1},      {"", -1},       {"A4x", -1},
  };
  for (const Case& c : cases) {
    // A rejected token comes back as a negative number, so callers must check the sign before
    // using the result.
    const double hz = ParseFrequency(c.token);
    if (c.hz < 0)
      EXPECT_LT(hz, 0) << c.token;
    else
      EXPECT_NEAR(hz, c.hz, 0.01) << c.token;
  }
}

}  // namespace
}  // namespace hv::assets
