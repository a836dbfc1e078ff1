#pragma once

// The building blocks of the game's panels, shared by the map's interface and the menus: the
// context panels read (settings, sounds, texts), interface objects placed in their parent's
// rectangle, text buttons with their focus highlight, real-time tweens of single properties,
// and the panels' small flat pictures and ring gauge.

#include <cstdint>
#include <string>
#include <string_view>

#include "config/configs.h"
#include "engine/runtime/math.h"
#include "engine/runtime/scene.h"
#include "engine/runtime/tween.h"
#include "engine/ui/ui.h"
#include "presentation/sprites.h"

namespace qm {

class Localisation;
class SequenceLibrary;
class SequencePlayer;
class SoundManager;

// What the panels read beside their parent: colours, sounds and texts. Null members fall back
// to the process-wide registries (ConfigAssetsManager::Settings, PersistenceManager::Sound);
// without settings the panels use default colours, without a sound service they stay silent,
// and without localisation a term shows as its key.
struct PanelContext {
  const SettingsSO* settings = nullptr;
  SoundManager* sound = nullptr;
  const Localisation* localisation = nullptr;
  const SequenceLibrary* sequences = nullptr;  // the panels' show animations; none: they show at once

  const SettingsSO& Settings() const;  // a default-constructed record when there is none
  SoundManager* Sound() const;
  std::string Translate(std::string_view key) const;
};

// Building blocks shared by the panels: interface objects placed in their parent's rectangle,
// and real-time tweens of single properties. A tween reads its start value when it first plays
// (after its delay), so tweens queued one after the other on the same property chain up.
namespace panel_build {

// An interface object whose rectangle has its pivot at `anchor` of the parent's rectangle plus
// `position` (canvas units, y down), with `pivot` and `size`.
SceneObject& Place(SceneObject& parent, std::string name, Vec2 anchor, Vec2 pivot, Vec2 position, Vec2 size);
// A rectangle stretched over the whole parent.
SceneObject& Stretch(SceneObject& parent, std::string name);
UILabel& Label(SceneObject& parent, std::string name, Vec2 anchor, Vec2 pivot, Vec2 position, Vec2 size, float fontSize,
               Color color, TextAlign align, bool bold = false);
UIImage& Image(SceneObject& parent, std::string name, Vec2 anchor, Vec2 pivot, Vec2 position, Vec2 size, Color color,
               float cornerRadius = 0.0f);

Tweens::Builder TweenFloat(Tweens& tweens, const void* target, float* value, float to, float duration);
Tweens::Builder TweenColor(Tweens& tweens, const void* target, Color* value, Color to, float duration);
Tweens::Builder TweenVec3(Tweens& tweens, const void* target, Vec3* value, Vec3 to, float duration);
Tweens::Builder TweenAnchoredPosition(Tweens& tweens, const void* target, RectTransform& rect, Vec2 to, float duration);
// An oscillation of `*value` around its value at the first play, decaying back to it.
Tweens::Builder PunchVec3(Tweens& tweens, const void* target, Vec3* value, Vec3 punch, float duration, int vibrato,
                          float elasticity);
// A money figure counting from `from` to `to` (its digits settling from the left, as counters
// do), every figure on the way grouped as the money is everywhere else ("1 556").
Tweens::Builder TweenMoneyCounter(Tweens& tweens, const void* target, std::string* text, int64_t from, int64_t to,
                                  float duration, uint32_t seed);

}  // namespace panel_build

// ---- Small pictures ----------------------------------------------------------------------------

// The flat pictures of the in-game panels, drawn over their rectangle in `color` (and `tint`).
enum class PanelGlyphKind : int32_t {
  None,
  Star,               // best-score star
  Arrow,              // from the day's money towards the total
  PlayNight,          // play triangle (start the day)
  PlayDay,            // one chevron (normal speed)
  PlayDaySpeed,       // two chevrons
  PlayDayExtraSpeed,  // three chevrons
  NightAndDayDial,    // a disc half sun, half moon
  Refused,            // capsule toggle: refused walkers
  Revenue,            // capsule toggle: revenue
  Occupancy,          // capsule toggle: occupancy
  ControllerX,        // controller button pictures
  ControllerBack,
  Coin,
  Cloud,         // a flat cloud of three puffs on a base
  Lightning,     // a zigzag bolt, top to bottom
  NoConnection,  // a signal fan struck through: the leaderboard could not be reached
};

class PanelGlyph : public UIGraphic {
 public:
  PanelGlyphKind kind = PanelGlyphKind::None;
  // A second colour some pictures use (the moon half of the dial, the chevrons' fill).
  Color secondary{0.105f, 0.122f, 0.165f, 1.0f};
  void Draw(DrawList& list, const RenderContext& context) override;
};

// A ring gauge whose fill is the float parameter "_Percent" (0 to 1), clockwise from the top.
class RingGaugeGraphic : public UIGraphic {
 public:
  DrawableParams params;
  float thickness = 10.0f;  // canvas units
  Color background{1.0f, 1.0f, 1.0f, 0.15f};
  float Percent() const;
  void SetPercent(float percent);
  void Draw(DrawList& list, const RenderContext& context) override;
};

// The mark of the keyboard's or controller's focus on a panel button, as the template of its
// UISelectionVisualizer: a bright frame just outside the button, drawn over its neighbours.
SceneObject& BuildFocusHighlight(SceneObject& button);

namespace panel_build {
// Points a sequence player's colour and alpha tracks at the interface: colour tracks drive the
// colour of the target's graphic, alpha tracks the alpha of its CanvasGroup when it has one
// (fading a whole block), else of its graphic.
void BindInterfaceTracks(SequencePlayer& player);
// A small flat picture centred at `anchor` of the parent's rectangle plus `position`.
PanelGlyph& Glyph(SceneObject& parent, std::string name, Vec2 anchor, Vec2 position, Vec2 size, PanelGlyphKind kind,
                  Color color);
// The fill of the panels' text buttons.
inline constexpr Color kButtonFill{palette::kNight.r, palette::kNight.g, palette::kNight.b, 1.0f};
// A rounded button with a text, its focus highlight added before it.
UIButton& TextButton(SceneObject& parent, std::string name, Vec2 anchor, Vec2 position, Vec2 size,
                     const std::string& text, Color fill = kButtonFill);
}  // namespace panel_build

}  // namespace qm
