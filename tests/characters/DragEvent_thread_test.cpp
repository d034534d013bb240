// The press, move and release notifications of the small drag pieces.

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "characters/Drag.h"

namespace hv {
namespace {

TEST(DragEventTest, CallbacksRunInOrderAndARemovedOneNoLonger) {
  DragEvent event;
  std::string calls;
  DragEvent::Handle a = event.Add([&] { calls += 'a'; });
  event.Add([&] { calls += 'b'; });
  event.Raise();
  event.Remove(a);
  event.Remove(12345);  // unknown: ignored
  event.Raise();
  EXPECT_EQ(calls, "abb");
  EXPECT_EQ(event.size(), 1u);
}

TEST(DragEventTest, ChangesMadeWhileRaisingAreSafe) {
  // A callback removes a later one and adds a new one: the removed one is skipped, the new
  // one waits for the next raise.
  DragEvent event;
  std::string calls;
  DragEvent::Handle later = 0;
  event.Add([&] {
    calls += 'a';
    event.Remove(later);
    event.Add([&] { calls += 'n'; });
  });
  later = event.Add([&] { calls += 'l'; });
  event.Raise();
  EXPECT_EQ(calls, "a");
  event.Raise();
  EXPECT_EQ(calls, "aan");
}

TEST(DragEventTest, AddingAndRemovingFromAnotherThreadWhileRaising) {
  DragEvent event;
  int count = 0;
  event.Add([&] { ++count; });
  std::thread other([&] {
    for (int i = 0; i < 2000; ++i) event.Remove(event.Add([] {}));
  });
  for (int i = 0; i < 2000; ++i) event.Raise();
  other.join();
  EXPECT_EQ(count, 2000);
  EXPECT_EQ(event.size(), 1u);
}

}  // namespace
}  // namespace hv
