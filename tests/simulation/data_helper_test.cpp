// Tests of DataHelper: money formatting, rounding, trail lines, gauges and the geometry helpers.

#include "simulation/data_helper.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace qm {
namespace {

// Compares the formatting, rounding, gauge and geometry helpers with small tables of worked
// values. The helpers are called statically and keep nothing between rows, so the rows are
// independent, and each failure message in a loop can name its input. The geometry helpers answer
// in two parts, a distance as the return value and the closest point through a reference, and both
// are checked.
TEST(DataHelper, FormatMoneyGroupsDigitsByThreeWithASpace) {
  const struct {
    int64_t value;
    const char* text;
  } cases[] = {
      {0, "0"},
      {7, "7"},
      {999, "999"},
      {1000, "1 000"},
      {1234567, "1 234 567"},
      {-1500, "-1 500"},
      {-999, "-999"},
      {std::numeric_limits<int64_t>::max(), "9 223 372 036 854 775 807"},
      {std::numeric_limits<int64_t>::min(), "-9 223 372 036 854 775 808"},
  };
  // The smallest int64_t has no positive counterpart, so formatting that negates first would
  // overflow on it. The row for -999 makes sure the sign is not counted as a digit, which would
  // put a space after it.
  for (const auto& c : cases) EXPECT_EQ(DataHelper::FormatMoney(c.value), c.text) << c.value;
  EXPECT_EQ(DataHelper::MONEY_NFI.NumberGroupSeparator, " ");
}

TEST(DataHelper, SetPrecisionRoundsToMultiplesOf0Dot02WithTiesToEven) {
  // The result is a whole number of 0.02 steps, multiplied out in 32-bit floats.
  const struct {
    float in;
    int steps;
  } cases[] = {
      {0.03f, 2},         // 1.5 steps -> 2
      {0.05f, 2},         // 2.5 steps -> 2
      {0.07f, 4},         // 3.5 steps -> 4
      {0.7f * 1.5f, 52},  // 52.5 steps -> 52
      {1.0f, 50},        {0.0f, 0}, {0.011f, 1}, {0.009f, 0}, {-0.03f, -2}, {2.4f / 1.5f, 80},
  };
  for (const auto& c : cases) {
    // Compared exactly, so the expected value is built by the same float multiplication; another
    // route to it could differ in the last bit. For -0.03 that is -1.5 steps, rounded to -2.
    EXPECT_EQ(DataHelper::SetPrecisionToMultipleOf0Dot02(c.in), static_cast<float>(c.steps) * 0.02f) << c.in;
  }
  EXPECT_EQ(DataHelper::SetPrecisionToMultipleOf0Dot02(0.03f), 0.04f);
  // 1.05 is 52.5 steps; the tie goes to the even 52, hence 1.04 and not 1.06.
  EXPECT_EQ(DataHelper::SetPrecisionToMultipleOf0Dot02(1.05f), 1.04f);
}

TEST(DataHelper, TrailLinesPassThroughTheirAnchorIntervals) {
  // The offset is chosen so that the line gives 0.2 at 0.38. Through the second anchor, 0.5 at
  // 1.81, the slope is 0.3 / 1.43, about 0.21.
  EXPECT_EQ(DataHelper::INTERVAL_TO_TRAILDISTANCE_B, 0.2f - DataHelper::INTERVAL_TO_TRAILDISTANCE_A * 0.38f);
  EXPECT_FLOAT_EQ(DataHelper::EmitterIntervalToPathTrailPositionDistance(0.38f), 0.2f);
  EXPECT_NEAR(DataHelper::EmitterIntervalToPathTrailPositionDistance(1.81f), 0.5f, 1e-6f);
  EXPECT_FLOAT_EQ(DataHelper::EmitterIntervalToPathTrailPositionTime(0.38f), 0.04f);
  EXPECT_NEAR(DataHelper::EmitterIntervalToPathTrailPositionTime(1.81f), 0.12f, 1e-6f);
}

TEST(DataHelper, GaugeScales) {
  const struct {
    float rate;
    float gauge;
  } walkers[] = {{0.25f, 0.0f}, {1.0f, 0.334732f}, {3.0f, 0.6f}, {4.5f, 0.75f}, {6.0f, 0.9f}, {9.0f, 1.0f}};
  for (const auto& c : walkers) {
    // Up to a rate of 3 the values fit a logarithm: 0.6 * ln(1 / 0.25) / ln(3 / 0.25) = 0.334732.
    // From 3 to 6 they rise by 0.1 per unit, so 4.5 gives 0.75.
    EXPECT_NEAR(DataHelper::WalkerRateToPerSecGaugeValue(c.rate), c.gauge, 1e-5f) << c.rate;
  }
  // The scale is not held at zero: a rate under 0.25 gives a negative gauge value.
  EXPECT_LT(DataHelper::WalkerRateToPerSecGaugeValue(0.1f), 0.0f);

  const struct {
    float rate;
    float gauge;
  } revenue[] = {{0.0f, 0.0f}, {150.0f, 0.3f}, {300.0f, 0.6f}, {600.0f, 0.9f}, {900.0f, 1.0f}, {1200.0f, 1.1f}};
  for (const auto& c : revenue) {
    // The slope falls at 300 and again at 600. Nothing caps the top, so 1200 gives 1.1.
    EXPECT_NEAR(DataHelper::RevenueRateToPerSecGaugeValue(c.rate), c.gauge, 1e-6f) << c.rate;
  }
}

TEST(DataHelper, DistanceFromLineSegmentToPointClampsToTheEnds) {
  const struct {
    Vec2 v, w, point, closest;
    float distance;
  } cases[] = {
      {{0, 0}, {4, 0}, {1, 2}, {1, 0}, 2.0f},
      {{0, 0}, {4, 0}, {-3, 4}, {0, 0}, 5.0f},  // before the start
      {{0, 0}, {4, 0}, {7, -4}, {4, 0}, 5.0f},  // past the end
      {{2, 2}, {2, 2}, {5, 6}, {2, 2}, 5.0f},   // no length
      {{0, 0}, {2, 2}, {0, 2}, {1, 1}, std::sqrt(2.0f)},
  };
  for (const auto& c : cases) {
    // Starts far from all expected points, so a helper that leaves it unwritten is caught. In the
    // second row the projection falls before the start, the start is taken instead, and the
    // distance from (-3, 4) is 5.
    Vec2 closest{99, 99};
    EXPECT_FLOAT_EQ(DataHelper::DistanceFromLineSegmentToPoint(c.v, c.w, c.point, closest), c.distance);
    EXPECT_EQ(closest, c.closest);
  }
}

TEST(DataHelper, DistanceFromSegmentToProjectedPoint) {
  const struct {
    const char* name;
    Vec2 v, w, point;
    bool vertical, mustContain;
    // Filled in even when the distance is -1: it then holds the nearer end. A segment without
    // length is settled before the containment rule, so that row gives 5 and not -1.
    Vec2 closest;
    float distance;
  } cases[] = {
      {"vertical inside", {0, 0}, {4, 2}, {2, 3}, true, true, {2, 1}, 2.0f},
      {"horizontal inside", {0, 0}, {4, 2}, {1, 1}, false, true, {2, 1}, 1.0f},
      {"before, must contain", {0, 0}, {4, 0}, {-1, 1}, true, true, {0, 0}, -1.0f},
      {"before, end instead", {0, 0}, {4, 0}, {-3, 4}, true, false, {0, 0}, 5.0f},
      {"past, must contain", {0, 0}, {4, 0}, {6, 1}, true, true, {4, 0}, -1.0f},
      {"past, end instead", {0, 0}, {4, 0}, {7, 4}, true, false, {4, 0}, 5.0f},
      {"reversed segment", {4, 0}, {0, 0}, {1, 2}, true, true, {1, 0}, 2.0f},
      {"no length", {1, 1}, {1, 1}, {4, 5}, true, true, {1, 1}, 5.0f},
      // A vertical segment has no x extent: a point beside it has no vertical projection.
      {"beside, along the axis", {0, 0}, {0, 5}, {1, 2}, true, true, {0, 0}, -1.0f},
      {"beside, nearer end", {0, 0}, {0, 5}, {1, 4}, true, false, {0, 5}, std::sqrt(2.0f)},
      {"on the segment's line", {0, 0}, {0, 5}, {0, 2}, true, true, {0, 2}, 0.0f},
      {"horizontal onto vertical", {0, 0}, {0, 5}, {1, 2}, false, true, {0, 2}, 1.0f},
  };
  for (const auto& c : cases) {
    Vec2 closest{99, 99};
    // The distance runs along one axis and is not perpendicular to the segment. In the first row
    // the segment has y = 1 at x = 2, so the point (2, 3) is 2 away.
    EXPECT_FLOAT_EQ(
        DataHelper::DistanceFromSegmentToProjectedPoint(c.v, c.w, c.point, c.vertical, closest, c.mustContain),
        c.distance)
        << c.name;
    EXPECT_EQ(closest, c.closest) << c.name;
  }
}

TEST(DataHelper, IntersectionSegmentToCircle) {
  const struct {
    const char* name;
    Vec2 v, w, center;
    float radius;
    // Listed in the order met from v to w, so reversing the segment reverses them. A tangent
    // counts once, and crossings exactly at an end of the segment are left out.
    std::vector<Vec2> points;
  } cases[] = {
      {"through", {-5, 0}, {5, 0}, {0, 0}, 2.0f, {{-2, 0}, {2, 0}}},
      {"through, reversed", {5, 0}, {-5, 0}, {0, 0}, 2.0f, {{2, 0}, {-2, 0}}},
      {"leaves only", {0, 0}, {5, 0}, {0, 0}, 2.0f, {{2, 0}}},
      {"inside", {-1, 0}, {1, 0}, {0, 0}, 2.0f, {}},
      {"misses", {-5, 3}, {5, 3}, {0, 0}, 2.0f, {}},
      {"tangent", {-5, 2}, {5, 2}, {0, 0}, 2.0f, {{0, 2}}},
      {"ends on the circle", {-2, 0}, {2, 0}, {0, 0}, 2.0f, {}},
      {"no length", {1, 1}, {1, 1}, {0, 0}, 2.0f, {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DataHelper::IntersectionSegmentToCircle(c.v, c.w, c.center, c.radius), c.points) << c.name;
  }
}

}  // namespace
}  // namespace qm
