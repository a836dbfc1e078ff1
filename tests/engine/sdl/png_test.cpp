// Tests of PNG reading and writing: round trips, every row filter, and damaged or unsupported
// files.

#include "engine/sdl/png.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "support/test_files.h"

namespace qm {
namespace {

using ::testing::HasSubstr;

// A picture with flat areas, ramps and noise, so that every row filter gets used.
std::vector<uint8_t> TestPixels(int w, int h) {
  // The picture depends only on w and h, so a failing round trip can be repeated exactly.
  std::vector<uint8_t> rgba(static_cast<size_t>(w * h * 4));
  uint32_t seed = 12345;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      uint8_t* p = &rgba[static_cast<size_t>((y * w + x) * 4)];
      // The generator steps once per pixel, in quiet rows too, and wraps modulo 2^32, which is
      // well defined for unsigned values. Only the upper bytes are used below, because the low
      // bits of such a generator repeat after a short period.
      seed = seed * 1664525u + 1013904223u;
      // Rows 2, 5, 8 and so on are noisy. In the others red climbs by 7 per pixel and wraps (x 37
      // gives 259, stored as 3), while green keeps one value along the row.
      const bool noisy = y % 3 == 2;
      p[0] = noisy ? static_cast<uint8_t>(seed >> 24) : static_cast<uint8_t>(x * 7);
      p[1] = noisy ? static_cast<uint8_t>(seed >> 16) : static_cast<uint8_t>(y * 5);
      p[2] = static_cast<uint8_t>(x < w / 2 ? 40 : 200);
      // Alpha differs from column to column, so a codec that dropped it or filled in 255 would
      // fail the comparison from the second column on.
      p[3] = static_cast<uint8_t>(255 - x);
    }
  }
  return rgba;
}

// PNG integers are big-endian: 0x01020304 is appended as the bytes 01 02 03 04.
void PutU32(std::string& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>((v >> shift) & 0xff));
}

// The length counts the data alone, but the checksum covers the type and the data. IEND, with no
// data, gets length 0 and the checksum of its four type letters.
void PutChunk(std::string& out, const std::string& type, const std::string& data) {
  PutU32(out, static_cast<uint32_t>(data.size()));
  const std::string body = type + data;
  out += body;
  PutU32(out,
         static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()))));
}

// A PNG made by hand from header fields and raw (already filtered) scanlines.
std::string HandMadePng(uint32_t w, uint32_t h, uint8_t depth, uint8_t colorType, uint8_t interlace,
                        const std::string& scanlines) {
  std::string png = "\x89PNG\r\n\x1a\n";
  std::string header;
  PutU32(header, w);
  PutU32(header, h);
  // The braces pick the constructor that takes a list of characters, so the zeros stay in the
  // string as real bytes. With the eight bytes of width and height this makes the 13 bytes IHDR
  // must have; the two zeros are the compression and filter methods.
  header += std::string{static_cast<char>(depth), static_cast<char>(colorType), 0, 0, static_cast<char>(interlace)};
  PutChunk(png, "IHDR", header);
  // compress takes the buffer's capacity in size and leaves the real length there. Without the
  // resize that follows, the chunk would carry the unused zero tail as well.
  uLongf size = compressBound(static_cast<uLong>(scanlines.size()));
  std::string compressed(size, '\0');
  compress(reinterpret_cast<Bytef*>(compressed.data()), &size, reinterpret_cast<const Bytef*>(scanlines.data()),
           static_cast<uLong>(scanlines.size()));
  compressed.resize(size);
  PutChunk(png, "IDAT", compressed);
  PutChunk(png, "IEND", "");
  return png;
}

// Goes through a real file so that the message can be checked for the file's name. If the image is
// read after all, the expectation records the failure and the test goes on with whatever error
// holds.
std::string ReadError(const test::TempDir& dir, const std::string& bytes) {
  const auto file = dir.Write("damaged.png", bytes);
  std::string error;
  const auto image = ReadPng(file, error);
  EXPECT_FALSE(image.has_value());
  return error;
}

TEST(Png, WrittenImagesReadBackExactly) {
  const test::TempDir dir;
  // The 1x1 picture has no left or upper neighbour to predict from, and 97x13 has odd sides. Every
  // round writes to the same path, so each image must fully replace the one before.
  for (const auto& [w, h] : std::vector<std::pair<int, int>>{{1, 1}, {64, 48}, {97, 13}}) {
    const std::vector<uint8_t> pixels = TestPixels(w, h);
    const auto file = dir.path() / "shot.png";
    std::string error;
    ASSERT_TRUE(WritePng(file, w, h, pixels, error)) << error;
    const auto image = ReadPng(file, error);
    ASSERT_TRUE(image.has_value()) << error;
    EXPECT_EQ(image->w, w);
    EXPECT_EQ(image->h, h);
    EXPECT_EQ(image->rgba, pixels) << w << "x" << h;
  }
}

