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

constexpr size_t kDescriptionLines = 4;
constexpr float kDescriptionSize = 0.13f;
constexpr float kDescriptionLineStep = 0.2f;
// Code points per line: the popup is about 2.1 units wide and a character about 0.55 em.
constexpr size_t kDescriptionLineLength = 28;
constexpr float kPopupHeight = 0.3f + kDescriptionLineStep * static_cast<float>(kDescriptionLines);
constexpr Vec2 kPopupSize{kPanelWidth, kPopupHeight};

PanelLayout LayoutFor(size_t itemCount) { return LayoutPanel(itemCount, kPopupHeight); }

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
      const ItemParts parts = BuildItemParts(o, *context_, "InfluencerIcon");
      item._bg = parts.bg;
      item._influencerIcon = parts.icon;
      item._priceTextField = parts.price;
      item._selection = parts.selection;
      item._selectionVisualizer = parts.selectionVisualizer;
      _influencerItems.push_back(&item);
    }
  }

  const PanelLayout l = LayoutFor(count);
  for (BrowserActionButtonUIController* b : {_buyButton, _destroyButton, _exchangeButton}) {
    b->object().transform.localPosition = {0.0f, l.buttonY, 0.0f};
  }
  _detailPopup->object().transform.localPosition = {0.0f, l.popupY, 0.0f};
  FitPanelBackground(panel, l);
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
  OpenPanel(object(), *_panel, *context_, LayoutFor(_influencerItems.size()));
}

void InfluencerBrowserUIController::Hide() { ClosePanel(*_panel, *context_); }

void InfluencerBrowserUIController::SetBrowsingIndex(int newBrowsingIndex) {
  if (newBrowsingIndex == _browsingIndex) return;
  if (InfluencerBrowserItemUIController* item = ItemAt(_influencerItems, _browsingIndex)) item->SetSelected(false);
  _browsingIndex = newBrowsingIndex;
  if (InfluencerBrowserItemUIController* item = ItemAt(_influencerItems, _browsingIndex)) item->SetSelected(true);
  RefreshButtonView();
}

void InfluencerBrowserUIController::SetManagingIndex(int index) {
  _managingIndex = index;
  if (InfluencerBrowserItemUIController* item = ItemAt(_influencerItems, index)) item->SetManaged(true);
}

void InfluencerBrowserUIController::ResetManagingIndex() {
  if (_managingIndex < 0) return;
  if (InfluencerBrowserItemUIController* item = ItemAt(_influencerItems, _managingIndex)) item->SetManaged(false);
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
  ReactNegativelyIfDisplayed({_buyButton, _destroyButton, _exchangeButton});
}

// ---- Navigation ----------------------------------------------------------------------------------

IInGameBrowserElementSelectable* InfluencerBrowserUIController::FirstSelectable() {
  if (_managingIndex >= 0) return _destroyButton;
  if (_influencerItems.empty()) return nullptr;
  return _influencerItems[std::min<size_t>(1, _influencerItems.size() - 1)];
}

IInGameBrowserElementSelectable* InfluencerBrowserUIController::FindBrowserSelectable(
    IInGameBrowserElementSelectable* current, MoveDirection moveDir) {
  const bool onButton =
      current != nullptr && (current == _buyButton || current == _destroyButton || current == _exchangeButton);
  const bool onPopup = current != nullptr && current == _detailPopup;
  return FindSelectableInBrowser(*this, _influencerItems, current, moveDir, onButton, onPopup);
}

IInGameBrowserElementSelectable* InfluencerBrowserUIController::BrowsedItemSelectable() {
  return ItemAt(_influencerItems, _browsingIndex);
}

IInGameBrowserElementSelectable* InfluencerBrowserUIController::PopupSelectable() {
  return _isDisplayingDetailPopup && _detailPopup->IsShown() ? _detailPopup : nullptr;
}

IInGameBrowserElementSelectable* InfluencerBrowserUIController::ActionButtonSelectable() {
  return FirstDisplayed({_buyButton, _exchangeButton, _destroyButton});
}

InfluencerBrowserUIController& AddInfluencerBrowser(SceneObject& influencerObject, const BrowserContext& context) {
  return influencerObject.Add<InfluencerBrowserUIController>(context);
}

}  // namespace qm
