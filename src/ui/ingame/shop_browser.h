#pragma once

// The shop browser: a small panel drawn on the map beside a shop location. It lists the shop
// types the location offers in a grid three items wide, shows one type at a time, opens a
// detail popup with the type's figures and shows the one action button that applies (buy on an
// empty location, upgrade on the open shop's own type, exchange on another type). It only
// displays and reports: the GameController decides what a press does and calls back through
// the ShopController.
//
// The panel lives in world space, as a child of the shop object, so it stays attached to its
// location while the camera pans and zooms, and a tap reaches it through the same world-point
// query that finds the locations: its items and action buttons carry colliders named
// "BrowserItemInteractableArea" and "BrowserActionInteractableArea" on the "InGameUI" layer,
// which the map's tap tests before the map itself. At the map's default zoom an item is about
// 60 pixels across on a 1080-pixel-high screen, a comfortable finger target.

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

#include "config/enums.h"
#include "config/records.h"
#include "engine/core/physics.h"
#include "engine/core/render.h"
#include "engine/core/scene.h"
#include "engine/core/tween.h"
#include "simulation/interfaces.h"
#include "ui/ingame/navigation.h"

namespace qm {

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
inline constexpr int32_t kPopup = kBase + 10;  // popups lie beside the panel, never over it
inline constexpr int32_t kGaugeBack = kBase + 14;   // the larger bar of an exchange gauge pair
inline constexpr int32_t kGaugeFront = kBase + 15;  // the smaller one, drawn over it
inline constexpr int32_t kText = kBase + 16;
inline constexpr int32_t kHighlight = kBase + 17;
}  // namespace browser_sorting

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

// ---- Items -----------------------------------------------------------------------------------

class ShopBrowserItemUIController : public Component, public IInGameBrowserItem, public IInGameBrowserElementSelectable {
 public:
  ShopBrowserItemUIController(std::shared_ptr<const BrowserContext> context, int32_t itemIndex);

  int32_t Index() const override { return _itemIndex; }
  InGameElementTypeEnum ElementType() const override { return InGameElementTypeEnum::Shop; }
  ShopTypeEnum ShopType() const { return _shopType; }

  // Shows a type: background ShopBrowserItem_BGColor, the type's plain icon, no level icon, and
  // the first level's price under it.
  void Initialize(const ShopConfig& config);
  // Marks the item as the open shop at `level`: ShopBrowserItem_ManagedColor, the icon of the
  // type at that level and its level badge when the library has one; the price is hidden.
  void SetManaged(int32_t level);
  void ResetManaged();
  void SetSelected(bool selected);
  void DisplaySelectionVisualizer(bool selected) override;

  bool IsManaged() const { return managed_; }
  bool IsSelected() const;

  // Scene parts.
  ShopTypeEnum _shopType = ShopTypeEnum::None;
  SceneObject* _selection = nullptr;  // the browsed frame
  SpriteRenderer* _shopIcon = nullptr;
  SpriteRenderer* _shopLevelIcon = nullptr;
  ShapeRenderer* _bg = nullptr;
  TextRenderer* _priceTextField = nullptr;
  SceneObject* _selectionVisualizer = nullptr;
  int32_t _itemIndex = -1;

 private:
  std::shared_ptr<const BrowserContext> context_;
  bool managed_ = false;
};

// ---- Action buttons --------------------------------------------------------------------------

class BrowserActionButtonUIController : public Component,
                                        public IInGameBrowserActionButton,
                                        public IInGameBrowserElementSelectable {
 public:
  BrowserActionButtonUIController(std::shared_ptr<const BrowserContext> context, InGameBrowserActionTypeEnum actionType);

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
};

class BrowserBuyShopButtonUIController : public BrowserActionButtonUIController {
 public:
  explicit BrowserBuyShopButtonUIController(std::shared_ptr<const BrowserContext> context)
      : BrowserActionButtonUIController(std::move(context), InGameBrowserActionTypeEnum::BuyShop) {}
  // "" for none, the localised "free" for one, "free  (n)" for more.
  void SetNbFreeShop(int32_t nbFreeShop);
  TextRenderer* _freeShopTextField = nullptr;
};

