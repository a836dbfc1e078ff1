#pragma once

// Immediate-mode vector drawing into a list of triangles and text runs.
//
// Everything the game shows is built here as triangle geometry in window pixels (x right,
// y down): shapes are given in the current space, transformed to pixels by the current
// transform, and antialiased with a one-pixel fringe of extra vertices whose alpha fades to
// zero. The platform backend only submits the result (vertices, indices and text runs, in
// command order). No platform code here, so drawing is testable without a window.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/runtime/math.h"

namespace qm {

struct Rgba8 {
  uint8_t r = 255;
  uint8_t g = 255;
  uint8_t b = 255;
  uint8_t a = 255;
  friend constexpr bool operator==(Rgba8, Rgba8) = default;
};
Rgba8 ToRgba8(Color color);  // clamped to [0, 1], rounded

// Same layout as the backend's vertex (position, colour, texture coordinate).
struct DrawVertex {
  float x = 0.0f;
  float y = 0.0f;
  Rgba8 color;
  float u = 0.0f;
  float v = 0.0f;
};

// A 2D affine transform: p' = (a*x + c*y + tx, b*x + d*y + ty).
struct Affine2 {
  float a = 1.0f, b = 0.0f, c = 0.0f, d = 1.0f, tx = 0.0f, ty = 0.0f;
  static Affine2 Translation(Vec2 t) { return {1, 0, 0, 1, t.x, t.y}; }
  static Affine2 Scale(Vec2 s) { return {s.x, 0, 0, s.y, 0, 0}; }
  static Affine2 Rotation(float degrees);
  // translate * rotate * scale, as a scene object's transform.
  static Affine2 TRS(Vec2 translation, float degrees, Vec2 scale);
  Vec2 Apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
  Vec2 ApplyVector(Vec2 v) const { return {a * v.x + c * v.y, b * v.x + d * v.y}; }
  Affine2 Inverse() const;
  // Geometric mean of the axis scales: how many pixels one unit of this space is.
  float UniformScale() const;
  // (this * o).Apply(p) == this->Apply(o.Apply(p))
  friend Affine2 operator*(const Affine2& l, const Affine2& r);
};

struct Rect {
  float x = 0.0f, y = 0.0f, w = 0.0f, h = 0.0f;
  Vec2 min() const { return {x, y}; }
  Vec2 max() const { return {x + w, y + h}; }
  Vec2 center() const { return {x + w * 0.5f, y + h * 0.5f}; }
  bool Contains(Vec2 p) const { return p.x >= x && p.y >= y && p.x < x + w && p.y < y + h; }
  friend constexpr bool operator==(Rect, Rect) = default;
};

// A colour ramp along a line: `from` at `start`, `to` at `end` (points in the shape's space),
// constant beyond either end.
struct LinearGradient {
  // Constructors (not an aggregate) keep a colour's brace list, FillRect(r, {1, 0, 0, 1}),
  // from also reading as a gradient.
  LinearGradient() = default;
  LinearGradient(Vec2 start_, Vec2 end_, Color from_, Color to_) : start(start_), end(end_), from(from_), to(to_) {}
  Vec2 start;
  Vec2 end;
  Color from;
  Color to;
  Color At(Vec2 p) const;
};

enum class TextAlign { Left, Center, Right };
enum class TextVAlign { Top, Middle, Baseline, Bottom };

struct TextStyle {
  float size = 24.0f;  // em size in the current space's units
  Color color;
  TextAlign align = TextAlign::Left;
  TextVAlign valign = TextVAlign::Top;
  bool bold = false;
  int32_t visibleCharacters = -1;  // characters (code points) shown; -1: all
};

// Text measurement, answered by the platform's font backend (a fixed-advance stand-in in tests).
class ITextMeasure {
 public:
  virtual ~ITextMeasure() = default;
  // Width and height in pixels of `text` (one line) at `pixelSize`.
  virtual Vec2 Measure(std::string_view text, float pixelSize, bool bold) const = 0;
};

// One text run, already in pixels. The pixel size is the style's size times the transform's
// uniform scale; rotation is not applied to text.
struct TextRun {
  std::string text;
  Vec2 position;  // the anchor the alignment refers to, in pixels
  float pixelSize = 0.0f;
  Rgba8 color;
  TextAlign align = TextAlign::Left;
  TextVAlign valign = TextVAlign::Top;
  bool bold = false;
  int32_t visibleCharacters = -1;
};

// What the backend submits, in order: a range of the index buffer as triangles, or a text run.
struct DrawCommand {
  enum class Kind { Triangles, Text } kind = Kind::Triangles;
  uint32_t firstIndex = 0;
  uint32_t indexCount = 0;
  uint32_t textRun = 0;  // index into textRuns() for Kind::Text
};

class DrawList {
 public:
  void Clear();  // keeps its buffers' capacity

