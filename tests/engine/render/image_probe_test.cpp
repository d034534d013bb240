// Pictures from outside: the header is read and held to the limits before
// anything is decoded, then the picture must decode whole at its header's size.

#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>
#include <sys/stat.h>

#include <fstream>

#include "engine/platform/AtomicFile.h"
#include "engine/render/ImageProbe.h"
#include "tests/engine/platform/TempFolder.h"
#include "tests/support/HostilePictures.h"

namespace hv {
namespace {

// Paints one flat opaque colour, saves it through SDL_image and reads the file back, so the tests
// start from bytes a real encoder wrote. The file name depends only on the format: a second call
// with the same folder and format overwrites the first file, but the bytes already returned are
// unaffected.
std::string Saved(int w, int h, bool jpeg, const TempFolder& dir) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
  SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 30, 160, 90, 255));
  std::filesystem::path file = dir.path() / (jpeg ? "p.jpg" : "p.png");
  // JPEG stores no alpha, so the picture is first converted to three bytes per pixel. The
  // conversion makes a second surface, which is freed here; the original is freed below for both
  // formats.
  if (jpeg) {
    SDL_Surface* rgb = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGB24, 0);
    IMG_SaveJPG(rgb, file.c_str(), 90);
    SDL_FreeSurface(rgb);
  } else {
    IMG_SavePNG(s, file.c_str());
  }
  SDL_FreeSurface(s);
  std::string bytes;
  ReadWholeFile(file, bytes);
  return bytes;
}

/// The JPEG with the size in its frame header replaced.
std::string WithFrameSize(std::string jpeg, unsigned w, unsigned h) {
  // The search starts past the two-byte start marker and stops while offset i + 8 is still inside
  // the string. After the marker come two length bytes and one precision byte, then height before
  // width, each with the high byte first: 40000 is 0x9C40, written as 0x9C and 0x40.
  for (size_t i = 2; i + 9 < jpeg.size(); ++i) {
    auto m = static_cast<unsigned char>(jpeg[i + 1]);
    if (static_cast<unsigned char>(jpeg[i]) == 0xFF && (m == 0xC0 || m == 0xC2)) {
      jpeg[i + 5] = static_cast<char>(h >> 8);
      jpeg[i + 6] = static_cast<char>(h);
      jpeg[i + 7] = static_cast<char>(w >> 8);
      jpeg[i + 8] = static_cast<char>(w);
      return jpeg;
    }
  }
  // A non-fatal failure, because the fatal assertions cannot be used in a function that returns a
  // value. The picture then goes back unchanged.
  ADD_FAILURE() << "no frame header";
  return jpeg;
}

