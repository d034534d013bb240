// libFuzzer target: bytes taken as a downloaded icon, checked and decoded the way a download is
// (header and limits first, then a full decode), and as a cached icon file (header only).
// Whatever the bytes, the check ends in a picture within the icon limits or a refusal, never a
// crash, a sanitizer report or an allocation the size of a lying header (run with an RSS and
// malloc limit far below what such a header asks for).
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/render/ImageProbe.h"

namespace {

struct Scratch {
  std::filesystem::path file;
  Scratch() {
    file = std::filesystem::temp_directory_path() /
           ("harrowvale-picture-fuzz-" + std::to_string(static_cast<long>(getpid())) + ".png");
  }
  ~Scratch() {
    std::error_code ec;
    std::filesystem::remove(file, ec);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Scratch scratch;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const hv::PictureLimits limits = hv::PictureLimits::Icon();
  hv::PictureHeader header, fromHeader, fromFile;
  std::string error;
  const bool checked = hv::CheckPicture(bytes, limits, header, error);
  const bool headerRead = hv::ReadPictureHeader(bytes, fromHeader, error);
  if (checked) {
    if (!headerRead || fromHeader.width != header.width || fromHeader.height != header.height)
      std::abort();
    if (header.width <= 0 || header.height <= 0 || header.width > limits.maxSide ||
        header.height > limits.maxSide || int64_t{header.width} * header.height > limits.maxPixels)
      std::abort();
  }
  {
    std::ofstream out(scratch.file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  const bool fileOk = hv::CheckPictureFileHeader(scratch.file.string(), limits, fromFile, error);
  // The file check reads the same header and holds it to the same limits, without the decode.
  const bool within =
      headerRead && fromHeader.width <= limits.maxSide && fromHeader.height <= limits.maxSide &&
      int64_t{fromHeader.width} * fromHeader.height <= limits.maxPixels && size <= limits.maxBytes;
  if (fileOk != within) std::abort();
  if (checked && !fileOk) std::abort();
  return 0;
}
