/*
 * Loads scenes and prefabs from JSON into a running engine and checks both the objects that result
 * and the exact complaints about bad data. The fixture writes a small asset folder and starts an
 * engine on it; tests then add or replace files and load a listed scene by name, or a one-off text
 * through a scratch file. Problems come back as lines that start with the file and usually the
 * object path, so most failure tests compare text. The later tests follow the world across loads:
 * a failed load must change nothing, a switch asked for during a frame happens within that frame,
 * and objects marked to survive are not duplicated. Validation is checked last, on files that are
 * not loaded as scenes.
 */
#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/core/Log.h"
#include "engine/scene/SceneLoader.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Validator.h"
#include "engine/ui/Text.h"
#include "tests/support/TempAssets.h"
#include "tests/support/TestComponents.h"

namespace hv {
namespace {

using test::Everything;

constexpr double kFrame = 1.0 / 60.0;

// GoogleTest builds a new fixture object for each test, so files written or scenes loaded by one
// test are not seen by the next.
class SceneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    assets.Write("build.json", R"({"scenes": [
      {"name": "0.Home", "file": "scenes/home.json"},
      {"name": "1.Park", "file": "scenes/park.json"}]})");
    assets.Write("scenes/home.json", R"({"objects": [{"name": "House"}]})");
    // The references are written as paths and point forward: Bench names its own child and Lamp,
    // which comes later in the file. They can be resolved only once the objects they name exist.
    assets.Write("scenes/park.json", R"({"objects": [
      {"name": "Bench", "tag": "Seat", "position": [1, 2], "rotation": 90, "scale": [2, 2],
       "components": [{"type": "Everything", "flag": true, "count": 3, "amount": 1.5,
         "text": "hi", "v2": [1, 2], "v3": [1, 2, 3], "color": "#ff000080", "mood": "Happy",
         "numbers": [1, 2, 3], "objects": ["Bench/Leg", "Lamp"], "target": "Lamp",
         "peer": "Lamp", "onPoke": {"target": "Lamp", "component": "Everything", "op": "Add",
         "arg": 5}}],
       "children": [{"name": "Leg", "active": false}]},
      {"name": "Lamp", "components": [{"type": "Everything", "enabled": false}]},
      {"prefab": "Swing", "name": "Swing2", "position": [5, 0],
       "overrides": [{"path": "Seat", "component": "Everything", "field": "count", "value": 9}]}
    ]})");
    // The inner path starts with the prefab's own name, Swing, while the park scene renames its
    // instance to Swing2. The reference therefore has to be tied to the instance's own Seat and
    // not looked up by the written path. The override path in the scene, by contrast, starts below
    // the instance's root.
    assets.Write("prefabs/Swing.json", R"({"name": "Swing", "components": [
        {"type": "Everything", "target": "Swing/Seat"}],
      "children": [{"name": "Seat", "components": [{"type": "Everything", "count": 1}]}]})");
    Engine::Options o;
    o.assetSource = assets.dir();
    engine = std::make_unique<Engine>(o);
  }

  // Loads a one-off scene file and returns the errors.
  LoadErrors LoadText(const std::string& text) {
    // Each call overwrites the same file, which is why the expected errors begin with "case.json".
    // The scene is not in build.json, so it is loaded by its path; a load that succeeds replaces
    // the current scene.
    auto file = assets.Write("scenes/case.json", text);
    return engine->scenes().LoadNow(file.string());
  }

  // Declared before the engine, so it is destroyed after it: members go in reverse order, and the
  // engine does not outlive the object that holds its asset folder.
  test::TempAssets assets;
  std::unique_ptr<Engine> engine;
};

