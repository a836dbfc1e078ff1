// The map's renderers: walkers, shops and their windows, influencers, emitters, stat labels, roads
// and decor, drawn each frame from the simulation's state, and AddGameView and AddMapView, which
// put them on the map.
//
// Contents:
//   Sizes of the map's pieces
//   Helpers                    sprites, labels, hashes
//   Props
//   Windows
//   Map picture
//   Night lights
//   Particles
//   Shop locations
//   Shop lights
//   Location stats
//   Influencer locations
//   Emitters
//   Walkers
//   Assembly                   AddGameView, AddMapView

#include "presentation/map_view.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string_view>

#include "config/libraries.h"
#include "engine/runtime/engine.h"
#include "presentation/sprites.h"
#include "simulation/emitter.h"
#include "simulation/influencer.h"
#include "simulation/path.h"
#include "simulation/shop.h"
#include "simulation/walker.h"

namespace qm {

using namespace palette;

namespace {

// Turns degrees into radians for the smoke puffs and sets the phases of the drifting motes and the
// walkers' hop.
constexpr float kPi = 3.14159265358979f;

// ---- Sizes of the map's pieces, in world units ----------------------------------------------------

constexpr float kShopPadSize = 1.0f;
constexpr float kBuildingSize = 0.74f;
// Raised by 0.06, the building spans y from -0.31 to 0.43 on the pad, which leaves the strip below
// it to the first row of windows at -0.37.
constexpr Vec2 kBuildingCenter{0.0f, 0.06f};
constexpr float kAddMarkerSize = 0.4f;
constexpr float kLevelBadgeSize = 0.36f;
// The level badge takes the upper right corner and the delay sign the upper left. With their sizes
// they span x 0.18 to 0.54 and -0.53 to -0.19, so they don't meet.
constexpr Vec2 kLevelBadgeCenter{0.36f, 0.36f};
constexpr float kDelaySize = 0.34f;
constexpr Vec2 kDelayCenter{-0.36f, 0.38f};
constexpr float kWindowSize = 0.13f;
// Has to stay above the window size plus its frame of 0.018 on both sides: 0.13 + 0.036 = 0.166,
// which leaves 0.004 between neighbouring frames.
constexpr float kWindowSpacing = 0.17f;
constexpr float kWindowRowY = -0.37f;
constexpr int kWindowsPerRow = 4;
// Wider than the pads and the emitter's ring, so that the selection ring runs around them. Shops,
// influencers and emitters share it.
constexpr float kSelectionSize = 1.3f;
constexpr float kInfluencerPadSize = 0.9f;
constexpr float kInfluencerIconSize = 0.58f;
constexpr float kEmitterRingSize = 0.95f;
constexpr float kEmitterNumberSize = 0.46f;
constexpr float kWalkerSize = 0.42f;
constexpr float kWalkerLift = 0.17f;  // the figure stands on the path, its centre above it
constexpr float kEmotionSize = 0.4f;
constexpr Vec2 kEmotionOffset{0.2f, 0.52f};
constexpr float kStatTextSize = 0.26f;
constexpr float kArrowSize = 0.46f;
constexpr float kGlyphSize = 0.3f;
constexpr float kSmokeDuration = 0.9f;
// The simulation may name this sprite for the refused walkers; LocationStatsRenderer falls back to
// another one when no drawable has the name.
constexpr std::string_view kRefusedEmoticon = "Refused_Emoticon";
constexpr float kFootpathWidth = 0.4f;  // of the road's width

// ---- Helpers ---------------------------------------------------------------------------------------

constexpr Color Mul(Color c, Color t) { return {c.r * t.r, c.g * t.g, c.b * t.b, c.a * t.a}; }
constexpr Color Fade(Color c, float a) { return {c.r, c.g, c.b, c.a * a}; }
constexpr Color Rgb(float r, float g, float b) { return {r, g, b, 1.0f}; }

// The renderer's colour as a tint of its red, green and blue (its alpha fades the whole list).
Color TintRgb(const Renderer& r, Color c) { return {c.r * r.color.r, c.g * r.color.g, c.b * r.color.b, c.a}; }

// One parameter set shared by every sprite drawn here, so that drawing allocates nothing.
DrawableParams& SharedParams() {
  // Both keys are inserted here, once, because Sprite looks them up and writes through the result
  // without testing it. A further parameter for Sprite has to be added here first.
  static DrawableParams params = [] {
    DrawableParams p;
    p.floats[std::string(kPercentParam)] = 0.0f;
    p.floats[std::string(kIsBrokeParam)] = 0.0f;
    return p;
  }();
  return params;
}

// Draws a drawable by name in a space where its unit size becomes `size` around `center`. Tint and
// both parameters are written on every call that draws, since the set is shared and still holds
// the values of the previous sprite.
void Sprite(DrawList& l, const RenderContext& ctx, std::string_view name, Vec2 center, Vec2 size, Color tint,
            float percent = 0.0f, float isBroke = 0.0f) {
  // An empty name draws nothing, so callers can pass on a sprite name from the simulation that has
  // not been set.
  if (name.empty()) return;
  DrawableParams& p = SharedParams();
  p.tint = tint;
  p.floats.find(kPercentParam)->second = percent;
  p.floats.find(kIsBrokeParam)->second = isBroke;
  l.PushTransform(Affine2::TRS(center, 0.0f, size));
  ctx.drawables.Draw(name, l, p);
  l.PopTransform();
}

void Sprite(DrawList& l, const RenderContext& ctx, std::string_view name, Vec2 center, float size, Color tint) {
  Sprite(l, ctx, name, center, Vec2{size, size}, tint);
}

// The width of a line of text in the current space.
float TextWidth(const DrawList& l, const RenderContext& ctx, std::string_view text, float size, bool bold) {
  // The text is measured at the size it will have after the current transform, and the width is
  // brought back into local units. Size 0.26 under a scale of 100 is measured at 26, and a result
  // of 52 becomes 0.52.
  const float scale = l.transform().UniformScale();
  if (ctx.textMeasure != nullptr && scale > 0.0f) return ctx.textMeasure->Measure(text, size * scale, bold).x / scale;
  // Without a measurer, or under a zero scale, the width is estimated at 0.58 of the size per
  // byte: "12" at size 0.26 gives about 0.30.
  return 0.58f * size * static_cast<float>(text.size());
}

// The width of a label's capsule.
float LabelWidth(const DrawList& l, const RenderContext& ctx, std::string_view text, float size) {
  // The 0.9 is split into 0.45 of the text size at either end. LocationStatsRenderer lays out its
  // rows with this same width, so a change here moves label and row together. The text is measured
  // bold because Label draws it bold.
  return TextWidth(l, ctx, text, size, true) + size * 0.9f;
}

// A label on a dark capsule, centred on `center`, readable on the day and the night ground. The
// capsule is opaque: nothing of the map shows through the figure.
void Label(DrawList& l, const RenderContext& ctx, Vec2 center, std::string_view text, float size, Color ink) {
  const float w = LabelWidth(l, ctx, text, size);
  const float h = size * 1.45f;
  // The corner radius is half the height, which makes the ends round. At size 0.26 the capsule is
  // 0.377 high.
  const Rect capsule{center.x - w * 0.5f, center.y - h * 0.5f, w, h};
  l.FillRoundedRect(capsule, h * 0.5f, kInk);
  l.StrokeRoundedRect(capsule, h * 0.5f, size * 0.08f, Fade(kPaper, 0.35f));
  TextStyle style;
  style.size = size;
  style.color = ink;
  style.align = TextAlign::Center;
  style.valign = TextVAlign::Middle;
  style.bold = true;
  l.Text(center, text, style);
}

// A deterministic spread of numbers in [0, 1) for the decor.
float Hash01(uint32_t n) {
  n = (n ^ 61u) ^ (n >> 16);
  n *= 9u;
  n ^= n >> 4;
  n *= 0x27d4eb2du;
  n ^= n >> 15;
  // Keeps the low 24 bits, which a float holds exactly, and divides by 2 to the 24th. The highest
  // result is 16777215 / 16777216, so 1 is not reached.
  return static_cast<float>(n & 0xFFFFFFu) / 16777216.0f;
}

// Takes half sizes: centre (1, 2) with half size (0.5, 0.25) gives x 0.5, y 1.75, width 1, height
// 0.5.
Rect Box(Vec2 c, Vec2 half) { return {c.x - half.x, c.y - half.y, 2.0f * half.x, 2.0f * half.y}; }

// An open shop's building and an open influencer's icon are lit: under the map's tint they keep
// most of their own colour, so that by night they stand out of their dark pads.
constexpr float kLitShare = 0.85f;
// Moves each channel 85% of the way to white. The default night tint (0, 0, 1) becomes (0.85,
// 0.85, 1), and white stays white. The alpha is kept.
Color LitTint(Color tint) {
  return {Lerp(tint.r, 1.0f, kLitShare), Lerp(tint.g, 1.0f, kLitShare), Lerp(tint.b, 1.0f, kLitShare), tint.a};
}

// ---- Props --------------------------------------------------------------------------------------

struct Prop {
  // The drawing context of one prop. The prop's origin is the point where it touches the ground,
  // and its shapes are built upwards from there.
  DrawList& l;
  Color tint;
  float flip;  // -1 mirrors the prop
  Color c(Color base) const { return Mul(base, tint); }
  // Mirrors a point, not a shape. That is enough because the shapes placed with it are symmetric
  // about their own centre; a lopsided polygon would need its corners passed through here one by
  // one.
  Vec2 p(float x, float y) const { return {x * flip, y}; }
  void Shadow(float w) const { l.FillEllipse({0.0f, 0.0f}, {w, w * 0.28f}, c(Fade(kInk, 0.16f))); }
};

// The props' colours before the map's tint is multiplied in. Under the default night tint (0, 0,
// 1), kLeaf comes out as (0, 0, 0.44).
constexpr Color kTrunk = Rgb(0.56f, 0.42f, 0.32f);
constexpr Color kLeaf = Rgb(0.47f, 0.67f, 0.44f);
constexpr Color kLeafDark = Rgb(0.36f, 0.55f, 0.38f);
constexpr Color kLeafLight = Rgb(0.60f, 0.78f, 0.54f);
constexpr Color kPine = Rgb(0.31f, 0.53f, 0.42f);
constexpr Color kPineDark = Rgb(0.25f, 0.44f, 0.36f);
constexpr Color kWall = Rgb(0.94f, 0.87f, 0.76f);
constexpr Color kWallLine = Rgb(0.72f, 0.62f, 0.52f);
constexpr Color kRoof = Rgb(0.80f, 0.46f, 0.37f);
constexpr Color kWood = Rgb(0.67f, 0.49f, 0.35f);
constexpr Color kWindowPane = Rgb(0.55f, 0.64f, 0.75f);
constexpr Color kPost = Rgb(0.37f, 0.39f, 0.46f);
constexpr Color kLampHead = Rgb(0.99f, 0.91f, 0.68f);
constexpr Color kWater = Rgb(0.55f, 0.74f, 0.86f);
constexpr Color kWaterLight = Rgb(0.68f, 0.83f, 0.92f);
constexpr Color kWaterRim = Rgb(0.46f, 0.63f, 0.75f);
constexpr Color kNightGlow = Rgb(1.0f, 0.85f, 0.55f);

// Where a house's window and a lamp's head are, in the prop's own units (before flipping).
constexpr Vec2 kHouseWindow{-0.14f, 0.2f};
// Used both by DrawHouse and by NightLightsRenderer, so that the light at night covers the pane
// exactly. Move the window here and not in one of them.
constexpr Vec2 kHouseWindowHalf{0.07f, 0.06f};
// Lies on the prop's axis, so mirroring doesn't move it. NightLightsRenderer relies on that and
// ignores the flip for lamps.
constexpr Vec2 kLampHeadAt{0.0f, 0.46f};

// Painted from back to front: shadow, trunk, the dark disc as the shaded underside, the lighter
// crown over it and the highlight last. The highlight sits left of the middle, which is what a
// flip changes most visibly.
void DrawTree(const Prop& q) {
  q.Shadow(0.26f);
  q.l.FillRect(Rect{-0.04f, 0.0f, 0.08f, 0.22f}, q.c(kTrunk));
  q.l.FillCircle(q.p(0.0f, 0.3f), 0.23f, q.c(kLeafDark));
  q.l.FillCircle(q.p(0.0f, 0.35f), 0.22f, q.c(kLeaf));
  q.l.FillCircle(q.p(-0.13f, 0.27f), 0.14f, q.c(kLeaf));
  q.l.FillCircle(q.p(0.13f, 0.28f), 0.15f, q.c(kLeaf));
  q.l.FillCircle(q.p(-0.06f, 0.42f), 0.08f, q.c(kLeafLight));
}

// The upper triangle starts at 0.28, below the lower one's tip at 0.42, so the two tiers overlap
// without a gap. The shape is symmetric, so the flip has no effect on it.
void DrawPine(const Prop& q) {
  q.Shadow(0.2f);
  q.l.FillRect(Rect{-0.035f, 0.0f, 0.07f, 0.14f}, q.c(kTrunk));
  const Vec2 low[] = {{-0.22f, 0.1f}, {0.22f, 0.1f}, {0.0f, 0.42f}};
  const Vec2 high[] = {{-0.17f, 0.28f}, {0.17f, 0.28f}, {0.0f, 0.6f}};
  q.l.FillConvex(low, q.c(kPineDark));
  q.l.FillConvex(high, q.c(kPine));
}

void DrawBush(const Prop& q) {
  q.Shadow(0.22f);
  q.l.FillCircle(q.p(-0.1f, 0.09f), 0.1f, q.c(kLeafDark));
  q.l.FillCircle(q.p(0.09f, 0.1f), 0.11f, q.c(kLeaf));
  q.l.FillCircle(q.p(0.0f, 0.16f), 0.1f, q.c(kLeaf));
  q.l.FillCircle(q.p(-0.03f, 0.2f), 0.04f, q.c(kLeafLight));
}

void DrawHouse(const Prop& q) {
  q.Shadow(0.36f);
  const Rect body{-0.28f, 0.0f, 0.56f, 0.36f};
  q.l.FillRect(body, q.c(kWall));
  q.l.StrokeRect(body, 0.02f, q.c(kWallLine));
  // The roof starts at 0.34, a little below the top of the walls at 0.36, and so hides the wall's
  // upper outline. It also reaches 0.07 past the walls on both sides.
  const Vec2 roof[] = {{-0.35f, 0.34f}, {0.35f, 0.34f}, {0.0f, 0.6f}};
  q.l.FillConvex(roof, q.c(kRoof));
  const Vec2 door = q.p(0.13f, 0.1f);
  q.l.FillRect(Box(door, {0.06f, 0.1f}), q.c(kWood));
  q.l.FillRect(Box(q.p(kHouseWindow.x, kHouseWindow.y), kHouseWindowHalf), q.c(kWindowPane));
}

// Symmetric but for the widths of the back's posts, and drawn without the flip.
void DrawBench(const Prop& q) {
  q.Shadow(0.24f);
  q.l.FillRect(Rect{-0.19f, 0.0f, 0.035f, 0.1f}, q.c(kPost));
  q.l.FillRect(Rect{0.155f, 0.0f, 0.035f, 0.1f}, q.c(kPost));
  q.l.FillRoundedRect(Rect{-0.23f, 0.08f, 0.46f, 0.05f}, 0.02f, q.c(kWood));
  q.l.FillRoundedRect(Rect{-0.23f, 0.17f, 0.46f, 0.05f}, 0.02f, q.c(kWood));
  q.l.FillRect(Rect{-0.19f, 0.12f, 0.03f, 0.06f}, q.c(kPost));
  q.l.FillRect(Rect{0.16f, 0.12f, 0.03f, 0.06f}, q.c(kPost));
}

void DrawLamp(const Prop& q) {
  q.Shadow(0.1f);
  q.l.FillRect(Rect{-0.018f, 0.0f, 0.036f, 0.44f}, q.c(kPost));
  q.l.FillCircle(kLampHeadAt, 0.055f, q.c(kLampHead));
  q.l.FillPie({kLampHeadAt.x, kLampHeadAt.y + 0.03f}, 0.07f, 0.0f, 180.0f, q.c(kPost));
}

// Lies in the ground, so it has no shadow and is centred on its position instead of standing on
// it. The rim is the larger ellipse that shows around the water.
void DrawPond(const Prop& q) {
  q.l.FillEllipse({0.0f, 0.0f}, {0.5f, 0.3f}, q.c(kWaterRim));
  q.l.FillEllipse({0.0f, 0.01f}, {0.46f, 0.26f}, q.c(kWater));
  q.l.FillEllipse(q.p(-0.08f, 0.06f), {0.24f, 0.1f}, q.c(kWaterLight));
  q.l.FillCircle(q.p(0.22f, -0.06f), 0.06f, q.c(kLeaf));
}

void DrawFlowers(const Prop& q) {
  static constexpr Vec2 at[] = {{-0.14f, 0.04f}, {0.02f, 0.1f}, {0.15f, 0.03f}, {-0.04f, -0.04f}, {0.1f, -0.07f}};
  static constexpr Color petals[] = {kRose, kGold, kPaper, kApricot, kRose};
  // The bound has to match the length of both arrays above. The dark leaf is painted first and
  // shifted down and right, so that it peeks out from under the petals.
  for (size_t i = 0; i < 5; ++i) {
    q.l.FillCircle(q.p(at[i].x + 0.03f, at[i].y - 0.03f), 0.025f, q.c(kLeafDark));
    q.l.FillCircle(q.p(at[i].x, at[i].y), 0.04f, q.c(petals[i]));
  }
}

// The transform carries position and scale; the flip is handed to the prop's own code instead. A
// tree at (3, 1) with scale 2 has the middle of its crown, (0, 0.35) in its own units, at (3,
// 1.7).
void DrawProp(DrawList& l, const DecorProp& prop, Color tint) {
  l.PushTransform(Affine2::TRS(prop.position, 0.0f, {prop.scale, prop.scale}));
  const Prop q{l, tint, prop.flip ? -1.0f : 1.0f};
  switch (prop.kind) {
    case DecorPropKind::Tree: DrawTree(q); break;
    case DecorPropKind::Pine: DrawPine(q); break;
    case DecorPropKind::Bush: DrawBush(q); break;
    case DecorPropKind::House: DrawHouse(q); break;
    case DecorPropKind::Bench: DrawBench(q); break;
    case DecorPropKind::Lamp: DrawLamp(q); break;
    case DecorPropKind::Pond: DrawPond(q); break;
    case DecorPropKind::Flowers: DrawFlowers(q); break;
  }
  l.PopTransform();
}

// ---- Windows --------------------------------------------------------------------------------------

// Centre of window i of n: rows of up to four along the front of the pad, from the bottom up.
Vec2 WindowCenter(int i, int n) {
  // A row is centred by the number of windows in it, so a short last row sits in the middle. For
  // window 5 of 6: row 1, two windows in the row, column 1, x0 = -0.085, which gives the centre
  // (0.085, -0.2).
  const int row = i / kWindowsPerRow;
  const int inRow = std::min(n - row * kWindowsPerRow, kWindowsPerRow);
  const int col = i % kWindowsPerRow;
  const float x0 = -0.5f * kWindowSpacing * static_cast<float>(inRow - 1);
  return {x0 + kWindowSpacing * static_cast<float>(col), kWindowRowY + kWindowSpacing * static_cast<float>(row)};
}

// States other than lit and robbed share the dark pane.
Color WindowColor(WindowStateEnum state) {
  switch (state) {
    case WindowStateEnum::LightOn: return Rgb(1.0f, 0.87f, 0.45f);
    case WindowStateEnum::Robbed: return kAqua;
    default: return Rgb(0.16f, 0.18f, 0.24f);
  }
}

}  // namespace

// ---- Map picture -----------------------------------------------------------------------------------

void MapPictureRenderer::Draw(DrawList& l, const RenderContext&) {
  // Takes the tint's red, green and blue with a full alpha, so patches, roads and props keep the
  // alpha of their own colours.
  const Color tint{color.r, color.g, color.b, 1.0f};
  for (const DecorPatch& patch : decor_.patches) {
    const Vec2 half = patch.size * 0.5f;
    // The radius is limited by the shorter side, so a patch of 2 x 1 gets corners of 0.45, just
    // short of a half circle.
    l.FillRoundedRect(Box(patch.position, half), 0.45f * std::min(patch.size.x, patch.size.y), Mul(patch.color, tint));
  }
  // Every edge first, so that crossing roads merge into one.
  const float footpath = decor_.roadWidth * kFootpathWidth;
  // The edge is a wider line under the road, not an outline. With the default widths the road's
  // edge line is 0.55 + 2 x 0.07 = 0.69 wide and the footpath's 0.22 + 0.14 = 0.36.
  if (decor_.roadEdgeWidth > 0.0f) {
    const Color edge = Mul(decor_.roadEdgeColor, tint);
    for (const auto& line : footpaths_) l.StrokePolyline(line, footpath + 2.0f * decor_.roadEdgeWidth, edge);
    for (const PathController* path : paths_) {
      l.StrokePolyline(path->Positions, decor_.roadWidth + 2.0f * decor_.roadEdgeWidth, edge);
    }
  }
  const Color road = Mul(decor_.roadColor, tint);
  // Footpaths come before the roads because they run on to the middle of the road they join; the
  // road then covers their ends.
  for (const auto& line : footpaths_) l.StrokePolyline(line, footpath, road);
  for (const PathController* path : paths_) l.StrokePolyline(path->Positions, decor_.roadWidth, road);
  for (const DecorProp& prop : decor_.props) DrawProp(l, prop, tint);
}

// ---- Night lights -------------------------------------------------------------------------------

void NightLightsRenderer::Draw(DrawList& l, const RenderContext&) {
  // The ground's gradient sets the strength, so the lights come up together with the nightfall.
  // Without a ground the value is 0 and nothing is lit.
  const float night = ground_ != nullptr ? Clamp01(ground_->Percent()) : 0.0f;
  if (night <= 0.01f) return;
  const Color glow = TintRgb(*this, kNightGlow);
  for (const DecorProp& prop : props_) {
    const float flip = prop.flip ? -1.0f : 1.0f;
    if (prop.kind == DecorPropKind::Lamp) {
      const Vec2 c = prop.position + kLampHeadAt * prop.scale;
      // Two wide, faint discs make the halo and the small one covers the lamp's head. Half way
      // into the night their alphas are 0.025, 0.05 and 0.5, before the glow's own alpha.
      l.FillCircle(c, 0.42f * prop.scale, Fade(glow, 0.05f * night));
      l.FillCircle(c, 0.22f * prop.scale, Fade(glow, 0.1f * night));
      l.FillCircle(c, 0.055f * prop.scale, Fade(glow, night));
    } else if (prop.kind == DecorPropKind::House) {
      // Props are not drawn through DrawProp here, so its position, scale and flip are repeated by
      // hand. A flipped house at x 0 with scale 1 has its window at x 0.14 instead of -0.14.
      const Vec2 c = prop.position + Vec2{kHouseWindow.x * flip, kHouseWindow.y} * prop.scale;
      l.FillCircle(c, 0.18f * prop.scale, Fade(glow, 0.08f * night));
      l.FillRect(Box(c, kHouseWindowHalf * prop.scale), Fade(glow, night));
    }
  }
}

// ---- Particles ---------------------------------------------------------------------------------

DecorParticlesRenderer::DecorParticlesRenderer(DecorParticles particles) : particles_(particles) {}

// Play and Stop take effect as a linear fade of one second, and a change half way turns round from
// the current visibility. The clock runs on while the motes are hidden, so they come back further
// along their drift.
void DecorParticlesRenderer::Update() {
  const float dt = engine().time.deltaTime;
  time_ += dt;
  visibility_ = std::clamp(visibility_ + (playing_ ? dt : -dt), 0.0f, 1.0f);
}

// No state is kept per mote: its place and brightness follow from its index and the clock alone,
// so an index keeps its place from frame to frame.
void DecorParticlesRenderer::Draw(DrawList& l, const RenderContext&) {
  if (visibility_ <= 0.0f) return;
  const Rect& area = particles_.area;
  // The start colour tints the motes with its red, green and blue; its alpha is replaced by 1, so
  // fading is left to the visibility and this renderer's own colour.
  const Color base = TintRgb(*this, Mul(particles_.color, {startColor_.r, startColor_.g, startColor_.b, 1.0f}));
  for (int32_t i = 0; i < particles_.count; ++i) {
    // Reserves four hash inputs per mote, n to n + 3, so that speed, x, y and phase are unrelated.
    // Mote 2 uses 8 to 11.
    const auto n = static_cast<uint32_t>(i) * 4u;
    const float phase = Hash01(n + 3u) * 2.0f * kPi;
    // The sway is added to the hashed place, so a mote can leave the area by up to 0.35 sideways;
    // the next line allows 0.25 up and down.
    const float x = area.x + area.w * Hash01(n + 1u) + 0.35f * std::sin(time_ * 0.31f + phase);
    const float y = area.y + area.h * Hash01(n + 2u) + 0.25f * std::cos(time_ * 0.23f + 1.7f * phase);
    // Swings between 0.1 and 1, so a mote dims but doesn't go out by itself. The hash gives the
    // motes speeds from 1.3 to 2.3, which keeps them from blinking in step.
    const float twinkle = 0.55f + 0.45f * std::sin(time_ * (1.3f + Hash01(n)) + 3.0f * phase);
    const float a = base.a * visibility_ * twinkle;
    l.FillCircle({x, y}, particles_.size * 2.2f, Fade(base, 0.22f * a));
    l.FillCircle({x, y}, particles_.size, Fade(base, a));
  }
}

// ---- Shop locations -----------------------------------------------------------------------------

void ShopLocationRenderer::Draw(DrawList& l, const RenderContext& ctx) {
  // Read anew in each frame, because the location can gain or lose its shop while the map is
  // running. An empty location shows its pad on request; one with a shop shows it regardless.
  const ShopController* shop = location_->Shop;
  const Color tint = TintRgb(*this, {1.0f, 1.0f, 1.0f, 1.0f});
  if (shop == nullptr) {
    if (location_->_bgVisible) Sprite(l, ctx, GameSprites::kLocationPad, {}, kShopPadSize, tint);
    return;
  }
  Sprite(l, ctx, GameSprites::kLocationPad, {}, kShopPadSize, tint);
  // A shop that is not open is still a building site on offer: the pad, and on it the add marker,
  // weakened to 0.35 when toned down. Building and badge are skipped.
  if (!shop->IsOpen()) {
    if (shop->_addShopVisual.visible) {
      Sprite(l, ctx, GameSprites::kAddMarker, {}, kAddMarkerSize,
             Fade(tint, shop->_addShopVisual.tonedDown ? 0.35f : 1.0f));
    }
    return;
  }
  const ShopTypeEnum type = shop->ShopType();
  const Color lit = LitTint(tint);
  // A shop type without a building picture leaves the pad bare, and the badge below can still be
  // drawn.
  if (auto building = GameSprites::ShopBuilding(type)) Sprite(l, ctx, *building, kBuildingCenter, kBuildingSize, lit);
  std::optional<std::string_view> badge;
  // Called for the badge it writes into the last argument. The badge stays empty when there is
  // none for this type and level, and then its dark disc is left out too.
  SpriteLibrary::GetShopAndLevelIcon(type, shop->ShopLevel(), badge);
  if (badge) {
    l.FillCircle(kLevelBadgeCenter, kLevelBadgeSize * 0.5f, Mul(Fade(kInk, 0.85f), tint));
    Sprite(l, ctx, *badge, kLevelBadgeCenter, kLevelBadgeSize, lit);
  }
}

// ---- Shop lights --------------------------------------------------------------------------------

void ShopLightsRenderer::Update() {
  // Watches a counter instead of being called. Several constructions between two updates start one
  // cloud of smoke, and an unchanged counter leaves a running one alone.
  const ShopController* shop = location_->Shop;
  if (shop == nullptr || shop->constructionSmokeCount == seenSmokeCount_) return;
  seenSmokeCount_ = shop->constructionSmokeCount;
  Tweens& tweens = engine().tweens;
  // A second construction within 0.9 seconds would otherwise leave two tweens writing smoke_ in
  // turn, and the puffs would jump between them.
  tweens.KillTarget(&smoke_);
  smoke_ = 0.0f;
  float* smoke = &smoke_;
  tweens.Start(&smoke_, kSmokeDuration, [smoke](float t) { *smoke = t; }).SetEase(Ease::OutCubic);
}

// The tween writes through a plain pointer into this component, so it has to end before the
// component does.
void ShopLightsRenderer::OnDestroy() { engine().tweens.KillTarget(&smoke_); }

void ShopLightsRenderer::Draw(DrawList& l, const RenderContext& ctx) {
  const ShopController* shop = location_->Shop;
  if (shop == nullptr) return;
  const auto& windows = shop->Windows();
  // Counts hidden windows as well, so a window that is switched off leaves a gap and the others
  // keep their places.
  const int n = static_cast<int>(windows.size());
  for (int i = 0; i < n; ++i) {
    const WindowController& w = windows[static_cast<size_t>(i)];
    if (!w.spriteActive()) continue;
    const Vec2 c = WindowCenter(i, n);
    // The halo goes under the frame and the pane, and it is there just for lit windows; a robbed
    // one has its colour but no halo.
    if (w.State() == WindowStateEnum::LightOn) l.FillCircle(c, kWindowSize * 0.95f, Fade(WindowColor(w.State()), 0.3f));
    l.FillRoundedRect(Box(c, {kWindowSize * 0.5f + 0.018f, kWindowSize * 0.5f + 0.018f}), 0.035f, TintRgb(*this, kInk));
    Sprite(l, ctx, GameSprites::kShopWindow, c, kWindowSize, TintRgb(*this, WindowColor(w.State())));
  }
  if (shop->_delaySpriteVisible)
    Sprite(l, ctx, GameSprites::kAwaitingDelay, kDelayCenter, kDelaySize, TintRgb(*this, {1, 1, 1, 1}));
  if (shop->_selectionVisualizerVisible) {
    Sprite(l, ctx, GameSprites::kSelectionRing, {}, kSelectionSize, TintRgb(*this, {1, 1, 1, 1}));
  }
  if (smoke_ < 1.0f) {
    // A ring of puffs rolling out from the foot of the building.
    const float p = smoke_;
    // Squared, so the smoke thins out quickly at first: half way through, a quarter of its opacity
    // is left. At 1 the block is skipped.
    const float fade = (1.0f - p) * (1.0f - p);
    for (int i = 0; i < 6; ++i) {
      // Six angles from 200 to 340 degrees, the lower part of a circle. Halving the sine flattens
      // it into an arc around the building's foot.
      const float a = (200.0f + 28.0f * static_cast<float>(i)) * kPi / 180.0f;
      const Vec2 dir{std::cos(a), std::sin(a) * 0.5f};
      // The arc widens from 0.25 to 0.6 while the whole of it rises by 0.25. At p = 0.5 it has a
      // radius of 0.425, has risen by 0.125, and the puffs are 0.155 in radius.
      const Vec2 c = Vec2{0.0f, -0.2f} + dir * (0.25f + 0.35f * p) + Vec2{0.0f, 0.25f * p};
      const float r = 0.09f + 0.13f * p;
      l.FillCircle(c, r, TintRgb(*this, Fade(kMist, 0.85f * fade)));
      l.FillCircle(c + Vec2{-0.02f, 0.02f}, r * 0.6f, TintRgb(*this, Fade(kPaper, 0.9f * fade)));
    }
  }
}

// ---- Location stats -----------------------------------------------------------------------------

void LocationStatsRenderer::Draw(DrawList& l, const RenderContext& ctx) {
  const ShopPlaceHolderController& s = *location_;
  // A scale of zero counts as hidden, which also takes the element out of the row's layout below.
  auto shown = [](const StatElementState& e) {
    return e.active && e.scale.x > 0.0f && e.scale.y > 0.0f && e.alpha > 0.0f;
  };
  // Pushes a transform and an alpha that stay in force until done() pops them in reverse order.
  // Each call needs its done(), or the following elements are drawn in the wrong place and too
  // faint.
  auto placeAt = [&l](const StatElementState& e, float x, Vec2 scale) {
    l.PushTransform(Affine2::TRS({x, e.localPosition.y}, 0.0f, scale));
    l.PushAlpha(e.alpha);
  };
  auto place = [&placeAt](const StatElementState& e, Vec2 scale) { placeAt(e, e.localPosition.x, scale); };
  auto done = [&l] {
    l.PopAlpha();
    l.PopTransform();
  };
  // The occupancy and the refused walkers are an icon beside a number: the pair is laid out as
  // one row centred over the location, the icon first, so that it never covers the number.
  struct Pair {
    const StatElementState* icon;
    const StatElementState* text;
    Color ink;
    float iconX = 0.0f, textX = 0.0f;
    bool iconShown = false, textShown = false;
  };
  // A pair holds pointers into the location's state, so the positions are worked out from this
  // frame's values. The x of the state is replaced by the layout; its y is kept.
  Pair pairs[] = {{&s._occupancySprite, &s._occupancyRateTextField, kPaper},
                  {&s._refusedEmoticon, &s._nbRefusedTextField, kCoral}};
  for (Pair& p : pairs) {
    p.iconShown = shown(*p.icon);
    p.textShown = shown(*p.text) && !p.text->text.empty();
    const float iconWidth = p.iconShown ? std::fabs(p.icon->scale.x) : 0.0f;
    const float textWidth =
        p.textShown ? LabelWidth(l, ctx, p.text->text, kStatTextSize) * std::fabs(p.text->scale.x) : 0.0f;
    const float gap = p.iconShown && p.textShown ? kStatTextSize * 0.2f : 0.0f;
    // An icon 0.4 wide and a label 0.6 wide have a gap of 0.052, so the row starts at -0.526, with
    // the icon's centre at -0.326 and the label's at 0.226. With one of them hidden, its width and
    // the gap are 0 and the other is centred.
    const float left = -0.5f * (iconWidth + gap + textWidth);
    p.iconX = left + iconWidth * 0.5f;
    p.textX = left + iconWidth + gap + textWidth * 0.5f;
  }
  if (shown(s._statDataTextField) && !s._statDataTextField.text.empty()) {
    place(s._statDataTextField, s._statDataTextField.scale.xy());
    Label(l, ctx, {}, s._statDataTextField.text, kStatTextSize, TintRgb(*this, kGold));
    done();
  }
  // All labels are painted before the icons of the loop below, so an icon of one pair isn't
  // covered by the other pair's capsule.
  for (const Pair& p : pairs) {
    if (!p.textShown) continue;
    placeAt(*p.text, p.textX, p.text->scale.xy());
    Label(l, ctx, {}, p.text->text, kStatTextSize, TintRgb(*this, p.ink));
    done();
  }
  for (const Pair& p : pairs) {
    if (!p.iconShown || p.icon->sprite.empty()) continue;
    std::string_view sprite = p.icon->sprite;
    // Keeps the refused walkers visible with a drawable set that lacks their own icon.
    if (sprite == kRefusedEmoticon && !ctx.drawables.Has(sprite)) sprite = SpriteLibrary::kEmotionFullCrowded;
    placeAt(*p.icon, p.iconX, p.icon->scale.xy());
    Sprite(l, ctx, sprite, {}, 1.0f, TintRgb(*this, {1, 1, 1, 1}));
    done();
  }
  // The arrow and the controller glyph keep their size; they fade in and out.
  if (s._arrow.active && s._arrow.alpha > 0.0f) {
    // The scale in the state is ignored here, so a scale of zero doesn't hide the arrow; being
    // active and having some alpha decide. The glyph below follows the same rule.
    place(s._arrow, {1.0f, 1.0f});
    Sprite(l, ctx, GameSprites::kLocationArrow, {}, kArrowSize, TintRgb(*this, {1, 1, 1, 1}));
    done();
  }
  if (s._locationGlyph.active && s._locationGlyph.alpha > 0.0f) {
    place(s._locationGlyph, {1.0f, 1.0f});
    l.FillCircle({}, kGlyphSize * 0.5f, TintRgb(*this, kInk));
    l.StrokeCircle({}, kGlyphSize * 0.5f, 0.025f, TintRgb(*this, kPaper));
    TextStyle style;
    style.size = kGlyphSize * 0.6f;
    style.color = TintRgb(*this, kPaper);
    style.align = TextAlign::Center;
    style.valign = TextVAlign::Middle;
    style.bold = true;
    l.Text({}, "A", style);
    done();
  }
}

// ---- Influencer locations -----------------------------------------------------------------------

void InfluencerLocationRenderer::Draw(DrawList& l, const RenderContext& ctx) {
  // Follows the shop's pad: an empty location shows it on request, an occupied one regardless. The
  // add marker and the icon have separate flags, and the icon comes last, over the marker.
  const InfluencerController* influencer = location_->Influencer;
  const Color tint = TintRgb(*this, {1.0f, 1.0f, 1.0f, 1.0f});
  if (influencer == nullptr) {
    if (location_->_bgVisible) Sprite(l, ctx, GameSprites::kInfluencerPad, {}, kInfluencerPadSize, tint);
    return;
  }
  Sprite(l, ctx, GameSprites::kInfluencerPad, {}, kInfluencerPadSize, tint);
  if (influencer->_addInfluencerVisual.visible) {
    Sprite(l, ctx, GameSprites::kAddMarker, {}, kAddMarkerSize,
           Fade(tint, influencer->_addInfluencerVisual.tonedDown ? 0.35f : 1.0f));
  }
  if (influencer->_influencerIconVisible) {
    Sprite(l, ctx, influencer->_influencerIconSprite, {}, kInfluencerIconSize, LitTint(tint));
  }
}

// Apart from the pad's renderer so that it can have a higher sorting order and isn't tinted with
// the pads: radius and selection ring lie over the pads around them.
void InfluencerOverlayRenderer::Draw(DrawList& l, const RenderContext& ctx) {
  const InfluencerController* influencer = location_->Influencer;
  if (influencer == nullptr) return;
  const Color tint = TintRgb(*this, {1.0f, 1.0f, 1.0f, 1.0f});
  if (influencer->_radiusPreviewVisible) {
    // The preview is scaled against the location's scale, in whose space this draws.
    const Vec3 s = influencer->_radiusPreviewScale;
    // The influencer's own scale is not part of the space this draws in, so it is multiplied in by
    // hand: a preview scale of 2 on an influencer scaled by 1.5 is drawn 3 units wide.
    const Vec3 own = influencer->object().transform.localScale;
    Sprite(l, ctx, GameSprites::kInfluencerRadius, {}, Vec2{s.x * own.x, s.y * own.y}, tint);
  }
  if (influencer->_selectionVisualizerVisible) Sprite(l, ctx, GameSprites::kSelectionRing, {}, kSelectionSize, tint);
}

// ---- Emitters ----------------------------------------------------------------------------------

void EmitterRenderer::Draw(DrawList& l, const RenderContext& ctx) {
  const WalkerEmitterController& e = *emitter_;
  // A half transparent disc behind ring and number, so that both stand out from the ground by day
  // and by night.
  l.FillCircle({}, kEmitterRingSize * 0.5f, TintRgb(*this, Fade(kInk, 0.55f)));
  // The emitter's progress goes to the ring as its percent parameter; the drawable itself turns it
  // into the filled part.
  Sprite(l, ctx, GameSprites::kEmitterRing, {}, {kEmitterRingSize, kEmitterRingSize}, TintRgb(*this, e._filledColor),
         e._percent);
  Sprite(l, ctx, e._numberSprite, {}, kEmitterNumberSize, TintRgb(*this, {1, 1, 1, 1}));
  if (e._selectionVisualizerVisible)
    Sprite(l, ctx, GameSprites::kSelectionRing, {}, kSelectionSize, TintRgb(*this, {1, 1, 1, 1}));
}

void EmitterDetailsRenderer::Draw(DrawList& l, const RenderContext& ctx) {
  const WalkerEmitterController& e = *emitter_;
  if (!e._detailPanelVisible) return;
  // The card sits on the side of the emitter facing the middle of the map.
  const Vec2 at = e.object().WorldPosition().xy();
  const float len = Length(at);
  // The unit vector from the emitter to the map's origin. An emitter at (3, 4) gets (-0.6, -0.8)
  // and its card's centre at (-0.87, -1.16) from it. One exactly at the origin has no such
  // direction, and its card goes above it.
  const Vec2 toward = len > 0.0f ? at * (-1.0f / len) : Vec2{0.0f, 1.0f};
  const Vec2 c = toward * 1.45f;
  const Rect card = Box(c, {0.72f, 0.34f});
  l.FillRoundedRect(card, 0.14f, TintRgb(*this, kInk));
  l.StrokeRoundedRect(card, 0.14f, 0.025f, TintRgb(*this, Fade(e._numberColor, 0.9f)));
  Sprite(l, ctx, GameSprites::kWalker, c + Vec2{-0.48f, 0.08f}, 0.3f, TintRgb(*this, e._numberColor));
  TextStyle style;
  style.size = 0.26f;
  style.color = TintRgb(*this, kPaper);
  style.align = TextAlign::Left;
  style.valign = TextVAlign::Middle;
  style.bold = true;
  l.Text(c + Vec2{-0.28f, 0.1f}, e._nbWalkerText, style);
  // The frequency gauge: how often the walkers leave.
  const Rect track{c.x - 0.6f, c.y - 0.2f, 1.2f, 0.09f};
  l.FillRoundedRect(track, 0.045f, TintRgb(*this, Fade(kSlate, 0.7f)));
  // The clamp keeps the bar within its track. A scale of 0.25 fills 0.3 of the 1.2 units; at 0
  // both the bar and its tick are left out.
  const float fill = Clamp01(e._gaugeScale.x);
  if (fill > 0.0f) {
    l.FillRoundedRect(Rect{track.x, track.y, track.w * fill, track.h}, 0.045f, TintRgb(*this, e._gaugeColor));
    const float x = track.x + track.w * fill;
    // The tick stands at the end of the filled part and reaches 0.04 past the track above and
    // below.
    const Vec2 tick[] = {{x, track.y - 0.04f}, {x, track.y + track.h + 0.04f}};
    l.StrokePolyline(tick, 0.03f, TintRgb(*this, e._frequencyLineColor));
  }
}

// ---- Walkers -----------------------------------------------------------------------------------

Color WalkersRenderer::OutlineColor(float moneyFraction) {
  constexpr Color spent = Rgb(0.86f, 0.35f, 0.35f);
  constexpr Color half = Rgb(0.93f, 0.62f, 0.25f);
  constexpr Color full = Rgb(0.18f, 0.62f, 0.58f);
  const float f = Clamp01(moneyFraction);
  // Two blends that meet at `half`, so the colour doesn't jump at 0.5. A fraction of 0.25 lies
  // midway between `spent` and `half`, one of 0.75 midway between `half` and `full`.
  return f < 0.5f ? Lerp(spent, half, f * 2.0f) : Lerp(half, full, (f - 0.5f) * 2.0f);
}

void WalkersRenderer::Draw(DrawList& l, const RenderContext& ctx) {
  // The list is a member so that its storage is reused from frame to frame. It is filled anew
  // because walkers go back to the pool and come out again.
  order_.clear();
  for (const WalkerController* w : pool_->Walkers()) {
    if (w->IsInUse() && w->object().activeSelf()) order_.push_back(w);
  }
  // Stable, so walkers with the same sorting order keep the pool's order; otherwise overlapping
  // ones could swap from one frame to the next and flicker.
  std::stable_sort(order_.begin(), order_.end(), [](const WalkerController* a, const WalkerController* b) {
    return a->_outlineRenderer.sortingOrder < b->_outlineRenderer.sortingOrder;
  });
  for (const WalkerController* w : order_) {
    const OutlineRendererState& o = w->_outlineRenderer;
    const float alpha = o.alpha * o.color.a;
    if (!(alpha > 0.0f)) continue;
    const Transform& t = w->object().transform;
    // The red of the outline's colour carries the share of money left.
    const Color outline = TintRgb(*this, OutlineColor(o.color.r));
    // A short hop with every step, from how far the walker has come.
    const Vec2 p = t.localPosition.xy();
    // Depends on the position and not on time, so a walker who stands still doesn't hop. The
    // height returns to zero whenever x + y has changed by 0.625, and it peaks at 0.025.
    const float bob = 0.025f * std::fabs(std::sin((p.x + p.y) * kPi * 1.6f));
    // Just the sign of the scale is used, to turn the figure to the side it walks to; its size
    // comes from kWalkerSize.
    l.PushTransform(Affine2::TRS(p, 0.0f, {t.localScale.x < 0.0f ? -1.0f : 1.0f, 1.0f}));
    // The shadow leaves out the hop and so stays on the path while the figure lifts off it.
    l.FillEllipse({0.0f, 0.0f}, {0.12f, 0.035f}, Fade(kInk, 0.25f * alpha));
    Sprite(l, ctx, GameSprites::kWalker, {0.0f, kWalkerLift + bob}, {kWalkerSize, kWalkerSize}, Fade(outline, alpha),
           0.0f, o.isBroke);
    l.PopTransform();
  }
  // The bubbles over every walker.
  for (const WalkerController* w : order_) {
    const EmotionController* e = w->_emotionController;
    // Tested apart from the figure's alpha, so a bubble can still show over a walker who has faded
    // out. It is drawn outside the figure's transform and isn't mirrored with it.
    if (e == nullptr || e->emotion == EmotionEnum::None || !(e->scale > 0.0f)) continue;
    const Vec2 p = w->object().transform.localPosition.xy() + kEmotionOffset;
    Sprite(l, ctx, EmotionController::SpriteName(e->emotion), p, kEmotionSize * e->scale, TintRgb(*this, {1, 1, 1, 1}));
  }
}

// ---- Assembly ----------------------------------------------------------------------------------

namespace {

// From each shop location through its entry point to the nearest point of a road.
std::vector<std::vector<Vec2>> Footpaths(const BuiltMapScene& built) {
  // Computed once when the map is assembled, so locations, entry points and paths must already be
  // in place.
  std::vector<std::vector<Vec2>> lines;
  for (const EntryPointController* entry : built.entryPoints) {
    if (entry->ShopPlaceHolder == nullptr) continue;
    const Vec2 from = entry->ShopPlaceHolder->object().WorldPosition().xy();
    const Vec2 at = entry->Coord();
    Vec2 nearest = at;
    // Negative means that no segment has been looked at yet, so the first one is taken whatever
    // its distance.
    float best = -1.0f;
    for (const PathController* path : built.paths) {
      for (int i = 0; i + 1 < path->positionCount(); ++i) {
        const Vec2 a = path->GetPosition(i);
        const Vec2 d = path->GetPosition(i + 1) - a;
        const float len2 = Dot(d, d);
        // The projection of the entry point on the segment, held between its ends. From (0, 0) to
        // (4, 0), the point (1, 2) gives t = 4 / 16 = 0.25 and the nearest point (1, 0). A segment
        // of no length would divide by zero, so its start is taken.
        const float t = len2 > 0.0f ? std::clamp(Dot(at - a, d) / len2, 0.0f, 1.0f) : 0.0f;
        const Vec2 q = a + d * t;
        const float dist = Length(at - q);
        if (best < 0.0f || dist < best) {
          best = dist;
          nearest = q;
        }
      }
    }
    // On a map without paths `nearest` is still the entry point, and the line simply ends there.
    lines.push_back({from, at, nearest});
  }
  return lines;
}

}  // namespace

// Call it before the root first becomes active, since the background's parts have to be set by
// then. The settings and render objects in `setup` are dereferenced here and so must not be null;
// the sound may be.
GameViewController& AddGameView(SceneObject& root, const GameViewSetup& setup) {
  const MapDecorData& decor = setup.presentation.decor;
  auto& background = root.Add<GameViewBackgroundController>(*setup.settings);
  background._backgroundDayColor = decor.tintDay;
  background._backgroundBrightColor = decor.tintBright;
  background._backgroundNightColor = decor.tintNight;
  SceneObject& g = root.CreateChild("Background Gradient");
  auto& gradient = g.Add<SkyGradientRenderer>();
  gradient.sortingOrder = map_layers::kGround;
  gradient.dayTop = decor.groundDayTop;
  gradient.dayBottom = decor.groundDayBottom;
  gradient.nightTop = decor.groundNightTop;
  gradient.nightBottom = decor.groundNightBottom;
  // The gradient keeps this pointer to follow the camera, so the render settings have to outlive
  // it.
  gradient.follow = &setup.render->camera;
  background._gradientSpriteRenderer = &gradient;
  return root.Add<GameViewController>(*setup.render, *setup.settings, setup.sound, setup.presentation.view);
}

// Puts renderers on the objects of an already built scene and returns pointers to them. Call
// AddGameView first: the background is looked up on the root, and without it the map is still
// drawn, but its tint stays fixed and the night lights stay dark.
MapView AddMapView(BuiltMapScene& built, const MapPresentation& presentation, int32_t trailPoolSize) {
  MapView view;
  Scene& scene = built.root->scene();
  GameViewBackgroundController* background = built.root->Get<GameViewBackgroundController>();
  auto tint = [background](Renderer& r) {
    if (background != nullptr) background->AddRendererToTint(r);
  };

  SceneObject& map = scene.CreateObject("Map");
  std::vector<const PathController*> paths(built.paths.begin(), built.paths.end());
  view.picture = &map.Add<MapPictureRenderer>(presentation.decor, paths, Footpaths(built));
  view.picture->sortingOrder = map_layers::kPicture;
  if (background != nullptr) background->SetMapSpriteRenderer(*view.picture);

  SceneObject& lights = map.CreateChild("Night Lights");
  // The lights are not handed to the background for tinting, because the night's tint would take
  // away their warm colour. They get its gradient instead, as their measure of how far the night
  // has come.
  view.nightLights = &lights.Add<NightLightsRenderer>(
      presentation.decor.props, background != nullptr ? background->_gradientSpriteRenderer : nullptr);
  view.nightLights->sortingOrder = map_layers::kNightLights;

  for (const DecorParticles& p : presentation.decor.particles) {
    SceneObject& o = map.CreateChild(p.night ? "Night Particles" : "Day Particles");
    auto& particles = o.Add<DecorParticlesRenderer>(p);
    particles.sortingOrder = map_layers::kParticles;
    // A map opens at night.
    if (p.night) particles.Play();
    // Entered in the list for its time of day, through which the background can switch the effect
    // when day and night change.
    if (background != nullptr) (p.night ? background->_psNightOnly : background->_psDayOnly).push_back(&particles);
    view.particles.push_back(&particles);
  }

  for (ShopPlaceHolderController* location : built.shopLocations) {
    SceneObject& o = location->object();
    auto& pad = o.Add<ShopLocationRenderer>(*location);
    pad.sortingOrder = map_layers::kPads;
    // Of the three renderers on a shop's object, the pad alone follows the map's tint. Lights and
    // stats keep their colours so that they can be read at night.
    tint(pad);
    view.shopLocations.push_back(&pad);
    auto& lit = o.Add<ShopLightsRenderer>(*location);
    lit.sortingOrder = map_layers::kShopLights;
    view.shopLights.push_back(&lit);
    auto& stats = o.Add<LocationStatsRenderer>(*location);
    stats.sortingOrder = map_layers::kStats;
    view.locationStats.push_back(&stats);
  }

  for (InfluencerPlaceHolderController* location : built.influencerLocations) {
    SceneObject& o = location->object();
    auto& pad = o.Add<InfluencerLocationRenderer>(*location);
    pad.sortingOrder = map_layers::kPads;
    tint(pad);
    view.influencerLocations.push_back(&pad);
    auto& overlay = o.Add<InfluencerOverlayRenderer>(*location);
    overlay.sortingOrder = map_layers::kShopLights;
    view.influencerOverlays.push_back(&overlay);
  }

  SceneObject& trailObject = scene.CreateObject("PathTrailMarkerPool");
  // Held inactive while it is put together, so that the pool doesn't awake before its container is
  // set; it is switched on once that is done.
  trailObject.SetActive(false);
  SceneObject& markers = trailObject.CreateChild("Markers");
  view.trailPool = &trailObject.Add<PathTrailMarkerPool>(trailPoolSize);
  view.trailPool->_poolContainer = &markers;
  trailObject.SetActive(true);

  for (WalkerEmitterController* emitter : built.emitters) {
    SceneObject& o = emitter->object();
    auto& ring = o.Add<EmitterRenderer>(*emitter);
    ring.sortingOrder = map_layers::kEmitters;
    view.emitters.push_back(&ring);
    auto& details = o.Add<EmitterDetailsRenderer>(*emitter);
    details.sortingOrder = map_layers::kDetails;
    view.emitterDetails.push_back(&details);
    // The trail takes its markers from the pool built above, which is why the emitters come after
    // it. The emitter is then given the trail to drive.
    auto& trail = o.CreateChild("PathTrail").Add<PathTrailController>(emitter->Path(), view.trailPool);
    emitter->SetTrail(&trail);
    view.trails.push_back(&trail);
  }

  if (built.pool != nullptr) {
    // WalkersRenderer draws at the walkers' local positions, so it must sit on the object they are
    // children of: the pool's container, or the pool's own object if it has none.
    SceneObject& container = built.pool->_poolContainer != nullptr ? *built.pool->_poolContainer : built.pool->object();
    view.walkers = &container.Add<WalkersRenderer>(*built.pool);
    view.walkers->sortingOrder = map_layers::kWalkers;
  }
  return view;
}

}  // namespace qm
