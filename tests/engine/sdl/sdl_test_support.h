#pragma once
// A headless SDL and an offscreen Video for the backend's tests, and reading their pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/draw/draw.h"
#include "engine/sdl/sdl_context.h"
#include "engine/sdl/video.h"

namespace qm::test {

struct Pixels {
  int w = 0;
  int h = 0;
  std::vector<uint8_t> rgba;
  Rgba8 At(int x, int y) const {
    const uint8_t* p = &rgba[static_cast<size_t>((y * w + x) * 4)];
    return {p[0], p[1], p[2], p[3]};
  }
  // The box around every pixel that differs from `background`; nothing when there is none.
  struct Box {
    int minX, minY, maxX, maxY;
  };
  std::optional<Box> Changed(Rgba8 background) const {
    std::optional<Box> box;
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        if (At(x, y) == background) continue;
        if (!box) box = Box{x, y, x, y};
        box->minX = std::min(box->minX, x);
        box->minY = std::min(box->minY, y);
        box->maxX = std::max(box->maxX, x);
        box->maxY = std::max(box->maxY, y);
      }
    }
    return box;
  }
};

inline Pixels Frame(const Video& video) {
  Pixels pixels{video.viewport().width, video.viewport().height, {}};
  std::string error;
  EXPECT_TRUE(video.ReadPixels(pixels.rgba, error)) << error;
  return pixels;
}

inline Pixels Present(Video& video, const DrawList& list, Color clear) {
  video.Present(list, clear);
  return Frame(video);
}

inline VideoOptions Offscreen(int width, int height) {
  VideoOptions options;
  options.width = width;
  options.height = height;
  options.offscreen = true;
  return options;
}

}  // namespace qm::test
