/*
 * Turns RGBA pixels into PNG bytes and back, using zlib for compression and checksums. Encoding
 * filters each row, compresses all rows as one stream and wraps it in chunks. Decoding checks the
 * chunks, joins their image data, inflates it and then undoes the filters from the top row down,
 * since each row needs the restored one above. Both directions rely on the same Predict, so a
 * change there affects files already written. EncodePng throws on failure, while the other entry
 * points return false or nullopt and fill the error text. No state is kept between calls.
 */
#include "util/png.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string_view>

namespace qm {
namespace {

constexpr std::array<uint8_t, 8> kSignature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
// Large enough for any screenshot, small enough that a damaged header cannot ask for gigabytes.
constexpr uint32_t kMaxSide = 16384;
// 67108864 pixels, or 256 MiB as RGBA. The side limit alone would let through 16384 x 16384, four
// times as many. Only DecodePng applies this limit.
constexpr uint64_t kMaxPixels = uint64_t{1} << 26;

// Most significant byte first, as PNG stores its numbers: 0x01020304 is pushed as 1, 2, 3, 4.
void PutU32(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v >> 24));
  out.push_back(static_cast<uint8_t>(v >> 16));
  out.push_back(static_cast<uint8_t>(v >> 8));
  out.push_back(static_cast<uint8_t>(v));
}

