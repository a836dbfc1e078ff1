#include "ui/ingame/shop_browser.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <optional>
#include <utility>

#include "config/libraries.h"
#include "engine/core/engine.h"
#include "engine/core/input_controls_helper.h"
#include "engine/core/log.h"
#include "engine/core/physics.h"
#include "presentation/sound_manager.h"
#include "presentation/sprites.h"
#include "simulation/data_helper.h"

namespace qm {

using namespace browser_parts;

// ---- Context -----------------------------------------------------------------------------------

std::string BrowserContext::Translate(std::string_view term) const {
  return translate ? translate(term) : std::string(term);
}

bool BrowserContext::ShowsSelectionHighlight() const {
  if (showsSelectionHighlight) return showsSelectionHighlight();
  const ControllerType type = InputControlsHelper::GetControllerType();
  return type == ControllerType::Joystick || type == ControllerType::Keyboard;
}

void DisplayBrowserSelectionHighlight(SceneObject* visualizer, bool selected, const BrowserContext& context) {
  if (visualizer == nullptr) return;
  if (!selected) {
    visualizer->SetActive(false);
  } else if (context.ShowsSelectionHighlight()) {
    visualizer->SetActive(true);
  }
}

// ---- Shared pieces -------------------------------------------------------------------------------

namespace browser_parts {

Color Opaque(Color c) { return {c.r, c.g, c.b, 1.0f}; }

SceneObject& AddObject(SceneObject& parent, std::string name, Vec2 position) {
  SceneObject& o = parent.CreateChild(std::move(name));
  o.transform.localPosition = {position.x, position.y, 0.0f};
  return o;
}

ShapeRenderer& AddPanelShape(SceneObject& object, Rect rect, float radius, Color fill, int32_t order,
                             float outlineWidth, Color outline) {
  auto& r = object.Add<ShapeRenderer>();
  r.sortingOrder = order;
  r.color = fill;
  r.draw = [rect, radius, outlineWidth, outline](DrawList& list, const ShapeRenderer& self, const RenderContext&) {
    list.FillRoundedRect(rect, radius, Opaque(self.color));
    if (outlineWidth > 0.0f) list.StrokeRoundedRect(rect, radius, outlineWidth, outline);
  };
  return r;
}

ShapeRenderer& AddFrame(SceneObject& object, Vec2 size, float radius, float width, Color color, int32_t order) {
  auto& r = object.Add<ShapeRenderer>();
  r.sortingOrder = order;
  r.color = color;
  const Rect rect{-size.x * 0.5f, -size.y * 0.5f, size.x, size.y};
  r.draw = [rect, radius, width](DrawList& list, const ShapeRenderer& self, const RenderContext&) {
    list.StrokeRoundedRect(rect, radius, width, Opaque(self.color));
  };
  return r;
}

TextRenderer& AddText(SceneObject& parent, std::string name, Vec2 position, float size, Color color, TextAlign align,
                      bool bold) {
  SceneObject& o = AddObject(parent, std::move(name), position);
  auto& t = o.Add<TextRenderer>();
  t.sortingOrder = browser_sorting::kText;
  t.style.size = size;
  t.style.color = color;
  t.style.align = align;
  t.style.valign = TextVAlign::Middle;
  t.style.bold = bold;
  return t;
}

SpriteRenderer& AddSprite(SceneObject& parent, std::string name, Vec2 position, float size, int32_t order) {
  SceneObject& o = AddObject(parent, std::move(name), position);
  auto& s = o.Add<SpriteRenderer>();
  s.size = {size, size};
  s.sortingOrder = order;
  return s;
}

void SetSprite(SpriteRenderer& renderer, std::optional<std::string_view> sprite) {
  renderer.sprite = sprite ? std::string(*sprite) : std::string();
  renderer.object().SetActive(sprite.has_value());
}

SceneObject& AddHighlight(SceneObject& parent, Vec2 size) {
  SceneObject& o = AddObject(parent, "SelectionVisualizer", {});
  AddFrame(o, {size.x + 0.12f, size.y + 0.12f}, 0.14f, 0.05f, palette::kPaper, browser_sorting::kHighlight);
  o.SetActive(false);
  return o;
}

BoxCollider2D& AddInteractableArea(SceneObject& parent, std::string_view name, Vec2 size) {
  SceneObject& o = AddObject(parent, std::string(name), {});
  auto& c = o.Add<BoxCollider2D>();
  c.size = size;
  c.layer = std::string(browser_names::kInGameUILayer);
  c.sortingOrder = browser_sorting::kBase;
  return c;
}

BoxCollider2D& AddTapBlocker(SceneObject& object, Rect rect) {
  auto& c = object.Add<BoxCollider2D>();
  c.size = {rect.w, rect.h};
  c.offset = rect.center();
  c.layer = std::string(browser_names::kInGameUILayer);
  c.sortingOrder = browser_sorting::kBase - 1;
  return c;
}

Color ItemBackgroundColor(const BrowserContext& context, bool managed) {
  if (context.settings != nullptr) {
    return managed ? context.settings->ShopBrowserItem_ManagedColor : context.settings->ShopBrowserItem_BGColor;
  }
  return managed ? Color{0.20f, 0.42f, 0.40f, 1.0f} : palette::kNight;
}

void Play(const BrowserContext& context, void (SoundManager::*sound)()) {
  if (context.sound != nullptr) (context.sound->*sound)();
}

std::string PlainNumber(float value) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%g", static_cast<double>(value));
  return buffer;
}

void BuildActionButton(BrowserActionButtonUIController& button, Color background, std::string_view icon) {
  SceneObject& o = button.object();
  button._bg = &AddPanelShape(o, {-kButtonSize.x * 0.5f, -kButtonSize.y * 0.5f, kButtonSize.x, kButtonSize.y}, 0.16f,
                              background, browser_sorting::kItem, 0.0f, {});
  button._iconSprite = &AddSprite(o, "Icon", {-kButtonSize.x * 0.5f + 0.3f, 0.0f}, 0.34f, browser_sorting::kIcon);
  button._iconSprite->sprite = std::string(icon);
  if (icon.empty()) button._iconSprite->object().SetActive(false);
  button._textField = &AddText(o, "Cost", {-kButtonSize.x * 0.5f + 0.58f, 0.0f}, 0.2f, palette::kInk, TextAlign::Left, true);
  button._selectionVisualizer = &AddHighlight(o, kButtonSize);
  AddInteractableArea(o, browser_names::kActionInteractableArea, kButtonSize);
  o.SetActive(false);
}

void AddGlyph(ShapeRenderer& renderer, Glyph glyph, float size, Color color) {
  renderer.color = color;
  renderer.draw = [glyph, size](DrawList& list, const ShapeRenderer& self, const RenderContext&) {
    const float h = size * 0.5f;
    const Color c = Opaque(self.color);
    switch (glyph) {
      case Glyph::Tick: {
        const std::array<Vec2, 3> p{Vec2{-h * 0.8f, 0.0f}, Vec2{-h * 0.2f, -h * 0.6f}, Vec2{h * 0.85f, h * 0.6f}};
        list.StrokePolyline(p, size * 0.16f, c);
        break;
      }
      case Glyph::Cross: {
        const std::array<Vec2, 2> a{Vec2{-h * 0.7f, -h * 0.7f}, Vec2{h * 0.7f, h * 0.7f}};
        const std::array<Vec2, 2> b{Vec2{-h * 0.7f, h * 0.7f}, Vec2{h * 0.7f, -h * 0.7f}};
        list.StrokePolyline(a, size * 0.16f, c);
        list.StrokePolyline(b, size * 0.16f, c);
        break;
      }
      case Glyph::Arrow: {
        const std::array<Vec2, 2> shaft{Vec2{-h, 0.0f}, Vec2{h * 0.6f, 0.0f}};
        const std::array<Vec2, 3> head{Vec2{h * 0.1f, h * 0.55f}, Vec2{h, 0.0f}, Vec2{h * 0.1f, -h * 0.55f}};
        list.StrokePolyline(shaft, size * 0.14f, c);
        list.FillConvex(head, c);
        break;
      }
    }
  };
}

ShapeRenderer& AddGlyphObject(SceneObject& parent, std::string name, Vec2 position, Glyph glyph, float size,
                              Color color, int32_t order) {
  SceneObject& o = AddObject(parent, std::move(name), position);
  auto& r = o.Add<ShapeRenderer>();
  r.sortingOrder = order;
  AddGlyph(r, glyph, size, color);
  return r;
}

SceneObject& BuildPopupFrame(SceneObject& panel, std::string name, Vec2 position, Vec2 size) {
  SceneObject& o = AddObject(panel, std::move(name), position);
  o.Add<RenderAlphaGroup>();
  const Rect rect{-size.x * 0.5f, -size.y * 0.5f, size.x, size.y};
  AddPanelShape(o, rect, 0.16f, kPopupColor, browser_sorting::kPopup, 0.03f, palette::kSlate);
  AddTapBlocker(o, rect);
  o.SetActive(false);
  return o;
}

BrowserGauge AddGauge(SceneObject& parent, std::string name, Vec2 left, float width, Color color, int32_t order) {
  SceneObject& o = AddObject(parent, std::move(name), left);
  auto& r = o.Add<ShapeRenderer>();
  r.sortingOrder = order;
  r.color = color;
  r.draw = [width](DrawList& list, const ShapeRenderer& self, const RenderContext&) {
    list.FillRoundedRect({0.0f, -kGaugeHeight * 0.5f, width, kGaugeHeight}, kGaugeHeight * 0.5f, Opaque(self.color));
  };
  BrowserGauge g{&o, &r};
  g.Set(0.0f);
  return g;
}

void AddGaugeTrack(SceneObject& parent, Vec2 left, float width) {
  SceneObject& o = AddObject(parent, "GaugeTrack", left);
  auto& r = o.Add<ShapeRenderer>();
  r.sortingOrder = browser_sorting::kGaugeBack - 1;
  r.color = palette::kInk;
  r.draw = [width](DrawList& list, const ShapeRenderer& self, const RenderContext&) {
    list.FillRoundedRect({0.0f, -kGaugeHeight * 0.5f, width, kGaugeHeight}, kGaugeHeight * 0.5f, Opaque(self.color));
  };
}

Vec2 GridPosition(size_t index, size_t count, size_t columns) {
  const size_t rows = (count + columns - 1) / columns;
  const size_t row = index / columns;
  const size_t column = index % columns;
  const float x = (static_cast<float>(column) - static_cast<float>(columns - 1) * 0.5f) * kItemPitch;
  const float y = (static_cast<float>(rows - 1) * 0.5f - static_cast<float>(row)) * kItemPitch;
  return {x, y};
}

float GridHalfHeight(size_t count, size_t columns) {
  const size_t rows = std::max<size_t>(1, (count + columns - 1) / columns);
  return static_cast<float>(rows) * kItemPitch * 0.5f;
}

void PlaceBeside(SceneObject& holder, SceneObject& panel, const BrowserContext& context, float panelWidth, float top,
                 float bottom) {
  const Vec3 at = holder.WorldPosition();
  const bool hasBounds = context.mapBounds.w > 0.0f && context.mapBounds.h > 0.0f;
  const float middleX = hasBounds ? context.mapBounds.center().x : 0.0f;
  const float side = at.x > middleX ? -1.0f : 1.0f;
  float dy = 0.0f;
  if (hasBounds) {
    const float maxY = context.mapBounds.y + context.mapBounds.h;
    const float minY = context.mapBounds.y;
    if (at.y + top > maxY) dy = maxY - (at.y + top);
    if (at.y + bottom + dy < minY) dy = minY - (at.y + bottom);
  }
  const Vec3 world{at.x + side * (kLocationClearance + panelWidth * 0.5f), at.y + dy, at.z};
  panel.SetWorldPosition(world);
}

PanelLayout LayoutPanel(size_t itemCount, float popupHeight) {
  PanelLayout l{};
  l.gridHalf = GridHalfHeight(itemCount, kColumns);
  l.buttonY = -l.gridHalf - 0.06f - kButtonSize.y * 0.5f;
  l.panelTop = l.gridHalf + 0.08f;
  l.panelBottom = l.buttonY - kButtonSize.y * 0.5f - 0.08f;
  l.popupY = l.panelTop + 0.08f + popupHeight * 0.5f;
  l.popupTop = l.popupY + popupHeight * 0.5f;
  return l;
}

void FitPanelBackground(SceneObject& panel, const PanelLayout& layout) {
  const Rect background{-kPanelWidth * 0.5f, layout.panelBottom, kPanelWidth, layout.panelTop - layout.panelBottom};
  auto* shape = panel.Get<ShapeRenderer>();
  shape->sortingOrder = browser_sorting::kPanel;
  shape->color = kPanelColor;
  shape->draw = [background](DrawList& list, const ShapeRenderer& self, const RenderContext&) {
    list.FillRoundedRect(background, 0.2f, Opaque(self.color));
    list.StrokeRoundedRect(background, 0.2f, 0.03f, palette::kSlate);
  };
  if (auto* blocker = panel.Get<BoxCollider2D>()) {
    blocker->size = {background.w, background.h};
    blocker->offset = background.center();
  } else {
    AddTapBlocker(panel, background);
  }
}

void OpenPanel(SceneObject& holder, SceneObject& panel, const BrowserContext& context, const PanelLayout& layout) {
  PlaceBeside(holder, panel, context, kPanelWidth, layout.popupTop, layout.panelBottom);
  panel.SetActive(true);
  Play(context, &SoundManager::PlayStartBrowsingShopSound);
}

void ClosePanel(SceneObject& panel, const BrowserContext& context) {
  panel.SetActive(false);
  Play(context, &SoundManager::PlayStopEditingShopSound);
}

ItemParts BuildItemParts(SceneObject& item, const BrowserContext& context, std::string iconName,
                         std::string badgeName) {
  ItemParts parts;
  parts.bg = &AddPanelShape(item, {-kItemSize * 0.5f, -kItemSize * 0.5f, kItemSize, kItemSize}, 0.1f,
                            ItemBackgroundColor(context, false), browser_sorting::kItem, 0.0f, {});
  parts.icon = &AddSprite(item, std::move(iconName), {0.0f, 0.07f}, 0.36f, browser_sorting::kIcon);
  if (!badgeName.empty()) {
    parts.badge = &AddSprite(item, std::move(badgeName), {0.19f, 0.2f}, 0.2f, browser_sorting::kText);
    parts.badge->object().SetActive(false);
  }
  parts.price = &AddText(item, "Price", {0.0f, -0.2f}, 0.13f, palette::kMist, TextAlign::Center, false);
  parts.selection = &AddObject(item, "Selection", {});
  AddFrame(*parts.selection, {kItemSize, kItemSize}, 0.1f, 0.05f, palette::kGold, browser_sorting::kFrame);
  parts.selection->SetActive(false);
  parts.selectionVisualizer = &AddHighlight(item, {kItemSize, kItemSize});
  AddInteractableArea(item, browser_names::kItemInteractableArea, {kItemSize, kItemSize});
  return parts;
}

IInGameBrowserElementSelectable* FirstDisplayed(std::initializer_list<BrowserActionButtonUIController*> buttons) {
  for (BrowserActionButtonUIController* b : buttons) {
    if (b->IsDisplayed()) return b;
  }
  return nullptr;
}

void ReactNegativelyIfDisplayed(std::initializer_list<BrowserActionButtonUIController*> buttons) {
  for (BrowserActionButtonUIController* b : buttons) {
    if (b != nullptr && b->IsDisplayed()) b->ReactNegatively();
  }
}

}  // namespace browser_parts

