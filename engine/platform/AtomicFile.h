#pragma once
// Whole-file reads and writes for files that must never be seen half-written
// (download caches, screenshots): the bytes go to a temporary name in the same
// folder, are flushed to disk and then renamed over the old file, so a crash
// leaves either the old file or the new one.

#include <filesystem>
#include <string>
#include <string_view>

namespace hv {

/// Writes `bytes` to `file` through a temporary sibling and a rename; false with `error` set
/// (the old file, if any, is left as it was).
bool WriteFileAtomically(const std::filesystem::path& file, std::string_view bytes,
                         std::string& error);
/// Reads a whole file; false when it cannot be opened or read.
bool ReadWholeFile(const std::filesystem::path& file, std::string& out);

}  // namespace hv