class BrowserUpgradeShopButtonUIController : public BrowserActionButtonUIController {
 public:
  explicit BrowserUpgradeShopButtonUIController(std::shared_ptr<const BrowserContext> context)
      : BrowserActionButtonUIController(std::move(context), InGameBrowserActionTypeEnum::UpgradeShop) {}
  // The next level's cost: cost text shown, "max" hidden, main sprite white, confirm sprite shown.
  void DisplayCost(std::string cost);
  // At the last level: "max" shown, cost hidden, main sprite grey, confirm sprite hidden.
  void DisplayMax();
  bool IsMax() const { return max_; }

  TextRenderer* _maxTextField = nullptr;
  SpriteRenderer* _mainSprite = nullptr;
  ShapeRenderer* _confirmSprite = nullptr;

 private:
  bool max_ = false;
};

// The confirm/cancel pair that replaces the action buttons while an exchange waits for its
// confirmation.
class ShopBrowserConfirmButtonUIController : public Component {
 public:
  void OnEnable() override;
  void OnDestroy() override;
  // Puts both halves back at their recorded positions, then shakes them in place for 0.2 s
  // (strength 0.2, 30 vibrations, no randomness).
  void Shake();

  ShapeRenderer* _confirmSpriteRenderer = nullptr;
  ShapeRenderer* _cancelSpriteRenderer = nullptr;
  Vec3 _confirmInitialPosition;
  Vec3 _cancelInitialPosition;

 private:
  bool recorded_ = false;
};

// ---- Detail popups ---------------------------------------------------------------------------

// A horizontal gauge: a bar whose horizontal local scale is the value (0..1).
struct BrowserGauge {
  SceneObject* bar = nullptr;
  ShapeRenderer* renderer = nullptr;
  void Set(float value) const;
  float Value() const;
};

class BuyShopDetailPopupUIController : public BasePopupController,
                                       public IInGameBrowserDetailPopup,
                                       public IInGameBrowserElementSelectable {
 public:
  explicit BuyShopDetailPopupUIController(std::shared_ptr<const BrowserContext> context) : context_(std::move(context)) {}
  // The type's first level.
  void RefreshView(const ShopConfig& config);
  void DisplaySelectionVisualizer(bool selected) override;

  SpriteRenderer* _shopIcon = nullptr;
  TextRenderer* _capacityTextField = nullptr;
  TextRenderer* _revenuePerWalkerTextField = nullptr;
  TextRenderer* _dismissTimeTextField = nullptr;
  BrowserGauge _capacityGaugeSprite, _revenueGaugeSprite;
  SceneObject* _selectionVisualizer = nullptr;

 private:
  std::shared_ptr<const BrowserContext> context_;
};

class UpgradeShopDetailPopupUIController : public BasePopupController,
                                           public IInGameBrowserDetailPopup,
                                           public IInGameBrowserElementSelectable {
 public:
  explicit UpgradeShopDetailPopupUIController(std::shared_ptr<const BrowserContext> context)
      : context_(std::move(context)) {}
  // The open shop at `levelIndex` against its next level, or in its maximum form at the last.
  void RefreshView(const ShopConfig& config, int32_t levelIndex);
  void DisplaySelectionVisualizer(bool selected) override;

  SpriteRenderer* _shopIcon = nullptr;
  SpriteRenderer* _shopLevelIcon = nullptr;
  ShapeRenderer* _shopArrowIcon = nullptr;
  SpriteRenderer* _upgradedShopIcon = nullptr;
  SpriteRenderer* _upgradedShopLevelIcon = nullptr;
  TextRenderer* _capacityTextField = nullptr;
  TextRenderer* _upgradedCapacityTextField = nullptr;
  TextRenderer* _revenuePerWalkerTextField = nullptr;
  TextRenderer* _upgradedRevenuePerWalkerTextField = nullptr;
  TextRenderer* _dismissTimeTextField = nullptr;
  BrowserGauge _capacityGaugeSprite, _upgradedCapacityGaugeSprite, _revenueGaugeSprite, _upgradedRevenueGaugeSprite;
  SceneObject* _selectionVisualizer = nullptr;

 private:
  std::shared_ptr<const BrowserContext> context_;
};

