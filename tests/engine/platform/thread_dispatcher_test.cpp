// The main-thread queue: when actions run, the dispatcher object, and results
// whose receiver has gone.

#include <gtest/gtest.h>

#include <vector>

#include "engine/Engine.h"
#include "engine/platform/ThreadDispatcher.h"

namespace hv {
namespace {

class Probe : public Component {};

// Enqueue only stores the action, and Frame runs it later. The component callbacks and the actions
// write to one list, so a single comparison checks both the phase and the posting order.
TEST(ThreadDispatcher, ActionsRunAfterLateUpdateInPostingOrder) {
  Engine engine(Engine::Options{});
  std::vector<std::string> order;
  struct Late : Component {
    std::vector<std::string>* order = nullptr;
    void Update() override { order->push_back("update"); }
    void LateUpdate() override { order->push_back("late"); }
  };
  auto* late = engine.world().CreateObject("L")->AddComponent<Late>();
  late->order = &order;
  ThreadDispatcher::Enqueue([&] { order.push_back("a"); });
  ThreadDispatcher::Enqueue([&] { order.push_back("b"); });
  EXPECT_FALSE(ThreadDispatcher::adEventsQueueEmpty());
  engine.Frame(1.0 / 60.0);
  EXPECT_EQ(order, (std::vector<std::string>{"update", "late", "a", "b"}));
  EXPECT_TRUE(ThreadDispatcher::adEventsQueueEmpty());
  // Nothing queued: a frame runs nothing more.
  engine.Frame(1.0 / 60.0);
  // The second frame adds just its own "update" and "late" to the four entries already there, 4 +
  // 2 = 6. An action that stayed queued and ran again would push the count higher.
  EXPECT_EQ(order.size(), 6u);
}

TEST(ThreadDispatcher, InitializeMakesOneSurvivingObjectUntilItIsDisabled) {
  Engine engine(Engine::Options{});
  World& w = engine.world();
  ThreadDispatcher::Initialize(w);
  ThreadDispatcher::Initialize(w);
  // The true argument brings inactive objects into the search, which the count of two further down
  // depends on.
  auto found = w.FindObjectsOfType<ThreadDispatcher>(true);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0]->gameObject()->name, "Thread Dispatcher");
  EXPECT_EQ(found[0]->gameObject()->sceneId(), World::kDontDestroyScene);
  // Deactivating the object clears the initialized state, so the next Initialize makes a second
  // object instead of returning early as the repeated call above did.
  found[0]->gameObject()->SetActive(false);
  EXPECT_FALSE(ThreadDispatcher::isInitialized());
  ThreadDispatcher::Initialize(w);
  EXPECT_EQ(w.FindObjectsOfType<ThreadDispatcher>(true).size(), 2u);
  w.Destroy(found[0]->gameObject());
  engine.Frame(1.0 / 60.0);
}

TEST(ThreadDispatcher, AResultForADestroyedReceiverIsDropped) {
  Engine engine(Engine::Options{});
  World& w = engine.world();
  auto* alive = w.CreateObject("Alive")->AddComponent<Probe>();
  auto* gone = w.CreateObject("Gone")->AddComponent<Probe>();
  DispatchReceiver toAlive = ThreadDispatcher::Receiver(*alive);
  DispatchReceiver toGone = ThreadDispatcher::Receiver(*gone);
  // Both receivers are taken while their components are alive. The frame then completes the
  // destruction before anything is posted to them.
  w.Destroy(gone->gameObject());
  engine.Frame(1.0 / 60.0);

  int ranAlive = 0, ranGone = 0;
  // The dead receiver's action is posted first, so the test also shows that dropping it does not
  // hold up the one behind it.
  ThreadDispatcher::Enqueue(toGone, [&] { ++ranGone; });
  ThreadDispatcher::Enqueue(toAlive, [&] { ++ranAlive; });
  engine.Frame(1.0 / 60.0);
  EXPECT_EQ(ranAlive, 1);
  EXPECT_EQ(ranGone, 0);
}

TEST(ThreadDispatcher, AReceiverOfAnEarlierEngineIsNeverResolvedInALaterOne) {
  DispatchReceiver stale;
  {
    Engine first(Engine::Options{});
    // The receiver is copied out of the block and outlives its engine and component.
    stale = ThreadDispatcher::Receiver(*first.world().CreateObject("X")->AddComponent<Probe>());
  }
  Engine second(Engine::Options{});
  // Same slot and generation exist again in the new world.
  second.world().CreateObject("X")->AddComponent<Probe>();
  int ran = 0;
  ThreadDispatcher::Enqueue(stale, [&] { ++ran; });
  second.Frame(1.0 / 60.0);
  EXPECT_EQ(ran, 0);
}

TEST(ThreadDispatcher, AFailingActionIsLoggedAndTheRestStillRun) {
  Engine engine(Engine::Options{});
  int after = 0;
  ThreadDispatcher::Enqueue([] { throw std::runtime_error("boom"); });
  ThreadDispatcher::Enqueue([&] { ++after; });
  // The exception has to be caught inside the drain: if it escaped Frame, the test would fail here
  // and the second action would not run.
  engine.Frame(1.0 / 60.0);
  EXPECT_EQ(after, 1);
}

}  // namespace
}  // namespace hv