// ---- Popups --------------------------------------------------------------------------------------

void BasePopupController::Show() {
  shown_ = true;
  Engine& e = engine();
  e.tweens.KillTarget(this);
  object().SetActive(true);
  RenderAlphaGroup& group = Group();
  group.alpha = 0.0f;
  object().transform.localScale = {0.8f, 0.8f, 1.0f};
  e.tweens
      .Start(this, 0.15f,
             [this](float t) {
               Group().alpha = t;
               const float s = Lerp(0.8f, 1.0f, t);
               object().transform.localScale = {s, s, 1.0f};
             })
      .SetRealTime();
}

void BasePopupController::Hide() {
  shown_ = false;
  Engine& e = engine();
  e.tweens.KillTarget(this);
  if (!object().activeSelf()) return;
  Group().alpha = 1.0f;
  e.tweens
      .Start(this, 0.15f,
             [this](float t) {
               Group().alpha = 1.0f - t;
               const float s = Lerp(1.0f, 0.8f, t);
               object().transform.localScale = {s, s, 1.0f};
             })
      .SetRealTime()
      .OnComplete([this] { object().SetActive(false); });
}

void BasePopupController::OnDestroy() { engine().tweens.KillTarget(this); }

RenderAlphaGroup& BasePopupController::Group() {
  if (_canvasGroup == nullptr) _canvasGroup = object().Get<RenderAlphaGroup>();
  if (_canvasGroup == nullptr) _canvasGroup = &object().Add<RenderAlphaGroup>();
  return *_canvasGroup;
}

