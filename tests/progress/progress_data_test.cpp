// Stored achievement keys, the number format of the labels and the achievement record as
// scene data.

#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/PreferenceStore.h"
#include "progress/Achievement.h"
#include "progress/AchievementUpdater.h"
#include "progress/MWD_GameData.h"

namespace hv {
namespace {

// The cases sit on the edges of the general form. 1234567 has seven digits and stays plain, while
// 12345678 has eight and becomes a rounded exponent form; 0.0001 is the smallest power of ten
// still written out, and 0.00001 turns into 1e-05. Trailing zeros are dropped, so 50 has no
// decimal point.
TEST(ProgressFormat, GeneralFormWithSevenSignificantDigits) {
  struct Case {
    float value;
    const char* text;
  };
  for (const Case& c :
       {Case{50, "50"}, Case{7.5f, "7.5"}, Case{0, "0"}, Case{0.1f, "0.1"}, Case{150.25f, "150.25"},
        Case{1234567, "1234567"}, Case{12345678, "1.234568e+07"}, Case{3.14159265f, "3.141593"},
        Case{-2, "-2"}, Case{0.0001f, "0.0001"}, Case{0.00001f, "1e-05"}})
    EXPECT_EQ(FormatProgress(c.value), c.text) << c.value;
}

// Gives each test a new engine and a single MWD_GameData without loading a scene. The engine's
// world owns the component; `data` only points at it and is valid as long as `engine` is.
class GameDataTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine = std::make_unique<Engine>(Engine::Options{});
    data = engine->world().CreateObject("GameData")->AddComponent<MWD_GameData>();
  }
  std::unique_ptr<Engine> engine;
  MWD_GameData* data = nullptr;
};

TEST_F(GameDataTest, FirstObjectIsInstanceAndSurvivesSceneLoads) {
  EXPECT_EQ(MWD_GameData::Instance, data);
  // A later object neither replaces the instance nor is removed: it stays alive and is moved to
  // the lasting scene as well.
  auto* second = engine->world().CreateObject("Other")->AddComponent<MWD_GameData>();
  EXPECT_EQ(MWD_GameData::Instance, data);
  EXPECT_EQ(data->gameObject()->sceneId(), World::kDontDestroyScene);
  EXPECT_EQ(second->gameObject()->sceneId(), World::kDontDestroyScene);
}

// The total is stored under the key itself and the unlock flag under the key plus "unlock". The
// claim functions use their argument unchanged, so the caller has to supply the "is" prefix.
TEST_F(GameDataTest, EachOperationUsesItsOwnKey) {
  PreferenceStore& prefs = engine->prefs();
  data->SetAchievementProgressData("bed", 57.5f);
  data->SetAchievemenIsUnlock("bed", true);
  data->SetAchievemenClaim("isSleepy Head", true);
  // The fallback of -1 tells a missing entry apart from a stored 0 here and in the checks below.
  EXPECT_FLOAT_EQ(prefs.GetFloat("bed", -1), 57.5f);
  EXPECT_EQ(prefs.GetInt("bedunlock", -1), 1);
  EXPECT_EQ(prefs.GetInt("isSleepy Head", -1), 1);
  EXPECT_TRUE(data->GetAchievemenIsUnlock("bed"));
  // The suffix is added to whatever is passed, so this looks up "bedunlockunlock", which was never
  // stored.
  EXPECT_FALSE(data->GetAchievemenIsUnlock("bedunlock"));
  data->SetAchievemenIsUnlock("bed", false);
  data->SetAchievemenClaim("isSleepy Head", false);
  // Clearing a flag writes 0 and keeps the entry; had it been deleted, the fallback -1 would come
  // back.
  EXPECT_EQ(prefs.GetInt("bedunlock", -1), 0);
  EXPECT_EQ(prefs.GetInt("isSleepy Head", -1), 0);
}

// A flag is read as "equals 1", not as "non-zero", so 2 and -1 count as false, as does a missing
// entry. A missing total reads as 0.
TEST_F(GameDataTest, FlagsAreTrueOnlyForAStoredOne) {
  PreferenceStore& prefs = engine->prefs();
  EXPECT_FLOAT_EQ(data->GetAchievementProgressData("never"), 0);
  EXPECT_FALSE(data->GetAchievemenClaim("isNever"));
  EXPECT_FALSE(data->GetAchievemenIsUnlock("never"));
  struct Case {
    int stored;
    bool flag;
  };
  for (const Case& c : {Case{0, false}, Case{1, true}, Case{2, false}, Case{-1, false}}) {
    prefs.SetInt("isX", c.stored);
    prefs.SetInt("xunlock", c.stored);
    EXPECT_EQ(data->GetAchievemenClaim("isX"), c.flag) << c.stored;
    EXPECT_EQ(data->GetAchievemenIsUnlock("x"), c.flag) << c.stored;
  }
}

