#include "ui/ingame/influencer_browser.h"

#include <algorithm>
#include <utility>

#include "config/libraries.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "presentation/sound_manager.h"
#include "presentation/sprites.h"
#include "simulation/data_helper.h"

namespace qm {

using namespace browser_parts;

namespace {

constexpr size_t kColumns = 3;
constexpr float kPanelWidth = static_cast<float>(kColumns) * kItemPitch + 0.16f;
constexpr size_t kDescriptionLines = 4;
constexpr float kDescriptionSize = 0.13f;
constexpr float kDescriptionLineStep = 0.2f;
// Code points per line: the popup is about 2.1 units wide and a character about 0.55 em.
constexpr size_t kDescriptionLineLength = 28;
constexpr float kPopupHeight = 0.3f + kDescriptionLineStep * static_cast<float>(kDescriptionLines);
constexpr Vec2 kPopupSize{kPanelWidth, kPopupHeight};

struct InfluencerPanelLayout {
  float gridHalf;
  float buttonY;
  float panelTop;
  float panelBottom;
  float popupY;
};

InfluencerPanelLayout LayoutFor(size_t itemCount) {
  InfluencerPanelLayout l{};
  l.gridHalf = GridHalfHeight(itemCount, kColumns);
  l.buttonY = -l.gridHalf - 0.06f - kButtonSize.y * 0.5f;
  l.panelTop = l.gridHalf + 0.08f;
  l.panelBottom = l.buttonY - kButtonSize.y * 0.5f - 0.08f;
  l.popupY = l.panelTop + 0.08f + kPopupHeight * 0.5f;
  return l;
}

size_t CodePoints(std::string_view text) {
  return static_cast<size_t>(std::count_if(text.begin(), text.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0u) != 0x80u;
  }));
}

// Breaks a text into lines of at most `length` code points at blanks (a longer word gets a
// line of its own); the last line takes what is left when there are more than `maxLines`.
std::vector<std::string> WrapWords(std::string_view text, size_t length, size_t maxLines) {
  std::vector<std::string> lines;
  std::string line;
  size_t start = 0;
  while (start < text.size()) {
    const size_t blank = text.find(' ', start);
    const std::string_view word = text.substr(start, blank == std::string_view::npos ? blank : blank - start);
    start = blank == std::string_view::npos ? text.size() : blank + 1;
    if (word.empty()) continue;
    if (!line.empty() && CodePoints(line) + 1 + CodePoints(word) > length && lines.size() + 1 < maxLines) {
      lines.push_back(std::move(line));
      line.clear();
    }
    if (!line.empty()) line += ' ';
    line += word;
  }
  if (!line.empty()) lines.push_back(std::move(line));
  return lines;
}

}  // namespace

// ---- Items and popup -----------------------------------------------------------------------------

InfluencerBrowserItemUIController::InfluencerBrowserItemUIController(std::shared_ptr<const BrowserContext> context,
                                                                     int32_t itemIndex)
    : _itemIndex(itemIndex), context_(std::move(context)) {}

void InfluencerBrowserItemUIController::Initialize(InfluencerTypeEnum influencerType, int32_t buyingCost) {
  _influencerType = influencerType;
  _bg->color = ItemBackgroundColor(*context_, false);
  SetSprite(*_influencerIcon, SpriteLibrary::GetInfluencerIcon(influencerType));
  _priceTextField->text = DataHelper::FormatMoney(buyingCost);
}

void InfluencerBrowserItemUIController::SetManaged(bool managed) {
  managed_ = managed;
  _bg->color = ItemBackgroundColor(*context_, managed);
  _priceTextField->object().SetActive(!managed);
}

void InfluencerBrowserItemUIController::SetSelected(bool selected) { _selection->SetActive(selected); }
bool InfluencerBrowserItemUIController::IsSelected() const { return _selection->activeSelf(); }