void BrowserGauge::Set(float value) const {
  if (bar != nullptr) bar->transform.localScale = {Clamp01(value), 1.0f, 1.0f};
}

float BrowserGauge::Value() const { return bar != nullptr ? bar->transform.localScale.x : 0.0f; }

namespace {

// The figures of a shop type at a level.
struct ShopFigures {
  int32_t capacity = 0;
  int32_t revenuePerWalker = 0;
  float dismissTime = 0.0f;
  float walkerGauge = 0.0f;
  float revenueGauge = 0.0f;
  float walkerRate = 0.0f;
  float revenueRate = 0.0f;
};

// `cumulated`: the windows of levels 0 to `level` (an open shop); else the level's own (a first level).
ShopFigures FiguresOf(const ShopConfig& config, int32_t level, bool cumulated) {
  ShopFigures f;
  if (level < 0 || static_cast<size_t>(level) >= config.ShopLevelConfigs.size()) return f;
  const ShopLevelConfig& l = config.ShopLevelConfigs[static_cast<size_t>(level)];
  f.capacity = cumulated ? config.CumulatedNumberOfWindowsUntilIndex(level) : l.Windows;
  f.revenuePerWalker = l.RevenuePerWalker;
  f.dismissTime = l.DismissTime;
  f.walkerRate = l.DismissTime > 0.0f ? static_cast<float>(f.capacity) / l.DismissTime : 0.0f;
  f.revenueRate = f.walkerRate * static_cast<float>(f.revenuePerWalker);
  f.walkerGauge = Clamp01(DataHelper::WalkerRateToPerSecGaugeValue(f.walkerRate));
  f.revenueGauge = Clamp01(DataHelper::RevenueRateToPerSecGaugeValue(f.revenueRate));
  return f;
}

void SetShopIcons(SpriteRenderer* icon, SpriteRenderer* levelIcon, ShopTypeEnum type, int32_t level) {
  std::optional<std::string_view> badge;
  const std::optional<std::string_view> sprite = SpriteLibrary::GetShopAndLevelIcon(type, level, badge);
  if (icon != nullptr) SetSprite(*icon, sprite);
  if (levelIcon != nullptr) SetSprite(*levelIcon, badge);
}

std::string Num(int32_t value) { return std::to_string(value); }

// Popup layout: three rows of figures under a row of icons.
constexpr float kPopupRowTop = 0.02f;
constexpr float kPopupRowStep = 0.3f;
constexpr float kLabelX = -1.02f;
constexpr float kValueX = -0.12f;
constexpr float kNewValueX = 0.3f;
constexpr float kGaugeX = 0.42f;
constexpr float kGaugeWidth = 0.6f;
constexpr float kLabelSize = 0.13f;
constexpr float kValueSize = 0.16f;

float RowY(int row) { return kPopupRowTop - kPopupRowStep * static_cast<float>(row); }

void AddRowLabels(SceneObject& popup, const BrowserContext& context) {
  const char* terms[] = {"shop_browser/capacity", "shop_browser/revenue", "shop_browser/dismiss_time"};
  for (int row = 0; row < 3; ++row) {
    AddText(popup, "Label", {kLabelX, RowY(row)}, kLabelSize, palette::kMist, TextAlign::Left, false).text =
        context.Translate(terms[row]);
  }
}

TextRenderer* AddValue(SceneObject& popup, std::string name, float x, int row, Color color = palette::kPaper) {
  return &AddText(popup, std::move(name), {x, RowY(row)}, kValueSize, color, TextAlign::Right, true);
}

}  // namespace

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

