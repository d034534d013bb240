#pragma once
// Small files the services keep in the data folder (the consent answer, the
// analytics lines). Something other than a regular file under such a name (a
// folder, a pipe, a device, a symbolic link) is moved aside to
// NAME.broken-STAMP with an error line naming it, and the name counts as free:
// no open can block on a pipe, no stream can throw, and no write is carried
// through a link to a file the game does not own.

#include <filesystem>
#include <string>
#include <string_view>

namespace hv {

enum class DataFileRead {
  Missing,  ///< nothing (usable) under the name; anything else there was moved aside
  Read,     ///< the whole file is in `out`
  Failed,   ///< a regular file that could not be read; `error` says why
};

/// Reads a whole data file without blocking.
DataFileRead ReadDataFile(const std::filesystem::path& file, std::string& out, std::string& error);

/// Appends `bytes` to a data file, creating it when missing, without blocking and without
/// following a link; false with `error` set.
bool AppendDataFile(const std::filesystem::path& file, std::string_view bytes, std::string& error);

/// A free name to move a broken `file` aside to: NAME.broken-STAMP, with "-N" added while
/// that name is taken.
std::filesystem::path BrokenAsideName(const std::filesystem::path& file);

/// Writes all of `bytes` to `fd`, going on after interrupted writes; false with errno set.
bool WriteAll(int fd, std::string_view bytes);

/// Moves whatever is under `file` aside when it is not a regular file (logged as an error);
/// true when the name now holds a regular file or nothing.
bool SetAsideUnlessRegular(const std::filesystem::path& file);

}  // namespace hv