  // The current transform from shape space to pixels and the alpha every colour is multiplied
  // by. Push multiplies onto the current one; Pop restores the previous one.
  const Affine2& transform() const;
  void SetTransform(const Affine2& transform);
  void PushTransform(const Affine2& local);
  void PopTransform();
  float alpha() const;
  void PushAlpha(float alpha);
  void PopAlpha();

  // Shapes wholly outside this rectangle of pixels are left out (nothing is cut: a shape that
  // reaches into it is drawn whole), so a zoomed-in view does not build what it cannot show.
  // It stays until changed; Clear() keeps it.
  void SetCullRect(const Rect& pixels);
  void DisableCulling();

  // Filled shapes. Polygons are simple (not self-intersecting), either winding; convex ones
  // take the fast path.
  void FillConvex(std::span<const Vec2> points, Color color);
  void FillPolygon(std::span<const Vec2> points, Color color);
  void FillConvex(std::span<const Vec2> points, const LinearGradient& gradient);
  void FillRect(const Rect& rect, Color color);
  void FillRect(const Rect& rect, const LinearGradient& gradient);
  void FillRoundedRect(const Rect& rect, float radius, Color color);
  void FillRoundedRect(const Rect& rect, float radius, const LinearGradient& gradient);
  void FillCircle(Vec2 center, float radius, Color color);
  void FillEllipse(Vec2 center, Vec2 radii, Color color);
  // A pie slice; angles in degrees, counter-clockwise in shape space from +x.
  void FillPie(Vec2 center, float radius, float startDegrees, float endDegrees, Color color);
  // A band between two radii over an angle range (gauges and rings).
  void FillRingSector(Vec2 center, float innerRadius, float outerRadius, float startDegrees, float endDegrees,
                      Color color);

  // Strokes, centred on the outline, `width` in shape-space units. Polylines have round joins
  // and round caps (closed ones have no caps).
  void StrokePolyline(std::span<const Vec2> points, float width, Color color, bool closed = false);
  void StrokeCircle(Vec2 center, float radius, float width, Color color);
  void StrokeArc(Vec2 center, float radius, float startDegrees, float endDegrees, float width, Color color);
  void StrokeRect(const Rect& rect, float width, Color color);
  void StrokeRoundedRect(const Rect& rect, float radius, float width, Color color);

  // Text at `position` in shape space.
  void Text(Vec2 position, std::string_view text, const TextStyle& style);

  std::span<const DrawVertex> vertices() const { return vertices_; }
  std::span<const uint32_t> indices() const { return indices_; }
  std::span<const DrawCommand> commands() const { return commands_; }
  std::span<const TextRun> textRuns() const { return {textRuns_.data(), textRunCount_}; }

 private:
  // A closed boundary loop of ring_ [begin, end); the outside lies at side * (d.y, -d.x) of
  // each edge direction d (side +1 or -1).
  struct Loop {
    uint32_t begin;
    uint32_t end;
    float side;
  };
  // Per vertex of a stroked polyline: how its join is built and where its points landed.
  struct StrokeJoin {
    float theta;                    // turning angle, radians
    float extent;                   // how far the inner miter reaches along the adjacent segments
    float inner;                    // side of the inner miter: +1 left chain, -1 right chain, 0 none
    bool join;                      // false for caps
    bool innerMiter;                // the inner side is one miter point (else: both offsets and the pivot)
    uint32_t lIn, lOut, rIn, rOut;  // chain positions where the vertex starts and ends
    uint32_t pivot;                 // chain position of the pivot or inner miter (on the inner chain)
  };
  // A long stroke segment cut into pieces: where its extra points landed on each chain.
  struct StrokeSegment {
    uint32_t pieces;
    uint32_t firstLeft;
    uint32_t firstRight;
  };
  // A point to add on the ring edge from ring_[edge] to the next point, at `s` along it.
  struct EdgeCut {
    uint32_t edge;
    float s;
  };

