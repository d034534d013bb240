/*
 * Checks that the engine's asset catalogue finds what the asset build produced, and that the
 * game's own sounds meet its audio rules. The fixture points the shared catalogue at a small
 * source and built tree, or at the game's real one, and asks for assets by name. The last test
 * skips the catalogue and reads the real manifest and WAV files directly. The tests on the real
 * tree need the game's asset build to have run first.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <set>
#include <string>

#include "engine/core/Assets.h"
#include "tools/assettool/build.h"
#include "tools/assettool/media.h"

namespace hv {
namespace {

namespace fs = std::filesystem;

// A source folder and a built folder made by the asset build steps, handed to the catalogue;
// the catalogue's own folders are put back afterwards.
class AssetCatalogue : public testing::Test {
 protected:
  // Assets::Get() is shared by the whole process, so its folders are noted before a test changes
  // them.
  void SetUp() override {
    savedSource_ = Assets::Get().sourceDir();
    savedBuilt_ = Assets::Get().builtDir();
    root_ = fs::temp_directory_path() /
            ("hv_asset_catalogue_" + std::to_string(std::random_device{}()));
    tools_.sox = HV_SOX_PROGRAM;
    tools_.espeak = HV_ESPEAK_PROGRAM;
    tools_.rsvg = HV_RSVG_PROGRAM;
    // Write does not create folders, and the build steps put their outputs here, so the tree must
    // exist first.
    for (const char* dir : {"src/art/ui", "src/sounds/fx", "built/art/ui", "built/sounds/fx"})
      fs::create_directories(root_ / dir);
  }
  void TearDown() override {
    // Done before the removal, so the catalogue no longer points at the scratch tree when it
    // disappears.
    Assets::Get().SetFolders(savedSource_, savedBuilt_);
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }

  // The name is relative to root_, and its folder must already exist.
  fs::path Write(const std::string& name, const std::string& text) {
    std::ofstream(root_ / name, std::ios::binary) << text;
    return root_ / name;
  }

  fs::path root_;
  assets::ToolPaths tools_;
  fs::path savedSource_;
  fs::path savedBuilt_;
};

TEST_F(AssetCatalogue, ReadsSizesAndLengthsOfWhatTheBuildMade) {
  assets::Diagnostics errors;
  const fs::path svg = Write("src/art/ui/knob.svg",
                             "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"90\" "
                             "height=\"50\"><rect width=\"90\" height=\"50\"/></svg>");
  ASSERT_TRUE(assets::BuildSprite(svg, root_ / "built/art/ui/knob.png", tools_, errors));
  const fs::path recipe = Write("src/sounds/fx/ding.recipe", "tone sine E5 0.625\n");
  ASSERT_TRUE(assets::BuildSound(recipe, root_ / "built/sounds/fx/ding.wav", tools_, errors));
  Write("src/sounds/README.md", "notes\n");
  Write("src/sounds/fx/ideas.txt", "notes\n");

  // The files are all in place before the folders are handed over, so the test does not depend on
  // when the catalogue looks at them.
  Assets::Get().SetFolders(root_ / "src", root_ / "built");
  // A name is the path below art or sounds without its extension: src/art/ui/knob.svg is
  // "ui/knob".
  const SpritePtr sprite = Assets::Get().GetSprite("ui/knob");
  ASSERT_TRUE(sprite);
  EXPECT_EQ(sprite->width, 90);
  EXPECT_EQ(sprite->height, 50);
  const AudioClipPtr clip = Assets::Get().GetClip("fx/ding");
  ASSERT_TRUE(clip);
  // The tolerance covers rounding to whole samples: 0.625 s at 22050 Hz is 13781.25 samples.
  EXPECT_NEAR(clip->length, 0.625f, 0.001f);
  EXPECT_EQ(clip->file, root_ / "built/sounds/fx/ding.wav");

  // Files beside the sources that are neither drawings nor recipes name no asset.
  EXPECT_FALSE(Assets::Get().HasClip("README"));
  EXPECT_FALSE(Assets::Get().HasClip("fx/ideas"));
  EXPECT_FALSE(Assets::Get().HasSprite("ui/knob.svg"));
  // An unknown name gives a null pointer, not an exception.
  EXPECT_EQ(Assets::Get().GetClip("fx/missing"), nullptr);
}

TEST_F(AssetCatalogue, AGameBuildHasTheBaseArtAndSounds) {
  // The game's own build tree, as its asset build left it.
  Assets::Get().SetFolders(fs::path(HV_SOURCE_DIR) / "assets", fs::path(HV_BINARY_DIR) / "assets");
  const SpritePtr red = Assets::Get().GetSprite("test/red_square");
  ASSERT_TRUE(red);
  EXPECT_EQ(red->width, 128);
  EXPECT_EQ(red->height, 128);
  for (const char* name : {"numbers/1", "numbers/10", "letters/A", "letters/Z", "piano/1",
                           "piano/10", "effects/click", "music/loop"}) {
    const AudioClipPtr clip = Assets::Get().GetClip(name);
    ASSERT_TRUE(clip) << name;
    EXPECT_TRUE(fs::is_regular_file(clip->file)) << name;
    // The lower bound catches clips with a missing or zero length.
    EXPECT_GT(clip->length, 0.03f) << name;
  }
}

// Every sound the game ships: mono, normalised without clipping, quiet at both ends so that
// starting or cutting it never clicks, short unless it is music, and no two alike.
TEST(GameSounds, AreCleanShortAndDistinct) {
  const fs::path built = fs::path(HV_BINARY_DIR) / "assets";
  const nlohmann::json manifest = nlohmann::json::parse(std::ifstream(built / "manifest.json"));
  // Without a minimum, an empty manifest would pass, since the loop below would check nothing.
  ASSERT_GT(manifest["sounds"].size(), 60u);
  std::set<std::string> contents;
  for (const auto& [name, entry] : manifest["sounds"].items()) {
    SCOPED_TRACE(name);
    const fs::path file = built / entry["file"].get<std::string>();
    std::string error;
    const std::optional<assets::WavInfo> info = assets::ReadWav(file, error);
    // A file that cannot be read ends the whole test here, so the sounds after it are not checked
    // in that run.
    ASSERT_TRUE(info) << error;
    EXPECT_EQ(info->channels, 1);
    // Ties the manifest to the file on disk, so a manifest left from an older build shows up.
    EXPECT_NEAR(info->seconds, entry["seconds"].get<double>(), 0.001);
    EXPECT_LE(info->peak, 0.9);   // -1 dB at the loudest
    EXPECT_GE(info->peak, 0.25);  // -12 dB at the softest
    // rfind with position 0 is a prefix test: "music/loop" may last 60 s, "effects/click" only 3
    // s.
    EXPECT_LE(info->seconds, name.rfind("music/", 0) == 0 ? 60.0 : 3.0);

    std::ifstream in(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::size_t data = bytes.find("data");
    ASSERT_NE(data, std::string::npos);
    // Reads a 16-bit sample, low byte first, and returns its distance from zero. The value is an
    // int before abs, so -32768 gives 32768 without overflow.
    const auto sample = [&](std::size_t at) {
      return std::abs(static_cast<int>(
          static_cast<std::int16_t>(static_cast<unsigned char>(bytes[at]) |
                                    (static_cast<unsigned char>(bytes[at + 1]) << 8))));
    };
    EXPECT_LT(sample(data + 8), 1000);
    EXPECT_LT(sample(bytes.size() - 2), 1000);
    // Compares from the data chunk on, so differences in the header before it do not hide equal
    // sound. insert returns false in second when the same bytes were already there.
    EXPECT_TRUE(contents.insert(bytes.substr(data)).second) << "sounds exactly like another";
  }
}

}  // namespace
}  // namespace hv