void UpgradeShopDetailPopupUIController::RefreshView(const ShopConfig& config, int32_t levelIndex) {
  const int32_t levels = static_cast<int32_t>(config.ShopLevelConfigs.size());
  const ShopFigures current = FiguresOf(config, levelIndex, true);
  _dismissTimeTextField->text = PlainNumber(current.dismissTime);
  if (levelIndex + 1 < levels) {
    const ShopFigures next = FiguresOf(config, levelIndex + 1, true);
    SetShopIcons(_shopIcon, _shopLevelIcon, config.ShopType, levelIndex);
    _shopArrowIcon->object().SetActive(true);
    SetShopIcons(_upgradedShopIcon, _upgradedShopLevelIcon, config.ShopType, levelIndex + 1);
    _capacityTextField->text = Num(current.capacity);
    _upgradedCapacityTextField->text = Num(next.capacity);
    _revenuePerWalkerTextField->text = Num(current.revenuePerWalker);
    _upgradedRevenuePerWalkerTextField->text = Num(next.revenuePerWalker);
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
    _capacityTextField->text = "-";
    _revenuePerWalkerTextField->text = "-";
    _upgradedCapacityTextField->text = Num(current.capacity);
    _upgradedRevenuePerWalkerTextField->text = Num(current.revenuePerWalker);
    _upgradedCapacityGaugeSprite.Set(0.0f);
    _upgradedRevenueGaugeSprite.Set(0.0f);
    _capacityGaugeSprite.Set(current.walkerGauge);
    _revenueGaugeSprite.Set(current.revenueGauge);
  }
}

void UpgradeShopDetailPopupUIController::DisplaySelectionVisualizer(bool selected) {
  DisplayBrowserSelectionHighlight(_selectionVisualizer, selected, *context_);
}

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
  const Color highlight = context_->settings != nullptr ? context_->settings->HighlightColor : palette::kGold;
  auto order = [&](const BrowserGauge& currentBar, const BrowserGauge& newBar, ShapeRenderer* marker,
                   float currentRate, float newRate) {
    const bool gains = currentRate < newRate;
    newBar.renderer->sortingOrder = gains ? browser_sorting::kGaugeBack : browser_sorting::kGaugeFront;
    currentBar.renderer->sortingOrder = gains ? browser_sorting::kGaugeFront : browser_sorting::kGaugeBack;
    marker->color = gains ? darkGray : highlight;
  };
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

void ShopBrowserItemUIController::Initialize(const ShopConfig& config) {
  _shopType = config.ShopType;
  managed_ = false;
  _bg->color = ItemBackgroundColor(*context_, false);
  SetSprite(*_shopIcon, SpriteLibrary::GetShopIcon(_shopType));
  _shopLevelIcon->object().SetActive(false);
  _priceTextField->text =
      config.ShopLevelConfigs.empty() ? std::string() : DataHelper::FormatMoney(config.ShopLevelConfigs[0].BuyingCost);
  _priceTextField->object().SetActive(true);
}

void ShopBrowserItemUIController::SetManaged(int32_t level) {
  managed_ = true;
  _bg->color = ItemBackgroundColor(*context_, true);
  SetShopIcons(_shopIcon, _shopLevelIcon, _shopType, level);
  _priceTextField->object().SetActive(false);
}

void ShopBrowserItemUIController::ResetManaged() {
  managed_ = false;
  _bg->color = ItemBackgroundColor(*context_, false);
  SetSprite(*_shopIcon, SpriteLibrary::GetShopIcon(_shopType));
  _shopLevelIcon->object().SetActive(false);
  _priceTextField->object().SetActive(true);
}

void ShopBrowserItemUIController::SetSelected(bool selected) { _selection->SetActive(selected); }
bool ShopBrowserItemUIController::IsSelected() const { return _selection->activeSelf(); }

