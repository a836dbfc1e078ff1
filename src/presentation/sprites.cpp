// The game's pictures drawn from code: colours, geometry helpers, and every named drawable of the
// sprite library and of the map.
//
// Contents:
//   Colours
//   Geometry
//   Letters
//   Shop shapes
//   Actions
//   Influencers
//   Occupancy gauges
//   Emotions
//   Emitter numbers
//   Platform buttons
//   Map pieces
//   Public            the map pieces' names, the type colours, registering every picture

#include "presentation/sprites.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <initializer_list>
#include <span>
#include <string>
#include <utility>

#include "config/libraries.h"

namespace qm {

using namespace palette;

namespace {

// Draws the game's icons and map pieces as fills and strokes on a DrawList, in a small box around
// the origin with y pointing up and coordinates that stay within about half a unit.
// RegisterSpriteDrawings binds each name to a draw function, capturing the shop type, level or
// letter where one function serves several names. When a picture is drawn, its function reads the
// tint, and for a few pieces a named parameter, from DrawableParams and passes its palette colours
// through Tint. The functions share no mutable state, so later shapes simply cover earlier ones,
// and each PushTransform must be matched by a PopTransform.
constexpr float kPi = 3.14159265358979f;

// ---- Colours -----------------------------------------------------------------------------------

using ink::Fade;
using ink::Mul;
using ink::Shade;
using ink::Tint;

// ---- Geometry ------------------------------------------------------------------------------------

Vec2 Normalized(Vec2 v) {
  const float len = Length(v);
  // A zero-length vector stays zero instead of being divided by zero, so two equal points give no
  // direction rather than NaN.
  return len > 0.0f ? v * (1.0f / len) : Vec2{};
}

// Takes a centre and half extents, while Rect holds the lower-left corner and the full size.
Rect Box(Vec2 center, Vec2 half) { return {center.x - half.x, center.y - half.y, 2.0f * half.x, 2.0f * half.y}; }

// Points along an elliptical arc from a0 to a1 degrees (counter-clockwise from +x), both ends included.
void AppendArc(std::vector<Vec2>& out, Vec2 c, Vec2 radii, float a0, float a1, int segments) {
  // Emits segments + 1 points, and segments must be at least 1 because it is the divisor. When a1
  // is less than a0 the arc runs clockwise: 90 to -90 in 10 segments gives 11 points, 18 degrees
  // apart. Points are appended, so consecutive calls join into one path with a straight edge
  // between the arcs.
  for (int i = 0; i <= segments; ++i) {
    const float t = (a0 + (a1 - a0) * static_cast<float>(i) / static_cast<float>(segments)) * kPi / 180.0f;
    out.push_back({c.x + radii.x * std::cos(t), c.y + radii.y * std::sin(t)});
  }
}

// A convex polygon with its corners rounded by `radius`.
std::vector<Vec2> RoundedPolygon(std::span<const Vec2> corners, float radius) {
  std::vector<Vec2> out;
  const std::size_t n = corners.size();
  // Each corner is replaced by an arc of a circle that touches both of its edges. With half the
  // interior angle known, the centre lies radius / sin(half) along the bisector and the touching
  // points lie radius / tan(half) along the edges. For a right angle and radius 0.1, that is 0.141
  // to the centre and 0.1 along each edge. The radius is not limited here, so the caller must
  // choose one whose touching points fit on the edges.
  for (std::size_t i = 0; i < n; ++i) {
    const Vec2 p = corners[i];
    const Vec2 u = Normalized(corners[(i + n - 1) % n] - p);
    const Vec2 v = Normalized(corners[(i + 1) % n] - p);
    // Rounding can push the dot product of two unit vectors slightly past 1 or -1, where acos
    // would return NaN, hence the clamp.
    const float half = 0.5f * std::acos(std::clamp(Dot(u, v), -1.0f, 1.0f));
    // A corner whose two edges point the same way has no room for a circle, and sin(half) would be
    // zero in the division below, so it adds no points.
    if (half <= 0.0f) continue;
    const Vec2 center = p + Normalized(u + v) * (radius / std::sin(half));
    const Vec2 t1 = p + u * (radius / std::tan(half));
    const Vec2 t2 = p + v * (radius / std::tan(half));
    const float a1 = std::atan2(t1.y - center.y, t1.x - center.x);
    // atan2 jumps from 180 to -180 degrees, so the raw difference may go the long way round. With
    // a1 at 170 and a2 at -170 degrees, a2 becomes 190 and the arc sweeps 20 degrees instead of
    // 340.
    float a2 = std::atan2(t2.y - center.y, t2.x - center.x);
    // The short way round, the corner turning less than half a turn.
    while (a2 - a1 > kPi) a2 -= 2.0f * kPi;
    while (a1 - a2 > kPi) a2 += 2.0f * kPi;
    constexpr int kSteps = 6;
    // Both ends are included, so each rounded corner yields seven points, and the edges between
    // corners come from joining the last point of one arc to the first of the next.
    for (int s = 0; s <= kSteps; ++s) {
      const float a = a1 + (a2 - a1) * static_cast<float>(s) / static_cast<float>(kSteps);
      out.push_back({center.x + radius * std::cos(a), center.y + radius * std::sin(a)});
    }
  }
  return out;
}

void Line(DrawList& l, Vec2 a, Vec2 b, float width, Color color) {
  const Vec2 pts[] = {a, b};
  l.StrokePolyline(pts, width, color);
}

void Polyline(DrawList& l, std::initializer_list<Vec2> points, float width, Color color, bool closed = false) {
  l.StrokePolyline(std::span<const Vec2>(points.begin(), points.size()), width, color, closed);
}

// A filled shape and its outline.
void FillAndOutline(DrawList& l, std::span<const Vec2> points, Color fill, Color line, float width, bool convex) {
  // The caller states whether the outline is convex; shapes with notches, such as the arrows, must
  // pass false to get the general polygon fill.
  if (convex) {
    l.FillConvex(points, fill);
  } else {
    l.FillPolygon(points, fill);
  }
  // A width of zero means no outline, in which case the line colour is ignored. The outline goes
  // on after the fill so that its inner half stays visible.
  if (width > 0.0f) l.StrokePolyline(points, width, line, true);
}

void RoundedBox(DrawList& l, const Rect& rect, float radius, Color fill, Color line, float width) {
  l.FillRoundedRect(rect, radius, fill);
  if (width > 0.0f) l.StrokeRoundedRect(rect, radius, width, line);
}

void Disc(DrawList& l, Vec2 c, float r, Color fill, Color line, float width) {
  l.FillCircle(c, r, fill);
  if (width > 0.0f) l.StrokeCircle(c, r, width, line);
}

// ---- Letters -----------------------------------------------------------------------------------

// Letters as strokes in an em box 0.6 wide and 1 high, centred on the origin.
std::vector<std::vector<Vec2>> LetterStrokes(char letter) {
  // Only the letters drawn by the emitter numbers and the bumper buttons exist: A, B, C, D, L and
  // R. Any other character yields no strokes, so StrokeLetter draws nothing for it.
  std::vector<std::vector<Vec2>> strokes;
  switch (letter) {
    case 'A':
      strokes.push_back({{-0.3f, -0.5f}, {0.0f, 0.5f}, {0.3f, -0.5f}});
      strokes.push_back({{-0.18f, -0.12f}, {0.18f, -0.12f}});
      break;
    case 'B': {
      // One continuous stroke: from the middle of the stem up and round the upper bowl, back along
      // the middle bar to the stem, out again into the lower bowl, and up the stem to where it
      // began. The bar is retraced so that the line never has to be lifted.
      std::vector<Vec2> s = {{-0.28f, 0.0f}, {-0.28f, 0.5f}, {0.04f, 0.5f}};
      AppendArc(s, {0.04f, 0.25f}, {0.25f, 0.25f}, 90.0f, -90.0f, 10);
      s.push_back({-0.28f, 0.0f});
      s.push_back({0.06f, 0.0f});
      AppendArc(s, {0.06f, -0.25f}, {0.25f, 0.25f}, 90.0f, -90.0f, 10);
      s.push_back({-0.28f, -0.5f});
      s.push_back({-0.28f, 0.0f});
      strokes.push_back(std::move(s));
      break;
    }
    case 'C': {
      std::vector<Vec2> s;
      // Going counter-clockwise from 45 to 315 degrees passes through the left side and leaves a
      // 90 degree opening on the right.
      AppendArc(s, {0.02f, 0.0f}, {0.3f, 0.5f}, 45.0f, 315.0f, 20);
      strokes.push_back(std::move(s));
      break;
    }
    case 'D': {
      std::vector<Vec2> s = {{-0.28f, 0.5f}};
      // Two quarter arcs centred at y 0.15 and -0.15, each of radius 0.35, reach exactly 0.5 and
      // -0.5. The first ends at (0.3, 0.15) and the second starts at (0.3, -0.15), which leaves a
      // short straight side between them.
      AppendArc(s, {-0.05f, 0.15f}, {0.35f, 0.35f}, 90.0f, 0.0f, 8);
      AppendArc(s, {-0.05f, -0.15f}, {0.35f, 0.35f}, 0.0f, -90.0f, 8);
      s.push_back({-0.28f, -0.5f});
      s.push_back({-0.28f, 0.5f});
      strokes.push_back(std::move(s));
      break;
    }
    case 'L': strokes.push_back({{-0.24f, 0.5f}, {-0.24f, -0.5f}, {0.26f, -0.5f}}); break;
    case 'R': {
      std::vector<Vec2> s = {{-0.28f, -0.5f}, {-0.28f, 0.5f}, {0.04f, 0.5f}};
      // The bowl ends at 0.23 - 0.27 = -0.04, the height at which the bar returns to the stem and
      // the leg starts, so these values have to change together.
      AppendArc(s, {0.04f, 0.23f}, {0.27f, 0.27f}, 90.0f, -90.0f, 10);
      s.push_back({-0.28f, -0.04f});
      strokes.push_back(std::move(s));
      strokes.push_back({{0.0f, -0.04f}, {0.3f, -0.5f}});
      break;
    }
    default: break;
  }
  return strokes;
}

void StrokeLetter(DrawList& l, char letter, Vec2 center, float height, float width, Color color) {
  // The strokes are a temporary that lives for the whole loop, so the points can be scaled and
  // moved in place. Height scales the letter only; the stroke width is given in picture units, so
  // at height 0.4 the box is 0.24 wide while the line keeps its width.
  for (auto& s : LetterStrokes(letter)) {
    for (Vec2& p : s) p = center + p * height;
    l.StrokePolyline(s, width, color);
  }
}

// ---- Shop shapes -------------------------------------------------------------------------------

// The shape of a shop type within half-extent `h` of the origin (outline centred on the edge).
void ShopShape(DrawList& l, const Tint& t, ShopTypeEnum type, float h, Color baseFill, Color baseLine, float width) {
  // The base colours arrive untinted because HalfSquare has to mix its pale half from the base
  // fill before the tint is applied.
  const Color fill = t(baseFill);
  const Color line = t(baseLine);
  auto bar = [&](Vec2 center, Vec2 half) {
    // The corner radius follows the shorter side, so thin bars keep their flat edges. A
    // HorizontalLine at h 0.42 has a half height of 0.067 and gets a radius of about 0.024.
    RoundedBox(l, Box(center, half), std::min(half.x, half.y) * 0.35f, fill, line, width);
  };
  switch (type) {
    case ShopTypeEnum::HorizontalLine: bar({0.0f, 0.0f}, {h, 0.16f * h}); break;
    case ShopTypeEnum::Rectangle: bar({0.0f, 0.0f}, {h, 0.6f * h}); break;
    case ShopTypeEnum::HalfSquare: {
      // A square whose lower half is solid and upper half pale.
      const float a = 0.82f * h;
      const float r = 0.15f * a;
      // Both halves run counter-clockwise and share the edge at y 0, each rounding only its two
      // outer corners. The dividing line and the full outline are drawn after both fills, so they
      // cover the seam.
      std::vector<Vec2> upper = {{a, 0.0f}};
      AppendArc(upper, {a - r, a - r}, {r, r}, 0.0f, 90.0f, 6);
      AppendArc(upper, {-a + r, a - r}, {r, r}, 90.0f, 180.0f, 6);
      upper.push_back({-a, 0.0f});
      std::vector<Vec2> lower = {{-a, 0.0f}};
      AppendArc(lower, {-a + r, -a + r}, {r, r}, 180.0f, 270.0f, 6);
      AppendArc(lower, {a - r, -a + r}, {r, r}, 270.0f, 360.0f, 6);
      lower.push_back({a, 0.0f});
      // The paper colour takes the alpha of the base fill, so the mix lightens the colour without
      // changing its opacity; otherwise the upper half of a faded shape would be more solid than
      // the lower.
      l.FillConvex(upper, t(Lerp(baseFill, Color{kPaper.r, kPaper.g, kPaper.b, baseFill.a}, 0.6f)));
      l.FillConvex(lower, fill);
      Line(l, {-a, 0.0f}, {a, 0.0f}, width * 0.6f, line);
      l.StrokeRoundedRect(Box({0.0f, 0.0f}, {a, a}), r, width, line);
      break;
    }
    case ShopTypeEnum::Triangle: {
      // With a base of 2h and a height of 1.732h the triangle is equilateral. It is centred by its
      // height, not by its centre of mass.
      const float y = 0.866f * h;
      const Vec2 pts[] = {{-h, -y}, {h, -y}, {0.0f, y}};
      FillAndOutline(l, pts, fill, line, width, true);
      break;
    }
    case ShopTypeEnum::Square:
      RoundedBox(l, Box({0.0f, 0.0f}, {0.8f * h, 0.8f * h}), 0.12f * h, fill, line, width);
      break;
    case ShopTypeEnum::Dot: Disc(l, {0.0f, 0.0f}, 0.55f * h, fill, line, width); break;
    case ShopTypeEnum::VerticalLine2Stack:
      // The bars reach from 0.18h to 0.5h on either side, leaving a gap of 0.36h between them.
      // HorizontalLine2Stack uses the same numbers turned a quarter.
      bar({-0.34f * h, 0.0f}, {0.16f * h, h});
      bar({0.34f * h, 0.0f}, {0.16f * h, h});
      break;
    case ShopTypeEnum::Diamond: {
      const Vec2 pts[] = {{0.0f, h}, {0.86f * h, 0.0f}, {0.0f, -h}, {-0.86f * h, 0.0f}};
      FillAndOutline(l, pts, fill, line, width, true);
      break;
    }
    case ShopTypeEnum::HorizontalLine2Stack:
      bar({0.0f, 0.34f * h}, {h, 0.16f * h});
      bar({0.0f, -0.34f * h}, {h, 0.16f * h});
      break;
    case ShopTypeEnum::None: break;
  }
}

// The types RegisterSpriteDrawings loops over. None is left out because the icon, badge and
// building names of each entry are dereferenced there unchecked. A new type also needs a case in
// ShopShape and in ShopTypeColor.
constexpr std::array<ShopTypeEnum, 9> kShopTypes = {
    ShopTypeEnum::HorizontalLine,     ShopTypeEnum::Rectangle, ShopTypeEnum::HalfSquare,
    ShopTypeEnum::Triangle,           ShopTypeEnum::Square,    ShopTypeEnum::Dot,
    ShopTypeEnum::VerticalLine2Stack, ShopTypeEnum::Diamond,   ShopTypeEnum::HorizontalLine2Stack,
};

void DrawShopIcon(DrawList& l, const DrawableParams& p, ShopTypeEnum type) {
  const Tint t{p.tint};
  const Color fill = ShopTypeColor(type);
  ShopShape(l, t, type, 0.42f, fill, Shade(fill, 0.55f), stroke::kOutline);
}

void DrawShopLevel(DrawList& l, const DrawableParams& p, ShopTypeEnum type, int level) {
  const Tint t{p.tint};
  const Color fill = ShopTypeColor(type);
  l.PushTransform(Affine2::Translation({0.0f, 0.12f}));
  // The shape is smaller than on the plain icon and shifted up by 0.12, which leaves the bottom of
  // the picture free for the level dots.
  ShopShape(l, t, type, 0.26f, fill, Shade(fill, 0.55f), stroke::kFine);
  l.PopTransform();
  constexpr float kSpacing = 0.24f;
  // Centres the row of dots for any level: level 1 puts its dot at 0, level 2 at -0.12 and 0.12,
  // level 3 at -0.24, 0 and 0.24.
  const float x0 = -0.5f * kSpacing * static_cast<float>(level - 1);
  for (int i = 0; i < level; ++i) {
    Disc(l, {x0 + kSpacing * static_cast<float>(i), -0.32f}, 0.08f, t(kGold), t(Shade(kGold, 0.55f)), 0.035f);
  }
}

void DrawShopBuilding(DrawList& l, const DrawableParams& p, ShopTypeEnum type) {
  const Tint t{p.tint};
  const Color fill = ShopTypeColor(type);
  constexpr float kHalf = 0.42f;
  // A soft shadow to the lower right lifts the building off its pad.
  l.PushTransform(Affine2::Translation({0.025f, -0.04f}));
  const Color shadow = Fade(kInk, 0.35f);
  // The shadow is the same shape in one colour for fill and line, and it still goes through the
  // tint, so it fades together with the building. The offset must be popped before the building
  // itself is drawn.
  ShopShape(l, t, type, kHalf, shadow, shadow, stroke::kOutline);
  l.PopTransform();
  ShopShape(l, t, type, kHalf, fill, Shade(fill, 0.5f), stroke::kOutline);
}

// ---- Actions -----------------------------------------------------------------------------------

void DrawPlus(DrawList& l, Vec2 c, float half, float width, Color color) {
  Line(l, {c.x - half, c.y}, {c.x + half, c.y}, width, color);
  Line(l, {c.x, c.y - half}, {c.x, c.y + half}, width, color);
}

void DrawBuy(DrawList& l, const DrawableParams& p) {
  const Tint t{p.tint};
  const Color rim = Shade(kGold, 0.6f);
  Disc(l, {0.0f, 0.0f}, 0.42f, t(kGold), t(rim), stroke::kOutline);
  l.StrokeCircle({0.0f, 0.0f}, 0.31f, stroke::kFine * 0.6f, t(Fade(rim, 0.6f)));
  DrawPlus(l, {0.0f, 0.0f}, 0.17f, stroke::kGlyph, t(rim));
}

void DrawUpgrade(DrawList& l, const DrawableParams& p) {
  const Tint t{p.tint};
  const Vec2 pts[] = {{-0.14f, -0.41f}, {0.14f, -0.41f}, {0.14f, 0.0f}, {0.38f, 0.0f},
                      {0.0f, 0.41f},    {-0.38f, 0.0f},  {-0.14f, 0.0f}};
  FillAndOutline(l, pts, t(kTeal), t(Shade(kTeal, 0.55f)), stroke::kOutline, false);
}

void DrawArrow(DrawList& l, Vec2 from, Vec2 to, float head, Color color) {
  // The side vector is the direction turned a quarter counter-clockwise, and the barbs go back and
  // sideways by the same amount, so they stand at 45 degrees. For a tip at (0.36, 0.17) and head
  // 0.16 they start at (0.20, 0.33) and (0.20, 0.01).
  const Vec2 dir = Normalized(to - from);
  const Vec2 side{-dir.y, dir.x};
  Line(l, from, to, stroke::kGlyph, color);
  Polyline(l, {to - dir * head + side * head, to, to - dir * head - side * head}, stroke::kGlyph, color);
}

void DrawExchange(DrawList& l, const DrawableParams& p) {
  const Tint t{p.tint};
  DrawArrow(l, {-0.36f, 0.17f}, {0.36f, 0.17f}, 0.16f, t(kSky));
  DrawArrow(l, {0.36f, -0.17f}, {-0.36f, -0.17f}, 0.16f, t(kCoral));
}

// ---- Influencers -------------------------------------------------------------------------------

void DrawCredit(DrawList& l, const DrawableParams& p) {
  const Tint t{p.tint};
  const Rect card = Box({0.0f, 0.04f}, {0.42f, 0.28f});
  RoundedBox(l, card, 0.07f, t(kSky), t(Shade(kSky, 0.5f)), stroke::kOutline);
  // The stripe spans the full width of the card but lies between y 0.12 and 0.22, below the
  // rounded corners that begin at 0.25, so its square ends do not stick out.
  l.FillRect(Rect{-0.42f, 0.12f, 0.84f, 0.1f}, t(Shade(kSky, 0.45f)));
  RoundedBox(l, Box({-0.24f, -0.06f}, {0.09f, 0.07f}), 0.02f, t(kGold), t(Shade(kGold, 0.6f)), 0.02f);
  // A coin slipping out: the purchase is paid later.
  Disc(l, {0.27f, -0.25f}, 0.15f, t(kGold), t(Shade(kGold, 0.55f)), stroke::kFine);
  l.StrokeCircle({0.27f, -0.25f}, 0.08f, stroke::kFine * 0.6f, t(Fade(Shade(kGold, 0.55f), 0.6f)));
}

void DrawSales(DrawList& l, const DrawableParams& p) {
  const Tint t{p.tint};
  l.PushTransform(Affine2::Rotation(25.0f));
  // These corners run clockwise, which RoundedPolygon accepts, since it works from the bisector at
  // each corner and not from the winding. The leftmost corner is the point of the tag and carries
  // the hole.
  const Vec2 corners[] = {{-0.40f, 0.0f}, {-0.16f, 0.24f}, {0.36f, 0.24f}, {0.36f, -0.24f}, {-0.16f, -0.24f}};
  const auto tag = RoundedPolygon(corners, 0.05f);
  FillAndOutline(l, tag, t(kCoral), t(Shade(kCoral, 0.55f)), stroke::kOutline, true);
  Disc(l, {-0.22f, 0.0f}, 0.045f, t(Shade(kCoral, 0.45f)), Color{}, 0.0f);
  // The percent sign.
  const Color glyph = t(kPaper);
  l.StrokeCircle({0.01f, 0.09f}, 0.05f, stroke::kFine, glyph);
  l.StrokeCircle({0.21f, -0.09f}, 0.05f, stroke::kFine, glyph);
  Line(l, {0.0f, -0.13f}, {0.22f, 0.13f}, stroke::kFine, glyph);
  l.PopTransform();
}

void DrawBrainwash(DrawList& l, const DrawableParams& p) {
  const Tint t{p.tint};
  Disc(l, {0.0f, 0.0f}, 0.44f, t(Fade(kPlum, 0.25f)), t(kPlum), stroke::kFine);
  // The radius grows evenly with the angle, from 0.03 to 0.33 over 2.75 turns. With 96 steps that
  // is about 10 degrees each, fine enough for the line to look curved.
  std::vector<Vec2> spiral;
  constexpr int kSteps = 96;
  constexpr float kTurns = 2.75f;
  for (int i = 0; i <= kSteps; ++i) {
    const float f = static_cast<float>(i) / static_cast<float>(kSteps);
    const float a = f * kTurns * 2.0f * kPi;
    const float r = 0.03f + 0.30f * f;
    spiral.push_back({r * std::cos(a), r * std::sin(a)});
  }
  l.StrokePolyline(spiral, stroke::kOutline, t(Shade(kPlum, 0.75f)));
}

// ---- Occupancy gauges ----------------------------------------------------------------------------

void DrawOccupancy(DrawList& l, const DrawableParams& p, int filled) {
  const Tint t{p.tint};
  static constexpr Color kLevelColors[] = {kCoral, kGold, kMint, kTeal};
  // The clamp only protects the colour lookup; the segments and the needle use the count as given.
  // All lit segments share one colour, chosen by how many are lit.
  const Color on = kLevelColors[std::clamp(filled, 1, 4) - 1];
  const Vec2 center{0.0f, -0.18f};
  constexpr float kGap = 4.0f;
  for (int i = 0; i < 4; ++i) {
    // Segments run from the left (180 degrees) to the right (0 degrees).
    const float end = 180.0f - 45.0f * static_cast<float>(i) - kGap * 0.5f;
    // Each segment covers 45 degrees less the gap, half of which is taken at either end: the first
    // runs from 137 to 178 degrees and the last from 2 to 43. Start is the smaller angle because
    // the segments are counted clockwise.
    const float start = end - 45.0f + kGap;
    l.FillRingSector(center, 0.24f, 0.44f, start, end, t(i < filled ? on : Fade(kSlate, 0.55f)));
  }
  // The needle points at the middle of the last filled segment.
  const float angle = (180.0f - 45.0f * (static_cast<float>(filled) - 0.5f)) * kPi / 180.0f;
  // Ink on a light edge, so it reads on night and day grounds alike.
  const Vec2 tip = center + Vec2{std::cos(angle), std::sin(angle)} * 0.3f;
  Line(l, center, tip, stroke::kFine * 2.2f, t(kPaper));
  Line(l, center, tip, stroke::kFine, t(kInk));
  Disc(l, center, 0.07f, t(kInk), t(kPaper), stroke::kFine * 0.6f);
}

// ---- Emotions ----------------------------------------------------------------------------------

// A speech bubble with its tail to the lower left; the content goes in the box above y -0.22.
void DrawBubble(DrawList& l, const Tint& t) {
  const Color fill = t(kPaper);
  const Color line = t(kInk);
  RoundedBox(l, Rect{-0.44f, -0.26f, 0.88f, 0.7f}, 0.16f, fill, line, stroke::kFine);
  const Vec2 tail[] = {{-0.2f, -0.26f}, {-0.02f, -0.26f}, {-0.26f, -0.44f}};
  l.FillConvex(tail, fill);
  // Covers the part of the bubble's outline that crosses the root of the tail, so body and tail
  // read as one shape. It has to come after the body and before the tail's sides, and it is
  // slightly narrower than the root so the outline stays joined at both ends.
  l.FillRect(Rect{-0.19f, -0.285f, 0.16f, 0.05f}, fill);
  // Left open on purpose: closing it would draw the line across the root again.
  Polyline(l, {{-0.2f, -0.26f}, {-0.26f, -0.44f}, {-0.02f, -0.26f}}, stroke::kFine, line);
}

void DrawCrowded(DrawList& l, const DrawableParams& p) {
  const Tint t{p.tint};
  DrawBubble(l, t);
  const Color colors[] = {kSlate, kCoral, kSlate};
  for (int i = 0; i < 3; ++i) {
    const float x = -0.22f + 0.22f * static_cast<float>(i);
    const Color c = t(colors[i]);
    // Each figure is a half disc for the shoulders with a circle above it for the head; the middle
    // one is in coral to stand out from its neighbours.
    l.FillPie({x, -0.14f}, 0.1f, 0.0f, 180.0f, c);
    l.FillCircle({x, 0.05f}, 0.065f, c);
  }
  // Too many: a bar over the crowd.
  Line(l, {-0.3f, 0.28f}, {0.3f, 0.28f}, stroke::kFine, t(kCoral));
}

void DrawVisited(DrawList& l, const DrawableParams& p) {
  const Tint t{p.tint};
  DrawBubble(l, t);
  Polyline(l, {{-0.19f, 0.09f}, {-0.05f, -0.06f}, {0.21f, 0.26f}}, stroke::kGlyph, t(kTeal));
}

// ---- Emitter numbers ---------------------------------------------------------------------------

void DrawEmitterNumber(DrawList& l, const DrawableParams& p, EmitterTypeEnum type, char letter) {
  const Tint t{p.tint};
  const Color c = EmitterTypeColor(type);
  Disc(l, {0.0f, 0.0f}, 0.42f, t(c), t(Shade(c, 0.55f)), stroke::kOutline);
  StrokeLetter(l, letter, {0.0f, 0.0f}, 0.4f, 0.085f, t(kInk));
}

// ---- Platform buttons --------------------------------------------------------------------------

void DrawTrophy(DrawList& l, const DrawableParams& p) {
  const Tint t{p.tint};
  const Color gold = t(kGold);
  const Color dark = t(Shade(kGold, 0.55f));
  // The handles are drawn first so that the cup covers the ends that run into it.
  l.StrokeArc({-0.24f, 0.24f}, 0.11f, 90.0f, 270.0f, stroke::kOutline, dark);
  l.StrokeArc({0.24f, 0.24f}, 0.11f, -90.0f, 90.0f, stroke::kOutline, dark);
  std::vector<Vec2> cup = {{-0.27f, 0.4f}};
  // The lower half of an ellipse, from the left rim through the bottom at y 0.02 to the right rim.
  // Closing the outline adds the flat rim at y 0.4.
  AppendArc(cup, {0.0f, 0.4f}, {0.27f, 0.38f}, 180.0f, 360.0f, 16);
  FillAndOutline(l, cup, gold, dark, stroke::kFine, true);
  l.FillRect(Rect{-0.05f, -0.2f, 0.1f, 0.2f}, dark);
  RoundedBox(l, Rect{-0.22f, -0.42f, 0.44f, 0.16f}, 0.04f, gold, dark, stroke::kFine);
  // A star on the cup.
  std::vector<Vec2> star;
  // Ten points, 36 degrees apart, alternate between an outer and an inner radius, starting at 90
  // degrees so that one tip points straight up. The result is concave, hence FillPolygon below.
  for (int i = 0; i < 10; ++i) {
    const float a = (90.0f + 36.0f * static_cast<float>(i)) * kPi / 180.0f;
    const float r = i % 2 == 0 ? 0.1f : 0.042f;
    star.push_back({r * std::cos(a), 0.19f + r * std::sin(a)});
  }
  l.FillPolygon(star, t(kPaper));
}

void DrawSignIn(DrawList& l, const DrawableParams& p) {
  const Tint t{p.tint};
  Disc(l, {0.0f, 0.0f}, 0.42f, t(kSky), t(Shade(kSky, 0.5f)), stroke::kOutline);
  l.FillCircle({0.0f, 0.1f}, 0.14f, t(kPaper));
  // The shoulders' lowest corners are about 0.39 from the centre, so they stay inside the disc of
  // radius 0.42.
  l.FillPie({0.0f, -0.3f}, 0.25f, 0.0f, 180.0f, t(kPaper));
}

void DrawBumper(DrawList& l, const DrawableParams& p, bool left) {
  const Tint t{p.tint};
  const float s = left ? 1.0f : -1.0f;  // the raised shoulder is on the outer side
  std::vector<Vec2> corners = {{-0.44f * s, -0.22f}, {0.44f * s, -0.22f}, {0.44f * s, 0.12f}, {-0.44f * s, 0.26f}};
  // Mirroring the x coordinates turns the counter-clockwise outline into a clockwise one;
  // reversing the points gives both buttons the same winding.
  if (!left) std::reverse(corners.begin(), corners.end());
  const auto shape = RoundedPolygon(corners, 0.1f);
  FillAndOutline(l, shape, t(kNight), t(kMist), stroke::kFine, true);
  const Color glyph = t(kPaper);
  StrokeLetter(l, left ? 'L' : 'R', {-0.1f, 0.0f}, 0.22f, 0.055f, glyph);
  StrokeLetter(l, 'B', {0.1f, 0.0f}, 0.22f, 0.055f, glyph);
}

// ---- Map pieces ---------------------------------------------------------------------------------

void DrawWalker(DrawList& l, const DrawableParams& p) {
  const bool broke = p.Get(kIsBrokeParam) > 0.5f;
  const Color outline = p.tint;
  // A white tint that carries only the alpha. The walker's tint colours the outline alone, while
  // the body keeps its paper or ink colour and still fades with the rest.
  const Tint faded{{1.0f, 1.0f, 1.0f, p.tint.a}};
  // A broke walker is hollow and slumped.
  const Color fill = faded(broke ? kInk : kPaper);
  const Vec2 head = broke ? Vec2{0.04f, 0.2f} : Vec2{0.0f, 0.25f};
  RoundedBox(l, Rect{-0.2f, -0.42f, 0.4f, 0.46f}, 0.16f, fill, outline, stroke::kGlyph);
  Disc(l, head, 0.14f, fill, outline, stroke::kGlyph);
}

void DrawAddMarker(DrawList& l, const Tint& t, Vec2 c, float r) {
  // The stroke widths are meant for a marker of radius 0.42 and scale with r, so the smaller
  // marker on the shop pad, at 0.2, gets lines a little under half as wide and keeps its
  // proportions.
  Disc(l, c, r, t(Fade(kTeal, 0.9f)), t(Shade(kTeal, 0.6f)), stroke::kFine * r / 0.42f);
  DrawPlus(l, c, r * 0.45f, stroke::kGlyph * r / 0.42f, t(kPaper));
}

void DrawLocationPad(DrawList& l, const Tint& t) {
  RoundedBox(l, Box({0.0f, 0.0f}, {0.44f, 0.44f}), 0.12f, t(kNight), t(kSlate), stroke::kFine);
}

void DrawInfluencerPad(DrawList& l, const DrawableParams& p) {
  const Tint t{p.tint};
  Disc(l, {0.0f, 0.0f}, 0.44f, t(kNight), t(kSlate), stroke::kFine);
  for (int i = 0; i < 12; ++i) {
    const float a = static_cast<float>(i) * 30.0f * kPi / 180.0f;
    l.FillCircle({0.33f * std::cos(a), 0.33f * std::sin(a)}, 0.025f, t(kSlate));
  }
}

void DrawInfluencerRadius(DrawList& l, const DrawableParams& p) {
  const Tint t{p.tint};
  l.FillCircle({0.0f, 0.0f}, 0.48f, t(Fade(kPaper, 0.16f)));
  l.StrokeCircle({0.0f, 0.0f}, 0.475f, 0.02f, t(Fade(kPaper, 0.7f)));
}

void DrawEmitterRing(DrawList& l, const DrawableParams& p) {
  const Tint t{p.tint};
  // Values outside 0 to 1 show as an empty or a full ring. In between, the arc ends at the top and
  // its start moves clockwise: 0.25 covers 0 to 90 degrees, the upper right quarter.
  const float percent = Clamp01(p.Get(kPercentParam));
  constexpr float kRadius = 0.38f;
  constexpr float kWidth = 0.1f;
  l.StrokeCircle({0.0f, 0.0f}, kRadius, kWidth, t(Fade(kSlate, 0.6f)));
  if (percent >= 1.0f) {
    // A full ring is stroked as a circle, so there is no seam at the top where the two ends of an
    // arc would meet.
    l.StrokeCircle({0.0f, 0.0f}, kRadius, kWidth, t(kPaper));
  } else if (percent > 0.0f) {
    // Clockwise from the top.
    l.StrokeArc({0.0f, 0.0f}, kRadius, 90.0f - 360.0f * percent, 90.0f, kWidth, t(kPaper));
  }
  Disc(l, {0.0f, 0.0f}, 0.22f, t(kInk), t(kPaper), stroke::kFine);
}

void DrawShopWindow(DrawList& l, const DrawableParams& p) {
  // The tint is used directly as the fill, since the window has no colour of its own.
  l.FillRoundedRect(Box({0.0f, 0.0f}, {0.42f, 0.42f}), 0.1f, p.tint);
}

void DrawAwaitingDelay(DrawList& l, const DrawableParams& p) {
  const Tint t{p.tint};
  Disc(l, {0.0f, 0.0f}, 0.42f, t(kPaper), t(kInk), stroke::kOutline);
  for (int i = 0; i < 12; ++i) {
    const float a = static_cast<float>(i) * 30.0f * kPi / 180.0f;
    const Vec2 d{std::cos(a), std::sin(a)};
    // Ticks start at the same outer radius, and every third one reaches further in, which marks
    // the quarter hours.
    Line(l, d * 0.31f, d * (i % 3 == 0 ? 0.25f : 0.28f), stroke::kFine * 0.6f, t(kSlate));
  }
  Polyline(l, {{0.0f, 0.24f}, {0.0f, 0.0f}, {0.16f, -0.1f}}, stroke::kOutline, t(kInk));
  l.FillCircle({0.0f, 0.0f}, 0.04f, t(kCoral));
}

void DrawSelectionRing(DrawList& l, const DrawableParams& p) {
  const Tint t{p.tint};
  for (int i = 0; i < 8; ++i) {
    // Each dash of 29 degrees is followed by a gap of 16, which makes 45 and closes evenly after
    // eight. The offset of 8 centres the gaps on the axes and diagonals: the last dash ends at 352
    // degrees and the first starts at 8.
    const float a = 45.0f * static_cast<float>(i) + 8.0f;
    l.StrokeArc({0.0f, 0.0f}, 0.44f, a, a + 29.0f, stroke::kOutline, t(kPaper));
  }
}

void DrawLocationArrow(DrawList& l, const DrawableParams& p) {
  const Tint t{p.tint};
  const Vec2 corners[] = {{-0.14f, 0.42f}, {0.14f, 0.42f},  {0.14f, 0.02f}, {0.34f, 0.02f},
                          {0.0f, -0.42f},  {-0.34f, 0.02f}, {-0.14f, 0.02f}};
  FillAndOutline(l, corners, t(kGold), t(Shade(kGold, 0.5f)), stroke::kOutline, false);
}

}  // namespace

// ---- Public -----------------------------------------------------------------------------------

std::optional<std::string_view> GameSprites::ShopBuilding(ShopTypeEnum type) {
  const int32_t v = ToInt(type);
  // The building names are indexed by the type's number less one, so kShopBuildings must stay in
  // the order of the enum's numbers. Any number outside the table gives nullopt, which callers
  // have to check unless they know the type is valid.
  if (v < 1 || v > static_cast<int32_t>(kShopBuildings.size())) return std::nullopt;
  return kShopBuildings[static_cast<std::size_t>(v - 1)];
}

std::vector<std::string_view> GameSprites::AllNames() {
  // Lists the map pieces only, not the icons named in SpriteLibrary. A new piece must be added
  // both here and in RegisterSpriteDrawings, or the list and the registered drawings no longer
  // agree.
  std::vector<std::string_view> names = {
      kWalker,      kShopPad,    kLocationPad,   kAddMarker,     kInfluencerPad, kInfluencerRadius,
      kEmitterRing, kShopWindow, kAwaitingDelay, kSelectionRing, kLocationArrow,
  };
  names.insert(names.end(), kShopBuildings.begin(), kShopBuildings.end());
  return names;
}

Color ShopTypeColor(ShopTypeEnum type) {
  // There is no default case, so a compiler can warn when a new type has no colour. Until it gets
  // one, it falls through to the neutral slate below, as None does.
  switch (type) {
    case ShopTypeEnum::HorizontalLine: return kSky;
    case ShopTypeEnum::Rectangle: return kCoral;
    case ShopTypeEnum::HalfSquare: return kTeal;
    case ShopTypeEnum::Triangle: return kGold;
    case ShopTypeEnum::Square: return kPlum;
    case ShopTypeEnum::Dot: return kRose;
    case ShopTypeEnum::VerticalLine2Stack: return kMint;
    case ShopTypeEnum::Diamond: return kAqua;
    case ShopTypeEnum::HorizontalLine2Stack: return kApricot;
    case ShopTypeEnum::None: break;
  }
  return kSlate;
}

Color EmitterTypeColor(EmitterTypeEnum type) {
  switch (type) {
    case EmitterTypeEnum::A: return kSky;
    case EmitterTypeEnum::B: return kCoral;
    case EmitterTypeEnum::C: return kMint;
    case EmitterTypeEnum::D: return kGold;
    case EmitterTypeEnum::Unknown: break;
  }
  return kSlate;
}

void RegisterSpriteDrawings(DrawableRegistry& registry) {
  auto add = [&](std::string_view name, DrawableFunction draw) {
    registry.Register(std::string(name), std::move(draw));
  };

  for (const ShopTypeEnum type : kShopTypes) {
    std::optional<std::string_view> badge;
    // This call is made for the icon; the badge it may also set is overwritten in the loop below,
    // where the returned icon is ignored in turn.
    const auto icon = SpriteLibrary::GetShopAndLevelIcon(type, 1, badge);
    // The lambdas capture the type and level by value because the registry keeps them after the
    // loop variables are gone.
    add(*icon, [type](DrawList& l, const DrawableParams& p) { DrawShopIcon(l, p, type); });
    // Badges start at level 1 and stop before kShopIconSlots. Each of these levels must have a
    // badge name, since the optional is dereferenced without a check.
    for (int32_t level = 1; level < SpriteLibrary::kShopIconSlots; ++level) {
      SpriteLibrary::GetShopAndLevelIcon(type, level, badge);
      add(*badge, [type, level](DrawList& l, const DrawableParams& p) { DrawShopLevel(l, p, type, level); });
    }
    add(*GameSprites::ShopBuilding(type),
        [type](DrawList& l, const DrawableParams& p) { DrawShopBuilding(l, p, type); });
  }

  add(SpriteLibrary::kShopBuyIcon, DrawBuy);
  add(SpriteLibrary::kShopUpgradeIcon, DrawUpgrade);
  add(SpriteLibrary::kShopExchangeIcon, DrawExchange);
  add(SpriteLibrary::kCreditInfluencerIcon, DrawCredit);
  add(SpriteLibrary::kSalesInfluencerIcon, DrawSales);
  add(SpriteLibrary::kBrainwashInfluencerIcon, DrawBrainwash);

  const std::pair<std::string_view, int> gauges[] = {
      {SpriteLibrary::kOccupancyLow, 1},
      {SpriteLibrary::kOccupancyMediumLow, 2},
      {SpriteLibrary::kOccupancyMediumHigh, 3},
      {SpriteLibrary::kOccupancyHigh, 4},
  };
  // The number beside each name is how many of the four segments light up, and it must stay within
  // 1 to 4 to match the colours in DrawOccupancy.
  for (const auto& gauge : gauges) {
    const int filled = gauge.second;
    add(gauge.first, [filled](DrawList& l, const DrawableParams& p) { DrawOccupancy(l, p, filled); });
  }

  add(SpriteLibrary::kEmotionFullCrowded, DrawCrowded);
  add(SpriteLibrary::kEmotionFullVisited, DrawVisited);

  const std::pair<EmitterTypeEnum, char> emitters[] = {
      {EmitterTypeEnum::A, 'A'}, {EmitterTypeEnum::B, 'B'}, {EmitterTypeEnum::C, 'C'}, {EmitterTypeEnum::D, 'D'}};
  for (const auto& emitter : emitters) {
    const EmitterTypeEnum type = emitter.first;
    const char letter = emitter.second;
    // The name is dereferenced unchecked, so the table above may hold only types that have a
    // number sprite, and its letters only those LetterStrokes can draw.
    add(*SpriteLibrary::GetEmitterNumberSprite(type),
        [type, letter](DrawList& l, const DrawableParams& p) { DrawEmitterNumber(l, p, type, letter); });
  }

  add(SpriteLibrary::kAchievementsButton, DrawTrophy);
  add(SpriteLibrary::kSignInButton, DrawSignIn);
  add(SpriteLibrary::kLeftBumperButton, [](DrawList& l, const DrawableParams& p) { DrawBumper(l, p, true); });
  add(SpriteLibrary::kRightBumperButton, [](DrawList& l, const DrawableParams& p) { DrawBumper(l, p, false); });

  add(GameSprites::kWalker, DrawWalker);
  // Combines the plain location pad with a smaller add marker, so a change to either helper shows
  // here as well as in its own picture.
  add(GameSprites::kShopPad, [](DrawList& l, const DrawableParams& p) {
    const Tint t{p.tint};
    DrawLocationPad(l, t);
    DrawAddMarker(l, t, {0.0f, 0.0f}, 0.2f);
  });
  add(GameSprites::kLocationPad, [](DrawList& l, const DrawableParams& p) { DrawLocationPad(l, Tint{p.tint}); });
  add(GameSprites::kAddMarker, [](DrawList& l, const DrawableParams& p) {
    DrawAddMarker(l, Tint{p.tint}, {0.0f, 0.0f}, 0.42f);
  });
  add(GameSprites::kInfluencerPad, DrawInfluencerPad);
  add(GameSprites::kInfluencerRadius, DrawInfluencerRadius);
  add(GameSprites::kEmitterRing, DrawEmitterRing);
  add(GameSprites::kShopWindow, DrawShopWindow);
  add(GameSprites::kAwaitingDelay, DrawAwaitingDelay);
  add(GameSprites::kSelectionRing, DrawSelectionRing);
  add(GameSprites::kLocationArrow, DrawLocationArrow);
}

}  // namespace qm
