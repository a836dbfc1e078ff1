#pragma once

// Reading and writing PNG images (screenshots and the pictures the tests compare), through
// SDL2_image. Writing makes 8-bit RGBA, non-interlaced files; reading takes 8-bit RGBA or RGB,
// non-interlaced (what we write and what most simple tools write) and refuses anything else
// with a clear message. A damaged file is an error, never a crash.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace qm {

struct Image {
  int w = 0;
  int h = 0;
  std::vector<uint8_t> rgba;  // w * h * 4 bytes, rows top to bottom
};

// `rgba` holds width * height * 4 bytes. On failure the reason, naming the file, is in `error`.
bool WritePng(const std::filesystem::path& file, int width, int height, std::span<const uint8_t> rgba,
              std::string& error);

std::optional<Image> ReadPng(const std::filesystem::path& file, std::string& error);

// The same in memory; `name` is used in error messages.
std::vector<uint8_t> EncodePng(int width, int height, std::span<const uint8_t> rgba);
std::optional<Image> DecodePng(std::span<const uint8_t> bytes, const std::string& name, std::string& error);

}  // namespace qm