void ShopBrowserItemUIController::DisplaySelectionVisualizer(bool selected) {
  DisplayBrowserSelectionHighlight(_selectionVisualizer, selected, *context_);
}

// ---- Action buttons ------------------------------------------------------------------------------

BrowserActionButtonUIController::BrowserActionButtonUIController(std::shared_ptr<const BrowserContext> context,
                                                                 InGameBrowserActionTypeEnum actionType)
    : _actionType(actionType), context_(std::move(context)) {}

void BrowserActionButtonUIController::DisplaySelectionVisualizer(bool selected) {
  DisplayBrowserSelectionHighlight(_selectionVisualizer, selected, *context_);
}

void BrowserActionButtonUIController::Display(bool display) { object().SetActive(display); }
bool BrowserActionButtonUIController::IsDisplayed() const { return object().activeSelf(); }
void BrowserActionButtonUIController::SetText(std::string text) { _textField->text = std::move(text); }
const std::string& BrowserActionButtonUIController::Text() const { return _textField->text; }

void BrowserActionButtonUIController::ReactNegatively() {
  Tweens& tweens = engine().tweens;
  if (tweens.IsActive(refusal_)) {
    tweens.Kill(refusal_);
  } else {
    textColor_ = _textField->style.color;
  }
  _textField->style.color = textColor_;
  refusal_ = tweens
                 .Start(this, 0.3f,
                        [this](float t) { _textField->style.color = Lerp(textColor_, kRefusedTextColor, t); })
                 .SetLoops(4, true)
                 .SetRealTime()
                 .OnComplete([this] { _textField->style.color = textColor_; });
}

bool BrowserActionButtonUIController::IsReactingNegatively() const { return engine().tweens.IsActive(refusal_); }

void BrowserActionButtonUIController::OnDestroy() { engine().tweens.KillTarget(this); }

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

void BrowserUpgradeShopButtonUIController::DisplayCost(std::string cost) {
  max_ = false;
  SetText(std::move(cost));
  _textField->object().SetActive(true);
  _maxTextField->object().SetActive(false);
  _mainSprite->color = {1.0f, 1.0f, 1.0f, 1.0f};
  _confirmSprite->object().SetActive(true);
}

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
  if (recorded_) return;
  recorded_ = true;
  _confirmInitialPosition = _confirmSpriteRenderer->object().transform.localPosition;
  _cancelInitialPosition = _cancelSpriteRenderer->object().transform.localPosition;
}

void ShopBrowserConfirmButtonUIController::OnDestroy() { engine().tweens.KillTarget(this); }

void ShopBrowserConfirmButtonUIController::Shake() {
  Tweens& tweens = engine().tweens;
  tweens.KillTarget(this);
  _confirmSpriteRenderer->object().transform.localPosition = _confirmInitialPosition;
  _cancelSpriteRenderer->object().transform.localPosition = _cancelInitialPosition;
  constexpr float kStrength = 0.2f;
  constexpr float kVibrations = 30.0f;
  tweens
      .Start(this, 0.2f,
             [this](float t) {
               // A decaying side-to-side shake, the same every time.
               const float offset =
                   kStrength * (1.0f - t) * std::sin(t * kVibrations * std::numbers::pi_v<float>);
               _confirmSpriteRenderer->object().transform.localPosition = _confirmInitialPosition + Vec3{offset, 0, 0};
               _cancelSpriteRenderer->object().transform.localPosition = _cancelInitialPosition + Vec3{offset, 0, 0};
             })
      .SetRealTime()
      .OnComplete([this] {
        _confirmSpriteRenderer->object().transform.localPosition = _confirmInitialPosition;
        _cancelSpriteRenderer->object().transform.localPosition = _cancelInitialPosition;
      });
}

// ---- The browser ---------------------------------------------------------------------------------

namespace {

constexpr float kPopupHeight = 1.5f;
constexpr Vec2 kPopupSize{kPanelWidth, kPopupHeight};

PanelLayout LayoutFor(size_t itemCount) { return LayoutPanel(itemCount, kPopupHeight); }

void AddIconRow(SceneObject& popup, SpriteRenderer*& left, SpriteRenderer*& leftBadge, ShapeRenderer*& arrow,
                SpriteRenderer*& right, SpriteRenderer*& rightBadge) {
  const float y = kPopupHeight * 0.5f - 0.36f;
  left = &AddSprite(popup, "ShopIcon", {-0.5f, y}, 0.46f, browser_sorting::kIcon);
  leftBadge = &AddSprite(popup, "ShopLevelIcon", {-0.5f + 0.24f, y + 0.2f}, 0.2f, browser_sorting::kText);
  arrow = &AddGlyphObject(popup, "ArrowIcon", {0.0f, y}, Glyph::Arrow, 0.34f, palette::kMist, browser_sorting::kIcon);
  right = &AddSprite(popup, "NewShopIcon", {0.5f, y}, 0.46f, browser_sorting::kIcon);
  rightBadge = &AddSprite(popup, "NewShopLevelIcon", {0.5f + 0.24f, y + 0.2f}, 0.2f, browser_sorting::kText);
}

}  // namespace

ShopBrowserUIController::ShopBrowserUIController(BrowserContext context)
    : context_(std::make_shared<const BrowserContext>(std::move(context))) {}

void ShopBrowserUIController::Awake() { Build(); }

