#pragma once
// The cutscenes' pictures: CutsceneSprite, the interface graphic that draws a named drawable
// centred on its object (so an authored sequence can move, turn and scale it freely), and the
// "Cutscene/..." drawables of the won and lost scenes: the little shops and their shutters, the
// night's fireworks, the parade's bunting, drum, flag and balloons, rain, umbrellas and the
// street's lamps. They are flat geometric shapes in the game's palette (presentation/sprites.h)
// drawn into the unit box [-0.5, 0.5]^2, +y up, with the parameter tint multiplied into every
// colour; most are drawn light so that their renderer's colour gives their hue.

#include <string>
#include <string_view>
#include <vector>

#include "engine/draw/draw.h"
#include "engine/runtime/scene.h"
#include "engine/ui/ui_graphic.h"

namespace qm {

// Draws `sprite` over a box of `size` canvas units centred on its object's origin. Unlike a
// UIImage it needs no RectTransform, so it can sit on a plain object whose transform a sequence
// drives; the canvas's layout leaves such objects where the sequence puts them.
class CutsceneSprite : public UIGraphic {
 public:
  CutsceneSprite() { raycastTarget = false; }
  std::string sprite;
  Vec2 size{100.0f, 100.0f};
  DrawableParams params;
  bool flipX = false;

  void Draw(DrawList& list, const RenderContext& context) override;
};

struct CutsceneDrawings {
  // A shop front of the town: walls, awning, window, door and a signboard. "_Type" (1 to 9)
  // picks the shop type's colour; "_Dusk" (0 to 1) dims the walls towards the evening.
  static constexpr std::string_view kShop = "Cutscene/Shop";
  // The warm light of a lit shop window, laid over the window (fade it to switch it off).
  static constexpr std::string_view kWindowLight = "Cutscene/WindowLight";
  // A corrugated metal shutter filling its box.
  static constexpr std::string_view kShutter = "Cutscene/Shutter";
  // Distant roofs along the bottom of its box; "_Seed" varies them.
  static constexpr std::string_view kSkyline = "Cutscene/Skyline";
  static constexpr std::string_view kTree = "Cutscene/Tree";
  static constexpr std::string_view kLamp = "Cutscene/Lamp";
  // A soft round glow, brightest in the middle.
  static constexpr std::string_view kGlow = "Cutscene/Glow";
  static constexpr std::string_view kMoon = "Cutscene/Moon";
  static constexpr std::string_view kSun = "Cutscene/Sun";
  static constexpr std::string_view kCloud = "Cutscene/Cloud";
  // A four-pointed twinkle (stars, sparks).
  static constexpr std::string_view kSparkle = "Cutscene/Sparkle";
  // A rising rocket with its trail, pointing up.
  static constexpr std::string_view kRocket = "Cutscene/Rocket";
  // Firework bursts: rays ending in sparks, and a double ring of sparks.
  static constexpr std::string_view kBurst = "Cutscene/Burst";
  static constexpr std::string_view kBurstRing = "Cutscene/BurstRing";
  // Flags hanging from a sagging string across the box.
  static constexpr std::string_view kBunting = "Cutscene/Bunting";
  // Scattered paper bits in the palette's colours.
  static constexpr std::string_view kConfetti = "Cutscene/Confetti";
  static constexpr std::string_view kDrum = "Cutscene/Drum";
  static constexpr std::string_view kFlag = "Cutscene/Flag";
  static constexpr std::string_view kBalloon = "Cutscene/Balloon";
  static constexpr std::string_view kNote = "Cutscene/Note";
  // Slanted rain streaks whose top half repeats the bottom half, so a sheet moved down by half
  // its height looks the same: rain falls for ever with a two-key loop.
  static constexpr std::string_view kRain = "Cutscene/Rain";
  static constexpr std::string_view kUmbrella = "Cutscene/Umbrella";
  static constexpr std::string_view kPuddle = "Cutscene/Puddle";
  // A thin ellipse ring: a raindrop's ripple in a puddle.
  static constexpr std::string_view kRipple = "Cutscene/Ripple";
  // The board that hangs on a closed door: a no-entry disc on a plank.
  static constexpr std::string_view kClosedSign = "Cutscene/ClosedSign";

  static std::vector<std::string_view> AllNames();
};

// Registers every drawing of CutsceneDrawings::AllNames().
void RegisterCutsceneDrawings(DrawableRegistry& registry);

// Building the animated scenes (cutscenes, the intro) from these pictures.
namespace stage {
// A zero-size anchor at a point of the parent's rectangle; its children's positions are offsets
// from that point (canvas units, y down).
SceneObject& Anchor(SceneObject& parent, std::string name, Vec2 at);
// A full-size picture stretched over the parent: a vertical-gradient fill from top to bottom.
UIImage& Backdrop(SceneObject& parent, std::string name, Color top, Color bottom);
// A drawable laid out in the parent's rectangle.
UIImage& Picture(SceneObject& parent, std::string name, std::string_view sprite, Vec2 anchor, Vec2 pivot, Vec2 position,
                 Vec2 size, Color color);
// A picture on a plain object at `position` from its parent's origin, for a sequence to move.
CutsceneSprite& Actor(SceneObject& parent, std::string name, std::string_view sprite, Vec2 position, Vec2 size,
                      Color color);
}  // namespace stage

}  // namespace qm
