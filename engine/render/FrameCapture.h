#pragma once
// A backend that can save what the player sees (the window) offers this
// service; screenshots fall back to an offscreen renderer without it.

#include <filesystem>
#include <functional>
#include <string>

namespace hv {

class World;
struct Screen;

/// Saves the current picture of the game as a PNG file.
class FrameCapture {
 public:
  virtual ~FrameCapture() = default;
  /// Draws the current state and writes it; false with error set on failure.
  virtual bool CaptureFrame(const std::filesystem::path& file, std::string& error) = 0;

  /// Draws a world offscreen at a screen's size into a PNG (set by the drawing backend).
  using Offscreen =
      std::function<bool(const World&, const Screen&, const std::filesystem::path&, std::string&)>;
  static void SetOffscreen(Offscreen fn);
  /// The game's own screen capture: the window's picture when there is a window, else the world
  /// drawn offscreen at the screen's size. The file is written under a temporary name and
  /// renamed when complete.
  static bool CaptureScreen(World& world, const std::filesystem::path& file, std::string& error);
};

}  // namespace hv