void ShopBrowserUIController::Build() {
  if (_panel != nullptr) return;
  _panel = &AddObject(object(), std::string(browser_names::kPanel), {});
  _panel->SetActive(false);
  SceneObject& panel = *_panel;

  // Background of the grid and the button row; it also keeps taps between the items from
  // reaching the map.
  panel.Add<ShapeRenderer>();  // replaced by the sized one in BuildItems
  _itemGrid = &AddObject(panel, "Items", {});

  const PanelLayout l = LayoutFor(9);

  {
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
    b._mainSprite = b._iconSprite;
    b._maxTextField = &AddText(o, "Max", {0.0f, 0.0f}, 0.2f, palette::kInk, TextAlign::Center, true);
    b._maxTextField->text = context_->Translate("general/max");
    b._maxTextField->object().SetActive(false);
    b._confirmSprite = &AddGlyphObject(o, "Confirm", {kButtonSize.x * 0.5f - 0.26f, 0.0f}, Glyph::Tick, 0.28f,
                                       palette::kInk, browser_sorting::kIcon);
    _upgradeButton = &b;
  }
  {
    SceneObject& o = AddObject(panel, "ExchangeButton", {0.0f, l.buttonY});
    auto& b = o.Add<BrowserActionButtonUIController>(context_, InGameBrowserActionTypeEnum::ExchangeShop);
    BuildActionButton(b, palette::kSky, SpriteLibrary::kShopExchangeIcon);
    _exchangeButton = &b;
  }
  {
    SceneObject& o = AddObject(panel, "AskForExchangeConfirmation", {0.0f, l.buttonY});
    auto& pair = o.Add<ShopBrowserConfirmButtonUIController>();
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
    pair._confirmSpriteRenderer = &disc("Confirm", -0.45f, palette::kTeal, Glyph::Tick);
    pair._cancelSpriteRenderer = &disc("Cancel", 0.45f, palette::kCoral, Glyph::Cross);
    o.SetActive(false);
    _askForExchangeConfirmationButton = &pair;
  }
  {
    _delaySpriteRenderer = &AddSprite(panel, "AwaitingActionProposed",
                                      {kButtonSize.x * 0.5f + 0.02f, l.buttonY + kButtonSize.y * 0.5f}, 0.36f,
                                      browser_sorting::kHighlight);
    _delaySpriteRenderer->sprite = std::string(GameSprites::kAwaitingDelay);
    _delaySpriteRenderer->object().SetActive(false);
  }

  // Buy popup: the browsed type's first level.
  {
    SceneObject& o = BuildPopupFrame(panel, "BuyShopDetailPopup", {0.0f, l.popupY}, kPopupSize);
    auto& p = o.Add<BuyShopDetailPopupUIController>(context_);
    p._shopIcon = &AddSprite(o, "ShopIcon", {0.0f, kPopupHeight * 0.5f - 0.36f}, 0.46f, browser_sorting::kIcon);
    AddRowLabels(o, *context_);
    p._capacityTextField = AddValue(o, "Capacity", kNewValueX, 0);
    p._revenuePerWalkerTextField = AddValue(o, "RevenuePerWalker", kNewValueX, 1);
    p._dismissTimeTextField = AddValue(o, "DismissTime", kNewValueX, 2);
    AddGaugeTrack(o, {kGaugeX, RowY(0)}, kGaugeWidth);
    AddGaugeTrack(o, {kGaugeX, RowY(1)}, kGaugeWidth);
    p._capacityGaugeSprite = AddGauge(o, "CapacityGauge", {kGaugeX, RowY(0)}, kGaugeWidth, palette::kTeal,
                                      browser_sorting::kGaugeFront);
    p._revenueGaugeSprite = AddGauge(o, "RevenueGauge", {kGaugeX, RowY(1)}, kGaugeWidth, palette::kGold,
                                     browser_sorting::kGaugeFront);
    p._selectionVisualizer = &AddHighlight(o, kPopupSize);
    _buyPopup = &p;
  }
  // Upgrade popup: the open shop against its next level.
  {
    SceneObject& o = BuildPopupFrame(panel, "UpgradeShopDetailPopup", {0.0f, l.popupY}, kPopupSize);
    auto& p = o.Add<UpgradeShopDetailPopupUIController>(context_);
    AddIconRow(o, p._shopIcon, p._shopLevelIcon, p._shopArrowIcon, p._upgradedShopIcon, p._upgradedShopLevelIcon);
    AddRowLabels(o, *context_);
    p._capacityTextField = AddValue(o, "Capacity", kValueX, 0, palette::kMist);
    p._upgradedCapacityTextField = AddValue(o, "UpgradedCapacity", kNewValueX, 0);
    p._revenuePerWalkerTextField = AddValue(o, "RevenuePerWalker", kValueX, 1, palette::kMist);
    p._upgradedRevenuePerWalkerTextField = AddValue(o, "UpgradedRevenuePerWalker", kNewValueX, 1);
    p._dismissTimeTextField = AddValue(o, "DismissTime", kNewValueX, 2);
    AddGaugeTrack(o, {kGaugeX, RowY(0)}, kGaugeWidth);
    AddGaugeTrack(o, {kGaugeX, RowY(1)}, kGaugeWidth);
    p._upgradedCapacityGaugeSprite = AddGauge(o, "UpgradedCapacityGauge", {kGaugeX, RowY(0)}, kGaugeWidth,
                                              palette::kTeal, browser_sorting::kGaugeBack);
    p._capacityGaugeSprite =
        AddGauge(o, "CapacityGauge", {kGaugeX, RowY(0)}, kGaugeWidth, palette::kSlate, browser_sorting::kGaugeFront);
    p._upgradedRevenueGaugeSprite = AddGauge(o, "UpgradedRevenueGauge", {kGaugeX, RowY(1)}, kGaugeWidth,
                                             palette::kGold, browser_sorting::kGaugeBack);
    p._revenueGaugeSprite =
        AddGauge(o, "RevenueGauge", {kGaugeX, RowY(1)}, kGaugeWidth, palette::kSlate, browser_sorting::kGaugeFront);
    p._selectionVisualizer = &AddHighlight(o, kPopupSize);
    _upgradePopup = &p;
  }
  // Exchange popup: the open shop against the browsed type's first level.
  {
    SceneObject& o = BuildPopupFrame(panel, "ExchangeShopDetailPopup", {0.0f, l.popupY}, kPopupSize);
    auto& p = o.Add<ExchangeShopDetailPopupUIController>(context_);
    ShapeRenderer* arrow = nullptr;
    SpriteRenderer* newBadge = nullptr;
    AddIconRow(o, p._shopIcon, p._shopLevelIcon, arrow, p._newShopIcon, newBadge);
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
    p._newCapacityGaugeSprite =
        AddGauge(o, "NewCapacityGauge", {kGaugeX, RowY(0)}, kGaugeWidth, palette::kTeal, browser_sorting::kGaugeBack);
    p._capacityGaugeSprite =
        AddGauge(o, "CapacityGauge", {kGaugeX, RowY(0)}, kGaugeWidth, palette::kSlate, browser_sorting::kGaugeFront);
    p._newRevenueGaugeSprite =
        AddGauge(o, "NewRevenueGauge", {kGaugeX, RowY(1)}, kGaugeWidth, palette::kGold, browser_sorting::kGaugeBack);
    p._revenueGaugeSprite =
        AddGauge(o, "RevenueGauge", {kGaugeX, RowY(1)}, kGaugeWidth, palette::kSlate, browser_sorting::kGaugeFront);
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
  BuildItems(9);
}

void ShopBrowserUIController::BuildItems(size_t count) {
  SceneObject& panel = *_panel;
  if (_shopItems.size() != count) {
    for (ShopBrowserItemUIController* item : _shopItems) item->object().Destroy();
    _shopItems.clear();
    for (size_t i = 0; i < count; ++i) {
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
  for (SceneObject* o : {&_buyButton->object(), &_upgradeButton->object(), &_exchangeButton->object(),
                         &_askForExchangeConfirmationButton->object()}) {
    o->transform.localPosition = {0.0f, l.buttonY, 0.0f};
  }
  _delaySpriteRenderer->object().transform.localPosition = {kButtonSize.x * 0.5f + 0.02f,
                                                            l.buttonY + kButtonSize.y * 0.5f, 0.0f};
  for (SceneObject* o : {&_buyPopup->object(), &_upgradePopup->object(), &_exchangePopup->object()}) {
    o->transform.localPosition = {0.0f, l.popupY, 0.0f};
  }
  FitPanelBackground(panel, l);
}

void ShopBrowserUIController::Init(const std::vector<ShopConfig>* shopConfigs) {
  Initialize(shopConfigs != nullptr ? *shopConfigs : std::vector<ShopConfig>{});
}

void ShopBrowserUIController::Initialize(const std::vector<ShopConfig>& shopConfig) {
  Build();
  _shopConfigs = shopConfig;
  BuildItems(_shopConfigs.size());
  for (size_t i = 0; i < _shopItems.size(); ++i) _shopItems[i]->Initialize(_shopConfigs[i]);
  _managingIndex = -1;
  _managingLevelIndex = -1;
  _browsingIndex = -1;
}

const ShopConfig* ShopBrowserUIController::ConfigAt(int index) const {
  if (index < 0 || static_cast<size_t>(index) >= _shopConfigs.size()) return nullptr;
  return &_shopConfigs[static_cast<size_t>(index)];
}

bool ShopBrowserUIController::IsDisplayed() const { return _panel != nullptr && _panel->activeSelf(); }

void ShopBrowserUIController::Display() { OpenPanel(object(), *_panel, *context_, LayoutFor(_shopItems.size())); }

void ShopBrowserUIController::Hide() { ClosePanel(*_panel, *context_); }

void ShopBrowserUIController::SetBrowsingIndex(int newBrowsingIndex) {
  if (newBrowsingIndex == _browsingIndex) return;
  if (_browsingIndex != -1) {
    CancelProposingAwaitingAction();
    if (ShopBrowserItemUIController* item = ItemAt(_shopItems, _browsingIndex)) item->SetSelected(false);
    _browsingIndex = -1;
  }
  if (newBrowsingIndex != -1) {
    _browsingIndex = newBrowsingIndex;
    if (ShopBrowserItemUIController* item = ItemAt(_shopItems, _browsingIndex)) item->SetSelected(true);
  }
  RefreshButtonView();
}

void ShopBrowserUIController::SetManagingIndex(int index, int level) {
  _managingIndex = index;
  _managingLevelIndex = level;
  if (ShopBrowserItemUIController* item = ItemAt(_shopItems, index)) item->SetManaged(level);
}

void ShopBrowserUIController::ResetManagingIndex() {
  if (_managingIndex == -1) return;
  if (ShopBrowserItemUIController* item = ItemAt(_shopItems, _managingIndex)) item->ResetManaged();
  _managingIndex = -1;
  _managingLevelIndex = 0;
}

void ShopBrowserUIController::RefreshButtonView() {
  if (_buyButton == nullptr) return;
  if (_isWaitingForExchangeConfirmation) {
    _buyButton->Display(false);
    _upgradeButton->Display(false);
    _exchangeButton->Display(false);
    _askForExchangeConfirmationButton->object().SetActive(true);
    return;
  }
  _askForExchangeConfirmationButton->object().SetActive(false);
  const ShopConfig* browsed = ConfigAt(_browsingIndex);
  if (_managingIndex < 0) {
    _upgradeButton->Display(false);
    _exchangeButton->Display(false);
    if (browsed == nullptr || browsed->ShopLevelConfigs.empty()) {
      _buyButton->Display(false);
      return;
    }
    _buyButton->SetText(DataHelper::FormatMoney(browsed->ShopLevelConfigs[0].BuyingCost));
    _buyButton->SetNbFreeShop(_nbFreeShop);
    _buyButton->Display(true);
    return;
  }
  _buyButton->Display(false);
  if (browsed == nullptr) {
    _upgradeButton->Display(false);
    _exchangeButton->Display(false);
    return;
  }
  if (_browsingIndex == _managingIndex) {
    _exchangeButton->Display(false);
    const size_t levels = browsed->ShopLevelConfigs.size();
    if (static_cast<size_t>(_managingLevelIndex + 1) >= levels) {
      _upgradeButton->DisplayMax();
    } else {
      _upgradeButton->DisplayCost(
          DataHelper::FormatMoney(browsed->ShopLevelConfigs[static_cast<size_t>(_managingLevelIndex + 1)].BuyingCost));
    }
    _upgradeButton->Display(true);
    return;
  }
  _upgradeButton->Display(false);
  _exchangeButton->SetText(
      browsed->ShopLevelConfigs.empty() ? std::string() : DataHelper::FormatMoney(browsed->ShopLevelConfigs[0].BuyingCost));
  _exchangeButton->Display(true);
}

void ShopBrowserUIController::StartBrowsingShopTypes(int nbFreeShop) {
  Build();
  _nbFreeShop = nbFreeShop;
  SetBrowsingIndex(-1);
  RefreshButtonView();
  Display();
}

void ShopBrowserUIController::StartManagingShop(int currentShopConfigIndex, int currentShopLevelIndex) {
  Build();
  SetManagingIndex(currentShopConfigIndex, currentShopLevelIndex);
  SetBrowsingIndex(currentShopConfigIndex);
  RefreshButtonView();
  OpenDetailPopup();
  Display();
}

void ShopBrowserUIController::CancelBrowsingShopTypes() {
  Build();
  _nbFreeShop = 0;
  SetBrowsingIndex(-1);
  CloseAnyDetailPopup();
  CancelProposingAwaitingAction();
  RefreshButtonView();
  Hide();
}

void ShopBrowserUIController::CancelManagingShop() {
  Build();
  SetBrowsingIndex(-1);
  ResetManagingIndex();
  CancelProposingAwaitingAction();
  _isWaitingForExchangeConfirmation = false;
  CloseAnyDetailPopup();
  RefreshButtonView();
  Hide();
}

void ShopBrowserUIController::SetAskingForExchangeConfirmation(bool asking) {
  if (asking) {
    StartAskingForExchangeConfirmation();
  } else {
    CancelAskingForExchangeConfirmation();
  }
}

void ShopBrowserUIController::StartAskingForExchangeConfirmation() {
  _isWaitingForExchangeConfirmation = true;
  RefreshButtonView();
}

void ShopBrowserUIController::CancelAskingForExchangeConfirmation() {
  _isWaitingForExchangeConfirmation = false;
  CloseAnyDetailPopup();
  RefreshButtonView();
}

void ShopBrowserUIController::StartProposingAwaitingAction() {
  if (_isProposingAwaitingAction) return;
  _isProposingAwaitingAction = true;
  NotifyButtonActionRefused();
  if (_delaySpriteRenderer != nullptr) _delaySpriteRenderer->object().SetActive(true);
}

void ShopBrowserUIController::CancelProposingAwaitingAction() {
  _isProposingAwaitingAction = false;
  if (_delaySpriteRenderer != nullptr) _delaySpriteRenderer->object().SetActive(false);
}

void ShopBrowserUIController::NotifyButtonActionRefused() {
  ReactNegativelyIfDisplayed({_buyButton, _upgradeButton, _exchangeButton});
}

void ShopBrowserUIController::AttemptInputBrowseShopItem(int itemIndex) {
  if (itemIndex < 0 || static_cast<size_t>(itemIndex) >= _shopConfigs.size()) {
    DebugHelper::LogWarning("(ShopBrowserUIController) No shop item " + std::to_string(itemIndex));
    return;
  }
  if (_isWaitingForExchangeConfirmation) {
    _askForExchangeConfirmationButton->Shake();
  } else if (_isDisplayingDetailPopup) {
    CloseAnyDetailPopup();
  } else if (_browsingIndex == -1 || _browsingIndex != itemIndex) {
    SetBrowsingIndex(itemIndex);
  } else {
    OpenDetailPopup();
  }
  Play(*context_, &SoundManager::PlayCurrentShopBrowsingChanged);
}

void ShopBrowserUIController::OpenDetailPopup() {
  const ShopConfig* browsed = ConfigAt(_browsingIndex);
  if (browsed == nullptr) return;
  if (_managingIndex < 0) {
    _buyPopup->RefreshView(*browsed);
    _buyPopup->Show();
  } else if (_browsingIndex == _managingIndex) {
    _upgradePopup->RefreshView(*browsed, _managingLevelIndex);
    _upgradePopup->Show();
  } else {
    const ShopConfig* managed = ConfigAt(_managingIndex);
    if (managed == nullptr) return;
    _exchangePopup->RefreshView(*managed, _managingLevelIndex, *browsed);
    _exchangePopup->Show();
  }
  _isDisplayingDetailPopup = true;
  Play(*context_, &SoundManager::PlayShowShopDetailSound);
}

void ShopBrowserUIController::CloseAnyDetailPopup() {
  if (!_isDisplayingDetailPopup) return;
  for (BasePopupController* p : {static_cast<BasePopupController*>(_buyPopup),
                                 static_cast<BasePopupController*>(_upgradePopup),
                                 static_cast<BasePopupController*>(_exchangePopup)}) {
    p->Hide();
  }
  _isDisplayingDetailPopup = false;
}

// ---- Navigation ----------------------------------------------------------------------------------

bool ShopBrowserUIController::IsActionButton(const IInGameBrowserElementSelectable* element) const {
  return element != nullptr && (element == _buyButton || element == _upgradeButton || element == _exchangeButton);
}

bool ShopBrowserUIController::IsPopup(const IInGameBrowserElementSelectable* element) const {
  return element != nullptr && (element == _buyPopup || element == _upgradePopup || element == _exchangePopup);
}

IInGameBrowserElementSelectable* ShopBrowserUIController::FirstSelectable() {
  if (_managingIndex >= 0) return _upgradeButton;
  if (_shopItems.empty()) return nullptr;
  // The middle of a three-by-three grid; the last item of a smaller one.
  return _shopItems[std::min<size_t>(4, _shopItems.size() - 1)];
}

IInGameBrowserElementSelectable* ShopBrowserUIController::FindBrowserSelectable(
    IInGameBrowserElementSelectable* current, MoveDirection moveDir) {
  return FindSelectableInBrowser(*this, _shopItems, current, moveDir, IsActionButton(current), IsPopup(current));
}

IInGameBrowserElementSelectable* ShopBrowserUIController::BrowsedItemSelectable() {
  return ItemAt(_shopItems, _browsingIndex);
}

IInGameBrowserElementSelectable* ShopBrowserUIController::PopupSelectable() {
  if (!_isDisplayingDetailPopup) return nullptr;
  if (_buyPopup->IsShown()) return _buyPopup;
  if (_upgradePopup->IsShown()) return _upgradePopup;
  if (_exchangePopup->IsShown()) return _exchangePopup;
  return nullptr;
}

IInGameBrowserElementSelectable* ShopBrowserUIController::ActionButtonSelectable() {
  return FirstDisplayed({_buyButton, _upgradeButton, _exchangeButton});
}

ShopBrowserUIController& AddShopBrowser(SceneObject& shopObject, const BrowserContext& context) {
  return shopObject.Add<ShopBrowserUIController>(context);
}

}  // namespace qm
