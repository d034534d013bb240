/*
 * Drives a World frame by frame with Step and checks what comes out: the order of component
 * handlers, module hooks, delayed calls and sequences, and how objects are created, destroyed,
 * copied, found and placed. Handler tests read one journal, Recorder::Journal(), to which Recorder
 * components append lines such as "a:Update". That journal lives outside the worlds, so the
 * fixture empties it before each test, and tests clear it again to drop setup lines before the
 * frames they compare. Creation and destruction take effect at different points of a frame, so
 * many checks depend on how many Step calls came before.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "tests/support/TestComponents.h"

namespace hv {
namespace {

using test::Everything;
using test::Recorder;

// Shorter than a fixed step, so frames without FixedUpdate stay easy to read.
constexpr double kFrame = 0.005;

// A module that writes its hooks into the same journal as the components.
class JournalModule : public WorldModule {
 public:
  // The hooks push plain strings with a "module:" prefix, so a single vector comparison shows how
  // they interleave with component lines.
  void BeginFrame() override { Recorder::Journal().push_back("module:BeginFrame"); }
  void FixedStep(float) override { Recorder::Journal().push_back("module:FixedStep"); }
  void AfterUpdate() override { Recorder::Journal().push_back("module:AfterUpdate"); }
  void AfterSequences() override { Recorder::Journal().push_back("module:AfterSequences"); }
  void AfterLateUpdate() override { Recorder::Journal().push_back("module:AfterLateUpdate"); }
  void Render() override { Recorder::Journal().push_back("module:Render"); }
};

// Records the phases that sequences and delayed calls run in.
class Phases : public Recorder {
 public:
  // The base Start runs first so that "Start" is journaled before anything is scheduled. The zero
  // delay does not make Invoke call Delayed here: it runs later in the same frame, after Update.
  void Start() override {
    Recorder::Start();
    Invoke(&Phases::Delayed, 0);
    StartSequence(Run());
  }
  void Delayed() { Note("Invoke"); }
  // Nothing is noted before the first wait, so starting the sequence leaves no trace in frame 1.
  // The two notes then land in different phases of frame 2.
  Sequence Run() {
    co_await NextFrame();
    Note("Sequence");
    co_await EndOfFrame();
    Note("EndOfFrame");
  }
};

class WorldTest : public ::testing::Test {
 protected:
  // A new fixture brings a new world but not a new journal; without the clear, lines from an
  // earlier test would break the exact comparisons.
  void SetUp() override { Recorder::Journal().clear(); }
  World world;
};

TEST_F(WorldTest, FrameRunsPhasesInOrder) {
  JournalModule module;
  world.AddModule(&module);
  GameObject* go = world.CreateObject("A");
  auto* r = go->AddComponent<Phases>();
  // The label is set after AddComponent has already run Awake and OnEnable, which is why those two
  // lines carry the object's name "A" and later ones the label "a".
  r->label = "a";
  // Awake and OnEnable run at once; Start waits for the first frame.
  EXPECT_EQ(Recorder::Journal(), (std::vector<std::string>{"A:Awake", "A:OnEnable"}));
  Recorder::Journal().clear();

  world.Step(0.02);  // exactly one fixed step
  world.Step(0.02);
  // Per phase, the component's line comes before the module's hook: FixedUpdate before FixedStep,
  // LateUpdate before AfterLateUpdate. The call with zero delay falls between Update and
  // AfterUpdate.
  std::vector<std::string> want = {
      // frame 1
      "module:BeginFrame", "a:Start", "a:FixedUpdate", "module:FixedStep", "a:Update", "a:Invoke",
      "module:AfterUpdate", "module:AfterSequences", "a:LateUpdate", "module:AfterLateUpdate",
      "module:Render",
      // frame 2: the sequence resumes after Update, its end-of-frame wait after drawing
      "module:BeginFrame", "a:FixedUpdate", "module:FixedStep", "a:Update", "module:AfterUpdate",
      "a:Sequence", "module:AfterSequences", "a:LateUpdate", "module:AfterLateUpdate",
      "module:Render", "a:EndOfFrame"};
  EXPECT_EQ(Recorder::Journal(), want);
  // The module is a local and dies before the fixture's world does, so it is unregistered while
  // both still exist.
  world.RemoveModule(&module);
}

TEST_F(WorldTest, FixedStepsFollowGameTime) {
  struct Case {
    double frame;
    float timeScale;
    int fixedSteps;
  };
  // With a fixed step of 0.02 s, a 0.05 s frame holds two steps with 0.01 s over, and 0.04 s at
  // half speed is 0.02 s of game time, so one. Ten seconds would be 500 steps, but a single frame
  // is expected to stop at 8.
  for (Case c : {Case{0.01, 1, 0}, Case{0.02, 1, 1}, Case{0.05, 1, 2}, Case{0.05, 0, 0},
                 Case{0.04, 0.5f, 1}, Case{10.0, 1, 8}}) {
    // A fresh world per case, so that no time left over from one case can add a step to the next.
    World w;
    w.time().timeScale = c.timeScale;
    Recorder::Journal().clear();
    w.CreateObject("A")->AddComponent<Recorder>();
    // A zero-length frame gets Start out of the way without advancing game time, so the measured
    // frame begins from nothing.
    w.Step(0);  // Start
    Recorder::Journal().clear();
    w.Step(c.frame);
    int n = static_cast<int>(std::count(Recorder::Journal().begin(), Recorder::Journal().end(),
                                        std::string("A:FixedUpdate")));
    EXPECT_EQ(n, c.fixedSteps) << "frame " << c.frame << " scale " << c.timeScale;
  }
}

TEST_F(WorldTest, ObjectsCreatedAndDestroyedDuringAFrame) {
  // A component that spawns another object in Update and destroys itself.
  struct Spawner : Recorder {
    void Update() override {
      Recorder::Update();
      if (spawned) return;
      spawned = true;
      // AddComponent wakes the new component inside this call, so b's Awake and OnEnable appear in
      // the middle of a's Update.
      world().CreateObject("b")->AddComponent<Recorder>();
      // Destroy only marks the object here. The component stays alive until the end of the frame,
      // so the Note that follows may still use it.
      world().Destroy(gameObject());
      Note("after Destroy");
    }
    bool spawned = false;
  };
  GameObject* a = world.CreateObject("A");
  auto* s = a->AddComponent<Spawner>();
  s->label = "a";
  Ref<GameObject> ref(a);
  // Drops the Awake and OnEnable lines that adding the Spawner wrote.
  Recorder::Journal().clear();
  world.Step(kFrame);
  // The new object is awake at once but starts next frame; the destroyed one
  // finishes its frame and goes at the end of it.
  std::vector<std::string> want = {"a:Start",         "a:Update",     "b:Awake",     "b:OnEnable",
                                   "a:after Destroy", "a:LateUpdate", "a:OnDisable", "a:OnDestroy"};
  EXPECT_EQ(Recorder::Journal(), want);
  EXPECT_FALSE(ref);
  Recorder::Journal().clear();
  // Had a survived, its lines would show up here too. b gets Start and its first Update within the
  // same frame.
  world.Step(kFrame);
  EXPECT_EQ(Recorder::Journal(), (std::vector<std::string>{"b:Start", "b:Update", "b:LateUpdate"}));
}

TEST_F(WorldTest, DeactivationDisablesAndReactivationDoesNotAwakeTwice) {
  GameObject* parent = world.CreateObject("P");
  GameObject* child = world.CreateObject("C", parent->transform());
  child->AddComponent<Recorder>()->label = "c";
  world.Step(kFrame);
  Recorder::Journal().clear();
  // Switching off the parent reaches the child through the hierarchy: its effective state changes,
  // while its own flag stays set.
  parent->SetActive(false);
  EXPECT_FALSE(child->activeInHierarchy());
  EXPECT_TRUE(child->activeSelf());
  world.Step(kFrame);
  parent->SetActive(true);
  world.Step(kFrame);
  // The frame spent inactive adds no lines, and coming back gives OnEnable alone, with neither
  // Awake nor Start repeated.
  EXPECT_EQ(Recorder::Journal(),
            (std::vector<std::string>{"c:OnDisable", "c:OnEnable", "c:Update", "c:LateUpdate"}));
}

TEST_F(WorldTest, AThrowingHandlerIsLoggedAndTheFrameGoesOn) {
  LogCapture logs;
  // The throwing object is created first, so its Update comes before the good one's, and the
  // exception has a later handler it could have cut off.
  auto* bad = world.CreateObject("Bad")->AddComponent<Recorder>();
  bad->throwInUpdate = true;
  bad->label = "bad";
  world.CreateObject("Good")->AddComponent<Recorder>()->label = "good";
  world.Step(kFrame);
  world.Step(kFrame);
  // The log entry names the component type, the handler and the object 'Bad', not the label "bad"
  // used in the journal.
  EXPECT_TRUE(logs.Contains("Recorder.Update on 'Bad': boom"));
  auto& j = Recorder::Journal();
  EXPECT_EQ(std::count(j.begin(), j.end(), std::string("good:Update")), 2);
  // Two frames give two LateUpdate lines, so a component that threw in Update is neither skipped
  // for the rest of the frame nor switched off.
  EXPECT_EQ(std::count(j.begin(), j.end(), std::string("bad:LateUpdate")), 2);
}

TEST_F(WorldTest, AThrowingEndOfFrameJobIsLoggedAndTheJobsAfterItRun) {
  LogCapture logs;
  std::vector<std::string> ran;
  world.AtEndOfFrame([&] {
    ran.push_back("first");
    throw std::out_of_range("number out of range");
  });
  world.AtEndOfFrame([&] {
    ran.push_back("second");
    // An int is not a std::exception and has no what() text, so this job covers the "unknown
    // error" message.
    throw 42;
  });
  world.AtEndOfFrame([&] { ran.push_back("third"); });
  EXPECT_NO_THROW(world.Step(kFrame));
  EXPECT_EQ(ran, (std::vector<std::string>{"first", "second", "third"}));
  EXPECT_TRUE(logs.Contains("End-of-frame job: number out of range"));
  EXPECT_TRUE(logs.Contains("End-of-frame job: unknown error"));
  EXPECT_NO_THROW(world.Step(kFrame)) << "the jobs ran once";
  // Still three entries after a second frame: a job leaves the queue even when it threw.
  EXPECT_EQ(ran.size(), 3u);
}

TEST_F(WorldTest, RefEmptiesWhenItsTargetIsDestroyed) {
  GameObject* go = world.CreateObject("Chair");
  auto* e = go->AddComponent<Everything>();
  // One Ref to the object and one to its component, so their lifetimes can be told apart:
  // destroying the component must leave the object's Ref filled.
  Ref<GameObject> obj(go);
  Ref<Everything> comp(e);
  world.Destroy(e);
  EXPECT_TRUE(comp) << "a component goes at the end of the frame, not at once";
  world.Step(kFrame);
  EXPECT_FALSE(comp);
  EXPECT_TRUE(obj);
  try {
    comp->Poke();
    FAIL() << "dereferencing an empty Ref must throw";
  } catch (const MissingReference& m) {
    // The error can still name the type and the owner although the component itself is already
    // gone.
    EXPECT_NE(std::string(m.what()).find("Everything on 'Chair'"), std::string::npos) << m.what();
  }
  world.Destroy(go);
  world.Step(kFrame);
  EXPECT_FALSE(obj);
  EXPECT_THROW((void)obj->name, MissingReference);
  // Free enough slots that the world starts reusing them, then fill them: a new object in the
  // freed slot is not the old one.
  for (int i = 0; i < 100; ++i) world.Destroy(world.CreateObject("gone"));
  world.Step(kFrame);
  // The Ref keeps its old handle after the target is gone, so its index can be compared with those
  // of the new objects.
  bool reused = false;
  for (int i = 0; i < 200; ++i)
    reused |= world.CreateObject("filler")->handle().index == obj.handle().index;
  EXPECT_TRUE(reused) << "the chair's slot was never handed out again";
  // A live object may now sit at the same index, yet the Ref stays empty: the index alone does not
  // identify a target.
  EXPECT_FALSE(obj);
  EXPECT_THROW((void)obj->name, MissingReference);
}

// Per-frame handlers run in creation order, also once destroyed objects' slots are reused.
TEST_F(WorldTest, UpdateOrderIsCreationOrderAfterSlotsAreReused) {
  struct Case {
    const char* name;
    bool (*destroyed)(int i);  // of 150 objects
  };
  // Each pattern destroys 100 of the 150 objects, leaving gaps at the front, at the back,
  // scattered or in the middle.
  const Case cases[] = {
      {"the first hundred", [](int i) { return i < 100; }},
      {"the last hundred", [](int i) { return i >= 50; }},
      {"two of every three", [](int i) { return i % 3 != 0; }},
      {"a block in the middle", [](int i) { return i >= 25 && i < 125; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    World w;
    std::vector<GameObject*> all;
    std::vector<uint32_t> oldSlots;
    for (int i = 0; i < 150; ++i) {
      GameObject* go = w.CreateObject("o" + std::to_string(i));
      go->AddComponent<Recorder>();
      all.push_back(go);
    }
    std::vector<std::string> want;
    for (int i = 0; i < 150; ++i) {
      if (c.destroyed(i)) {
        // The index is read before Destroy, while the object exists; after the next Step these
        // pointers in the vector dangle.
        oldSlots.push_back(all[i]->handle().index);
        w.Destroy(all[i]);
      } else {
        // Survivors are added in creation order, which makes this list the expected update order.
        // No label is set, so lines use the object's name.
        want.push_back("o" + std::to_string(i) + ":Update");
      }
    }
    // Slots are freed when the destruction is carried out at the end of this frame, so it must run
    // before the late objects are made.
    w.Step(kFrame);
    // Objects made now take freed slots; they still update after every older one.
    bool reused = false;
    for (const char* late : {"late", "later", "latest"}) {
      GameObject* go = w.CreateObject(late);
      go->AddComponent<Recorder>();
      reused |= std::find(oldSlots.begin(), oldSlots.end(), go->handle().index) != oldSlots.end();
      want.push_back(std::string(late) + ":Update");
    }
    EXPECT_TRUE(reused) << "no freed slot was reused, so the case shows nothing";
    w.Step(kFrame);  // the late ones start
    Recorder::Journal().clear();
    w.Step(kFrame);
    std::vector<std::string> updates;
    for (const auto& line : Recorder::Journal())
      if (line.ends_with(":Update")) updates.push_back(line);
    // For "two of every three" the list is o0, o3 and so on to o147, then late, later, latest: 53
    // lines. Updating in slot order could put the late ones among the older ones.
    EXPECT_EQ(updates, want);
  }
}

// A component without a handler stops being called; one whose handler comes from a base keeps it.
TEST_F(WorldTest, OnlyComponentsWithAHandlerAreCalledEachFrame) {
  struct Quiet : Component {};
  struct Inherits : Recorder {};  // Update, FixedUpdate and LateUpdate come from Recorder
  GameObject* go = world.CreateObject("A");
  go->AddComponent<Quiet>();
  auto* r = go->AddComponent<Inherits>();
  r->label = "heir";
  // Each frame is exactly one fixed step long, so FixedUpdate is expected as often as Update.
  for (int i = 0; i < 3; ++i) world.Step(0.02);
  auto& j = Recorder::Journal();
  EXPECT_EQ(std::count(j.begin(), j.end(), std::string("heir:Update")), 3);
  EXPECT_EQ(std::count(j.begin(), j.end(), std::string("heir:FixedUpdate")), 3);
  EXPECT_EQ(std::count(j.begin(), j.end(), std::string("heir:LateUpdate")), 3);
  // Disabled for a frame and enabled again, it is still called.
  r->SetEnabled(false);
  world.Step(0.02);
  r->SetEnabled(true);
  j.clear();
  world.Step(0.02);
  // Exactly one: zero would mean that enabling did not bring the component back, two that it was
  // registered twice.
  EXPECT_EQ(std::count(j.begin(), j.end(), std::string("heir:Update")), 1);
}

TEST_F(WorldTest, InstantiateCopiesTreeAndRemapsInnerReferences) {
  GameObject* outside = world.CreateObject("Outside");
  GameObject* root = world.CreateObject("Bed");
  GameObject* pillow = world.CreateObject("Pillow", root->transform());
  pillow->transform()->SetLocalPosition({1, 2, 0});
  auto* e = root->AddComponent<Everything>();
  e->target = pillow;
  // One reference into the copied tree and one out of it, to show that only the first is
  // redirected.
  e->objects = {Ref<GameObject>(root), Ref<GameObject>(outside)};
  auto* pe = pillow->AddComponent<Everything>();
  // A reference from the child up to a component on the root, so remapping has to work across
  // objects and for components as well.
  pe->peer = e;
  pe->count = 7;

  GameObject* copy = world.Instantiate(root);
  // The suffix goes on the root only; the child keeps its plain name.
  EXPECT_EQ(copy->name, "Bed(Clone)");
  ASSERT_EQ(copy->transform()->childCount(), 1);
  GameObject* copyPillow = copy->transform()->GetChild(0)->gameObject();
  EXPECT_EQ(copyPillow->name, "Pillow");
  EXPECT_EQ(copyPillow->transform()->localPosition(), Vector3(1, 2, 0));
  auto* ce = copy->GetComponent<Everything>();
  auto* cpe = copyPillow->GetComponent<Everything>();
  EXPECT_EQ(ce->target.get(), copyPillow) << "points into the copy";
  EXPECT_EQ(ce->objects.at(0).get(), copy);
  EXPECT_EQ(ce->objects.at(1).get(), outside) << "points outside the template: kept";
  EXPECT_EQ(cpe->peer.get(), ce);
  EXPECT_EQ(cpe->count, 7);
  EXPECT_EQ(e->target.get(), pillow) << "the template is untouched";
}

TEST_F(WorldTest, DelayedCallsAndSequencesFollowTimeScale) {
  struct Timed : Component {
    int invoked = 0;
    int repeated = 0;
    int realSteps = 0;
    int scaledSteps = 0;
    void Ping() { ++invoked; }
    void Tick() { ++repeated; }
    Sequence Scaled() {
      co_await WaitForSeconds(0.5);
      ++scaledSteps;
    }
    Sequence Real() {
      co_await WaitForSecondsRealtime(0.5);
      ++realSteps;
    }
  };
  // Expected counts after one real second. At scale 1, Tick is due at 0.25, 0.5, 0.75 and 1.0 s,
  // so four times. At 0.5 just half a second of game time passes: two ticks, and Ping once. At 0
  // game time stands still and only the realtime wait ends.
  struct Case {
    float timeScale;
    int invoked, repeated, scaled, real;
  };
  // One second of frames: Invoke after 0.5 s, InvokeRepeating every 0.25 s from 0.25 s.
  for (Case c : {Case{1, 1, 4, 1, 1}, Case{0, 0, 0, 0, 1}, Case{0.5f, 1, 2, 1, 1}}) {
    World w;
    auto* t = w.CreateObject("T")->AddComponent<Timed>();
    w.time().timeScale = c.timeScale;
    t->Invoke(&Timed::Ping, 0.5);
    t->InvokeRepeating(&Timed::Tick, 0.25, 0.25);
    t->StartSequence(t->Scaled());
    t->StartSequence(t->Real());
    EXPECT_TRUE(t->IsInvoking(&Timed::Ping));
    for (int i = 0; i < 60; ++i) w.Step(1.0 / 60);
    EXPECT_EQ(t->invoked, c.invoked) << "scale " << c.timeScale;
    EXPECT_EQ(t->repeated, c.repeated) << "scale " << c.timeScale;
    EXPECT_EQ(t->scaledSteps, c.scaled) << "scale " << c.timeScale;
    EXPECT_EQ(t->realSteps, c.real) << "scale " << c.timeScale;
    // A repeating call stays scheduled after each run, so it has to be cancelled before IsInvoking
    // turns false.
    t->CancelInvoke(&Timed::Tick);
    EXPECT_FALSE(t->IsInvoking(&Timed::Tick));
  }
}

TEST_F(WorldTest, SequencesStopWithTheirObject) {
  struct Looper : Component {
    int steps = 0;
    // The loop has no exit of its own; it ends only because the world drops the sequence.
    Sequence Loop() {
      for (;;) {
        ++steps;
        co_await NextFrame();
      }
    }
  };
  GameObject* go = world.CreateObject("L");
  auto* l = go->AddComponent<Looper>();
  l->StartSequence(l->Loop());
  world.Step(kFrame);
  world.Step(kFrame);
  // StartSequence runs the body up to its first wait, which counts one, and each of the two frames
  // adds one more.
  EXPECT_EQ(l->steps, 3);
  go->SetActive(false);
  world.Step(kFrame);
  go->SetActive(true);
  world.Step(kFrame);
  EXPECT_EQ(l->steps, 3) << "deactivation stops sequences for good";
  // The count shows that the sequence was removed, not merely paused while the object was
  // inactive.
  EXPECT_EQ(world.RunningSequences(), 0u);
  // Invokes survive deactivation but not destruction.
  struct Late : Component {
    int n = 0;
    void Hit() { ++n; }
  };
  auto* late = go->AddComponent<Late>();
  // The delay is shorter than kFrame, so the call is due in the very next frame, when the object
  // is already inactive.
  late->Invoke(&Late::Hit, 0.001);
  go->SetActive(false);
  world.Step(kFrame);
  EXPECT_EQ(late->n, 1);
  late->Invoke(&Late::Hit, 0.001);
  world.Destroy(go);
  world.Step(kFrame);
  world.Step(kFrame);
  // The component is gone by now, so the question goes to the world and not through the late
  // pointer.
  EXPECT_FALSE(world.IsInvoking(nullptr, nullptr));
}

TEST_F(WorldTest, FindsByNameTagPathAndType) {
  GameObject* a = world.CreateObject("Room");
  GameObject* b = world.CreateObject("Chair", a->transform());
  GameObject* c = world.CreateObject("Chair", a->transform());
  b->tag = c->tag = "Seat";
  c->AddComponent<Everything>();
  b->SetActive(false);
  EXPECT_EQ(world.Find("Chair"), c) << "inactive objects are not found by name";
  EXPECT_EQ(world.FindByPath("Room/Chair", world.activeSceneId()), b)
      << "path: first in sibling order";
  // Both chairs carry the tag, but b is inactive and is left out.
  EXPECT_EQ(world.FindGameObjectsWithTag("Seat").size(), 1u);
  EXPECT_EQ(world.FindObjectOfType<Everything>(), c->GetComponent<Everything>());
  b->AddComponent<Everything>();
  // The flag decides whether inactive objects count: without them just c matches, with them b as
  // well.
  EXPECT_EQ(world.FindObjectsOfType<Everything>(false).size(), 1u);
  EXPECT_EQ(world.FindObjectsOfType<Everything>(true).size(), 2u);
  c->transform()->SetAsFirstSibling();
  EXPECT_EQ(c->transform()->GetSiblingIndex(), 0);
  // Both chairs share one path, so moving c to the front changes which of them it finds.
  EXPECT_EQ(world.FindByPath("Room/Chair", world.activeSceneId()), c);
}

TEST_F(WorldTest, ReparentingKeepsOrMovesTheWorldPose) {
  GameObject* p = world.CreateObject("P");
  p->transform()->SetPosition({10, 0, 0});
  p->transform()->SetLocalScale({2, 2, 1});
  GameObject* kept = world.CreateObject("Kept");
  kept->transform()->SetPosition({1, 1, 0});
  GameObject* moved = world.CreateObject("Moved");
  moved->transform()->SetPosition({1, 1, 0});
  kept->transform()->SetParent(p->transform(), true);
  moved->transform()->SetParent(p->transform(), false);
  EXPECT_NEAR(kept->transform()->position().x, 1, 1e-5);
  // To stay at world x = 1 under a parent at 10 with scale 2, the local x becomes (1 - 10) / 2 =
  // -4.5.
  EXPECT_NEAR(kept->transform()->localPosition().x, -4.5f, 1e-5);
  // The local x stays 1 and is now read in the parent's space: 10 + 2 * 1 = 12.
  EXPECT_NEAR(moved->transform()->position().x, 12, 1e-5);
  EXPECT_NEAR(moved->transform()->lossyScale().x, 2, 1e-5);
}

TEST_F(WorldTest, FlatZScaleStillMapsThePlaneBothWays) {
  // Scene data often scales 2D objects to (x, y, 0); points in their plane must map back.
  GameObject* go = world.CreateObject("Button");
  go->transform()->SetPosition({3, 2, 0});
  // With a z scale of 0 the full 3D matrix has determinant 0 and no ordinary inverse, although x
  // and y can still be recovered.
  go->transform()->SetLocalScale({0.5f, 0.5f, 0});
  go->transform()->SetLocalEulerAngles({0, 0, 30});
  Vector3 world_point = go->transform()->TransformPoint({4, -2, 0});
  Vector3 back = go->transform()->InverseTransformPoint(world_point);
  EXPECT_NEAR(back.x, 4, 1e-4);
  EXPECT_NEAR(back.y, -2, 1e-4);
  // Squashed to nothing in x as well: no inverse, and no NaNs either.
  go->transform()->SetLocalScale({0, 0.5f, 0});
  Vector3 none = go->transform()->InverseTransformPoint({1, 1, 0});
  EXPECT_FALSE(std::isnan(none.x) || std::isnan(none.y));
}

}  // namespace
}  // namespace hv