  // Geometry helpers used by the shape functions (draw.cpp).
  uint32_t AddVertex(Vec2 pixel, Rgba8 color);
  void AddTriangle(uint32_t a, uint32_t b, uint32_t c);
  void EnsureTriangleCommand();
  Rgba8 Modulate(Color color) const;
  // Transforms shape-space points to pixels into `out`, dropping repeated and non-finite ones.
  void TransformPoints(std::span<const Vec2> points, std::vector<Vec2>& out, bool closed) const;
  // Emits ring_ with loops_ and triangles_ (indices into ring_), adding the fringe. Vertices
  // take `solid`, or with `ramp` the gradient's colour at their own position (ringT_ holds the
  // ramp parameter of each ring point, rampStep_ its change per pixel).
  void EmitRing(Rgba8 solid, bool ramp);
  void FillRingConvex(Rgba8 solid, bool ramp);
  // Whether the convex ring_ is big enough on screen to be triangulated in bands from the top
  // down rather than as a fan (which costs a rasteriser about half the shape per triangle).
  bool WantsBands() const;
  // Adds points along ring_ edges (and their ramp parameters with `ramp`): splits long slanted
  // edges into short pieces, then adds the cuts_ noted by a banding pass.
  void SplitLongEdges(bool ramp);
  void AddCuts(bool ramp);
  // Triangulates the convex polygon ring_[polygon[k]] into triangles_ top down, zigzagging
  // between its two sides; with `findCuts` it also notes in cuts_ where one side needs an extra
  // point to keep the triangles short (then they are to be made again once it has them).
  void TriangulateBands(std::span<const uint32_t> polygon, bool findCuts);
  // Two triangles for the convex quad of ring_ points a, b, c, d (in order around it).
  void AddQuad(uint32_t a, uint32_t b, uint32_t c, uint32_t d);
  // Strokes the pixel polyline in pixels_ with half width `half` (pixels).
  void StrokePixels(bool closed, float half, Rgba8 color);
  // A band between two closed shape-space loops of equal length (outer first, in shape_).
  void FillBand(uint32_t count, Rgba8 color);
  // Pixel width of a shape-space stroke, and the alpha it keeps when thinner than a pixel.
  float StrokeHalfWidth(float width, float& alphaScale) const;
  // Whether points (pixels) grown by `margin`, or a disc, lie wholly outside the cull rect.
  bool Culled(std::span<const Vec2> pixels, float margin) const;
  bool CulledDisc(Vec2 shapeCenter, float pixelRadius) const;

  std::vector<DrawVertex> vertices_;
  std::vector<uint32_t> indices_;
  std::vector<DrawCommand> commands_;
  std::vector<TextRun> textRuns_;  // grows to the busiest frame; textRunCount_ are in use
  size_t textRunCount_ = 0;
  std::vector<Affine2> transforms_{Affine2{}};
  std::vector<float> alphas_{1.0f};
  bool culling_ = false;
  Rect cull_;
  // Scratch buffers reused by the shape builders, so a steady frame allocates nothing.
  std::vector<Vec2> shape_;   // shape-space points being built
  std::vector<Vec2> pixels_;  // transformed points
  std::vector<Vec2> ring_;    // boundary points of the region being emitted
  std::vector<float> ringT_;  // gradient parameter per ring point
  Vec2 rampStep_;
  Color rampFrom_;
  Color rampTo_;
  std::vector<float> pixelsT_;
  std::vector<Loop> loops_;
  std::vector<uint32_t> triangles_;
  std::vector<uint32_t> work_;
  std::vector<Vec2> normals_;
  std::vector<Vec2> chain_;  // the right-hand chain of a stroke
  std::vector<StrokeJoin> joins_;
  std::vector<StrokeSegment> segments_;
  std::vector<EdgeCut> cuts_;
  std::vector<Vec2> split_;  // ring_ or a chain being rebuilt with extra points
  std::vector<float> splitT_;
};

// Ear-clipping triangulation of a simple polygon (either winding): appends index triples into
// `polygon` to `triangles`. `work` is scratch space.
void TriangulatePolygon(std::span<const Vec2> polygon, std::vector<uint32_t>& triangles, std::vector<uint32_t>& work);

// ---- Named procedural drawables ----------------------------------------------------------------

// Parameters a drawable reads, like a material's: a tint, a fill percentage ("_Percent"), a
// flag ("_IsBroke") and any other named floats.
struct DrawableParams {
  Color tint;
  std::map<std::string, float, std::less<>> floats;
  float Get(std::string_view name, float fallback = 0.0f) const;
};

// Draws into the unit box [-0.5, 0.5] x [-0.5, 0.5] of the current space, +y up, so that a
// sprite's size and its object's transform place it.
using DrawableFunction = std::function<void(DrawList&, const DrawableParams&)>;

class DrawableRegistry {
 public:
  void Register(std::string name, DrawableFunction draw);
  bool Has(std::string_view name) const;
  // Draws the named drawable; a missing name draws a magenta box so it is noticed.
  void Draw(std::string_view name, DrawList& list, const DrawableParams& params) const;
  std::vector<std::string> Names() const;

 private:
  std::map<std::string, DrawableFunction, std::less<>> drawables_;
};

}  // namespace qm
