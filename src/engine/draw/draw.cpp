// DrawList: the tessellation of every shape (fills, strokes, rounded boxes, arcs, gradients) into
// antialiased triangles in window pixels, the transform stack, text runs, and the registry of named
// drawables.
//
// Contents:
//   Colours, transforms, gradients  colour conversion, affine transforms, gradient colours
//   Draw list state                 the transform and alpha stacks, culling, vertices and triangles
//   The fringe                      antialiased edges around outlines
//   Banding                         large convex fills cut into bands for software rasterisers
//   Filled shapes                   rectangles, rounded boxes, discs, polygons, gradients
//   Strokes                         polylines, circles and rounded rectangles
//   Text                            text runs
//   Triangulation                   polygons cut into triangles
//   Drawables                       the registry of named drawables

#include "engine/draw/draw.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <numeric>
#include <utility>

namespace qm {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kTwoPi = 2.0f * kPi;
constexpr float kRadians = kPi / 180.0f;
// Width of the antialiasing fringe in pixels: half of it inside a shape's edge, half outside.
constexpr float kFringe = 1.0f;
// Largest distance between a curve and the chords that draw it, in pixels.
constexpr float kCurveTolerance = 0.25f;
// Points closer than this (pixels) are one point.
constexpr float kMergeDistance = 0.01f;
// At a corner the fringe's offset grows like a miter up to this many times half the fringe.
constexpr float kMaxMiter = 12.0f;
constexpr int kMinCircleSegments = 8;
constexpr int kMaxCircleSegments = 512;

// Software rasterisers (SDL's, used headless, for screenshots and without a GPU) walk every
// pixel of a triangle's bounding box, so long thin triangles lying slantwise cost far more than
// they cover. Convex fills whose bounding box is larger than this (square pixels) are cut into
// bands from the top down instead of a fan from one corner, whose every triangle spans about
// half the shape. Banding a 36 px pad takes a few tenths of a microsecond more to build and
// saves the software renderer about 4 us; a 10 px disc would save well under 1 us, and a GPU
// nothing, so small shapes keep the fan.
constexpr float kBandArea = 1000.0f;
// Slanted edges and stroke segments are cut into pieces spanning at most this much in both x
// and y (pixels), so each piece's bounding box stays within its square. Upright ones stay whole.
constexpr float kPieceSpan = 24.0f;
constexpr float kMaxPieces = 64.0f;
// Cutting stops adding points to an outline at this many (a shape far larger than the screen
// keeps its long edges rather than growing without bound).
constexpr size_t kMaxCutOutline = 512;
// While banding, one side may lag this many pixels above the other's last step before it gets
// an extra point level with it; no extra point comes closer than this to a corner.
constexpr float kCutGap = 2.0f;
// Heights closer than this are level.
constexpr float kLevel = 1e-3f;

float Cross(Vec2 a, Vec2 b) { return a.x * b.y - a.y * b.x; }
// The outward normal of an edge walked along `d` when the outside is on side +1.
Vec2 Perp(Vec2 d) { return {d.y, -d.x}; }
Vec2 Rotate(Vec2 v, float c, float s) { return {v.x * c - v.y * s, v.x * s + v.y * c}; }
float LengthSq(Vec2 v) { return Dot(v, v); }
bool Finite(Vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

// Twice the signed area; positive when the outside is on side +1 of every edge.
float SignedArea2(std::span<const Vec2> p) {
  if (p.size() < 3) return 0.0f;
  float a = 0.0f;
  const Vec2 o = p[0];
  for (size_t i = 1; i + 1 < p.size(); ++i) a += Cross(p[i] - o, p[i + 1] - o);
  return a;
}

// Whether the outline turns one way only (collinear points allowed), the outside on `side`.
bool IsConvex(std::span<const Vec2> p, float side) {
  const size_t n = p.size();
  if (n < 3) return true;
  Vec2 e1 = p[0] - p[n - 1];
  for (size_t i = 0; i < n; ++i) {
    const Vec2 e2 = p[i + 1 < n ? i + 1 : 0] - p[i];
    const float cr = side * Cross(e1, e2);
    if (cr < 0.0f && cr * cr > 1e-10f * LengthSq(e1) * LengthSq(e2)) return false;
    e1 = e2;
  }
  return true;
}

// How many pieces a straight run along `d` (pixels) is cut into: no piece spans more than
// `limit` both across and down (0: no cutting).
uint32_t Pieces(Vec2 d, float limit) {
  const float span = std::sqrt(std::fabs(d.x * d.y));
  if (!(span > limit) || !(limit > 0.0f)) return 1;
  return static_cast<uint32_t>(std::min(std::ceil(span / limit), kMaxPieces));
}

// The piece span for an outline of `points` points that keeps it within kMaxCutOutline once cut;
// `extra(span)` counts the points cutting would add. 0 when nothing is to be cut.
template <class Extra>
float PieceSpan(size_t points, const Extra& extra) {
  float limit = kPieceSpan;
  for (int attempt = 0; attempt < 4 && points < kMaxCutOutline; ++attempt) {
    const size_t added = extra(limit);
    if (added == 0) return 0.0f;
    if (points + added <= kMaxCutOutline) return limit;
    limit *= static_cast<float>(points + added) / static_cast<float>(kMaxCutOutline - points);
  }
  return 0.0f;
}

float MaxScale(const Affine2& t) { return std::sqrt(std::max(t.a * t.a + t.b * t.b, t.c * t.c + t.d * t.d)); }

// Chords a circle of `radius` pixels needs to stay within the curve tolerance.
// A chord over angle a lies r (1 - cos(a / 2)) inside the circle: n = pi / acos(1 - tol / r).
int CircleSegments(float radius) {
  // Up to about 3.3 px the fewest segments are within the tolerance already.
  if (!(radius > 3.25f)) return kMinCircleSegments;
  // acos(1 - x) = sqrt(2x) (1 + x / 12 + 3x^2 / 160 + ...), x < 0.08 here.
  const float x = kCurveTolerance / radius;
  const float step = std::sqrt(2.0f * x) * (1.0f + x * (1.0f / 12.0f + x * (3.0f / 160.0f)));
  const float n = std::ceil(kPi / step);
  if (!(n < static_cast<float>(kMaxCircleSegments))) return kMaxCircleSegments;
  return std::max(kMinCircleSegments, static_cast<int>(n));
}

int ArcSegments(float radius, float sweepRadians) {
  const float n = std::ceil(static_cast<float>(CircleSegments(radius)) * std::fabs(sweepRadians) / kTwoPi - 1e-3f);
  if (!(n > 1.0f)) return 1;
  return std::min(kMaxCircleSegments, static_cast<int>(n));
}

// Points of an elliptic arc from `start` over `sweep` radians in `segments` chords; the last
// point is left out for closed outlines.
void AppendArc(std::vector<Vec2>& out, Vec2 c, Vec2 radii, float start, float sweep, int segments, bool includeEnd) {
  const float step = sweep / static_cast<float>(segments);
  const float cs = std::cos(step);
  const float sn = std::sin(step);
  Vec2 v{1.0f, 0.0f};
  if (start != 0.0f) v = {std::cos(start), std::sin(start)};
  const auto count = static_cast<size_t>(includeEnd ? segments + 1 : segments);
  const size_t first = out.size();
  out.resize(first + count);
  Vec2* p = out.data() + first;
  for (size_t k = 0; k < count; ++k) {
    if (k > 0 && k % 32 == 0) {  // keep the rotation from drifting on long arcs
      const float a = start + step * static_cast<float>(k);
      v = {std::cos(a), std::sin(a)};
    }
    p[k] = {c.x + v.x * radii.x, c.y + v.y * radii.y};
    v = Rotate(v, cs, sn);
  }
}

// A rectangle's outline with corners rounded by `radius` in `segments` chords each (plain
// corners for 0). Every corner gives segments + 1 points, so outlines of one segment count line up.
void AppendRoundedRect(std::vector<Vec2>& out, const Rect& r, float radius, int segments) {
  if (segments <= 0) {
    out.push_back({r.x, r.y});
    out.push_back({r.x + r.w, r.y});
    out.push_back({r.x + r.w, r.y + r.h});
    out.push_back({r.x, r.y + r.h});
    return;
  }
  const Vec2 centers[4] = {{r.x + radius, r.y + radius},
                           {r.x + r.w - radius, r.y + radius},
                           {r.x + r.w - radius, r.y + r.h - radius},
                           {r.x + radius, r.y + r.h - radius}};
  for (int corner = 0; corner < 4; ++corner) {
    const float start = kPi + static_cast<float>(corner) * (kPi * 0.5f);
    AppendArc(out, centers[corner], {radius, radius}, start, kPi * 0.5f, segments, true);
  }
}

bool IsFullTurn(float sweepDegrees) { return std::fabs(sweepDegrees) >= 360.0f - 1e-3f; }

}  // namespace

// ---- Colours, transforms, gradients ------------------------------------------------------------

Rgba8 ToRgba8(Color color) {
  auto channel = [](float v) -> uint8_t {
    if (!(v > 0.0f)) return 0;
    if (v >= 1.0f) return 255;
    return static_cast<uint8_t>(v * 255.0f + 0.5f);
  };
  return {channel(color.r), channel(color.g), channel(color.b), channel(color.a)};
}

Affine2 Affine2::Rotation(float degrees) {
  const float r = degrees * kRadians;
  const float c = std::cos(r);
  const float s = std::sin(r);
  return {c, s, -s, c, 0.0f, 0.0f};
}

Affine2 Affine2::TRS(Vec2 translation, float degrees, Vec2 scale) {
  float c = 1.0f;
  float s = 0.0f;
  if (degrees != 0.0f) {
    c = std::cos(degrees * kRadians);
    s = std::sin(degrees * kRadians);
  }
  return {c * scale.x, s * scale.x, -s * scale.y, c * scale.y, translation.x, translation.y};
}

Affine2 Affine2::Inverse() const {
  const float det = a * d - b * c;
  if (det == 0.0f || !std::isfinite(det)) return {};  // a collapsed space has no inverse
  const float inv = 1.0f / det;
  Affine2 r{d * inv, -b * inv, -c * inv, a * inv, 0.0f, 0.0f};
  r.tx = -(r.a * tx + r.c * ty);
  r.ty = -(r.b * tx + r.d * ty);
  return r;
}

float Affine2::UniformScale() const { return std::sqrt(std::fabs(a * d - b * c)); }

Affine2 operator*(const Affine2& l, const Affine2& r) {
  return {l.a * r.a + l.c * r.b, l.b * r.a + l.d * r.b,          l.a * r.c + l.c * r.d,
          l.b * r.c + l.d * r.d, l.a * r.tx + l.c * r.ty + l.tx, l.b * r.tx + l.d * r.ty + l.ty};
}

Color LinearGradient::At(Vec2 p) const {
  const Vec2 axis = end - start;
  const float len2 = Dot(axis, axis);
  if (!(len2 > 0.0f)) return from;
  return Lerp(from, to, Clamp01(Dot(p - start, axis) / len2));
}

// ---- Draw list state ---------------------------------------------------------------------------

void DrawList::Clear() {
  vertices_.clear();
  indices_.clear();
  commands_.clear();
  textRunCount_ = 0;
  transforms_.resize(1);
  transforms_[0] = Affine2{};
  alphas_.resize(1);
  alphas_[0] = 1.0f;
}

const Affine2& DrawList::transform() const { return transforms_.back(); }
void DrawList::SetTransform(const Affine2& transform) { transforms_.back() = transform; }
void DrawList::PushTransform(const Affine2& local) {
  const Affine2 combined = transforms_.back() * local;
  transforms_.push_back(combined);
}
void DrawList::PopTransform() {
  if (transforms_.size() > 1) transforms_.pop_back();
}
float DrawList::alpha() const { return alphas_.back(); }
void DrawList::PushAlpha(float alpha) {
  const float combined = alphas_.back() * Clamp01(alpha);
  alphas_.push_back(combined);
}
void DrawList::PopAlpha() {
  if (alphas_.size() > 1) alphas_.pop_back();
}

void DrawList::SetCullRect(const Rect& pixels) {
  culling_ = true;
  cull_ = pixels;
}
void DrawList::DisableCulling() { culling_ = false; }

bool DrawList::Culled(std::span<const Vec2> pixels, float margin) const {
  if (!culling_ || pixels.empty()) return false;
  Vec2 lo = pixels[0];
  Vec2 hi = pixels[0];
  for (const Vec2 p : pixels) {
    lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
    hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
  }
  margin += kFringe;
  return hi.x + margin < cull_.x || hi.y + margin < cull_.y || lo.x - margin > cull_.x + cull_.w ||
         lo.y - margin > cull_.y + cull_.h;
}

bool DrawList::CulledDisc(Vec2 shapeCenter, float pixelRadius) const {
  if (!culling_) return false;
  const Vec2 c = transform().Apply(shapeCenter);
  return Culled({&c, 1}, pixelRadius);
}

Rgba8 DrawList::Modulate(Color color) const {
  color.a *= alphas_.back();
  return ToRgba8(color);
}

uint32_t DrawList::AddVertex(Vec2 pixel, Rgba8 color) {
  vertices_.push_back({pixel.x, pixel.y, color, 0.0f, 0.0f});
  return static_cast<uint32_t>(vertices_.size() - 1);
}

void DrawList::EnsureTriangleCommand() {
  if (commands_.empty() || commands_.back().kind != DrawCommand::Kind::Triangles) {
    commands_.push_back({DrawCommand::Kind::Triangles, static_cast<uint32_t>(indices_.size()), 0, 0});
  }
}

void DrawList::AddTriangle(uint32_t a, uint32_t b, uint32_t c) {
  EnsureTriangleCommand();
  indices_.push_back(a);
  indices_.push_back(b);
  indices_.push_back(c);
  commands_.back().indexCount += 3;
}

void DrawList::TransformPoints(std::span<const Vec2> points, std::vector<Vec2>& out, bool closed) const {
  const Affine2& t = transform();
  out.clear();
  constexpr float kMerge2 = kMergeDistance * kMergeDistance;
  for (const Vec2 p : points) {
    const Vec2 q = t.Apply(p);
    if (!Finite(q)) continue;
    if (!out.empty() && LengthSq(q - out.back()) < kMerge2) continue;
    out.push_back(q);
  }
  if (closed) {
    while (out.size() > 1 && LengthSq(out.front() - out.back()) < kMerge2) out.pop_back();
  }
}

float DrawList::StrokeHalfWidth(float width, float& alphaScale) const {
  const float pixels = std::fabs(width) * transform().UniformScale();
  alphaScale = 1.0f;
  if (!(pixels > 0.0f) || !std::isfinite(pixels)) {
    alphaScale = 0.0f;
    return 0.0f;
  }
  if (pixels < 1.0f) {  // thinner than a pixel: a one-pixel line, as faint as it is thin
    alphaScale = pixels;
    return 0.5f;
  }
  return pixels * 0.5f;
}

// ---- The fringe --------------------------------------------------------------------------------

void DrawList::EmitRing(Rgba8 solid, bool ramp) {
  const size_t n = ring_.size();
  if (n < 3 || triangles_.empty()) return;

  // Offsets of the fringe at each boundary point: half the fringe both ways along the averaged
  // outward normal, lengthened like a miter so that both offset edges are reached (then every
  // fringe quad ramps over exactly one pixel). Very sharp corners cut the miter short, and it
  // never reaches further along an edge than the edge is long.
  normals_.assign(2 * n, Vec2{});
  for (const Loop& loop : loops_) {
    const uint32_t count = loop.end - loop.begin;
    if (count < 2) continue;
    // Outward edge normals into chain_ and lengths into pixelsT_; an edge too short to have a
    // direction takes the previous one's.
    chain_.resize(count);
    pixelsT_.resize(count);
    const Vec2* pts = ring_.data() + loop.begin;
    uint32_t first = count;
    for (uint32_t j = 0; j < count; ++j) {
      const Vec2 d = pts[j + 1 < count ? j + 1 : 0] - pts[j];
      const float len = std::sqrt(LengthSq(d));
      pixelsT_[j] = len;
      if (len > 1e-5f) {
        chain_[j] = Perp(d) * (loop.side / len);
        if (first == count) first = j;
      } else {
        chain_[j] = Vec2{};
      }
    }
    if (first == count) continue;
    Vec2 last = chain_[first];
    for (uint32_t k = 1, j = first + 1; k <= count; ++k, ++j) {
      if (j == count) j = 0;
      if (chain_[j] == Vec2{}) {
        chain_[j] = last;
      } else {
        last = chain_[j];
      }
    }
    Vec2* offsets = normals_.data() + 2 * loop.begin;
    for (uint32_t j = 0, before = count - 1; j < count; before = j++) {
      const Vec2 mid = (chain_[before] + chain_[j]) * 0.5f;
      const float c2 = LengthSq(mid);  // cos^2 of half the angle between the normals
      Vec2 offset{};
      if (c2 > 1e-6f) {
        float scale = 1.0f / c2;  // the miter, reaching both offset edges
        if (c2 < 0.2f) {          // past about 127 degrees the miter may outgrow its cap or its edges
          if (c2 * kMaxMiter * kMaxMiter < 1.0f) scale = kMaxMiter / std::sqrt(c2);
          const float along = 0.5f * kFringe * scale * std::sqrt(c2 * (1.0f - c2));
          const float room = std::max(std::min(pixelsT_[before], pixelsT_[j]), kFringe);
          if (along > room) scale *= room / along;
        }
        offset = mid * (scale * 0.5f * kFringe);
      }
      offsets[2 * j] = offset * -1.0f;
      offsets[2 * j + 1] = offset;
    }
  }

  const auto base = static_cast<uint32_t>(vertices_.size());
  vertices_.resize(vertices_.size() + 2 * n);
  DrawVertex* v = vertices_.data() + base;
  for (size_t i = 0; i < n; ++i) {
    const Vec2 p = ring_[i];
    const Vec2 in = p + normals_[2 * i];
    const Vec2 out = p + normals_[2 * i + 1];
    Rgba8 c = solid;
    Rgba8 clear{c.r, c.g, c.b, 0};
    if (ramp) {
      c = Modulate(Lerp(rampFrom_, rampTo_, Clamp01(ringT_[i] + Dot(rampStep_, normals_[2 * i]))));
      clear = Modulate(Lerp(rampFrom_, rampTo_, Clamp01(ringT_[i] + Dot(rampStep_, normals_[2 * i + 1]))));
      clear.a = 0;
    }
    v[2 * i] = {in.x, in.y, c, 0.0f, 0.0f};
    v[2 * i + 1] = {out.x, out.y, clear, 0.0f, 0.0f};
  }

  EnsureTriangleCommand();
  size_t count = triangles_.size();
  for (const Loop& loop : loops_) count += 6 * static_cast<size_t>(loop.end - loop.begin);
  const size_t first = indices_.size();
  indices_.resize(first + count);
  uint32_t* out = indices_.data() + first;
  for (const uint32_t t : triangles_) *out++ = base + 2 * t;
  for (const Loop& loop : loops_) {
    for (uint32_t j = loop.begin; j < loop.end; ++j) {
      const uint32_t k = j + 1 < loop.end ? j + 1 : loop.begin;
      const uint32_t innerA = base + 2 * j;
      const uint32_t innerB = base + 2 * k;
      *out++ = innerA;
      *out++ = innerB;
      *out++ = innerB + 1;
      *out++ = innerA;
      *out++ = innerB + 1;
      *out++ = innerA + 1;
    }
  }
  commands_.back().indexCount += static_cast<uint32_t>(count);
}

void DrawList::FillRingConvex(Rgba8 solid, bool ramp) {
  if (ring_.size() < 3 || Culled(ring_, 0.0f)) return;
  const float area2 = SignedArea2(ring_);
  if (area2 == 0.0f || !std::isfinite(area2)) return;
  const float side = area2 > 0.0f ? 1.0f : -1.0f;
  triangles_.clear();
  if (WantsBands() && IsConvex(ring_, side)) {
    SplitLongEdges(ramp);
    work_.resize(ring_.size());
    std::iota(work_.begin(), work_.end(), 0u);
    cuts_.clear();
    TriangulateBands(work_, true);
    if (!cuts_.empty()) {
      AddCuts(ramp);
      work_.resize(ring_.size());
      std::iota(work_.begin(), work_.end(), 0u);
      triangles_.clear();
      TriangulateBands(work_, false);
    }
  } else {
    for (uint32_t i = 1; i + 1 < ring_.size(); ++i) {
      triangles_.push_back(0);
      triangles_.push_back(i);
      triangles_.push_back(i + 1);
    }
  }
  loops_.assign(1, Loop{0, static_cast<uint32_t>(ring_.size()), side});
  EmitRing(solid, ramp);
}

// ---- Banding -----------------------------------------------------------------------------------

bool DrawList::WantsBands() const {
  Vec2 lo = ring_[0];
  Vec2 hi = ring_[0];
  for (const Vec2 p : ring_) {
    lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
    hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
  }
  return (hi.x - lo.x) * (hi.y - lo.y) > kBandArea;
}

void DrawList::SplitLongEdges(bool ramp) {
  const size_t n = ring_.size();
  const float limit = PieceSpan(n, [&](float span) {
    size_t added = 0;
    for (size_t i = 0; i < n; ++i) added += Pieces(ring_[i + 1 < n ? i + 1 : 0] - ring_[i], span) - 1;
    return added;
  });
  if (limit == 0.0f) return;
  split_.clear();
  splitT_.clear();
  for (size_t i = 0; i < n; ++i) {
    const size_t j = i + 1 < n ? i + 1 : 0;
    const uint32_t pieces = Pieces(ring_[j] - ring_[i], limit);
    split_.push_back(ring_[i]);
    if (ramp) splitT_.push_back(ringT_[i]);
    for (uint32_t k = 1; k < pieces; ++k) {
      const float s = static_cast<float>(k) / static_cast<float>(pieces);
      split_.push_back(Lerp(ring_[i], ring_[j], s));
      if (ramp) splitT_.push_back(Lerp(ringT_[i], ringT_[j], s));
    }
  }
  ring_.swap(split_);
  if (ramp) ringT_.swap(splitT_);
}

void DrawList::AddCuts(bool ramp) {
  std::sort(cuts_.begin(), cuts_.end(),
            [](const EdgeCut& l, const EdgeCut& r) { return l.edge < r.edge || (l.edge == r.edge && l.s < r.s); });
  const size_t n = ring_.size();
  split_.clear();
  splitT_.clear();
  auto cut = cuts_.begin();
  for (size_t i = 0; i < n; ++i) {
    const size_t j = i + 1 < n ? i + 1 : 0;
    split_.push_back(ring_[i]);
    if (ramp) splitT_.push_back(ringT_[i]);
    for (; cut != cuts_.end() && cut->edge == i; ++cut) {
      split_.push_back(Lerp(ring_[i], ring_[j], cut->s));
      if (ramp) splitT_.push_back(Lerp(ringT_[i], ringT_[j], cut->s));
    }
  }
  ring_.swap(split_);
  if (ramp) ringT_.swap(splitT_);
}

// The polygon's two sides run from its top point down to its bottom one. The triangles join the
// lowest point reached on each side (the front) to the next point down on either side, always
// taking the higher one, so each triangle spans about one step of height between the sides.
// Where one side takes several steps while the other has none, the lagging side needs points
// of its own at those heights, or the triangles fan out tall again: with `findCuts` they are
// noted in cuts_ (and the triangles then made again once they are added).
void DrawList::TriangulateBands(std::span<const uint32_t> polygon, bool findCuts) {
  const auto m = static_cast<uint32_t>(polygon.size());
  if (m < 3) return;
  const Vec2* pts = ring_.data();
  auto at = [&](uint32_t k) { return pts[polygon[k]]; };
  uint32_t top = 0;
  uint32_t bottom = 0;
  for (uint32_t k = 1; k < m; ++k) {
    if (at(k).y < at(top).y) top = k;
    if (at(k).y > at(bottom).y) bottom = k;
  }
  auto forward = [m](uint32_t k) { return k + 1 < m ? k + 1 : 0; };
  auto backward = [m](uint32_t k) { return k > 0 ? k - 1 : m - 1; };
  // Notes where the edge from `from` down to `to` reaches height y, as a cut of the ring edge it
  // lies on (which starts at `from` or at `to`); false when that is too near either end.
  const auto n = static_cast<uint32_t>(ring_.size());
  auto noteCut = [&](uint32_t from, uint32_t to, float y, bool fromIsEdgeStart) {
    const uint32_t start = polygon[fromIsEdgeStart ? from : to];
    const uint32_t end = polygon[fromIsEdgeStart ? to : from];
    if (end != (start + 1 < n ? start + 1 : 0)) return false;  // a cut across the ring, not along it
    const Vec2 p = at(from);
    const Vec2 q = at(to);
    if (!(q.y - p.y > 0.0f)) return false;
    const float s = (y - p.y) / (q.y - p.y);
    const float length = Length(q - p);
    if (!(s * length > kCutGap && (1.0f - s) * length > kCutGap)) return false;
    cuts_.push_back({start, fromIsEdgeStart ? s : 1.0f - s});
    return true;
  };
  // Every step but the first and the last adds a triangle: m - 2 of them.
  const size_t first = triangles_.size();
  triangles_.resize(first + 3 * static_cast<size_t>(m));
  uint32_t* out = triangles_.data() + first;
  uint32_t a = top;  // the front: the lowest points reached going forward (a) and backward (b)
  uint32_t b = top;
  float ya = at(top).y;  // their heights, raised to the other side's when it got a cut there
  float yb = ya;
  while (a != bottom || b != bottom) {
    bool stepA = b == bottom;
    if (a != bottom && b != bottom) {
      const Vec2 na = at(forward(a));
      const Vec2 nb = at(backward(b));
      // Level steps go left first: the other order splits an upright rectangle from its top left
      // to its bottom right corner, which SDL's software renderer spots and fills three times
      // slower than the two triangles.
      stepA = na.y < nb.y - kLevel || (na.y <= nb.y + kLevel && na.x <= nb.x);
    }
    if (stepA) {
      const uint32_t next = forward(a);
      if (findCuts && b != bottom && ya - yb > std::max(at(next).y - ya, kCutGap) &&
          noteCut(b, backward(b), ya, false)) {
        yb = ya;
      }
      if (a != b && next != b) {
        *out++ = polygon[a];
        *out++ = polygon[next];
        *out++ = polygon[b];
      }
      a = next;
      ya = std::max(ya, at(a).y);
    } else {
      const uint32_t next = backward(b);
      if (findCuts && a != bottom && yb - ya > std::max(at(next).y - yb, kCutGap) && noteCut(a, forward(a), yb, true)) {
        ya = yb;
      }
      if (a != b && next != a) {
        *out++ = polygon[b];
        *out++ = polygon[next];
        *out++ = polygon[a];
      }
      b = next;
      yb = std::max(yb, at(b).y);
    }
  }
  triangles_.resize(static_cast<size_t>(out - triangles_.data()));
}

void DrawList::AddQuad(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
  // Split along the diagonal that does not run from top left to bottom right (see above).
  const Vec2 ac = ring_[c] - ring_[a];
  if (ac.x * ac.y > 0.0f) {
    triangles_.insert(triangles_.end(), {a, b, d, b, c, d});
  } else {
    triangles_.insert(triangles_.end(), {a, b, c, a, c, d});
  }
}

// ---- Filled shapes -----------------------------------------------------------------------------

void DrawList::FillConvex(std::span<const Vec2> points, Color color) {
  const Rgba8 c = Modulate(color);
  if (c.a == 0) return;
  TransformPoints(points, ring_, true);
  FillRingConvex(c, false);
}

void DrawList::FillPolygon(std::span<const Vec2> points, Color color) {
  const Rgba8 c = Modulate(color);
  if (c.a == 0) return;
  TransformPoints(points, ring_, true);
  const size_t n = ring_.size();
  if (n < 3 || Culled(ring_, 0.0f)) return;
  const float area2 = SignedArea2(ring_);
  if (area2 == 0.0f || !std::isfinite(area2)) return;
  const float side = area2 > 0.0f ? 1.0f : -1.0f;
  if (IsConvex(ring_, side)) {
    FillRingConvex(c, false);
    return;
  }
  triangles_.clear();
  TriangulatePolygon(ring_, triangles_, work_);
  loops_.assign(1, Loop{0, static_cast<uint32_t>(n), side});
  EmitRing(c, false);
}

void DrawList::FillConvex(std::span<const Vec2> points, const LinearGradient& gradient) {
  if (!(alpha() > 0.0f) || (!(gradient.from.a > 0.0f) && !(gradient.to.a > 0.0f))) return;
  const Affine2& t = transform();
  const Vec2 axis = gradient.end - gradient.start;
  const float len2 = Dot(axis, axis);
  constexpr float kMerge2 = kMergeDistance * kMergeDistance;

  // The points in pixels with their unclamped position along the ramp.
  pixels_.clear();
  pixelsT_.clear();
  for (const Vec2 p : points) {
    const Vec2 q = t.Apply(p);
    if (!Finite(q)) continue;
    if (!pixels_.empty() && LengthSq(q - pixels_.back()) < kMerge2) continue;
    pixels_.push_back(q);
    pixelsT_.push_back(len2 > 0.0f ? Dot(p - gradient.start, axis) / len2 : 0.0f);
  }
  while (pixels_.size() > 1 && LengthSq(pixels_.front() - pixels_.back()) < kMerge2) {
    pixels_.pop_back();
    pixelsT_.pop_back();
  }
  const size_t n = pixels_.size();
  if (n < 3 || Culled(pixels_, 0.0f)) return;

  // Colours are interpolated linearly inside a triangle, so the outline gets extra points where
  // the ramp starts and ends, and each band between them is triangulated on its own.
  ring_.clear();
  ringT_.clear();
  bool split = false;
  for (size_t i = 0; i < n; ++i) {
    const Vec2 a = pixels_[i];
    const Vec2 b = pixels_[(i + 1) % n];
    const float ta = pixelsT_[i];
    const float tb = pixelsT_[(i + 1) % n];
    ring_.push_back(a);
    ringT_.push_back(ta);
    const float cuts[2] = {ta < tb ? 0.0f : 1.0f, ta < tb ? 1.0f : 0.0f};
    for (const float cut : cuts) {
      if ((ta < cut && tb > cut) || (ta > cut && tb < cut)) {
        const Vec2 q = Lerp(a, b, (cut - ta) / (tb - ta));
        if (LengthSq(q - a) > kMerge2 && LengthSq(q - b) > kMerge2) {
          ring_.push_back(q);
          ringT_.push_back(cut);
          split = true;
        }
      }
    }
  }
  // The ramp's change per pixel, for the fringe's vertices off the outline.
  const Affine2 inverse = t.Inverse();
  rampStep_ = len2 > 0.0f ? Vec2{inverse.a * axis.x + inverse.b * axis.y, inverse.c * axis.x + inverse.d * axis.y} *
                                (1.0f / len2)
                          : Vec2{};
  rampFrom_ = gradient.from;
  rampTo_ = gradient.to;
  if (!split) {
    FillRingConvex(Rgba8{}, true);
    return;
  }
  const float area2 = SignedArea2(ring_);
  if (area2 == 0.0f || !std::isfinite(area2)) return;
  const float side = area2 > 0.0f ? 1.0f : -1.0f;
  // The bands between the ramp's cuts are banded in turn, which pays when the cuts run across
  // or down the screen; slanted cuts make long slanted bands that a fan covers as well.
  const float slant = std::fabs(rampStep_.x * rampStep_.y) / LengthSq(rampStep_);
  const bool banded = slant < 0.01f && WantsBands() && IsConvex(ring_, side);
  if (banded) SplitLongEdges(true);
  cuts_.clear();
  for (int pass = 0; pass < 2; ++pass) {
    triangles_.clear();
    for (int band = 0; band < 3; ++band) {
      work_.clear();
      for (uint32_t i = 0; i < ring_.size(); ++i) {
        const float u = ringT_[i];
        if ((band == 0 && u <= 0.0f) || (band == 1 && u >= 0.0f && u <= 1.0f) || (band == 2 && u >= 1.0f)) {
          work_.push_back(i);
        }
      }
      if (banded) {
        TriangulateBands(work_, pass == 0);
        continue;
      }
      for (size_t k = 1; k + 1 < work_.size(); ++k) {
        triangles_.push_back(work_[0]);
        triangles_.push_back(work_[k]);
        triangles_.push_back(work_[k + 1]);
      }
    }
    if (cuts_.empty()) break;
    AddCuts(true);
  }
  loops_.assign(1, Loop{0, static_cast<uint32_t>(ring_.size()), side});
  EmitRing(Rgba8{}, true);
}

void DrawList::FillRect(const Rect& rect, Color color) {
  const Vec2 pts[4] = {
      {rect.x, rect.y}, {rect.x + rect.w, rect.y}, {rect.x + rect.w, rect.y + rect.h}, {rect.x, rect.y + rect.h}};
  FillConvex(pts, color);
}

void DrawList::FillRect(const Rect& rect, const LinearGradient& gradient) {
  const Vec2 pts[4] = {
      {rect.x, rect.y}, {rect.x + rect.w, rect.y}, {rect.x + rect.w, rect.y + rect.h}, {rect.x, rect.y + rect.h}};
  FillConvex(pts, gradient);
}

namespace {
// The rectangle's corners in pixels.
std::array<Vec2, 4> Corners(const Affine2& t, const Rect& r) {
  return {t.Apply({r.x, r.y}), t.Apply({r.x + r.w, r.y}), t.Apply({r.x + r.w, r.y + r.h}), t.Apply({r.x, r.y + r.h})};
}
// The corner radius a rectangle can take, and the chords per corner it is drawn with.
int RoundedCorner(const Rect& rect, float& radius, float scale) {
  radius = std::clamp(radius, 0.0f, std::min(std::fabs(rect.w), std::fabs(rect.h)) * 0.5f);
  const float pixels = radius * scale;
  if (!(pixels >= 0.5f)) return 0;
  return std::max(1, (CircleSegments(pixels) + 3) / 4);
}
}  // namespace

void DrawList::FillRoundedRect(const Rect& rect, float radius, Color color) {
  if (culling_ && Culled(Corners(transform(), rect), 0.0f)) return;
  const int segments = RoundedCorner(rect, radius, MaxScale(transform()));
  shape_.clear();
  AppendRoundedRect(shape_, rect, radius, segments);
  FillConvex(shape_, color);
}

void DrawList::FillRoundedRect(const Rect& rect, float radius, const LinearGradient& gradient) {
  if (culling_ && Culled(Corners(transform(), rect), 0.0f)) return;
  const int segments = RoundedCorner(rect, radius, MaxScale(transform()));
  shape_.clear();
  AppendRoundedRect(shape_, rect, radius, segments);
  FillConvex(shape_, gradient);
}

void DrawList::FillCircle(Vec2 center, float radius, Color color) { FillEllipse(center, {radius, radius}, color); }

void DrawList::FillEllipse(Vec2 center, Vec2 radii, Color color) {
  Vec2 r{std::fabs(radii.x), std::fabs(radii.y)};
  if (!(r.x > 0.0f) || !(r.y > 0.0f)) return;
  const float pixels = std::sqrt(r.x * r.y) * transform().UniformScale();
  if (!(pixels > 0.0f)) return;
  if (pixels < 0.5f) {
    // Smaller than a pixel: a half-pixel disc, as faint as the area it stands for.
    color.a *= (pixels / 0.5f) * (pixels / 0.5f);
    r = r * (0.5f / pixels);
  }
  const float reach = std::max(r.x, r.y) * MaxScale(transform());
  if (CulledDisc(center, reach)) return;
  shape_.clear();
  AppendArc(shape_, center, r, 0.0f, kTwoPi, CircleSegments(reach), false);
  FillConvex(shape_, color);
}

void DrawList::FillPie(Vec2 center, float radius, float startDegrees, float endDegrees, Color color) {
  const float sweepDegrees = endDegrees - startDegrees;
  if (IsFullTurn(sweepDegrees)) {
    FillCircle(center, radius, color);
    return;
  }
  radius = std::fabs(radius);
  if (sweepDegrees == 0.0f || !(radius > 0.0f) || !std::isfinite(sweepDegrees)) return;
  const Rgba8 c = Modulate(color);
  if (c.a == 0 || CulledDisc(center, radius * MaxScale(transform()))) return;
  const float sweep = sweepDegrees * kRadians;
  shape_.clear();
  shape_.push_back(center);
  AppendArc(shape_, center, {radius, radius}, startDegrees * kRadians, sweep,
            ArcSegments(radius * MaxScale(transform()), sweep), true);
  // A fan around the centre covers the slice whatever its angle.
  TransformPoints(shape_, ring_, true);
  FillRingConvex(c, false);
}

void DrawList::FillBand(uint32_t count, Rgba8 color) {
  const Affine2& t = transform();
  ring_.resize(shape_.size());
  for (size_t i = 0; i < shape_.size(); ++i) ring_[i] = t.Apply(shape_[i]);
  if (Culled(std::span<const Vec2>(ring_).first(count), 0.0f)) return;
  const float area2 = SignedArea2(std::span<const Vec2>(ring_).first(count));
  if (area2 == 0.0f || !std::isfinite(area2)) return;
  const float side = area2 > 0.0f ? 1.0f : -1.0f;
  loops_.clear();
  loops_.push_back({0, count, side});
  loops_.push_back({count, 2 * count, -side});
  triangles_.clear();
  for (uint32_t j = 0; j < count; ++j) {
    const uint32_t k = j + 1 < count ? j + 1 : 0;
    AddQuad(j, k, count + k, count + j);
  }
  EmitRing(color, false);
}

void DrawList::FillRingSector(Vec2 center, float innerRadius, float outerRadius, float startDegrees, float endDegrees,
                              Color color) {
  innerRadius = std::fabs(innerRadius);
  outerRadius = std::fabs(outerRadius);
  if (outerRadius < innerRadius) std::swap(innerRadius, outerRadius);
  if (!(innerRadius > 0.0f)) {
    FillPie(center, outerRadius, startDegrees, endDegrees, color);
    return;
  }
  const float sweepDegrees = endDegrees - startDegrees;
  if (sweepDegrees == 0.0f || outerRadius == innerRadius || !std::isfinite(sweepDegrees)) return;
  const Rgba8 c = Modulate(color);
  if (c.a == 0) return;
  const float scale = MaxScale(transform());
  if (CulledDisc(center, outerRadius * scale)) return;
  shape_.clear();
  if (IsFullTurn(sweepDegrees)) {
    const int segments = CircleSegments(outerRadius * scale);
    AppendArc(shape_, center, {outerRadius, outerRadius}, 0.0f, kTwoPi, segments, false);
    AppendArc(shape_, center, {innerRadius, innerRadius}, 0.0f, kTwoPi, segments, false);
    FillBand(static_cast<uint32_t>(segments), c);
    return;
  }
  const float start = startDegrees * kRadians;
  const float sweep = sweepDegrees * kRadians;
  const int segments = ArcSegments(outerRadius * scale, sweep);
  AppendArc(shape_, center, {outerRadius, outerRadius}, start, sweep, segments, true);
  AppendArc(shape_, center, {innerRadius, innerRadius}, start + sweep, -sweep, segments, true);
  const Affine2& t = transform();
  ring_.resize(shape_.size());
  for (size_t i = 0; i < shape_.size(); ++i) ring_[i] = t.Apply(shape_[i]);
  const float area2 = SignedArea2(ring_);
  if (area2 == 0.0f || !std::isfinite(area2)) return;
  const auto m = static_cast<uint32_t>(segments);
  loops_.assign(1, Loop{0, 2 * m + 2, area2 > 0.0f ? 1.0f : -1.0f});
  triangles_.clear();
  for (uint32_t j = 0; j < m; ++j) {
    const uint32_t outerA = j;
    const uint32_t outerB = j + 1;
    const uint32_t innerA = 2 * m + 1 - j;
    const uint32_t innerB = 2 * m - j;
    AddQuad(outerA, outerB, innerB, innerA);
  }
  EmitRing(c, false);
}

// ---- Strokes -----------------------------------------------------------------------------------

void DrawList::StrokePolyline(std::span<const Vec2> points, float width, Color color, bool closed) {
  float fade = 1.0f;
  const float half = StrokeHalfWidth(width, fade);
  color.a *= fade;
  const Rgba8 c = Modulate(color);
  if (c.a == 0) return;
  TransformPoints(points, pixels_, closed);
  if (Culled(pixels_, half)) return;
  StrokePixels(closed, half, c);
}

void DrawList::StrokePixels(bool closed, float h, Rgba8 color) {
  const std::vector<Vec2>& p = pixels_;
  const auto n = static_cast<uint32_t>(p.size());
  if (n == 0) return;
  if (closed && n < 3) closed = false;
  if (n == 1) {  // a line of no length: its round caps make a dot
    ring_.clear();
    AppendArc(ring_, p[0], {h, h}, 0.0f, kTwoPi, CircleSegments(h), false);
    FillRingConvex(color, false);
    return;
  }
  const uint32_t m = closed ? n : n - 1;  // segments
  // The segments before and after vertex i (closed: around the loop), and the next vertex.
  auto segIn = [m](uint32_t i) { return i == 0 ? m - 1 : i - 1; };
  auto segOut = [m](uint32_t i) { return i < m ? i : m - 1; };
  auto nextVertex = [n](uint32_t i) { return i + 1 < n ? i + 1 : 0; };

  // Segment directions (in normals_) and lengths (in pixelsT_).
  normals_.resize(m);
  pixelsT_.resize(m);
  for (uint32_t k = 0; k < m; ++k) {
    const Vec2 d = p[k + 1 < n ? k + 1 : 0] - p[k];
    const float len = Length(d);
    normals_[k] = len > 0.0f ? d * (1.0f / len) : Vec2{1.0f, 0.0f};
    pixelsT_[k] = len;
  }

  // How each vertex joins its segments: the outer side turns round, the inner side meets at one
  // miter point when both segments are long enough to hold it.
  joins_.resize(n);
  for (uint32_t i = 0; i < n; ++i) {
    StrokeJoin& j = joins_[i];
    j = StrokeJoin{0.0f, 0.0f, 0.0f, false, false, 0, 0, 0, 0, 0};
    if (!closed && (i == 0 || i == n - 1)) continue;
    j.join = true;
    const Vec2 dIn = normals_[segIn(i)];
    const Vec2 dOut = normals_[segOut(i)];
    j.theta = std::acos(std::clamp(Dot(dIn, dOut), -1.0f, 1.0f));
    if (j.theta < 1e-3f) continue;  // straight on
    j.inner = Dot(dOut, Perp(dIn)) > 0.0f ? 1.0f : -1.0f;
    j.extent = j.theta < kPi - 1e-3f ? h * std::tan(j.theta * 0.5f) : 1e30f;
  }
  for (uint32_t i = 0; i < n; ++i) {
    StrokeJoin& j = joins_[i];
    if (!j.join || j.inner == 0.0f) continue;
    const StrokeJoin& before = joins_[i == 0 ? n - 1 : i - 1];
    const StrokeJoin& after = joins_[nextVertex(i)];
    const float usedBefore = before.join && before.inner == j.inner ? before.extent : 0.0f;
    const float usedAfter = after.join && after.inner == j.inner ? after.extent : 0.0f;
    j.innerMiter = j.extent + usedBefore <= pixelsT_[segIn(i)] && j.extent + usedAfter <= pixelsT_[segOut(i)];
  }

  // The left chain goes into ring_, the right chain into chain_, both in vertex order.
  ring_.clear();
  chain_.clear();
  for (uint32_t i = 0; i < n; ++i) {
    StrokeJoin& j = joins_[i];
    const Vec2 pt = p[i];
    if (!j.join || j.inner == 0.0f) {
      Vec2 nrm;
      if (!j.join) {
        nrm = Perp(normals_[i == 0 ? 0 : m - 1]);
      } else {
        nrm = Perp(normals_[segIn(i)]) + Perp(normals_[segOut(i)]);
        nrm = nrm * (1.0f / Length(nrm));
      }
      j.lIn = j.lOut = static_cast<uint32_t>(ring_.size());
      j.rIn = j.rOut = static_cast<uint32_t>(chain_.size());
      ring_.push_back(pt + nrm * h);
      chain_.push_back(pt - nrm * h);
      continue;
    }
    const Vec2 nIn = Perp(normals_[segIn(i)]);
    const Vec2 nOut = Perp(normals_[segOut(i)]);
    const float outerSide = -j.inner;
    std::vector<Vec2>& outer = outerSide > 0.0f ? ring_ : chain_;
    std::vector<Vec2>& inner = outerSide > 0.0f ? chain_ : ring_;
    const auto outerIn = static_cast<uint32_t>(outer.size());
    const int segments = ArcSegments(h, j.theta);
    const Vec2 sum = nIn + nOut;
    if (segments <= 1) {
      outer.push_back(pt + sum * (outerSide * 2.0f * h / LengthSq(sum)));
    } else {
      const float step = outerSide * j.theta / static_cast<float>(segments);
      const float cs = std::cos(step);
      const float sn = std::sin(step);
      Vec2 v = nIn * outerSide;
      for (int k = 0; k <= segments; ++k) {
        outer.push_back(pt + v * h);
        v = Rotate(v, cs, sn);
      }
      outer.back() = pt + nOut * (outerSide * h);
    }
    const auto outerOut = static_cast<uint32_t>(outer.size() - 1);
    const auto innerIn = static_cast<uint32_t>(inner.size());
    if (j.innerMiter) {
      inner.push_back(pt + sum * (j.inner * 2.0f * h / LengthSq(sum)));
      j.pivot = innerIn;
    } else {
      inner.push_back(pt + nIn * (j.inner * h));
      inner.push_back(pt);
      inner.push_back(pt + nOut * (j.inner * h));
      j.pivot = innerIn + 1;
    }
    const auto innerOut = static_cast<uint32_t>(inner.size() - 1);
    if (outerSide > 0.0f) {
      j.lIn = outerIn;
      j.lOut = outerOut;
      j.rIn = innerIn;
      j.rOut = innerOut;
    } else {
      j.rIn = outerIn;
      j.rOut = outerOut;
      j.lIn = innerIn;
      j.lOut = innerOut;
    }
  }

  // Long slanted segments are cut into pieces, with matching points on both chains.
  auto segmentPieces = [&](uint32_t k, float limit) {
    const StrokeJoin& a = joins_[k];
    const StrokeJoin& b = joins_[nextVertex(k)];
    return std::max(Pieces(ring_[b.lIn] - ring_[a.lOut], limit), Pieces(chain_[b.rIn] - chain_[a.rOut], limit));
  };
  const float limit = PieceSpan(ring_.size() + chain_.size(), [&](float span) {
    size_t added = 0;
    for (uint32_t k = 0; k < m; ++k) added += 2 * (segmentPieces(k, span) - 1);
    return added;
  });
  segments_.resize(m);
  for (uint32_t k = 0; k < m; ++k) segments_[k] = {limit > 0.0f ? segmentPieces(k, limit) : 1, 0, 0};
  if (limit > 0.0f) {
    for (const bool left : {true, false}) {
      std::vector<Vec2>& points = left ? ring_ : chain_;
      split_.clear();
      for (uint32_t i = 0; i < n; ++i) {
        StrokeJoin& j = joins_[i];
        uint32_t& in = left ? j.lIn : j.rIn;
        uint32_t& out = left ? j.lOut : j.rOut;
        const uint32_t oldOut = out;
        const auto at = static_cast<uint32_t>(split_.size());
        split_.insert(split_.end(), points.begin() + in, points.begin() + oldOut + 1);
        if (j.join && j.inner == (left ? 1.0f : -1.0f)) j.pivot = j.pivot - in + at;
        out = oldOut - in + at;
        in = at;
        if (i >= m || segments_[i].pieces == 1) continue;
        // Vertex 0 comes first on both chains, so its start is where it was.
        const StrokeJoin& next = joins_[nextVertex(i)];
        const Vec2 from = points[oldOut];
        const Vec2 to = points[left ? next.lIn : next.rIn];
        StrokeSegment& s = segments_[i];
        (left ? s.firstLeft : s.firstRight) = static_cast<uint32_t>(split_.size());
        for (uint32_t q = 1; q < s.pieces; ++q) {
          split_.push_back(Lerp(from, to, static_cast<float>(q) / static_cast<float>(s.pieces)));
        }
      }
      points.swap(split_);
    }
  }

  // One boundary: left chain, end cap, right chain backwards, start cap. Closed: two loops.
  const auto leftCount = static_cast<uint32_t>(ring_.size());
  const auto rightCount = static_cast<uint32_t>(chain_.size());
  const int capSegments = ArcSegments(h, kPi);
  uint32_t endCap = 0;
  uint32_t rightBase = leftCount;
  uint32_t startCap = 0;
  if (!closed) {
    endCap = leftCount;
    const Vec2 nEnd = Perp(normals_[m - 1]);
    for (int k = 1; k < capSegments; ++k) {
      const float a = kPi * static_cast<float>(k) / static_cast<float>(capSegments);
      ring_.push_back(p[n - 1] + Rotate(nEnd, std::cos(a), std::sin(a)) * h);
    }
    rightBase = static_cast<uint32_t>(ring_.size());
    for (uint32_t k = rightCount; k-- > 0;) ring_.push_back(chain_[k]);
    startCap = static_cast<uint32_t>(ring_.size());
    const Vec2 nStart = Perp(normals_[0]) * -1.0f;
    for (int k = 1; k < capSegments; ++k) {
      const float a = kPi * static_cast<float>(k) / static_cast<float>(capSegments);
      ring_.push_back(p[0] + Rotate(nStart, std::cos(a), std::sin(a)) * h);
    }
  } else {
    ring_.insert(ring_.end(), chain_.begin(), chain_.end());
  }
  auto right = [&](uint32_t pos) { return closed ? rightBase + pos : rightBase + (rightCount - 1 - pos); };
  const auto total = static_cast<uint32_t>(ring_.size());

  triangles_.clear();
  auto tri = [&](uint32_t a, uint32_t b, uint32_t c) {
    triangles_.push_back(a);
    triangles_.push_back(b);
    triangles_.push_back(c);
  };
  for (uint32_t k = 0; k < m; ++k) {
    const StrokeJoin& a = joins_[k];
    const StrokeJoin& b = joins_[nextVertex(k)];
    const StrokeSegment& s = segments_[k];
    uint32_t l0 = a.lOut;
    uint32_t r0 = a.rOut;
    for (uint32_t q = 1; q <= s.pieces; ++q) {
      const uint32_t l1 = q < s.pieces ? s.firstLeft + q - 1 : b.lIn;
      const uint32_t r1 = q < s.pieces ? s.firstRight + q - 1 : b.rIn;
      AddQuad(l0, l1, right(r1), right(r0));
      l0 = l1;
      r0 = r1;
    }
  }
  for (uint32_t i = 0; i < n; ++i) {
    const StrokeJoin& j = joins_[i];
    if (!j.join || j.inner == 0.0f) continue;
    const bool outerLeft = j.inner < 0.0f;
    auto outerIndex = [&](uint32_t pos) { return outerLeft ? pos : right(pos); };
    auto innerIndex = [&](uint32_t pos) { return outerLeft ? right(pos) : pos; };
    const uint32_t outerIn = outerLeft ? j.lIn : j.rIn;
    const uint32_t outerOut = outerLeft ? j.lOut : j.rOut;
    const uint32_t pivot = innerIndex(j.pivot);
    for (uint32_t q = outerIn; q < outerOut; ++q) tri(pivot, outerIndex(q), outerIndex(q + 1));
    if (!j.innerMiter) {
      tri(pivot, outerIndex(outerIn), innerIndex(outerLeft ? j.rIn : j.lIn));
      tri(pivot, innerIndex(outerLeft ? j.rOut : j.lOut), outerIndex(outerOut));
    }
  }
  if (!closed) {
    const uint32_t leftEnd = joins_[n - 1].lOut;
    for (uint32_t q = endCap; q < rightBase; ++q) tri(leftEnd, q, q + 1);
    const uint32_t rightStart = right(joins_[0].rIn);
    for (uint32_t q = startCap + 1; q < total; ++q) tri(rightStart, q - 1, q);
    if (startCap < total) tri(rightStart, total - 1, 0);
    loops_.assign(1, Loop{0, total, 1.0f});
  } else {
    loops_.clear();
    loops_.push_back({0, leftCount, 1.0f});
    loops_.push_back({leftCount, total, -1.0f});
  }
  EmitRing(color, false);
}

void DrawList::StrokeCircle(Vec2 center, float radius, float width, Color color) {
  float fade = 1.0f;
  const float half = StrokeHalfWidth(width, fade);
  const float scale = transform().UniformScale();
  color.a *= fade;
  const Rgba8 c = Modulate(color);
  if (c.a == 0 || !(scale > 0.0f)) return;
  radius = std::fabs(radius);
  const float h = half / scale;
  const float outer = radius + h;
  const float inner = radius - h;
  if (!(inner > 0.0f)) {
    FillCircle(center, outer, color);
    return;
  }
  const float reach = outer * MaxScale(transform());
  if (CulledDisc(center, reach)) return;
  const int segments = CircleSegments(reach);
  shape_.clear();
  AppendArc(shape_, center, {outer, outer}, 0.0f, kTwoPi, segments, false);
  AppendArc(shape_, center, {inner, inner}, 0.0f, kTwoPi, segments, false);
  FillBand(static_cast<uint32_t>(segments), c);
}

void DrawList::StrokeArc(Vec2 center, float radius, float startDegrees, float endDegrees, float width, Color color) {
  const float sweepDegrees = endDegrees - startDegrees;
  if (IsFullTurn(sweepDegrees)) {
    StrokeCircle(center, radius, width, color);
    return;
  }
  if (sweepDegrees == 0.0f || !std::isfinite(sweepDegrees)) return;
  const float sweep = sweepDegrees * kRadians;
  const float pixels = (std::fabs(radius) + std::fabs(width) * 0.5f) * MaxScale(transform());
  shape_.clear();
  AppendArc(shape_, center, {radius, radius}, startDegrees * kRadians, sweep, ArcSegments(pixels, sweep), true);
  StrokePolyline(shape_, width, color, false);
}

void DrawList::StrokeRect(const Rect& rect, float width, Color color) { StrokeRoundedRect(rect, 0.0f, width, color); }

void DrawList::StrokeRoundedRect(const Rect& rect, float radius, float width, Color color) {
  float fade = 1.0f;
  const float half = StrokeHalfWidth(width, fade);
  const float scale = transform().UniformScale();
  color.a *= fade;
  const Rgba8 c = Modulate(color);
  if (c.a == 0 || !(scale > 0.0f)) return;
  const float h = half / scale;
  radius = std::clamp(radius, 0.0f, std::min(std::fabs(rect.w), std::fabs(rect.h)) * 0.5f);
  const Rect outer{rect.x - h, rect.y - h, rect.w + 2.0f * h, rect.h + 2.0f * h};
  const Rect inner{rect.x + h, rect.y + h, rect.w - 2.0f * h, rect.h - 2.0f * h};
  const float outerRadius = radius > 0.0f ? radius + h : 0.0f;
  if (culling_ && Culled(Corners(transform(), outer), 0.0f)) return;
  if (!(inner.w > 0.0f) || !(inner.h > 0.0f)) {
    FillRoundedRect(outer, outerRadius, color);
    return;
  }
  const float innerRadius = std::max(radius - h, 0.0f);
  const float pixels = outerRadius * MaxScale(transform());
  const int segments = pixels >= 0.5f ? std::max(1, (CircleSegments(pixels) + 3) / 4) : 0;
  shape_.clear();
  AppendRoundedRect(shape_, outer, outerRadius, segments);
  AppendRoundedRect(shape_, inner, innerRadius, segments);
  FillBand(static_cast<uint32_t>(shape_.size() / 2), c);
}

// ---- Text --------------------------------------------------------------------------------------

void DrawList::Text(Vec2 position, std::string_view text, const TextStyle& style) {
  if (text.empty() || style.visibleCharacters == 0) return;
  const Rgba8 c = Modulate(style.color);
  const float pixelSize = style.size * transform().UniformScale();
  if (c.a == 0 || !(pixelSize > 0.0f) || !std::isfinite(pixelSize)) return;
  const Vec2 at = transform().Apply(position);
  if (!Finite(at)) return;
  if (textRunCount_ == textRuns_.size()) textRuns_.emplace_back();
  TextRun& run = textRuns_[textRunCount_];
  run.text.assign(text);  // reuses the run's buffer from earlier frames
  run.position = at;
  run.pixelSize = pixelSize;
  run.color = c;
  run.align = style.align;
  run.valign = style.valign;
  run.bold = style.bold;
  run.visibleCharacters = style.visibleCharacters;
  commands_.push_back({DrawCommand::Kind::Text, 0, 0, static_cast<uint32_t>(textRunCount_)});
  ++textRunCount_;
}

// ---- Triangulation -----------------------------------------------------------------------------

void TriangulatePolygon(std::span<const Vec2> polygon, std::vector<uint32_t>& triangles, std::vector<uint32_t>& work) {
  const size_t n = polygon.size();
  if (n < 3) return;
  const float side = SignedArea2(polygon) >= 0.0f ? 1.0f : -1.0f;
  work.resize(n);
  for (size_t i = 0; i < n; ++i) work[i] = static_cast<uint32_t>(i);
  auto inside = [side](Vec2 a, Vec2 b, Vec2 c, Vec2 q) {
    return side * Cross(b - a, q - a) >= 0.0f && side * Cross(c - b, q - b) >= 0.0f &&
           side * Cross(a - c, q - c) >= 0.0f;
  };
  size_t cursor = 0;
  size_t misses = 0;
  while (work.size() > 3) {
    const size_t m = work.size();
    cursor %= m;
    const size_t i0 = (cursor + m - 1) % m;
    const size_t i2 = (cursor + 1) % m;
    const Vec2 a = polygon[work[i0]];
    const Vec2 b = polygon[work[cursor]];
    const Vec2 c = polygon[work[i2]];
    const Vec2 e1 = b - a;
    const Vec2 e2 = c - b;
    const float cr = side * Cross(e1, e2);
    bool clip = false;
    bool emit = true;
    if (cr * cr <= 1e-12f * LengthSq(e1) * LengthSq(e2)) {
      clip = true;  // no area: drop the point
      emit = false;
    } else if (cr > 0.0f) {
      clip = true;
      for (size_t k = 0; k < m && clip; ++k) {
        if (k == i0 || k == cursor || k == i2) continue;
        const Vec2 q = polygon[work[k]];
        if (q == a || q == b || q == c) continue;
        if (inside(a, b, c, q)) clip = false;
      }
    }
    if (!clip && ++misses >= m) {
      clip = true;  // no ear anywhere: not a simple polygon; cut on rather than loop
    }
    if (clip) {
      if (emit) {
        triangles.push_back(work[i0]);
        triangles.push_back(work[cursor]);
        triangles.push_back(work[i2]);
      }
      work.erase(work.begin() + static_cast<std::ptrdiff_t>(cursor));
      misses = 0;
    } else {
      ++cursor;
    }
  }
  triangles.push_back(work[0]);
  triangles.push_back(work[1]);
  triangles.push_back(work[2]);
}

// ---- Drawables ---------------------------------------------------------------------------------

float DrawableParams::Get(std::string_view name, float fallback) const {
  const auto it = floats.find(name);
  return it != floats.end() ? it->second : fallback;
}

void DrawableRegistry::Register(std::string name, DrawableFunction draw) {
  drawables_[std::move(name)] = std::move(draw);
}

bool DrawableRegistry::Has(std::string_view name) const { return drawables_.find(name) != drawables_.end(); }

void DrawableRegistry::Draw(std::string_view name, DrawList& list, const DrawableParams& params) const {
  const auto it = drawables_.find(name);
  if (it != drawables_.end() && it->second) {
    it->second(list, params);
    return;
  }
  list.FillRect({-0.5f, -0.5f, 1.0f, 1.0f}, Color{1.0f, 0.0f, 1.0f, 1.0f});
}

std::vector<std::string> DrawableRegistry::Names() const {
  std::vector<std::string> names;
  names.reserve(drawables_.size());
  for (const auto& [name, draw] : drawables_) names.push_back(name);
  return names;
}

}  // namespace qm