// Checks the park scene field by field against the JSON in SetUp, so a change to that text has to
// be matched here.
TEST_F(SceneTest, LoadsEveryKindOfFieldAndReference) {
  LoadErrors errors = engine->scenes().LoadNow("1.Park");
  ASSERT_TRUE(errors.ok()) << errors.front();
  World& w = engine->world();
  GameObject* bench = w.Find("Bench");
  ASSERT_TRUE(bench);
  EXPECT_EQ(bench->tag, "Seat");
  // Two-number vectors are filled up differently: a missing z is 0 for a position but 1 for a
  // scale, as the check below shows.
  EXPECT_EQ(bench->transform()->localPosition(), Vector3(1, 2, 0));
  EXPECT_NEAR(bench->transform()->localEulerAngles().z, 90, 1e-4);
  EXPECT_EQ(bench->transform()->localScale(), Vector3(2, 2, 1));
  auto* e = bench->GetComponent<Everything>();
  EXPECT_TRUE(e->flag);
  EXPECT_EQ(e->count, 3);
  EXPECT_FLOAT_EQ(e->amount, 1.5f);
  EXPECT_EQ(e->text, "hi");
  EXPECT_EQ(e->v2, Vector2(1, 2));
  EXPECT_EQ(e->v3, Vector3(1, 2, 3));
  // The last two hex digits are alpha: 0x80 is 128, so about 0.502.
  EXPECT_NEAR(e->color.a, 128 / 255.0f, 1e-4);
  EXPECT_EQ(e->mood, test::Mood::Happy);
  EXPECT_EQ(e->numbers, (std::vector<int>{1, 2, 3}));
  GameObject* lamp = w.Find("Lamp");
  ASSERT_EQ(e->objects.size(), 2u);
  // Leg is inactive, and a reference to it must resolve all the same.
  EXPECT_EQ(e->objects[0]->name, "Leg");
  EXPECT_FALSE(e->objects[0]->activeSelf());
  EXPECT_EQ(e->target.get(), lamp);
  // The same path, "Lamp", gives the object itself for one field and its component for another;
  // the field's type decides.
  EXPECT_EQ(e->peer.get(), lamp->GetComponent<Everything>());
  EXPECT_FALSE(lamp->GetComponent<Everything>()->enabled());
  // Lamp's data sets no count, so the 5 read below comes from the bound Add with its argument 5.
  // The call arrives even though Lamp's component is disabled.
  e->Fire();
  EXPECT_EQ(lamp->GetComponent<Everything>()->count, 5) << "the bound call ran with its argument";

  // The prefab instance: renamed, placed, overridden, its inner reference remapped.
  GameObject* swing = w.Find("Swing2");
  ASSERT_TRUE(swing);
  EXPECT_EQ(swing->transform()->localPosition(), Vector3(5, 0, 0));
  GameObject* seat = swing->transform()->Find("Seat")->gameObject();
  EXPECT_EQ(swing->GetComponent<Everything>()->target.get(), seat);
  // The prefab says 1 and the scene's override says 9; the override wins.
  EXPECT_EQ(seat->GetComponent<Everything>()->count, 9);
  EXPECT_EQ(engine->scenes().activeSceneName(), "1.Park");
  // Build indices count from 0 in the order of build.json, so the second scene has index 1.
  EXPECT_EQ(engine->scenes().activeSceneBuildIndex(), 1);
}

