/*
 * Runs the asset build steps against the real sound, speech and drawing programs and checks the
 * files and messages that come out. Recipes become WAV files, SVG drawings become PNG files, and a
 * list of both becomes a JSON manifest. The fixture writes the inputs into its own folder, and the
 * tests measure the result with the media readers or by looking at raw bytes. Failing cases check
 * where the mistake is reported, and most also check that no output is left behind.
 */
#include "tools/assettool/build.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>
#include <string>

#include "tools/assettool/media.h"
#include "tools/assettool/process.h"

namespace hv::assets {
namespace {

namespace fs = std::filesystem;

// A scratch folder per test and the real programs the asset build runs.
class AssetBuild : public testing::Test {
 protected:
  // The random number and the test's name keep tests that run at the same time out of each other's
  // folders. The program paths are macros set by the build.
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("hv_asset_build_" + std::to_string(std::random_device{}()) + "_" +
            testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
    tools_.sox = HV_SOX_PROGRAM;
    tools_.espeak = HV_ESPEAK_PROGRAM;
    tools_.rsvg = HV_RSVG_PROGRAM;
  }
  void TearDown() override {
    // With an error code, remove_all reports failure instead of throwing, so a failed clean-up
    // does not fail the test.
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }

  // Replaces a file of the same name, which table tests rely on. The temporary stream closes at
  // the end of its statement, so the text is written out before a build step opens the file.
  fs::path Write(const std::string& name, const std::string& text) {
    const fs::path file = dir_ / name;
    std::ofstream(file, std::ios::binary) << text;
    return file;
  }

  // Builds a recipe that must succeed and measures the result. The output is out.wav each time, so
  // a test can read its bytes afterwards, but the next call overwrites it. The checks are EXPECT
  // because ASSERT needs a function returning void; on failure the caller gets a default WavInfo
  // and its own checks go on.
  WavInfo BuildWav(const std::string& recipe) {
    const fs::path out = dir_ / "out.wav";
    Diagnostics errors;
    EXPECT_TRUE(BuildSound(Write("sound.recipe", recipe), out, tools_, errors))
        << (errors.empty() ? "" : errors[0]);
    std::string error;
    const std::optional<WavInfo> info = ReadWav(out, error);
    EXPECT_TRUE(info) << error;
    return info.value_or(WavInfo{});
  }

