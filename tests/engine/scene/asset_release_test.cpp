// Pictures and sounds that no loaded scene holds are let go at a scene change.

#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/audio/AudioSource.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/SceneManager.h"
#include "tests/support/TempAssets.h"

namespace hv {
namespace {

class AssetReleaseTest : public ::testing::Test {
 protected:
  AssetReleaseTest() { engine = std::make_unique<Engine>(Engine::Options{}); }
  // A scene file with one sprite renderer per sprite and one audio source per clip.
  std::string Scene(const std::string& name, const std::vector<std::string>& sprites,
                    const std::vector<std::string>& clips) {
    std::string objects;
    for (const auto& s : sprites)
      objects += std::string(objects.empty() ? "" : ",") + R"({"name": "S", "components": [
          {"type": "SpriteRenderer", "sprite": ")" +
                 s + R"("}]})";
    for (const auto& c : clips)
      objects += std::string(objects.empty() ? "" : ",") + R"({"name": "A", "components": [
          {"type": "AudioSource", "clip": ")" +
                 c + R"(", "playOnAwake": false}]})";
    return assets.Write("scenes/" + name + ".json", R"({"objects": [)" + objects + "]}").string();
  }
  void Load(const std::string& file) {
    LoadErrors errors = engine->scenes().LoadNow(file);
    ASSERT_TRUE(errors.ok()) << errors.front();
    engine->Frame(1.0 / 60);
  }

  test::TempAssets assets;
  std::unique_ptr<Engine> engine;
};

TEST_F(AssetReleaseTest, WhatOnlyTheOldSceneUsedIsLetGoAndTheRestStays) {
  Assets& catalogue = Assets::Get();
  ASSERT_TRUE(catalogue.HasSprite("props/apple") && catalogue.HasSprite("props/cup"));
  ASSERT_TRUE(catalogue.HasClip("effects/drop") && catalogue.HasClip("objects/eat"));
  // A survivor holds the cup and the eat sound across every change.
  GameObject* keeper = engine->world().CreateObject("Keeper");
  keeper->AddComponent<SpriteRenderer>()->sprite = catalogue.GetSprite("props/cup");
  keeper->AddComponent<AudioSource>()->clip = catalogue.GetClip("objects/eat");
  engine->world().DontDestroyOnLoad(keeper);
  std::string a = Scene("a", {"props/apple", "props/cup"}, {"effects/drop"});
  std::string b = Scene("b", {"props/apple"}, {});
  std::string c = Scene("c", {}, {});
  struct Step {
    const char* load;
    bool apple, cup, drop, eat;  // loaded after the change
  };
  const Step steps[] = {
      {"a", true, true, true, true},
      {"b", true, true, false, true},   // the drop sound went with a
      {"c", false, true, false, true},  // the apple went with b; the survivor keeps the cup
      {"a", true, true, true, true},    // read again when a scene asks
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.load);
    Load(std::string(s.load) == "a" ? a : std::string(s.load) == "b" ? b : c);
    EXPECT_EQ(catalogue.SpriteLoaded("props/apple"), s.apple);
    EXPECT_EQ(catalogue.SpriteLoaded("props/cup"), s.cup);
    EXPECT_EQ(catalogue.ClipLoaded("effects/drop"), s.drop);
    EXPECT_EQ(catalogue.ClipLoaded("objects/eat"), s.eat);
  }
  // What a scene reads again is a working picture.
  SpritePtr apple = catalogue.GetSprite("props/apple");
  ASSERT_TRUE(apple);
  EXPECT_GT(apple->width, 0);
}

// Loading a scene reads no picture's alpha mask: the first question of where a picture shows
// (a touch, a mask's cut) reads it, and it answers pixel by pixel from then on.
TEST_F(AssetReleaseTest, AMaskIsReadWhenFirstAskedFor) {
  Load(Scene("f", {"props/apple"}, {}));
  SpritePtr apple = Assets::Get().GetSprite("props/apple");
  ASSERT_TRUE(apple);
  EXPECT_FALSE(apple->MaskLoaded());
  EXPECT_FLOAT_EQ(apple->AlphaAt(0.5f, 0.4f), 1.0f);    // the middle of the apple
  EXPECT_FLOAT_EQ(apple->AlphaAt(0.01f, 0.99f), 0.0f);  // its top-left corner is clear
  EXPECT_TRUE(apple->MaskLoaded());
}

TEST_F(AssetReleaseTest, AssetsMadeInMemoryAreNeverLetGo) {
  Sprite made;
  made.name = "test/made_in_memory";
  made.width = 4;
  made.height = 4;
  Assets::Get().AddSprite(made);
  Load(Scene("d", {}, {}));
  Load(Scene("e", {}, {}));
  EXPECT_TRUE(Assets::Get().SpriteLoaded("test/made_in_memory"));
  EXPECT_EQ(Assets::Get().GetSprite("test/made_in_memory")->width, 4);
}

}  // namespace
}  // namespace hv