// Each byte is widened before the shift, because a plain uint8_t would become a signed int and
// 0x80 << 24 does not fit in one. The caller makes sure that four bytes are there.
uint32_t GetU32(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

uint32_t Crc(const uint8_t* data, size_t size, uint32_t crc = 0) {
  // zlib takes the length as uInt: feed it in pieces that fit.
  while (size > 0) {
    const size_t piece = size > 0x40000000u ? 0x40000000u : size;
    // The result of one piece is the starting value for the next, which gives the same checksum as
    // a single pass.
    crc = static_cast<uint32_t>(crc32(crc, data, static_cast<uInt>(piece)));
    data += piece;
    size -= piece;
  }
  return crc;
}

// The array of 5 takes a four-letter literal with its terminator, which is not written. Empty data
// is allowed and still gives a complete chunk of 12 bytes.
void PutChunk(std::vector<uint8_t>& out, const char (&type)[5], std::span<const uint8_t> data) {
  PutU32(out, static_cast<uint32_t>(data.size()));
  // Taken after the length field, because the checksum covers the type and the data but not the
  // length.
  const size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  PutU32(out, Crc(out.data() + start, out.size() - start));
}

// Picks the neighbour closest to a + b - c. With a = 10, b = 20 and c = 30 the estimate is 0, the
// distances are 10, 20 and 30, and a wins. It needs int because the estimate can fall outside 0 to
// 255. The order on ties, a then b then c, is part of the format and must stay.
uint8_t Paeth(uint8_t a, uint8_t b, uint8_t c) {
  const int p = int{a} + int{b} - int{c};
  const int pa = std::abs(p - int{a});
  const int pb = std::abs(p - int{b});
  const int pc = std::abs(p - int{c});
  if (pa <= pb && pa <= pc) return a;
  return pb <= pc ? b : c;
}

// The value a row filter predicts for a byte from its left (a), upper (b) and upper-left (c)
// neighbours; filter 0 predicts nothing.
uint8_t Predict(int type, uint8_t a, uint8_t b, uint8_t c) {
  switch (type) {
    case 1: return a;
    case 2: return b;
    // The sum is made in int so that 200 and 100 average to 150 instead of wrapping first.
    case 3: return static_cast<uint8_t>((int{a} + int{b}) / 2);
    case 4: return Paeth(a, b, c);
    default: return 0;
  }
}

// Filters one row with filter `type` (0 to 4); `prev` is the row above (zeros for the first).
void FilterRow(int type, const uint8_t* row, const uint8_t* prev, size_t size, size_t bpp, uint8_t* out) {
  for (size_t i = 0; i < size; ++i) {
    const uint8_t a = i >= bpp ? row[i - bpp] : 0;
    const uint8_t c = i >= bpp ? prev[i - bpp] : 0;
    // Wraps modulo 256, which UnfilterRow reverses: 5 predicted as 10 is stored as 251, and 251 +
    // 10 wraps back to 5.
    out[i] = static_cast<uint8_t>(row[i] - Predict(type, a, prev[i], c));
  }
}

// Undoes the filter in place (left neighbours are already restored when a byte is reached).
bool UnfilterRow(uint8_t type, uint8_t* row, const uint8_t* prev, size_t size, size_t bpp) {
  // Predict returns 0 for types it does not know, so without this test a bad row would pass as
  // unfiltered.
  if (type > 4) return false;
  for (size_t i = 0; i < size; ++i) {
    const uint8_t a = i >= bpp ? row[i - bpp] : 0;
    const uint8_t c = i >= bpp ? prev[i - bpp] : 0;
    row[i] = static_cast<uint8_t>(row[i] + Predict(type, a, prev[i], c));
  }
  return true;
}

// Inflates a zlib stream that must produce exactly `expected` bytes.
bool Inflate(std::span<const uint8_t> in, size_t expected, std::vector<uint8_t>& out, std::string& problem) {
  // Zeroed because inflateInit reads the allocator fields, where null selects zlib's own, and the
  // input fields.
  z_stream z{};
  if (inflateInit(&z) != Z_OK) {
    problem = "cannot start decompressing";
    return false;
  }
  // Grow with the data actually present, so a header that claims a huge image costs nothing.
  out.clear();
  out.reserve(std::min(expected, in.size() * 4 + 65536));
  std::array<uint8_t, 65536> buffer{};
  size_t consumed = 0;
  int status = Z_OK;
  while (status != Z_STREAM_END) {
    // New input is handed over only when the last piece is used up, in pieces that fit zlib's uInt
    // counter.
    if (z.avail_in == 0 && consumed < in.size()) {
      const size_t piece = std::min<size_t>(in.size() - consumed, 0x40000000u);
      z.next_in = const_cast<Bytef*>(in.data() + consumed);  // zlib does not write to its input
      z.avail_in = static_cast<uInt>(piece);
      consumed += piece;
    }
    z.next_out = buffer.data();
    z.avail_out = static_cast<uInt>(buffer.size());
    status = inflate(&z, Z_NO_FLUSH);
    const size_t produced = buffer.size() - z.avail_out;
    // Checked before the append, so out never grows past expected even if a small stream expands
    // enormously.
    if (out.size() + produced > expected) {
      problem = "the image data is longer than the image";
      inflateEnd(&z);
      return false;
    }
    out.insert(out.end(), buffer.data(), buffer.data() + produced);
    // Z_BUF_ERROR means that zlib could make no progress. With no input left to give, the stream
    // was cut off, and looping on would never end.
    if (status == Z_BUF_ERROR && z.avail_in == 0 && consumed == in.size()) {
      problem = "the image data ends too early";
      inflateEnd(&z);
      return false;
    }
    // Also catches Z_NEED_DICT, as no preset dictionary is supplied.
    if (status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR) {
      problem = std::string("the image data is damaged (") + (z.msg != nullptr ? z.msg : "zlib error") + ")";
      inflateEnd(&z);
      return false;
    }
  }
  inflateEnd(&z);
  // The stream can end properly and still hold too few rows; DecodePng relies on the exact size
  // when it steps through them.
  if (out.size() != expected) {
    problem = "the image data ends too early";
    return false;
  }
  return true;
}

}  // namespace

