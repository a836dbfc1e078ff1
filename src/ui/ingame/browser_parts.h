#pragma once

// What the shop and influencer browsers share: the context they take from the game, the names
// and drawing orders the map's tap relies on, the fading popup, the action button, and the
// building blocks of a browser's panel (its grid of items, the browsed type's card, the action
// buttons, where the panel stands beside its location and how large it is drawn) with the
// controller moves inside a browser.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/configs.h"
#include "config/enums.h"
#include "engine/draw/render.h"
#include "engine/runtime/physics.h"
#include "engine/runtime/scene.h"
#include "engine/runtime/tween.h"
#include "simulation/interfaces.h"
#include "ui/ingame/navigation.h"

namespace qm {

class Engine;
class GameController;
class SoundManager;

// What the browsers take from the game.
struct BrowserContext {
  const SettingsSO* settings = nullptr;  // item colours, gauge marker colours; defaults without
  SoundManager* sound = nullptr;         // nullptr: silent
  // Localised text of a term; the term itself when empty.
  std::function<std::string(std::string_view)> translate;
  // Whether a selection shows its highlight; by default while the last active controller is a
  // joystick or the keyboard (InputControlsHelper::GetControllerType).
  std::function<bool()> showsSelectionHighlight;
  // The map's world bounds (empty: none). A browser opens on the side of its location that
  // faces the middle of the map and is shifted vertically to stay inside the bounds.
  Rect mapBounds;

  std::string Translate(std::string_view term) const;
  bool ShowsSelectionHighlight() const;
};

// Names and layers the map's tap relies on.
namespace browser_names {
inline constexpr std::string_view kItemInteractableArea = "BrowserItemInteractableArea";
inline constexpr std::string_view kActionInteractableArea = "BrowserActionInteractableArea";
inline constexpr std::string_view kInGameUILayer = "InGameUI";
inline constexpr std::string_view kPanel = "BrowserPanel";
}  // namespace browser_names

// Drawing orders of the browsers' world renderers, above everything of the map.
namespace browser_sorting {
inline constexpr int32_t kBase = 1000;  // above every layer of the map view
inline constexpr int32_t kPanel = kBase + 10;
inline constexpr int32_t kItem = kBase + 11;
inline constexpr int32_t kIcon = kBase + 12;
inline constexpr int32_t kFrame = kBase + 13;
inline constexpr int32_t kPopup = kBase + 10;       // popups lie beside the panel, never over it
inline constexpr int32_t kGaugeBack = kBase + 14;   // the larger bar of an exchange gauge pair
inline constexpr int32_t kGaugeFront = kBase + 15;  // the smaller one, drawn over it
inline constexpr int32_t kText = kBase + 16;
inline constexpr int32_t kHighlight = kBase + 17;
}  // namespace browser_sorting

namespace browser_parts {
// The card of the browsed type under a browser's grid: its name, then two lines of what it
// does; with nothing browsed, a hint in the name's place.
struct InfoParts {
  TextRenderer* name = nullptr;
  std::array<TextRenderer*, 2> lines{};
};
}  // namespace browser_parts

// Shows or hides a browser element's controller highlight: a selection shows it only while
// the context allows highlights, a deselection always hides it.
void DisplayBrowserSelectionHighlight(SceneObject* visualizer, bool selected, const BrowserContext& context);

// A popup that fades and scales in and out on real time (0.15 s).
class BasePopupController : public Component {
 public:
  // The fade of the popup's renderers; taken from the same object on first use when not set.
  RenderAlphaGroup* _canvasGroup = nullptr;

  // Activates, alpha 0 -> 1 and scale 0.8 -> 1.
  void Show();
  // Alpha 1 -> 0 and scale 1 -> 0.8, then deactivates.
  void Hide();
  // Shown or showing (not hidden nor hiding); a Show stops a Hide under way.
  bool IsShown() const { return shown_; }

  void OnDestroy() override;