class ExchangeShopDetailPopupUIController : public BasePopupController,
                                            public IInGameBrowserDetailPopup,
                                            public IInGameBrowserElementSelectable {
 public:
  explicit ExchangeShopDetailPopupUIController(std::shared_ptr<const BrowserContext> context)
      : context_(std::move(context)) {}
  // The open shop (`current` at `currentLevelIndex`) against the first level of `next`.
  void RefreshView(const ShopConfig& current, int32_t currentLevelIndex, const ShopConfig& next);
  void DisplaySelectionVisualizer(bool selected) override;

  SpriteRenderer* _shopIcon = nullptr;
  SpriteRenderer* _shopLevelIcon = nullptr;
  SpriteRenderer* _newShopIcon = nullptr;
  TextRenderer* _capacityTextField = nullptr;
  TextRenderer* _newCapacityTextField = nullptr;
  TextRenderer* _revenuePerWalkerTextField = nullptr;
  TextRenderer* _newRevenuePerWalkerTextField = nullptr;
  TextRenderer* _dismissTimeTextField = nullptr;
  TextRenderer* _newDismissTimeTextField = nullptr;
  BrowserGauge _capacityGaugeSprite, _newCapacityGaugeSprite, _revenueGaugeSprite, _newRevenueGaugeSprite;
  ShapeRenderer* _capacityFrequencySprite = nullptr;
  ShapeRenderer* _revenueFrequencySprite = nullptr;
  SceneObject* _selectionVisualizer = nullptr;

 private:
  std::shared_ptr<const BrowserContext> context_;
};

// ---- The browser -----------------------------------------------------------------------------

class ShopBrowserUIController : public Component, public IShopBrowser, public IInGameSelectableBrowser {
 public:
  explicit ShopBrowserUIController(BrowserContext context);

  // Builds the panel (hidden) under the shop object.
  void Awake() override;

  // Called by the ShopController (IShopBrowser).
  void Init(const std::vector<ShopConfig>* shopConfigs) override;
  void Initialize(const std::vector<ShopConfig>& shopConfig);
  void StartManagingShop(int currentShopConfigIndex, int currentShopLevelIndex) override;
  void CancelManagingShop() override;
  void StartBrowsingShopTypes(int nbFreeShop) override;
  void CancelBrowsingShopTypes() override;
  void SetAskingForExchangeConfirmation(bool asking) override;
  void StartAskingForExchangeConfirmation();
  void CancelAskingForExchangeConfirmation();
  void StartProposingAwaitingAction() override;
  void CancelProposingAwaitingAction() override;
  void NotifyButtonActionRefused() override;
  void AttemptInputBrowseShopItem(int itemIndex) override;
  int BrowsingIndex() const override { return _browsingIndex; }
  bool IsProposingAwaitingAction() const override { return _isProposingAwaitingAction; }
  void CloseAnyDetailPopup();
  void RefreshButtonView();

  // Controller navigation (IInGameSelectableBrowser).
  IInGameBrowserElementSelectable* FirstSelectable() override;
  IInGameBrowserElementSelectable* FindBrowserSelectable(IInGameBrowserElementSelectable* current,
                                                         MoveDirection moveDir) override;
  IInGameBrowserElementSelectable* BrowsedItemSelectable() override;
  IInGameBrowserElementSelectable* PopupSelectable() override;
  IInGameBrowserElementSelectable* ActionButtonSelectable() override;

  // State.
  int ManagingIndex() const { return _managingIndex; }
  int ManagingLevelIndex() const { return _managingLevelIndex; }
  bool IsDisplayingDetailPopup() const { return _isDisplayingDetailPopup; }
  bool IsWaitingForExchangeConfirmation() const { return _isWaitingForExchangeConfirmation; }
  int NbFreeShop() const { return _nbFreeShop; }
  bool IsDisplayed() const;
  SceneObject& Panel() const { return *_panel; }
  const BrowserContext& Context() const { return *context_; }