void InfluencerBrowserItemUIController::DisplaySelectionVisualizer(bool selected) {
  DisplayBrowserSelectionHighlight(_selectionVisualizer, selected, *context_);
}

void InfluencerDetailPopupUIController::RefreshView(std::string description) {
  description_ = std::move(description);
  const std::vector<std::string> lines = WrapWords(description_, kDescriptionLineLength, _descriptionTextField.size());
  for (size_t i = 0; i < _descriptionTextField.size(); ++i) {
    _descriptionTextField[i]->text = i < lines.size() ? lines[i] : std::string();
  }
  // The lines are centred vertically in the popup.
  const float first = (static_cast<float>(std::max<size_t>(lines.size(), 1)) - 1.0f) * kDescriptionLineStep * 0.5f;
  for (size_t i = 0; i < _descriptionTextField.size(); ++i) {
    _descriptionTextField[i]->object().transform.localPosition = {
        0.0f, first - kDescriptionLineStep * static_cast<float>(i), 0.0f};
  }
}

void InfluencerDetailPopupUIController::DisplaySelectionVisualizer(bool selected) {
  DisplayBrowserSelectionHighlight(_selectionVisualizer, selected, *context_);
}

// ---- The browser ---------------------------------------------------------------------------------

InfluencerBrowserUIController::InfluencerBrowserUIController(BrowserContext context)
    : context_(std::make_shared<const BrowserContext>(std::move(context))) {}

void InfluencerBrowserUIController::Awake() { Build(); }

void InfluencerBrowserUIController::Build() {
  if (_panel != nullptr) return;
  _panel = &AddObject(object(), std::string(browser_names::kPanel), {});
  _panel->SetActive(false);
  SceneObject& panel = *_panel;
  panel.Add<ShapeRenderer>();  // sized in BuildItems
  AddObject(panel, "Items", {});

  auto button = [&](std::string name, InGameBrowserActionTypeEnum type, Color color,
                    std::string_view icon) -> BrowserActionButtonUIController& {
    SceneObject& o = AddObject(panel, std::move(name), {});
    auto& b = o.Add<BrowserActionButtonUIController>(context_, type);
    BuildActionButton(b, color, icon);
    return b;
  };
  _buyButton = &button("BuyButton", InGameBrowserActionTypeEnum::BuyInfluencer, palette::kGold, SpriteLibrary::kShopBuyIcon);
  _destroyButton = &button("DestroyButton", InGameBrowserActionTypeEnum::DestroyInfluencer, palette::kCoral, {});
  AddGlyphObject(_destroyButton->object(), "Icon", {-kButtonSize.x * 0.5f + 0.3f, 0.0f}, Glyph::Cross, 0.3f,
                 palette::kInk, browser_sorting::kIcon);
  _exchangeButton = &button("ExchangeButton", InGameBrowserActionTypeEnum::ExchangeInfluencer, palette::kSky,
                            SpriteLibrary::kShopExchangeIcon);

  SceneObject& o = BuildPopupFrame(panel, "InfluencerDetailPopup", {}, kPopupSize);
  auto& popup = o.Add<InfluencerDetailPopupUIController>(context_);
  for (size_t i = 0; i < kDescriptionLines; ++i) {
    popup._descriptionTextField.push_back(&AddText(o, "Description_" + std::to_string(i), {}, kDescriptionSize,
                                                   palette::kPaper, TextAlign::Center, false));
  }
  popup._selectionVisualizer = &AddHighlight(o, kPopupSize);
  _detailPopup = &popup;

  BuildItems(3);
}

