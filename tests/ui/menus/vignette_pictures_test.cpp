// Pictures of every vignette, rendered by the real software renderer on one sheet in the two
// shapes the menu shows them in (the detail panel's near square and the carousel card's wide
// frame): each must be a many-coloured picture, not a flat ground, and no two may look alike.
// Set QM_VIGNETTE_PICTURES to a directory to keep the sheet (vignettes.png) for a look.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "config/library_names.h"
#include "engine/draw/draw.h"
#include "engine/sdl/sdl_context.h"
#include "engine/sdl/video.h"
#include "support/test_files.h"
#include "ui/menus/vignettes.h"

namespace qm {
namespace {

namespace fs = std::filesystem;

// The detail panel's frame and the carousel card's, in pixels.
constexpr Vec2 kPanel{372.0f, 352.0f};
constexpr Vec2 kCard{312.0f, 178.0f};
constexpr float kGap = 12.0f;
constexpr int kColumns = 4;

struct Cell {
  std::string_view name;
  Rect panel, card;
};

// Distinct colours inside one rectangle of the sheet.
size_t Colours(const std::vector<uint8_t>& rgba, int width, const Rect& r) {
  std::set<uint32_t> seen;
  for (int y = static_cast<int>(r.y); y < static_cast<int>(r.y + r.h); ++y) {
    for (int x = static_cast<int>(r.x); x < static_cast<int>(r.x + r.w); ++x) {
      const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
      seen.insert(uint32_t{rgba[i]} << 16 | uint32_t{rgba[i + 1]} << 8 | rgba[i + 2]);
    }
  }
  return seen.size();
}

// The share of pixels in which two equal rectangles of the sheet differ.
double Changed(const std::vector<uint8_t>& rgba, int width, const Rect& a, const Rect& b) {
  size_t changed = 0, total = 0;
  for (int y = 0; y < static_cast<int>(a.h); ++y) {
    for (int x = 0; x < static_cast<int>(a.w); ++x) {
      auto at = [&](const Rect& r) {
        return (static_cast<size_t>(static_cast<int>(r.y) + y) * static_cast<size_t>(width) +
                static_cast<size_t>(static_cast<int>(r.x) + x)) *
               4;
      };
      const size_t i = at(a), j = at(b);
      ++total;
      if (rgba[i] != rgba[j] || rgba[i + 1] != rgba[j + 1] || rgba[i + 2] != rgba[j + 2]) ++changed;
    }
  }
  return static_cast<double>(changed) / static_cast<double>(total);
}

TEST(VignettePictures, EveryVignetteIsADistinctManyColouredPictureInBothFrames) {
  SdlContext sdl(SdlOptions{true});
  test::TempDir scratch;
  const char* keep = std::getenv("QM_VIGNETTE_PICTURES");
  const fs::path out = keep != nullptr ? fs::path(keep) : scratch.path();
  fs::create_directories(out);

  DrawableRegistry drawables;
  RegisterVignetteDrawings(drawables);
  std::vector<Cell> cells;
  const float cellWidth = kPanel.x + kGap;
  const float cellHeight = kPanel.y + kCard.y + kGap * 3.0f;
  int index = 0;
  for (std::string_view name : kVignetteNames) {
    const float x = kGap + cellWidth * static_cast<float>(index % kColumns);
    const float y = kGap + cellHeight * static_cast<float>(index / kColumns);
    cells.push_back({name, {x, y, kPanel.x, kPanel.y}, {x, y + kPanel.y + kGap, kCard.x, kCard.y}});
    ++index;
  }
  const int rows = (index + kColumns - 1) / kColumns;
  VideoOptions options;
  options.width = static_cast<int>(kGap + cellWidth * kColumns);
  options.height = static_cast<int>(kGap + cellHeight * static_cast<float>(rows));
  options.offscreen = true;
  Video video(options);

  DrawList list;
  for (const Cell& cell : cells) {
    for (const Rect& r : {cell.panel, cell.card}) {
      // Vignettes are drawn +y up in their unit box; the window runs y down.
      list.PushTransform(Affine2::Translation(r.center()) * Affine2::Scale({r.w, -r.h}));
      drawables.Draw(cell.name, list, DrawableParams{});
      list.PopTransform();
    }
  }
  video.Draw(list, {0.08f, 0.08f, 0.1f, 1.0f});
  std::vector<uint8_t> rgba;
  std::string error;
  ASSERT_TRUE(video.ReadPixels(rgba, error)) << error;
  ASSERT_TRUE(video.Screenshot(out / "vignettes.png", error)) << error;

  for (size_t i = 0; i < cells.size(); ++i) {
    SCOPED_TRACE(std::string(cells[i].name));
    // A ground with roads, shops and trees, smoothed at their edges, has many colours.
    EXPECT_GT(Colours(rgba, options.width, cells[i].panel), 60u);
    EXPECT_GT(Colours(rgba, options.width, cells[i].card), 60u);
    for (size_t j = 0; j < i; ++j) {
      EXPECT_GT(Changed(rgba, options.width, cells[i].panel, cells[j].panel), 0.15) << "looks like " << cells[j].name;
    }
  }
}

}  // namespace
}  // namespace qm
