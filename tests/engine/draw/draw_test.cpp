// The draw list: antialiased fills and strokes, triangulation, gradients, text runs, the
// transform and alpha stacks, and named drawables.
//
// Contents:
//   Signed distances in pixels
//   Coverage of filled and stroked shapes
//   The fringe
//   Triangulation
//   Gradients
//   Cost on a software rasteriser
//   Text, stacks and buffers
//   Drawables
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "engine/draw/draw.h"
#include "engine/engine_test_support.h"

namespace qm {
namespace {

using test::Near;

constexpr float kPi = std::numbers::pi_v<float>;
constexpr Color kWhite{1, 1, 1, 1};

// Twice the signed area of the triangle spanned by the two vectors. The sign depends on the
// winding, so callers either divide it out or take the absolute value.
float Cross(Vec2 a, Vec2 b) { return a.x * b.y - a.y * b.x; }

// What the list puts at pixel `p`: the summed alpha (0..1 each) of every triangle covering it,
// interpolated like the backend does, and the colour of the last one. Overlaps sum above 1.
struct Sample {
  float coverage = 0.0f;
  Rgba8 color{0, 0, 0, 0};
  int triangles = 0;
};
// Works on the finished vertex and index lists, not on the shapes, so it judges what a backend
// would receive. It visits every triangle for each pixel asked about, which is slow but needs no
// assumptions about how a shape was cut up.
Sample SampleAt(const DrawList& list, Vec2 p) {
  Sample s;
  const auto v = list.vertices();
  const auto idx = list.indices();
  for (const DrawCommand& c : list.commands()) {
    if (c.kind != DrawCommand::Kind::Triangles) continue;
    for (uint32_t i = c.firstIndex; i + 2 < c.firstIndex + c.indexCount + 0u; i += 3) {
      const DrawVertex& a = v[idx[i]];
      const DrawVertex& b = v[idx[i + 1]];
      const DrawVertex& d = v[idx[i + 2]];
      const Vec2 pa{a.x, a.y}, pb{b.x, b.y}, pd{d.x, d.y};
      const float area = Cross(pb - pa, pd - pa);
      // Triangles without area would divide by zero below and cover nothing anyway.
      if (std::fabs(area) < 1e-9f) continue;
      // A corner's weight is the area of the triangle that p forms with the other two corners,
      // divided by the whole area. Both areas change sign together when the winding flips, so
      // mirrored shapes work as well.
      const float wa = Cross(pb - p, pd - p) / area;
      const float wb = Cross(pd - p, pa - p) / area;
      const float wd = 1.0f - wa - wb;
      // A point exactly on an edge counts for neither neighbour, which is why the tests sample at
      // odd fractions. Written as a negated test, it also rejects weights that are not numbers.
      if (!(wa > 0.0f && wb > 0.0f && wd > 0.0f)) continue;
      auto mix = [&](uint8_t x, uint8_t y, uint8_t z) {
        return static_cast<uint8_t>(std::lround(wa * x + wb * y + wd * z));
      };
      // Sums layers instead of blending them, so a pixel covered twice by solid triangles gives 2.
      // This is how the tests notice overlaps that blending would hide for opaque colours.
      s.coverage += (wa * a.color.a + wb * b.color.a + wd * d.color.a) / 255.0f;
      s.color = {mix(a.color.r, b.color.r, d.color.r), mix(a.color.g, b.color.g, d.color.g),
                 mix(a.color.b, b.color.b, d.color.b), mix(a.color.a, b.color.a, d.color.a)};
      ++s.triangles;
    }
  }
  return s;
}

::testing::AssertionResult WellFormed(const DrawList& list) {
  // Counts the indices claimed so far. Triangle commands have to start where the previous one
  // ended, so gaps, overlaps and leftovers all show up as a mismatch with this number.
  uint32_t next = 0;
  for (const DrawCommand& c : list.commands()) {
    if (c.kind == DrawCommand::Kind::Text) {
      if (c.textRun >= list.textRuns().size()) return ::testing::AssertionFailure() << "text run out of range";
      continue;
    }
    // Text commands between two triangle commands do not use indices, so they leave the running
    // position unchanged.
    if (c.firstIndex != next || c.indexCount % 3 != 0) {
      return ::testing::AssertionFailure() << "index ranges do not follow each other in whole triangles";
    }
    next += c.indexCount;
  }
  if (next != list.indices().size()) return ::testing::AssertionFailure() << "indices outside every command";
  for (const uint32_t i : list.indices()) {
    if (i >= list.vertices().size()) return ::testing::AssertionFailure() << "index " << i << " out of range";
  }
  for (const DrawVertex& v : list.vertices()) {
    // Some tests pass NAN points on purpose; this check makes sure none of them reaches the
    // vertices.
    if (!std::isfinite(v.x) || !std::isfinite(v.y)) return ::testing::AssertionFailure() << "vertex not finite";
  }
  return ::testing::AssertionSuccess();
}

// ---- Signed distances in pixels (negative inside) ----------------------------------------------

float SdBox(Vec2 p, Vec2 lo, Vec2 hi) {
  // The symmetry of the box lets one corner stand for all four: after taking absolute values, q
  // says how far p lies beyond the half size on each axis.
  const Vec2 c = (lo + hi) * 0.5f;
  const Vec2 h = (hi - lo) * 0.5f;
  const Vec2 q{std::fabs(p.x - c.x) - h.x, std::fabs(p.y - c.y) - h.y};
  const Vec2 outside{std::max(q.x, 0.0f), std::max(q.y, 0.0f)};
  // For a box from (0, 0) to (10, 10), the point (13, 14) has q = (3, 4) and distance 5, while (5,
  // 2) has q = (-5, -3) and distance -3, the nearest edge. One of the two terms is zero in either
  // case.
  return Length(outside) + std::min(std::max(q.x, q.y), 0.0f);
}
float DistSegment(Vec2 p, Vec2 a, Vec2 b) {
  const Vec2 ab = b - a;
  // Clamping keeps the nearest point on the segment, which gives a stroke its round ends. The two
  // points must differ, or the division is zero by zero.
  const float t = std::clamp(Dot(p - a, ab) / Dot(ab, ab), 0.0f, 1.0f);
  return Distance(p, a + ab * t);
}
float DistPolyline(Vec2 p, const std::vector<Vec2>& pts, bool closed) {
  float d = 1e30f;
  // A closed line has one more segment, from the last point back to the first, which the modulo
  // below picks up. The list must not be empty, since size() - 1 would wrap round.
  const size_t m = closed ? pts.size() : pts.size() - 1;
  for (size_t i = 0; i < m; ++i) d = std::min(d, DistSegment(p, pts[i], pts[(i + 1) % pts.size()]));
  return d;
}
bool InsidePolygon(Vec2 p, const std::vector<Vec2>& pts) {
  bool in = false;
  for (size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
    // Counts crossings of a ray going right from p. Treating one end of an edge as above and the
    // other as not counts a shared corner once and skips level edges, which also keeps the divisor
    // below from being zero.
    if ((pts[i].y > p.y) != (pts[j].y > p.y) &&
        p.x < (pts[j].x - pts[i].x) * (p.y - pts[i].y) / (pts[j].y - pts[i].y) + pts[i].x) {
      in = !in;
    }
  }
  return in;
}
// The magnitude comes from the outline and the sign from the crossing test, so this holds for
// concave polygons and for either winding.
float SdPolygon(Vec2 p, const std::vector<Vec2>& pts) {
  const float d = DistPolyline(p, pts, true);
  return InsidePolygon(p, pts) ? -d : d;
}
float PolygonArea(const std::vector<Vec2>& pts) {
  float a = 0.0f;
  for (size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) a += Cross(pts[j], pts[i]);
  // The absolute value makes the result the same for both windings. It is the covered area only if
  // the outline does not cross itself.
  return std::fabs(a) * 0.5f;
}
std::vector<Vec2> Transformed(const Affine2& t, std::vector<Vec2> pts) {
  for (Vec2& p : pts) p = t.Apply(p);
  return pts;
}
std::vector<Vec2> Reversed(std::vector<Vec2> pts) {
  std::reverse(pts.begin(), pts.end());
  return pts;
}

// Has a single reflex corner, at (12, 12).
const std::vector<Vec2> kLShape{{0, 0}, {40, 0}, {40, 12}, {12, 12}, {12, 40}, {0, 40}};
std::vector<Vec2> Star(Vec2 c, float outer, float inner, int points) {
  std::vector<Vec2> pts;
  for (int i = 0; i < 2 * points; ++i) {
    // Corners alternate between the radii at steps of half a turn divided by the number of points:
    // five points give ten corners, 36 degrees apart, starting with an outer one on the x axis.
    const float a = kPi * static_cast<float>(i) / static_cast<float>(points);
    const float r = i % 2 == 0 ? outer : inner;
    pts.push_back({c.x + r * std::cos(a), c.y + r * std::sin(a)});
  }
  return pts;
}
// A comb: a bar with teeth hanging down, many reflex corners.
const std::vector<Vec2> kComb{{0, 0},   {60, 0},  {60, 30}, {50, 30}, {50, 10}, {40, 10}, {40, 30},
                              {30, 30}, {30, 10}, {20, 10}, {20, 30}, {10, 30}, {10, 10}, {0, 10}};

// ---- Coverage of filled and stroked shapes -----------------------------------------------------

struct CoverageCase {
  const char* name;
  // The drawing and the distance are written independently: the distance restates the shape in
  // plain geometry, so a mistake in the draw list cannot cancel itself out. A change to one of
  // them needs the same change to the other.
  std::function<void(DrawList&)> draw;
  std::function<float(Vec2)> distance;  // signed pixel distance to the intended shape
  Vec2 lo, hi;                          // pixel box to sample
  std::vector<Vec2> sharpCorners = {};  // pixels near these are not held to the profile
  bool mayOverlap = false;              // a stroke too bent for its segments overlaps itself
  float tolerance = 0.3f;               // on the ramp: the chords' distance from curves, and a bit
};
constexpr float kStraight = 0.12f;  // the ramp's tolerance for straight-edged shapes

class Coverage : public ::testing::TestWithParam<CoverageCase> {};

// Deep inside: exactly one solid layer; well outside: nothing; across the edge: the one-pixel
// ramp (0.5 on the edge itself), within the tolerance of chords and fringe corners.
TEST_P(Coverage, MatchesTheShapeWithAOnePixelRampAtItsEdge) {
  const CoverageCase& c = GetParam();
  DrawList list;
  c.draw(list);
  ASSERT_TRUE(WellFormed(list));
  // Without this, a shape that drew nothing would fail as a flood of pixels instead of one clear
  // message.
  ASSERT_FALSE(list.indices().empty());
  int failures = 0;
  // The box is widened by three pixels to catch ink that strays outside. The uneven start and step
  // keep samples from lining up with edges at whole or half pixels.
  for (float y = c.lo.y - 3.0f + 0.137f; y < c.hi.y + 3.0f; y += 0.613f) {
    for (float x = c.lo.x - 3.0f + 0.291f; x < c.hi.x + 3.0f; x += 0.587f) {
      const Vec2 p{x, y};
      // Around a sharp corner the distance profile is rounded while the fringe is not, so the
      // listed corners get a three-pixel exemption.
      if (std::any_of(c.sharpCorners.begin(), c.sharpCorners.end(), [&](Vec2 k) { return Distance(k, p) < 3.0f; })) {
        continue;
      }
      const float d = c.distance(p);
      const float got = SampleAt(list, p).coverage;
      bool ok = true;
      // More than a pixel inside, one solid layer is required. A value near 2 would mean triangles
      // drawn over each other, which is allowed just for strokes marked as overlapping.
      if (d < -1.0f) {
        ok = c.mayOverlap ? got >= 0.99f : std::fabs(got - 1.0f) < 0.01f;
      } else if (d > 1.0f) {
        ok = got == 0.0f;
      } else {
        // On the ramp the coverage is 0.5 minus the distance: 0.3 pixels inside gives 0.8, and
        // half a pixel outside gives 0. The clamp covers the stretch up to a whole pixel on either
        // side.
        ok = std::fabs(got - Clamp01(0.5f - d)) < c.tolerance || (c.mayOverlap && got > 1.0f);
      }
      // Prints the first five bad pixels but goes on counting, so a broken shape gives a usable
      // message with its total instead of thousands of lines.
      if (!ok && ++failures <= 5) {
        ADD_FAILURE() << c.name << ": coverage " << got << " at (" << x << ", " << y << "), distance " << d;
      }
    }
  }
  EXPECT_EQ(failures, 0) << c.name;
}

// Products apply from right to left: scale, then move. The centre (10, 8) used below lands on (60,
// 62), and a radius of 7.5 becomes 30 pixels.
const Affine2 kZoomed = Affine2::Translation({20, 30}) * Affine2::Scale({4, 4});
// The negative entry mirrors the shape, which reverses the winding on screen. A fringe built on a
// fixed winding would then grow inwards.
const Affine2 kWorldLike = Affine2{6, 0, 0, -6, 40, 200};  // y up, as the world camera maps it
const Affine2 kTurned = Affine2::Translation({60, 60}) * Affine2::Rotation(30) * Affine2::Scale({2, 2});

std::vector<CoverageCase> CoverageCases() {
  std::vector<CoverageCase> cases;
  cases.push_back({"rect",
                   [](DrawList& l) {
                     l.FillRect({10.2f, 5.5f, 40, 22}, kWhite);
                   },
                   [](Vec2 p) {
                     return SdBox(p, {10.2f, 5.5f}, {50.2f, 27.5f});
                   },
                   {10, 5},
                   {51, 28},
                   {},
                   false,
                   kStraight});
  cases.push_back({"turned rect",
                   [](DrawList& l) {
                     l.SetTransform(kTurned);
                     l.FillRect({-10, -5, 20, 10}, kWhite);
                   },
                   [](Vec2 p) {
                     const Vec2 q = kTurned.Inverse().Apply(p);
                     // Measured in the shape's own space, where kTurned makes one unit two pixels
                     // wide, so the result is doubled. This works because the scale is the same on
                     // both axes.
                     return SdBox(q, {-10, -5}, {10, 5}) * 2.0f;
                   },
                   {30, 30},
                   {90, 90},
                   {},
                   false,
                   kStraight});
  cases.push_back({"circle zoomed",
                   [](DrawList& l) {
                     l.SetTransform(kZoomed);
                     l.FillCircle({10, 8}, 7.5f, kWhite);
                   },
                   [](Vec2 p) {
                     return Distance(p, kZoomed.Apply({10, 8})) - 30.0f;
                   },
                   {30, 32},
                   {90, 92}});
  cases.push_back({"ellipse",
                   [](DrawList& l) {
                     l.FillEllipse({40, 30}, {30, 12}, kWhite);
                   },
                   [](Vec2 p) {
                     // Near the outline the scaled implicit function is a good distance.
                     const Vec2 q{(p.x - 40) / 30, (p.y - 30) / 12};
                     const float f = Length(q);
                     const Vec2 g{q.x / 30, q.y / 12};
                     // Dividing by the gradient turns the implicit value into pixels. At (71, 30),
                     // one pixel right of the outline, f is 31/30 and the formula gives exactly 1.
                     return (f - 1.0f) * f / Length(g);
                   },
                   {10, 18},
                   {70, 42}});
  cases.push_back({"rounded rect world",
                   [](DrawList& l) {
                     l.SetTransform(kWorldLike);
                     l.FillRoundedRect({0, 0, 10, 6}, 2, kWhite);
                   },
                   [](Vec2 p) {
                     const Vec2 q = kWorldLike.Inverse().Apply(p);
                     // A rounded rect is its inner box grown by the corner radius: 10 by 6 with
                     // radius 2 leaves the box from (2, 2) to (8, 4). The factor 6 converts units
                     // to pixels.
                     return (SdBox(q, {2, 2}, {8, 4}) - 2.0f) * 6.0f;
                   },
                   {40, 164},
                   {100, 200}});
  cases.push_back({"pie over half a turn",
                   [](DrawList& l) {
                     l.FillPie({40, 40}, 30, 30, 300, kWhite);
                   },
                   [](Vec2 p) {
                     const Vec2 d = p - Vec2{40, 40};
                     float a = std::atan2(d.y, d.x) * 180.0f / kPi;
                     // atan2 answers from -180 to 180, so negative angles are moved up a turn to
                     // be comparable with the range from 30 to 300.
                     if (a < 0) a += 360.0f;
                     const float r = Length(d) - 30.0f;
                     if (a >= 30 && a <= 300) {
                       // inside the angle: nearer of the arc and the two radii
                       const Vec2 e1{40 + 30 * std::cos(30 * kPi / 180), 40 + 30 * std::sin(30 * kPi / 180)};
                       const Vec2 e2{40 + 30 * std::cos(300 * kPi / 180), 40 + 30 * std::sin(300 * kPi / 180)};
                       const float edges = std::min(DistSegment(p, {40, 40}, e1), DistSegment(p, {40, 40}, e2));
                       return r > 0 ? r : -std::min(-r, edges);
                     }
                     const Vec2 e1{40 + 30 * std::cos(30 * kPi / 180), 40 + 30 * std::sin(30 * kPi / 180)};
                     const Vec2 e2{40 + 30 * std::cos(300 * kPi / 180), 40 + 30 * std::sin(300 * kPi / 180)};
                     // Outside the angle the nearest part of the pie lies on one of its two
                     // straight sides, and the distance is positive.
                     return std::min(DistSegment(p, {40, 40}, e1), DistSegment(p, {40, 40}, e2));
                   },
                   {10, 10},
                   {70, 70},
                   {{40, 40}}});
  cases.push_back({"full ring",
                   [](DrawList& l) {
                     l.FillRingSector({40, 40}, 12, 30, 0, 360, kWhite);
                   },
                   [](Vec2 p) {
                     // A ring is everything within 9 pixels of the circle halfway between its
                     // radii: (12 + 30) / 2 = 21 and (30 - 12) / 2 = 9.
                     return std::fabs(Distance(p, {40, 40}) - 21.0f) - 9.0f;
                   },
                   {10, 10},
                   {70, 70}});
  cases.push_back({"ring sector",
                   [](DrawList& l) {
                     l.FillRingSector({40, 40}, 12, 30, -45, 90, kWhite);
                   },
                   [](Vec2 p) {
                     const Vec2 d = p - Vec2{40, 40};
                     // The range from -45 to 90 does not cross the jump of atan2 at 180 degrees,
                     // so no shift is needed here, unlike for the pie.
                     const float a = std::atan2(d.y, d.x) * 180.0f / kPi;
                     const float radial = std::fabs(Length(d) - 21.0f) - 9.0f;
                     const Vec2 u1{std::cos(-kPi / 4), std::sin(-kPi / 4)};
                     const Vec2 u2{0, 1};
                     const float ends = std::min(DistSegment(p, Vec2{40, 40} + u1 * 12, Vec2{40, 40} + u1 * 30),
                                                 DistSegment(p, Vec2{40, 40} + u2 * 12, Vec2{40, 40} + u2 * 30));
                     // Between the two end angles the distance is that of the ring, cut short
                     // inside by whichever straight end is nearer. Beyond those angles the ends
                     // alone count.
                     if (a >= -45 && a <= 90) return radial > 0 ? radial : -std::min(-radial, ends);
                     return ends;
                   },
                   {10, 10},
                   {70, 70}});
  cases.push_back({"concave L",
                   [](DrawList& l) {
                     l.SetTransform(Affine2::Translation({5, 5}));
                     l.FillPolygon(kLShape, kWhite);
                   },
                   [](Vec2 p) {
                     return SdPolygon(p - Vec2{5, 5}, kLShape);
                   },
                   {5, 5},
                   {45, 45},
                   {},
                   false,
                   kStraight});
  cases.push_back({"concave star, other winding, mirrored",
                   [](DrawList& l) {
                     l.SetTransform(kWorldLike);
                     // The reversed order and the mirroring transform each flip the winding, so
                     // this combines both in one concave shape.
                     l.FillPolygon(Reversed(Star({6, 5}, 5, 2.2f, 5)), kWhite);
                   },
                   [](Vec2 p) {
                     // The corners are moved to pixels first, so the distance needs no scaling
                     // afterwards.
                     return SdPolygon(p, Transformed(kWorldLike, Star({6, 5}, 5, 2.2f, 5)));
                   },
                   {40, 140},
                   {110, 200},
                   Transformed(kWorldLike, Star({6, 5}, 5, 2.2f, 5)),
                   false,
                   kStraight});
  cases.push_back({"comb",
                   [](DrawList& l) { l.FillPolygon(kComb, kWhite); },
                   [](Vec2 p) { return SdPolygon(p, kComb); },
                   {0, 0},
                   {60, 30},
                   {},
                   false,
                   kStraight});
  const std::vector<Vec2> zigzag{{5, 40}, {35, 8}, {60, 45}, {95, 20}};
  cases.push_back({"stroke with round joins and caps",
                   [zigzag](DrawList& l) {
                     l.SetTransform(Affine2::Scale({2, 2}));
                     // The points are halved and then doubled by the transform, so they end up
                     // where zigzag says. The width is not halved: 4.5 units become 9 pixels,
                     // hence the 4.5 pixels on each side in the distance.
                     l.StrokePolyline(Transformed(Affine2::Scale({0.5f, 0.5f}), zigzag), 4.5f, kWhite);
                   },
                   [zigzag](Vec2 p) { return DistPolyline(p, zigzag, false) - 4.5f; },
                   {0, 3},
                   {100, 50}});
  // The line nearly doubles back at its far end, where a pointed join would shoot far out. The
  // distance expects a round one, 1.5 pixels from the corner.
  const std::vector<Vec2> hairpin{{10, 10}, {90, 14}, {10, 20}};
  cases.push_back({"stroke turning almost back",
                   [hairpin](DrawList& l) { l.StrokePolyline(hairpin, 3.0f, kWhite); },
                   [hairpin](Vec2 p) { return DistPolyline(p, hairpin, false) - 1.5f; },
                   {8, 8},
                   {92, 22}});
  const std::vector<Vec2> triangle{{10, 10}, {70, 15}, {30, 50}};
  cases.push_back({"closed stroke",
                   [triangle](DrawList& l) { l.StrokePolyline(triangle, 6.0f, kWhite, true); },
                   [triangle](Vec2 p) { return DistPolyline(p, triangle, true) - 3.0f; },
                   {5, 5},
                   {75, 55}});
  // The short segments are about 4.47 long, less than the width of 5, so neighbouring pieces
  // cannot avoid covering each other. The overlap flag below therefore lets the coverage exceed 1.
  const std::vector<Vec2> wiggle{{10, 10}, {12, 14}, {14, 10}, {16, 14}, {18, 10}, {40, 12}};
  cases.push_back({"stroke with segments shorter than its width",
                   [wiggle](DrawList& l) { l.StrokePolyline(wiggle, 5.0f, kWhite); },
                   [wiggle](Vec2 p) { return DistPolyline(p, wiggle, false) - 2.5f; },
                   {5, 5},
                   {45, 18},
                   {},
                   true});
  cases.push_back({"stroke circle zoomed",
                   [](DrawList& l) {
                     l.SetTransform(kZoomed);
                     l.StrokeCircle({10, 8}, 7, 1.5f, kWhite);
                   },
                   [](Vec2 p) {
                     // The radius of 7 and width of 1.5 are in shape units and both grow four
                     // times: 28 pixels and 6 pixels, so 3 on either side.
                     return std::fabs(Distance(p, kZoomed.Apply({10, 8})) - 28.0f) - 3.0f;
                   },
                   {30, 32},
                   {90, 92}});
  cases.push_back({"stroke arc",
                   [](DrawList& l) {
                     l.StrokeArc({40, 40}, 25, 200, 340, 4, kWhite);
                   },
                   [](Vec2 p) {
                     const Vec2 d = p - Vec2{40, 40};
                     float a = std::atan2(d.y, d.x) * 180.0f / kPi;
                     if (a < 0) a += 360.0f;
                     // Past the ends of the arc, the distance to the nearer end point gives the
                     // round caps.
                     if (a >= 200 && a <= 340) return std::fabs(Length(d) - 25.0f) - 2.0f;
                     const Vec2 e1 = Vec2{40, 40} + Vec2{std::cos(200 * kPi / 180), std::sin(200 * kPi / 180)} * 25;
                     const Vec2 e2 = Vec2{40, 40} + Vec2{std::cos(340 * kPi / 180), std::sin(340 * kPi / 180)} * 25;
                     return std::min(Distance(p, e1), Distance(p, e2)) - 2.0f;
                   },
                   {10, 10},
                   {70, 45}});
  cases.push_back({"stroke rect keeps square corners",
                   [](DrawList& l) {
                     l.StrokeRect({10, 10, 40, 20}, 4, kWhite);
                   },
                   [](Vec2 p) {
                     // The frame is the outer box minus the inner one. A width of 4 reaches 2 to
                     // either side of the rect, so the boxes run from 8 to 52 and from 12 to 48
                     // horizontally.
                     return std::max(SdBox(p, {8, 8}, {52, 32}), -SdBox(p, {12, 12}, {48, 28}));
                   },
                   {8, 8},
                   {52, 32},
                   {},
                   false,
                   kStraight});
  cases.push_back({"stroke rounded rect",
                   [](DrawList& l) {
                     l.StrokeRoundedRect({10, 10, 40, 24}, 6, 3, kWhite);
                   },
                   [](Vec2 p) {
                     // The inner part is the signed distance to the rounded outline, from a box
                     // shrunk by the corner radius of 6. Its absolute value less half the width
                     // turns that outline into a stroke.
                     return std::fabs(SdBox(p, {16, 16}, {44, 28}) - 6.0f) - 1.5f;
                   },
                   {8, 8},
                   {52, 36}});
  // Big enough to be cut into bands and pieces for the rasteriser (see Raster below).
  cases.push_back({"big rounded rect in bands",
                   [](DrawList& l) {
                     l.FillRoundedRect({10, 10, 150, 100}, 24, kWhite);
                   },
                   [](Vec2 p) {
                     return SdBox(p, {34, 34}, {136, 86}) - 24.0f;
                   },
                   {10, 10},
                   {160, 110}});
  cases.push_back({"big half disc, its straight side given points level with its arc",
                   [](DrawList& l) {
                     l.FillPie({20, 70}, 60, -90, 90, kWhite);
                   },
                   [](Vec2 p) {
                     // A half disc is the disc cut by the vertical line at x = 20, so the larger
                     // of the two distances decides. The two places where arc and side meet are
                     // sharp and exempted below.
                     return std::max(Distance(p, {20, 70}) - 60.0f, 20.0f - p.x);
                   },
                   {20, 10},
                   {80, 130},
                   {{20, 10}, {20, 130}}});
  cases.push_back({"big turned rect with its edges in pieces",
                   [](DrawList& l) {
                     l.SetTransform(Affine2::Translation({70, 60}) * Affine2::Rotation(30));
                     l.FillRect({-50, -30, 100, 60}, kWhite);
                   },
                   [](Vec2 p) {
                     // Here the transform turns and moves without scaling, so the distance from
                     // the shape's own space is already in pixels.
                     const Vec2 q = (Affine2::Translation({70, 60}) * Affine2::Rotation(30)).Inverse().Apply(p);
                     return SdBox(q, {-50, -30}, {50, 30});
                   },
                   {10, 0},
                   {130, 120},
                   {},
                   false,
                   kStraight});
  const std::vector<Vec2> slanted{{10, 10}, {130, 100}, {30, 160}};
  cases.push_back({"long slanted stroke in pieces",
                   [slanted](DrawList& l) { l.StrokePolyline(slanted, 12.0f, kWhite); },
                   [slanted](Vec2 p) { return DistPolyline(p, slanted, false) - 6.0f; },
                   {0, 0},
                   {140, 170}});
  cases.push_back({"closed slanted stroke in pieces",
                   [](DrawList& l) {
                     l.StrokePolyline(std::vector<Vec2>{{10, 80}, {80, 10}, {150, 80}, {80, 150}}, 5.0f, kWhite, true);
                   },
                   [](Vec2 p) {
                     // Half of the width of 5. Each of the four sides runs at 45 degrees, the
                     // direction in which a long piece would have the emptiest bounding box.
                     return DistPolyline(p, {{10, 80}, {80, 10}, {150, 80}, {80, 150}}, true) - 2.5f;
                   },
                   {5, 5},
                   {155, 155}});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Shapes, Coverage, ::testing::ValuesIn(CoverageCases()), [](const auto& param) {
  std::string name;
  for (const char ch : std::string(param.param.name)) {
    // GoogleTest accepts only letters, digits and underscores in these names, so spaces and commas
    // are replaced. Two cases whose names differ just in such characters would collide. The cast
    // is needed because isalnum must not be given a negative value.
    name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
  }
  return name;
});

// ---- The fringe --------------------------------------------------------------------------------

// Solid vertices sit half a pixel inside the outline, clear ones half a pixel outside: one
// pixel of ramp whatever the shape's space is zoomed, turned or mirrored to.
TEST(Fringe, IsOnePixelWideUnderEveryTransform) {
  const Affine2 transforms[] = {Affine2{}, Affine2::Scale({0.5f, 0.5f}), Affine2::Scale({40, 40}),
                                Affine2::Translation({100, 80}) * Affine2::Rotation(33) * Affine2::Scale({250, 250}),
                                Affine2{900, 0, 0, -900, 0, 0}};
  for (const Affine2& t : transforms) {
    DrawList list;
    list.SetTransform(t);
    // Dividing by the scale cancels it: at a scale of 0.5 the radius is 60 units, which is 30
    // pixels again. Every transform then shows the same circle, and a single set of limits fits
    // them all.
    const float radius = 10.0f / t.UniformScale() * 3.0f;  // 30 px whatever the zoom
    list.FillCircle({1, 2}, radius, kWhite);
    ASSERT_TRUE(WellFormed(list));
    const Vec2 c = t.Apply({1, 2});
    int solid = 0;
    int clear = 0;
    for (const DrawVertex& v : list.vertices()) {
      const float d = Distance({v.x, v.y}, c) - 30.0f;
      // Vertices are either fully solid or fully clear; a value in between fails the check in the
      // other branch.
      if (v.color.a == 255) {
        EXPECT_TRUE(Near(d, -0.5f, 0.02f)) << "solid vertex at " << d << " px, scale " << t.UniformScale();
        ++solid;
      } else {
        EXPECT_EQ(v.color.a, 0);
        EXPECT_TRUE(Near(d, 0.5f, 0.02f)) << "clear vertex at " << d << " px, scale " << t.UniformScale();
        ++clear;
      }
    }
    // Solid and clear vertices come in pairs, one of each per corner of the outline. The lower
    // limit guards against a circle reduced to a few corners.
    EXPECT_EQ(solid, clear);
    EXPECT_GT(solid, 8);
  }
}

// Round shapes take as many chords as their size on screen needs: few when tiny, more when
// zoomed in, never unbounded.
TEST(Fringe, CircleChordsFollowThePixelRadius) {
  auto vertices = [](float zoom) {
    DrawList list;
    list.SetTransform(Affine2::Scale({zoom, zoom}));
    list.FillCircle({0, 0}, 1.0f, kWhite);
    return list.vertices().size();
  };
  EXPECT_LE(vertices(1.0f), 16u);
  EXPECT_LT(vertices(20.0f), vertices(200.0f));
  EXPECT_LT(vertices(200.0f), vertices(2000.0f));
  // Each corner of the outline costs two vertices, a solid and a clear one, so this allows at most
  // 512 corners even at a radius of a million pixels.
  EXPECT_LE(vertices(1e6f), 2u * 512u);
}

// A shape smaller than a pixel keeps about its area's worth of ink instead of a blob.
TEST(Fringe, SubPixelCircleFadesWithItsArea) {
  for (const float r : {0.1f, 0.25f, 0.4f}) {
    DrawList list;
    list.FillCircle({10.5f, 10.5f}, r, kWhite);
    float ink = 0.0f;
    for (float y = 7.05f; y < 14.0f; y += 0.1f) {
      // Adds up the coverage on a grid of 0.1 pixels, where each sample stands for 0.01 square
      // pixels. The sum is the ink in square pixels and can be compared with the area.
      for (float x = 7.05f; x < 14.0f; x += 0.1f) ink += SampleAt(list, {x, y}).coverage * 0.01f;
    }
    const float area = kPi * r * r;
    // The limits are loose because so small a circle consists of fringe alone. For a radius of
    // 0.25 the area is about 0.196 and the ink may lie between 0.137 and 0.314.
    EXPECT_GT(ink, area * 0.7f) << r;
    EXPECT_LT(ink, area * 1.6f) << r;
  }
}

// A stroke thinner than a pixel is a one-pixel line with as much ink as its width.
TEST(Stroke, ThinnerThanAPixelFadesInsteadOfVanishing) {
  for (const float width : {0.05f, 0.3f, 0.8f, 1.0f, 2.5f}) {
    DrawList list;
    list.SetTransform(Affine2::Scale({0.5f, 0.5f}));
    // The width is doubled because the transform halves it, so the list holds widths in pixels.
    // The line lands at y = 20.3, between pixel centres and edges.
    list.StrokePolyline(std::vector<Vec2>{{20, 40.6f}, {180, 40.6f}}, width * 2.0f, kWhite);
    ASSERT_TRUE(WellFormed(list));
    float ink = 0.0f;
    float peak = 0.0f;
    for (float y = 15.0f; y < 25.0f; y += 0.01f) {
      const float c = SampleAt(list, {50.3f, y}).coverage;
      // Sums along one column across the stroke. For a line of even width this integral is the
      // width itself, whatever the shape of the ramp.
      ink += c * 0.01f;
      peak = std::max(peak, c);
    }
    EXPECT_TRUE(Near(ink, width, 0.02f)) << width;
    // A thin line must get paler, not narrower: at a width of 0.3 no point may exceed 0.31.
    EXPECT_LE(peak, std::min(width, 1.0f) + 0.01f) << width;
  }
}

// A translucent stroke shows no darker spots where its segments meet.
TEST(Stroke, JoinsDoNotDrawTwice) {
  DrawList list;
  list.StrokePolyline(std::vector<Vec2>{{10, 10}, {60, 10}, {60, 60}, {20, 30}}, 10.0f, {1, 1, 1, 0.5f});
  // The points sit close to the corners at (60, 10) and (60, 60), on the inner and outer side of
  // the bends. Two layers there would add up to a coverage of 1 instead of 0.5.
  for (const Vec2 p : {Vec2{60.3f, 10.2f}, Vec2{57.1f, 12.9f}, Vec2{62.2f, 7.8f}, Vec2{58.2f, 57.1f}}) {
    EXPECT_LE(SampleAt(list, p).triangles, 1) << p.x << ", " << p.y;
    EXPECT_TRUE(Near(SampleAt(list, p).coverage, 0.5f, 0.01f)) << p.x << ", " << p.y;
  }
}

TEST(Stroke, DegenerateInputDrawsSafely) {
  DrawList list;
  list.StrokePolyline(std::vector<Vec2>{{5, 5}, {5, 5}, {5, 5}}, 4.0f, kWhite);  // a dot
  EXPECT_TRUE(Near(SampleAt(list, {5.1f, 5.2f}).coverage, 1.0f, 0.01f));
  // Remembers the size after the dot, so the last check can tell that at least one of the later
  // calls drew something too.
  const size_t dot = list.indices().size();
  list.StrokePolyline(std::vector<Vec2>{}, 4.0f, kWhite);
  list.StrokePolyline(std::vector<Vec2>{{1, 1}, {9, 1}}, 0.0f, kWhite);
  // The calls from here on feed a point that is not a number, a path running over itself, a
  // crossing outline and a flat one. What they draw is left open; the list just has to stay well
  // formed.
  list.StrokePolyline(std::vector<Vec2>{{1, 1}, {NAN, 3}, {9, 1}}, 2.0f, kWhite);
  list.StrokePolyline(std::vector<Vec2>{{0, 0}, {10, 0}, {0, 0}, {10, 0}}, 3.0f, kWhite, true);
  list.FillPolygon(std::vector<Vec2>{{0, 0}, {10, 10}, {10, 0}, {0, 10}}, kWhite);  // crosses itself
  list.FillConvex(std::vector<Vec2>{{0, 0}, {5, 0}, {10, 0}}, kWhite);              // no area
  EXPECT_TRUE(WellFormed(list));
  EXPECT_GT(list.indices().size(), dot);
}

// ---- Triangulation -----------------------------------------------------------------------------

struct PolygonCase {
  const char* name;
  std::vector<Vec2> points;
};

TEST(Triangulate, EarClippingCoversExactlyThePolygon) {
  const PolygonCase cases[] = {
      {"L", kLShape},
      {"L reversed", Reversed(kLShape)},
      {"star", Star({0, 0}, 10, 4, 5)},
      {"star reversed", Reversed(Star({0, 0}, 10, 4, 7))},
      {"comb", kComb},
      {"comb reversed", Reversed(kComb)},
      {"with a collinear point", {{0, 0}, {5, 0}, {10, 0}, {10, 10}, {4, 3}, {0, 10}}},
      {"spiral-ish",
       {{0, 0},
        {30, 0},
        {30, 30},
        {5, 30},
        {5, 10},
        {20, 10},
        {20, 20},
        {12, 20},
        {12, 15},
        {15, 15},
        {15, 12},
        {10, 12},
        {10, 25},
        {25, 25},
        {25, 5},
        {0, 5}}},
  };
  for (const PolygonCase& c : cases) {
    std::vector<uint32_t> tris;
    std::vector<uint32_t> work;
    TriangulatePolygon(c.points, tris, work);
    ASSERT_EQ(tris.size() % 3, 0u) << c.name;
    // A polygon with n corners needs n - 2 triangles, so the L with its six corners gets at most
    // four. Fewer are allowed, since a collinear point can be dropped.
    EXPECT_LE(tris.size() / 3, c.points.size() - 2) << c.name;
    float area = 0.0f;
    for (size_t i = 0; i < tris.size(); i += 3) {
      ASSERT_LT(std::max({tris[i], tris[i + 1], tris[i + 2]}), c.points.size()) << c.name;
      const Vec2 a = c.points[tris[i]], b = c.points[tris[i + 1]], d = c.points[tris[i + 2]];
      area += std::fabs(Cross(b - a, d - a)) * 0.5f;
      // Two checks together prove an exact cover: all centroids lie inside, and the areas add up
      // to the polygon's. Overlapping triangles would exceed the area, and missing ones would fall
      // short.
      const Vec2 centroid = (a + b + d) * (1.0f / 3.0f);
      EXPECT_TRUE(InsidePolygon(centroid, c.points)) << c.name << ": triangle " << i / 3 << " outside";
    }
    // The tolerance grows with the polygon, so small and large shapes are held to the same
    // relative error.
    EXPECT_TRUE(Near(area, PolygonArea(c.points), PolygonArea(c.points) * 1e-4f)) << c.name;
  }
}

// What matters is that the function returns, and with valid indices, for input that has no proper
// ear to cut. There is no claim about which triangles come out.
TEST(Triangulate, SelfIntersectingOrDegenerateInputEnds) {
  const std::vector<Vec2> inputs[] = {{{0, 0}, {10, 10}, {10, 0}, {0, 10}},
                                      {{1, 1}, {1, 1}, {1, 1}, {1, 1}},
                                      {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}},
                                      {{0, 0}, {NAN, 1}, {2, 2}, {3, 0}}};
  for (const auto& points : inputs) {
    std::vector<uint32_t> tris;
    std::vector<uint32_t> work;
    TriangulatePolygon(points, tris, work);
    // All the inputs have at least four points, so the unsigned subtraction cannot wrap.
    EXPECT_LE(tris.size(), 3 * (points.size() - 2));
    for (const uint32_t i : tris) EXPECT_LT(i, points.size());
  }
}

// ---- Gradients ---------------------------------------------------------------------------------

TEST(Gradient, ColoursFollowTheRampAndStayBeyondItsEnds) {
  const Color red{1, 0, 0, 1};
  const Color blue{0, 0, 1, 1};
  struct Case {
    const char* name;
    LinearGradient gradient;
    std::vector<std::pair<float, float>> samples;  // x, expected share of `to`
  };
  // The share is the position along the gradient's own line, clamped to 0 and 1. In the reversed
  // row the line runs from 120 to 60, so x = 99 gives 21 / 60 = 0.35, and x = 10, far beyond the
  // end, stays at 1.
  const Case cases[] = {
      {"spanning the rect", {{0, 0}, {100, 0}, red, blue}, {{2, 0.02f}, {50, 0.5f}, {75, 0.75f}, {98, 0.98f}}},
      {"inside the rect", {{30, 0}, {70, 0}, red, blue}, {{5, 0}, {29, 0}, {40, 0.25f}, {50, 0.5f}, {71, 1}, {95, 1}}},
      {"reversed, past one end", {{120, 0}, {60, 0}, red, blue}, {{10, 1}, {59, 1}, {90, 0.5f}, {99, 0.35f}}},
  };
  for (const Case& c : cases) {
    DrawList list;
    list.SetTransform(Affine2::Translation({3, 4}) * Affine2::Scale({1.5f, 1.5f}));
    list.FillRect({0, 0, 100, 20}, c.gradient);
    ASSERT_TRUE(WellFormed(list));
    for (const auto& [x, share] : c.samples) {
      for (const float y : {2.3f, 10.1f, 17.7f}) {
        // The gradient is given in the shape's space, so the sample point has to go through the
        // same transform. A gradient evaluated in pixels would fail here.
        const Sample s = SampleAt(list, list.transform().Apply({x, y}));
        EXPECT_TRUE(Near(s.coverage, 1.0f, 0.01f)) << c.name << " at " << x;
        // Going from red to blue, the blue channel rises with the share and the red one falls by
        // as much. Two steps out of 255 are left for rounding.
        EXPECT_NEAR(s.color.b, share * 255.0f, 2.0f) << c.name << " at " << x << ", " << y;
        EXPECT_NEAR(s.color.r, (1.0f - share) * 255.0f, 2.0f) << c.name << " at " << x << ", " << y;
      }
    }
  }
  // The gradient runs down the y axis, so x has no influence: y = -3 lies before the start and
  // gives red, y = 13 lies past the end and gives blue.
  EXPECT_EQ(ToRgba8(LinearGradient{{0, 0}, {0, 10}, red, blue}.At({50, -3})), ToRgba8(red));
  EXPECT_EQ(ToRgba8(LinearGradient{{0, 0}, {0, 10}, red, blue}.At({-50, 13})), ToRgba8(blue));
}

TEST(Gradient, RoundedRectCornersTakeTheirColours) {
  DrawList list;
  list.FillRoundedRect({0, 0, 40, 40}, 8, LinearGradient{{0, 0}, {0, 40}, {1, 1, 1, 1}, {0, 0, 0, 1}});
  ASSERT_TRUE(WellFormed(list));
  // Sampled more than a pixel inside the edge, clear of the fringe, where the brightness is one
  // minus the height over 40.
  EXPECT_NEAR(SampleAt(list, {20, 1.3f}).color.r, 255 * (1 - 1.3f / 40), 2.0f);
  EXPECT_NEAR(SampleAt(list, {20.1f, 38.6f}).color.r, 255 * (1 - 38.6f / 40), 2.0f);
}

// ---- Cost on a software rasteriser -------------------------------------------------------------

// A software rasteriser visits every pixel of each triangle's bounding box, and no triangle
// fills more than half of its box. Big fills come in bands, so their boxes add up to not much
// more than twice the ink they lay down (a fan gives 17 times for this circle), and long slanted
// strokes in pieces, which keeps theirs to a few times (one quad per segment: 150 times).
TEST(Raster, TriangleBoundingBoxesAddUpToLittleMoreThanTheirInk) {
  struct Case {
    const char* name;
    std::function<void(DrawList&)> draw;
    // Most limits leave some room above the factor of 2 that a perfect cut into triangles would
    // reach. A change to the way shapes are cut shows up here before it shows in a picture.
    float limit;  // boxes over ink
  };
  const Case cases[] = {
      {"rounded rect",
       [](DrawList& l) {
         l.FillRoundedRect({100, 100, 600, 400}, 40, kWhite);
       },
       2.5f},
      {"rounded rect, translucent gradient",
       [](DrawList& l) {
         l.FillRoundedRect({100, 100, 600, 400}, 40, LinearGradient{{100, 100}, {700, 500}, {1, 1, 1, 0.9f}, kWhite});
       },
       2.5f},
      {"circle",
       [](DrawList& l) {
         l.FillCircle({400, 400}, 300, kWhite);
       },
       2.5f},
      {"half disc",
       [](DrawList& l) {
         l.FillPie({400, 400}, 200, -90, 90, kWhite);
       },
       2.5f},
      {"turned rect",
       [](DrawList& l) {
         l.SetTransform(Affine2::Translation({400, 300}) * Affine2::Rotation(30));
         l.FillRect({-250, -100, 500, 200}, kWhite);
       },
       3.0f},
      // A slanted band of width w cut into pieces of length s covers s w in boxes of about
      // (s + w)^2, at best four times its ink; the one-pixel fringe along it adds more.
      {"thick slanted polyline",
       [](DrawList& l) {
         l.StrokePolyline(std::vector<Vec2>{{50, 50}, {650, 500}, {1200, 80}}, 14, kWhite);
       },
       10.0f},
  };
  for (const Case& c : cases) {
    DrawList list;
    c.draw(list);
    ASSERT_TRUE(WellFormed(list)) << c.name;
    const auto v = list.vertices();
    const auto idx = list.indices();
    float peak = 0.0f;
    // The strongest alpha serves as the unit, so a translucent fill counts as much ink as an
    // opaque one and can share its limit.
    for (const DrawVertex& vertex : v) peak = std::max(peak, static_cast<float>(vertex.color.a));
    float boxes = 0.0f;
    float ink = 0.0f;
    for (size_t i = 0; i + 2 < idx.size(); i += 3) {
      const DrawVertex& a = v[idx[i]];
      const DrawVertex& b = v[idx[i + 1]];
      const DrawVertex& d = v[idx[i + 2]];
      // The cost of a triangle: the area of the box around it, whether or not its pixels are
      // covered.
      boxes += (std::max({a.x, b.x, d.x}) - std::min({a.x, b.x, d.x})) *
               (std::max({a.y, b.y, d.y}) - std::min({a.y, b.y, d.y}));
      const float area = std::fabs(Cross(Vec2{b.x - a.x, b.y - a.y}, Vec2{d.x - a.x, d.y - a.y})) * 0.5f;
      // Alpha changes evenly across a triangle, so its mean over the corners times the area is the
      // exact amount of ink. A fringe triangle counts for a part of its area while its box counts
      // in full.
      const float alpha = static_cast<float>(a.color.a + b.color.a + d.color.a) / 3.0f;
      ink += area * alpha / peak;
    }
    EXPECT_LT(boxes, ink * c.limit) << c.name << ": boxes " << boxes / ink << " times the ink";
  }
}

// ---- Text, stacks and buffers ------------------------------------------------------------------

TEST(Text, RunsAreInPixelsAtTheTransformsScale) {
  struct Case {
    Affine2 transform;
    float pixelSize;
  };
  // The style keeps its default size, which comes out as 24 under the identity. Rotation and
  // mirroring do not change it, and an uneven scale uses the root of the product: 2 times 8 gives
  // 4, so 96.
  const Case cases[] = {{Affine2{}, 24},
                        {Affine2::Translation({100, 50}) * Affine2::Scale({2, 2}), 48},
                        {Affine2::Rotation(90) * Affine2::Scale({3, 3}), 72},
                        {Affine2::Scale({2, 8}), 96},
                        {Affine2{40, 0, 0, -40, 640, 360}, 960}};
  for (const Case& c : cases) {
    DrawList list;
    list.SetTransform(c.transform);
    list.PushAlpha(0.5f);
    TextStyle style;
    style.color = {1, 0.5f, 0, 1};
    style.align = TextAlign::Right;
    style.valign = TextVAlign::Baseline;
    style.bold = true;
    style.visibleCharacters = 3;
    list.Text({5, -2}, "Money", style);
    ASSERT_EQ(list.textRuns().size(), 1u);
    const TextRun& run = list.textRuns()[0];
    EXPECT_EQ(run.text, "Money");
    EXPECT_TRUE(Near(run.pixelSize, c.pixelSize, 1e-3f));
    EXPECT_TRUE(Near(run.position.x, c.transform.Apply({5, -2}).x));
    EXPECT_TRUE(Near(run.position.y, c.transform.Apply({5, -2}).y));
    // The pushed alpha is already multiplied in: half of 255 is 127.5 and rounds up to 128. The
    // green of 0.5 rounds the same way.
    EXPECT_EQ(run.color, (Rgba8{255, 128, 0, 128}));
    EXPECT_EQ(run.align, TextAlign::Right);
    EXPECT_EQ(run.valign, TextVAlign::Baseline);
    EXPECT_TRUE(run.bold);
    EXPECT_EQ(run.visibleCharacters, 3);
  }
}

// Shapes and text come out in the order they were drawn; neighbouring shapes share a command.
TEST(Commands, KeepDrawingOrderAndBatchTriangles) {
  DrawList list;
  list.FillRect({0, 0, 10, 10}, kWhite);
  list.Text({0, 0}, "a", {});
  list.FillCircle({5, 5}, 3, kWhite);
  list.StrokeRect({0, 0, 10, 10}, 1, kWhite);
  // The two calls that show nothing must leave no trace. A command of their own, or an empty run,
  // would change the sequence checked below.
  list.Text({0, 0}, "", {});                         // nothing to show
  list.FillRect({0, 0, 10, 10}, Color{1, 1, 1, 0});  // invisible
  list.Text({0, 0}, "b", {});
  ASSERT_TRUE(WellFormed(list));
  std::vector<DrawCommand::Kind> kinds;
  for (const DrawCommand& c : list.commands()) kinds.push_back(c.kind);
  using K = DrawCommand::Kind;
  // The circle and the stroked rect follow each other without text between them and share the
  // third command. Text breaks a batch, because it has to land between the shapes around it.
  EXPECT_EQ(kinds, (std::vector<K>{K::Triangles, K::Text, K::Triangles, K::Text}));
  // Commands and runs are numbered separately: the command is the fourth, but it points to the
  // second run.
  EXPECT_EQ(list.textRuns()[list.commands()[3].textRun].text, "b");
}

TEST(Stacks, TransformsComposeAndAlphasMultiply) {
  DrawList list;
  list.SetTransform(Affine2::Translation({10, 0}));
  list.PushTransform(Affine2::Scale({2, 2}));
  list.PushTransform(Affine2::Rotation(90));
  // The transform pushed last applies first: turning takes (1, 0) to (0, 1), scaling gives (0, 2)
  // and the base moves it to (10, 2).
  const Vec2 p = list.transform().Apply({1, 0});
  EXPECT_TRUE(Near(p.x, 10.0f) && Near(p.y, 2.0f)) << p.x << ", " << p.y;
  list.PopTransform();
  list.PopTransform();
  // There were two pushes, so this third pop has nothing left to remove and must do no harm.
  list.PopTransform();  // the base stays
  EXPECT_TRUE(Near(list.transform().Apply({1, 0}).x, 11.0f));

  list.PushAlpha(0.5f);
  list.PushAlpha(0.5f);
  EXPECT_FLOAT_EQ(list.alpha(), 0.25f);
  list.FillRect({0, 0, 4, 4}, {1, 1, 1, 0.8f});
  // The fringe vertices are clear, so the largest alpha is that of the fill: 0.8 times 0.25 times
  // 255 is 51.
  uint8_t top = 0;
  for (const DrawVertex& v : list.vertices()) top = std::max(top, v.color.a);
  EXPECT_EQ(top, 51);
  list.PopAlpha();
  EXPECT_FLOAT_EQ(list.alpha(), 0.5f);

  // Clear also resets both stacks, including an alpha that was pushed and not popped. Nothing
  // carries over into the next frame, so its transform has to be set again.
  list.Clear();
  EXPECT_FLOAT_EQ(list.alpha(), 1.0f);
  EXPECT_TRUE(Near(list.transform().Apply({1, 0}).x, 1.0f));
  EXPECT_TRUE(list.vertices().empty() && list.indices().empty() && list.commands().empty() && list.textRuns().empty());
}

TEST(Affine, InverseAndCompositionAgree) {
  // The scale is uneven and combined with a turn, so a mistake in the order of the factors or in
  // the inverse cannot go unnoticed.
  const Affine2 t = Affine2::TRS({3, -2}, 37, {2, 0.5f});
  const Affine2 u = Affine2::TRS({-1, 4}, -120, {1.5f, 1.5f});
  for (const Vec2 p : {Vec2{0, 0}, Vec2{1, 2}, Vec2{-7, 3.5f}}) {
    const Vec2 back = t.Inverse().Apply(t.Apply(p));
    EXPECT_TRUE(Near(back.x, p.x, 1e-4f) && Near(back.y, p.y, 1e-4f));
    // Fixes the meaning of a product: t * u applies u first.
    const Vec2 both = (t * u).Apply(p);
    const Vec2 each = t.Apply(u.Apply(p));
    EXPECT_TRUE(Near(both.x, each.x, 1e-4f) && Near(both.y, each.y, 1e-4f));
  }
  // The uniform scale is the root of the product of both axes: 2 times 0.5 gives 1, and 4 times 9
  // gives 6.
  EXPECT_TRUE(Near(t.UniformScale(), 1.0f));
  EXPECT_TRUE(Near(Affine2::Scale({4, 9}).UniformScale(), 6.0f));
}

// A frame drawn again after Clear fits in the buffers of the first one.
TEST(Buffers, ClearKeepsCapacityForTheNextFrame) {
  DrawList list;
  // Does exactly the same drawing each time, and starts with Clear, so a second call measures
  // reuse and not growth.
  auto frame = [&list] {
    list.Clear();
    for (int i = 0; i < 50; ++i) {
      const auto f = static_cast<float>(i);
      list.FillCircle({f, f}, 3, kWhite);
      list.StrokePolyline(std::vector<Vec2>{{f, 0}, {f + 5, 9}, {f + 1, 20}}, 2, kWhite);
      list.FillPolygon(kLShape, kWhite);
      list.FillRoundedRect({f, 0, 30, 10}, 4, LinearGradient{{f, 0}, {f + 10, 0}, {}, {0, 0, 0, 1}});
      // A short string would sit inside the string object itself, and its address would not show
      // whether the text's own storage is reused.
      list.Text({f, 0}, "a label long enough to live on the heap", {});
    }
    // Shapes big enough for bands, pieces and points added level with the other side.
    list.FillRoundedRect({0, 0, 300, 200}, 30, LinearGradient{{0, 0}, {300, 0}, {}, {0, 0, 0, 1}});
    list.FillPie({100, 100}, 80, -90, 90, kWhite);
    list.StrokePolyline(std::vector<Vec2>{{0, 0}, {200, 150}, {20, 300}}, 10, kWhite);
  };
  frame();
  // The addresses are taken after a complete frame, when the buffers have reached their size. Any
  // growth during the second frame would normally move them.
  const DrawVertex* vertices = list.vertices().data();
  const uint32_t* indices = list.indices().data();
  const DrawCommand* commands = list.commands().data();
  const char* text = list.textRuns()[7].text.data();
  const size_t count = list.indices().size();
  frame();
  // An equal count confirms that the second frame did the same work; otherwise unchanged addresses
  // would prove little.
  EXPECT_EQ(list.indices().size(), count);
  EXPECT_EQ(list.vertices().data(), vertices);
  EXPECT_EQ(list.indices().data(), indices);
  EXPECT_EQ(list.commands().data(), commands);
  EXPECT_EQ(list.textRuns()[7].text.data(), text);
}

// Shapes wholly outside the cull rect are left out; one reaching into it, if only by its stroke
// width, is drawn whole.
TEST(Culling, LeavesOutOnlyShapesWhollyOutside) {
  // Each shape reaches 15 pixels to the left of o, so the same offsets put all of them across the
  // cull rect or outside it.
  const std::function<void(DrawList&, Vec2)> shapes[] = {
      [](DrawList& l, Vec2 o) { l.FillCircle(o, 15, kWhite); },
      [](DrawList& l, Vec2 o) {
        l.FillRect({o.x - 15, o.y - 15, 30, 30}, kWhite);
      },
      [](DrawList& l, Vec2 o) {
        l.FillRoundedRect({o.x - 15, o.y - 15, 30, 30}, 5, kWhite);
      },
      [](DrawList& l, Vec2 o) {
        l.FillRoundedRect({o.x - 15, o.y - 15, 30, 30}, 5, LinearGradient{o, o + Vec2{5, 0}, kWhite, {}});
      },
      [](DrawList& l, Vec2 o) {
        l.FillPolygon(Transformed(Affine2::Translation(o - Vec2{15, 15}), kLShape), kWhite);
      },
      [](DrawList& l, Vec2 o) { l.FillPie(o, 15, 0, 270, kWhite); },
      [](DrawList& l, Vec2 o) { l.FillRingSector(o, 5, 15, 0, 360, kWhite); },
      [](DrawList& l, Vec2 o) { l.StrokeCircle(o, 12, 6, kWhite); },
      [](DrawList& l, Vec2 o) {
        l.StrokeRoundedRect({o.x - 12, o.y - 12, 24, 24}, 4, 6, kWhite);
      },
      // its points all outside at 112 px, but not its width
      [](DrawList& l, Vec2 o) {
        // The points lie at x = 112, past the rect's edge at 100, but half of the width of 30
        // brings the stroke back to 97. Culling by points alone would lose it.
        l.StrokePolyline(std::vector<Vec2>{o - Vec2{0, 12}, o + Vec2{0, 12}}, 30, kWhite);
      },
  };
  for (size_t i = 0; i < std::size(shapes); ++i) {
    DrawList all;
    // The reference, drawn without a cull rect and straight at the final place. Equal vertex
    // counts then mean that the culled list kept the whole shape.
    shapes[i](all, {112, 50});
    DrawList culled;
    culled.SetCullRect({0, 0, 100, 100});
    // The shift of -50 shows in which space the rect is compared: 162 lies outside it before the
    // transform and reaches in after it. Culling must use pixels.
    culled.SetTransform(Affine2::Translation({-50, 0}) * Affine2::Scale({1, 1}));
    shapes[i](culled, {162, 50});  // 112 px: reaching in
    EXPECT_EQ(culled.vertices().size(), all.vertices().size()) << "shape " << i;
    // Clear resets the transform but keeps the cull rect: the next two shapes are still left out.
    // Without the shift they lie even further out to the right or above.
    culled.Clear();
    shapes[i](culled, {182, 50});  // 132 px: wholly outside
    shapes[i](culled, {50, -170});
    EXPECT_TRUE(culled.vertices().empty()) << "shape " << i;
    // Proves that the missing vertices were due to the cull rect and not to the shape or its
    // position.
    culled.DisableCulling();
    shapes[i](culled, {182, 50});
    EXPECT_FALSE(culled.vertices().empty()) << "shape " << i;
  }
}

// ---- Drawables ---------------------------------------------------------------------------------

TEST(Drawables, NamedOnesDrawAndMissingOnesShowMagenta) {
  DrawableRegistry registry;
  registry.Register("dot", [](DrawList& l, const DrawableParams& p) {
    // The fallback of 1 applies when the parameter is not set and would give a radius of 0.25. The
    // draw below sets it to 2, so the radius becomes 0.5.
    l.FillCircle({0, 0}, 0.25f * p.Get("_Percent", 1.0f), p.tint);
  });
  registry.Register("box", [](DrawList& l, const DrawableParams& p) { l.FillRect({-0.5f, -0.5f, 1, 1}, p.tint); });
  EXPECT_TRUE(registry.Has("dot"));
  EXPECT_FALSE(registry.Has("Dot"));
  // The names come back in alphabetical order, not in the order of registration.
  EXPECT_EQ(registry.Names(), (std::vector<std::string>{"box", "dot"}));

  DrawList list;
  list.SetTransform(Affine2::Translation({50, 50}) * Affine2::Scale({40, 40}));
  DrawableParams params;
  params.tint = {0, 1, 0, 1};
  params.floats["_Percent"] = 2.0f;
  registry.Draw("dot", list, params);
  // The sample is about 19.1 pixels from the centre, just inside the solid part. With the fallback
  // radius of 10 pixels it would hit nothing.
  EXPECT_EQ(SampleAt(list, {50.2f, 69.1f}).color, (Rgba8{0, 255, 0, 255}));  // radius 0.5 * 40 = 20 px
  EXPECT_FLOAT_EQ(params.Get("_IsBroke"), 0.0f);
  EXPECT_FLOAT_EQ(params.Get("_IsBroke", 3.0f), 3.0f);

  list.Clear();
  // Clear dropped the transform, so it has to be set again before the next draw.
  list.SetTransform(Affine2::Translation({50, 50}) * Affine2::Scale({40, 40}));
  registry.Draw("no such sprite", list, params);
  // The placeholder covers the unit square around the origin, here from 30 to 70 pixels. The
  // samples near two opposite corners and in the middle show that it is filled, and the green tint
  // set above has no effect on it.
  for (const Vec2 p : {Vec2{31.1f, 31.3f}, Vec2{68.7f, 68.9f}, Vec2{50.1f, 50.2f}}) {
    EXPECT_EQ(SampleAt(list, p).color, (Rgba8{255, 0, 255, 255}));
  }
  // One and a half pixels past the right edge at 70, which is beyond the fringe, so the
  // placeholder must not reach it.
  EXPECT_EQ(SampleAt(list, {71.5f, 50.2f}).coverage, 0.0f);
}

}  // namespace
}  // namespace qm