  fs::path dir_;
  ToolPaths tools_;
};

TEST_F(AssetBuild, ATinyRecipeHasTheLengthAndFormatItAsksFor) {
  struct Case {
    const char* recipe;
    int rate;
    double seconds;
  };
  // Rows without a rate line expect 22050. The lengths add up: 0.5 + 0.25 = 0.75 for a sequence, 3
  // * 0.1 = 0.3 for a repeat, 0.1 * (1 + 1 + 2) = 0.4 for a melody whose rest counts as one beat,
  // and 0.2 + 0.3 = 0.5 with padding at the end.
  const Case cases[] = {
      {"tone sine A4 0.5\n", 22050, 0.5},
      {"rate 44100\ntone sine A4 0.5\nsilence 0.25\n", 44100, 0.75},
      {"repeat 3\n  tone triangle C5 0.1\nend\n", 22050, 0.3},
      // A mix lasts as long as its longest layer.
      {"mix\n  tone sine C4 0.2\n  tone sine E4 0.6\nend\n", 22050, 0.6},
      {"melody sine 0.1 C4 - E4*2\n", 22050, 0.4},
      {"tone sine A4 0.2 | pad 0 0.3\n", 22050, 0.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.recipe);
    const WavInfo info = BuildWav(c.recipe);
    EXPECT_EQ(info.channels, 1);
    EXPECT_EQ(info.bitsPerSample, 16);
    EXPECT_EQ(info.sampleRate, c.rate);
    // The tolerance of 2 ms is about 44 samples at 22050 Hz.
    EXPECT_NEAR(info.seconds, c.seconds, 0.002);
  }
}

TEST_F(AssetBuild, TheFinishedSoundPeaksAtItsLevelAndStartsAndEndsQuiet) {
  const WavInfo loud = BuildWav("tone square A4 0.3\n");
  // 10^(-1/20) is about 0.891 of full scale.
  EXPECT_NEAR(loud.peak, std::pow(10.0, -1.0 / 20), 0.01);  // the default level, -1 dB

  // The edge fades: the first and last samples of a full-scale square wave are near zero.
  std::ifstream in(dir_ / "out.wav", std::ios::binary);
  // The extra parentheses around the first iterator keep this from being parsed as a function
  // declaration.
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::string text(bytes.begin(), bytes.end());
  const std::size_t data = text.find("data");
  ASSERT_NE(data, std::string::npos);
  const std::size_t first = data + 8;  // after the chunk's id and size
  ASSERT_GT(bytes.size(), first + 2);
  // Joins two bytes, low byte first, into a signed sample. Without the unsigned casts a low byte
  // of 0x80 or more would be sign-extended and overwrite the high byte. Bytes 0x18 0xFC give
  // 0xFC18, which is -1000.
  const auto sampleAt = [&](std::size_t offset) {
    return static_cast<std::int16_t>(static_cast<unsigned char>(bytes[offset]) |
                                     (static_cast<unsigned char>(bytes[offset + 1]) << 8));
  };
  // Within 3% of silence; unfaded, they would sit at the full level of about 29000.
  EXPECT_LT(std::abs(sampleAt(first)), 1000);
  // The last two bytes of the file are taken as the last sample, which holds only while the data
  // chunk comes last.
  EXPECT_LT(std::abs(sampleAt(bytes.size() - 2)), 1000);
  // Away from the edges the wave is at its full level.
  EXPECT_GT(std::abs(sampleAt(first + 2 * 2000)), 20000);

  // The tone is turned down to a tenth, yet the peak must be 10^(-12/20), about 0.251. The level
  // line therefore decides the final loudness, whatever the effects did before.
  const WavInfo soft = BuildWav("level -12\ntone sine A4 0.3 | vol 0.1\n");
  EXPECT_NEAR(soft.peak, std::pow(10.0, -12.0 / 20), 0.01);
}

TEST_F(AssetBuild, TheSameRecipeMakesTheSameBytes) {
  // Noise and dither are random unless seeded: unseeded, every build would differ.
  const std::string recipe = "noise pink 0.2 | lowpass 2000\ntone sine A4 0.2 | vol 0.3\n";
  std::string runs[2];
  // Both runs write the same out.wav, so the bytes are copied before the second build replaces
  // them.
  for (std::string& bytes : runs) {
    BuildWav(recipe);
    std::ifstream in(dir_ / "out.wav", std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // 0.4 s of mono 16-bit sound at 22050 Hz is about 17640 bytes. This check keeps two empty reads
  // from passing as equal.
  EXPECT_GT(runs[0].size(), 8000u);
  // Comparing inside EXPECT_TRUE keeps a mismatch from printing two binary strings.
  EXPECT_TRUE(runs[0] == runs[1]);
}

TEST_F(AssetBuild, SpokenWordsAreTrimmedToTheWord) {
  const WavInfo info = BuildWav("say \"seven\"\n");
  EXPECT_GT(info.seconds, 0.2);
  // The speech engine alone pads the word to well over half a second more than this.
  EXPECT_LT(info.seconds, 0.9);
  // The loudness check rules out a file of the right length in which the word itself was cut away.
  EXPECT_GT(info.rms, 0.02);
}

TEST_F(AssetBuild, RecipeMistakesNameTheFileAndLineAndWriteNothing) {
  const fs::path recipe = Write("broken.recipe", "tone sine A4 0.2\n\ntone sine A4\n");
  const fs::path out = dir_ / "broken.wav";
  Diagnostics errors;
  EXPECT_FALSE(BuildSound(recipe, out, tools_, errors));
  ASSERT_EQ(errors.size(), 1u);
  // rfind with position 0 tests whether the message starts with this text.
  EXPECT_EQ(errors[0].rfind(recipe.string() + ":3: error: usage: tone", 0), 0u) << errors[0];
  EXPECT_FALSE(fs::exists(out));
}

TEST_F(AssetBuild, AFailingEffectIsBlamedOnItsLine) {
  // The argument passes the parser's character check, but the sound tool rejects it.
  const fs::path recipe =
      Write("effect.recipe", "# a comment\ntone sine A4 0.2\ntone sine A4 0.2 | lowpass banana\n");
  const fs::path out = dir_ / "effect.wav";
  Diagnostics errors;
  EXPECT_FALSE(BuildSound(recipe, out, tools_, errors));
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].rfind(recipe.string() + ":3: error: sox failed", 0), 0u) << errors[0];
  EXPECT_FALSE(fs::exists(out));
  // No scratch folder is left beside the output.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

TEST_F(AssetBuild, SoundFailuresThatAreNotALine) {
  struct Case {
    const char* label;
    const char* recipe;
    const char* message;
  };
  // These mistakes belong to the whole sound, so the message has no line number. In the second row
  // each part is within its limits, but (1 + 50) * 3 = 153 s is over the total of 120.
  const Case cases[] = {
      {"only silence", "silence 0.5\n", "only silence"},
      {"stretched too far", "tone sine A4 1 | pad 0 50 | repeat 3\n", "at most 120"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const fs::path recipe = Write("whole.recipe", c.recipe);
    Diagnostics errors;
    EXPECT_FALSE(BuildSound(recipe, dir_ / "whole.wav", tools_, errors));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].rfind(recipe.string() + ": error:", 0), 0u) << errors[0];
    EXPECT_NE(errors[0].find(c.message), std::string::npos) << errors[0];
  }
}

TEST_F(AssetBuild, AMissingProgramOrRecipeIsNamed) {
  Diagnostics errors;
  // Only the copy gets the wrong name, so tools_ still works for the second half of the test.
  ToolPaths noSox = tools_;
  noSox.sox = "hv-no-such-sox";
  EXPECT_FALSE(BuildSound(Write("a.recipe", "tone sine A4 0.2\n"), dir_ / "a.wav", noSox, errors));
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("cannot run hv-no-such-sox"), std::string::npos) << errors[0];

