/*
 * Reads the few facts the asset build needs from PNG, WAV and SVG data without a media library.
 * The PNG and WAV readers pick fields from fixed offsets with the byte-order helpers, while the
 * SVG reader finds the root tag by text search and takes its attributes by regular expression. The
 * functions share no state, and each returns an empty optional when the input does not fit. The
 * WAV and SVG readers also give a reason, without the file name, which the caller has to add.
 */
#include "tools/assettool/media.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <fstream>
#include <regex>
#include <vector>

namespace hv::assets {
namespace {

// Most significant byte first, as PNG stores numbers: 00 00 01 00 gives 256. Each byte is widened
// before shifting, so a high top byte cannot overflow a signed int.
std::uint32_t BigEndian32(const unsigned char* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
         std::uint32_t{p[3]};
}

// Least significant byte first, as RIFF stores numbers: 00 01 00 00 gives 256.
std::uint32_t LittleEndian32(const unsigned char* p) {
  return std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) |
         (std::uint32_t{p[3]} << 24);
}

std::uint16_t LittleEndian16(const unsigned char* p) {
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

// Reads the value of attribute name inside one start tag, or empty.
std::optional<std::string> Attribute(const std::string& tag, const std::string& name) {
  // The whitespace demanded before the name keeps "width" from matching inside "stroke-width".
  // Group 2 holds a double-quoted value and group 3 a single-quoted one.
  const std::regex pattern("[\\s]" + name + "\\s*=\\s*(\"([^\"]*)\"|'([^']*)')");
  std::smatch match;
  if (!std::regex_search(tag, match, pattern)) return std::nullopt;
  return match[2].matched ? match[2].str() : match[3].str();
}

std::optional<int> WholePixels(const std::string& value) {
  // Accepts "64", "64px" and "64.0", but not "64.5", "50%" or "4em". Five digits at most keep
  // std::stoi within range.
  static const std::regex pixels("\\s*([0-9]{1,5})(\\.0*)?\\s*(px)?\\s*");
  std::smatch match;
  if (!std::regex_match(value, match, pixels)) return std::nullopt;
  return std::stoi(match[1].str());
}

}  // namespace

std::optional<PixelSize> ReadPngSize(const std::filesystem::path& file) {
  static constexpr std::array<unsigned char, 8> kSignature = {0x89, 'P',  'N',  'G',
                                                              '\r', '\n', 0x1a, '\n'};
  std::ifstream in(file, std::ios::binary);
  std::array<unsigned char, 24> header{};
  // A missing file and one shorter than 24 bytes both fail this read. The 24 bytes are the
  // signature (8), the first chunk's length (4) and type (4), then width and height (4 each).
  if (!in.read(reinterpret_cast<char*>(header.data()), header.size())) return std::nullopt;
  if (!std::equal(kSignature.begin(), kSignature.end(), header.begin())) return std::nullopt;
  if (std::string(reinterpret_cast<const char*>(&header[12]), 4) != "IHDR") return std::nullopt;
  return PixelSize{static_cast<int>(BigEndian32(&header[16])),
                   static_cast<int>(BigEndian32(&header[20]))};
}

std::optional<WavInfo> ReadWav(const std::filesystem::path& file, std::string& error) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    error = "cannot open it";
    return std::nullopt;
  }
  std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)),
                                   std::istreambuf_iterator<char>());
  // The size check comes first because the comparisons read up to byte 11.
  if (bytes.size() < 12 || std::string(bytes.begin(), bytes.begin() + 4) != "RIFF" ||
      std::string(bytes.begin() + 8, bytes.begin() + 12) != "WAVE") {
    error = "not a RIFF/WAVE file";
    return std::nullopt;
  }
  WavInfo info;
  int format = 0;
  int blockAlign = 0;
  const unsigned char* data = nullptr;
  std::uint64_t dataSize = 0;
  // Walks the chunks, each a four-byte id, a four-byte size and a body. The fmt chunk has to come
  // before the data chunk, since the walk ends at the data.
  for (std::size_t at = 12; at + 8 <= bytes.size();) {
    const std::string id(bytes.begin() + at, bytes.begin() + at + 4);
    const std::uint64_t size = LittleEndian32(&bytes[at + 4]);
    const std::size_t body = at + 8;
    const std::uint64_t available = bytes.size() - body;
    // Both the stated size and the bytes really present must cover the 16 that are read. A shorter
    // fmt chunk is skipped, which leaves format at 0 and fails the check after the loop.
    if (id == "fmt " && size >= 16 && available >= 16) {
      format = LittleEndian16(&bytes[body]);
      info.channels = LittleEndian16(&bytes[body + 2]);
      info.sampleRate = static_cast<int>(LittleEndian32(&bytes[body + 4]));
      blockAlign = LittleEndian16(&bytes[body + 12]);
      info.bitsPerSample = LittleEndian16(&bytes[body + 14]);
      // WAVE_FORMAT_EXTENSIBLE keeps the real format in its sub-format GUID.
      if (format == 0xFFFE && size >= 26 && available >= 26)
        format = LittleEndian16(&bytes[body + 24]);
    } else if (id == "data") {
      data = &bytes[body];
      // Streaming writers may leave the size unset; the rest of the file is then the data.
      dataSize = std::min<std::uint64_t>(size, available);
      break;
    }
    // An odd-sized body is followed by a pad byte that its size does not count: a body at 20 with
    // size 5 puts the next chunk at 26.
    at = body + size + (size & 1);
  }
  // Guards the divisions below by blockAlign and sampleRate. A rate too large for int turns
  // negative in the cast and is refused as well.
  if (format == 0 || blockAlign == 0 || info.sampleRate <= 0) {
    error = "no usable fmt chunk";
    return std::nullopt;
  }
  if (data == nullptr) {
    error = "no data chunk";
    return std::nullopt;
  }
  // blockAlign is the size of one sample for all channels together. In 16-bit stereo it is 4, so
  // 176400 bytes are 44100 frames, or one second at 44100 Hz. An incomplete last frame is dropped.
  info.frames = dataSize / static_cast<std::uint64_t>(blockAlign);
  info.seconds = static_cast<double>(info.frames) / info.sampleRate;
  // Levels are measured for 16-bit PCM; other formats keep the zeros. Samples of all channels go
  // into one peak and one RMS value.
  if (format == 1 && info.bitsPerSample == 16) {
    const std::uint64_t samples = dataSize / 2;
    double sumSquares = 0.0;
    int peak = 0;
    for (std::uint64_t i = 0; i < samples; ++i) {
      const auto sample = static_cast<std::int16_t>(LittleEndian16(data + 2 * i));
      // Widened to int first, because the magnitude of -32768 does not fit in 16 bits. That sample
      // gives a peak of exactly 1.0.
      const int magnitude = std::abs(static_cast<int>(sample));
      peak = std::max(peak, magnitude);
      sumSquares += static_cast<double>(sample) * sample;
    }
    info.peak = peak / 32768.0;
    info.rms = samples == 0 ? 0.0 : std::sqrt(sumSquares / static_cast<double>(samples)) / 32768.0;
  }
  return info;
}

