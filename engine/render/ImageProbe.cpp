/*
 * Judges encoded PNG or JPEG bytes in stages: the header is parsed by hand for format and size,
 * those numbers are held against the limits, and bytes in memory are then decoded through
 * SDL_image. ReadPictureHeader picks the parser by the leading signature. CheckPicture and
 * CheckPictureFileHeader both run it and then Within, and both work on a local header, so the
 * caller's copy changes only on success. The one thing set up and kept between calls is SDL_image
 * itself, behind a once flag.
 */
#include "engine/render/ImageProbe.h"

#include <SDL.h>
#include <SDL_image.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>

namespace hv {

namespace {

// Each byte is widened before its shift, because one promoted to int and shifted by 24 could run
// into the sign bit. Bytes 00 00 02 00 give 512. Four readable bytes are the caller's duty.
uint32_t Big32(const unsigned char* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

unsigned Big16(const unsigned char* p) {
  return (unsigned{p[0]} << 8) | p[1];
}

bool PngHeader(std::string_view b, PictureHeader& h, std::string& error) {
  // Signature, then the first chunk must be IHDR of 13 bytes: width and height come first.
  const auto* p = reinterpret_cast<const unsigned char*>(b.data());
  // 29 bytes: 8 of signature, 8 of chunk length and type, 13 of IHDR data. Once they are there,
  // the reads below, which end at offset 23, stay inside the buffer.
  if (b.size() < 8 + 8 + 13) {
    error = "the PNG header is cut short";
    return false;
  }
  if (Big32(p + 8) != 13 || std::memcmp(p + 12, "IHDR", 4) != 0) {
    error = "the PNG does not start with its header chunk";
    return false;
  }
  uint32_t w = Big32(p + 16), h32 = Big32(p + 20);
  // 0x7fffffff is the largest int: a greater value would turn negative in the casts below and pass
  // under the limits in Within.
  if (w == 0 || h32 == 0 || w > 0x7fffffffu || h32 > 0x7fffffffu) {
    error = "the PNG header gives no usable size";
    return false;
  }
  h.format = PictureFormat::Png;
  h.width = static_cast<int>(w);
  h.height = static_cast<int>(h32);
  return true;
}

bool IsStartOfFrame(unsigned char m) {
  // SOF0..SOF15, less DHT (C4), JPG (C8) and DAC (CC), which share the range.
  return m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC;
}

bool JpegHeader(std::string_view b, PictureHeader& h, std::string& error) {
  // Walk the marker segments from SOI to the first frame header, which is the one the decoder
  // takes its size from; a scan before any frame header is a damaged file.
  const auto* p = reinterpret_cast<const unsigned char*>(b.data());
  const size_t n = b.size();
  // Starts behind the two SOI bytes, which ReadPictureHeader has already matched.
  size_t i = 2;
  for (;;) {
    while (i < n && p[i] != 0xFF) ++i;  // bytes between segments are skipped, as decoders do
    while (i < n && p[i] == 0xFF) ++i;  // fill bytes
    if (i >= n) break;
    unsigned char marker = p[i++];
    // SOI, TEM and RST0 to RST7 carry no length field; reading one would take the bytes of the
    // next marker for a size.
    if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;
    if (marker == 0xD9 || marker == 0xDA) {
      error = "the JPEG has no frame header before its data";
      return false;
    }
    if (i + 2 > n) break;
    unsigned len = Big16(p + i);
    // The length counts its own two bytes, so less than 2 is impossible. Refusing it also means
    // that i moves forward with every segment.
    if (len < 2) {
      error = "the JPEG has a damaged segment";
      return false;
    }
    if (IsStartOfFrame(marker)) {
      // From i come length (2 bytes), precision (1), height (2) and width (2), so 7 bytes must be
      // present. Height precedes width, the reverse of PNG.
      if (len < 8 || i + 7 > n) break;
      unsigned height = Big16(p + i + 3), width = Big16(p + i + 5);
      if (width == 0 || height == 0) {
        error = "the JPEG header gives no usable size";
        return false;
      }
      h.format = PictureFormat::Jpeg;
      h.width = static_cast<int>(width);
      h.height = static_cast<int>(height);
      return true;
    }
    // i still stands on the length field, which len includes: with i at 4 and len at 16, the
    // search goes on at 20. A length that points past the end is caught by the i >= n test.
    i += len;
  }
  error = "the JPEG header is cut short";
  return false;
}

bool Within(const PictureHeader& h, size_t bytes, const PictureLimits& limits, std::string& error) {
  auto size = std::to_string(h.width) + "x" + std::to_string(h.height);
  if (bytes > limits.maxBytes) {
    error = std::to_string(bytes) + " bytes, over the limit of " + std::to_string(limits.maxBytes);
    return false;
  }
  // The side and pixel limits are separate tests, and a value equal to its limit passes. The
  // product is taken in 64 bits, since 65535 x 65535 does not fit an int.
  if (h.width > limits.maxSide || h.height > limits.maxSide ||
      int64_t{h.width} * h.height > limits.maxPixels) {
    error = size + ", over the limit of " + std::to_string(limits.maxSide) + " pixels a side and " +
            std::to_string(limits.maxPixels) + " pixels";
    return false;
  }
  return true;
}

}  // namespace

bool ReadPictureHeader(std::string_view bytes, PictureHeader& header, std::string& error) {
  static const unsigned char kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (bytes.size() >= 8 && std::memcmp(bytes.data(), kPng, 8) == 0)
    return PngHeader(bytes, header, error);
  if (bytes.size() >= 3 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
      static_cast<unsigned char>(bytes[1]) == 0xD8 && static_cast<unsigned char>(bytes[2]) == 0xFF)
    return JpegHeader(bytes, header, error);
  error = bytes.empty() ? "no bytes" : "neither a PNG nor a JPEG";
  return false;
}

bool CheckPicture(std::string_view bytes, const PictureLimits& limits, PictureHeader& header,
                  std::string& error) {
  PictureHeader h;
  if (!ReadPictureHeader(bytes, h, error) || !Within(h, bytes.size(), limits, error)) return false;
  // The decoders keep a little global state that is set up on first use.
  static std::once_flag init;
  // Several request threads may get here at once; call_once makes the others wait until the setup
  // is done.
  std::call_once(init, [] { IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG); });
  // The stream reads the caller's bytes in place, so they must stay alive until it is closed.
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  if (!rw) {
    error = SDL_GetError();
    return false;
  }
  // The decoder of the format whose header was read, never one chosen by sniffing again.
  SDL_Surface* s = h.format == PictureFormat::Png ? IMG_LoadPNG_RW(rw) : IMG_LoadJPG_RW(rw);
  // The typed loaders leave the stream open, so it is closed here whether or not decoding worked.
  SDL_RWclose(rw);
  if (!s) {
    error = IMG_GetError();
    if (error.empty()) error = "it does not decode";
    return false;
  }
  bool same = s->w == h.width && s->h == h.height;
  SDL_FreeSurface(s);
  if (!same) {
    error = "it decodes at another size than its header gives";
    return false;
  }
  header = h;
  return true;
}

bool CheckPictureFileHeader(const std::string& path, const PictureLimits& limits,
                            PictureHeader& header, std::string& error) {
  // Non-blocking, so a pipe under the icon's name cannot hold the caller.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    error = std::strerror(errno);
    return false;
  }
  // Asking the open descriptor rather than the path means that the file judged is the file read,
  // even if the name is replaced meanwhile.
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    error = "not a regular file";
    return false;
  }
  if (static_cast<uint64_t>(st.st_size) > limits.maxBytes) {
    ::close(fd);
    error =
        std::to_string(st.st_size) + " bytes, over the limit of " + std::to_string(limits.maxBytes);
    return false;
  }
  // The limit was tested first, so it also bounds this buffer. An empty file skips the loop and
  // fails later with "no bytes".
  std::string bytes(static_cast<size_t>(st.st_size), '\0');
  size_t got = 0;
  while (got < bytes.size()) {
    ssize_t r = ::read(fd, bytes.data() + got, bytes.size() - got);
    if (r < 0 && errno == EINTR) continue;
    // Zero means that the file ended sooner than fstat said; the resize below then drops the
    // unfilled tail.
    if (r <= 0) break;
    got += static_cast<size_t>(r);
  }
  ::close(fd);
  bytes.resize(got);
  PictureHeader h;
  if (!ReadPictureHeader(bytes, h, error) || !Within(h, bytes.size(), limits, error)) return false;
  header = h;
  return true;
}

}  // namespace hv