  // Scene parts.
  std::vector<ShopBrowserItemUIController*> _shopItems;
  BrowserBuyShopButtonUIController* _buyButton = nullptr;
  BrowserUpgradeShopButtonUIController* _upgradeButton = nullptr;
  BrowserActionButtonUIController* _exchangeButton = nullptr;
  ShopBrowserConfirmButtonUIController* _askForExchangeConfirmationButton = nullptr;
  BuyShopDetailPopupUIController* _buyPopup = nullptr;
  UpgradeShopDetailPopupUIController* _upgradePopup = nullptr;
  ExchangeShopDetailPopupUIController* _exchangePopup = nullptr;
  SpriteRenderer* _delaySpriteRenderer = nullptr;

 private:
  void Build();
  void BuildItems(size_t count);
  void Display();
  void Hide();
  void SetBrowsingIndex(int newBrowsingIndex);
  void SetManagingIndex(int index, int level);
  void ResetManagingIndex();
  void OpenDetailPopup();
  const ShopConfig* ConfigAt(int index) const;
  bool IsActionButton(const IInGameBrowserElementSelectable* element) const;
  bool IsPopup(const IInGameBrowserElementSelectable* element) const;

  std::shared_ptr<const BrowserContext> context_;
  SceneObject* _panel = nullptr;
  SceneObject* _itemGrid = nullptr;
  std::vector<ShopConfig> _shopConfigs;
  int _browsingIndex = -1;
  int _managingIndex = -1;
  int _managingLevelIndex = -1;
  bool _isDisplayingDetailPopup = false;
  bool _isWaitingForExchangeConfirmation = false;
  bool _isProposingAwaitingAction = false;
  int _nbFreeShop = 0;
};

// Building blocks the shop and influencer browsers share (sizes in world units).
namespace browser_parts {
inline constexpr float kItemSize = 0.62f;
inline constexpr float kItemPitch = 0.7f;
inline constexpr Vec2 kButtonSize{2.1f, 0.5f};
inline constexpr float kGaugeHeight = 0.09f;
inline constexpr float kLocationClearance = 0.85f;  // from a location's centre to its panel's edge
inline constexpr Color kPanelColor{0.105f, 0.122f, 0.165f, 0.94f};
inline constexpr Color kPopupColor{0.145f, 0.165f, 0.215f, 1.0f};
inline constexpr Color kRefusedTextColor{0.5f, 0.5f, 0.5f, 1.0f};
inline constexpr Color kMaxedSpriteColor{0.5f, 0.5f, 0.5f, 1.0f};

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
// Puts the panel beside its holder (toward the middle of the map), inside the map's bounds
// when the context has them; `top` and `bottom` are the panel's extent above and below its origin.
void PlaceBeside(SceneObject& holder, SceneObject& panel, const BrowserContext& context, float panelWidth, float top,
                 float bottom);

// Both browsers lay their items out in a grid three wide on a panel of the same width, with
// the action buttons under the grid and the detail popups above the panel.
inline constexpr size_t kColumns = 3;
inline constexpr float kPanelWidth = static_cast<float>(kColumns) * kItemPitch + 0.16f;

// Heights in the panel for a grid of `itemCount` items under popups `popupHeight` high.
struct PanelLayout {
  float gridHalf;
  float buttonY;
  float panelTop;
  float panelBottom;
  float popupY;
  float popupTop;  // the top of the popups, the panel's highest point
};
PanelLayout LayoutPanel(size_t itemCount, float popupHeight);
// Sizes the panel's background (its ShapeRenderer) and tap blocker to the layout.
void FitPanelBackground(SceneObject& panel, const PanelLayout& layout);
// Places the panel beside its holder, shows it and plays the browsing sound.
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
                                                        IInGameBrowserElementSelectable* current, MoveDirection moveDir,
                                                        bool currentIsButton, bool currentIsPopup) {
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

// Adds a shop browser to a shop object (MapSceneHooks::addShopBrowser).
ShopBrowserUIController& AddShopBrowser(SceneObject& shopObject, const BrowserContext& context);

}  // namespace qm