std::optional<PixelSize> ReadSvgDeclaredSize(const std::string& document, std::string& error) {
  // The root is the first start tag that is not a declaration, comment or processing instruction.
  std::size_t at = 0;
  while (true) {
    at = document.find('<', at);
    if (at == std::string::npos || at + 1 >= document.size()) {
      error = "no <svg> root element";
      return std::nullopt;
    }
    if (document.compare(at, 4, "<!--") == 0) {
      const std::size_t end = document.find("-->", at + 4);
      // An unclosed comment leaves the position on its "<!--", so the root check below refuses the
      // document.
      if (end == std::string::npos) break;
      at = end + 3;
      continue;
    }
    if (document[at + 1] == '?' || document[at + 1] == '!') {
      // Steps past this '<' so that the next search finds the following one; without it the loop
      // would stay here.
      ++at;
      continue;
    }
    break;
  }
  // The character after "<svg" is checked so that a longer element name such as "<svgx" does not
  // pass as the root.
  if (at == std::string::npos || document.compare(at, 4, "<svg") != 0 ||
      (at + 4 < document.size() && !std::isspace(static_cast<unsigned char>(document[at + 4])) &&
       document[at + 4] != '>')) {
    error = "the root element is not <svg>";
    return std::nullopt;
  }
  const std::size_t close = document.find('>', at);
  if (close == std::string::npos) {
    error = "the <svg> start tag is not closed";
    return std::nullopt;
  }
  const std::string tag = document.substr(at, close - at);
  const std::optional<std::string> width = Attribute(tag, "width");
  const std::optional<std::string> height = Attribute(tag, "height");
  if (!width || !height) {
    error = "the <svg> element needs width and height attributes (the sprite's size in pixels)";
    return std::nullopt;
  }
  const std::optional<int> w = WholePixels(*width);
  const std::optional<int> h = WholePixels(*height);
  // The pattern lets "0" through, so zero is refused here.
  if (!w || !h || *w <= 0 || *h <= 0) {
    error = "width=\"" + *width + "\" height=\"" + *height +
            "\" must be whole, positive numbers of pixels";
    return std::nullopt;
  }
  return PixelSize{*w, *h};
}

}  // namespace hv::assets
