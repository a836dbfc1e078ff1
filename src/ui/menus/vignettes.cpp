// The entries' vignettes: each map drawn from a small table of its ground, water, roads, shops
// and trees, in the unit box (+y up), through the drawable's tint.

#include "ui/menus/vignettes.h"

#include <string>
#include <vector>

#include "config/library_names.h"
#include "presentation/sprites.h"

namespace qm {

namespace {

using namespace palette;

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

void DrawScene(DrawList& list, const DrawableParams& params, const VignetteScene& scene) {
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
  for (const auto& road : scene.roads) {
    list.StrokePolyline(road, 0.085f, t(kNight));
    list.StrokePolyline(road, 0.012f, t(ink::Fade(kMist, 0.7f)));
  }
  for (const VignetteTree& tree : scene.trees) {
    list.FillRect(Rect{tree.at.x - 0.008f, tree.at.y - tree.radius * 1.4f, 0.016f, tree.radius},
                  t(ink::Shade(kApricot, 0.5f)));
    list.FillCircle(tree.at, tree.radius, t(ink::Shade(kMint, 0.75f)));
    list.FillCircle({tree.at.x - tree.radius * 0.3f, tree.at.y + tree.radius * 0.3f}, tree.radius * 0.45f, t(kMint));
  }
  for (const VignetteShop& shop : scene.shops) DrawShop(list, shop, t);
}

const Color kMeadow{0.42f, 0.62f, 0.42f, 1.0f};
const Color kMeadowEnd{0.33f, 0.52f, 0.36f, 1.0f};

std::vector<std::pair<std::string_view, VignetteScene>> Scenes() {
  using S = ShopShape;
  std::vector<std::pair<std::string_view, VignetteScene>> out;
  // The tutorial: one straight road, three shops.
  out.push_back(
      {"vignette_tuto",
       {kMeadow,
        kMeadowEnd,
        {{{-0.5f, 0.0f}, {0.5f, 0.0f}}},
        {},
        {{{-0.28f, 0.14f}, S::Square, kTeal}, {{0.0f, -0.14f}, S::Line, kGold}, {{0.28f, 0.14f}, S::Square, kTeal}},
        {{{-0.38f, -0.3f}, 0.06f}, {{0.36f, -0.32f}, 0.07f}, {{0.1f, 0.34f}, 0.05f}}}});
  // Fernhollow: two roads crossing by a pond.
  out.push_back({"vignette_map_000",
                 {kMeadow,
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
  out.push_back(
      {"vignette_map_001",
       {Color{0.55f, 0.6f, 0.45f, 1.0f},
        Color{0.45f, 0.5f, 0.38f, 1.0f},
        {{{-0.3f, -0.3f}, {0.3f, -0.3f}, {0.3f, 0.3f}, {-0.3f, 0.3f}, {-0.3f, -0.3f}}, {{-0.5f, 0.0f}, {-0.3f, 0.0f}}},
        {},
        {{{0.0f, 0.0f}, S::Diamond, kPlum},
         {{0.42f, 0.1f}, S::Square, kTeal},
         {{0.0f, 0.42f}, S::Dot, kGold},
         {{-0.15f, -0.42f}, S::Line, kCoral}},
        {{{0.15f, 0.14f}, 0.05f}, {{-0.14f, -0.13f}, 0.05f}, {{0.42f, -0.4f}, 0.07f}}}});
  // A river town: a road along the water and a bridge.
  out.push_back({"vignette_map_002",
                 {kMeadow,
                  kMeadowEnd,
                  {{{-0.5f, 0.2f}, {0.5f, 0.2f}}, {{0.05f, 0.2f}, {0.05f, -0.5f}}},
                  {{-0.5f, -0.05f}, {0.5f, -0.15f}, {0.5f, -0.3f}, {-0.5f, -0.2f}},
                  {{{-0.3f, 0.36f}, S::Triangle, kGold},
                   {{0.3f, 0.36f}, S::Triangle, kRose},
                   {{0.22f, -0.42f}, S::Square, kTeal}},
                  {{{-0.35f, -0.4f}, 0.07f}, {{-0.18f, -0.38f}, 0.05f}, {{0.42f, 0.42f}, 0.05f}}}});
  // A zigzag hill road.
  out.push_back({"vignette_map_003",
                 {Color{0.62f, 0.58f, 0.42f, 1.0f},
                  Color{0.5f, 0.47f, 0.34f, 1.0f},
                  {{{-0.5f, -0.4f}, {0.3f, -0.25f}, {-0.3f, 0.05f}, {0.3f, 0.3f}, {-0.1f, 0.5f}}},
                  {},
                  {{{-0.3f, -0.15f}, S::Dot, kSky},
                   {{0.1f, 0.1f}, S::Square, kCoral},
                   {{0.35f, -0.05f}, S::Line, kGold},
                   {{-0.05f, 0.38f}, S::Diamond, kTeal}},
                  {{{0.4f, -0.42f}, 0.06f}, {{-0.4f, 0.3f}, 0.07f}}}});
  // A grid of streets.
  out.push_back({"vignette_map_004",
                 {Color{0.5f, 0.55f, 0.58f, 1.0f},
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
       {kMeadow,
        kMeadowEnd,
        {{{-0.5f, 0.0f}, {-0.15f, 0.0f}},
         {{0.15f, 0.0f}, {0.5f, 0.0f}},
         {{0.0f, 0.15f}, {0.0f, 0.5f}},
         {{0.0f, 0.15f}, {0.15f, 0.0f}, {0.0f, -0.15f}, {-0.15f, 0.0f}, {0.0f, 0.15f}}},
        {{-0.45f, -0.2f}, {-0.1f, -0.28f}, {-0.15f, -0.46f}, {-0.45f, -0.46f}},
        {{{0.3f, 0.14f}, S::Triangle, kPlum}, {{-0.3f, 0.14f}, S::Square, kGold}, {{0.14f, 0.34f}, S::Dot, kTeal}},
        {{{0.3f, -0.3f}, 0.07f}, {{0.38f, -0.12f}, 0.05f}, {{-0.36f, 0.38f}, 0.06f}}}});
  // The Map of the Moment: an evening market along a curved street.
  out.push_back({"vignette_motm",
                 {Color{0.2f, 0.22f, 0.36f, 1.0f},
                  Color{0.28f, 0.3f, 0.42f, 1.0f},
                  {{{-0.5f, -0.3f}, {-0.2f, -0.1f}, {0.2f, -0.1f}, {0.5f, -0.3f}}},
                  {},
                  {{{-0.3f, 0.04f}, S::Triangle, kApricot},
                   {{0.0f, 0.06f}, S::Diamond, kGold},
                   {{0.3f, 0.04f}, S::Triangle, kApricot},
                   {{0.0f, -0.34f}, S::Dot, kRose}},
                  {{{-0.4f, -0.42f}, 0.05f}, {{0.4f, -0.44f}, 0.05f}},
                  true}});
  return out;
}

}  // namespace

void RegisterVignetteDrawings(DrawableRegistry& registry) {
  for (auto& [name, scene] : Scenes()) {
    registry.Register(std::string(name), [scene = std::move(scene)](DrawList& list, const DrawableParams& params) {
      DrawScene(list, params, scene);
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
