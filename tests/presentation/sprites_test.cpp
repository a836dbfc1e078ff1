// Tests of the game's pictures: every name registered once, drawing inside its unit box, tints, and
// the pictures that follow their parameters.

#include "presentation/sprites.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "config/libraries.h"

namespace qm {
namespace {

constexpr float kPixels = 100.0f;  // the unit box drawn 100 pixels wide
constexpr float kFringe = 1.5f;    // the antialias ring, with some rounding

// Keeps duplicates on purpose: the registration test finds a repeated name by comparing this
// list's size with that of a set.
std::vector<std::string> EveryName() {
  std::vector<std::string> names;
  for (auto n : SpriteLibrary::AllNames()) names.emplace_back(n);
  for (auto n : GameSprites::AllNames()) names.emplace_back(n);
  return names;
}

// Draws a picture with the unit box mapped onto [0, 100]^2 pixels (y down, as on screen).
DrawList DrawPicture(const DrawableRegistry& registry, const std::string& name, const DrawableParams& params) {
  DrawList list;
  // The unit box is centred on the origin, so x becomes 100x + 50 and y becomes 50 - 100y. Its
  // upper left corner (-0.5, 0.5) lands on (0, 0) and its lower right one on (100, 100).
  list.SetTransform(Affine2{kPixels, 0.0f, 0.0f, -kPixels, 0.5f * kPixels, 0.5f * kPixels});
  registry.Draw(name, list, params);
  return list;
}

class SpritesTest : public ::testing::Test {
 protected:
  void SetUp() override { RegisterSpriteDrawings(registry_); }
  DrawableRegistry registry_;
};

TEST_F(SpritesTest, EveryLibraryAndMapPictureIsRegisteredOnce) {
  const auto names = EveryName();
  EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size()) << "a name is used twice";
  for (const auto& name : names) EXPECT_TRUE(registry_.Has(name)) << name;
  // Shop types 1 to 9 must each have a building picture, while None must give an empty result and
  // not some default.
  for (int32_t type = 1; type <= 9; ++type) {
    EXPECT_TRUE(GameSprites::ShopBuilding(static_cast<ShopTypeEnum>(type)).has_value()) << type;
  }
  EXPECT_FALSE(GameSprites::ShopBuilding(ShopTypeEnum::None).has_value());
}

TEST_F(SpritesTest, EveryPictureDrawsVisibleGeometryInsideItsUnitBox) {
  for (const auto& name : EveryName()) {
    // Pictures that depend on these parameters are drawn partly filled and in both broke states;
    // for the others the values make no difference to the checks.
    for (const float broke : {0.0f, 1.0f}) {
      DrawableParams params;
      params.floats[std::string(kPercentParam)] = 0.6f;
      params.floats[std::string(kIsBrokeParam)] = broke;
      const DrawList list = DrawPicture(registry_, name, params);
      // Stops the test here, since the bounds below mean nothing without a vertex.
      ASSERT_FALSE(list.vertices().empty()) << name;
      EXPECT_FALSE(list.indices().empty()) << name;
      EXPECT_TRUE(list.textRuns().empty()) << name << " needs no font";
      bool visible = false;
      // The bounds start inside out, low at 100 and high at 0, so that vertices pull them into
      // place.
      Vec2 low{kPixels, kPixels};
      Vec2 high{0.0f, 0.0f};
      for (const DrawVertex& v : list.vertices()) {
        // One visible vertex is enough, because the outer edge of an antialiased shape may be
        // fully transparent.
        visible = visible || v.color.a > 0;
        low = {std::min(low.x, v.x), std::min(low.y, v.y)};
        high = {std::max(high.x, v.x), std::max(high.y, v.y)};
      }
      EXPECT_GE(std::min(low.x, low.y), -kFringe) << name;
      EXPECT_LE(std::max(high.x, high.y), kPixels + kFringe) << name;
      EXPECT_TRUE(visible) << name;
      // An index past the end would make a renderer read beyond the vertex array.
      for (uint32_t index : list.indices()) ASSERT_LT(index, list.vertices().size()) << name;
    }
  }
}

TEST_F(SpritesTest, TintColoursAndFadesEveryPicture) {
  for (const auto& name : EveryName()) {
    DrawableParams clear;
    // The tint multiplies alpha, so zero must hide each vertex, including those with colours of
    // their own.
    clear.tint = {1.0f, 1.0f, 1.0f, 0.0f};
    const DrawList faded = DrawPicture(registry_, name, clear);
    for (const DrawVertex& v : faded.vertices()) {
      ASSERT_EQ(v.color.a, 0) << name;
    }
    // A black tint leaves no colour, whatever the picture's own palette. (A walker's tint is
    // its outline colour only; see below.)
    if (name == GameSprites::kWalker) continue;
    DrawableParams black;
    black.tint = {0.0f, 0.0f, 0.0f, 1.0f};
    const DrawList dark = DrawPicture(registry_, name, black);
    for (const DrawVertex& v : dark.vertices()) {
      // The channels cannot be negative, so a sum of 0 means that all three are 0.
      ASSERT_EQ(v.color.r + v.color.g + v.color.b, 0) << name;
    }
  }
}

TEST_F(SpritesTest, WalkerIsOutlinedInItsTintAndLooksEmptyWhenBroke) {
  auto walker = [&](float broke) {
    DrawableParams params;
    params.tint = {1.0f, 0.0f, 0.0f, 1.0f};
    params.floats[std::string(kIsBrokeParam)] = broke;
    return DrawPicture(registry_, std::string(GameSprites::kWalker), params);
  };
  auto colours = [](const DrawList& list) {
    std::set<std::tuple<int, int, int>> out;
    for (const DrawVertex& v : list.vertices()) {
      // Counts only opaque vertices. The antialiased edges fade out and are not separate colours
      // of the picture.
      if (v.color.a == 255) out.insert({v.color.r, v.color.g, v.color.b});
    }
    return out;
  };
  const auto rich = colours(walker(0.0f));
  const auto broke = colours(walker(1.0f));
  EXPECT_TRUE(rich.contains({255, 0, 0}));
  EXPECT_TRUE(broke.contains({255, 0, 0}));
  // Exactly two colours, the red outline and one fill. Being broke may change the fill, but the
  // outline keeps the tint.
  EXPECT_EQ(rich.size(), 2u) << "outline and fill";
  EXPECT_NE(rich, broke) << "a broke walker has another fill";
}

TEST_F(SpritesTest, EmitterRingFollowsItsPercent) {
  auto ring = [&](float percent) {
    DrawableParams params;
    params.floats[std::string(kPercentParam)] = percent;
    const DrawList list = DrawPicture(registry_, std::string(GameSprites::kEmitterRing), params);
    // Copies the vertices, because the list they belong to ends with this lambda.
    return std::vector<DrawVertex>(list.vertices().begin(), list.vertices().end());
  };
  // Compares exact positions and leaves colour out, so a difference means that the shape itself
  // changed.
  auto samePositions = [](const std::vector<DrawVertex>& a, const std::vector<DrawVertex>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
      if (a[i].x != b[i].x || a[i].y != b[i].y) return false;
    }
    return true;
  };
  const auto empty = ring(0.0f);
  const auto quarter = ring(0.25f);
  const auto most = ring(0.75f);
  const auto full = ring(1.0f);
  EXPECT_FALSE(samePositions(empty, quarter));
  EXPECT_FALSE(samePositions(quarter, most));
  EXPECT_FALSE(samePositions(most, full));
  // Values outside 0 to 1 are clamped, so -1 draws the same shape as 0, and 2 the same as 1.
  EXPECT_TRUE(samePositions(ring(-1.0f), empty)) << "below 0 is empty";
  EXPECT_TRUE(samePositions(ring(2.0f), full)) << "above 1 is full";

  // A quarter fills the ring's upper right quarter: clockwise from the top. The filled arc is
  // the light part outside the hub.
  const Rgba8 light = ToRgba8(palette::kPaper);
  int arcVertices = 0;
  for (const DrawVertex& v : quarter) {
    // The hub uses the light colour as well, so colour alone cannot pick out the arc; the distance
    // of over 30 pixels from the centre at (50, 50) does.
    const bool isArc = v.color.r == light.r && v.color.g == light.g && v.color.b == light.b && v.color.a > 0 &&
                       std::hypot(v.x - 50.0f, v.y - 50.0f) > 30.0f;
    if (!isArc) continue;
    ++arcVertices;
    EXPECT_GE(v.x, 50.0f - 6.0f);  // right of the top, allowing for the round cap
    EXPECT_LE(v.y, 50.0f + 6.0f);  // above the centre (pixels run down)
  }
  // Without this, the loop would pass even if no vertex had matched the filter.
  EXPECT_GT(arcVertices, 0);
}

}  // namespace
}  // namespace qm
