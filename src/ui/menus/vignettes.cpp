// The entries' vignettes: each map drawn from a small table of its ground, water, roads, shops
// and trees, in the unit box (+y up), through the drawable's tint; the later maps add their own
// details (walkers, stalls, a bridge and coins, a skyline, pumpkins and lanterns) over the table.
//
// Contents:
//   Scene table      the parts every vignette is drawn from, and DrawScene
//   Details          walkers, wide shops, stalls, coins, buildings, pumpkins, lanterns
//   Later maps       the station square, the market, the riverside, the big town, Halloween
//   Scenes           every vignette's table
//   Registering

#include "ui/menus/vignettes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "config/library_names.h"
#include "presentation/sprites.h"

namespace qm {

namespace {

using namespace palette;
using ink::Fade;
using ink::Shade;

// ---- Scene table -------------------------------------------------------------------------------

enum class ShopShape { Square, Triangle, Diamond, Dot, Line };

struct VignetteShop {
  Vec2 at;
  ShopShape shape;
  Color color;
};

struct VignetteTree {
  Vec2 at;
  float radius;
};

// Extra drawing of a scene in its unit box, through the vignette's tint.
using VignetteDetails = std::function<void(DrawList&, const ink::Tint&)>;

// One map as its vignette shows it.
struct VignetteScene {
  Color ground;
  Color groundEnd;
  std::vector<std::vector<Vec2>> roads;
  std::vector<Vec2> water;  // a pond or river bank polygon; empty: none
  std::vector<VignetteShop> shops;
  std::vector<VignetteTree> trees;
  bool night = false;  // the Map of the Moment's evening sky with its moon
};

// A scene's table with the details of its own drawn on the ground, under the roads (squares,
// quays), and over everything (walkers, stalls, lanterns).
struct Vignette {
  Vignette(VignetteScene table_) : table(std::move(table_)) {}  // a plain table converts: it has no details
  Vignette(VignetteScene table_, VignetteDetails underlay_, VignetteDetails overlay_)
      : table(std::move(table_)), underlay(std::move(underlay_)), overlay(std::move(overlay_)) {}
  VignetteScene table;
  VignetteDetails underlay;
  VignetteDetails overlay;
};

void DrawShop(DrawList& list, const VignetteShop& shop, const ink::Tint& t) {
  constexpr float s = 0.055f;
  const Vec2 c = shop.at;
  list.FillRoundedRect(Rect{c.x - s * 1.3f, c.y - s * 1.3f, s * 2.6f, s * 2.6f}, 0.02f, t(kInk));
  const Color fill = t(shop.color);
  switch (shop.shape) {
    case ShopShape::Square: list.FillRect(Rect{c.x - s * 0.8f, c.y - s * 0.8f, s * 1.6f, s * 1.6f}, fill); break;
    case ShopShape::Triangle: {
      const Vec2 p[] = {{c.x - s, c.y - s * 0.8f}, {c.x + s, c.y - s * 0.8f}, {c.x, c.y + s}};
      list.FillConvex(p, fill);
      break;
    }
    case ShopShape::Diamond: {
      const Vec2 p[] = {{c.x, c.y - s}, {c.x + s, c.y}, {c.x, c.y + s}, {c.x - s, c.y}};
      list.FillConvex(p, fill);
      break;
    }
    case ShopShape::Dot: list.FillCircle(c, s * 0.85f, fill); break;
    case ShopShape::Line: list.FillRect(Rect{c.x - s, c.y - s * 0.35f, s * 2.0f, s * 0.7f}, fill); break;
  }
}

// A road of the picture. One that leaves the picture ends square on its edge instead of in a
// round cap spilling out of the frame: its stroke stops short of the edge by as much as the cap
// reaches, and a quad, its outer side on the edge, fills the rest.
void DrawRoad(DrawList& list, std::vector<Vec2> road, float width, Color color) {
  const float half = width * 0.5f;
  for (const size_t end : {size_t{0}, road.size() - 1}) {
    if (road.size() < 2) break;
    const Vec2 at = road[end];
    const bool sideEdge = std::fabs(at.x) >= 0.499f;
    if (!sideEdge && std::fabs(at.y) < 0.499f) continue;
    const Vec2 from = road[end == 0 ? 1 : end - 1];
    const float length = std::hypot(at.x - from.x, at.y - from.y);
    if (!(length > 0.0f)) continue;
    const Vec2 d{(at.x - from.x) / length, (at.y - from.y) / length};
    // How straight it meets the edge: a road running along the edge keeps its cap.
    const float across = std::fabs(sideEdge ? d.x : d.y);
    if (across < 0.2f) continue;
    const float back = std::min(half / across, length);
    const Vec2 cut{at.x - d.x * back, at.y - d.y * back};
    const Vec2 n{-d.y * half, d.x * half};
    // The quad's outer corners slid along the road onto the edge line.
    auto onEdge = [&](Vec2 corner) {
      const float shift = sideEdge ? (at.x - corner.x) / d.x : (at.y - corner.y) / d.y;
      return Vec2{corner.x + d.x * shift, corner.y + d.y * shift};
    };
    const Vec2 quad[] = {{cut.x + n.x, cut.y + n.y},
                         onEdge({at.x + n.x, at.y + n.y}),
                         onEdge({at.x - n.x, at.y - n.y}),
                         {cut.x - n.x, cut.y - n.y}};
    list.FillConvex(quad, color);
    road[end] = cut;
  }
  list.StrokePolyline(road, width, color);
}

void DrawScene(DrawList& list, const DrawableParams& params, const Vignette& vignette) {
  const VignetteScene& scene = vignette.table;
  const ink::Tint t{params.tint};
  const Rect box{-0.5f, -0.5f, 1.0f, 1.0f};
  list.FillRect(box, LinearGradient{{0.0f, 0.5f}, {0.0f, -0.5f}, t(scene.ground), t(scene.groundEnd)});
  if (scene.night) {
    list.FillCircle({0.33f, 0.34f}, 0.08f, t(kPaper));
    list.FillCircle({0.37f, 0.37f}, 0.07f, t(scene.ground));
    for (Vec2 star : {Vec2{-0.3f, 0.4f}, Vec2{0.05f, 0.43f}, Vec2{-0.1f, 0.3f}})
      list.FillCircle(star, 0.012f, t(kGold));
  }
  if (!scene.water.empty()) list.FillPolygon(scene.water, t(ink::Fade(kAqua, 0.85f)));
  if (vignette.underlay) vignette.underlay(list, t);
  for (const auto& road : scene.roads) {
    DrawRoad(list, road, 0.085f, t(kNight));
    DrawRoad(list, road, 0.012f, t(ink::Fade(kMist, 0.7f)));
  }
  for (const VignetteTree& tree : scene.trees) {
    list.FillRect(Rect{tree.at.x - 0.008f, tree.at.y - tree.radius * 1.4f, 0.016f, tree.radius},
                  t(ink::Shade(kApricot, 0.5f)));
    list.FillCircle(tree.at, tree.radius, t(ink::Shade(kMint, 0.75f)));
    list.FillCircle({tree.at.x - tree.radius * 0.3f, tree.at.y + tree.radius * 0.3f}, tree.radius * 0.45f, t(kMint));
  }
  for (const VignetteShop& shop : scene.shops) DrawShop(list, shop, t);
  if (vignette.overlay) vignette.overlay(list, t);
}

const Color kMeadow{0.42f, 0.62f, 0.42f, 1.0f};
const Color kMeadowEnd{0.33f, 0.52f, 0.36f, 1.0f};

// ---- Details -----------------------------------------------------------------------------------

constexpr float kPi = 3.14159265358979f;

Rect Box(float x0, float y0, float x1, float y1) { return {x0, y0, x1 - x0, y1 - y0}; }

void Line(DrawList& list, Vec2 a, Vec2 b, float width, Color color) {
  const Vec2 points[] = {a, b};
  list.StrokePolyline(points, width, color);
}

// A small deterministic sequence in [0, 1): scattered details (walkers, windows, stars) always
// land at the same places.
struct Scatter {
  uint32_t state;
  float Next() {
    state = state * 1664525u + 1013904223u;
    return static_cast<float>(state >> 8) / 16777216.0f;
  }
  float Between(float low, float high) { return Lerp(low, high, Next()); }
};

// The walkers' own colours, as the map shows their kinds.
constexpr Color kWalkerColors[] = {kCoral, kSky, kTeal, kGold, kPlum, kRose, kPaper};

// A walker seen from above, heading towards `to`, with the faint trail of its last steps.
void Walker(DrawList& list, const ink::Tint& t, Vec2 at, Vec2 to, Color color) {
  const Vec2 d{to.x - at.x, to.y - at.y};
  const float length = std::sqrt(d.x * d.x + d.y * d.y);
  if (length > 0.0f) {
    const Vec2 back{at.x - d.x / length * 0.06f, at.y - d.y / length * 0.06f};
    Line(list, back, at, 0.014f, t(Fade(color, 0.35f)));
  }
  list.FillCircle(at, 0.019f, t(kInk));
  list.FillCircle(at, 0.012f, t(color));
}

// A wide shop of a street front: its dark frame, its wall, a lit window band and a door.
void WideShop(DrawList& list, const ink::Tint& t, const Rect& r, Color wall) {
  list.FillRoundedRect(r, 0.015f, t(kInk));
  const Rect inner{r.x + 0.012f, r.y + 0.012f, r.w - 0.024f, r.h - 0.024f};
  list.FillRect(inner, t(wall));
  list.FillRect(Rect{inner.x + 0.015f, inner.y + inner.h * 0.45f, inner.w - 0.03f, inner.h * 0.28f},
                t(Fade(kGold, 0.9f)));
  list.FillRect(Rect{inner.x + inner.w * 0.5f - 0.018f, inner.y, 0.036f, inner.h * 0.38f}, t(Shade(wall, 0.55f)));
}

// A market stall seen from the front: a table of goods under a striped awning with a scalloped
// edge, in `stripe` and paper.
void Stall(DrawList& list, const ink::Tint& t, const Rect& r, Color stripe, uint32_t seed) {
  const float awningHeight = r.h * 0.45f;
  const float tableTop = r.y + r.h - awningHeight;
  list.FillRoundedRect(Rect{r.x - 0.008f, r.y - 0.008f, r.w + 0.016f, r.h + 0.016f}, 0.012f, t(kInk));
  list.FillRect(Rect{r.x, r.y, r.w, tableTop - r.y}, t(Shade(kApricot, 0.55f)));
  Scatter goods{seed};
  for (float x = r.x + 0.02f; x < r.x + r.w - 0.01f; x += 0.032f) {
    list.FillCircle({x, tableTop - 0.018f}, 0.013f, t(kWalkerColors[static_cast<size_t>(goods.Next() * 6.0f)]));
  }
  constexpr int kStripes = 6;
  const float w = r.w / static_cast<float>(kStripes);
  for (int i = 0; i < kStripes; ++i) {
    const Color c = i % 2 == 0 ? stripe : kPaper;
    const float x = r.x + w * static_cast<float>(i);
    list.FillRect(Rect{x, tableTop, w, awningHeight}, t(c));
    list.FillCircle({x + w * 0.5f, tableTop}, w * 0.5f, t(c));
  }
}

// A gold coin, its rim a shade darker, a glint on its face.
void Coin(DrawList& list, const ink::Tint& t, Vec2 at, float radius) {
  list.FillCircle(at, radius * 1.18f, t(kInk));
  list.FillCircle(at, radius, t(Shade(kGold, 0.8f)));
  list.FillCircle(at, radius * 0.72f, t(kGold));
  list.FillRect(Rect{at.x - radius * 0.12f, at.y - radius * 0.4f, radius * 0.24f, radius * 0.8f},
                t(Shade(kGold, 0.75f)));
  list.FillCircle({at.x - radius * 0.35f, at.y + radius * 0.35f}, radius * 0.16f, t(kPaper));
}

// A stack of `count` coins seen from the side.
void CoinStack(DrawList& list, const ink::Tint& t, Vec2 base, int count) {
  for (int i = 0; i < count; ++i) {
    const Vec2 c{base.x, base.y + 0.018f * static_cast<float>(i)};
    list.FillEllipse(c, {0.04f, 0.016f}, t(kInk));
    list.FillEllipse({c.x, c.y + 0.003f}, {0.032f, 0.011f}, t(i + 1 == count ? kGold : Shade(kGold, 0.8f)));
  }
}

// A building of a skyline standing on `bottom`, with rows of windows of which the scatter lights
// most.
void Building(DrawList& list, const ink::Tint& t, const Rect& r, Color wall, Scatter& lights, float litShare) {
  list.FillRect(r, t(wall));
  const float pane = std::min(0.014f, r.w * 0.18f);
  for (float y = r.y + r.h - 0.03f; y > r.y + 0.025f; y -= 0.034f) {
    for (float x = r.x + 0.012f; x + pane < r.x + r.w - 0.006f; x += pane + 0.01f) {
      const float roll = lights.Next();
      if (roll < litShare) {
        list.FillRect(Rect{x, y, pane, 0.016f}, t(roll < litShare * 0.3f ? kApricot : kGold));
      } else {
        list.FillRect(Rect{x, y, pane, 0.016f}, t(Shade(wall, 0.7f)));
      }
    }
  }
}

// A carved pumpkin, its face lit from inside.
void Pumpkin(DrawList& list, const ink::Tint& t, Vec2 at, float r) {
  list.FillEllipse(at, {r * 1.3f, r * 1.02f}, t(kInk));
  list.FillEllipse({at.x - r * 0.45f, at.y}, {r * 0.7f, r * 0.92f}, t(Shade(kApricot, 0.8f)));
  list.FillEllipse({at.x + r * 0.45f, at.y}, {r * 0.7f, r * 0.92f}, t(Shade(kApricot, 0.8f)));
  list.FillEllipse(at, {r * 0.62f, r * 0.95f}, t(kApricot));
  list.FillRect(Rect{at.x - r * 0.1f, at.y + r * 0.8f, r * 0.2f, r * 0.4f}, t(Shade(kMint, 0.6f)));
  const Vec2 leftEye[] = {
      {at.x - r * 0.55f, at.y + r * 0.08f}, {at.x - r * 0.15f, at.y + r * 0.08f}, {at.x - r * 0.35f, at.y + r * 0.42f}};
  const Vec2 rightEye[] = {
      {at.x + r * 0.15f, at.y + r * 0.08f}, {at.x + r * 0.55f, at.y + r * 0.08f}, {at.x + r * 0.35f, at.y + r * 0.42f}};
  const Vec2 mouth[] = {
      {at.x - r * 0.6f, at.y - r * 0.2f},  {at.x - r * 0.3f, at.y - r * 0.32f}, {at.x, at.y - r * 0.2f},
      {at.x + r * 0.3f, at.y - r * 0.32f}, {at.x + r * 0.6f, at.y - r * 0.2f},  {at.x, at.y - r * 0.62f}};
  list.FillConvex(leftEye, t(kGold));
  list.FillConvex(rightEye, t(kGold));
  list.FillPolygon(mouth, t(kGold));
}

// A paper lantern hanging from its string, in its glow.
void Lantern(DrawList& list, const ink::Tint& t, Vec2 at, Color color) {
  list.FillCircle(at, 0.07f, t(Fade(color, 0.18f)));
  list.FillCircle(at, 0.045f, t(Fade(color, 0.3f)));
  Line(list, {at.x, at.y + 0.045f}, {at.x, at.y + 0.02f}, 0.006f, t(kInk));
  list.FillRoundedRect(Rect{at.x - 0.026f, at.y - 0.032f, 0.052f, 0.06f}, 0.022f, t(color));
  list.FillRect(Rect{at.x - 0.016f, at.y + 0.024f, 0.032f, 0.012f}, t(kInk));
  list.FillRect(Rect{at.x - 0.016f, at.y - 0.042f, 0.032f, 0.012f}, t(kInk));
  list.FillRect(Rect{at.x - 0.004f, at.y - 0.024f, 0.008f, 0.044f}, t(Fade(kPaper, 0.6f)));
}

// A little bat of the Halloween sky, wings spread.
void Bat(DrawList& list, const ink::Tint& t, Vec2 at, float s) {
  const Vec2 wings[] = {{at.x - s, at.y + s * 0.3f},         {at.x - s * 0.6f, at.y - s * 0.05f},
                        {at.x - s * 0.35f, at.y + s * 0.1f}, {at.x, at.y - s * 0.25f},
                        {at.x + s * 0.35f, at.y + s * 0.1f}, {at.x + s * 0.6f, at.y - s * 0.05f},
                        {at.x + s, at.y + s * 0.3f},         {at.x, at.y + s * 0.1f}};
  list.FillPolygon(wings, t(kInk));
  list.FillCircle({at.x, at.y}, s * 0.2f, t(kInk));
}

// ---- Later maps --------------------------------------------------------------------------------

// A crowded station square: a big paved plaza before the station, crowds of walkers converging on
// its fountain, wide shops along the front street.
Vignette StationSquare() {
  VignetteScene scene;
  scene.ground = Color{0.6f, 0.58f, 0.53f, 1.0f};
  scene.groundEnd = Color{0.5f, 0.48f, 0.44f, 1.0f};
  scene.roads = {{{-0.5f, -0.3f}, {0.5f, -0.3f}}, {{-0.5f, 0.1f}, {-0.4f, 0.1f}}, {{0.4f, 0.1f}, {0.5f, 0.1f}}};
  scene.trees = {{{-0.44f, -0.18f}, 0.04f}, {{0.44f, -0.18f}, 0.04f}};
  const VignetteDetails underlay = [](DrawList& list, const ink::Tint& t) {
    // The rails behind the station.
    Line(list, {-0.5f, 0.47f}, {0.5f, 0.47f}, 0.012f, t(Shade(kSlate, 0.7f)));
    Line(list, {-0.5f, 0.43f}, {0.5f, 0.43f}, 0.012f, t(Shade(kSlate, 0.7f)));
    for (float x = -0.48f; x < 0.5f; x += 0.05f) Line(list, {x, 0.415f}, {x, 0.485f}, 0.01f, t(Shade(kApricot, 0.4f)));
    // The plaza, paved in light stone with its joints.
    const Rect plaza = Box(-0.4f, -0.22f, 0.4f, 0.27f);
    list.FillRoundedRect(plaza, 0.05f, t(Color{0.82f, 0.79f, 0.71f, 1.0f}));
    for (float x = plaza.x + 0.08f; x < plaza.x + plaza.w; x += 0.08f) {
      Line(list, {x, plaza.y + 0.02f}, {x, plaza.y + plaza.h - 0.02f}, 0.004f, t(Fade(kSlate, 0.35f)));
    }
    for (float y = plaza.y + 0.08f; y < plaza.y + plaza.h; y += 0.08f) {
      Line(list, {plaza.x + 0.02f, y}, {plaza.x + plaza.w - 0.02f, y}, 0.004f, t(Fade(kSlate, 0.35f)));
    }
    // The fountain in its middle.
    list.FillCircle({0.0f, 0.02f}, 0.075f, t(kSlate));
    list.FillCircle({0.0f, 0.02f}, 0.06f, t(kAqua));
    list.FillCircle({0.0f, 0.02f}, 0.02f, t(kPaper));
    // The station: a long hall with its roof, its arches and its clock.
    list.FillRoundedRect(Box(-0.44f, 0.28f, 0.44f, 0.41f), 0.015f, t(kInk));
    list.FillRect(Box(-0.43f, 0.29f, 0.43f, 0.36f), t(Shade(kCoral, 0.75f)));
    list.FillRect(Box(-0.43f, 0.36f, 0.43f, 0.4f), t(Shade(kSlate, 0.8f)));
    for (float x = -0.36f; x < 0.4f; x += 0.12f) {
      list.FillRoundedRect(Rect{x - 0.025f, 0.29f, 0.05f, 0.055f}, 0.02f, t(Fade(kGold, 0.9f)));
    }
    list.FillCircle({0.0f, 0.4f}, 0.05f, t(kInk));
    list.FillCircle({0.0f, 0.4f}, 0.04f, t(kPaper));
    Line(list, {0.0f, 0.4f}, {0.0f, 0.43f}, 0.008f, t(kInk));
    Line(list, {0.0f, 0.4f}, {0.022f, 0.4f}, 0.008f, t(kInk));
  };
  const VignetteDetails overlay = [](DrawList& list, const ink::Tint& t) {
    // Wide shops along the front street.
    const Color walls[] = {kTeal, kSky, kPlum};
    for (int i = 0; i < 3; ++i) {
      const float x = -0.47f + 0.32f * static_cast<float>(i);
      WideShop(list, t, Rect{x, -0.49f, 0.3f, 0.13f}, Shade(walls[i], 0.85f));
    }
    // The crowd, from the street and the station's arches towards the fountain.
    Scatter scatter{606u};
    const Vec2 fountain{0.0f, 0.02f};
    for (int i = 0; i < 34; ++i) {
      const float angle = static_cast<float>(i) * 2.39996f;
      const float distance = scatter.Between(0.1f, 0.3f);
      const Vec2 at{fountain.x + std::cos(angle) * distance * 1.25f, fountain.y + std::sin(angle) * distance * 0.8f};
      Walker(list, t, at, fountain, kWalkerColors[static_cast<size_t>(i) % std::size(kWalkerColors)]);
    }
  };
  return {std::move(scene), underlay, overlay};
}

// A market that changes by the day: two rows of stalls under awnings of alternating colours
// along its street, bunting, and the flag of the day's calendar page.
Vignette DailyMarket() {
  VignetteScene scene;
  scene.ground = Color{0.7f, 0.62f, 0.45f, 1.0f};
  scene.groundEnd = Color{0.6f, 0.52f, 0.38f, 1.0f};
  scene.roads = {{{-0.5f, -0.05f}, {0.5f, -0.05f}}, {{0.0f, -0.05f}, {0.0f, -0.5f}}};
  scene.trees = {{{-0.42f, 0.4f}, 0.05f}, {{0.44f, 0.42f}, 0.045f}, {{0.42f, -0.42f}, 0.05f}};
  const VignetteDetails overlay = [](DrawList& list, const ink::Tint& t) {
    const Color awnings[] = {kCoral, kTeal, kGold, kPlum, kSky, kRose};
    for (int i = 0; i < 4; ++i) {
      const float x = -0.46f + 0.235f * static_cast<float>(i);
      Stall(list, t, Rect{x, 0.06f, 0.19f, 0.16f}, awnings[i], 70u + static_cast<uint32_t>(i));
    }
    for (int i = 0; i < 4; ++i) {
      const float x = i < 2 ? -0.46f + 0.215f * static_cast<float>(i) : 0.06f + 0.215f * static_cast<float>(i - 2);
      Stall(list, t, Rect{x, -0.36f, 0.17f, 0.15f}, awnings[(i + 3) % 6], 80u + static_cast<uint32_t>(i));
    }
    // Bunting from the corners to the flag's pole.
    const Vec2 pole{-0.06f, 0.24f};
    const Vec2 top{pole.x, 0.47f};
    for (const Vec2 from : {Vec2{-0.5f, 0.34f}, Vec2{0.5f, 0.34f}}) {
      Line(list, from, {top.x, top.y - 0.02f}, 0.005f, t(kInk));
      for (int k = 1; k < 6; ++k) {
        const Vec2 p = Lerp(from, Vec2{top.x, top.y - 0.02f}, static_cast<float>(k) / 6.0f);
        const Vec2 pennant[] = {{p.x - 0.018f, p.y}, {p.x + 0.018f, p.y}, {p.x, p.y - 0.04f}};
        list.FillConvex(pennant, t(awnings[static_cast<size_t>(k) % 6]));
      }
    }
    // The flag: a calendar page, the day of the market marked.
    Line(list, pole, top, 0.012f, t(kInk));
    list.FillCircle(top, 0.012f, t(kGold));
    const Vec2 flag[] = {
        {top.x, top.y - 0.02f}, {top.x + 0.2f, top.y - 0.035f}, {top.x + 0.2f, top.y - 0.155f}, {top.x, top.y - 0.14f}};
    list.FillConvex(flag, t(kPaper));
    const Vec2 header[] = {
        {top.x, top.y - 0.02f}, {top.x + 0.2f, top.y - 0.035f}, {top.x + 0.2f, top.y - 0.065f}, {top.x, top.y - 0.05f}};
    list.FillConvex(header, t(kCoral));
    for (int row = 0; row < 2; ++row) {
      for (int column = 0; column < 4; ++column) {
        const float x = top.x + 0.025f + 0.045f * static_cast<float>(column);
        const float y = top.y - 0.09f - 0.035f * static_cast<float>(row) - 0.003f * static_cast<float>(column);
        const bool today = row == 1 && column == 2;
        list.FillRect(Rect{x - 0.014f, y - 0.012f, 0.028f, 0.024f}, t(today ? kCoral : Fade(kSlate, 0.45f)));
      }
    }
    // A few shoppers on the street.
    Scatter scatter{707u};
    for (int i = 0; i < 9; ++i) {
      const Vec2 at{scatter.Between(-0.45f, 0.45f), scatter.Between(-0.1f, 0.0f)};
      Walker(list, t, at, {at.x + (i % 2 == 0 ? 0.1f : -0.1f), at.y},
             kWalkerColors[static_cast<size_t>(i) % std::size(kWalkerColors)]);
    }
  };
  return {std::move(scene), {}, overlay};
}

// A riverside of moneylenders: a river under a stone bridge, the lenders' houses along both
// quays with their stacks of coins, and coins glinting everywhere.
Vignette MoneylendersRiverside() {
  VignetteScene scene;
  scene.ground = kMeadow;
  scene.groundEnd = kMeadowEnd;
  scene.water = {{-0.5f, 0.08f}, {0.0f, 0.05f}, {0.5f, 0.0f}, {0.5f, -0.2f}, {0.0f, -0.14f}, {-0.5f, -0.12f}};
  scene.roads = {{{-0.5f, 0.2f}, {0.5f, 0.12f}},
                 {{-0.5f, -0.25f}, {0.5f, -0.32f}},
                 {{0.05f, 0.5f}, {0.05f, 0.16f}},
                 {{0.05f, -0.28f}, {0.05f, -0.5f}}};
  scene.shops = {{{-0.36f, 0.34f}, ShopShape::Square, kGold},
                 {{0.3f, 0.3f}, ShopShape::Diamond, kGold},
                 {{-0.25f, -0.4f}, ShopShape::Square, kGold},
                 {{0.34f, -0.42f}, ShopShape::Dot, kGold}};
  scene.trees = {{{-0.12f, 0.38f}, 0.05f}, {{0.44f, 0.44f}, 0.04f}, {{-0.44f, -0.42f}, 0.05f}};
  const VignetteDetails underlay = [](DrawList& list, const ink::Tint& t) {
    // The quays' stone edges and the river's ripples.
    const Vec2 upper[] = {{-0.5f, 0.08f}, {0.0f, 0.05f}, {0.5f, 0.0f}};
    const Vec2 lower[] = {{-0.5f, -0.12f}, {0.0f, -0.14f}, {0.5f, -0.2f}};
    list.StrokePolyline(upper, 0.03f, t(Color{0.74f, 0.72f, 0.66f, 1.0f}));
    list.StrokePolyline(lower, 0.03f, t(Color{0.74f, 0.72f, 0.66f, 1.0f}));
    Scatter ripples{808u};
    for (int i = 0; i < 9; ++i) {
      const float x = ripples.Between(-0.45f, 0.42f);
      const float y = Lerp(0.0f, -0.09f, ripples.Next()) - x * 0.06f;
      Line(list, {x, y}, {x + 0.06f, y - 0.004f}, 0.008f, t(Fade(kPaper, 0.55f)));
    }
  };
  const VignetteDetails overlay = [](DrawList& list, const ink::Tint& t) {
    // The bridge: its shadow on the water, its deck, its parapets and their posts.
    list.FillRect(Box(-0.04f, -0.2f, 0.16f, 0.1f), t(Fade(kInk, 0.25f)));
    list.FillRect(Box(-0.03f, -0.2f, 0.13f, 0.11f), t(Color{0.72f, 0.66f, 0.58f, 1.0f}));
    list.FillRect(Box(0.0f, -0.2f, 0.1f, 0.11f), t(kNight));
    for (const float x : {-0.03f, 0.13f}) {
      Line(list, {x, -0.21f}, {x, 0.12f}, 0.018f, t(Shade(kApricot, 0.45f)));
      for (float y = -0.18f; y < 0.11f; y += 0.075f) list.FillCircle({x, y}, 0.016f, t(kPaper));
    }
    // The lenders' coins: stacks at their doors, coins on the quays and one in the river.
    CoinStack(list, t, {-0.23f, 0.3f}, 4);
    CoinStack(list, t, {0.42f, 0.24f}, 3);
    CoinStack(list, t, {-0.38f, -0.42f}, 5);
    CoinStack(list, t, {0.22f, -0.45f}, 3);
    Coin(list, t, {-0.3f, 0.16f}, 0.03f);
    Coin(list, t, {0.26f, 0.17f}, 0.026f);
    Coin(list, t, {-0.08f, -0.31f}, 0.028f);
    Coin(list, t, {0.42f, -0.28f}, 0.03f);
    Coin(list, t, {-0.34f, -0.03f}, 0.024f);
    Coin(list, t, {0.33f, -0.1f}, 0.022f);
  };
  return {std::move(scene), underlay, overlay};
}

// The big town, the finale: a dense skyline at dusk around its clock tower, every other window lit.
Vignette BigTownAtDusk() {
  VignetteScene scene;
  scene.ground = Color{0.2f, 0.17f, 0.36f, 1.0f};      // the evening high above
  scene.groundEnd = Color{0.93f, 0.56f, 0.42f, 1.0f};  // the last light on the horizon
  const VignetteDetails underlay = [](DrawList& list, const ink::Tint& t) {
    Scatter stars{909u};
    for (int i = 0; i < 10; ++i) {
      list.FillCircle({stars.Between(-0.48f, 0.48f), stars.Between(0.3f, 0.48f)}, 0.007f, t(Fade(kPaper, 0.8f)));
    }
    // The sun going down behind the town.
    list.FillCircle({0.24f, -0.02f}, 0.2f, t(Fade(kGold, 0.25f)));
    list.FillCircle({0.24f, -0.02f}, 0.13f, t(Fade(kGold, 0.9f)));
    // The far row of roofs, then the clock tower, then the near row, densely packed.
    Scatter lights{9009u};
    const Color far{0.36f, 0.3f, 0.5f, 1.0f};
    for (float x = -0.5f; x < 0.5f;) {
      const float w = lights.Between(0.06f, 0.11f);
      Building(list, t, Box(x, -0.3f, std::min(x + w - 0.008f, 0.5f), lights.Between(-0.05f, 0.16f)), far, lights,
               0.3f);
      x += w;
    }
    const Color tower{0.24f, 0.2f, 0.34f, 1.0f};
    Building(list, t, Box(-0.07f, -0.3f, 0.07f, 0.24f), tower, lights, 0.5f);
    const Vec2 roof[] = {{-0.085f, 0.24f}, {0.085f, 0.24f}, {0.0f, 0.38f}};
    list.FillConvex(roof, t(Shade(tower, 0.8f)));
    Line(list, {0.0f, 0.37f}, {0.0f, 0.45f}, 0.01f, t(Shade(tower, 0.8f)));
    list.FillCircle({0.0f, 0.45f}, 0.012f, t(kGold));
    list.FillCircle({0.0f, 0.18f}, 0.055f, t(kInk));
    list.FillCircle({0.0f, 0.18f}, 0.045f, t(kPaper));
    Line(list, {0.0f, 0.18f}, {0.0f, 0.215f}, 0.008f, t(kInk));
    Line(list, {0.0f, 0.18f}, {0.026f, 0.166f}, 0.008f, t(kInk));
    const Color near{0.15f, 0.13f, 0.24f, 1.0f};
    for (float x = -0.5f; x < 0.5f;) {
      const float w = lights.Between(0.07f, 0.13f);
      const float top = std::fabs(x + w * 0.5f) < 0.1f ? -0.1f : lights.Between(-0.2f, 0.02f);
      Building(list, t, Box(x, -0.44f, std::min(x + w - 0.006f, 0.5f), top), near, lights, 0.62f);
      x += w;
    }
    // The street along the front with its lamps.
    list.FillRect(Box(-0.5f, -0.5f, 0.5f, -0.43f), t(kInk));
    for (float x = -0.45f; x < 0.5f; x += 0.1f) {
      list.FillCircle({x, -0.465f}, 0.018f, t(Fade(kGold, 0.3f)));
      list.FillCircle({x, -0.465f}, 0.008f, t(kGold));
    }
  };
  return {std::move(scene), underlay, {}};
}

// The height of the Halloween street's string of lanterns at `x`, sagging in the middle.
float LanternString(float x) { return 0.19f - 0.05f * std::cos(x * kPi); }

// The Map of the Moment of Halloween: a purple night under an orange moon, lanterns strung over
// the curved street, carved pumpkins along it.
Vignette HalloweenNight() {
  VignetteScene scene;
  scene.ground = Color{0.17f, 0.1f, 0.27f, 1.0f};
  scene.groundEnd = Color{0.36f, 0.17f, 0.3f, 1.0f};
  scene.roads = {{{-0.5f, -0.28f}, {-0.2f, -0.12f}, {0.2f, -0.12f}, {0.5f, -0.28f}}};
  scene.shops = {{{-0.34f, -0.03f}, ShopShape::Triangle, kApricot}, {{0.36f, -0.03f}, ShopShape::Diamond, kPlum}};
  const VignetteDetails underlay = [](DrawList& list, const ink::Tint& t) {
    Scatter stars{1031u};
    for (int i = 0; i < 12; ++i) {
      list.FillCircle({stars.Between(-0.48f, 0.48f), stars.Between(0.2f, 0.48f)}, 0.007f, t(Fade(kGold, 0.8f)));
    }
    // The moon, low and orange, and its bats.
    list.FillCircle({-0.24f, 0.3f}, 0.17f, t(Fade(kApricot, 0.18f)));
    list.FillCircle({-0.24f, 0.3f}, 0.12f, t(kApricot));
    list.FillCircle({-0.28f, 0.33f}, 0.025f, t(Shade(kApricot, 0.85f)));
    list.FillCircle({-0.19f, 0.26f}, 0.018f, t(Shade(kApricot, 0.85f)));
    Bat(list, t, {-0.22f, 0.31f}, 0.06f);
    Bat(list, t, {0.04f, 0.41f}, 0.045f);
    Bat(list, t, {0.26f, 0.35f}, 0.04f);
  };
  const VignetteDetails overlay = [](DrawList& list, const ink::Tint& t) {
    // Lanterns on a string sagging over the street.
    std::vector<Vec2> string;
    for (int i = 0; i <= 20; ++i) {
      const float x = -0.5f + static_cast<float>(i) * 0.05f;
      string.push_back({x, LanternString(x)});
    }
    list.StrokePolyline(string, 0.006f, t(Fade(kMist, 0.6f)));
    const Color lanterns[] = {kApricot, kPlum, kGold};
    for (int i = 0; i < 7; ++i) {
      const float x = -0.39f + 0.13f * static_cast<float>(i);
      Lantern(list, t, {x, LanternString(x) - 0.05f}, lanterns[i % 3]);
    }
    // The pumpkins along the street.
    Pumpkin(list, t, {-0.38f, -0.38f}, 0.07f);
    Pumpkin(list, t, {-0.14f, -0.41f}, 0.05f);
    Pumpkin(list, t, {0.12f, -0.37f}, 0.085f);
    Pumpkin(list, t, {0.38f, -0.41f}, 0.06f);
    Pumpkin(list, t, {0.0f, -0.03f}, 0.05f);
  };
  return {std::move(scene), underlay, overlay};
}

// ---- Scenes ------------------------------------------------------------------------------------

std::vector<std::pair<std::string_view, Vignette>> Scenes() {
  using S = ShopShape;
  std::vector<std::pair<std::string_view, Vignette>> out;
  // The tutorial: one straight road, three shops.
  out.push_back(
      {"vignette_tuto",
       VignetteScene{
           kMeadow,
           kMeadowEnd,
           {{{-0.5f, 0.0f}, {0.5f, 0.0f}}},
           {},
           {{{-0.28f, 0.14f}, S::Square, kTeal}, {{0.0f, -0.14f}, S::Line, kGold}, {{0.28f, 0.14f}, S::Square, kTeal}},
           {{{-0.38f, -0.3f}, 0.06f}, {{0.36f, -0.32f}, 0.07f}, {{0.1f, 0.34f}, 0.05f}}}});
  // Fernhollow: two roads crossing by a pond.
  out.push_back({"vignette_map_000",
                 VignetteScene{kMeadow,
                               kMeadowEnd,
                               {{{-0.5f, -0.1f}, {-0.1f, -0.1f}, {0.2f, 0.25f}, {0.5f, 0.25f}},
                                {{-0.2f, 0.5f}, {-0.1f, -0.1f}, {0.05f, -0.5f}}},
                               {{0.18f, -0.18f}, {0.42f, -0.12f}, {0.45f, -0.36f}, {0.22f, -0.42f}},
                               {{{-0.34f, 0.06f}, S::Diamond, kCoral},
                                {{0.26f, 0.4f}, S::Triangle, kGold},
                                {{-0.3f, -0.25f}, S::Square, kTeal},
                                {{0.1f, 0.06f}, S::Dot, kSky}},
                               {{{-0.4f, 0.34f}, 0.07f}, {{0.0f, 0.36f}, 0.05f}, {{-0.38f, -0.42f}, 0.05f}}}});
  // A loop around a central square.
  out.push_back({"vignette_map_001",
                 VignetteScene{Color{0.55f, 0.6f, 0.45f, 1.0f},
                               Color{0.45f, 0.5f, 0.38f, 1.0f},
                               {{{-0.3f, -0.3f}, {0.3f, -0.3f}, {0.3f, 0.3f}, {-0.3f, 0.3f}, {-0.3f, -0.3f}},
                                {{-0.5f, 0.0f}, {-0.3f, 0.0f}}},
                               {},
                               {{{0.0f, 0.0f}, S::Diamond, kPlum},
                                {{0.42f, 0.1f}, S::Square, kTeal},
                                {{0.0f, 0.42f}, S::Dot, kGold},
                                {{-0.15f, -0.42f}, S::Line, kCoral}},
                               {{{0.15f, 0.14f}, 0.05f}, {{-0.14f, -0.13f}, 0.05f}, {{0.42f, -0.4f}, 0.07f}}}});
  // A river town: a road along the water and a bridge.
  out.push_back({"vignette_map_002",
                 VignetteScene{kMeadow,
                               kMeadowEnd,
                               {{{-0.5f, 0.2f}, {0.5f, 0.2f}}, {{0.05f, 0.2f}, {0.05f, -0.5f}}},
                               {{-0.5f, -0.05f}, {0.5f, -0.15f}, {0.5f, -0.3f}, {-0.5f, -0.2f}},
                               {{{-0.3f, 0.36f}, S::Triangle, kGold},
                                {{0.3f, 0.36f}, S::Triangle, kRose},
                                {{0.22f, -0.42f}, S::Square, kTeal}},
                               {{{-0.35f, -0.4f}, 0.07f}, {{-0.18f, -0.38f}, 0.05f}, {{0.42f, 0.42f}, 0.05f}}}});
  // A zigzag hill road.
  out.push_back({"vignette_map_003",
                 VignetteScene{Color{0.62f, 0.58f, 0.42f, 1.0f},
                               Color{0.5f, 0.47f, 0.34f, 1.0f},
                               {{{-0.5f, -0.4f}, {0.3f, -0.25f}, {-0.3f, 0.05f}, {0.3f, 0.3f}, {-0.1f, 0.5f}}},
                               {},
                               {{{-0.3f, -0.15f}, S::Dot, kSky},
                                {{0.1f, 0.1f}, S::Square, kCoral},
                                {{0.35f, -0.05f}, S::Line, kGold},
                                {{-0.05f, 0.38f}, S::Diamond, kTeal}},
                               {{{0.4f, -0.42f}, 0.06f}, {{-0.4f, 0.3f}, 0.07f}}}});
  // A grid of streets.
  out.push_back({"vignette_map_004", VignetteScene{Color{0.5f, 0.55f, 0.58f, 1.0f},
                                                   Color{0.4f, 0.45f, 0.5f, 1.0f},
                                                   {{{-0.5f, -0.17f}, {0.5f, -0.17f}},
                                                    {{-0.5f, 0.17f}, {0.5f, 0.17f}},
                                                    {{-0.17f, -0.5f}, {-0.17f, 0.5f}},
                                                    {{0.17f, -0.5f}, {0.17f, 0.5f}}},
                                                   {},
                                                   {{{0.0f, 0.0f}, S::Square, kGold},
                                                    {{-0.34f, 0.34f}, S::Triangle, kTeal},
                                                    {{0.34f, -0.34f}, S::Diamond, kRose},
                                                    {{0.34f, 0.34f}, S::Dot, kSky},
                                                    {{-0.34f, -0.34f}, S::Line, kCoral}},
                                                   {{{0.0f, 0.36f}, 0.05f}, {{0.0f, -0.36f}, 0.05f}}}});
  // A roundabout with spokes by a lake.
  out.push_back(
      {"vignette_map_005",
       VignetteScene{
           kMeadow,
           kMeadowEnd,
           {{{-0.5f, 0.0f}, {-0.15f, 0.0f}},
            {{0.15f, 0.0f}, {0.5f, 0.0f}},
            {{0.0f, 0.15f}, {0.0f, 0.5f}},
            {{0.0f, 0.15f}, {0.15f, 0.0f}, {0.0f, -0.15f}, {-0.15f, 0.0f}, {0.0f, 0.15f}}},
           {{-0.45f, -0.2f}, {-0.1f, -0.28f}, {-0.15f, -0.46f}, {-0.45f, -0.46f}},
           {{{0.3f, 0.14f}, S::Triangle, kPlum}, {{-0.3f, 0.14f}, S::Square, kGold}, {{0.14f, 0.34f}, S::Dot, kTeal}},
           {{{0.3f, -0.3f}, 0.07f}, {{0.38f, -0.12f}, 0.05f}, {{-0.36f, 0.38f}, 0.06f}}}});
  // The Map of the Moment: an evening market along a curved street.
  out.push_back({"vignette_motm", VignetteScene{Color{0.2f, 0.22f, 0.36f, 1.0f},
                                                Color{0.28f, 0.3f, 0.42f, 1.0f},
                                                {{{-0.5f, -0.3f}, {-0.2f, -0.1f}, {0.2f, -0.1f}, {0.5f, -0.3f}}},
                                                {},
                                                {{{-0.3f, 0.04f}, S::Triangle, kApricot},
                                                 {{0.0f, 0.06f}, S::Diamond, kGold},
                                                 {{0.3f, 0.04f}, S::Triangle, kApricot},
                                                 {{0.0f, -0.34f}, S::Dot, kRose}},
                                                {{{-0.4f, -0.42f}, 0.05f}, {{0.4f, -0.44f}, 0.05f}},
                                                true}});
  out.push_back({"vignette_map_006", StationSquare()});
  out.push_back({"vignette_map_007", DailyMarket()});
  out.push_back({"vignette_map_008", MoneylendersRiverside()});
  out.push_back({"vignette_map_009", BigTownAtDusk()});
  out.push_back({"vignette_motm_halloween", HalloweenNight()});
  return out;
}

}  // namespace

// ---- Registering -------------------------------------------------------------------------------

void RegisterVignetteDrawings(DrawableRegistry& registry) {
  for (auto& [name, vignette] : Scenes()) {
    registry.Register(std::string(name),
                      [vignette = std::move(vignette)](DrawList& list, const DrawableParams& params) {
                        DrawScene(list, params, vignette);
                      });
  }
  // Every name the catalogue may use has its picture (a plain ground for one added without a
  // scene of its own).
  for (std::string_view name : kVignetteNames) {
    if (!registry.Has(name)) {
      registry.Register(std::string(name), [](DrawList& list, const DrawableParams& params) {
        list.FillRect(Rect{-0.5f, -0.5f, 1.0f, 1.0f}, ink::Tint{params.tint}(kMeadow));
      });
    }
  }
}

}  // namespace qm
