// Totals and flags outlive the process: a second engine on the same data folder sees them,
// and so does one started after the first was killed right after an Add.

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "tests/progress/ProgressFixture.h"

namespace hv::test {
namespace {

using PersistenceTest = ProgressTest;

TEST_F(PersistenceTest, TotalsUnlockAndClaimFlagsSurviveARestart) {
  Boot();
  Updater().Add("bed", 50);
  Updater().Add("snowman", 50);  // unlocked
  Row(1).ClaimBtn();
  Updater().Add("garbage", 30);  // unlocked, not claimed
  Quit();

  Boot();
  EXPECT_FLOAT_EQ(Prefs().GetFloat("bed"), 50);
  EXPECT_EQ(Prefs().GetInt("snowmanunlock"), 1);
  EXPECT_EQ(Prefs().GetInt("isSnow Pal"), 1);
  EXPECT_EQ(TextOf(RowPath(0, "Current")), "50");
  EXPECT_TRUE(Active(RowPath(1, "Claimed")));
  EXPECT_FALSE(Active(RowPath(1, "Claim")));
  EXPECT_TRUE(Active(RowPath(2, "Claim")));
  // The badge is counted afresh from what is stored: only the unclaimed one.
  EXPECT_EQ(MWD_GlobalConstant::notificationCount, 1);
  // An unlocked achievement stays silent in the new run too.
  Updater().Add("snowman", 50);
  EXPECT_EQ(MWD_GlobalConstant::notificationCount, 1);
  EXPECT_FALSE(Active("Overlay/UnlockNotice"));
}

// Reads one line from fd within the timeout; empty when none arrives.
std::string ReadLine(int fd, int timeoutMs) {
  std::string line;
  char c;
  while (true) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, timeoutMs) <= 0) return {};
    if (read(fd, &c, 1) != 1) return {};
    if (c == '\n') return line;
    line += c;
  }
}

TEST_F(PersistenceTest, AddIsKeptWhenTheProcessIsKilledRightAfter) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // The child plays: one Add that stays below the target, one that unlocks, then it
    // reports and waits to be killed without any orderly shutdown.
    close(fds[0]);
    ResetRunState();
    Engine::Options o;
    o.dataDir = data.path();
    auto* child = new Engine(o);
    LoadErrors errors = child->scenes().LoadNow(OverlayScene().string());
    if (!errors.ok()) _exit(3);
    child->Frame(kFrame);
    if (!AchievementUpdater::Instance) _exit(4);
    AchievementUpdater::Instance->Add("bed", 50);
    AchievementUpdater::Instance->Add("garbage", 30);
    dprintf(fds[1], "added\n");
    for (;;) pause();
  }
  close(fds[1]);
  std::string line = ReadLine(fds[0], 20000);
  kill(pid, SIGKILL);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  close(fds[0]);
  ASSERT_EQ(line, "added") << "the child did not get as far as its Adds; exit "
                           << (WIFEXITED(status) ? WEXITSTATUS(status) : -1);
  ASSERT_TRUE(WIFSIGNALED(status));

  Boot();
  EXPECT_FLOAT_EQ(Prefs().GetFloat("bed"), 50);
  EXPECT_FLOAT_EQ(Prefs().GetFloat("garbage"), 30);
  EXPECT_EQ(Prefs().GetInt("garbageunlock"), 1);
  EXPECT_TRUE(Active(RowPath(2, "Claim")));
  EXPECT_EQ(TextOf(RowPath(0, "Current")), "50");
}

}  // namespace
}  // namespace hv::test
