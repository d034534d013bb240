#pragma once
// A backend that can save what the player sees (the window) offers this
// service; screenshots fall back to an offscreen renderer without it.

#include <filesystem>
#include <string>

namespace hv {

/// Saves the current picture of the game as a PNG file.
class FrameCapture {
 public:
  virtual ~FrameCapture() = default;
  /// Draws the current state and writes it; false with error set on failure.
  virtual bool CaptureFrame(const std::filesystem::path& file, std::string& error) = 0;
};

}  // namespace hv