// Each row is 7 bytes: the filter number, then two pixels of 3 bytes. The explicit lengths are
// needed because the first row starts with a zero byte, which would otherwise end the string at
// once.
TEST(Png, ReadsRgbAndEveryRowFilter) {
  // Two RGB pixels per row; rows use filters None, Sub, Up, Average and Paeth.
  const std::string rows = std::string("\0\x0a\x14\x1e\x28\x32\x3c", 7) +  // 10 20 30 | 40 50 60
                           std::string("\1\x01\x02\x03\x01\x01\x01", 7) +  // 1 2 3 | 2 3 4
                           std::string("\2\x01\x01\x01\x01\x01\x01", 7) +  // 2 3 4 | 3 4 5
                           std::string("\3\x01\x01\x01\x01\x01\x01", 7) +  // 2 2 3 | 3 4 5
                           std::string("\4\x01\x01\x01\x01\x01\x01", 7);   // 3 3 4 | 4 5 6
  const test::TempDir dir;
  std::string error;
  const auto image = ReadPng(dir.Write("rgb.png", HandMadePng(2, 5, 8, 2, 0, rows)), error);
  ASSERT_TRUE(image.has_value()) << error;
  // Alpha is 255 throughout, since an RGB file stores none. In the Average row the second red is 1
  // + floor((2 + 3) / 2) = 3, from 2 on the left and 3 above. In the Paeth row the same byte
  // predicts 3 and gives 4.
  const std::vector<uint8_t> expected{10, 20, 30, 255, 40, 50, 60, 255,  //
                                      1,  2,  3,  255, 2,  3,  4,  255,  //
                                      2,  3,  4,  255, 3,  4,  5,  255,  //
                                      2,  2,  3,  255, 3,  4,  5,  255,  //
                                      3,  3,  4,  255, 4,  5,  6,  255};
  EXPECT_EQ(image->rgba, expected);
}

TEST(Png, UnsupportedAndDamagedFilesAreClearErrors) {
  const test::TempDir dir;
  // One complete scanline for a 1x1 RGBA image: filter byte 0 and four zero samples.
  const std::string row(1 + 4, '\0');
  // Each case breaks one thing and otherwise keeps its chunks and checksums valid, so the reader
  // gets as far as the check being tested. "short data" holds 5 bytes where a 2x2 RGBA image needs
  // 2 * (1 + 8) = 18. "huge" would need about 40 billion bytes, more than 32 bits can count.
  const struct {
    const char* name;
    std::string bytes;
    const char* error;
  } cases[] = {
      {"not a png", "hello, world", "not a PNG file"},
      {"16-bit", HandMadePng(1, 1, 16, 6, 0, std::string(9, '\0')), "only 8-bit images"},
      {"palette", HandMadePng(1, 1, 8, 3, 0, std::string(2, '\0')), "only RGB and RGBA"},
      {"interlaced", HandMadePng(1, 1, 8, 6, 1, row), "interlaced images are not supported"},
      {"bad filter", HandMadePng(1, 1, 8, 6, 0, "\x07" + row.substr(1)), "the image data is damaged"},
      {"short data", HandMadePng(2, 2, 8, 6, 0, row), "the image data is damaged"},
      {"huge", HandMadePng(100000, 100000, 8, 6, 0, row), "too large"},
      {"empty", HandMadePng(0, 1, 8, 6, 0, row), "no pixels"},
  };
  for (const auto& c : cases) {
    const std::string error = ReadError(dir, c.bytes);
    EXPECT_THAT(error, HasSubstr(c.error)) << c.name;
    EXPECT_THAT(error, HasSubstr("damaged.png")) << c.name;
  }

  // Compressed data that goes on past the last row is left unread, as libpng does.
  std::string error;
  const auto longData = ReadPng(dir.Write("long.png", HandMadePng(1, 1, 8, 6, 0, row + row)), error);
  ASSERT_TRUE(longData.has_value()) << error;
  EXPECT_EQ(longData->rgba, std::vector<uint8_t>(4, 0));

  EXPECT_FALSE(ReadPng(dir.path() / "missing.png", error).has_value());
  EXPECT_THAT(error, HasSubstr("cannot open"));
  EXPECT_FALSE(WritePng(dir.path() / "no-dir" / "x.png", 1, 1, std::vector<uint8_t>(4), error));
  EXPECT_THAT(error, HasSubstr("cannot write"));
  // The folder exists here, so the path is no reason to fail; a 2x2 image needs 16 bytes and gets
  // 4.
  EXPECT_FALSE(WritePng(dir.path() / "x.png", 2, 2, std::vector<uint8_t>(4), error));
  EXPECT_THAT(error, HasSubstr("does not match"));
}

TEST(Png, EveryTruncationAndFlippedByteIsRejected) {
  const test::TempDir dir;
  const std::vector<uint8_t> encoded = EncodePng(9, 7, TestPixels(9, 7));
  const std::string whole(encoded.begin(), encoded.end());
  // The sizes run from no bytes at all to all but the last, so even a file that lacks only the end
  // of IEND's checksum must be refused.
  for (size_t size = 0; size < whole.size(); ++size) {
    std::string error;
    EXPECT_FALSE(DecodePng(std::span(encoded).first(size), "cut.png", error).has_value()) << size;
    EXPECT_FALSE(error.empty());
  }
  // Past the signature, any changed byte is caught by a chunk's checksum (or its length).
  for (size_t at = 8; at < whole.size(); ++at) {
    std::vector<uint8_t> damaged = encoded;
    // The exclusive or flips exactly one bit, so the byte is certain to change, and CRC-32 detects
    // every single-bit error.
    damaged[at] ^= 0x10;
    std::string error;
    EXPECT_FALSE(DecodePng(damaged, "flipped.png", error).has_value()) << at;
  }
  // The X's replace bytes 28 to 31: the last header byte, which is the interlace method, and the
  // first three bytes of IHDR's checksum. The message must be about the checksum, not about the
  // interlace value, so the checksum has to be tested before the header's fields are judged.
  EXPECT_THAT(ReadError(dir, whole.substr(0, 8) + whole.substr(8, 20) + "XXXX" + whole.substr(32)),
              HasSubstr("wrong checksum"));
}

}  // namespace
}  // namespace qm
