// The shop browser: building its panel, items, action buttons, confirmation pair and detail popups,
// and drawing the shop's browse state on them (what is browsed, managed, shown and affordable).

#include "ui/ingame/shop_browser.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <optional>
#include <utility>

#include "config/libraries.h"
#include "engine/runtime/engine.h"
#include "engine/runtime/log.h"
#include "engine/runtime/physics.h"
#include "engine/ui/ui.h"
#include "input/input_controls_helper.h"
#include "presentation/sound_manager.h"
#include "presentation/sprites.h"
#include "simulation/data_helper.h"
#include "simulation/game_controller.h"

namespace qm {

using namespace browser_parts;

// ---- Detail popups -------------------------------------------------------------------------------

void BrowserGauge::Set(float value) const {
  // The bar is drawn from its local x of 0 to the right, so scaling x shortens it from the right
  // end while the left end stays on the track. At 0.25 a 0.6 wide bar covers 0.15. The value is
  // limited to 0 to 1, and a gauge that was not built is left alone.
  if (bar != nullptr) bar->transform.localScale = {Clamp01(value), 1.0f, 1.0f};
}

// Reads the scale back, so it returns the limited value and not the one passed to Set; a gauge
// without a bar reads as empty.
float BrowserGauge::Value() const { return bar != nullptr ? bar->transform.localScale.x : 0.0f; }

namespace {

// Builds the bar at full width once and leaves its length to BrowserGauge::Set. `left` is the
// middle of the bar's left edge, so two gauges given the same point overlap exactly and `order`
// decides which one covers the other.
BrowserGauge AddGauge(SceneObject& parent, std::string name, Vec2 left, float width, Color color, int32_t order) {
  SceneObject& o = AddObject(parent, std::move(name), left);
  auto& r = o.Add<ShapeRenderer>();
  r.sortingOrder = order;
  r.color = color;
  // The width is captured by value because the function runs at each draw, long after this call
  // has returned. The colour is read from the renderer itself, so a later change of `color` shows.
  r.draw = [width](DrawList& list, const ShapeRenderer& self, const RenderContext&) {
    list.FillRoundedRect({0.0f, -kGaugeHeight * 0.5f, width, kGaugeHeight}, kGaugeHeight * 0.5f, Opaque(self.color));
  };
  BrowserGauge g{&o, &r};
  // Empty until a popup's RefreshView gives it a value.
  g.Set(0.0f);
  return g;
}

// The dark groove under a gauge. It stays at full width, and its order is one below the back
// bar's, so it lies behind both bars of a pair.
void AddGaugeTrack(SceneObject& parent, Vec2 left, float width) {
  SceneObject& o = AddObject(parent, "GaugeTrack", left);
  auto& r = o.Add<ShapeRenderer>();
  r.sortingOrder = browser_sorting::kGaugeBack - 1;
  r.color = palette::kInk;
  r.draw = [width](DrawList& list, const ShapeRenderer& self, const RenderContext&) {
    list.FillRoundedRect({0.0f, -kGaugeHeight * 0.5f, width, kGaugeHeight}, kGaugeHeight * 0.5f, Opaque(self.color));
  };
}

// The figures of a shop type at a level.
struct ShopFigures {
  // Number of windows: the level's own or the sum over the levels, depending on `cumulated`.
  int32_t capacity = 0;
  int32_t revenuePerWalker = 0;
  float dismissTime = 0.0f;
  // The two gauges are the rates below turned into a bar length from 0 to 1. Past the top of the
  // scale they no longer tell two shops apart; the rates still do.
  float walkerGauge = 0.0f;
  float revenueGauge = 0.0f;
  float walkerRate = 0.0f;
  float revenueRate = 0.0f;
};

// `cumulated`: the windows of levels 0 to `level` (an open shop); else the level's own (a first level).
ShopFigures FiguresOf(const ShopConfig& config, int32_t level, bool cumulated) {
  // A level outside the list, or a type without levels, gives all zeros. The negative test comes
  // first because the cast to size_t would turn -1 into a huge index.
  ShopFigures f;
  if (level < 0 || static_cast<size_t>(level) >= config.ShopLevelConfigs.size()) return f;
  const ShopLevelConfig& l = config.ShopLevelConfigs[static_cast<size_t>(level)];
  // With 2 windows at level 0 and 1 more at level 1, level 1 gives 3 when cumulated and 1 when
  // not.
  f.capacity = cumulated ? config.CumulatedNumberOfWindowsUntilIndex(level) : l.Windows;
  f.revenuePerWalker = l.RevenuePerWalker;
  f.dismissTime = l.DismissTime;
  // A dismiss time of zero or less gives a rate of 0 instead of a division by zero. For example 6
  // windows and a dismiss time of 3 give 2 walkers per unit of time; at 5 of revenue per walker
  // the revenue rate is 10.
  f.walkerRate = l.DismissTime > 0.0f ? static_cast<float>(f.capacity) / l.DismissTime : 0.0f;
  f.revenueRate = f.walkerRate * static_cast<float>(f.revenuePerWalker);
  // Only the gauges are clamped. The raw rates stay in the result because the exchange popup
  // compares them to order its bars.
  f.walkerGauge = Clamp01(DataHelper::WalkerRateToPerSecGaugeValue(f.walkerRate));
  f.revenueGauge = Clamp01(DataHelper::RevenueRateToPerSecGaugeValue(f.revenueRate));
  return f;
}

// Either renderer may be null, and is then skipped.
void SetShopIcons(SpriteRenderer* icon, SpriteRenderer* levelIcon, ShopTypeEnum type, int32_t level) {
  std::optional<std::string_view> badge;
  // This call also fills `badge`, so it has to come before the badge is handed to the level icon.
  const std::optional<std::string_view> sprite = SpriteLibrary::GetShopAndLevelIcon(type, level, badge);
  if (icon != nullptr) SetSprite(*icon, sprite);
  if (levelIcon != nullptr) SetSprite(*levelIcon, badge);
}

std::string Num(int32_t value) { return std::to_string(value); }

// Popup layout: three rows of figures under a row of icons.
constexpr float kPopupRowTop = 0.02f;
// Distance from one row to the next, downwards.
constexpr float kPopupRowStep = 0.3f;
// Left edge of the labels, which are left-aligned. The gauges end at 0.42 + 0.6 = 1.02, so the
// rows reach equally far on both sides of the popup's middle.
constexpr float kLabelX = -1.02f;
// Right edge of the column of current values; numbers are right-aligned, so they grow to the left,
// towards the labels.
constexpr float kValueX = -0.12f;
// Right edge of the column of new values, which ends 0.12 before the gauges begin.
constexpr float kNewValueX = 0.3f;
constexpr float kGaugeX = 0.42f;
constexpr float kGaugeWidth = 0.6f;
constexpr float kLabelSize = 0.13f;
constexpr float kValueSize = 0.16f;

// Row 0 is at 0.02, row 1 at -0.28 and row 2 at -0.58.
float RowY(int row) { return kPopupRowTop - kPopupRowStep * static_cast<float>(row); }

// The order of the terms fixes the meaning of the rows: 0 capacity, 1 revenue, 2 dismiss time.
// Build places values, gauges and markers by the same row numbers, so a change of order here has
// to be made there too.
void AddRowLabels(SceneObject& popup, const BrowserContext& context) {
  const char* terms[] = {"shop_browser/capacity", "shop_browser/revenue", "shop_browser/dismiss_time"};
  for (int row = 0; row < 3; ++row) {
    AddText(popup, "Label", {kLabelX, RowY(row)}, kLabelSize, palette::kMist, TextAlign::Left, false).text =
        context.Translate(terms[row]);
  }
}

// The returned pointer is what a popup keeps to rewrite the text at each RefreshView. The default
// colour is for the figures that matter most; the compared, current ones are given the duller
// kMist.
TextRenderer* AddValue(SceneObject& popup, std::string name, float x, int row, Color color = palette::kPaper) {
  return &AddText(popup, std::move(name), {x, RowY(row)}, kValueSize, color, TextAlign::Right, true);
}

}  // namespace

// Shows what a new shop would start with, so it takes level 0 on its own. A type without levels
// shows zeros and empty gauges.
void BuyShopDetailPopupUIController::RefreshView(const ShopConfig& config) {
  SetSprite(*_shopIcon, SpriteLibrary::GetShopIcon(config.ShopType));
  const ShopFigures f = FiguresOf(config, 0, false);
  _capacityTextField->text = Num(f.capacity);
  _revenuePerWalkerTextField->text = Num(f.revenuePerWalker);
  _dismissTimeTextField->text = PlainNumber(f.dismissTime);
  _capacityGaugeSprite.Set(f.walkerGauge);
  _revenueGaugeSprite.Set(f.revenueGauge);
}

void BuyShopDetailPopupUIController::DisplaySelectionVisualizer(bool selected) {
  DisplayBrowserSelectionHighlight(_selectionVisualizer, selected, *context_);
}

// `levelIndex` counts from 0 and is the level the shop has now. With three levels, index 1
// compares levels 1 and 2, while index 2 has no next level and takes the other branch. The popup
// is reused for every shop, so each branch sets both columns and all four gauges.
void UpgradeShopDetailPopupUIController::RefreshView(const ShopConfig& config, int32_t levelIndex) {
  const int32_t levels = static_cast<int32_t>(config.ShopLevelConfigs.size());
  const ShopFigures current = FiguresOf(config, levelIndex, true);
  // Set before the branch because both cases show the same thing: the dismiss time of the present
  // level, in the popup's single field for it.
  _dismissTimeTextField->text = PlainNumber(current.dismissTime);
  if (levelIndex + 1 < levels) {
    const ShopFigures next = FiguresOf(config, levelIndex + 1, true);
    SetShopIcons(_shopIcon, _shopLevelIcon, config.ShopType, levelIndex);
    // The last-level case switches the arrow off, and the same popup may have shown that case
    // before.
    _shopArrowIcon->object().SetActive(true);
    SetShopIcons(_upgradedShopIcon, _upgradedShopLevelIcon, config.ShopType, levelIndex + 1);
    _capacityTextField->text = Num(current.capacity);
    _upgradedCapacityTextField->text = Num(next.capacity);
    _revenuePerWalkerTextField->text = Num(current.revenuePerWalker);
    _upgradedRevenuePerWalkerTextField->text = Num(next.revenuePerWalker);
    // The current bar lies in front of the upgraded one and both start at the same point, so what
    // sticks out on the right is the gain: 0.4 against 0.6 leaves a coloured end of a fifth of the
    // width.
    _capacityGaugeSprite.Set(current.walkerGauge);
    _upgradedCapacityGaugeSprite.Set(next.walkerGauge);
    _revenueGaugeSprite.Set(current.revenueGauge);
    _upgradedRevenueGaugeSprite.Set(next.revenueGauge);
  } else {
    // At the last level the upgraded side shows the shop as it is.
    _shopIcon->object().SetActive(false);
    _shopLevelIcon->object().SetActive(false);
    _shopArrowIcon->object().SetActive(false);
    SetShopIcons(_upgradedShopIcon, _upgradedShopLevelIcon, config.ShopType, levelIndex);
    // The left column has nothing to compare, so the shop's own figures move to the right-hand
    // column.
    _capacityTextField->text = "-";
    _revenuePerWalkerTextField->text = "-";
    _upgradedCapacityTextField->text = Num(current.capacity);
    _upgradedRevenuePerWalkerTextField->text = Num(current.revenuePerWalker);
    // With the coloured bars emptied, the slate ones alone show the present rates.
    _upgradedCapacityGaugeSprite.Set(0.0f);
    _upgradedRevenueGaugeSprite.Set(0.0f);
    _capacityGaugeSprite.Set(current.walkerGauge);
    _revenueGaugeSprite.Set(current.revenueGauge);
  }
}

void UpgradeShopDetailPopupUIController::DisplaySelectionVisualizer(bool selected) {
  DisplayBrowserSelectionHighlight(_selectionVisualizer, selected, *context_);
}

// Compares the open shop, with the windows of all its levels so far, with the first level of the
// other type. The comparison can therefore turn out worse even for a type that is stronger at
// equal levels.
void ExchangeShopDetailPopupUIController::RefreshView(const ShopConfig& current, int32_t currentLevelIndex,
                                                      const ShopConfig& next) {
  SetShopIcons(_shopIcon, _shopLevelIcon, current.ShopType, currentLevelIndex);
  SetSprite(*_newShopIcon, SpriteLibrary::GetShopIcon(next.ShopType));
  const ShopFigures now = FiguresOf(current, currentLevelIndex, true);
  const ShopFigures then = FiguresOf(next, 0, false);
  _capacityTextField->text = Num(now.capacity);
  _newCapacityTextField->text = Num(then.capacity);
  _revenuePerWalkerTextField->text = Num(now.revenuePerWalker);
  _newRevenuePerWalkerTextField->text = Num(then.revenuePerWalker);
  _dismissTimeTextField->text = PlainNumber(now.dismissTime);
  _newDismissTimeTextField->text = PlainNumber(then.dismissTime);
  _capacityGaugeSprite.Set(now.walkerGauge);
  _newCapacityGaugeSprite.Set(then.walkerGauge);
  _revenueGaugeSprite.Set(now.revenueGauge);
  _newRevenueGaugeSprite.Set(then.revenueGauge);

  // The larger bar of each pair is drawn behind the smaller one.
  const Color darkGray = context_->settings != nullptr ? context_->settings->DarkGrayColor : palette::kSlate;
  // Without settings the palette's gold is used here, and its slate for the dark gray above.
  const Color highlight = context_->settings != nullptr ? context_->settings->HighlightColor : palette::kGold;
  // Takes the raw rates and not the gauge values: two bars that are both full would look equal,
  // although one rate is higher.
  auto order = [&](const BrowserGauge& currentBar, const BrowserGauge& newBar, ShapeRenderer* marker, float currentRate,
                   float newRate) {
    // Strictly less, so an equal rate counts as no gain.
    const bool gains = currentRate < newRate;
    // With a current rate of 2 and a new one of 3 the new bar goes to the back and its end shows
    // beyond the current bar. With the rates swapped the new bar comes to the front; left at the
    // back it would be covered completely by the longer one.
    newBar.renderer->sortingOrder = gains ? browser_sorting::kGaugeBack : browser_sorting::kGaugeFront;
    currentBar.renderer->sortingOrder = gains ? browser_sorting::kGaugeFront : browser_sorting::kGaugeBack;
    marker->color = gains ? darkGray : highlight;
  };
  // The capacity row is ordered by walker rate, because that is what its bar shows; the number
  // beside it is the windows. A shop with 4 windows and a dismiss time of 4 has a rate of 1 and a
  // shorter bar than one with 3 windows and a time of 2, at 1.5.
  order(_capacityGaugeSprite, _newCapacityGaugeSprite, _capacityFrequencySprite, now.walkerRate, then.walkerRate);
  order(_revenueGaugeSprite, _newRevenueGaugeSprite, _revenueFrequencySprite, now.revenueRate, then.revenueRate);
}

void ExchangeShopDetailPopupUIController::DisplaySelectionVisualizer(bool selected) {
  DisplayBrowserSelectionHighlight(_selectionVisualizer, selected, *context_);
}

// ---- Items ---------------------------------------------------------------------------------------

ShopBrowserItemUIController::ShopBrowserItemUIController(std::shared_ptr<const BrowserContext> context,
                                                         int32_t itemIndex)
    : _itemIndex(itemIndex), context_(std::move(context)) {}

// Puts the item in its plain state for a type. Init calls it for items it has just built and for
// items kept from an earlier Init, so it has to undo whatever SetManaged left behind. It does not
// touch the mark of the browsed item.
void ShopBrowserItemUIController::Initialize(const ShopConfig& config) {
  _shopType = config.ShopType;
  managed_ = false;
  _bg->color = ItemBackgroundColor(*context_, false);
  SetSprite(*_shopIcon, SpriteLibrary::GetShopIcon(_shopType));
  _shopLevelIcon->object().SetActive(false);
  // The price of the first level, or no text for a type without levels.
  _priceTextField->text =
      config.ShopLevelConfigs.empty() ? std::string() : DataHelper::FormatMoney(config.ShopLevelConfigs[0].BuyingCost);
  _priceTextField->object().SetActive(true);
}

// Marks the item as the type of the open shop. The price is only hidden and its text kept, so that
// ResetManaged can show it again without the configuration.
void ShopBrowserItemUIController::SetManaged(int32_t level) {
  managed_ = true;
  _bg->color = ItemBackgroundColor(*context_, true);
  SetShopIcons(_shopIcon, _shopLevelIcon, _shopType, level);
  _priceTextField->object().SetActive(false);
}

// Undoes SetManaged using the type and price text stored by Initialize, which must have run
// before.
void ShopBrowserItemUIController::ResetManaged() {
  managed_ = false;
  _bg->color = ItemBackgroundColor(*context_, false);
  SetSprite(*_shopIcon, SpriteLibrary::GetShopIcon(_shopType));
  _shopLevelIcon->object().SetActive(false);
  _priceTextField->object().SetActive(true);
}

// The mark of the browsed item. It is separate from the navigation highlight of
// DisplaySelectionVisualizer, so an item can carry either, both or neither.
void ShopBrowserItemUIController::SetSelected(bool selected) { _selection->SetActive(selected); }
// The mark's active state is the only record of it; there is no flag to keep in step.
bool ShopBrowserItemUIController::IsSelected() const { return _selection->activeSelf(); }

void ShopBrowserItemUIController::DisplaySelectionVisualizer(bool selected) {
  DisplayBrowserSelectionHighlight(_selectionVisualizer, selected, *context_);
}

// None left gives an empty text, one gives the translated word alone, and three gives the word
// followed by "(3)".
void BrowserBuyShopButtonUIController::SetNbFreeShop(int32_t nbFreeShop) {
  const std::string free = context().Translate("general/free");
  if (nbFreeShop <= 0) {
    _freeShopTextField->text.clear();
  } else if (nbFreeShop == 1) {
    _freeShopTextField->text = free;
  } else {
    _freeShopTextField->text = free + "  (" + std::to_string(nbFreeShop) + ")";
  }
}

// The counterpart of DisplayMax: each of the two sets the flag, both texts, the tint and the tick,
// so they can follow each other in any order.
void BrowserUpgradeShopButtonUIController::DisplayCost(std::string cost) {
  max_ = false;
  SetText(std::move(cost));
  _textField->object().SetActive(true);
  _maxTextField->object().SetActive(false);
  // Takes away the tint that DisplayMax put on the icon.
  _mainSprite->color = {1.0f, 1.0f, 1.0f, 1.0f};
  _confirmSprite->object().SetActive(true);
}

// Shows the button for a shop at its last level: the "max" text in place of the cost and no tick.
// The cost is cleared as well as hidden, so no old price remains in the field.
void BrowserUpgradeShopButtonUIController::DisplayMax() {
  max_ = true;
  SetText({});
  _textField->object().SetActive(false);
  _maxTextField->object().SetActive(true);
  _mainSprite->color = kMaxedSpriteColor;
  _confirmSprite->object().SetActive(false);
}

// ---- Confirmation pair ---------------------------------------------------------------------------

void ShopBrowserConfirmButtonUIController::OnEnable() {
  // Only the first activation records the rest positions. A later one could come after a shake
  // that was cut short and would take the shifted positions for the rest positions. They are local
  // to the pair, so they stay right when BuildItems moves the pair itself.
  if (recorded_) return;
  recorded_ = true;
  _confirmInitialPosition = _confirmSpriteRenderer->object().transform.localPosition;
  _cancelInitialPosition = _cancelSpriteRenderer->object().transform.localPosition;
}

// The running shake holds a pointer to this component, so it has to end before the component goes.
void ShopBrowserConfirmButtonUIController::OnDestroy() { engine().tweens.KillTarget(this); }

// Starts the shake from the beginning, even when one is still running.
void ShopBrowserConfirmButtonUIController::Shake() {
  Tweens& tweens = engine().tweens;
  // Stopping a running shake leaves the halves wherever they were, so they are put back to their
  // rest positions next.
  tweens.KillTarget(this);
  _confirmSpriteRenderer->object().transform.localPosition = _confirmInitialPosition;
  _cancelSpriteRenderer->object().transform.localPosition = _cancelInitialPosition;
  constexpr float kStrength = 0.2f;
  // Gives 30 half swings, or 15 full ones, over the shake, while the factor 1 - t shrinks them to
  // nothing. At t = 0.25 the sine is -1 and the offset -0.2 * 0.75 = -0.15.
  constexpr float kVibrations = 30.0f;
  tweens
      .Start(this, 0.2f,
             [this](float t) {
               // A decaying side-to-side shake, the same every time.
               const float offset = kStrength * (1.0f - t) * std::sin(t * kVibrations * std::numbers::pi_v<float>);
               // Both halves take the same offset, added to the rest position and not to the
               // present one, so they move together and no error builds up.
               _confirmSpriteRenderer->object().transform.localPosition = _confirmInitialPosition + Vec3{offset, 0, 0};
               _cancelSpriteRenderer->object().transform.localPosition = _cancelInitialPosition + Vec3{offset, 0, 0};
             })
      .SetRealTime()
      .OnComplete([this] {
        // Ends exactly at rest, whatever the last step of the shake computed.
        _confirmSpriteRenderer->object().transform.localPosition = _confirmInitialPosition;
        _cancelSpriteRenderer->object().transform.localPosition = _cancelInitialPosition;
      });
}

// ---- The browser ---------------------------------------------------------------------------------

namespace {

// Also decides where the popups stand, as LayoutFor passes it to the panel's layout; the icon rows
// are measured from its half.
constexpr float kPopupHeight = 1.5f;
constexpr Vec2 kPopupSize{kPanelWidth, kPopupHeight};

// The single source of the panel's measures. Build, BuildItems and Display all use it, so they
// agree on the popup height.
PanelLayout LayoutFor(size_t itemCount) { return LayoutPanel(itemCount, kPopupHeight); }

// Builds the "from, arrow, to" row shared by the upgrade and exchange popups and hands the parts
// back through the references. Each badge sits up and to the right of its icon.
void AddIconRow(SceneObject& popup, SpriteRenderer*& left, SpriteRenderer*& leftBadge, ShapeRenderer*& arrow,
                SpriteRenderer*& right, SpriteRenderer*& rightBadge) {
  // 0.75 - 0.36 = 0.39 above the popup's middle, clear of the first row of figures at 0.02.
  const float y = kPopupHeight * 0.5f - 0.36f;
  left = &AddSprite(popup, "ShopIcon", {-0.5f, y}, 0.46f, browser_sorting::kIcon);
  leftBadge = &AddSprite(popup, "ShopLevelIcon", {-0.5f + 0.24f, y + 0.2f}, 0.2f, browser_sorting::kText);
  arrow = &AddGlyphObject(popup, "ArrowIcon", {0.0f, y}, Glyph::Arrow, 0.34f, palette::kMist, browser_sorting::kIcon);
  right = &AddSprite(popup, "NewShopIcon", {0.5f, y}, 0.46f, browser_sorting::kIcon);
  rightBadge = &AddSprite(popup, "NewShopLevelIcon", {0.5f + 0.24f, y + 0.2f}, 0.2f, browser_sorting::kText);
}

}  // namespace

// The context is stored once, as const, and shared with the items, buttons and popups, which each
// keep a reference of their own to it.
ShopBrowserUIController::ShopBrowserUIController(BrowserContext context)
    : context_(std::make_shared<const BrowserContext>(std::move(context))) {}

// Build is also called by Init and ShowBrowseState, so the panel exists whichever of them comes
// first.
void ShopBrowserUIController::Awake() {
  Build();
  WantUpdate();
}

// Money can change without any browse event, so what can be paid is checked again at every update
// while the panel is open. The check reads the state given to Init, so Init has to come before the
// panel is displayed.
void ShopBrowserUIController::Update() {
  if (IsDisplayed()) RefreshAffordability();
}

// Looks for the controller on first use and keeps it; while none is found, each call looks again.
// Callers have to accept null.
GameController* ShopBrowserUIController::Game() {
  if (game_ == nullptr) game_ = FindGameController(object().scene());
  return game_;
}

// Creates every fixed part of the panel once and hides what depends on the state; showing and
// filling it is left to the Refresh methods. The last step, BuildItems, moves the buttons, info
// texts and popups, so all of these have to exist by then.
void ShopBrowserUIController::Build() {
  // Makes repeated calls harmless: a second panel would leave the first one in the scene with
  // nothing pointing to it.
  if (_panel != nullptr) return;
  _panel = &AddObject(object(), std::string(browser_names::kPanel), {});
  // Switched off before anything is added, so the half-built panel is not seen; it stays off until
  // Display.
  _panel->SetActive(false);
  SceneObject& panel = *_panel;

  // Background of the grid and the button row; it also keeps taps between the items from
  // reaching the map.
  panel.Add<ShapeRenderer>();  // replaced by the sized one in BuildItems
  // The items have a parent of their own, so BuildItems can replace them without touching the rest
  // of the panel.
  _itemGrid = &AddObject(panel, "Items", {});

  // Measures for a grid of nine, used for the first placing only; BuildItems places the same parts
  // again for the real number of items.
  const PanelLayout l = LayoutFor(9);

  {
    // The three action buttons and the confirmation pair share one position, which works because
    // RefreshButtons shows at most one of them.
    SceneObject& o = AddObject(panel, "BuyButton", {0.0f, l.buttonY});
    auto& b = o.Add<BrowserBuyShopButtonUIController>(context_);
    BuildActionButton(b, palette::kGold, SpriteLibrary::kShopBuyIcon);
    b._freeShopTextField =
        &AddText(o, "FreeShop", {kButtonSize.x * 0.5f - 0.14f, 0.0f}, 0.16f, palette::kInk, TextAlign::Right, false);
    _buyButton = &b;
  }
  {
    SceneObject& o = AddObject(panel, "UpgradeButton", {0.0f, l.buttonY});
    auto& b = o.Add<BrowserUpgradeShopButtonUIController>(context_);
    BuildActionButton(b, palette::kTeal, SpriteLibrary::kShopUpgradeIcon);
    // The same renderer under a second name: the tint that DisplayMax and DisplayCost change is
    // the icon's.
    b._mainSprite = b._iconSprite;
    // Takes the place of the cost once the last level is reached, and so starts hidden.
    b._maxTextField = &AddText(o, "Max", {0.0f, 0.0f}, 0.2f, palette::kInk, TextAlign::Center, true);
    b._maxTextField->text = context_->Translate("general/max");
    b._maxTextField->object().SetActive(false);
    b._confirmSprite = &AddGlyphObject(o, "Confirm", {kButtonSize.x * 0.5f - 0.26f, 0.0f}, Glyph::Tick, 0.28f,
                                       palette::kInk, browser_sorting::kIcon);
    _upgradeButton = &b;
  }
  {
    SceneObject& o = AddObject(panel, "ExchangeButton", {0.0f, l.buttonY});
    // Needs nothing beyond the common action button, so it uses that class directly with its
    // action type.
    auto& b = o.Add<BrowserActionButtonUIController>(context_, InGameBrowserActionTypeEnum::ExchangeShop);
    BuildActionButton(b, palette::kSky, SpriteLibrary::kShopExchangeIcon);
    _exchangeButton = &b;
  }
  {
    // Stands in for the action buttons while an exchange waits for its confirmation.
    SceneObject& o = AddObject(panel, "AskForExchangeConfirmation", {0.0f, l.buttonY});
    auto& pair = o.Add<ShopBrowserConfirmButtonUIController>();
    // Builds one half of the pair. The references it captures are only used during this block; the
    // draw function, which lives on, captures nothing and reads the colour from its renderer.
    auto disc = [&](std::string name, float x, Color color, Glyph glyph) -> ShapeRenderer& {
      SceneObject& half = AddObject(o, std::move(name), {x, 0.0f});
      auto& r = half.Add<ShapeRenderer>();
      r.sortingOrder = browser_sorting::kItem;
      r.color = color;
      r.draw = [](DrawList& list, const ShapeRenderer& self, const RenderContext&) {
        list.FillCircle({}, kButtonSize.y * 0.5f, Opaque(self.color));
      };
      AddGlyphObject(half, "Glyph", {}, glyph, kButtonSize.y * 0.45f, palette::kInk, browser_sorting::kIcon);
      return r;
    };
    // The halves stand 0.9 apart, evenly on both sides of the button row's middle. Shake needs
    // both pointers.
    pair._confirmSpriteRenderer = &disc("Confirm", -0.45f, palette::kTeal, Glyph::Tick);
    pair._cancelSpriteRenderer = &disc("Cancel", 0.45f, palette::kCoral, Glyph::Cross);
    o.SetActive(false);
    _askForExchangeConfirmationButton = &pair;
  }
  _browsedInfo = BuildInfoParts(panel, l);
  {
    // Sits on the upper right corner of the button in view. BuildItems repeats the same offsets,
    // so the two have to be changed together.
    _delaySpriteRenderer =
        &AddSprite(panel, "AwaitingActionProposed", {kButtonSize.x * 0.5f + 0.02f, l.buttonY + kButtonSize.y * 0.5f},
                   0.36f, browser_sorting::kHighlight);
    // The picture never changes; ShowBrowseState only switches the object on and off.
    _delaySpriteRenderer->sprite = std::string(GameSprites::kAwaitingDelay);
    _delaySpriteRenderer->object().SetActive(false);
  }

  // Buy popup: the browsed type's first level.
  {
    SceneObject& o = BuildPopupFrame(panel, "BuyShopDetailPopup", {0.0f, l.popupY}, kPopupSize);
    auto& p = o.Add<BuyShopDetailPopupUIController>(context_);
    p._shopIcon = &AddSprite(o, "ShopIcon", {0.0f, kPopupHeight * 0.5f - 0.36f}, 0.46f, browser_sorting::kIcon);
    AddRowLabels(o, *context_);
    // With no open shop to compare, the values use the right-hand column alone, next to the
    // gauges.
    p._capacityTextField = AddValue(o, "Capacity", kNewValueX, 0);
    p._revenuePerWalkerTextField = AddValue(o, "RevenuePerWalker", kNewValueX, 1);
    p._dismissTimeTextField = AddValue(o, "DismissTime", kNewValueX, 2);
    // Only the first two rows have gauges; the dismiss time has no bar of its own but is part of
    // both rates.
    AddGaugeTrack(o, {kGaugeX, RowY(0)}, kGaugeWidth);
    AddGaugeTrack(o, {kGaugeX, RowY(1)}, kGaugeWidth);
    p._capacityGaugeSprite =
        AddGauge(o, "CapacityGauge", {kGaugeX, RowY(0)}, kGaugeWidth, palette::kTeal, browser_sorting::kGaugeFront);
    p._revenueGaugeSprite =
        AddGauge(o, "RevenueGauge", {kGaugeX, RowY(1)}, kGaugeWidth, palette::kGold, browser_sorting::kGaugeFront);
    p._selectionVisualizer = &AddHighlight(o, kPopupSize);
    _buyPopup = &p;
  }
  // Upgrade popup: the open shop against its next level.
  {
    SceneObject& o = BuildPopupFrame(panel, "UpgradeShopDetailPopup", {0.0f, l.popupY}, kPopupSize);
    auto& p = o.Add<UpgradeShopDetailPopupUIController>(context_);
    AddIconRow(o, p._shopIcon, p._shopLevelIcon, p._shopArrowIcon, p._upgradedShopIcon, p._upgradedShopLevelIcon);
    AddRowLabels(o, *context_);
    // The left column holds the shop as it is, in the duller colour, and the right column what the
    // upgrade gives.
    p._capacityTextField = AddValue(o, "Capacity", kValueX, 0, palette::kMist);
    p._upgradedCapacityTextField = AddValue(o, "UpgradedCapacity", kNewValueX, 0);
    p._revenuePerWalkerTextField = AddValue(o, "RevenuePerWalker", kValueX, 1, palette::kMist);
    p._upgradedRevenuePerWalkerTextField = AddValue(o, "UpgradedRevenuePerWalker", kNewValueX, 1);
    p._dismissTimeTextField = AddValue(o, "DismissTime", kNewValueX, 2);
    AddGaugeTrack(o, {kGaugeX, RowY(0)}, kGaugeWidth);
    AddGaugeTrack(o, {kGaugeX, RowY(1)}, kGaugeWidth);
    // Unlike in the exchange popup, the order of these bars is fixed: the present one is always in
    // front.
    p._upgradedCapacityGaugeSprite = AddGauge(o, "UpgradedCapacityGauge", {kGaugeX, RowY(0)}, kGaugeWidth,
                                              palette::kTeal, browser_sorting::kGaugeBack);
    p._capacityGaugeSprite =
        AddGauge(o, "CapacityGauge", {kGaugeX, RowY(0)}, kGaugeWidth, palette::kSlate, browser_sorting::kGaugeFront);
    p._upgradedRevenueGaugeSprite = AddGauge(o, "UpgradedRevenueGauge", {kGaugeX, RowY(1)}, kGaugeWidth, palette::kGold,
                                             browser_sorting::kGaugeBack);
    p._revenueGaugeSprite =
        AddGauge(o, "RevenueGauge", {kGaugeX, RowY(1)}, kGaugeWidth, palette::kSlate, browser_sorting::kGaugeFront);
    p._selectionVisualizer = &AddHighlight(o, kPopupSize);
    _upgradePopup = &p;
  }
  // Exchange popup: the open shop against the browsed type's first level.
  {
    SceneObject& o = BuildPopupFrame(panel, "ExchangeShopDetailPopup", {0.0f, l.popupY}, kPopupSize);
    auto& p = o.Add<ExchangeShopDetailPopupUIController>(context_);
    // AddIconRow fills five references, but this popup has nothing to change on the arrow or the
    // new type's badge later, so these two stay local.
    ShapeRenderer* arrow = nullptr;
    SpriteRenderer* newBadge = nullptr;
    AddIconRow(o, p._shopIcon, p._shopLevelIcon, arrow, p._newShopIcon, newBadge);
    // A new type starts at its first level and is shown without a badge.
    newBadge->object().SetActive(false);
    AddRowLabels(o, *context_);
    p._capacityTextField = AddValue(o, "Capacity", kValueX, 0, palette::kMist);
    p._newCapacityTextField = AddValue(o, "NewCapacity", kNewValueX, 0);
    p._revenuePerWalkerTextField = AddValue(o, "RevenuePerWalker", kValueX, 1, palette::kMist);
    p._newRevenuePerWalkerTextField = AddValue(o, "NewRevenuePerWalker", kNewValueX, 1);
    p._dismissTimeTextField = AddValue(o, "DismissTime", kValueX, 2, palette::kMist);
    p._newDismissTimeTextField = AddValue(o, "NewDismissTime", kNewValueX, 2);
    AddGaugeTrack(o, {kGaugeX, RowY(0)}, kGaugeWidth);
    AddGaugeTrack(o, {kGaugeX, RowY(1)}, kGaugeWidth);
    // The orders given to these four bars are only a start; RefreshView sets them again at each
    // showing according to the rates.
    p._newCapacityGaugeSprite =
        AddGauge(o, "NewCapacityGauge", {kGaugeX, RowY(0)}, kGaugeWidth, palette::kTeal, browser_sorting::kGaugeBack);
    p._capacityGaugeSprite =
        AddGauge(o, "CapacityGauge", {kGaugeX, RowY(0)}, kGaugeWidth, palette::kSlate, browser_sorting::kGaugeFront);
    p._newRevenueGaugeSprite =
        AddGauge(o, "NewRevenueGauge", {kGaugeX, RowY(1)}, kGaugeWidth, palette::kGold, browser_sorting::kGaugeBack);
    p._revenueGaugeSprite =
        AddGauge(o, "RevenueGauge", {kGaugeX, RowY(1)}, kGaugeWidth, palette::kSlate, browser_sorting::kGaugeFront);
    // A small dot to the right of a gauge, at x = 0.42 + 0.6 + 0.08 = 1.10. RefreshView colours it
    // by how the two rates compare.
    auto marker = [&](std::string name, int row) -> ShapeRenderer& {
      SceneObject& m = AddObject(o, std::move(name), {kGaugeX + kGaugeWidth + 0.08f, RowY(row)});
      auto& r = m.Add<ShapeRenderer>();
      r.sortingOrder = browser_sorting::kText;
      r.color = palette::kSlate;
      r.draw = [](DrawList& list, const ShapeRenderer& self, const RenderContext&) {
        list.FillCircle({}, 0.045f, Opaque(self.color));
      };
      return r;
    };
    p._capacityFrequencySprite = &marker("CapacityFrequency", 0);
    p._revenueFrequencySprite = &marker("RevenueFrequency", 1);
    p._selectionVisualizer = &AddHighlight(o, kPopupSize);
    _exchangePopup = &p;
  }
  // A first grid of nine, so that the panel is complete before Init brings the real types.
  BuildItems(9);
}

// Makes the grid fit `count` items and then places the rest of the panel under it. With an
// unchanged count the items are kept as they are, and Init gives them their new types.
void ShopBrowserUIController::BuildItems(size_t count) {
  SceneObject& panel = *_panel;
  if (_shopItems.size() != count) {
    // The objects go first and the list is emptied straight after, so no pointer to a destroyed
    // item remains.
    for (ShopBrowserItemUIController* item : _shopItems) item->object().Destroy();
    _shopItems.clear();
    for (size_t i = 0; i < count; ++i) {
      // The position in the grid is also the item's index and the index of its type in the
      // configurations; the browse state's indices rely on the three being the same.
      SceneObject& o = AddObject(*_itemGrid, "ShopBrowserItem_" + std::to_string(i), GridPosition(i, count, kColumns));
      auto& item = o.Add<ShopBrowserItemUIController>(context_, static_cast<int32_t>(i));
      const ItemParts parts = BuildItemParts(o, *context_, "ShopIcon", "ShopLevelIcon");
      item._bg = parts.bg;
      item._shopIcon = parts.icon;
      item._shopLevelIcon = parts.badge;
      item._priceTextField = parts.price;
      item._selection = parts.selection;
      item._selectionVisualizer = parts.selectionVisualizer;
      _shopItems.push_back(&item);
    }
  }

  // Every part of the panel follows the grid's height.
  const PanelLayout l = LayoutFor(count);
  // The action row moves as one, so switching from one button to another does not make it jump.
  for (SceneObject* o : {&_buyButton->object(), &_upgradeButton->object(), &_exchangeButton->object(),
                         &_askForExchangeConfirmationButton->object()}) {
    o->transform.localPosition = {0.0f, l.buttonY, 0.0f};
  }
  // The same corner offset as in Build, measured from the new button row.
  _delaySpriteRenderer->object().transform.localPosition = {kButtonSize.x * 0.5f + 0.02f,
                                                            l.buttonY + kButtonSize.y * 0.5f, 0.0f};
  MoveInfoParts(_browsedInfo, l);
  for (SceneObject* o : {&_buyPopup->object(), &_upgradePopup->object(), &_exchangePopup->object()}) {
    o->transform.localPosition = {0.0f, l.popupY, 0.0f};
  }
  FitPanelBackground(panel, l);
}

// Gives the browser its types and the state it draws. It may be called again with other types. The
// grid is resized before the loop, so items and configurations have the same length there.
void ShopBrowserUIController::Init(const std::vector<ShopConfig>* shopConfigs, const ShopBrowseState& state) {
  Build();
  // The types are copied, so the caller's list need not live on; a null list gives an empty
  // browser.
  _shopConfigs = shopConfigs != nullptr ? *shopConfigs : std::vector<ShopConfig>{};
  BuildItems(_shopConfigs.size());
  for (size_t i = 0; i < _shopItems.size(); ++i) _shopItems[i]->Initialize(_shopConfigs[i]);
  // Only the address is kept: the state must outlive the browser, and changes to it are visible
  // here at once. The Refresh methods and ShowBrowseState read it without a null check, so they
  // need Init first.
  state_ = &state;
}

// Any index out of range, such as the -1 of "nothing chosen", gives null, which callers treat as
// no type. The pointer leads into the browser's own copy and is valid until the next Init.
const ShopConfig* ShopBrowserUIController::ConfigAt(int index) const {
  if (index < 0 || static_cast<size_t>(index) >= _shopConfigs.size()) return nullptr;
  return &_shopConfigs[static_cast<size_t>(index)];
}

// False before Build as well, so it can be asked at any time.
bool ShopBrowserUIController::IsDisplayed() const { return _panel != nullptr && _panel->activeSelf(); }

// Takes the layout for the items present now, and needs the panel to be built.
void ShopBrowserUIController::Display() { OpenPanel(object(), *_panel, *context_, LayoutFor(_shopItems.size())); }

void ShopBrowserUIController::Hide() { ClosePanel(*_panel, *context_); }

// Redraws everything that follows from the state. Affordability comes last because it asks the
// upgrade button whether it is at its maximum, which RefreshButtons has just decided.
void ShopBrowserUIController::RefreshButtonView() {
  if (_buyButton == nullptr) return;
  RefreshInfo();
  RefreshButtons();
  RefreshAffordability();
}

// Writes the lines about the browsed type, or a hint to choose one.
void ShopBrowserUIController::RefreshInfo() {
  const ShopConfig* browsed = ConfigAt(state_->browsingIndex);
  if (browsed == nullptr) {
    ShowInfoHint(_browsedInfo, context_->Translate("browser/choose"));
    return;
  }
  // The open shop's own type at its level, any other type at its first.
  const bool own = state_->browsingIndex == state_->managingIndex;
  // The open shop counts the windows of all its levels, another type only those of its first
  // level. Two unset indices cannot be taken for the open shop here, since the return above
  // already dealt with an unset browsed index.
  const ShopFigures f = FiguresOf(*browsed, own ? state_->managingLevelIndex : 0, own);
  ShowInfo(_browsedInfo, context_->Translate(ShopTypeTerm(browsed->ShopType)),
           FillTerm(context_->Translate("shop_browser/per_walker"), {DataHelper::FormatMoney(f.revenuePerWalker)}),
           FillTerm(context_->Translate("shop_browser/at_a_time"), {Num(f.capacity), PlainNumber(f.dismissTime)}));
}

// Runs from RefreshButtonView and from every Update of an open panel, so it only changes the
// buttons' affordable state and leaves texts and visibility alone.
void ShopBrowserUIController::RefreshAffordability() {
  if (_buyButton == nullptr) return;
  GameController* game = Game();
  const ShopConfig* browsed = ConfigAt(state_->browsingIndex);
  // Without a controller, a browsed type or a level to price there is nothing to refuse, so the
  // answer is yes.
  const auto canBuy = [&](const ShopConfig* config) {
    return game == nullptr || config == nullptr || config->ShopLevelConfigs.empty() ||
           game->CanBuyShop(config->ShopLevelConfigs[0]);
  };
  // Buying and exchanging both pay for the first level of the browsed type, hence the same test.
  _buyButton->SetAffordable(canBuy(browsed));
  _exchangeButton->SetAffordable(canBuy(browsed));
  bool canUpgrade = true;
  // At the maximum there is no next level to price. While another type is browsed the result has
  // no visible effect, as RefreshButtons hides the upgrade button then.
  if (game != nullptr && browsed != nullptr && !_upgradeButton->IsMax()) {
    // A shop at level index 1 asks for index 2: with three levels that level is priced, with two
    // the index is past the end and the answer stays yes. The lower limit of 0 keeps the cast from
    // wrapping.
    const size_t next = static_cast<size_t>(std::max(0, state_->managingLevelIndex + 1));
    canUpgrade = next >= browsed->ShopLevelConfigs.size() || game->CanUpgradeShop(&browsed->ShopLevelConfigs[next]);
  }
  _upgradeButton->SetAffordable(canUpgrade);
}

// Picks the one control that fits the state: the confirmation pair, buy, upgrade or exchange, or
// none. Each path also hides the others, since the previous state may have left any of them on.
void ShopBrowserUIController::RefreshButtons() {
  // Tested first, because the pair replaces the buttons whatever is browsed.
  if (state_->waitingForExchangeConfirmation) {
    _buyButton->Display(false);
    _upgradeButton->Display(false);
    _exchangeButton->Display(false);
    _askForExchangeConfirmationButton->object().SetActive(true);
    return;
  }
  _askForExchangeConfirmationButton->object().SetActive(false);
  const ShopConfig* browsed = ConfigAt(state_->browsingIndex);
  // No shop is open, so the only possible action is to buy the browsed type.
  if (!state_->IsManaging()) {
    _upgradeButton->Display(false);
    _exchangeButton->Display(false);
    // Without a first level there is no price to show and nothing to buy.
    if (browsed == nullptr || browsed->ShopLevelConfigs.empty()) {
      _buyButton->Display(false);
      return;
    }
    _buyButton->SetText(DataHelper::FormatMoney(browsed->ShopLevelConfigs[0].BuyingCost));
    _buyButton->SetNbFreeShop(state_->nbFreeShop);
    _buyButton->Display(true);
    return;
  }
  _buyButton->Display(false);
  if (browsed == nullptr) {
    _upgradeButton->Display(false);
    _exchangeButton->Display(false);
    return;
  }
  // Browsing the open shop's own type means upgrading it.
  if (state_->browsingIndex == state_->managingIndex) {
    _exchangeButton->Display(false);
    const size_t levels = browsed->ShopLevelConfigs.size();
    // Levels count from 0: with three levels, index 2 gives 3 >= 3 and shows the maximum, while
    // index 1 shows the price of index 2.
    if (static_cast<size_t>(state_->managingLevelIndex + 1) >= levels) {
      _upgradeButton->DisplayMax();
    } else {
      _upgradeButton->DisplayCost(DataHelper::FormatMoney(
          browsed->ShopLevelConfigs[static_cast<size_t>(state_->managingLevelIndex + 1)].BuyingCost));
    }
    _upgradeButton->Display(true);
    return;
  }
  // What remains is an open shop with another type browsed, which is an exchange at the price of
  // that type's first level.
  _upgradeButton->Display(false);
  _exchangeButton->SetText(browsed->ShopLevelConfigs.empty()
                               ? std::string()
                               : DataHelper::FormatMoney(browsed->ShopLevelConfigs[0].BuyingCost));
  _exchangeButton->Display(true);
}

// Brings the view from `before`, a copy of the state taken before the change, to the present
// state. Marks, the waiting offer and popups are touched only where the two differ; texts and
// buttons are redrawn every time. The caller changes the state first and then calls this.
void ShopBrowserUIController::ShowBrowseState(const ShopBrowseState& before, BrowseEvent event, BrowsePress press) {
  Build();
  const ShopBrowseState& now = *state_;
  // The level is compared too, so an upgrade of the same shop renews its badge.
  if (before.managingIndex != now.managingIndex || before.managingLevelIndex != now.managingLevelIndex) {
    // The old item is reset before the new one is marked. After an upgrade both are the same item,
    // and the other order would leave it unmarked.
    if (ShopBrowserItemUIController* item = ItemAt(_shopItems, before.managingIndex)) item->ResetManaged();
    if (ShopBrowserItemUIController* item = ItemAt(_shopItems, now.managingIndex))
      item->SetManaged(now.managingLevelIndex);
  }
  // Moves the mark of the browsed item; an index without an item is skipped on either side.
  if (before.browsingIndex != now.browsingIndex) {
    if (ShopBrowserItemUIController* item = ItemAt(_shopItems, before.browsingIndex)) item->SetSelected(false);
    if (ShopBrowserItemUIController* item = ItemAt(_shopItems, now.browsingIndex)) item->SetSelected(true);
  }
  if (before.proposingAwaitingAction != now.proposingAwaitingAction) {
    // The offer to wait comes with the refusal of the press that could not be paid.
    if (now.proposingAwaitingAction) NotifyButtonActionRefused();
    if (_delaySpriteRenderer != nullptr) _delaySpriteRenderer->object().SetActive(now.proposingAwaitingAction);
  }
  // Popups close before the buttons are redrawn and open after it, so a popup appears next to
  // controls that already match the state.
  if (before.displayingDetailPopup && !now.displayingDetailPopup) HideDetailPopups();
  RefreshButtonView();
  if (!before.displayingDetailPopup && now.displayingDetailPopup) ShowDetailPopup();
  if (event == BrowseEvent::ItemPressed) {
    // Shake puts the halves back to the positions recorded when the pair was first enabled, so it
    // comes after RefreshButtonView, which activates the pair.
    if (press == BrowsePress::ShookConfirmation) _askForExchangeConfirmationButton->Shake();
    Play(*context_, &SoundManager::PlayCurrentShopBrowsingChanged);
  }
  // The panel opens only now, with marks, texts and buttons already up to date.
  if (event == BrowseEvent::Opened) Display();
  if (event == BrowseEvent::Closed) Hide();
}

// All three buttons can be passed because at most one is on view; during a confirmation none is.
void ShopBrowserUIController::NotifyButtonActionRefused() {
  ReactNegativelyIfDisplayed({_buyButton, _upgradeButton, _exchangeButton});
}

// Chooses the popup by the same cases as RefreshButtons chooses the button, so the two always
// speak of the same action. The popup is filled before it is shown, and the sound plays only if
// one was shown.
void ShopBrowserUIController::ShowDetailPopup() {
  const ShopConfig* browsed = ConfigAt(state_->browsingIndex);
  if (browsed == nullptr) return;
  if (!state_->IsManaging()) {
    _buyPopup->RefreshView(*browsed);
    _buyPopup->Show();
  } else if (state_->browsingIndex == state_->managingIndex) {
    _upgradePopup->RefreshView(*browsed, state_->managingLevelIndex);
    _upgradePopup->Show();
  } else {
    // The exchange compares two types, so without the open shop's configuration no popup is shown.
    const ShopConfig* managed = ConfigAt(state_->managingIndex);
    if (managed == nullptr) return;
    _exchangePopup->RefreshView(*managed, state_->managingLevelIndex, *browsed);
    _exchangePopup->Show();
  }
  Play(*context_, &SoundManager::PlayShowShopDetailSound);
}

// Hides all three without asking which one is open, as the state may have moved to another case
// since it was shown. The casts give the list a single element type.
void ShopBrowserUIController::HideDetailPopups() {
  for (BasePopupController* p :
       {static_cast<BasePopupController*>(_buyPopup), static_cast<BasePopupController*>(_upgradePopup),
        static_cast<BasePopupController*>(_exchangePopup)}) {
    p->Hide();
  }
}

// ---- Navigation ----------------------------------------------------------------------------------

bool ShopBrowserUIController::IsActionButton(const IInGameBrowserElementSelectable* element) const {
  // The null test matters before Build, when the button pointers are null themselves and would
  // match a null element.
  return element != nullptr && (element == _buyButton || element == _upgradeButton || element == _exchangeButton);
}

// Tells the navigation search that the selection is on a popup; null is ruled out for the same
// reason as in IsActionButton.
bool ShopBrowserUIController::IsPopup(const IInGameBrowserElementSelectable* element) const {
  return element != nullptr && (element == _buyPopup || element == _upgradePopup || element == _exchangePopup);
}

// Where the selection starts: on the upgrade button for an open shop, in the grid otherwise.
IInGameBrowserElementSelectable* ShopBrowserUIController::FirstSelectable() {
  if (state_->IsManaging()) return _upgradeButton;
  // Also protects the size - 1 below, which would wrap around for an empty grid. Nine items give
  // index 4, three give index 2.
  if (_shopItems.empty()) return nullptr;
  // The middle of a three-by-three grid; the last item of a smaller one.
  return _shopItems[std::min<size_t>(4, _shopItems.size() - 1)];
}

// The search itself is common to the browsers; this one adds its items and tells whether the
// selection is now on a button or a popup.
IInGameBrowserElementSelectable* ShopBrowserUIController::FindBrowserSelectable(
    IInGameBrowserElementSelectable* current, MoveDirection moveDir) {
  return FindSelectableInBrowser(*this, _shopItems, current, moveDir, IsActionButton(current), IsPopup(current));
}

IInGameBrowserElementSelectable* ShopBrowserUIController::BrowsedItemSelectable() {
  return ItemAt(_shopItems, state_->browsingIndex);
}

// The state is asked first, so a popup that is no longer wanted is not offered even if it still
// counts as shown.
IInGameBrowserElementSelectable* ShopBrowserUIController::PopupSelectable() {
  if (!state_->displayingDetailPopup) return nullptr;
  if (_buyPopup->IsShown()) return _buyPopup;
  if (_upgradePopup->IsShown()) return _upgradePopup;
  if (_exchangePopup->IsShown()) return _exchangePopup;
  return nullptr;
}

// The order of the list does not matter, as RefreshButtons leaves at most one button displayed.
IInGameBrowserElementSelectable* ShopBrowserUIController::ActionButtonSelectable() {
  return FirstDisplayed({_buyButton, _upgradeButton, _exchangeButton});
}

// Gives the translation key of a type's name, not the name itself. The views point to string
// literals, so they stay valid for the whole run.
std::string_view ShopTypeTerm(ShopTypeEnum type) {
  switch (type) {
    case ShopTypeEnum::HorizontalLine: return "shops/horizontal_line";
    case ShopTypeEnum::Rectangle: return "shops/rectangle";
    case ShopTypeEnum::HalfSquare: return "shops/half_square";
    case ShopTypeEnum::Triangle: return "shops/triangle";
    case ShopTypeEnum::Square: return "shops/square";
    case ShopTypeEnum::Dot: return "shops/dot";
    case ShopTypeEnum::VerticalLine2Stack: return "shops/vertical_line_2_stack";
    case ShopTypeEnum::Diamond: return "shops/diamond";
    case ShopTypeEnum::HorizontalLine2Stack: return "shops/horizontal_line_2_stack";
    // None, like a value outside the enumeration, ends in the empty key below. As there is no
    // default label, compilers can warn when a new type is added without a key.
    case ShopTypeEnum::None: break;
  }
  return {};
}

// The browser keeps its own copy of the context, so the caller's may go. Init still has to follow
// before any state is shown.
ShopBrowserUIController& AddShopBrowser(SceneObject& shopObject, const BrowserContext& context) {
  return shopObject.Add<ShopBrowserUIController>(context);
}

}  // namespace qm
