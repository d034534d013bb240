#pragma once
// Pictures a hostile server could send, built without holding their pixels:
// a PNG of a few dozen bytes whose header claims a huge size, and a real PNG
// of any size whose rows are compressed as they are made (12,000 x 12,000 is
// about 420 kB).

#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

namespace hv::hostile {

inline void PutBig32(std::string& out, uint32_t v) {
  out += static_cast<char>(v >> 24);
  out += static_cast<char>(v >> 16);
  out += static_cast<char>(v >> 8);
  out += static_cast<char>(v);
}

inline std::string PngChunk(const char* type, const std::string& data) {
  std::string chunk;
  PutBig32(chunk, static_cast<uint32_t>(data.size()));
  std::string body = std::string(type, 4) + data;
  chunk += body;
  PutBig32(chunk, static_cast<uint32_t>(
                      crc32(0, reinterpret_cast<const Bytef*>(body.data()), body.size())));
  return chunk;
}

inline std::string PngSignature() {
  return std::string("\x89PNG\r\n\x1a\n", 8);
}

/// IHDR of an 8-bit RGB picture.
inline std::string PngHeaderChunk(uint32_t w, uint32_t h) {
  std::string ihdr;
  PutBig32(ihdr, w);
  PutBig32(ihdr, h);
  ihdr += std::string("\x08\x02\x00\x00\x00", 5);
  return PngChunk("IHDR", ihdr);
}

/// A PNG whose header says w x h and whose data is one empty row start: a decoder that trusts
/// the header takes w * h * 4 bytes before it finds the data missing.
inline std::string PngClaiming(uint32_t w, uint32_t h) {
  const std::string row(1, '\0');
  uLongf len = compressBound(row.size());
  std::string z(len, '\0');
  compress2(reinterpret_cast<Bytef*>(z.data()), &len, reinterpret_cast<const Bytef*>(row.data()),
            row.size(), 9);
  z.resize(len);
  return PngSignature() + PngHeaderChunk(w, h) + PngChunk("IDAT", z) + PngChunk("IEND", "");
}

/// A whole, black w x h RGB PNG, its rows compressed one at a time.
inline std::string PngOfSize(uint32_t w, uint32_t h) {
  z_stream zs{};
  deflateInit(&zs, 9);
  std::vector<unsigned char> row(1 + static_cast<size_t>(w) * 3, 0);
  std::string z;
  std::vector<unsigned char> buf(1 << 16);
  for (uint32_t y = 0; y <= h; ++y) {
    const bool last = y == h;
    zs.next_in = last ? nullptr : row.data();
    zs.avail_in = last ? 0 : static_cast<uInt>(row.size());
    int ret = Z_OK;
    do {
      zs.next_out = buf.data();
      zs.avail_out = static_cast<uInt>(buf.size());
      ret = deflate(&zs, last ? Z_FINISH : Z_NO_FLUSH);
      z.append(reinterpret_cast<char*>(buf.data()), buf.size() - zs.avail_out);
    } while (zs.avail_out == 0 || (last && ret != Z_STREAM_END));
  }
  deflateEnd(&zs);
  return PngSignature() + PngHeaderChunk(w, h) + PngChunk("IDAT", z) + PngChunk("IEND", "");
}

}  // namespace hv::hostile
