#pragma once
// The folders the game writes to. On desktop they all sit below one data
// folder, so that --data-dir keeps a test run or a second profile apart.

#include <filesystem>

namespace hv {

/// Writable folders of the running game.
struct Folders {
  /// Data that outlives the run: the preference store, downloaded caches.
  std::filesystem::path persistentDataPath;
  /// Files that may vanish between runs, such as a picture handed to the share sheet.
  std::filesystem::path temporaryCachePath;
  /// Files made for the player, such as screenshots.
  std::filesystem::path applicationDataPath;

  /// Folders below dataDir, created if missing (failures are logged, not thrown).
  static Folders FromDataDir(const std::filesystem::path& dataDir);
  /// Folders below the value of --data-dir DIR (or --data-dir=DIR), else below DefaultDataDir().
  static Folders FromCommandLine(int argc, const char* const* argv);
  /// $XDG_DATA_HOME/harrowvale, else ~/.local/share/harrowvale.
  static std::filesystem::path DefaultDataDir();
};

}  // namespace hv