 private:
  RenderAlphaGroup& Group();
  bool shown_ = false;
};

// ---- Action buttons --------------------------------------------------------------------------

class BrowserActionButtonUIController : public Component,
                                        public IInGameBrowserActionButton,
                                        public IInGameBrowserElementSelectable {
 public:
  BrowserActionButtonUIController(std::shared_ptr<const BrowserContext> context,
                                  InGameBrowserActionTypeEnum actionType);

  InGameBrowserActionTypeEnum ActionType() const override { return _actionType; }
  void DisplaySelectionVisualizer(bool selected) override;

  // Shows or hides the button (its object).
  void Display(bool display);
  bool IsDisplayed() const;
  void SetText(std::string text);
  const std::string& Text() const;
  // The cost text tweens to grey in 0.3 s and back, four times.
  void ReactNegatively();
  bool IsReactingNegatively() const;
  // Whether the player has the money for the shown cost. A button the player cannot afford is
  // drawn grey with its icon dimmed; a press still goes to the game, which refuses it or offers
  // to wait for the money.
  void SetAffordable(bool affordable);
  bool IsAffordable() const { return affordable_; }
  // The button's own colour, recorded when it is built.
  Color _background;

  void OnDestroy() override;

  // Scene parts.
  TextRenderer* _textField = nullptr;
  SpriteRenderer* _iconSprite = nullptr;
  ShapeRenderer* _bg = nullptr;
  SceneObject* _selectionVisualizer = nullptr;
  InGameBrowserActionTypeEnum _actionType = InGameBrowserActionTypeEnum::Undefined;

 protected:
  const BrowserContext& context() const { return *context_; }
  std::shared_ptr<const BrowserContext> context_;

 private:
  TweenId refusal_;
  Color textColor_{1.0f, 1.0f, 1.0f, 1.0f};
  bool affordable_ = true;
};

// Building blocks the shop and influencer browsers share (sizes in world units).
namespace browser_parts {
inline constexpr float kItemSize = 0.62f;
inline constexpr float kItemPitch = 0.7f;
inline constexpr Vec2 kButtonSize{2.1f, 0.5f};
inline constexpr float kGaugeHeight = 0.09f;
inline constexpr float kLocationClearance = 0.85f;  // from a location's centre to its panel's edge
inline constexpr Color kPanelColor{0.105f, 0.122f, 0.165f, 1.0f};
inline constexpr Color kPopupColor{0.145f, 0.165f, 0.215f, 1.0f};
inline constexpr Color kRefusedTextColor{0.5f, 0.5f, 0.5f, 1.0f};
inline constexpr Color kMaxedSpriteColor{0.5f, 0.5f, 0.5f, 1.0f};
inline constexpr Color kUnaffordableColor{0.690f, 0.725f, 0.784f, 1.0f};  // a light grey

enum class Glyph { Tick, Cross, Arrow };

Color Opaque(Color c);
SceneObject& AddObject(SceneObject& parent, std::string name, Vec2 position);
ShapeRenderer& AddPanelShape(SceneObject& object, Rect rect, float radius, Color fill, int32_t order,
                             float outlineWidth, Color outline);
ShapeRenderer& AddFrame(SceneObject& object, Vec2 size, float radius, float width, Color color, int32_t order);
TextRenderer& AddText(SceneObject& parent, std::string name, Vec2 position, float size, Color color, TextAlign align,
                      bool bold);
SpriteRenderer& AddSprite(SceneObject& parent, std::string name, Vec2 position, float size, int32_t order);
// Shows the named drawable, or hides the renderer's object for none.
void SetSprite(SpriteRenderer& renderer, std::optional<std::string_view> sprite);
// The keyboard and game-controller highlight of an element (hidden).
SceneObject& AddHighlight(SceneObject& parent, Vec2 size);
// A tap target named for the map's tap, on the "InGameUI" layer.
BoxCollider2D& AddInteractableArea(SceneObject& parent, std::string_view name, Vec2 size);
// A collider with no tap meaning that keeps taps on a panel from reaching the map below it.
BoxCollider2D& AddTapBlocker(SceneObject& object, Rect rect);
Color ItemBackgroundColor(const BrowserContext& context, bool managed);
void Play(const BrowserContext& context, void (SoundManager::*sound)());
std::string PlainNumber(float value);
// Background, icon, cost text, highlight and tap target of an action button (hidden).
void BuildActionButton(BrowserActionButtonUIController& button, Color background, std::string_view icon);
ShapeRenderer& AddGlyphObject(SceneObject& parent, std::string name, Vec2 position, Glyph glyph, float size,
                              Color color, int32_t order);
// A popup's object (hidden) with its fade, background and tap blocker.
SceneObject& BuildPopupFrame(SceneObject& panel, std::string name, Vec2 position, Vec2 size);
// Item i of a grid `columns` wide, centred on the origin.
Vec2 GridPosition(size_t index, size_t count, size_t columns);
float GridHalfHeight(size_t count, size_t columns);
// Where a browser may stand on the screen, in world units: the part of the map the camera
// shows inside the window's safe area, and the rectangles there of the interface's graphics that
// take the pointer (a browser under them would be hidden and its taps taken).
struct BrowserRoom {
  bool known = false;  // false without a camera (tools and tests without a window)
  Rect area;
  float pixelsPerUnit = 0.0f;
  std::vector<Rect> covered;
};
// Reads the camera, window and interface from the engine's root interface canvases.
BrowserRoom FindBrowserRoom(Engine& engine);
// The scale that makes the browsers' smallest text kMinTextPixels high on the screen, never
// below 1, and no larger than lets a panel `height` high fit the room.
inline constexpr float kMinTextPixels = 10.5f;
inline constexpr float kSmallestTextSize = 0.12f;
float ReadableScale(const BrowserRoom& room, float height);

// Puts the panel beside its holder, toward the middle of the screen (of the map without a
// room), inside the room's area, clear of what covers it and level with its holder when it can;
// without a room, inside the map's bounds when the context has them. `width`, `top` and `bottom` are the panel's width
// and its extent above and below its origin, in world units.
void PlaceBeside(SceneObject& holder, SceneObject& panel, const BrowserContext& context, const BrowserRoom& room,
                 float width, float top, float bottom);

// Both browsers lay their items out in a grid three wide on a panel of the same width, with
// the action buttons under the grid and the detail popups above the panel.
inline constexpr size_t kColumns = 3;
inline constexpr float kPanelWidth = static_cast<float>(kColumns) * kItemPitch + 0.16f;

// Heights in the panel for a grid of `itemCount` items under popups `popupHeight` high. Under
// the grid, the browsed type's card: its name and two lines of what it does.
inline constexpr float kInfoHeight = 0.66f;
// Code points in one of the card's smaller lines: the panel is about 2.1 units wide and a
// character about 0.55 em.
inline constexpr size_t kInfoLineLength = 30;
struct PanelLayout {
  float gridHalf;
  float infoY;  // the middle of the browsed type's card
  float buttonY;
  float panelTop;
  float panelBottom;
  float popupY;
  float popupTop;  // the top of the popups, the panel's highest point
};
PanelLayout LayoutPanel(size_t itemCount, float popupHeight);
// Sizes the panel's background (its ShapeRenderer) and tap blocker to the layout.
void FitPanelBackground(SceneObject& panel, const PanelLayout& layout);
// Scales the panel to be readable, places it beside its holder, shows it and plays the
// browsing sound.
void OpenPanel(SceneObject& holder, SceneObject& panel, const BrowserContext& context, const PanelLayout& layout);
// Hides the panel and plays the closing sound.
void ClosePanel(SceneObject& panel, const BrowserContext& context);

// The parts every item has: its background (ShopBrowserItem_BGColor), its type's icon, and
// when `badgeName` is not empty a level badge over the icon's corner (hidden); then its price,
// its browsed frame (hidden), its highlight and its tap target.
struct ItemParts {
  ShapeRenderer* bg = nullptr;
  SpriteRenderer* icon = nullptr;
  SpriteRenderer* badge = nullptr;
  TextRenderer* price = nullptr;
  SceneObject* selection = nullptr;
  SceneObject* selectionVisualizer = nullptr;
};
ItemParts BuildItemParts(SceneObject& item, const BrowserContext& context, std::string iconName,
                         std::string badgeName = {});

InfoParts BuildInfoParts(SceneObject& panel, const PanelLayout& layout);
void MoveInfoParts(const InfoParts& parts, const PanelLayout& layout);
void ShowInfo(const InfoParts& parts, std::string name, std::string first, std::string second);
void ShowInfoHint(const InfoParts& parts, std::string hint);
// Breaks a text into at most `maxLines` lines of about `length` code points at blanks.
std::vector<std::string> WrapWords(std::string_view text, size_t length, size_t maxLines);
// `format` with "{0}", "{1}"... replaced by `values` in order.
std::string FillTerm(std::string format, std::initializer_list<std::string> values);

// The first of `buttons` that is displayed, or nullptr.
IInGameBrowserElementSelectable* FirstDisplayed(std::initializer_list<BrowserActionButtonUIController*> buttons);
// Every displayed one of `buttons` reacts to a refused action.
void ReactNegativelyIfDisplayed(std::initializer_list<BrowserActionButtonUIController*> buttons);

// Item `index` of `items`, or nullptr outside them.
template <class Item>
Item* ItemAt(const std::vector<Item*>& items, int index) {
  return index >= 0 && static_cast<size_t>(index) < items.size() ? items[static_cast<size_t>(index)] : nullptr;
}
// The index of `element` among `items`, or -1.
template <class Item>
int IndexOfItem(const std::vector<Item*>& items, const IInGameBrowserElementSelectable* element) {
  for (size_t i = 0; i < items.size(); ++i) {
    if (items[i] == element) return static_cast<int>(i);
  }
  return -1;
}

// The controller moves of both browsers. In the grid a move goes to the neighbouring item
// (left and right run on through the rows); nothing lies above the top row, and past the last
// item lies the displayed action button. Up from a button reaches the shown popup, or else the
// first selectable; down from a popup reaches the button. Nothing else leads anywhere.
template <class Item>
IInGameBrowserElementSelectable* FindSelectableInBrowser(IInGameSelectableBrowser& browser,
                                                         const std::vector<Item*>& items,
                                                         IInGameBrowserElementSelectable* current,
                                                         MoveDirection moveDir, bool currentIsButton,
                                                         bool currentIsPopup) {
  if (const int index = IndexOfItem(items, current); index >= 0) {
    int next = index;
    switch (moveDir) {
      case MoveDirection::Left: next = index - 1; break;
      case MoveDirection::Right: next = index + 1; break;
      case MoveDirection::Up: next = index - static_cast<int>(kColumns); break;
      case MoveDirection::Down: next = index + static_cast<int>(kColumns); break;
      case MoveDirection::None: return nullptr;
    }
    if (next < 0) return nullptr;
    if (static_cast<size_t>(next) >= items.size()) return browser.ActionButtonSelectable();
    return items[static_cast<size_t>(next)];
  }
  if (currentIsButton) {
    if (moveDir != MoveDirection::Up) return nullptr;
    if (IInGameBrowserElementSelectable* popup = browser.PopupSelectable()) return popup;
    return browser.FirstSelectable();
  }
  if (currentIsPopup) return moveDir == MoveDirection::Down ? browser.ActionButtonSelectable() : nullptr;
  return nullptr;
}
}  // namespace browser_parts

// The day loop of the map a browser belongs to (on one of its scene's roots), or nullptr.
GameController* FindGameController(const Scene& scene);
}  // namespace qm