TEST(PictureCheck, HeadersAndLimits) {
  TempFolder dir;
  const std::string png = Saved(12, 7, false, dir);
  const std::string jpeg = Saved(16, 8, true, dir);
  // The insertion point is offset 2, just after the start marker. The length 4 is spelled out
  // because the inserted bytes contain a zero, where a plain C string would end.
  std::string noFrame = jpeg;
  // A scan marker before any frame header.
  noFrame.insert(2, std::string("\xFF\xDA\x00\x02", 4));
  std::string notHeaderFirst = png;
  // The eight signature bytes and a four-byte length come before the first chunk's type, which
  // puts the type at offset 12. The new name is also four letters, so nothing after it moves.
  notHeaderFirst.replace(12, 4, "tEXt");
  // Width and height are compared only for accepted pictures, which is why the refused rows carry
  // zeros.
  struct Case {
    const char* name;
    std::string bytes;
    bool ok;
    const char* error;  // a part of the refusal
    int w, h;
  } cases[] = {
      {"small PNG", png, true, "", 12, 7},
      {"small JPEG", jpeg, true, "", 16, 8},
      {"PNG at the limit", hostile::PngOfSize(1024, 1024), true, "", 1024, 1024},
      {"PNG one pixel too wide", hostile::PngOfSize(1025, 4), false, "1025x4, over the limit", 0,
       0},
      {"PNG claiming 30000x30000", hostile::PngClaiming(30000, 30000), false,
       "30000x30000, over the limit", 0, 0},
      {"real PNG of 4000x4000", hostile::PngOfSize(4000, 4000), false, "4000x4000, over the limit",
       0, 0},
      {"PNG claiming 4G a side", hostile::PngClaiming(0xFFFFFFFFu, 1), false, "no usable size", 0,
       0},
      {"PNG claiming a width of 0", hostile::PngClaiming(0, 10), false, "no usable size", 0, 0},
      {"JPEG claiming 40000x40000", WithFrameSize(jpeg, 40000, 40000), false,
       "40000x40000, over the limit", 0, 0},
      {"JPEG claiming a height of 0", WithFrameSize(jpeg, 16, 0), false, "no usable size", 0, 0},
      {"JPEG with data before its frame", noFrame, false, "no frame header", 0, 0},
      {"PNG cut in half", png.substr(0, png.size() / 2), false, "", 0, 0},
      {"PNG cut inside its header", png.substr(0, 20), false, "cut short", 0, 0},
      {"JPEG cut after its start", jpeg.substr(0, 4), false, "cut short", 0, 0},
      {"PNG without its header chunk first", notHeaderFirst, false, "header chunk", 0, 0},
      {"GIF", "GIF89a\x01\x00\x01\x00\x00\x00\x00", false, "neither a PNG nor a JPEG", 0, 0},
      {"no bytes", "", false, "no bytes", 0, 0},
      {"over the byte limit", png + std::string(3 * 1024 * 1024, '\0'), false,
       "over the limit of 2097152", 0, 0},
  };
  for (const auto& c : cases) {
    PictureHeader h;
    std::string error;
    bool ok = CheckPicture(c.bytes, PictureLimits::Icon(), h, error);
    EXPECT_EQ(ok, c.ok) << c.name << ": " << error;
    if (c.ok) {
      EXPECT_EQ(h.width, c.w) << c.name;
      EXPECT_EQ(h.height, c.h) << c.name;
    } else {
      // An empty expected text is found in any string, so the PNG cut in half has only to be
      // refused, with whatever wording the decoder gives.
      EXPECT_NE(error.find(c.error), std::string::npos) << c.name << ": " << error;
    }
  }
}

// A cached copy is held to the limits by its header alone; what is not a regular file is
// refused without waiting on it.
TEST(PictureCheck, FileHeaders) {
  TempFolder dir;
  auto write = [&](const char* name, const std::string& bytes) {
    std::string error;
    EXPECT_TRUE(WriteFileAtomically(dir.path() / name, bytes, error)) << error;
    return (dir.path() / name).string();
  };
  std::string small = write("small.png", Saved(20, 10, false, dir));
  std::string huge = write("huge.png", hostile::PngClaiming(30000, 30000));
  // Three megabytes of 'x' are no picture at all, yet the refusal expected is the one about size:
  // the byte limit has to be applied before the content is judged.
  std::string big = write("big.png", std::string(3 * 1024 * 1024, 'x'));
  std::string fifo = (dir.path() / "pipe.png").string();
  // Nobody opens the writing end, so a plain blocking open for reading would hang the test here
  // instead of failing it.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::filesystem::create_directory(dir.path() / "folder.png");
  struct Case {
    std::string path;
    bool ok;
    const char* error;
  } cases[] = {
      {small, true, ""},
      {huge, false, "30000x30000, over the limit"},
      {big, false, "over the limit of 2097152"},
      {fifo, false, "not a regular file"},
      {(dir.path() / "folder.png").string(), false, "not a regular file"},
      {(dir.path() / "none.png").string(), false, "No such file"},
  };
  for (const auto& c : cases) {
    PictureHeader h;
    std::string error;
    EXPECT_EQ(CheckPictureFileHeader(c.path, PictureLimits::Icon(), h, error), c.ok) << c.path;
    EXPECT_NE(error.find(c.error), std::string::npos) << c.path << ": " << error;
  }
}

}  // namespace
}  // namespace hv
