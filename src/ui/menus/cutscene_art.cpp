// The cutscenes' drawings: CutsceneSprite and every "Cutscene/..." drawable, in the flat style
// and palette of the map's pictures.
//
// Contents:
//   Helpers
//   Town           shops, window light, shutters, skyline, trees, lamps, glow
//   Sky            moon, sun, clouds, sparkles
//   Fireworks      rockets and bursts
//   Parade         bunting, confetti, drum, flag, balloon, note
//   Rain           rain sheet, umbrella, puddle, ripple, closed sign
//   Public         CutsceneSprite, the names, registering

#include "ui/menus/cutscene_art.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "presentation/sprites.h"
#include "ui/kit/panel_kit.h"

namespace qm {

using namespace palette;

namespace {

constexpr float kPi = 3.14159265358979f;

// ---- Helpers -----------------------------------------------------------------------------------

using ink::Fade;
using ink::Mul;
using ink::Shade;
using ink::Tint;
constexpr Color Mix(Color a, Color b, float t) { return Lerp(a, b, t); }

// Takes two opposite corners, lower left first, and gives the origin and size a Rect holds:
// Box(-0.42, -0.5, 0.42, 0.16) is 0.84 wide and 0.66 high. Passing the corners the other way round
// would give a negative size.
Rect Box(float x0, float y0, float x1, float y1) { return {x0, y0, x1 - x0, y1 - y0}; }

void Line(DrawList& l, Vec2 a, Vec2 b, float width, Color color) {
  const Vec2 pts[] = {a, b};
  l.StrokePolyline(pts, width, color);
}

// Angles run counter-clockwise from the right, as y points up in these drawings: 90 degrees is the
// top, 180 the left, 270 the bottom.
Vec2 Polar(float degrees, float radius) {
  const float a = degrees * kPi / 180.0f;
  return {radius * std::cos(a), radius * std::sin(a)};
}

// A small deterministic sequence of numbers in [0, 1), so scattered pictures (stars, confetti,
// roofs) always look the same.
struct Scatter {
  uint32_t state;
  float Next() {
    // A linear congruential step. It relies on unsigned arithmetic wrapping at 32 bits, which the
    // language defines, so the sequence is the same on each platform.
    state = state * 1664525u + 1013904223u;
    // Keeps the upper 24 bits and divides by 2 to the 24th. A float holds 24 bits exactly, so the
    // largest result is 16777215 / 16777216 and never rounds up to 1.
    return static_cast<float>(state >> 8) / 16777216.0f;
  }
  // Each call consumes one number, so adding, removing or reordering calls in a drawing changes
  // everything scattered after that point.
  float Range(float lo, float hi) { return lo + (hi - lo) * Next(); }
};

Color ShopColor(const DrawableParams& p) {
  // Parameters are floats, so the shop type is rounded to the nearest whole number before it
  // becomes an enum value; a plain cast would turn 1.9999 into 1.
  const auto type = static_cast<int32_t>(std::lround(p.Get("_Type", 1.0f)));
  return ShopTypeColor(static_cast<ShopTypeEnum>(type));
}

// ---- Town --------------------------------------------------------------------------------------

// Window, door and awning fractions shared with the overlays the templates lay on a shop.
constexpr float kWallTop = 0.16f;

// Paints back to front in a box from -0.5 to 0.5: walls, signboard, openings, then the awning over
// their upper part and the step across the foot of the door. Later shapes cover earlier ones, so
// the order is part of the picture.
void DrawShop(DrawList& l, const DrawableParams& p) {
  const Tint t{p.tint};
  const float dusk = Clamp01(p.Get("_Dusk"));
  const Color type = ShopColor(p);
  // The shop's colour is first paled towards paper, then darkened with dusk: the share of night
  // runs from 0.15 by day to 0.70 at full dusk.
  const Color wall = Mix(Mix(type, kPaper, 0.55f), kNight, 0.15f + 0.55f * dusk);
  const Color trim = Shade(Mix(type, kInk, 0.25f + 0.3f * dusk), 1.0f);
  const Color dark = Mix(kInk, kNight, 0.4f);
  // Walls with a cornice and the signboard on top.
  l.FillRect(Box(-0.42f, -0.5f, 0.42f, kWallTop), t(wall));
  l.FillRect(Box(-0.46f, kWallTop, 0.46f, kWallTop + 0.07f), t(trim));
  l.FillRoundedRect(Box(-0.3f, kWallTop + 0.07f, 0.3f, 0.48f), 0.04f, t(Mix(kPaper, kNight, 0.2f + 0.5f * dusk)));
  l.StrokeRoundedRect(Box(-0.3f, kWallTop + 0.07f, 0.3f, 0.48f), 0.04f, 0.025f, t(trim));
  // Window and door (dark: lights are laid over them).
  l.FillRect(Box(-0.36f, -0.38f, -0.04f, -0.06f), t(dark));
  l.StrokeRect(Box(-0.36f, -0.38f, -0.04f, -0.06f), 0.025f, t(trim));
  Line(l, {-0.2f, -0.38f}, {-0.2f, -0.06f}, 0.018f, t(trim));
  l.FillRect(Box(0.06f, -0.5f, 0.3f, -0.08f), t(dark));
  l.StrokeRect(Box(0.06f, -0.5f, 0.3f, -0.08f), 0.025f, t(trim));
  l.FillCircle({0.25f, -0.3f}, 0.018f, t(kGold));
  // A scalloped striped awning over the window and door.
  constexpr int kStripes = 8;
  const float x0 = -0.42f;
  // Eight stripes share the width of the walls, 0.84 / 8 = 0.105 each.
  const float w = 0.84f / static_cast<float>(kStripes);
  for (int i = 0; i < kStripes; ++i) {
    const float x = x0 + w * static_cast<float>(i);
    const Color c = i % 2 == 0 ? type : kPaper;
    l.FillRect(Box(x, 0.0f, x + w, 0.1f), t(Mix(c, kNight, 0.5f * dusk)));
    // A half disc as wide as its stripe, radius 0.0525, centred on the lower edge of the awning.
    // It takes the stripe's own colour so the two read as one piece.
    l.FillPie({x + 0.5f * w, 0.0f}, 0.5f * w, 180.0f, 360.0f, t(Mix(c, kNight, 0.5f * dusk)));
  }
  // The step.
  l.FillRect(Box(-0.46f, -0.5f, 0.46f, -0.46f), t(Shade(trim, 0.8f)));
}

// Fills its whole box and knows nothing of the shop, so the template that lays it over a window
// decides its place and size. The paler pane leaves a warmer rim around it, widest at the top.
void DrawWindowLight(DrawList& l, const DrawableParams& p) {
  const Tint t{p.tint};
  l.FillRect(Box(-0.5f, -0.5f, 0.5f, 0.5f), t(Mix(kGold, kApricot, 0.3f)));
  l.FillRect(Box(-0.42f, -0.42f, 0.42f, 0.3f), t(Mix(kGold, kPaper, 0.45f)));
  // Two shelves of goods in silhouette.
  for (int i = 0; i < 3; ++i) {
    const float x = -0.3f + 0.3f * static_cast<float>(i);
    l.FillRoundedRect(Box(x - 0.08f, -0.36f, x + 0.08f, -0.1f), 0.03f, t(Fade(kApricot, 0.7f)));
  }
}

void DrawShutter(DrawList& l, const DrawableParams& p) {
  const Tint t{p.tint};
  l.FillRect(Box(-0.5f, -0.5f, 0.5f, 0.5f), t(kMist));
  constexpr int kRidges = 9;
  for (int i = 0; i < kRidges; ++i) {
    // Ridges sit at the centres of nine equal bands, from 0.444 at the top to -0.444 at the
    // bottom. The bottom bar drawn next covers the last one.
    const float y = 0.5f - (static_cast<float>(i) + 0.5f) / static_cast<float>(kRidges);
    l.FillRect(Box(-0.5f, y - 0.02f, 0.5f, y + 0.02f), t(Shade(kMist, 0.78f)));
  }
  l.FillRect(Box(-0.5f, -0.5f, 0.5f, -0.42f), t(kSlate));
  l.FillRoundedRect(Box(-0.1f, -0.4f, 0.1f, -0.34f), 0.02f, t(kInk));
}

void DrawSkyline(DrawList& l, const DrawableParams& p) {
  const Tint t{p.tint};
  // The same seed gives the same town. The default of 3 starts the sequence at 3 * 977 + 11 =
  // 2942.
  Scatter s{static_cast<uint32_t>(p.Get("_Seed", 3.0f) * 977.0f) + 11u};
  float x = -0.5f;
  // Walks from left to right, adding houses until the box is full. Each is at least 0.025 wide, so
  // the loop ends after 40 at most, and the last wall is cut off at the right edge.
  while (x < 0.5f) {
    const float w = s.Range(0.025f, 0.06f);
    const float h = s.Range(0.3f, 0.95f);
    l.FillRect(Box(x, -0.5f, std::min(x + w, 0.5f), -0.5f + h), t(kPaper));
    // About a third of the houses get a gable on top of the wall. The number is drawn for each
    // house, gable or not, so the sequence advances alike in both cases.
    if (s.Next() < 0.35f) {
      const Vec2 roof[] = {{x, -0.5f + h}, {x + w, -0.5f + h}, {x + 0.5f * w, -0.5f + h + 0.1f}};
      l.FillConvex(roof, t(kPaper));
    }
    x += w + s.Range(0.0f, 0.012f);
  }
}

void DrawTree(DrawList& l, const DrawableParams& p) {
  const Tint t{p.tint};
  // The trunk comes first so that the crown, which reaches down to -0.18, hides its top at -0.1.
  // The last disc is a faint highlight on the leaves.
  l.FillRect(Box(-0.05f, -0.5f, 0.05f, -0.1f), t(Shade(kApricot, 0.45f)));
  l.FillCircle({0.0f, 0.12f}, 0.3f, t(Shade(kMint, 0.7f)));
  l.FillCircle({-0.16f, 0.02f}, 0.2f, t(Shade(kMint, 0.62f)));
  l.FillCircle({0.17f, 0.04f}, 0.2f, t(Shade(kMint, 0.66f)));
  l.FillCircle({-0.06f, 0.22f}, 0.12f, t(Fade(kPaper, 0.18f)));
}

void DrawLamp(DrawList& l, const DrawableParams& p) {
  const Tint t{p.tint};
  l.FillRect(Box(-0.03f, -0.5f, 0.03f, 0.3f), t(kInk));
  l.FillRoundedRect(Box(-0.09f, -0.5f, 0.09f, -0.44f), 0.02f, t(kInk));
  const Vec2 head[] = {{-0.14f, 0.3f}, {0.14f, 0.3f}, {0.08f, 0.44f}, {-0.08f, 0.44f}};
  l.FillConvex(head, t(kInk));
  // Drawn after the post, whose top ends at the same height, so the light lies unbroken across it
  // just below the head.
  l.FillRect(Box(-0.1f, 0.24f, 0.1f, 0.3f), t(Mix(kGold, kPaper, 0.3f)));
}

void DrawGlow(DrawList& l, const DrawableParams& p) {
  const Tint t{p.tint};
  constexpr int kRings = 7;
  for (int i = 0; i < kRings; ++i) {
    // Discs shrink from 0.5 to about 0.07 and all overlap in the middle, so their faint alphas add
    // up to a soft falloff: one layer at the rim, seven at the centre, about 0.59 opaque with
    // ordinary blending.
    const float r = 0.5f * (1.0f - static_cast<float>(i) / static_cast<float>(kRings));
    l.FillCircle({0.0f, 0.0f}, r, t(Fade(kPaper, 0.12f)));
  }
}

// ---- Sky ---------------------------------------------------------------------------------------

void DrawMoon(DrawList& l, const DrawableParams& p) {
  const Tint t{p.tint};
  // The lit disc less a shadow disc to its upper right: the outer arc outside the shadow, then
  // the shadow's arc inside the disc, back.
  constexpr float kR = 0.42f;
  const Vec2 shadow{0.17f, 0.08f};
  constexpr float kShadowR = 0.36f;
  // The points must follow the outline in one run. The outer arc survives from about 84 to 324
  // degrees, and since angle 0 lies in the shadow, it is not split at the start of the loop.
  std::vector<Vec2> crescent;
  constexpr int kSteps = 120;
  for (int i = 0; i < kSteps; ++i) {
    const Vec2 q = Polar(360.0f * static_cast<float>(i) / kSteps, kR);
    if (Length(q - shadow) > kShadowR) crescent.push_back(q);
  }
  // Counted downwards so the inner arc starts at the lower horn, where the outer arc ended, and
  // returns to the upper one. Counting up would make the outline cross itself.
  for (int i = kSteps - 1; i >= 0; --i) {
    const Vec2 q = shadow + Polar(360.0f * static_cast<float>(i) / kSteps, kShadowR);
    if (Length(q) < kR) crescent.push_back(q);
  }
  l.FillPolygon(crescent, t(Mix(kPaper, kGold, 0.25f)));
}

void DrawSun(DrawList& l, const DrawableParams& p) {
  const Tint t{p.tint};
  // A soft halo of many faint rings, then the disc.
  constexpr int kRings = 8;
  for (int i = 0; i < kRings; ++i) {
    // The radii go from 0.5 down to about 0.35, so the halo gathers strength towards the disc of
    // 0.3 that is drawn over it.
    const float r = 0.5f - 0.17f * static_cast<float>(i) / kRings;
    l.FillCircle({0.0f, 0.0f}, r, t(Fade(kGold, 0.06f)));
  }
  l.FillCircle({0.0f, 0.0f}, 0.3f, t(Mix(kGold, kPaper, 0.25f)));
}

void DrawCloud(DrawList& l, const DrawableParams& p) {
  const Tint t{p.tint};
  // The base and the three puffs share one colour, so an opaque tint makes them merge into a
  // single silhouette.
  const Color c = t(kPaper);
  l.FillRoundedRect(Box(-0.48f, -0.3f, 0.48f, -0.02f), 0.14f, c);
  l.FillCircle({-0.22f, 0.0f}, 0.2f, c);
  l.FillCircle({0.04f, 0.1f}, 0.27f, c);
  l.FillCircle({0.28f, -0.02f}, 0.17f, c);
}

void DrawSparkle(DrawList& l, const DrawableParams& p) {
  const Tint t{p.tint};
  const Vec2 star[] = {{0.0f, 0.5f},  {0.1f, 0.1f},   {0.5f, 0.0f},  {0.1f, -0.1f},
                       {0.0f, -0.5f}, {-0.1f, -0.1f}, {-0.5f, 0.0f}, {-0.1f, 0.1f}};
  // The star's outline turns inwards between its points, so it needs the general polygon fill, not
  // the convex one.
  l.FillPolygon(star, t(kPaper));
  l.FillCircle({0.0f, 0.0f}, 0.12f, t(kPaper));
}

// ---- Fireworks ---------------------------------------------------------------------------------

void DrawRocket(DrawList& l, const DrawableParams& p) {
  const Tint t{p.tint};
  const Vec2 trail[] = {{-0.06f, 0.3f}, {0.06f, 0.3f}, {0.0f, -0.5f}};
  // The gradient runs along the trail itself, from 0.9 alpha under the head to nothing at the tip.
  l.FillConvex(trail, LinearGradient({0.0f, 0.3f}, {0.0f, -0.5f}, t(Fade(kPaper, 0.9f)), t(Fade(kPaper, 0.0f))));
  l.FillCircle({0.0f, 0.36f}, 0.1f, t(kPaper));
  l.FillCircle({0.0f, 0.36f}, 0.2f, t(Fade(kPaper, 0.25f)));
}

void DrawBurst(DrawList& l, const DrawableParams& p) {
  const Tint t{p.tint};
  constexpr int kRays = 16;
  for (int i = 0; i < kRays; ++i) {
    // Rays stand 22.5 degrees apart, turned by 5 so that none is exactly upright or level. Long
    // and short ones alternate, and the dot beyond a long ray ends at 0.461, inside the box.
    const float a = 360.0f * static_cast<float>(i) / kRays + 5.0f;
    const float reach = i % 2 == 0 ? 0.4f : 0.32f;
    Line(l, Polar(a, 0.1f), Polar(a, reach), 0.016f, t(Fade(kPaper, 0.8f)));
    l.FillCircle(Polar(a, reach + 0.035f), 0.026f, t(kPaper));
  }
  l.FillCircle({0.0f, 0.0f}, 0.12f, t(Fade(kPaper, 0.35f)));
}

void DrawBurstRing(DrawList& l, const DrawableParams& p) {
  const Tint t{p.tint};
  for (int i = 0; i < 18; ++i) l.FillCircle(Polar(20.0f * static_cast<float>(i), 0.44f), 0.03f, t(kPaper));
  // Ten dots on the inner ring, 36 degrees apart and starting at 18, against eighteen on the outer
  // one, 20 degrees apart from 0.
  for (int i = 0; i < 10; ++i) {
    l.FillCircle(Polar(36.0f * static_cast<float>(i) + 18.0f, 0.27f), 0.024f, t(Mix(kPaper, kGold, 0.5f)));
  }
  l.StrokeCircle({0.0f, 0.0f}, 0.44f, 0.01f, t(Fade(kPaper, 0.3f)));
}

// ---- Parade ------------------------------------------------------------------------------------

void DrawBunting(DrawList& l, const DrawableParams& p) {
  const Tint t{p.tint};
  const Color colours[] = {kCoral, kGold, kTeal, kSky, kRose, kMint, kApricot, kPlum};
  const int flags = static_cast<int>(std::lround(p.Get("_Flags", 14.0f)));
  // The string sags as a parabola from the top corners to the middle.
  auto stringAt = [](float x) { return 0.45f - 0.35f * (1.0f - 4.0f * x * x); };
  std::vector<Vec2> cord;
  for (int i = 0; i <= 40; ++i) {
    const float x = -0.5f + static_cast<float>(i) / 40.0f;
    cord.push_back({x, stringAt(x)});
  }
  l.StrokePolyline(cord, 0.02f, t(kInk));
  const float step = 1.0f / static_cast<float>(flags);
  for (int i = 0; i < flags; ++i) {
    // Each flag takes the middle 76 percent of its share of the width and leaves 12 percent free
    // on either side. With 14 flags a share is about 0.071.
    const float xa = -0.5f + step * (static_cast<float>(i) + 0.12f);
    const float xb = -0.5f + step * (static_cast<float>(i) + 0.88f);
    const float xm = 0.5f * (xa + xb);
    const Vec2 flag[] = {{xa, stringAt(xa)}, {xb, stringAt(xb)}, {xm, stringAt(xm) - 0.42f}};
    // Eight colours go round in turn, so the ninth flag is coral again.
    l.FillConvex(flag, t(colours[static_cast<size_t>(i) % std::size(colours)]));
  }
}

void DrawConfetti(DrawList& l, const DrawableParams& p) {
  const Tint t{p.tint};
  const Color colours[] = {kCoral, kGold, kTeal, kSky, kRose, kMint, kPaper};
  Scatter s{static_cast<uint32_t>(p.Get("_Seed", 1.0f) * 131.0f) + 5u};
  for (int i = 0; i < 46; ++i) {
    // A braced initialiser evaluates from left to right, so x always takes the first number and y
    // the second. Function arguments have no fixed order and could scatter the pieces differently
    // between compilers.
    const Vec2 c{s.Range(-0.46f, 0.46f), s.Range(-0.46f, 0.46f)};
    const float a = s.Range(0.0f, 180.0f);
    const Vec2 u = Polar(a, 0.022f);
    const Vec2 v = Polar(a + 90.0f, 0.011f);
    // The corners follow the edge of the turned rectangle in order, as the convex fill needs. A
    // corner lies about 0.025 from the centre, so pieces centred within 0.46 stay in the box.
    const Vec2 quad[] = {c - u - v, c + u - v, c + u + v, c - u + v};
    l.FillConvex(quad, t(colours[static_cast<size_t>(i) % std::size(colours)]));
  }
}

void DrawDrum(DrawList& l, const DrawableParams& p) {
  const Tint t{p.tint};
  l.FillRoundedRect(Box(-0.4f, -0.3f, 0.4f, 0.2f), 0.05f, t(kCoral));
  l.FillRect(Box(-0.44f, 0.14f, 0.44f, 0.24f), t(kPaper));
  l.FillRect(Box(-0.44f, -0.34f, 0.44f, -0.24f), t(kPaper));
  std::vector<Vec2> cords;
  for (int i = 0; i <= 8; ++i) {
    // Nine points from -0.38 to 0.38 alternate between the upper and lower hoop, which makes one
    // zigzag of eight strokes.
    cords.push_back({-0.38f + 0.095f * static_cast<float>(i), i % 2 == 0 ? 0.13f : -0.23f});
  }
  l.StrokePolyline(cords, 0.03f, t(kGold));
  Line(l, {-0.2f, 0.3f}, {-0.02f, 0.48f}, 0.04f, t(kInk));
  Line(l, {0.22f, 0.3f}, {0.36f, 0.48f}, 0.04f, t(kInk));
}

void DrawFlag(DrawList& l, const DrawableParams& p) {
  const Tint t{p.tint};
  Line(l, {-0.3f, -0.5f}, {-0.3f, 0.48f}, 0.04f, t(kInk));
  l.FillCircle({-0.3f, 0.48f}, 0.04f, t(kGold));
  std::vector<Vec2> cloth;
  // The upper edge is laid from the pole outwards and the lower one back, so the outline closes
  // without crossing. Both use the same wave, which keeps the cloth 0.36 high along its whole
  // length.
  for (int i = 0; i <= 12; ++i) {
    const float x = -0.28f + 0.7f * static_cast<float>(i) / 12.0f;
    cloth.push_back({x, 0.44f + 0.04f * std::sin(static_cast<float>(i) * 0.8f)});
  }
  for (int i = 12; i >= 0; --i) {
    const float x = -0.28f + 0.7f * static_cast<float>(i) / 12.0f;
    cloth.push_back({x, 0.08f + 0.04f * std::sin(static_cast<float>(i) * 0.8f)});
  }
  l.FillPolygon(cloth, t(kPaper));
  // A coin on the cloth: the town's own emblem.
  l.FillCircle({0.07f, 0.26f}, 0.09f, t(kGold));
  l.StrokeCircle({0.07f, 0.26f}, 0.09f, 0.02f, t(Shade(kGold, 0.6f)));
}

void DrawBalloon(DrawList& l, const DrawableParams& p) {
  const Tint t{p.tint};
  std::vector<Vec2> string;
  for (int i = 0; i <= 10; ++i) {
    const float y = -0.02f - 0.48f * static_cast<float>(i) / 10.0f;
    string.push_back({0.03f * std::sin(static_cast<float>(i) * 1.3f), y});
  }
  // The string comes before the balloon, which covers its upper end.
  l.StrokePolyline(string, 0.015f, t(kInk));
  l.FillEllipse({0.0f, 0.24f}, {0.2f, 0.25f}, t(kPaper));
  const Vec2 knot[] = {{-0.04f, -0.04f}, {0.04f, -0.04f}, {0.0f, 0.01f}};
  l.FillConvex(knot, t(kPaper));
  // The highlight takes only the alpha of the tint and not its colour, so it stays pale on a
  // balloon of any colour yet fades along with it.
  l.FillEllipse({-0.07f, 0.32f}, {0.04f, 0.07f}, Fade(kPaper, 0.55f * p.tint.a));
}

void DrawNote(DrawList& l, const DrawableParams& p) {
  const Tint t{p.tint};
  l.FillEllipse({-0.18f, -0.3f}, {0.16f, 0.12f}, t(kPaper));
  l.FillEllipse({0.22f, -0.2f}, {0.16f, 0.12f}, t(kPaper));
  Line(l, {-0.04f, -0.28f}, {-0.04f, 0.4f}, 0.06f, t(kPaper));
  Line(l, {0.36f, -0.18f}, {0.36f, 0.48f}, 0.06f, t(kPaper));
  // The beam rises to the right as the stems do and overlaps their outer sides, so no gap shows at
  // the corners.
  const Vec2 beam[] = {{-0.07f, 0.32f}, {0.39f, 0.42f}, {0.39f, 0.52f}, {-0.07f, 0.42f}};
  l.FillConvex(beam, t(kPaper));
}

// ---- Rain --------------------------------------------------------------------------------------

void DrawRain(DrawList& l, const DrawableParams& p) {
  const Tint t{p.tint};
  // A fixed seed, with no parameter: the sheet is the same on each draw, so only its movement is
  // seen.
  Scatter s{17u};
  // Streaks in the bottom half, each repeated half a box higher: the sheet tiles vertically.
  for (int i = 0; i < 240; ++i) {
    const float x = s.Range(-0.5f, 0.5f);
    const float y = s.Range(-0.5f, 0.0f);
    const float len = s.Range(0.012f, 0.026f);
    const float alpha = s.Range(0.3f, 0.75f);
    // The random values are drawn before this loop, so both copies are identical. Moving the sheet
    // by half its height therefore lands on the same picture, and a scroll can jump back by that
    // amount unseen.
    for (const float dy : {0.0f, 0.5f}) {
      Line(l, {x, y + dy}, {x - 0.12f * len, y + dy - len}, 0.0011f, t(Fade(kAqua, alpha)));
    }
  }
}

void DrawUmbrella(DrawList& l, const DrawableParams& p) {
  const Tint t{p.tint};
  Line(l, {0.0f, 0.3f}, {0.0f, -0.38f}, 0.035f, t(kInk));
  std::vector<Vec2> hook;
  for (int i = 0; i <= 8; ++i) {
    // Half a circle through the bottom, from the foot of the shaft at x = 0 round to x = 0.14.
    hook.push_back(Vec2{0.07f, -0.38f} + Polar(180.0f + 180.0f * static_cast<float>(i) / 8.0f, 0.07f));
  }
  l.StrokePolyline(hook, 0.035f, t(kInk));
  // The canopy: a half disc with a scalloped rim.
  std::vector<Vec2> canopy;
  for (int i = 0; i <= 24; ++i)
    canopy.push_back(Vec2{0.0f, 0.12f} + Polar(180.0f * static_cast<float>(i) / 24.0f, 0.46f));
  // (from the right end over the top to the left end)
  // Scallops bulging down between the ribs, from left to right.
  for (int k = 0; k < 4; ++k) {
    // Four scallops of 0.23 span the canopy's 0.92, centred at -0.345, -0.115, 0.115 and 0.345.
    // The first starts at -0.46, where the arc over the top ended.
    const float cx = -0.345f + 0.23f * static_cast<float>(k);
    // Starts at 1 because the point at 0 is already in the outline, as the end of the arc or of
    // the scallop before.
    for (int i = 1; i <= 6; ++i) {
      const float a = (180.0f + 180.0f * static_cast<float>(i) / 6.0f) * kPi / 180.0f;
      canopy.push_back({cx + 0.115f * std::cos(a), 0.12f + 0.06f * std::sin(a)});
    }
  }
  l.FillPolygon(canopy, t(kPaper));
  l.FillCircle({0.0f, 0.59f}, 0.03f, t(kInk));
  for (const float x : {-0.23f, 0.0f, 0.23f}) Line(l, {0.0f, 0.58f}, {x, 0.13f}, 0.014f, t(Fade(kInk, 0.35f)));
}

void DrawPuddle(DrawList& l, const DrawableParams& p) {
  const Tint t{p.tint};
  l.FillEllipse({0.0f, 0.0f}, {0.5f, 0.22f}, t(Fade(kAqua, 0.35f)));
  l.FillEllipse({-0.12f, 0.05f}, {0.22f, 0.06f}, t(Fade(kPaper, 0.18f)));
}

void DrawRipple(DrawList& l, const DrawableParams& p) {
  const Tint t{p.tint};
  std::vector<Vec2> ring;
  for (int i = 0; i < 40; ++i) {
    const float a = 2.0f * kPi * static_cast<float>(i) / 40.0f;
    ring.push_back({0.46f * std::cos(a), 0.2f * std::sin(a)});
  }
  // The forty points stop one step short of the start; the last argument closes the ring.
  l.StrokePolyline(ring, 0.03f, t(kPaper), true);
}

void DrawClosedSign(DrawList& l, const DrawableParams& p) {
  const Tint t{p.tint};
  // The strings end at 0.05, a little below the board's upper edge at 0.1, so the board drawn
  // after them hides their ends.
  Line(l, {-0.3f, 0.05f}, {0.0f, 0.48f}, 0.03f, t(kInk));
  Line(l, {0.3f, 0.05f}, {0.0f, 0.48f}, 0.03f, t(kInk));
  l.FillCircle({0.0f, 0.48f}, 0.035f, t(kInk));
  l.FillRoundedRect(Box(-0.46f, -0.45f, 0.46f, 0.1f), 0.06f, t(Mix(kApricot, kInk, 0.35f)));
  l.StrokeRoundedRect(Box(-0.46f, -0.45f, 0.46f, 0.1f), 0.06f, 0.03f, t(Shade(kApricot, 0.35f)));
  // The disc and its bar are both centred on the middle of the board, at y = -0.175.
  l.FillCircle({0.0f, -0.175f}, 0.2f, t(kCoral));
  l.FillRoundedRect(Box(-0.13f, -0.21f, 0.13f, -0.14f), 0.02f, t(kPaper));
}

}  // namespace

// ---- Public ------------------------------------------------------------------------------------

void CutsceneSprite::Draw(DrawList& list, const RenderContext& context) {
  // Written as "not greater than zero" so that a NaN size is turned away too. Returning here,
  // before the transform is pushed, keeps the push and pop paired.
  if (sprite.empty() || !(size.x > 0.0f) || !(size.y > 0.0f)) return;
  // `color`'s alpha is already on the list: only its red, green and blue tint the drawing.
  const Color base = TintedColor({color.r, color.g, color.b, 1.0f});
  // Drawables are authored +y up; the canvas runs y down.
  list.PushTransform(Affine2::Scale({flipX ? -size.x : size.x, -size.y}));
  // The tint is multiplied into the sprite's own parameters for this one call and then put back;
  // otherwise it would be applied again on each draw and the picture would darken step by step.
  const Color saved = params.tint;
  params.tint = {params.tint.r * base.r, params.tint.g * base.g, params.tint.b * base.b, params.tint.a * base.a};
  context.drawables.Draw(sprite, list, params);
  params.tint = saved;
  list.PopTransform();
}

// Holds the same 25 names that RegisterCutsceneDrawings registers. The two lists are kept by hand,
// so a new drawing has to be entered in both.
std::vector<std::string_view> CutsceneDrawings::AllNames() {
  return {kShop,    kWindowLight, kShutter, kSkyline,  kTree,      kLamp,    kGlow,      kMoon, kSun,
          kCloud,   kSparkle,     kRocket,  kBurst,    kBurstRing, kBunting, kConfetti,  kDrum, kFlag,
          kBalloon, kNote,        kRain,    kUmbrella, kPuddle,    kRipple,  kClosedSign};
}

// Binds each name to its function. CutsceneSprite::Draw looks pictures up by these names, so the
// registry has to be filled before the sprites are drawn.
void RegisterCutsceneDrawings(DrawableRegistry& registry) {
  auto add = [&](std::string_view name, DrawableFunction draw) {
    registry.Register(std::string(name), std::move(draw));
  };
  add(CutsceneDrawings::kShop, DrawShop);
  add(CutsceneDrawings::kWindowLight, DrawWindowLight);
  add(CutsceneDrawings::kShutter, DrawShutter);
  add(CutsceneDrawings::kSkyline, DrawSkyline);
  add(CutsceneDrawings::kTree, DrawTree);
  add(CutsceneDrawings::kLamp, DrawLamp);
  add(CutsceneDrawings::kGlow, DrawGlow);
  add(CutsceneDrawings::kMoon, DrawMoon);
  add(CutsceneDrawings::kSun, DrawSun);
  add(CutsceneDrawings::kCloud, DrawCloud);
  add(CutsceneDrawings::kSparkle, DrawSparkle);
  add(CutsceneDrawings::kRocket, DrawRocket);
  add(CutsceneDrawings::kBurst, DrawBurst);
  add(CutsceneDrawings::kBurstRing, DrawBurstRing);
  add(CutsceneDrawings::kBunting, DrawBunting);
  add(CutsceneDrawings::kConfetti, DrawConfetti);
  add(CutsceneDrawings::kDrum, DrawDrum);
  add(CutsceneDrawings::kFlag, DrawFlag);
  add(CutsceneDrawings::kBalloon, DrawBalloon);
  add(CutsceneDrawings::kNote, DrawNote);
  add(CutsceneDrawings::kRain, DrawRain);
  add(CutsceneDrawings::kUmbrella, DrawUmbrella);
  add(CutsceneDrawings::kPuddle, DrawPuddle);
  add(CutsceneDrawings::kRipple, DrawRipple);
  add(CutsceneDrawings::kClosedSign, DrawClosedSign);
}

// ---- Stage ---------------------------------------------------------------------------------------

SceneObject& stage::Anchor(SceneObject& parent, std::string name, Vec2 at) {
  // A rectangle without size at the point `at` of the parent, so whatever is placed under it is
  // measured from that point.
  return panel_build::Place(parent, std::move(name), at, at, {}, {});
}

UIImage& stage::Backdrop(SceneObject& parent, std::string name, Color top, Color bottom) {
  SceneObject& object = panel_build::Stretch(parent, std::move(name));
  auto& image = object.Add<UIImage>();
  // Scenery does not take the pointer, so it cannot block a button; Picture does the same.
  image.raycastTarget = false;
  image.color = top;
  image.gradient = true;
  image.gradientEnd = bottom;
  return image;
}

UIImage& stage::Picture(SceneObject& parent, std::string name, std::string_view sprite, Vec2 anchor, Vec2 pivot,
                        Vec2 position, Vec2 size, Color color) {
  SceneObject& object = panel_build::Place(parent, std::move(name), anchor, pivot, position, size);
  auto& image = object.Add<UIImage>();
  image.raycastTarget = false;
  image.sprite = std::string(sprite);
  image.color = color;
  return image;
}

CutsceneSprite& stage::Actor(SceneObject& parent, std::string name, std::string_view sprite, Vec2 position, Vec2 size,
                             Color color) {
  SceneObject& object = parent.CreateChild(std::move(name));
  // An actor is placed by its transform and not by a rectangle, so the position counts from the
  // parent's origin. Its extent comes from the sprite's own size field, without which Draw shows
  // nothing.
  object.transform.localPosition = {position.x, position.y, 0.0f};
  auto& picture = object.Add<CutsceneSprite>();
  picture.sprite = std::string(sprite);
  picture.size = size;
  picture.color = color;
  return picture;
}

}  // namespace qm