std::vector<uint8_t> EncodePng(int width, int height, std::span<const uint8_t> rgba) {
  if (width <= 0 || height <= 0 || static_cast<uint32_t>(width) > kMaxSide ||
      static_cast<uint32_t>(height) > kMaxSide) {
    throw std::invalid_argument("image size out of range");
  }
  const size_t stride = static_cast<size_t>(width) * 4;
  // Rows must be packed with no padding: a 2 x 3 image needs exactly 24 bytes.
  if (rgba.size() != stride * static_cast<size_t>(height)) {
    throw std::invalid_argument("pixel buffer does not match the image size");
  }
  std::vector<uint8_t> out(kSignature.begin(), kSignature.end());

  std::vector<uint8_t> header;
  PutU32(header, static_cast<uint32_t>(width));
  PutU32(header, static_cast<uint32_t>(height));
  header.insert(header.end(), {8, 6, 0, 0, 0});  // 8 bits, RGBA, deflate, adaptive filters, no interlace
  PutChunk(out, "IHDR", header);

  // Each row takes the filter whose output has the smallest sum of magnitudes (the usual
  // heuristic), which keeps flat-coloured screenshots small.
  std::vector<uint8_t> filtered((stride + 1) * static_cast<size_t>(height));
  // Stands in for the row above the first one, which the format treats as zeros.
  const std::vector<uint8_t> zeros(stride, 0);
  std::vector<uint8_t> candidate(stride);
  for (size_t y = 0; y < static_cast<size_t>(height); ++y) {
    const uint8_t* row = rgba.data() + y * stride;
    const uint8_t* prev = y > 0 ? row - stride : zeros.data();
    uint8_t* dst = filtered.data() + y * (stride + 1);
    // The first filter tried beats this starting value, so dst is always filled. On equal sums the
    // lower type stays, because the comparison is strict.
    uint64_t best = UINT64_MAX;
    for (int type = 0; type <= 4; ++type) {
      FilterRow(type, row, prev, stride, 4, candidate.data());
      uint64_t sum = 0;
      // Reads each byte as a signed difference, so 255 counts as 1 and 128 as 128. Small steps
      // down then cost as little as small steps up.
      for (uint8_t v : candidate) sum += static_cast<uint64_t>(v < 128 ? v : 256 - v);
      if (sum < best) {
        best = sum;
        dst[0] = static_cast<uint8_t>(type);
        std::memcpy(dst + 1, candidate.data(), stride);
      }
    }
  }
  // The worst-case size, so the buffer cannot be too small. compress2 replaces it with the size
  // really used, and the resize drops the rest.
  uLongf compressedSize = compressBound(static_cast<uLong>(filtered.size()));
  std::vector<uint8_t> compressed(compressedSize);
  if (compress2(compressed.data(), &compressedSize, filtered.data(), static_cast<uLong>(filtered.size()), 6) != Z_OK) {
    throw std::runtime_error("cannot compress the image");
  }
  compressed.resize(compressedSize);
  PutChunk(out, "IDAT", compressed);
  PutChunk(out, "IEND", {});
  return out;
}

bool WritePng(const std::filesystem::path& file, int width, int height, std::span<const uint8_t> rgba,
              std::string& error) {
  std::vector<uint8_t> bytes;
  try {
    // Encoding finishes before the file is opened, so a wrong size or a failed compression leaves
    // an existing file untouched.
    bytes = EncodePng(width, height, rgba);
  } catch (const std::exception& e) {
    error = file.string() + ": " + e.what();
    return false;
  }
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  if (out) out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // Closing flushes what is still buffered, so a full disk may show up only here; the stream is
  // tested again afterwards.
  if (out) out.close();
  if (!out) {
    error = file.string() + ": cannot write the file (" + std::strerror(errno) + ")";
    return false;
  }
  return true;
}