TEST(GameDataMissing, OperationsWithoutAnInstanceFailLoudly) {
  // This test creates no engine, so it relies on the instances of earlier tests in the same
  // process having been cleared when their engines were destroyed.
  ASSERT_EQ(MWD_GameData::Instance, nullptr);
  EXPECT_THROW(MWD_GameData::Require(), std::runtime_error);
}

// A context with no scene behind it: object paths resolve to null and prefabs give an error. It is
// enough here because an achievement record holds only plain values and sprites.
class NoScene : public FieldContext {
 public:
  GameObject* ResolvePath(const std::string&) override { return nullptr; }
  LoadErrors ResolvePrefab(const std::string&, GameObject*& out) override {
    out = nullptr;
    return "no prefabs";
  }
};

TEST(AchievementRecord, ReadsEveryMemberAndWritesThemBack) {
  Engine engine(Engine::Options{});  // sets the asset folders
  NoScene ctx;
  json j = json::parse(R"({"Key": "bed", "Name": "Sleepy Head", "Description": "Beds",
      "IconIncomplete": "ui/achievements/icons/bed_locked", "IconComplete": "ui/achievements/icons/bed_done",
      "RewardPoints": 10, "TargetProgress": 150, "Earned": true, "currentProgress": 3})");
  Achievement a;
  // Reading returns its list of errors, so comparing equal to "" means that there were none.
  ASSERT_EQ(FieldTraits<Achievement>::Read(a, j, ctx), "");
  EXPECT_EQ(a.Key, "bed");
  EXPECT_EQ(a.Name, "Sleepy Head");
  EXPECT_EQ(a.Description, "Beds");
  ASSERT_TRUE(a.IconIncomplete && a.IconComplete);
  EXPECT_EQ(a.IconComplete->name, "ui/achievements/icons/bed_done");
  EXPECT_EQ(a.RewardPoints, 10);
  EXPECT_FLOAT_EQ(a.TargetProgress, 150);
  EXPECT_TRUE(a.Earned);
  EXPECT_FLOAT_EQ(a.currentProgress, 3);
  // Comparing with the whole input catches a member that is read but not written back, or written
  // under another name.
  EXPECT_EQ(FieldTraits<Achievement>::Write(a, ctx), j);
}

// Each record breaks a single rule: a required member is missing, a name is unknown, a value has
// the wrong type, a sprite does not exist, or the record is not an object.
TEST(AchievementRecord, BadRecordsAreLoadErrors) {
  Engine engine(Engine::Options{});
  NoScene ctx;
  struct Case {
    const char* json;
    const char* error;
  };
  for (const Case& c : {
           Case{R"({"Name": "A", "TargetProgress": 1})", "missing \"Key\""},
           Case{R"({"Key": "a", "Name": "A"})", "missing \"TargetProgress\""},
           Case{R"({"Key": "a", "Name": "A", "TargetProgress": 1, "Target": 2})",
                "unknown achievement member \"Target\""},
           Case{R"({"Key": "a", "Name": "A", "TargetProgress": "ten"})", "TargetProgress: "},
           Case{R"({"Key": "a", "Name": "A", "TargetProgress": 1, "RewardPoints": 1.5})",
                "RewardPoints: "},
           Case{R"({"Key": "a", "Name": "A", "TargetProgress": 1, "IconComplete": "no/such"})",
                "IconComplete: unknown sprite"},
           Case{R"(["a"])", "expected an achievement object"},
       }) {
    Achievement a;
    std::string error = FieldTraits<Achievement>::Read(a, json::parse(c.json), ctx).Joined();
    // Only a part of the message is compared, so an entry such as "RewardPoints: " pins which
    // member is blamed and leaves the rest of the wording free.
    EXPECT_NE(error.find(c.error), std::string::npos) << c.json << " gave: " << error;
  }
}

}  // namespace
}  // namespace hv

namespace hv {
namespace {

// The engine has an updater but no MWD_GameData, so Add cannot reach the stored totals. The
// failure must end up in the log under the method's name, not reach the caller.
TEST(UpdaterWithoutData, AddLogsTheFailureInsteadOfThrowingAtTheCaller) {
  Engine engine(Engine::Options{});
  auto* updater = engine.world().CreateObject("Updater")->AddComponent<AchievementUpdater>();
  ASSERT_EQ(AchievementUpdater::Instance, updater);
  LogCapture log;
  EXPECT_NO_THROW(updater->Add("bed", 50));
  bool logged = false;
  // The search goes through the entries for a part of the text, since the method's name is only
  // one piece of the logged message.
  for (const LogEntry& e : log.Entries())
    logged = logged || e.text.find("AchievementUpdater.Add") != std::string::npos;
  EXPECT_TRUE(logged);
  // The failure comes before anything is written, so no partial total is left behind.
  EXPECT_FALSE(engine.prefs().HasKey("bed"));
}

}  // namespace
}  // namespace hv
