#pragma once
// Checks that bytes from outside (a downloaded icon) are a picture the
// renderer can decode, before they are stored.

#include <string>
#include <string_view>

namespace hv {

/// True when `bytes` decode as an image; its size in `width` and `height`, else why not in
/// `error`.
bool ProbeImage(std::string_view bytes, int& width, int& height, std::string& error);

}  // namespace hv