TEST_F(SceneTest, BadDataIsRejectedWithOneLocatedLineEach) {
  // The error is the start of a line, not the whole of it. That leaves the JSON parser free to
  // word what follows "malformed JSON: " as it likes.
  struct Case {
    const char* text;
    const char* error;
  };
  // Several values are picked to slip past a simpler check. 4294967296 is 2 to the power 32 and
  // would wrap to 0 in 32 bits; 1e300 fits a double but not a float. The strings "#-1-1-1", "#+1
  // 1ff" and "#0x10ff" each have six characters after the '#', so their length is right, and a
  // lenient number parser could accept pairs such as "-1" or "0x".
  const Case cases[] = {
      {R"({"objects": [{"name": "A",})", "case.json: malformed JSON: "},
      {R"({"objects": [{"name": "A", "components": [{"type": "Everything", "count": "three"}]}]})",
       "case.json: A: Everything.count: expected an int"},
      {R"({"objects": [{"name": "A", "components": [{"type": "Nope"}]}]})",
       "case.json: A: Nope: unknown component type"},
      {R"({"objects": [{"name": "A", "components": [{"type": "Everything", "colour": "#fff"}]}]})",
       "case.json: A: Everything.colour: unknown field"},
      {R"({"objects": [{"name": "A", "children": [{"name": "B", "components": [
          {"type": "Everything", "target": "A/C"}]}]}]})",
       "case.json: A/B: Everything.target: dangling reference: no object at path 'A/C'"},
      {R"({"objects": [{"name": "A", "components": [{"type": "Everything", "mood": "Angry"}]}]})",
       "case.json: A: Everything.mood: unknown Mood 'Angry' (one of Calm, Happy, Sleepy)"},
      {R"({"objects": [{"name": "A", "components": [{"type": "Everything", "onPoke":
          {"target": "A", "component": "Everything", "op": "Jump"}}]}]})",
       "case.json: A: Everything.onPoke: no operation 'Jump' on Everything"},
      {R"({"objects": [{"name": "A", "components": [{"type": "Everything", "count": -1}]}]})",
       "case.json: A: Everything.count: must not be negative"},
      {R"({"objects": [{"prefab": "Missing"}]})", "prefabs/Missing.json: no such prefab"},
      {R"({"objects": [{"name": "A", "positon": [1, 2]}]})", "case.json: A: unknown key 'positon'"},
      // Numbers the game cannot hold: out of double range, of float range, of 32 bits.
      {R"({"objects": [{"name": "A", "position": [1e999, 0]}]})", "case.json: malformed JSON: "},
      {R"({"objects": [{"name": "A", "components": [{"type": "Everything", "amount": 1e300}]}]})",
       "case.json: A: Everything.amount: expected a number within float range"},
      {R"({"objects": [{"name": "A", "components": [{"type": "Everything", "v2": [0, -1e39]}]}]})",
       "case.json: A: Everything.v2: expected a Vector2 [x, y] within float range"},
      {R"({"objects": [{"name": "A", "position": [1e300, 0]}]})",
       "case.json: A: position: expected [x, y] or [x, y, z] within float range"},
      {R"({"objects": [{"name": "A", "rotation": -1e300}]})",
       "case.json: A: rotation: expected a number within float range"},
      {R"({"objects": [{"name": "A", "layer": 99999999999}]})",
       "case.json: A: layer: expected an int within 32 bits"},
      {R"({"objects": [{"name": "A", "components": [{"type": "Everything", "count": 4294967296}]}]})",
       "case.json: A: Everything.count: expected an int within 32 bits"},
      {R"({"objects": [{"name": "A", "components": [{"type": "Everything", "numbers": [1, -3000000000]}]}]})",
       "case.json: A: Everything.numbers: element 1: expected an int within 32 bits"},
      // Enum values given as integers must be values the enum has.
      {R"({"objects": [{"name": "A", "components": [{"type": "Everything", "mood": 7}]}]})",
       "case.json: A: Everything.mood: 7 is not a Mood value"},
      {R"({"objects": [{"name": "A", "components": [{"type": "Everything", "mood": -1}]}]})",
       "case.json: A: Everything.mood: -1 is not a Mood value"},
      {R"({"objects": [{"name": "A", "components": [{"type": "Rigidbody2D", "bodyType": 7}]}]})",
       "case.json: A: Rigidbody2D.bodyType: 7 is not a RigidbodyType2D value"},
      {R"({"objects": [{"name": "A", "components": [{"type": "Rigidbody2D", "constraints": 99}]}]})",
       "case.json: A: Rigidbody2D.constraints: 99 is not a RigidbodyConstraints2D value"},
      {R"({"objects": [{"name": "A", "rect": {}, "components": [{"type": "Image", "fillMethod": 99}]}]})",
       "case.json: A: Image.fillMethod: 99 is not a FillMethod value"},
      {R"({"objects": [{"name": "A", "rect": {}, "components": [{"type": "Text", "alignment": 99}]}]})",
       "case.json: A: Text.alignment: 99 is not a TextAnchor value"},
      {R"({"objects": [{"name": "A", "components": [{"type": "Everything", "onPoke":
          {"target": "A", "component": "Everything", "op": "Add", "arg": 5000000000}}]}]})",
       "case.json: A: Everything.onPoke: operation Add takes an int argument within 32 bits"},
      // Colours: two hex digits per channel, or channels of 0..1.
      {R"({"objects": [{"name": "A", "components": [{"type": "Everything", "color": "#-1-1-1"}]}]})",
       "case.json: A: Everything.color: expected a colour \"#rrggbb[aa]\" or [r, g, b, a]"},
      {R"({"objects": [{"name": "A", "components": [{"type": "Everything", "color": "#+1 1ff"}]}]})",
       "case.json: A: Everything.color: expected a colour \"#rrggbb[aa]\" or [r, g, b, a]"},
      {R"({"objects": [{"name": "A", "components": [{"type": "Everything", "color": "#0x10ff"}]}]})",
       "case.json: A: Everything.color: expected a colour \"#rrggbb[aa]\" or [r, g, b, a]"},
      {R"({"objects": [{"name": "A", "components": [{"type": "Everything", "color": [1, 2, 0]}]}]})",
       "case.json: A: Everything.color: expected a colour [r, g, b, a] of values 0..1"},
      {R"({"objects": [{"name": "A", "components": [{"type": "Everything", "color": [0, 0, 0, -0.5]}]}]})",
       "case.json: A: Everything.color: expected a colour [r, g, b, a] of values 0..1"},
      // A font is one the game ships.
      {R"({"objects": [{"name": "A", "rect": {}, "components": [{"type": "Text", "font": "Papyrus"}]}]})",
       "case.json: A: Text.font: unknown font 'Papyrus'"},
  };
  for (const Case& c : cases) {
    LoadErrors errors = LoadText(c.text);
    ASSERT_FALSE(errors.empty()) << c.text;
    bool found = false;
    // Searching backwards from position 0 can match only at the start, so this asks whether the
    // line begins with the expected text. One matching line among those reported is enough.
    for (auto& e : errors) found = found || e.rfind(c.error, 0) == 0;
    EXPECT_TRUE(found) << "want a line starting \"" << c.error << "\", got \"" << errors.front()
                       << "\"";
    // Guards against one bad value setting off a string of follow-up errors. Malformed JSON is
    // exempt from this count.
    if (std::string(c.error).find("JSON") == std::string::npos) {
      EXPECT_LE(errors.size(), 2u) << c.text;
    }
  }
}

