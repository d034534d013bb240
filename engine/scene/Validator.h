#pragma once
// Checks every scene, prefab and build-order entry of an asset folder without
// starting anything, and lists every error found.

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/LoadErrors.h"
#include "engine/core/World.h"

namespace hv {

/// Builds every scene file and prefab of assetSource into the world (and destroys it again);
/// returns every error, one line each, in file order.
LoadErrors ValidateSceneData(World& world, const std::filesystem::path& assetSource);

}  // namespace hv
