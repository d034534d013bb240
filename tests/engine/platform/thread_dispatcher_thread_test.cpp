// The main-thread queue under contention: producers on several threads and a
// frame loop draining it. Runs under ThreadSanitizer with the threaded tests.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "engine/Engine.h"
#include "engine/platform/ThreadDispatcher.h"

namespace hv {
namespace {

TEST(ThreadDispatcherThreads, ManyProducersWhileFramesRun) {
  Engine engine(Engine::Options{});
  constexpr int kThreads = 4;
  constexpr int kPerThread = 5000;
  const std::thread::id mainId = std::this_thread::get_id();

  // Written only by actions, which all run on the main thread.
  std::vector<int> lastSeen(kThreads, -1);
  int ran = 0;
  int outOfOrder = 0;
  int offMain = 0;
  std::atomic<int> producersDone{0};

  std::vector<std::thread> producers;
  for (int t = 0; t < kThreads; ++t) {
    producers.emplace_back([&, t] {
      for (int i = 0; i < kPerThread; ++i) {
        ThreadDispatcher::Enqueue([&, t, i] {
          if (std::this_thread::get_id() != mainId) ++offMain;
          if (i != lastSeen[static_cast<size_t>(t)] + 1) ++outOfOrder;
          lastSeen[static_cast<size_t>(t)] = i;
          ++ran;
        });
      }
      ++producersDone;
    });
  }
  // Frames keep running while the producers post; then one more frame takes what is left.
  int frames = 0;
  while (producersDone.load() < kThreads) {
    engine.Frame(1.0 / 60.0);
    ++frames;
  }
  for (auto& p : producers) p.join();
  engine.Frame(1.0 / 60.0);

  EXPECT_EQ(ran, kThreads * kPerThread);
  EXPECT_EQ(outOfOrder, 0);
  EXPECT_EQ(offMain, 0);
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(lastSeen[static_cast<size_t>(t)], kPerThread - 1);
  EXPECT_TRUE(ThreadDispatcher::adEventsQueueEmpty());
  EXPECT_GT(frames, 0);
}

TEST(ThreadDispatcherThreads, AnActionPostedFromAnActionRunsInTheSameDrain) {
  Engine engine(Engine::Options{});
  std::vector<int> order;
  std::thread producer([&] {
    ThreadDispatcher::Enqueue([&] {
      order.push_back(1);
      ThreadDispatcher::Enqueue([&] { order.push_back(3); });
    });
    ThreadDispatcher::Enqueue([&] { order.push_back(2); });
  });
  producer.join();
  EXPECT_EQ(ThreadDispatcher::Drain(engine.world()), 3u);
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

}  // namespace
}  // namespace hv