// The colours and fonts the game's own scenes use read as they should.
TEST_F(SceneTest, HexColoursAndShippedFontsLoad) {
  // The first colour mixes upper and lower case digits: 0x3B is 59, about 0.231, and 0x99 is 153,
  // exactly 0.6. The second has three channels only, and its alpha must come out as 1.
  ASSERT_TRUE(LoadText(R"({"objects": [{"name": "A", "rect": {}, "components": [
      {"type": "Text", "color": "#3B2a2099", "font": "ComicNeue-Bold"}]},
      {"name": "B", "rect": {}, "components": [{"type": "Text", "color": [0, 0.5, 1],
       "font": "ComicNeue-Regular"}]}]})")
                  .ok());
  auto* a = engine->world().Find("A")->GetComponent<Text>();
  EXPECT_NEAR(a->color.r, 0x3b / 255.0f, 1e-6);
  EXPECT_NEAR(a->color.g, 0x2a / 255.0f, 1e-6);
  EXPECT_NEAR(a->color.a, 0x99 / 255.0f, 1e-6);
  EXPECT_EQ(a->font, "ComicNeue-Bold");
  EXPECT_FLOAT_EQ(engine->world().Find("B")->GetComponent<Text>()->color.a, 1);
}

// A file may hold so many bodies and colliders and no more, counted through prefab instances;
// the error names the first object past the limit.
TEST_F(SceneTest, MoreBodiesOrCollidersThanTheLimitIsALocatedError) {
  // One body and two colliders per instance, so a pile of these reaches the collider limit first.
  assets.Write("prefabs/Crate.json", R"({"name": "Crate", "components": [
      {"type": "Rigidbody2D"}, {"type": "BoxCollider2D"}, {"type": "BoxCollider2D"}]})");
  // n objects piled on one spot, each with what `components` says, or n Crate instances.
  auto pile = [](int n, const std::string& components) {
    std::string objects;
    for (int i = 0; i < n; ++i) {
      if (i) objects += ",";
      objects +=
          components.empty()
              ? R"({"prefab": "Crate", "name": "C)" + std::to_string(i) + R"("})"
              : R"({"name": "B)" + std::to_string(i) + R"(", "components": [)" + components + "]}";
    }
    return R"({"objects": [)" + objects + "]}";
  };
  const std::string body = R"({"type": "Rigidbody2D"}, {"type": "BoxCollider2D"})";
  const std::string collider = R"({"type": "BoxCollider2D"})";
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::string> errors;
  };
  // In the prefab row, instances C0 to C127 use up all 256 colliders, and C128 brings the 257th
  // and 258th. Only one line is expected for them, so an exceeded limit is reported once and not
  // for each extra collider. The 129 bodies of that row stay below their own limit.
  const Case cases[] = {
      {"bodies at the limit", pile(SceneLoader::kMaxBodies, body), {}},
      {"one body more",
       pile(SceneLoader::kMaxBodies + 1, body),
       {"case.json: B256: Rigidbody2D: more than 256 rigid bodies in one file",
        "case.json: B256: BoxCollider2D: more than 256 colliders in one file"}},
      {"static colliders alone",
       pile(SceneLoader::kMaxColliders + 1, collider),
       {"case.json: B256: BoxCollider2D: more than 256 colliders in one file"}},
      {"two colliders per prefab instance",
       pile(129, ""),
       {"case.json: C128: BoxCollider2D: more than 256 colliders in one file"}},
  };
  for (const Case& c : cases) {
    LoadErrors errors = LoadText(c.text);
    // The whole list is compared, so a surplus line fails the row just as a missing one does; the
    // first row expects no lines at all.
    EXPECT_EQ(errors.messages(), c.errors) << c.name;
  }
}