void InfluencerBrowserUIController::BuildItems(size_t count) {
  SceneObject& panel = *_panel;
  SceneObject& grid = *panel.FindChild("Items");
  if (_influencerItems.size() != count) {
    for (InfluencerBrowserItemUIController* item : _influencerItems) item->object().Destroy();
    _influencerItems.clear();
    for (size_t i = 0; i < count; ++i) {
      SceneObject& o = AddObject(grid, "InfluencerBrowserItem_" + std::to_string(i), GridPosition(i, count, kColumns));
      auto& item = o.Add<InfluencerBrowserItemUIController>(context_, static_cast<int32_t>(i));
      item._bg = &AddPanelShape(o, {-kItemSize * 0.5f, -kItemSize * 0.5f, kItemSize, kItemSize}, 0.1f,
                                ItemBackgroundColor(*context_, false), browser_sorting::kItem, 0.0f, {});
      item._influencerIcon = &AddSprite(o, "InfluencerIcon", {0.0f, 0.07f}, 0.36f, browser_sorting::kIcon);
      item._priceTextField = &AddText(o, "Price", {0.0f, -0.2f}, 0.13f, palette::kMist, TextAlign::Center, false);
      item._selection = &AddObject(o, "Selection", {});
      AddFrame(*item._selection, {kItemSize, kItemSize}, 0.1f, 0.05f, palette::kGold, browser_sorting::kFrame);
      item._selection->SetActive(false);
      item._selectionVisualizer = &AddHighlight(o, {kItemSize, kItemSize});
      AddInteractableArea(o, browser_names::kItemInteractableArea, {kItemSize, kItemSize});
      _influencerItems.push_back(&item);
    }
  }

  const InfluencerPanelLayout l = LayoutFor(count);
  for (BrowserActionButtonUIController* b : {_buyButton, _destroyButton, _exchangeButton}) {
    b->object().transform.localPosition = {0.0f, l.buttonY, 0.0f};
  }
  _detailPopup->object().transform.localPosition = {0.0f, l.popupY, 0.0f};
  const Rect background{-kPanelWidth * 0.5f, l.panelBottom, kPanelWidth, l.panelTop - l.panelBottom};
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

void InfluencerBrowserUIController::Init(const std::vector<InfluencerConfig>* influencerConfigs) {
  Initialize(influencerConfigs != nullptr ? *influencerConfigs : std::vector<InfluencerConfig>{});
}

void InfluencerBrowserUIController::Initialize(const std::vector<InfluencerConfig>& influencerConfigs) {
  Build();
  _influencerConfigs = influencerConfigs;
  BuildItems(_influencerConfigs.size());
  for (size_t i = 0; i < _influencerItems.size() && i < _influencerConfigs.size(); ++i) {
    _influencerItems[i]->Initialize(_influencerConfigs[i].InfluencerType, _influencerConfigs[i].BuyingCost);
  }
  _browsingIndex = -1;
  _managingIndex = -1;
}

bool InfluencerBrowserUIController::IsDisplayed() const { return _panel != nullptr && _panel->activeSelf(); }

void InfluencerBrowserUIController::Display() {
  PlaceBesideLocation();
  _panel->SetActive(true);
  Play(*context_, &SoundManager::PlayStartBrowsingShopSound);
}

void InfluencerBrowserUIController::Hide() {
  _panel->SetActive(false);
  Play(*context_, &SoundManager::PlayStopEditingShopSound);
}

void InfluencerBrowserUIController::PlaceBesideLocation() {
  const InfluencerPanelLayout l = LayoutFor(_influencerItems.size());
  PlaceBeside(object(), *_panel, *context_, kPanelWidth, l.popupY + kPopupHeight * 0.5f, l.panelBottom);
}

void InfluencerBrowserUIController::SetBrowsingIndex(int newBrowsingIndex) {
  if (newBrowsingIndex == _browsingIndex) return;
  if (_browsingIndex >= 0 && static_cast<size_t>(_browsingIndex) < _influencerItems.size()) {
    _influencerItems[static_cast<size_t>(_browsingIndex)]->SetSelected(false);
  }
  _browsingIndex = newBrowsingIndex;
  if (_browsingIndex >= 0 && static_cast<size_t>(_browsingIndex) < _influencerItems.size()) {
    _influencerItems[static_cast<size_t>(_browsingIndex)]->SetSelected(true);
  }
  RefreshButtonView();
}

void InfluencerBrowserUIController::SetManagingIndex(int index) {
  _managingIndex = index;
  if (index >= 0 && static_cast<size_t>(index) < _influencerItems.size()) {
    _influencerItems[static_cast<size_t>(index)]->SetManaged(true);
  }
}

void InfluencerBrowserUIController::ResetManagingIndex() {
  if (_managingIndex < 0) return;
  if (static_cast<size_t>(_managingIndex) < _influencerItems.size()) {
    _influencerItems[static_cast<size_t>(_managingIndex)]->SetManaged(false);
  }
  _managingIndex = -1;
}

void InfluencerBrowserUIController::RefreshButtonView() {
  if (_buyButton == nullptr) return;
  const bool browsing = _browsingIndex >= 0 && static_cast<size_t>(_browsingIndex) < _influencerConfigs.size();
  const std::string cost =
      browsing ? DataHelper::FormatMoney(_influencerConfigs[static_cast<size_t>(_browsingIndex)].BuyingCost)
               : std::string();
  if (_managingIndex < 0) {
    _exchangeButton->Display(false);
    _destroyButton->Display(false);
    _buyButton->SetText(cost);
    _buyButton->Display(browsing);
  } else if (_browsingIndex == _managingIndex) {
    _buyButton->Display(false);
    _exchangeButton->Display(false);
    _destroyButton->SetText({});
    _destroyButton->Display(true);
  } else {
    _buyButton->Display(false);
    _destroyButton->Display(false);
    _exchangeButton->SetText(cost);
    _exchangeButton->Display(browsing);
  }
}

void InfluencerBrowserUIController::StartBrowsingInfluencerTypes() {
  Build();
  SetBrowsingIndex(-1);
  RefreshButtonView();
  Display();
}

void InfluencerBrowserUIController::StartManagingInfluencer(int currentInfluencerConfigIndex) {
  Build();
  SetManagingIndex(currentInfluencerConfigIndex);
  SetBrowsingIndex(currentInfluencerConfigIndex);
  RefreshButtonView();
  OpenDetailPopup();
  Display();
}

void InfluencerBrowserUIController::CancelBrowsingInfluencerTypes() {
  Build();
  SetBrowsingIndex(-1);
  CloseAnyDetailPopup();
  RefreshButtonView();
  Hide();
}

void InfluencerBrowserUIController::CancelManagingInfluencer() {
  Build();
  SetBrowsingIndex(-1);
  ResetManagingIndex();
  CloseAnyDetailPopup();
  RefreshButtonView();
  Hide();
}

void InfluencerBrowserUIController::AttemptInputBrowseInfluencerItem(int itemIndex) {
  if (itemIndex < 0 || static_cast<size_t>(itemIndex) >= _influencerConfigs.size()) {
    DebugHelper::LogWarning("(InfluencerBrowserUIController) No influencer item " + std::to_string(itemIndex));
    return;
  }
  if (_isDisplayingDetailPopup) {
    CloseAnyDetailPopup();
  } else if (_browsingIndex == -1 || _browsingIndex != itemIndex) {
    SetBrowsingIndex(itemIndex);
  } else {
    OpenDetailPopup();
  }
  Play(*context_, &SoundManager::PlayCurrentShopBrowsingChanged);
}

void InfluencerBrowserUIController::OpenDetailPopup() {
  if (_browsingIndex < 0 || static_cast<size_t>(_browsingIndex) >= _influencerConfigs.size()) return;
  _isDisplayingDetailPopup = true;
  std::string description;
  switch (_influencerConfigs[static_cast<size_t>(_browsingIndex)].InfluencerType) {
    case InfluencerTypeEnum::Credit: description = context_->Translate("influencers/loan"); break;
    case InfluencerTypeEnum::Sales: description = context_->Translate("influencers/sales"); break;
    case InfluencerTypeEnum::Brainwash: description = context_->Translate("influencers/brainwash"); break;
    case InfluencerTypeEnum::None: break;
  }
  _detailPopup->RefreshView(std::move(description));
  _detailPopup->Display();
  Play(*context_, &SoundManager::PlayShowShopDetailSound);
}

void InfluencerBrowserUIController::CloseAnyDetailPopup() {
  if (!_isDisplayingDetailPopup) return;
  _detailPopup->Hide();
  _isDisplayingDetailPopup = false;
}

void InfluencerBrowserUIController::NotifyButtonActionRefused() {
  for (BrowserActionButtonUIController* b : {_buyButton, _destroyButton, _exchangeButton}) {
    if (b != nullptr && b->IsDisplayed()) b->ReactNegatively();
  }
}

// ---- Navigation ----------------------------------------------------------------------------------

int InfluencerBrowserUIController::IndexOfItem(const IInGameBrowserElementSelectable* element) const {
  for (size_t i = 0; i < _influencerItems.size(); ++i) {
    if (_influencerItems[i] == element) return static_cast<int>(i);
  }
  return -1;
}

IInGameBrowserElementSelectable* InfluencerBrowserUIController::FirstSelectable() {
  if (_managingIndex >= 0) return _destroyButton;
  if (_influencerItems.empty()) return nullptr;
  return _influencerItems[std::min<size_t>(1, _influencerItems.size() - 1)];
}

IInGameBrowserElementSelectable* InfluencerBrowserUIController::FindBrowserSelectable(
    IInGameBrowserElementSelectable* current, MoveDirection moveDir) {
  if (const int index = IndexOfItem(current); index >= 0) {
    int next = index;
    switch (moveDir) {
      case MoveDirection::Left: next = index - 1; break;
      case MoveDirection::Right: next = index + 1; break;
      case MoveDirection::Up: next = index - static_cast<int>(kColumns); break;
      case MoveDirection::Down: next = index + static_cast<int>(kColumns); break;
      case MoveDirection::None: return nullptr;
    }
    if (next < 0) return nullptr;
    if (static_cast<size_t>(next) >= _influencerItems.size()) return ActionButtonSelectable();
    return _influencerItems[static_cast<size_t>(next)];
  }
  if (current != nullptr && (current == _buyButton || current == _destroyButton || current == _exchangeButton)) {
    if (moveDir != MoveDirection::Up) return nullptr;
    if (IInGameBrowserElementSelectable* popup = PopupSelectable()) return popup;
    return FirstSelectable();
  }
  if (current != nullptr && current == _detailPopup) {
    return moveDir == MoveDirection::Down ? ActionButtonSelectable() : nullptr;
  }
  return nullptr;
}

IInGameBrowserElementSelectable* InfluencerBrowserUIController::BrowsedItemSelectable() {
  if (_browsingIndex < 0 || static_cast<size_t>(_browsingIndex) >= _influencerItems.size()) return nullptr;
  return _influencerItems[static_cast<size_t>(_browsingIndex)];
}

IInGameBrowserElementSelectable* InfluencerBrowserUIController::PopupSelectable() {
  return _isDisplayingDetailPopup && _detailPopup->IsShown() ? _detailPopup : nullptr;
}

IInGameBrowserElementSelectable* InfluencerBrowserUIController::ActionButtonSelectable() {
  if (_buyButton->IsDisplayed()) return _buyButton;
  if (_exchangeButton->IsDisplayed()) return _exchangeButton;
  if (_destroyButton->IsDisplayed()) return _destroyButton;
  return nullptr;
}

InfluencerBrowserUIController& AddInfluencerBrowser(SceneObject& influencerObject, const BrowserContext& context) {
  return influencerObject.Add<InfluencerBrowserUIController>(context);
}

}  // namespace qm
