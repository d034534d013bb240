/*
 * Works out the data folder and creates the folders the game writes to. A --data-dir value on the
 * command line wins; without one the default comes from XDG_DATA_HOME, then the home folder, then
 * the system's temporary folder. Either way FromDataDir makes the path absolute and creates the
 * folders. A failure is logged and the paths are returned all the same, so a caller can receive a
 * folder that does not exist.
 */
#include "engine/platform/Folders.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <string_view>
#include <system_error>
#include <vector>

#include "engine/core/Log.h"

namespace hv {
namespace {

constexpr std::string_view kDataDirOption = "--data-dir";

void CreateFolder(const std::filesystem::path& folder) {
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec || !std::filesystem::is_directory(folder, ec))
    LogError("Cannot create the folder " + folder.string() +
             (ec ? " (" + ec.message() + ")" : std::string(" (a file is in the way)")));
}

std::filesystem::path HomeFolder() {
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] != '\0') return home;
  // Services and some sandboxes start without HOME.
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  // sysconf gives -1 when it has no size to suggest.
  std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
  passwd entry{};
  passwd* found = nullptr;
  // A user without an entry gives 0 with found left null, so both are checked. pw_dir points into
  // buffer, and the returned path copies it in time.
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
      found->pw_dir != nullptr && found->pw_dir[0] != '\0')
    return found->pw_dir;
  return {};
}

}  // namespace

Folders Folders::FromDataDir(const std::filesystem::path& dataDir) {
  std::error_code ec;
  // Absolute, so that a later change of the working folder moves nothing.
  std::filesystem::path root = std::filesystem::absolute(dataDir, ec);
  if (ec) root = dataDir;
  Folders folders{root, root / "cache", root / "application"};
  for (const auto* folder :
       {&folders.persistentDataPath, &folders.temporaryCachePath, &folders.applicationDataPath})
    CreateFolder(*folder);
  return folders;
}

Folders Folders::FromCommandLine(int argc, const char* const* argv) {
  std::filesystem::path dataDir;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (arg == kDataDirOption) {
      if (i + 1 < argc) {
        // Steps over the value so that it is not read as an option itself. When the option is
        // repeated, the last one wins.
        dataDir = argv[++i];
      } else {
        LogError("--data-dir needs a folder; using the default one.");
      }
    } else if (arg.starts_with(kDataDirOption) && arg[kDataDirOption.size()] == '=') {
      // The bare option was matched above, so the index is in range here. "--data-dir=/tmp/a"
      // drops 10 + 1 characters and leaves "/tmp/a".
      dataDir = std::filesystem::path(arg.substr(kDataDirOption.size() + 1));
    }
  }
  return FromDataDir(dataDir.empty() ? DefaultDataDir() : dataDir);
}

std::filesystem::path Folders::DefaultDataDir() {
  // The XDG rules say to ignore a relative XDG_DATA_HOME.
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg != nullptr && std::filesystem::path(xdg).is_absolute())
    return std::filesystem::path(xdg) / "harrowvale";
  std::filesystem::path home = HomeFolder();
  if (!home.empty()) return home / ".local" / "share" / "harrowvale";
  std::error_code ec;
  return std::filesystem::temp_directory_path(ec) / "harrowvale";
}

}  // namespace hv
