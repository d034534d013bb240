#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace hv::assets {

/// A picture's size in pixels.
struct PixelSize {
  int width = 0;
  int height = 0;
};

/// The facts about a WAV file that the game and the build checks need.
struct WavInfo {
  int channels = 0;
  int sampleRate = 0;
  int bitsPerSample = 0;
  std::uint64_t frames = 0;
  double seconds = 0.0;
  double peak = 0.0;  ///< Largest absolute sample, 0..1 (16-bit PCM only; 0 otherwise).
  double rms = 0.0;   ///< Root mean square of all samples, 0..1 (16-bit PCM only).
};

/// Reads the size from a PNG file's header; empty when the file is not a PNG.
std::optional<PixelSize> ReadPngSize(const std::filesystem::path& file);

/// Reads a RIFF/WAVE file's format and, for 16-bit PCM, its peak and RMS level.
/// On failure returns empty and puts the reason into error.
std::optional<WavInfo> ReadWav(const std::filesystem::path& file, std::string& error);

/// Finds the width and height declared on an SVG document's root element. Both must be
/// whole numbers of pixels ("64" or "64px"); otherwise returns empty with the reason in error.
std::optional<PixelSize> ReadSvgDeclaredSize(const std::string& document, std::string& error);

}  // namespace hv::assets
