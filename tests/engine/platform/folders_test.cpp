// Writable folders: where they go and how the command line moves them.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/platform/Folders.h"
#include "tests/engine/platform/TempFolder.h"

namespace hv {
namespace {

namespace fs = std::filesystem;

// Sets an environment variable for one scope and puts the old value back.
class EnvOverride {
 public:
  // The old value is copied into a string because setenv and unsetenv may invalidate the pointer
  // that getenv returned. A null value removes the variable for the scope.
  EnvOverride(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value != nullptr)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  // A variable that did not exist before is removed again, not left behind as an empty one.
  ~EnvOverride() {
    if (old_)
      setenv(name_, old_->c_str(), 1);
    else
      unsetenv(name_);
  }
  // A copy would restore the variable a second time, at the end of its own lifetime.
  EnvOverride(const EnvOverride&) = delete;
  EnvOverride& operator=(const EnvOverride&) = delete;

 private:
  // Only the pointer is kept, so the name must outlive this object; string literals do.
  const char* name_;
  // Empty when the variable was not set, which differs from being set to an empty string.
  std::optional<std::string> old_;
};

TEST(PlatformFolders, AllLiveBelowTheDataFolderAndAreCreated) {
  TempFolder temp;
  // Neither level exists yet, so the parents have to be created too.
  fs::path root = temp.path() / "profile" / "two";
  Folders f = Folders::FromDataDir(root);
  EXPECT_EQ(f.persistentDataPath, root);
  EXPECT_EQ(f.temporaryCachePath, root / "cache");
  EXPECT_EQ(f.applicationDataPath, root / "application");
  for (const fs::path& p : {f.persistentDataPath, f.temporaryCachePath, f.applicationDataPath})
    EXPECT_TRUE(fs::is_directory(p)) << p;
}

TEST(PlatformFolders, ARelativeDataFolderIsMadeAbsolute) {
  TempFolder temp;
  fs::path before = fs::current_path();
  // The current folder belongs to the whole process, so it is put back right after the call and
  // before any check.
  fs::current_path(temp.path());
  Folders f = Folders::FromDataDir("relative");
  fs::current_path(before);
  EXPECT_TRUE(f.persistentDataPath.is_absolute());
  EXPECT_EQ(f.persistentDataPath, temp.path() / "relative");
}

// The requested path is still reported although no folder can be made there; the log entry is the
// sign of the failure.
TEST(PlatformFolders, AFileInTheWayIsLoggedNotThrown) {
  TempFolder temp;
  { std::ofstream(temp.path() / "taken") << "x"; }
  LogCapture log;
  Folders f = Folders::FromDataDir(temp.path() / "taken");
  EXPECT_EQ(f.persistentDataPath, temp.path() / "taken");
  EXPECT_FALSE(log.Entries().empty());
}

TEST(PlatformFolders, CommandLineChoosesTheDataFolder) {
  TempFolder temp;
  // Makes the default folder predictable and keeps it inside the temporary one for the cases that
  // fall back to it.
  EnvOverride xdg("XDG_DATA_HOME", (temp.path() / "xdg").c_str());
  const std::string given = (temp.path() / "given").string();
  struct Case {
    std::vector<std::string> args;
    fs::path expected;
    bool logsError;
  };
  // Both spellings of the option work, at any position shown. The option without a value logs an
  // error and falls back to the default, while "--data-dirt" must not match as a prefix and is
  // passed over silently.
  const Case cases[] = {
      {{"harrowvale", "--data-dir", given}, given, false},
      {{"harrowvale", "--headless", "--data-dir=" + given, "--seed", "3"}, given, false},
      {{"harrowvale", "--data-dir"}, temp.path() / "xdg" / "harrowvale", true},
      {{"harrowvale", "--data-dirt", given}, temp.path() / "xdg" / "harrowvale", false},
      {{"harrowvale"}, temp.path() / "xdg" / "harrowvale", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.back());
    std::vector<const char*> argv;
    // The pointers refer to the strings in the case, which outlive the call.
    for (const auto& a : c.args) argv.push_back(a.c_str());
    LogCapture log;
    Folders f = Folders::FromCommandLine(static_cast<int>(argv.size()), argv.data());
    EXPECT_EQ(f.persistentDataPath, c.expected);
    EXPECT_EQ(!log.Entries().empty(), c.logsError);
  }
}

TEST(PlatformFolders, DefaultFollowsXdgThenHome) {
  {
    EnvOverride xdg("XDG_DATA_HOME", "/xdg/data");
    EXPECT_EQ(Folders::DefaultDataDir(), fs::path("/xdg/data/harrowvale"));
  }
  EnvOverride home("HOME", "/home/player");
  // A relative, empty or unset XDG_DATA_HOME counts as not given, so the path is built from HOME.
  for (const char* ignored : {"relative/data", "", static_cast<const char*>(nullptr)}) {
    EnvOverride xdg("XDG_DATA_HOME", ignored);
    EXPECT_EQ(Folders::DefaultDataDir(), fs::path("/home/player/.local/share/harrowvale"));
  }
}

}  // namespace
}  // namespace hv
