#pragma once
// Checks that bytes from outside (a downloaded icon, a cached copy of one) are
// a picture fit to be decoded and shown. The size is read from the header
// first, so a picture that claims a huge size is refused before any pixel
// memory is taken; only then is it decoded, in full, to prove it is whole.
// Decoding costs time: call CheckPicture off the frame (a request thread).

#include <cstdint>
#include <string>
#include <string_view>

namespace hv {

enum class PictureFormat { Png, Jpeg };

struct PictureHeader {
  PictureFormat format = PictureFormat::Png;
  int width = 0;
  int height = 0;
};

/// Bounds on a picture from outside.
struct PictureLimits {
  int maxSide = 0;        ///< pixels along either side
  int64_t maxPixels = 0;  ///< width * height
  size_t maxBytes = 0;    ///< the encoded size

  /// A promoted app's icon: store icons are 512 x 512; twice that on each side leaves room for
  /// high-density art while a decoded icon stays at 4 MB.
  static PictureLimits Icon() { return {1024, 1024 * 1024, 2 * 1024 * 1024}; }
};

/// Reads format and size from the first bytes (PNG or JPEG only); false with `error` when the
/// bytes are neither or the header is damaged. Decodes nothing.
bool ReadPictureHeader(std::string_view bytes, PictureHeader& header, std::string& error);

/// The header is read and held against `limits`, then the picture is decoded in full by the
/// decoder of its format and must come out at the size its header gave. True with the header in
/// `header`; false with `error` otherwise.
bool CheckPicture(std::string_view bytes, const PictureLimits& limits, PictureHeader& header,
                  std::string& error);

/// The header of a picture file held against `limits`, without decoding it (the caller decodes
/// next): for a cached copy that was checked in full when it arrived. Anything but a regular
/// file, or a file over the byte limit, is refused unread.
bool CheckPictureFileHeader(const std::string& path, const PictureLimits& limits,
                            PictureHeader& header, std::string& error);

}  // namespace hv
