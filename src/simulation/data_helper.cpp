// The number helpers of data_helper.h: money grouping, the 0.02 s rounding (halves go to even, as
// nearbyint does under the default rounding mode), the trail and gauge scales, and the projections and
// circle crossings with which the map tool links entry points and influencer areas to path segments.

#include "simulation/data_helper.h"

#include <cmath>

namespace qm {

std::string DataHelper::FormatMoney(int64_t value) {
  // The magnitude as unsigned, so that the most negative value has one too.
  uint64_t magnitude = value < 0 ? uint64_t{0} - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  std::string digits;
  int inGroup = 0;
  do {
    if (inGroup == MONEY_NFI.NumberGroupSize) {
      digits.insert(0, MONEY_NFI.NumberGroupSeparator);
      inGroup = 0;
    }
    digits.insert(digits.begin(), static_cast<char>('0' + magnitude % 10));
    magnitude /= 10;
    ++inGroup;
  } while (magnitude != 0);
  return value < 0 ? MONEY_NFI.NegativeSign + digits : digits;
}

float DataHelper::SetPrecisionToMultipleOf0Dot02(float f) {
  const float steps = f / 0.02f;
  // Under the default rounding mode nearbyint rounds halves to even.
  const float rounded = static_cast<float>(std::nearbyint(static_cast<double>(steps)));
  return rounded * 0.02f;
}

float DataHelper::EmitterIntervalToPathTrailPositionDistance(float interval) {
  const float ax = INTERVAL_TO_TRAILDISTANCE_A * interval;
  return ax + INTERVAL_TO_TRAILDISTANCE_B;
}

float DataHelper::EmitterIntervalToPathTrailPositionTime(float interval) {
  const float ax = INTERVAL_TO_TRAILTIME_A * interval;
  return ax + INTERVAL_TO_TRAILTIME_B;
}

float DataHelper::WalkerRateToPerSecGaugeValue(float walkerRate) {
  constexpr float kLn2 = 0.693147182f;
  constexpr float kLn12 = 2.48490667f;
  float value;
  if (walkerRate < 3.0f) {
    // 6 times the base-12 logarithm of 4 x rate: 0.25 walkers a second is the empty gauge.
    value = (std::log(2.0f * walkerRate) + kLn2) / kLn12 * 6.0f;
  } else if (walkerRate < 6.0f) {
    value = walkerRate + 3.0f;
  } else {
    value = (walkerRate - 6.0f) / 3.0f + 9.0f;
  }
  return value / 10.0f;
}

float DataHelper::RevenueRateToPerSecGaugeValue(float revenueRate) {
  float value;
  if (revenueRate < 300.0f) {
    value = 2.0f * revenueRate;
  } else if (revenueRate < 600.0f) {
    value = revenueRate + 300.0f;
  } else {
    value = (revenueRate - 600.0f) / 3.0f + 900.0f;
  }
  return value / 1000.0f;
}

float DataHelper::DistanceFromLineSegmentToPoint(Vec2 v, Vec2 w, Vec2 point, Vec2& closestPoint) {
  const Vec2 d = w - v;
  const float lengthSquared = Dot(d, d);
  if (lengthSquared == 0.0f) {
    closestPoint = v;
    return Distance(point, v);
  }
  const float t = Dot(point - v, d) / lengthSquared;
  if (t < 0.0f) {
    closestPoint = v;
  } else if (t > 1.0f) {
    closestPoint = w;
  } else {
    closestPoint = v + t * d;
  }
  return Distance(point, closestPoint);
}

float DataHelper::DistanceFromSegmentToProjectedPoint(Vec2 v, Vec2 w, Vec2 point, bool projectVertically,
                                                      Vec2& closestPoint, bool segmentMustContainProjection) {
  const Vec2 d = w - v;
  if (d.x == 0.0f && d.y == 0.0f) {
    closestPoint = v;
    return Distance(point, v);
  }
  // Along the projection axis: where the point's coordinate falls between the ends.
  const float along = projectVertically ? d.x : d.y;
  const float offset = projectVertically ? point.x - v.x : point.y - v.y;
  float t;
  if (along != 0.0f) {
    t = offset / along;
  } else if (offset == 0.0f) {
    // The segment runs along the projection: the point projects onto itself, found by the
    // other axis.
    t = projectVertically ? (point.y - v.y) / d.y : (point.x - v.x) / d.x;
  } else {
    // The segment runs along the projection and the point is beside it: it projects onto no
    // point of the segment; the nearer end stands in.
    closestPoint = Distance(point, w) < Distance(point, v) ? w : v;
    return segmentMustContainProjection ? -1.0f : Distance(point, closestPoint);
  }
  if (t >= 0.0f && t <= 1.0f) {
    closestPoint = v + t * d;
    return Distance(point, closestPoint);
  }
  closestPoint = t < 0.0f ? v : w;
  return segmentMustContainProjection ? -1.0f : Distance(point, closestPoint);
}

std::vector<Vec2> DataHelper::IntersectionSegmentToCircle(Vec2 v, Vec2 w, Vec2 center, float radius) {
  std::vector<Vec2> points;
  const Vec2 d = w - v;
  const Vec2 f = v - center;
  const float a = 2.0f * Dot(d, f);
  const float b = Dot(d, d);
  if (b == 0.0f) return points;  // a zero-length segment crosses nothing
  const float c = Dot(f, f) - radius * radius;
  const float disc = a * a - 4.0f * b * c;
  if (disc == 0.0f) {
    const float t = a / (-2.0f * b);
    if (t >= 0.0f && t <= 1.0f) points.push_back(v + t * d);
  } else if (disc > 0.0f) {
    const float root = std::sqrt(disc);
    const float t1 = (-a - root) / (2.0f * b);
    const float t2 = (-a + root) / (2.0f * b);
    if (t1 > 0.0f && t1 < 1.0f) points.push_back(v + t1 * d);
    if (t2 > 0.0f && t2 < 1.0f) points.push_back(v + t2 * d);
  }
  return points;
}

}  // namespace qm
