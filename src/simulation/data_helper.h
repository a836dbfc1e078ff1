#pragma once

// Number helpers shared by the day loop, the interface and the map tool: money as the player reads it
// ("1 234 567"), the rounding of shop times to the 0.02 s grid, the trail spacing and gauge scales of
// an emitter's details, and the segment geometry the map tool lays links out with. They work in
// 32-bit floats, as the day loop does.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/runtime/math.h"

namespace qm {

// How numbers are grouped when shown to the player.
struct NumberFormatInfo {
  std::string NumberGroupSeparator = ",";
  std::string NumberDecimalSeparator = ".";
  std::string NegativeSign = "-";
  int NumberGroupSize = 3;
};

// Shared numeric helpers of the day simulation and the interface: money text, rounding to the
// 0.02 grid, gauge scales, trail spacing, and the geometry the map tool lays links out with.
class DataHelper {
 public:
  DataHelper() = delete;

  // Money is shown with its digits grouped by three and separated by a space.
  static inline const NumberFormatInfo MONEY_NFI{" ", ".", "-", 3};

  // The trail lines pass through interval 0.38 -> distance 0.2 / time 0.04 and interval 1.81 ->
  // distance 0.5 / time 0.12. The offsets are worked out in 32-bit floats.
  static constexpr float INTERVAL_TO_TRAILDISTANCE_A = 0.20979021f;
  static constexpr float INTERVAL_TO_TRAILDISTANCE_B = 0.2f - INTERVAL_TO_TRAILDISTANCE_A * 0.38f;
  static constexpr float INTERVAL_TO_TRAILTIME_A = 0.05594405f;
  static constexpr float INTERVAL_TO_TRAILTIME_B = 0.04f - INTERVAL_TO_TRAILTIME_A * 0.38f;

  // "1 234 567", "0", "-1 500".
  static std::string FormatMoney(int64_t value);

  // f rounded to the nearest multiple of 0.02 (ties to even on the number of steps).
  static float SetPrecisionToMultipleOf0Dot02(float f);

  static float EmitterIntervalToPathTrailPositionDistance(float interval);
  static float EmitterIntervalToPathTrailPositionTime(float interval);

  // Gauge fill for walkers per second: 0.25 -> 0, 3 -> 0.6, 6 -> 0.9, 9 -> 1. Not clamped.
  static float WalkerRateToPerSecGaugeValue(float walkerRate);
  // Gauge fill for money per second: 300 -> 0.6, 600 -> 0.9, 900 -> 1. Not clamped.
  static float RevenueRateToPerSecGaugeValue(float revenueRate);

  // Geometry for laying out links; not used during play.

  // The point of segment v->w nearest to point, and the distance to it.
  static float DistanceFromLineSegmentToPoint(Vec2 v, Vec2 w, Vec2 point, Vec2& closestPoint);
  // Projects point onto segment v->w along one axis: vertically (same x) or horizontally
  // (same y). Inside the segment: the projected point and the distance to it. Outside: the
  // nearer end by the projection, and -1 when the segment must contain the projection, else
  // the distance to that end.
  static float DistanceFromSegmentToProjectedPoint(Vec2 v, Vec2 w, Vec2 point, bool projectVertically,
                                                   Vec2& closestPoint, bool segmentMustContainProjection);
  // Where segment v->w crosses the circle, in order along the segment.
  static std::vector<Vec2> IntersectionSegmentToCircle(Vec2 v, Vec2 w, Vec2 center, float radius);
};

}  // namespace qm
