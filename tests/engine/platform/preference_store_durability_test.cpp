// The preference store keeps every write that returned, however abruptly the
// process dies: a child writes in a loop and is killed with SIGKILL at random
// moments; after each kill the store must open and hold every round the child
// reported as done.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/platform/PreferenceStore.h"
#include "tests/engine/platform/TempFolder.h"

namespace hv {
namespace {

// Starts the writer and returns its pid, with its stdout on *readFd.
pid_t StartWriter(const std::string& store, const std::string& prefix, int* readFd) {
  int fds[2];
  if (pipe(fds) != 0) return -1;
  pid_t pid = fork();
  if (pid == 0) {
    dup2(fds[1], STDOUT_FILENO);
    close(fds[0]);
    close(fds[1]);
    execl(HV_PROGRAM_prefs_writer, HV_PROGRAM_prefs_writer, store.c_str(), prefix.c_str(),
          static_cast<char*>(nullptr));
    _exit(127);
  }
  close(fds[1]);
  *readFd = fds[0];
  return pid;
}

// Reads what arrives on fd until the deadline (or end of file); appends it to out.
void ReadUntil(int fd, std::chrono::steady_clock::time_point deadline, std::string& out) {
  char buffer[4096];
  for (;;) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return;
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left.count())) <= 0) return;
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) return;
    out.append(buffer, static_cast<size_t>(n));
  }
}

// The last round on a complete line, or -1.
int LastRound(const std::string& output) {
  size_t end = output.rfind('\n');
  if (end == std::string::npos) return -1;
  size_t start = output.rfind('\n', end - 1);
  start = start == std::string::npos ? 0 : start + 1;
  return std::stoi(output.substr(start, end - start));
}

TEST(PreferenceStoreDurability, KilledWriterLosesNothingItReported) {
  TempFolder folder;
  const std::string file = (folder.path() / "prefs.sqlite").string();
  std::random_device device;
  const unsigned seed = device();
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> killAfterMs(3, 100);
  SCOPED_TRACE(testing::Message() << "seed " << seed);

  constexpr int kKills = 24;
  std::vector<int> reported;  // last reported round of each run
  for (int run = 0; run < kKills; ++run) {
    const std::string prefix = "run" + std::to_string(run);
    int fd = -1;
    pid_t pid = StartWriter(file, prefix, &fd);
    ASSERT_GT(pid, 0);
    std::string output;
    // Most kills land while rounds are being written, counted from the first reported round, so
    // that a slow start (a loaded machine, a sanitizer build) cannot leave nothing to check; every
    // fourth kill counts from the start and may land while the store is being opened.
    if (run % 4 != 0) {
      auto startBy = std::chrono::steady_clock::now() + std::chrono::seconds(10);
      while (output.find('\n') == std::string::npos && std::chrono::steady_clock::now() < startBy)
        ReadUntil(fd, std::chrono::steady_clock::now() + std::chrono::milliseconds(5), output);
    }
    ReadUntil(fd, std::chrono::steady_clock::now() + std::chrono::milliseconds(killAfterMs(random)),
              output);
    kill(pid, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself, exit code "
                                     << (WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    // Lines already in the pipe were printed before the kill: they count.
    ReadUntil(fd, std::chrono::steady_clock::now() + std::chrono::seconds(1), output);
    close(fd);
    reported.push_back(LastRound(output));

    LogCapture log;
    PreferenceStore store(file);
    ASSERT_TRUE(store.Persistent());
    for (const LogEntry& e : log.Entries()) ADD_FAILURE() << "logged: " << e.text;
    // Every earlier run is checked again: later runs and recoveries must not lose it.
    for (int r = 0; r <= run; ++r) {
      const std::string p = "run" + std::to_string(r);
      int last = reported[static_cast<size_t>(r)];
      SCOPED_TRACE(testing::Message()
                   << "after kill " << run << ", run " << r << " reported " << last);
      if (last >= 0) {
        EXPECT_GE(store.GetInt(p + ".last", -1), last);
      }
      for (int i = 0; i <= last; ++i) {
        const std::string n = std::to_string(i);
        ASSERT_EQ(store.GetInt(p + ".int." + n, -1), i);
        ASSERT_EQ(store.GetString(p + ".str." + n), "value " + n);
        ASSERT_EQ(store.GetFloat(p + ".float." + n, -1), static_cast<float>(i) / 4.0f);
        if (i < last) {
          ASSERT_FALSE(store.HasKey(p + ".tmp." + n)) << "a delete was lost";
        }
      }
    }
  }
  int runsThatReported = 0;
  for (int last : reported) runsThatReported += last >= 0 ? 1 : 0;
  EXPECT_GT(runsThatReported, 0) << "no writer got as far as one round: nothing was checked";
}

}  // namespace
}  // namespace hv
