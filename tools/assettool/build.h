#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "tools/assettool/render.h"

namespace hv::assets {

/// Error lines of one build step, each "FILE[:LINE]: error: MESSAGE" naming the input at fault.
using Diagnostics = std::vector<std::string>;

/// Renders the recipe file into a WAV at output. Returns false and fills errors on failure;
/// output is then left untouched.
bool BuildSound(const std::filesystem::path& recipeFile, const std::filesystem::path& output,
                const ToolPaths& tools, Diagnostics& errors);

/// Rasterises the SVG drawing at its declared size into a PNG at output. Returns false and
/// fills errors on failure; output is then left untouched.
bool BuildSprite(const std::filesystem::path& drawing, const std::filesystem::path& output,
                 const ToolPaths& tools, Diagnostics& errors);

/// Writes the manifest JSON from a list file with one built asset a line,
/// KIND<TAB>NAME<TAB>PATH (kind: sprite, sound or font), then removes the PNG files below
/// art/ and WAV files below sounds/ beside the manifest that the list does not name.
/// Returns false and fills errors on failure.
bool WriteManifest(const std::filesystem::path& listFile, const std::filesystem::path& output,
                   Diagnostics& errors);

}  // namespace hv::assets