  // Emptied so that the count of one below belongs to the second failure alone.
  errors.clear();
  const fs::path missing = dir_ / "missing.recipe";
  EXPECT_FALSE(BuildSound(missing, dir_ / "b.wav", tools_, errors));
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], missing.string() + ": error: cannot read it");
}

TEST_F(AssetBuild, ADrawingBecomesAPngOfItsDeclaredSize) {
  // The root element follows an XML declaration and a comment, and one size has the px unit while
  // the other has none. Both forms must be read as plain pixels.
  const fs::path svg =
      Write("box.svg",
            "<?xml version=\"1.0\"?>\n<!-- a box -->\n"
            "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"40px\" "
            "height=\"24\"><rect width=\"40\" height=\"24\" fill=\"#0f0\"/></svg>\n");
  const fs::path png = dir_ / "box.png";
  Diagnostics errors;
  // The streamed text is evaluated only when the check fails, so at(0) is not called on the empty
  // list of a successful build.
  ASSERT_TRUE(BuildSprite(svg, png, tools_, errors)) << errors.at(0);
  const std::optional<PixelSize> size = ReadPngSize(png);
  ASSERT_TRUE(size);
  EXPECT_EQ(size->width, 40);
  EXPECT_EQ(size->height, 24);
}

TEST_F(AssetBuild, BadDrawingsFailNamingTheFile) {
  struct Case {
    const char* label;
    const char* svg;
    int line;  // 0: no line
    const char* message;
  };
  const Case cases[] = {
      {"broken XML",
       "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\">\n"
       "  <rect width=\"10\" height=\"10\"\n</svg>\n",
       3, "rsvg-convert could not draw it"},
      {"no size", "<svg xmlns=\"http://www.w3.org/2000/svg\"><rect/></svg>", 0,
       "needs width and height"},
      {"fractional size", "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10.5\" height=\"4\"/>",
       0, "whole, positive numbers"},
      {"not a drawing", "<html><body/></html>", 0, "not <svg>"},
      {"empty file", "", 0, "no <svg> root"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const fs::path svg = Write("bad.svg", c.svg);
    const fs::path png = dir_ / "bad.png";
    Diagnostics errors;
    EXPECT_FALSE(BuildSprite(svg, png, tools_, errors));
    ASSERT_EQ(errors.size(), 1u);
    // Gives "bad.svg:3" for the row with a line and plain "bad.svg" for those with 0, each after
    // the folder's path.
    const std::string where = svg.string() + (c.line ? ":" + std::to_string(c.line) : "");
    EXPECT_EQ(errors[0].rfind(where + ": error: ", 0), 0u) << errors[0];
    EXPECT_NE(errors[0].find(c.message), std::string::npos) << errors[0];
    EXPECT_FALSE(fs::exists(png));
  }
}

// Builds one sprite and one sound, adds copies that the list does not mention, then checks the
// manifest's content and which files survive.
TEST_F(AssetBuild, TheManifestListsSizesAndLengthsAndDropsStaleOutputs) {
  Diagnostics errors;
  const fs::path art = dir_ / "assets" / "art";
  const fs::path sounds = dir_ / "assets" / "sounds";
  fs::create_directories(art);
  fs::create_directories(sounds);
  ASSERT_TRUE(BuildSprite(Write("dot.svg",
                                "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"12\" "
                                "height=\"30\"><circle r=\"5\" cx=\"6\" cy=\"6\"/></svg>"),
                          art / "dot.png", tools_, errors));
  ASSERT_TRUE(BuildSound(Write("beep.recipe", "tone sine A4 0.375\n"), sounds / "beep.wav", tools_,
                         errors));
  // Outputs of sources that are gone, and a file that is no asset output.
  fs::copy_file(art / "dot.png", art / "old.png");
  // The stale sound lies in a subfolder, so the clean-up has to look below the top level.
  fs::create_directories(sounds / "gone");
  fs::copy_file(sounds / "beep.wav", sounds / "gone" / "old.wav");
  std::ofstream(sounds / "notes.txt") << "kept\n";
  // One entry per line as kind, name and path, separated by tabs. The empty line in between must
  // be skipped.
  const fs::path list =
      Write("list.txt", "sprite\tdot\t" + (art / "dot.png").string() + "\n\nsound\tbeep\t" +
                            (sounds / "beep.wav").string() + "\n");
  const fs::path manifest = dir_ / "assets" / "manifest.json";
  ASSERT_TRUE(WriteManifest(list, manifest, errors)) << errors.at(0);
  const nlohmann::json json = nlohmann::json::parse(std::ifstream(manifest));
  // File paths are stored relative to the manifest's own folder, although the list gave full
  // paths.
  EXPECT_EQ(json["sprites"]["dot"]["file"], "art/dot.png");
  EXPECT_EQ(json["sprites"]["dot"]["width"], 12);
  EXPECT_EQ(json["sprites"]["dot"]["height"], 30);
  EXPECT_EQ(json["sounds"]["beep"]["file"], "sounds/beep.wav");
  // 0.375 s at 22050 Hz is 8268.75 samples, which no file can hold exactly. The equality therefore
  // needs a rounded length in the manifest, not samples divided by rate.
  EXPECT_DOUBLE_EQ(json["sounds"]["beep"]["seconds"].get<double>(), 0.375);
  EXPECT_EQ(json["sounds"]["beep"]["sampleRate"], 22050);
  EXPECT_EQ(json["sprites"].size(), 1u);
  EXPECT_EQ(json["sounds"].size(), 1u);

  EXPECT_TRUE(fs::exists(art / "dot.png"));
  EXPECT_TRUE(fs::exists(sounds / "beep.wav"));
  EXPECT_FALSE(fs::exists(art / "old.png"));
  EXPECT_FALSE(fs::exists(sounds / "gone" / "old.wav"));
  // A file that is neither listed nor a kind of output the build makes must survive the clean-up.
  EXPECT_TRUE(fs::exists(sounds / "notes.txt"));
}

TEST_F(AssetBuild, ABadManifestListNamesTheLine) {
  struct Case {
    const char* label;
    std::string list;
    const char* message;
  };
  const std::string png = (dir_ / "none.png").string();
  const Case cases[] = {
      {"no tabs", "sprite dot none.png\n", "not KIND<TAB>NAME<TAB>PATH"},
      {"unknown kind", "\nmovie\tintro\tintro.mp4\n", "unknown kind 'movie'"},
      {"missing sprite", "\n\nsprite\tnone\t" + png + "\n", "is not a PNG"},
  };
  int line = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const fs::path list = Write("list.txt", c.list);
    const fs::path manifest = dir_ / "manifest.json";
    Diagnostics errors;
    EXPECT_FALSE(WriteManifest(list, manifest, errors));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].rfind(list.string() + ":" + std::to_string(line++) + ": error:", 0), 0u)
        << errors[0];
    EXPECT_NE(errors[0].find(c.message), std::string::npos) << errors[0];
    EXPECT_FALSE(fs::exists(manifest));
  }
}