std::optional<Image> DecodePng(std::span<const uint8_t> bytes, const std::string& name, std::string& error) {
  const auto fail = [&](std::string_view problem) {
    error = name + ": " + std::string(problem);
    return std::nullopt;
  };
  // The size is tested first because equal reads eight bytes without checking for the end.
  if (bytes.size() < kSignature.size() || !std::equal(kSignature.begin(), kSignature.end(), bytes.begin())) {
    return fail("not a PNG file");
  }
  size_t at = kSignature.size();
  uint32_t width = 0, height = 0;
  size_t channels = 0;
  bool seenHeader = false, seenEnd = false;
  std::vector<uint8_t> compressed;
  while (!seenEnd) {
    // 12 is the size of a chunk without data: length, type and checksum at four bytes each. at
    // never passes the end, so the subtraction cannot wrap.
    if (bytes.size() - at < 12) return fail("the file ends inside a chunk");
    const uint32_t length = GetU32(bytes.data() + at);
    const uint8_t* type = bytes.data() + at + 4;
    // The claimed length is compared with what is left instead of being added to at, so even a
    // huge value cannot overflow.
    if (length > bytes.size() - at - 12) return fail("the file ends inside a chunk");
    const uint8_t* data = type + 4;
    const uint32_t stored = GetU32(data + length);
    // Checked before the chunk is interpreted; the extra 4 is the type, which lies directly before
    // the data.
    if (Crc(type, size_t{length} + 4) != stored) {
      return fail("chunk " + std::string(reinterpret_cast<const char*>(type), 4) + " is damaged (wrong checksum)");
    }
    at += size_t{length} + 12;
    // Chunks whose type starts with a lower-case letter, such as tEXt, are optional in PNG; they
    // match no branch below and are skipped. PLTE is skipped too, since RGB and RGBA pixels do not
    // need a palette.
    const std::string_view kind(reinterpret_cast<const char*>(type), 4);
    if (!seenHeader && kind != "IHDR") return fail("the first chunk is not IHDR");
    if (kind == "IHDR") {
      if (seenHeader) return fail("more than one IHDR chunk");
      if (length != 13) return fail("the IHDR chunk has the wrong length");
      seenHeader = true;
      width = GetU32(data);
      height = GetU32(data + 4);
      const uint8_t depth = data[8], colorType = data[9];
      if (width == 0 || height == 0) return fail("the image has no pixels");
      // The product is made in 64 bits, and both limits are applied before anything is allocated
      // from these numbers.
      if (width > kMaxSide || height > kMaxSide || uint64_t{width} * height > kMaxPixels) {
        return fail("the image is too large (" + std::to_string(width) + "x" + std::to_string(height) + ")");
      }
      if (depth != 8) return fail("only 8-bit images are supported (this one has " + std::to_string(depth) + " bits)");
      if (colorType == 6) {
        channels = 4;
      } else if (colorType == 2) {
        channels = 3;
      } else {
        return fail("only RGB and RGBA images are supported (colour type " + std::to_string(colorType) + ")");
      }
      if (data[10] != 0 || data[11] != 0) return fail("unknown compression or filter method");
      if (data[12] != 0) return fail("interlaced images are not supported");
    } else if (kind == "IDAT") {
      // One zlib stream may be split over several IDAT chunks at any byte, so the parts are joined
      // before inflating.
      compressed.insert(compressed.end(), data, data + length);
    } else if (kind == "IEND") {
      // Ends the loop, so bytes after this chunk are not looked at.
      seenEnd = true;
    } else if ((type[0] & 0x20) == 0 && kind != "PLTE") {
      // An unknown critical chunk changes how the image is read: refuse it.
      return fail("unsupported chunk " + std::string(kind));
    }
  }
  if (compressed.empty()) return fail("the file has no image data");

  const size_t stride = size_t{width} * channels;
  std::vector<uint8_t> raw;
  std::string problem;
  // Each row has one filter byte before its pixels: a 2 x 2 RGB image must inflate to (6 + 1) * 2
  // = 14 bytes.
  if (!Inflate(compressed, (stride + 1) * height, raw, problem)) return fail(problem);

  Image image;
  image.w = static_cast<int>(width);
  image.h = static_cast<int>(height);
  image.rgba.resize(size_t{width} * height * 4);
  const std::vector<uint8_t> zeros(stride, 0);
  for (size_t y = 0; y < height; ++y) {
    uint8_t* row = raw.data() + y * (stride + 1);
    // Steps back one whole row and then over its filter byte. That row was restored in place in
    // the previous round, so the order from top to bottom matters.
    const uint8_t* prev = y > 0 ? row - (stride + 1) + 1 : zeros.data();
    if (!UnfilterRow(row[0], row + 1, prev, stride, channels)) {
      return fail("row " + std::to_string(y) + " has an unknown filter type");
    }
    uint8_t* dst = image.rgba.data() + y * size_t{width} * 4;
    if (channels == 4) {
      std::memcpy(dst, row + 1, stride);
    } else {
      for (size_t x = 0; x < width; ++x) {
        dst[x * 4 + 0] = row[1 + x * 3 + 0];
        dst[x * 4 + 1] = row[1 + x * 3 + 1];
        dst[x * 4 + 2] = row[1 + x * 3 + 2];
        // RGB files carry no alpha, so each pixel is made fully opaque.
        dst[x * 4 + 3] = 255;
      }
    }
  }
  return image;
}

std::optional<Image> ReadPng(const std::filesystem::path& file, std::string& error) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    error = file.string() + ": cannot open the file (" + std::strerror(errno) + ")";
    return std::nullopt;
  }
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Only bad() is tested, because reaching the end of the file is the normal way for the iterators
  // to stop.
  if (in.bad()) {
    error = file.string() + ": cannot read the file";
    return std::nullopt;
  }
  return DecodePng(bytes, file.string(), error);
}

}  // namespace qm
