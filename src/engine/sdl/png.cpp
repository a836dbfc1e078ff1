// PNG reading and writing through SDL2_image, with our own check of every chunk and checksum so
// that a damaged file is an error and not a crash.

#include "engine/sdl/png.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string_view>

namespace qm {
namespace {

// Encodes RGBA pixels into PNG bytes and decodes PNG bytes back, with the file functions as thin
// wrappers around the in-memory pair. When reading, CheckChunks walks the bytes first, and
// SDL2_image's decoder sees them only after that walk has reached the end chunk without a problem.
// The size found in the header is later compared with the decoded surface. When writing, the
// caller's pixels are wrapped in a surface and saved into a stream that grows a vector. EncodePng
// reports failure by throwing; the other entry points return false or nullopt and fill in a
// message.
constexpr std::array<uint8_t, 8> kSignature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
// Large enough for any screenshot, small enough that a damaged header cannot ask for gigabytes.
constexpr uint32_t kMaxSide = 16384;
// 2^26 pixels take 256 MiB at four bytes each. This limit is tighter than kMaxSide alone: 16384 x
// 4096 is exactly allowed, 16384 x 16384 is not.
constexpr uint64_t kMaxPixels = uint64_t{1} << 26;

// PNG stores integers with the most significant byte first, so the bytes 00 00 01 00 give 256.
// Shifting single bytes works on any host byte order and needs no alignment. The caller must have
// checked that four bytes are there.
uint32_t GetU32(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

// The chunk checksum (CRC-32, polynomial 0xEDB88320). SDL2_image's decoder stops reading once it
// has the pixels, so the checksums of what follows them, and the end of the file, are ours to check.
uint32_t Crc(const uint8_t* data, size_t size) {
  // Filled on the first call and kept. Entry n is the result of pushing the byte n through eight
  // single-bit steps, which lets the loop below take a whole byte at a time.
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t n = 0; n < 256; ++n) {
      uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1U) != 0 ? 0xEDB88320U ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  // Starting from all ones makes leading zero bytes count; from zero they would leave the checksum
  // unchanged. The final XOR belongs to the same standard definition.
  uint32_t crc = 0xFFFFFFFFU;
  for (size_t i = 0; i < size; ++i) crc = table[(crc ^ data[i]) & 0xFFU] ^ (crc >> 8);
  return crc ^ 0xFFFFFFFFU;
}

struct SurfaceDeleter {
  void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

// An SDL stream that appends whatever is written to a byte vector.
SDL_RWops* VectorWriter(std::vector<uint8_t>& out) {
  // The stream only borrows `out`, so the vector must outlive it. Whoever receives the stream has
  // to close it.
  SDL_RWops* rw = SDL_AllocRW();
  if (rw == nullptr) return nullptr;
  rw->type = SDL_RWOPS_UNKNOWN;
  rw->hidden.unknown.data1 = &out;
  rw->size = [](SDL_RWops* self) -> Sint64 {
    return static_cast<Sint64>(static_cast<std::vector<uint8_t>*>(self->hidden.unknown.data1)->size());
  };
  // Ignores the requested position and reports the end, which is where the next write lands
  // anyway. This suits an encoder that writes from front to back.
  rw->seek = [](SDL_RWops* self, Sint64, int) -> Sint64 { return self->size(self); };
  rw->read = [](SDL_RWops*, void*, size_t, size_t) -> size_t { return 0; };
  // SDL expects the number of objects written, not the number of bytes, hence `count` and not
  // `size * count`.
  rw->write = [](SDL_RWops* self, const void* data, size_t size, size_t count) -> size_t {
    auto* bytes = static_cast<std::vector<uint8_t>*>(self->hidden.unknown.data1);
    const auto* begin = static_cast<const uint8_t*>(data);
    bytes->insert(bytes->end(), begin, begin + size * count);
    return count;
  };
  // Frees the stream alone; the bytes stay in the caller's vector.
  rw->close = [](SDL_RWops* self) -> int {
    SDL_FreeRW(self);
    return 0;
  };
  return rw;
}

// Walks the chunks of a PNG file: the signature, every chunk's length and checksum, a header
// that describes an image we read, and the end chunk. Returns the problem, or nothing.
std::optional<std::string> CheckChunks(std::span<const uint8_t> bytes, uint32_t& width, uint32_t& height) {
  // The size test comes first, so that a buffer shorter than the signature is not read past its
  // end.
  if (bytes.size() < kSignature.size() || !std::equal(kSignature.begin(), kSignature.end(), bytes.begin())) {
    return "not a PNG file";
  }
  size_t at = kSignature.size();
  bool seenHeader = false, seenData = false, seenEnd = false;
  while (!seenEnd) {
    // An empty chunk still takes 12 bytes: length, type and checksum, four each. `at` never passes
    // the end of the buffer, so the subtraction cannot wrap.
    if (bytes.size() - at < 12) return "the file ends inside a chunk";
    const uint32_t length = GetU32(bytes.data() + at);
    const uint8_t* type = bytes.data() + at + 4;
    // Compares the length with the room left instead of adding a number from the file to an
    // offset. With 20 bytes left, a length of 8 still fits and 9 does not.
    if (length > bytes.size() - at - 12) return "the file ends inside a chunk";
    const uint8_t* data = type + 4;
    // The checksum covers the type and the data but not the length field, so it runs over length +
    // 4 bytes from `type`. The stored value follows the data directly.
    if (Crc(type, size_t{length} + 4) != GetU32(data + length)) {
      return "chunk " + std::string(reinterpret_cast<const char*>(type), 4) + " is damaged (wrong checksum)";
    }
    at += size_t{length} + 12;
    // The case of the letters carries flags: bit 0x20 of the first one marks a chunk that a reader
    // may skip. So tEXt passes through the tests below without effect.
    const std::string_view kind(reinterpret_cast<const char*>(type), 4);
    if (!seenHeader && kind != "IHDR") return "the first chunk is not IHDR";
    if (kind == "IHDR") {
      if (seenHeader) return "more than one IHDR chunk";
      // This test also keeps the reads of data[0] to data[12] below inside the chunk.
      if (length != 13) return "the IHDR chunk has the wrong length";
      seenHeader = true;
      width = GetU32(data);
      height = GetU32(data + 4);
      const uint8_t depth = data[8], colorType = data[9];
      if (width == 0 || height == 0) return "the image has no pixels";
      if (width > kMaxSide || height > kMaxSide || uint64_t{width} * height > kMaxPixels) {
        return "the image is too large (" + std::to_string(width) + "x" + std::to_string(height) + ")";
      }
      if (depth != 8) return "only 8-bit images are supported (this one has " + std::to_string(depth) + " bits)";
      if (colorType != 6 && colorType != 2) {
        return "only RGB and RGBA images are supported (colour type " + std::to_string(colorType) + ")";
      }
      if (data[10] != 0 || data[11] != 0) return "unknown compression or filter method";
      if (data[12] != 0) return "interlaced images are not supported";
    } else if (kind == "IDAT") {
      // An IDAT chunk may be empty, so only one that carries bytes counts as image data.
      seenData = seenData || length > 0;
    } else if (kind == "IEND") {
      // Ends the walk; bytes after this chunk are not examined.
      seenEnd = true;
    } else if ((type[0] & 0x20) == 0 && kind != "PLTE") {
      // An unknown critical chunk changes how the image is read: refuse it.
      return "unsupported chunk " + std::string(kind);
    }
  }
  if (!seenData) return "the file has no image data";
  return std::nullopt;
}

}  // namespace

std::vector<uint8_t> EncodePng(int width, int height, std::span<const uint8_t> rgba) {
  if (width <= 0 || height <= 0 || static_cast<uint32_t>(width) > kMaxSide ||
      static_cast<uint32_t>(height) > kMaxSide) {
    throw std::invalid_argument("image size out of range");
  }
  const size_t stride = static_cast<size_t>(width) * 4;
  // An exact match keeps the surface from reading beyond the buffer. A 3 x 2 image needs 12 bytes
  // per row, 24 in all.
  if (rgba.size() != stride * static_cast<size_t>(height)) {
    throw std::invalid_argument("pixel buffer does not match the image size");
  }
  // SDL only reads the pixels of a surface it is asked to save.
  const SurfacePtr surface(SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(rgba.data()), width, height, 32,
                                                              static_cast<int>(stride), SDL_PIXELFORMAT_RGBA32));
  if (!surface) throw std::runtime_error(std::string("cannot prepare the image: ") + SDL_GetError());
  std::vector<uint8_t> out;
  SDL_RWops* rw = VectorWriter(out);
  if (rw == nullptr) throw std::runtime_error(std::string("cannot prepare the image: ") + SDL_GetError());
  // The final 1 hands the stream over to SDL2_image, which closes it, so it must not be closed
  // again here.
  if (IMG_SavePNG_RW(surface.get(), rw, 1) != 0) {
    throw std::runtime_error(std::string("cannot encode the image: ") + IMG_GetError());
  }
  return out;
}

// Encodes before the file is opened, so an image that cannot be encoded leaves an existing file as
// it was. A failure while writing comes after the truncation and can leave a partial file.
bool WritePng(const std::filesystem::path& file, int width, int height, std::span<const uint8_t> rgba,
              std::string& error) {
  std::vector<uint8_t> bytes;
  try {
    bytes = EncodePng(width, height, rgba);
  } catch (const std::exception& e) {
    error = file.string() + ": " + e.what();
    return false;
  }
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  if (out) out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // Closing explicitly flushes the buffer and records a failure in the stream state, where the
  // next test sees it. The destructor would lose that error.
  if (out) out.close();
  if (!out) {
    error = file.string() + ": cannot write the file (" + std::strerror(errno) + ")";
    return false;
  }
  return true;
}

std::optional<Image> DecodePng(std::span<const uint8_t> bytes, const std::string& name, std::string& error) {
  // Returning nullopt from here lets each failing step set the message and leave in one statement.
  const auto fail = [&](std::string_view problem) {
    error = name + ": " + std::string(problem);
    return std::nullopt;
  };
  uint32_t width = 0, height = 0;
  if (const auto problem = CheckChunks(bytes, width, height)) return fail(*problem);

  // SDL takes the size as an int, so this must come before the cast below.
  if (bytes.size() > INT_MAX) return fail("the file is too large");
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  if (rw == nullptr) return fail(std::string("cannot read the image (") + SDL_GetError() + ")");
  // The loader leaves the stream open, so it is closed next, before the result is tested, on
  // success and failure alike.
  const SurfacePtr loaded(IMG_LoadPNG_RW(rw));
  SDL_RWclose(rw);
  if (!loaded) return fail(std::string("the image data is damaged (") + IMG_GetError() + ")");
  // RGBA32 means the byte order R, G, B, A in memory on any host. An RGB image gets opaque alpha
  // here.
  const SurfacePtr surface(SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_RGBA32, 0));
  if (!surface) return fail(std::string("cannot convert the image (") + SDL_GetError() + ")");
  if (static_cast<uint32_t>(surface->w) != width || static_cast<uint32_t>(surface->h) != height) {
    return fail("the image data does not match the header");
  }

  Image image;
  image.w = surface->w;
  image.h = surface->h;
  const size_t stride = size_t{width} * 4;
  image.rgba.resize(stride * height);
  const auto* pixels = static_cast<const uint8_t*>(surface->pixels);
  // Surface rows may be padded up to `pitch`, while Image rows are tightly packed, so each row is
  // copied on its own.
  for (size_t y = 0; y < height; ++y) {
    std::memcpy(image.rgba.data() + y * stride, pixels + y * static_cast<size_t>(surface->pitch), stride);
  }
  return image;
}

std::optional<Image> ReadPng(const std::filesystem::path& file, std::string& error) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    error = file.string() + ": cannot open the file (" + std::strerror(errno) + ")";
    return std::nullopt;
  }
  // The extra parentheses keep this from being parsed as a function declaration. An empty file
  // gives an empty vector, which DecodePng refuses as not being a PNG.
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) {
    error = file.string() + ": cannot read the file";
    return std::nullopt;
  }
  return DecodePng(bytes, file.string(), error);
}

}  // namespace qm
