#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace hv::assets {

/// What a finished child process left behind.
struct ProcessResult {
  int exitCode = -1;        ///< The exit status, or -1 when it did not start or was killed.
  std::string errorOutput;  ///< Everything it wrote to stderr (or why it could not start).
};

/// Runs argv[0] (looked up in PATH) with argv as its argument list, never through a shell.
/// Stdout is discarded; stderr is captured through a file in scratchDir.
ProcessResult RunProcess(const std::vector<std::string>& argv,
                         const std::filesystem::path& scratchDir);

/// The first few non-empty lines of a tool's stderr, for an error message.
std::string ShortenToolOutput(const std::string& text, int maxLines = 6);

}  // namespace hv::assets