// Children nested deeper than the loader allows are one located error, not a stack overflow.
TEST_F(SceneTest, NestingDeeperThanTheLimitIsALocatedError) {
  // Opens that many objects, each inside the children of the one before, then closes them all; the
  // innermost has an empty child list. A depth of 1 gives {"objects": [{"name": "N", "children":
  // []}]}.
  auto nested = [](int depth) {
    std::string text = R"({"objects": [)";
    for (int i = 0; i < depth; ++i) text += R"({"name": "N", "children": [)";
    for (int i = 0; i < depth; ++i) text += "]}";
    return text + "]}";
  };
  size_t before = engine->world().ObjectCount();
  EXPECT_TRUE(LoadText(nested(SceneLoader::kMaxDepth)).empty()) << "the limit itself loads";
  // The scene at the limit holds one object per level, so taking the depth off leaves the count of
  // whatever lives outside that scene. The last check adds it back, and holds only if the failed
  // loads neither removed nor added an object.
  before = engine->world().ObjectCount() - SceneLoader::kMaxDepth;
  // One level too many tests the exact boundary; 20000 tests that the depth is noticed before
  // recursion can exhaust the stack.
  for (int depth : {SceneLoader::kMaxDepth + 1, 20000}) {
    SCOPED_TRACE(depth);
    LoadErrors errors = LoadText(nested(depth));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].rfind("case.json: ", 0), 0u) << errors[0];
    // All objects share one name, so the end of the path is enough to show that the error is
    // located, without spelling out more than a hundred levels.
    EXPECT_NE(errors[0].find("N/N/N: children nested deeper than 128 levels"), std::string::npos)
        << errors[0];
  }
  EXPECT_EQ(engine->world().ObjectCount(), before + SceneLoader::kMaxDepth)
      << "the loaded scene stays and nothing of the failed files is left";
}

// A build index too big for any int is "not in the build order", not an exception.
TEST_F(SceneTest, AHugeBuildIndexIsNotInTheBuildOrder) {
  // The fixture lists two scenes, 0 and 1, so "2" is the first index past the end. The other
  // number has twenty digits and exceeds even an unsigned 64-bit integer, whose largest value is
  // about 1.8e19. The message must repeat the digits as they were given.
  for (const char* index : {"2", "99999999999999999999"}) {
    LoadErrors errors = engine->scenes().LoadNow(index);
    EXPECT_FALSE(errors.ok());
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find(std::string("Scene with build index ") + index), std::string::npos)
        << errors[0];
  }
}

TEST_F(SceneTest, AFailedLoadLeavesTheCurrentSceneRunningAndNothingHalfBuilt) {
  LoadErrors errors = engine->scenes().LoadNow("0.Home");
  ASSERT_TRUE(errors.ok());
  // The journal belongs to the type and not to an instance, so it can still hold entries from
  // earlier in the same process; without clearing it, the emptiness check below would prove
  // nothing.
  test::Recorder::Journal().clear();
  size_t before = engine->world().ObjectCount();
  // The valid object comes first on purpose: the dangling reference in the second must also undo,
  // or hold back, the one that had nothing wrong with it.
  errors = LoadText(R"({"objects": [
      {"name": "Good", "components": [{"type": "Recorder", "label": "good"}]},
      {"name": "Bad", "components": [{"type": "Everything", "target": "Nowhere"}]}]})");
  EXPECT_EQ(errors.size(), 1u);
  EXPECT_EQ(engine->world().ObjectCount(), before);
  EXPECT_TRUE(test::Recorder::Journal().empty()) << "nothing of the bad scene woke up";
  EXPECT_EQ(engine->scenes().activeSceneName(), "0.Home");
  EXPECT_TRUE(engine->world().Find("House"));
}

