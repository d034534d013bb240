/*
 * Checks the component registry from lookup to scene loading. Three small types are registered for
 * each test and removed afterwards, giving a chain of bases with a field on every level. The tests
 * look up members along that chain, call operations, read and write fields as JSON, copy
 * components and load short scene documents. World, PrefabLibrary and SceneLoader are the real
 * ones, so a field's path from scene text to component and back is covered. The last two tests
 * apply the same machinery to the transform.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/World.h"
#include "engine/scene/SceneLoader.h"
#include "tests/support/TempAssets.h"
#include "tests/support/TestComponents.h"

namespace hv {
namespace {

using test::Everything;

// A small hierarchy registered only for these tests: an abstract base with a field, an
// operation and a check; a type built on it (typed base); one built on that (by name).
class RegShape : public Component {
 public:
  float width = 1;
  void Grow() { width *= 2; }
  // Being pure, it makes the type abstract, so the registry can have no way to create one.
  virtual int Corners() const = 0;
};
class RegSquare : public RegShape {
 public:
  bool filled = false;
  int Corners() const override { return 4; }
};
class RegTile : public RegSquare {
 public:
  std::string label;
};

// Sorted, so that two snapshots compare equal whatever order the registry lists its types in.
std::vector<std::string> RegisteredNames() {
  std::vector<std::string> names;
  for (const TypeInfo* t : Registry::Get().All()) names.push_back(t->name);
  std::sort(names.begin(), names.end());
  return names;
}

// Registers the test hierarchy and checks that the global registry is as it was afterwards.
class RegistryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Taken before the three types are added, so it is the state TearDown must find again.
    before_ = RegisteredNames();
    Registry::Add<RegShape>("RegShape", [](TypeBuilder<RegShape>& r) {
      r.Field("width", &RegShape::width);
      r.Op("Grow", &RegShape::Grow);
      // An empty string means the component passed; other text is the error, starting with the
      // field's name.
      r.Check([](const RegShape& s) -> std::string {
        return s.width < 0 ? "width: must not be negative" : "";
      });
    });
    Registry::Add<RegSquare>("RegSquare", [](TypeBuilder<RegSquare>& r) {
      r.Base<RegShape>();
      r.Field("filled", &RegSquare::filled);
    });
    Registry::Add<RegTile>("RegTile", [](TypeBuilder<RegTile>& r) {
      // This base is given by its registered name instead of its C++ type, so both ways of naming
      // a base are exercised.
      r.Base("RegSquare");
      r.Field("label", &RegTile::label);
    });
  }
  void TearDown() override {
    // Remove returns false for a name that is gone, so a test may already have removed RegTile
    // itself.
    for (const char* name : {"RegShape", "RegSquare", "RegTile"}) Registry::Get().Remove(name);
    EXPECT_EQ(RegisteredNames(), before_) << "a test left the global registry changed";
  }

  // Loads one scene document; returns the errors.
  LoadErrors Load(const std::string& text) {
    // The text goes through a file, so reading and building both run as they do for a scene on
    // disk, and "case.json" is the name that errors begin with.
    assets_.Write("scenes/case.json", text);
    PrefabLibrary prefabs(world, assets_.dir() / "prefabs");
    SceneLoader loader(world, prefabs);
    json doc;
    if (LoadErrors errors =
            SceneLoader::ReadJson(assets_.dir() / "scenes/case.json", "case.json", doc);
        !errors.ok())
      return errors;
    BuiltFile built;
    LoadErrors errors = loader.BuildScene(doc, "case.json", world.activeSceneId(), built);
    // The roots are activated once the whole document is built, also when the build reported
    // errors, because a bad value does not keep the other objects from existing.
    for (GameObject* root : built.roots) world.ActivateTree(root);
    return errors;
  }

  World world;

 private:
  std::vector<std::string> before_;
  test::TempAssets assets_;
};

TEST_F(RegistryTest, LookupsWalkTheBases) {
  const TypeInfo* tile = Registry::Get().Find("RegTile");
  ASSERT_NE(tile, nullptr);
  EXPECT_NE(tile->FindField("label"), nullptr);
  EXPECT_NE(tile->FindField("filled"), nullptr) << "one base up, by name";
  EXPECT_NE(tile->FindField("width"), nullptr) << "two bases up, through a typed base";
  EXPECT_NE(tile->FindOp("Grow"), nullptr);
  EXPECT_EQ(tile->FindField("height"), nullptr);
  EXPECT_TRUE(tile->IsA("RegShape"));
  EXPECT_FALSE(Registry::Get().Find("RegShape")->IsA("RegTile"));
  std::vector<std::string> fields;
  for (const FieldInfo* f : tile->AllFields()) fields.push_back(f->name);
  // Fields are listed from the outermost base down to the type itself.
  EXPECT_EQ(fields, (std::vector<std::string>{"width", "filled", "label"}));
  EXPECT_FALSE(Registry::Get().Find("RegShape")->create) << "an abstract base is not made";

  // Component lookups by a base's name find the derived component, and so do calls.
  GameObject* go = world.CreateObject("Floor");
  auto* t = go->AddComponent<RegTile>();
  EXPECT_EQ(Registry::Get().FindOn(go, "RegShape"), t);
  MemberRef grow = Resolve(go, "RegShape.Grow");
  ASSERT_TRUE(grow) << grow.error;
  EXPECT_EQ(grow.component, t);
  EXPECT_EQ(CallOperation(go, "RegTile.Grow", nullptr, nullptr), "");
  // Resolve only found Grow without running it; the one call through CallOperation doubles the
  // width from 1 to 2. Grow is declared on RegShape but is reached under RegTile's name.
  EXPECT_FLOAT_EQ(t->width, 2);

  // Instantiate copies the bases' fields too; the base's check runs on the derived type.
  t->label = "blue";
  t->filled = true;
  GameObject* copy = world.Instantiate(go);
  auto* c = copy->GetComponent<RegTile>();
  ASSERT_NE(c, nullptr);
  EXPECT_FLOAT_EQ(c->width, 2);
  EXPECT_TRUE(c->filled);
  EXPECT_EQ(c->label, "blue");
  // Writing the member directly bypasses the check, so the bad value stays until RunChecks looks
  // at it.
  c->width = -1;
  EXPECT_EQ(Registry::Get().Find("RegTile")->RunChecks(*c).messages(),
            std::vector<std::string>{"width: must not be negative"});
}

TEST_F(RegistryTest, ResolveSaysWhatIsMissing) {
  GameObject* go = world.CreateObject("Floor");
  go->AddComponent<RegSquare>();
  struct Case {
    const char* name;
    MemberRef::Status status;
    const char* error;
  };
  // The member is looked up on the named type before the object is searched: RegTile.label is a
  // valid name and fails only because Floor carries a RegSquare. RegShape.width succeeds on the
  // same object, as a RegSquare is also a RegShape.
  const Case cases[] = {
      {"RegSquare.filled", MemberRef::Status::Found, ""},
      {"RegShape.width", MemberRef::Status::Found, ""},
      {"RegSquare", MemberRef::Status::BadName, "expected Component.member, got 'RegSquare'"},
      {"Nope.width", MemberRef::Status::UnknownType, "unknown component type 'Nope'"},
      {"RegSquare.height", MemberRef::Status::UnknownMember,
       "no field or operation 'height' on RegSquare"},
      {"RegTile.label", MemberRef::Status::NoComponent, "'Floor' has no RegTile"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemberRef m = Resolve(go, c.name);
    EXPECT_EQ(m.status, c.status);
    EXPECT_EQ(m.error, c.error);
  }
}

TEST_F(RegistryTest, ASecondRegistrationReplacesTheFirstAndSaysSo) {
  LogCapture log;
  // Puts a different class under the name RegTile, so the stored type and the absent label show
  // which registration is in force.
  Registry::Add<RegSquare>("RegTile", [](TypeBuilder<RegSquare>& r) { r.Base<RegShape>(); });
  EXPECT_TRUE(log.Contains("Component type RegTile registered twice; the later one is used"));
  const TypeInfo* info = Registry::Get().Find("RegTile");
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->type, std::type_index(typeid(RegSquare)));
  EXPECT_EQ(info->FindField("label"), nullptr);
  // One removal is enough, since the second registration replaced the first rather than being
  // stacked on it; a further removal finds nothing.
  EXPECT_TRUE(Registry::Get().Remove("RegTile"));
  EXPECT_EQ(Registry::Get().Find("RegTile"), nullptr);
  EXPECT_FALSE(Registry::Get().Remove("RegTile"));
}

// Every kind of field reads scene data and writes it back in the same form.
TEST_F(RegistryTest, EveryFieldKindReadsAndWritesBack) {
  // Supplies what a field needs to turn text into references: object paths are looked up in this
  // test's world, and prefabs are refused with an error.
  struct Paths : FieldContext {
    World& w;
    explicit Paths(World& world) : w(world) {}
    GameObject* ResolvePath(const std::string& p) override { return w.FindNamed(p); }
    LoadErrors ResolvePrefab(const std::string&, GameObject*& out) override {
      out = nullptr;
      return "no prefabs here";
    }
  } paths(world);
  // The path values below name Lamp and its child Shelf. Lamp has its own Everything because the
  // onPoke case calls an operation on that component there.
  GameObject* lamp = world.CreateObject("Lamp");
  lamp->AddComponent<Everything>();
  world.CreateObject("Shelf", lamp->transform());
  auto* e = world.CreateObject("Probe")->AddComponent<Everything>();
  const TypeInfo* type = Registry::Get().Find("Everything");
  struct Case {
    const char* field;
    const char* value;
    const char* written;  // what write gives back (the value when empty)
  };
  // A written form is given only where it differs from the input. Two numbers for v3 gain a z of
  // 0, the colour's hex alpha 80 becomes 128 / 255, about 0.502, and a mood given as number 1 is
  // written back by name.
  const Case cases[] = {
      {"flag", "true", ""},
      {"count", "-7", ""},
      {"amount", "2.5", ""},
      {"text", R"("hi")", ""},
      {"v2", "[1.5,-2.0]", ""},
      {"v3", "[1.0,2.0]", "[1.0,2.0,0.0]"},
      {"color", R"("#ff000080")", "[1.0,0.0,0.0,0.501960813999176]"},
      {"mood", R"("Sleepy")", ""},
      {"mood", "1", R"("Happy")"},
      {"numbers", "[3,1,2]", ""},
      {"objects", R"(["Lamp/Shelf","Lamp"])", ""},
      {"target", R"("Lamp")", ""},
      {"target", "null", ""},
      {"peer", R"("Lamp")", ""},
      {"sprite", "null", ""},
      {"onPoke", R"({"arg":5,"component":"Everything","op":"Add","target":"Lamp"})", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.field) + " = " + c.value);
    const FieldInfo* f = type->FindField(c.field);
    ASSERT_NE(f, nullptr);
    // All cases share one component, so a field tested twice must take the new value over the old
    // one.
    EXPECT_EQ(f->read(*e, json::parse(c.value), paths), "");
    // The comparison is on text, so number form and key order count as well as the values.
    EXPECT_EQ(f->write(*e, paths).dump(), *c.written ? c.written : c.value);
  }
}

// A bad value names the file, the object's path, the component and the field, also for a
// field that the type has from a base.
TEST_F(RegistryTest, ABadValueNamesFilePathComponentAndField) {
  struct Case {
    const char* component;
    const char* error;
  };
  // The first two values have the wrong JSON type and fail while being read. A width of -3 reads
  // well and is turned down by RegShape's check, yet it is reported in the same form, under the
  // derived type's name.
  const Case cases[] = {
      {R"({"type": "RegTile", "width": "wide"})",
       "case.json: Room/Floor: RegTile.width: expected a number"},
      {R"({"type": "RegTile", "filled": 1})",
       "case.json: Room/Floor: RegTile.filled: expected a bool"},
      {R"({"type": "RegTile", "width": -3})",
       "case.json: Room/Floor: RegTile.width: must not be negative"},
      {R"({"type": "RegShape"})",
       "case.json: Room/Floor: RegShape: cannot be added in scene data (a base of other types, or "
       "part of every object)"},
      {R"({"type": "Transform"})",
       "case.json: Room/Floor: Transform: cannot be added in scene data (a base of other types, "
       "or part of every object)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.component);
    LoadErrors errors = Load(std::string(R"({"objects": [{"name": "Room",
        "children": [{"name": "Floor", "components": [)") +
                             c.component + "]}]}]}");
    // Compares the whole list, so one mistake must give exactly one message.
    EXPECT_EQ(errors.messages(), std::vector<std::string>{c.error});
  }
}

// The transform is registered like any component: scene data, scripts and copies share one path.
TEST_F(RegistryTest, TheTransformIsReadWrittenAndCopiedThroughItsFields) {
  ASSERT_EQ(Load(R"({"objects": [{"name": "Sign", "position": [1, 2], "rotation": 270,
      "scale": 2, "children": [{"name": "Card", "rect": {"size": [30, 40], "pivot": [0, 1]}}]}]})")
                .messages(),
            std::vector<std::string>{});
  GameObject* sign = world.FindNamed("Sign");
  ASSERT_NE(sign, nullptr);
  MemberRef pos = Resolve(sign, "Transform.position");
  ASSERT_TRUE(pos) << pos.error;
  // The fields written here refer to no other objects, so this context resolves nothing.
  struct NoPaths : FieldContext {
    GameObject* ResolvePath(const std::string&) override { return nullptr; }
    LoadErrors ResolvePrefab(const std::string&, GameObject*& out) override {
      out = nullptr;
      return "no prefabs";
    }
  } none;
  EXPECT_EQ(pos.field->write(*pos.component, none).dump(), "[1.0,2.0,0.0]");
  // The component found for position serves here too, because scale is a field of the same
  // Transform.
  EXPECT_EQ(Resolve(sign, "Transform.scale").field->write(*pos.component, none).dump(),
            "[2.0,2.0,2.0]");
  GameObject* card = world.FindNamed("Sign/Card");
  MemberRef size = Resolve(card, "RectTransform.size");
  ASSERT_TRUE(size) << size.error;
  EXPECT_EQ(size.field->write(*size.component, none).dump(), "[30.0,40.0]");
  EXPECT_TRUE(Resolve(card, "Transform.position")) << "a RectTransform is a Transform";

  GameObject* copy = world.Instantiate(sign);
  EXPECT_EQ(copy->transform()->localPosition(), sign->transform()->localPosition());
  EXPECT_EQ(copy->transform()->localEulerAngles(), sign->transform()->localEulerAngles())
      << "the rotation is copied as given, not through a quaternion";
  EXPECT_EQ(copy->transform()->localScale(), (Vector3{2, 2, 2}));
  RectTransform* cardCopy = copy->transform()->GetChild(0)->gameObject()->rectTransform();
  ASSERT_NE(cardCopy, nullptr);
  EXPECT_EQ(cardCopy->sizeDelta, (Vector2{30, 40}));
  EXPECT_EQ(cardCopy->pivot, (Vector2{0, 1}));
}

// The world-space views read and write through the parent; the local fields stay what copies
// carry, so a copy under another parent keeps its local pose.
TEST_F(RegistryTest, TheTransformsWorldViewsGoThroughTheParent) {
  ASSERT_EQ(Load(R"({"objects": [{"name": "Shelf", "position": [10, 0], "rotation": 90,
      "scale": 2, "children": [{"name": "Cup", "position": [1, 0], "rotation": 15}]},
      {"name": "Table", "position": [-3, 4]}]})")
                .messages(),
            std::vector<std::string>{});
  Transform* cup = world.FindNamed("Shelf/Cup")->transform();
  const PoseFields& pose = PoseFields::Get();
  auto near = [](Vector3 a, Vector3 b) { return Vector3::Distance(a, b) < 1e-4f; };
  EXPECT_PRED2(near, pose.position->getVector3(*cup), (Vector3{1, 0, 0}));
  // Cup's local (1, 0) is doubled to (2, 0) by Shelf's scale, turned by 90 degrees to (0, 2) and
  // moved by (10, 0) to (10, 2). The rotations add up to 90 + 15 = 105.
  EXPECT_PRED2(near, pose.worldPosition->getVector3(*cup), (Vector3{10, 2, 0}));
  EXPECT_NEAR(pose.worldRotation->getVector3(*cup).z, 105, 1e-3);

  struct Case {
    const char* field;
    const char* value;
    Vector3 local;  // position, or Euler angles for the rotations
  };
  // Writing world (4, 5) runs the parent's steps backwards: less (10, 0) it is (-6, 5), turned by
  // -90 degrees it is (5, 6), and halved it is (2.5, 3). World rotation 30 under a parent at 90
  // leaves -60. The plain fields store what they are given.
  const Case cases[] = {
      {"Transform.worldPosition", "[4, 5]", {2.5f, 3, 0}},
      {"Transform.position", "[4, 5]", {4, 5, 0}},
      {"Transform.worldRotation", "30", {0, 0, -60}},
      {"Transform.rotation", "30", {0, 0, 30}},
  };
  struct NoPaths : FieldContext {
    GameObject* ResolvePath(const std::string&) override { return nullptr; }
    LoadErrors ResolvePrefab(const std::string&, GameObject*& out) override {
      out = nullptr;
      return "no prefabs";
    }
  } none;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    // Each case starts from the same pose, so an earlier write cannot help a later one pass.
    cup->SetLocalPosition({1, 0, 0});
    cup->SetLocalEulerAngles({0, 0, 15});
    MemberRef m = Resolve(cup->gameObject(), c.field);
    ASSERT_TRUE(m) << m.error;
    ASSERT_TRUE(m.field->read(*m.component, json::parse(c.value), none).ok());
    // Leaves off the first letter to match both "rotation" and "worldRotation".
    bool rotation = std::string(c.field).find("otation") != std::string::npos;
    Vector3 got = rotation ? cup->localEulerAngles() : cup->localPosition();
    // Brings the angle to its signed form, so that 300 and -60 count as the same turn.
    if (rotation) got.z = Mathf::DeltaAngle(0, got.z);
    EXPECT_PRED2(near, got, c.local);
  }

  // Copying the fields onto an object under another parent carries the local pose only.
  cup->SetLocalPosition({1, 0, 0});
  GameObject* other = world.CreateObject("Saucer", world.FindNamed("Table")->transform());
  // Under Table at (-3, 4) the copied local (1, 0) lies at world (-2, 4). Had the world views been
  // copied too, Saucer would have landed on Cup's own world position, (10, 2).
  Registry::Get().Find("Transform")->CopyFields(*other->transform(), *cup);
  EXPECT_PRED2(near, other->transform()->localPosition(), (Vector3{1, 0, 0}));
  EXPECT_PRED2(near, other->transform()->position(), (Vector3{-2, 4, 0}));
}

}  // namespace
}  // namespace hv