TEST_F(AssetBuild, TheToolsCommandLine) {
  struct Case {
    std::vector<std::string> args;
    int exitCode;
    const char* message;
  };
  const std::string recipe = Write("ok.recipe", "tone sine A4 0.1\n").string();
  const std::string broken = Write("broken.recipe", "tone sine\n").string();
  // Exit code 2 stands for a wrong command line, 1 for a build that failed and 0 for success. The
  // empty message in the last row is found in any text, so that row checks only the exit code.
  const Case cases[] = {
      {{}, 2, "usage:"},
      {{"paint", "a", "b"}, 2, "unknown step 'paint'"},
      {{"sound", recipe, (dir_ / "x.wav").string(), "--volume", "3"}, 2, "unknown option"},
      {{"sound", recipe, (dir_ / "x.wav").string(), "--sox"}, 2, "needs a value"},
      {{"sound", broken, (dir_ / "y.wav").string()}, 1, "broken.recipe:1: error: usage: tone"},
      {{"sound", recipe, (dir_ / "z.wav").string(), "--sox", tools_.sox}, 0, ""},
  };
  for (const Case& c : cases) {
    // The program comes first in argv, followed by the row's arguments.
    std::vector<std::string> argv = {HV_ASSETTOOL};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    const ProcessResult result = RunProcess(argv, dir_);
    SCOPED_TRACE(result.errorOutput);
    EXPECT_EQ(result.exitCode, c.exitCode);
    EXPECT_NE(result.errorOutput.find(c.message), std::string::npos);
  }
  EXPECT_TRUE(fs::exists(dir_ / "z.wav"));
}

}  // namespace
}  // namespace hv::assets
