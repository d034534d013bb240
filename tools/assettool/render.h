#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>

#include "tools/assettool/recipe.h"

namespace hv::assets {

/// The external programs the asset steps run; a bare name is looked up in PATH.
struct ToolPaths {
  std::string sox = "sox";
  std::string espeak = "espeak-ng";
  std::string rsvg = "rsvg-convert";
};

/// A failure while making a sound, tied to the recipe line that caused it (0: the whole recipe).
class RenderError : public std::runtime_error {
 public:
  RenderError(int line, const std::string& message) : std::runtime_error(message), line_(line) {}
  /// The recipe line the failure belongs to.
  int Line() const { return line_; }

 private:
  int line_;
};

/// Renders a parsed recipe into a mono 16-bit WAV at output, using scratchDir for the
/// intermediate files. Throws RenderError.
void RenderRecipe(const Recipe& recipe, const ToolPaths& tools,
                  const std::filesystem::path& scratchDir, const std::filesystem::path& output);

}  // namespace hv::assets
