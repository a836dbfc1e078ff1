#pragma once

// The game's pictures, drawn from code.
//
// Every picture is a named drawable of the DrawableRegistry: the names the sprite library hands
// out (shop icons and level badges, action and influencer icons, occupancy gauges, emotions,
// emitter numbers, platform buttons) and the map's own pieces (walkers, shop buildings,
// location pads, emitter rings, windows and markers) named below. Each draws flat geometric
// shapes into the unit box [-0.5, 0.5]^2 (+y up) with the palette below, and multiplies the
// parameter tint into every colour, so a renderer fades a picture through the tint's alpha and
// colours it through the tint's colour.

#include <array>
#include <optional>
#include <string_view>
#include <vector>

#include "config/enums.h"
#include "engine/draw/draw.h"

namespace qm {

// The palette every picture is drawn with.
namespace palette {
inline constexpr Color kInk{0.105f, 0.122f, 0.165f, 1.0f};    // outlines, dark grounds
inline constexpr Color kNight{0.180f, 0.208f, 0.267f, 1.0f};  // pads, tracks
inline constexpr Color kSlate{0.384f, 0.431f, 0.522f, 1.0f};  // quiet parts
inline constexpr Color kMist{0.690f, 0.725f, 0.784f, 1.0f};   // light neutral
inline constexpr Color kPaper{0.965f, 0.945f, 0.898f, 1.0f};  // light fills, glyphs
inline constexpr Color kGold{0.961f, 0.796f, 0.302f, 1.0f};   // money, rewards
inline constexpr Color kCoral{0.929f, 0.443f, 0.396f, 1.0f};  // warnings, sales
inline constexpr Color kTeal{0.298f, 0.737f, 0.678f, 1.0f};   // progress, good news
inline constexpr Color kSky{0.416f, 0.631f, 0.902f, 1.0f};    // credit, information
inline constexpr Color kPlum{0.631f, 0.478f, 0.831f, 1.0f};   // brainwash
inline constexpr Color kMint{0.561f, 0.820f, 0.502f, 1.0f};
inline constexpr Color kRose{0.894f, 0.529f, 0.702f, 1.0f};
inline constexpr Color kApricot{0.957f, 0.604f, 0.329f, 1.0f};
inline constexpr Color kAqua{0.478f, 0.808f, 0.902f, 1.0f};
}  // namespace palette

// Colour arithmetic of the pictures: through a tint, darker, more transparent.
namespace ink {
constexpr Color Mul(Color c, Color t) { return {c.r * t.r, c.g * t.g, c.b * t.b, c.a * t.a}; }
constexpr Color Shade(Color c, float f) { return {c.r * f, c.g * f, c.b * f, c.a}; }
constexpr Color Fade(Color c, float a) { return {c.r, c.g, c.b, c.a * a}; }
// Passes every colour of a picture through its tint.
struct Tint {
  Color tint;
  Color operator()(Color c) const { return Mul(c, tint); }
};
}  // namespace ink

// Stroke widths in unit-box units, shared by all pictures so they read as one family.
namespace stroke {
inline constexpr float kOutline = 0.06f;  // outline of a filled shape
inline constexpr float kFine = 0.04f;     // secondary lines, thin rings
inline constexpr float kGlyph = 0.09f;    // symbols drawn as lines (plus, arrows, ticks)
}  // namespace stroke

// Names of the drawable parameters the pictures read.
inline constexpr std::string_view kPercentParam = "_Percent";  // 0..1 fill of the emitter ring
inline constexpr std::string_view kIsBrokeParam = "_IsBroke";  // > 0.5: the walker has no money left

// The map's own drawables (beside the sprite library's names).
struct GameSprites {
  // A walker: a small figure outlined in the tint's colour; "_IsBroke" empties it.
  static constexpr std::string_view kWalker = "Walker";
  // A shop location's ground with the plus marker of a closed shop.
  static constexpr std::string_view kShopPad = "ShopPad";
  // The bare ground of a location, under an open shop.
  static constexpr std::string_view kLocationPad = "LocationPad";
  // The plus marker alone (closed shop, empty influencer location).
  static constexpr std::string_view kAddMarker = "AddMarker";
  // An influencer location's round ground.
  static constexpr std::string_view kInfluencerPad = "InfluencerPad";
  // The preview circle of an influencer's radius.
  static constexpr std::string_view kInfluencerRadius = "InfluencerRadius";
  // A walker emitter: a ring filled clockwise from the top by "_Percent".
  static constexpr std::string_view kEmitterRing = "EmitterRing";
  // One window of a shop; plain white so that its renderer's colour gives its state.
  static constexpr std::string_view kShopWindow = "ShopWindow";
  // Shown on a location while an awaiting action is pending on it.
  static constexpr std::string_view kAwaitingDelay = "AwaitingDelay";
  // The highlight of the location selected with keyboard or game controller.
  static constexpr std::string_view kSelectionRing = "SelectionRing";
  // The arrow that points down at a location.
  static constexpr std::string_view kLocationArrow = "LocationArrow";
  // The building of each shop type on the map, in ShopTypeEnum order from HorizontalLine.
  static constexpr std::array<std::string_view, 9> kShopBuildings = {
      "ShopBuilding_HorizontalLine",     "ShopBuilding_Rectangle", "ShopBuilding_HalfSquare",
      "ShopBuilding_Triangle",           "ShopBuilding_Square",    "ShopBuilding_Dot",
      "ShopBuilding_VerticalLine2Stack", "ShopBuilding_Diamond",   "ShopBuilding_HorizontalLine2Stack",
  };

  // The building of a shop type; nullopt for None or an unknown type.
  static std::optional<std::string_view> ShopBuilding(ShopTypeEnum type);
  // Every name above.
  static std::vector<std::string_view> AllNames();
};

// The colour that tells a shop type apart (icons, buildings); kSlate for None or an unknown type.
Color ShopTypeColor(ShopTypeEnum type);
// The colour of an emitter type's number badge; kSlate for Unknown.
Color EmitterTypeColor(EmitterTypeEnum type);

// Registers a drawing for every name of SpriteLibrary::AllNames() and GameSprites::AllNames().
void RegisterSpriteDrawings(DrawableRegistry& registry);

}  // namespace qm