TEST_F(SceneTest, LoadSceneSwitchesAtEndOfFrameAndKeepsSurvivors) {
  LoadErrors errors = engine->scenes().LoadNow("0.Home");
  ASSERT_TRUE(errors.ok());
  World& w = engine->world();
  GameObject* music = w.CreateObject("Music");
  w.DontDestroyOnLoad(music);
  std::vector<std::string> loaded;
  // Registered after the first load, so the list is expected to hold the park scene alone.
  engine->scenes().OnSceneLoaded([&](const SceneRecord& s) { loaded.push_back(s.name); });

  // A component that asks for the switch during Update.
  struct Switcher : Component {
    // The request is made while the old scene's objects are being updated, this component among
    // them, so the switch has to wait until the updates are over. The flag keeps a further Update
    // from asking again.
    void Update() override {
      if (!asked) world().Get<SceneManager>()->LoadScene(1);
      asked = true;
      still = world().Find("House") != nullptr;
    }
    bool asked = false;
    bool still = false;
  };
  // Held through a Ref because the component is destroyed together with House during the frame.
  // The Ref then tests false, where a raw pointer would be left dangling.
  Ref<Switcher> s(w.Find("House")->AddComponent<Switcher>());
  engine->Frame(kFrame);
  EXPECT_FALSE(s) << "the old scene's objects are gone";
  EXPECT_EQ(loaded, (std::vector<std::string>{"1.Park"}));
  EXPECT_FALSE(w.Find("House"));
  EXPECT_TRUE(w.Find("Bench"));
  EXPECT_TRUE(w.Find("Music")) << "objects marked to survive stay";
  // A scene name that is not in the build order is refused at once through the return value.
  EXPECT_FALSE(engine->scenes().LoadScene("9.Moon"));
}

TEST_F(SceneTest, AScenesSurvivorsAreKeptOnceHoweverOftenItIsLoaded) {
  // Replaces the fixture's home scene after the engine has started; the loads below read the new
  // text.
  assets.Write("scenes/home.json", R"({"objects": [{"name": "House"}, {"name": "Shed"},
                                                   {"name": "Yard"}]})");
  World& w = engine->world();
  LoadErrors errors;
  std::vector<Ref<GameObject>> first;
  // From the second visit on, the freshly loaded House and Shed meet the copies kept from the
  // first, and marking them again must not pile up more.
  for (int visit = 0; visit < 4; ++visit) {
    errors = engine->scenes().LoadNow("0.Home");
    ASSERT_TRUE(errors.ok());
    for (const char* name : {"House", "Shed"}) {
      // The search is limited to the active scene, because a survivor with the same name may exist
      // as well and a search by name alone could return that one.
      GameObject* go = w.FindByPath(name, w.activeSceneId());
      ASSERT_NE(go, nullptr);
      w.DontDestroyOnLoad(go);
      // Only the first visit's objects are remembered, to find out at the end which copies were
      // kept.
      if (visit == 0) first.emplace_back(go);
    }
    engine->Frame(kFrame);
    errors = engine->scenes().LoadNow("1.Park");
    ASSERT_TRUE(errors.ok());
    engine->Frame(kFrame);
  }
  struct Case {
    const char* name;
    int count;
  };
  // Yard is the control: it is loaded on each visit but not marked, so none may be left once the
  // park scene has replaced its home.
  for (const Case& c : {Case{"House", 1}, Case{"Shed", 1}, Case{"Yard", 0}}) {
    int count = 0;
    w.ForEachObject([&](GameObject* go) { count += go->name == c.name; });
    EXPECT_EQ(count, c.count) << c.name;
  }
  // The counts alone would also hold if each visit replaced the older copy. These references show
  // that the first copy is the one that stays.
  for (const auto& ref : first) EXPECT_TRUE(ref) << "the survivors of the first visit stay";
}

TEST_F(SceneTest, ValidateListsEveryErrorOfEveryFile) {
  // Neither broken scene is listed in build.json, so validation has to go through the folder
  // itself and not the build order.
  assets.Write("scenes/broken_a.json",
               R"({"objects": [{"name": "A", "components": [{"type": "Nope"}]}]})");
  assets.Write("scenes/broken_b.json", R"({"objects": [{"name": "B", "tag": 3}]})");
  assets.Write("prefabs/Bad.json", R"({"name": "Bad", "components": [{"type": "Everything",
      "flag": 1}]})");
  LoadErrors errors = ValidateSceneData(engine->world(), assets.dir());
  std::vector<std::string> want = {"scenes/broken_a.json: A: Nope: unknown component type",
                                   "scenes/broken_b.json: B: tag: expected a string",
                                   "prefabs/Bad.json: Bad: Everything.flag: expected a bool"};
  // Both content and order are compared: scenes come before prefabs, and the fixture's valid files
  // add no lines. File names here keep their folder, unlike the bare "case.json" of a direct load.
  EXPECT_EQ(errors.messages(), want);
}

}  // namespace
}  // namespace hv
