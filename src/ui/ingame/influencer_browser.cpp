// The influencer browser: building its panel, items, buttons and description popup, and drawing the
// influencer's browse state on them.

#include "ui/ingame/influencer_browser.h"

#include <algorithm>
#include <utility>

#include "config/libraries.h"
#include "engine/runtime/engine.h"
#include "engine/runtime/log.h"
#include "presentation/sound_manager.h"
#include "presentation/sprites.h"
#include "simulation/data_helper.h"
#include "simulation/game_controller.h"

namespace qm {

using namespace browser_parts;

namespace {

// Fixes both the number of text fields Build creates for the popup and, through kPopupHeight, the
// room LayoutFor reserves for it, so changing it moves the other parts of the panel too.
constexpr size_t kDescriptionLines = 6;
// Tied to the line length below: at 0.13 a character is about 0.55 * 0.13 = 0.07 units wide, so 28
// of them take about 2.0 of the 2.1 units. A larger size needs shorter lines.
constexpr float kDescriptionSize = 0.13f;
constexpr float kDescriptionLineStep = 0.19f;
// Code points per line: the popup is about 2.1 units wide and a character about 0.55 em.
constexpr size_t kDescriptionLineLength = 28;

// Localisation keys, not display text: they go through the context's Translate before they are
// shown. The views point at string literals, so they stay valid for the whole run.
struct InfluencerTerms {
  std::string_view name;
  std::string_view effect;       // the card's short line
  std::string_view description;  // the popup's text
};
InfluencerTerms TermsOf(InfluencerTypeEnum type) {
  switch (type) {
    case InfluencerTypeEnum::Credit: return {"influencers/name_credit", "influencers/loan_short", "influencers/loan"};
    case InfluencerTypeEnum::Sales: return {"influencers/name_sales", "influencers/sales_short", "influencers/sales"};
    case InfluencerTypeEnum::Brainwash:
      return {"influencers/name_brainwash", "influencers/brainwash_short", "influencers/brainwash"};
    case InfluencerTypeEnum::None: break;
  }
  // Reached for None and for values outside the enumeration. All three keys are then empty, which
  // ShowDetailPopup checks before translating the description.
  return {};
}
// The line steps plus 0.3 of margin: 0.3 + 0.19 * 6 = 1.44 units. It is sized for the full number
// of lines, so the frame keeps its height when a description is shorter.
constexpr float kPopupHeight = 0.3f + kDescriptionLineStep * static_cast<float>(kDescriptionLines);
constexpr Vec2 kPopupSize{kPanelWidth, kPopupHeight};

// The one place where the popup height enters the layout. Build, BuildItems and Display all go
// through it, so they agree on positions for the same item count.
PanelLayout LayoutFor(size_t itemCount) { return LayoutPanel(itemCount, kPopupHeight); }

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

// The managed item is told apart by its background colour and shows no price; clearing the flag
// brings the price back.
void InfluencerBrowserItemUIController::SetManaged(bool managed) {
  managed_ = managed;
  _bg->color = ItemBackgroundColor(*context_, managed);
  _priceTextField->object().SetActive(!managed);
}

// The selection object's own active flag is the only record of the selection, and IsSelected reads
// it back from there.
void InfluencerBrowserItemUIController::SetSelected(bool selected) { _selection->SetActive(selected); }
bool InfluencerBrowserItemUIController::IsSelected() const { return _selection->activeSelf(); }

void InfluencerBrowserItemUIController::DisplaySelectionVisualizer(bool selected) {
  DisplayBrowserSelectionHighlight(_selectionVisualizer, selected, *context_);
}

// Wraps the text to at most as many lines as there are fields, then writes every field, blanking
// those past the last line so that nothing of a longer previous description remains.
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

void InfluencerBrowserUIController::Awake() {
  Build();
  WantUpdate();
}

// Affordability is checked again on each update while the panel shows, because the player's money
// can change without any browse event that would call RefreshButtonView.
void InfluencerBrowserUIController::Update() {
  if (IsDisplayed()) RefreshAffordability();
}

// Creates the panel once and returns at once on later calls, so Awake, Init and ShowBrowseState
// can each call it without relying on which of them runs first. The panel starts inactive and
// stays so until Display.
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
  _buyButton =
      &button("BuyButton", InGameBrowserActionTypeEnum::BuyInfluencer, palette::kGold, SpriteLibrary::kShopBuyIcon);
  _destroyButton = &button("DestroyButton", InGameBrowserActionTypeEnum::DestroyInfluencer, palette::kCoral, {});
  // The cross is placed 0.3 units in from the button's left edge, as the x offset starts at minus
  // half the button's width.
  AddGlyphObject(_destroyButton->object(), "Icon", {-kButtonSize.x * 0.5f + 0.3f, 0.0f}, Glyph::Cross, 0.3f,
                 palette::kInk, browser_sorting::kIcon);
  _exchangeButton = &button("ExchangeButton", InGameBrowserActionTypeEnum::ExchangeInfluencer, palette::kSky,
                            SpriteLibrary::kShopExchangeIcon);

  // Three items is only a starting layout; Init calls BuildItems with the real count, which moves
  // these parts again.
  _browsedInfo = BuildInfoParts(panel, LayoutFor(3));

  SceneObject& o = BuildPopupFrame(panel, "InfluencerDetailPopup", {}, kPopupSize);
  auto& popup = o.Add<InfluencerDetailPopupUIController>(context_);
  for (size_t i = 0; i < kDescriptionLines; ++i) {
    popup._descriptionTextField.push_back(&AddText(o, "Description_" + std::to_string(i), {}, kDescriptionSize,
                                                   palette::kPaper, TextAlign::Center, false));
  }
  popup._selectionVisualizer = &AddHighlight(o, kPopupSize);
  _detailPopup = &popup;

  // Has to come last: BuildItems looks up the "Items" child and positions the buttons, the popup
  // and the info parts, all of which must exist by then.
  BuildItems(3);
}

// Brings the grid to the given number of items and lays the panel out around it. Items are kept
// when the count is unchanged; otherwise all are replaced, since each grid position depends on the
// total as well as on the index.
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

  // Runs even when the items were kept, so the first call also places the buttons, popup, info
  // parts and background that Build created without a position.
  const PanelLayout l = LayoutFor(count);
  for (BrowserActionButtonUIController* b : {_buyButton, _destroyButton, _exchangeButton}) {
    b->object().transform.localPosition = {0.0f, l.buttonY, 0.0f};
  }
  _detailPopup->object().transform.localPosition = {0.0f, l.popupY, 0.0f};
  MoveInfoParts(_browsedInfo, l);
  FitPanelBackground(panel, l);
}

// Copies the configs, so the caller's vector may go away afterwards, and treats a null pointer as
// an empty list. The state is only pointed to: it must outlive its use here, and later changes to
// it are seen directly. Call this before ShowBrowseState or the navigation methods, which
// dereference state_ without a check.
void InfluencerBrowserUIController::Init(const std::vector<InfluencerConfig>* influencerConfigs,
                                         const InfluencerBrowseState& state) {
  Build();
  _influencerConfigs = influencerConfigs != nullptr ? *influencerConfigs : std::vector<InfluencerConfig>{};
  BuildItems(_influencerConfigs.size());
  for (size_t i = 0; i < _influencerItems.size() && i < _influencerConfigs.size(); ++i) {
    _influencerItems[i]->Initialize(_influencerConfigs[i].InfluencerType, _influencerConfigs[i].BuyingCost);
  }
  state_ = &state;
}

// True when the browsing index names a config. With three configs, 0 to 2 pass while -1 and 3 do
// not. Code that indexes _influencerConfigs relies on this check first.
bool InfluencerBrowserUIController::IsBrowsing() const {
  return state_->browsingIndex >= 0 && static_cast<size_t>(state_->browsingIndex) < _influencerConfigs.size();
}

bool InfluencerBrowserUIController::IsDisplayed() const { return _panel != nullptr && _panel->activeSelf(); }

void InfluencerBrowserUIController::Display() {
  OpenPanel(object(), *_panel, *context_, LayoutFor(_influencerItems.size()));
}

void InfluencerBrowserUIController::Hide() { ClosePanel(*_panel, *context_); }

// Asks for at most one of the three buttons to be displayed. With nothing managed it is buy; with
// item 1 managed, browsing item 1 gives destroy and browsing item 2 gives exchange, priced at item
// 2's full buying cost. Buy and exchange also need a valid browsed item.
void InfluencerBrowserUIController::RefreshButtonView() {
  if (_buyButton == nullptr) return;
  const bool browsing = IsBrowsing();
  const std::string cost =
      browsing ? DataHelper::FormatMoney(_influencerConfigs[static_cast<size_t>(state_->browsingIndex)].BuyingCost)
               : std::string();
  if (!state_->IsManaging()) {
    _exchangeButton->Display(false);
    _destroyButton->Display(false);
    _buyButton->SetText(cost);
    _buyButton->Display(browsing);
  } else if (state_->browsingIndex == state_->managingIndex) {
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
  if (browsing) {
    const InfluencerTerms terms =
        TermsOf(_influencerConfigs[static_cast<size_t>(state_->browsingIndex)].InfluencerType);
    std::vector<std::string> lines = WrapWords(context_->Translate(terms.effect), kInfoLineLength, 2);
    // Pads a short text to two entries, since lines[0] and lines[1] are both read below.
    lines.resize(2);
    ShowInfo(_browsedInfo, context_->Translate(terms.name), std::move(lines[0]), std::move(lines[1]));
  } else {
    ShowInfoHint(_browsedInfo, context_->Translate("browser/choose"));
  }
  RefreshAffordability();
}

// Looks the game controller up on first need and keeps it; while none is found, the search repeats
// on each call. Without a controller or a browsed item the buttons count as affordable. Destroy is
// left out, as it costs nothing to check against.
void InfluencerBrowserUIController::RefreshAffordability() {
  if (_buyButton == nullptr) return;
  if (game_ == nullptr) game_ = FindGameController(object().scene());
  const bool affordable = game_ == nullptr || !IsBrowsing() ||
                          game_->CanBuyInfluencer(_influencerConfigs[static_cast<size_t>(state_->browsingIndex)]);
  _buyButton->SetAffordable(affordable);
  _exchangeButton->SetAffordable(affordable);
}

// Draws the difference between the earlier state and the one state_ points to, so the caller must
// change the state first and pass a copy taken before the change. Passing the live state itself
// would show no difference, and no item would be updated.
void InfluencerBrowserUIController::ShowBrowseState(const InfluencerBrowseState& before, BrowseEvent event,
                                                    BrowsePress) {
  Build();
  const InfluencerBrowseState& now = *state_;
  if (before.managingIndex != now.managingIndex) {
    // The old mark is cleared before the new one is set. Either index may name no item, for
    // example when nothing was managed before, and that side is then skipped.
    if (InfluencerBrowserItemUIController* item = ItemAt(_influencerItems, before.managingIndex))
      item->SetManaged(false);
    if (InfluencerBrowserItemUIController* item = ItemAt(_influencerItems, now.managingIndex)) item->SetManaged(true);
  }
  if (before.browsingIndex != now.browsingIndex) {
    if (InfluencerBrowserItemUIController* item = ItemAt(_influencerItems, before.browsingIndex))
      item->SetSelected(false);
    if (InfluencerBrowserItemUIController* item = ItemAt(_influencerItems, now.browsingIndex)) item->SetSelected(true);
  }
  if (before.displayingDetailPopup && !now.displayingDetailPopup) _detailPopup->Hide();
  RefreshButtonView();
  if (!before.displayingDetailPopup && now.displayingDetailPopup) ShowDetailPopup();
  if (event == BrowseEvent::ItemPressed) Play(*context_, &SoundManager::PlayCurrentShopBrowsingChanged);
  // Opening comes after the items, buttons and popup have been updated, so the panel appears with
  // its current content.
  if (event == BrowseEvent::Opened) Display();
  if (event == BrowseEvent::Closed) Hide();
}

void InfluencerBrowserUIController::ShowDetailPopup() {
  // The browsing index is used unchecked below, so nothing is shown without a valid one.
  if (!IsBrowsing()) return;
  const InfluencerTerms terms = TermsOf(_influencerConfigs[static_cast<size_t>(state_->browsingIndex)].InfluencerType);
  _detailPopup->RefreshView(terms.description.empty() ? std::string() : context_->Translate(terms.description));
  _detailPopup->Display();
  Play(*context_, &SoundManager::PlayShowShopDetailSound);
}

void InfluencerBrowserUIController::NotifyButtonActionRefused() {
  ReactNegativelyIfDisplayed({_buyButton, _destroyButton, _exchangeButton});
}

// ---- Navigation ----------------------------------------------------------------------------------

IInGameBrowserElementSelectable* InfluencerBrowserUIController::FirstSelectable() {
  if (state_->IsManaging()) return _destroyButton;
  if (_influencerItems.empty()) return nullptr;
  return _influencerItems[std::min<size_t>(1, _influencerItems.size() - 1)];
}

IInGameBrowserElementSelectable* InfluencerBrowserUIController::FindBrowserSelectable(
    IInGameBrowserElementSelectable* current, MoveDirection moveDir) {
  // The null test matters: the button pointers are null until Build has run, and a null current
  // would otherwise match them.
  const bool onButton =
      current != nullptr && (current == _buyButton || current == _destroyButton || current == _exchangeButton);
  const bool onPopup = current != nullptr && current == _detailPopup;
  return FindSelectableInBrowser(*this, _influencerItems, current, moveDir, onButton, onPopup);
}

IInGameBrowserElementSelectable* InfluencerBrowserUIController::BrowsedItemSelectable() {
  return ItemAt(_influencerItems, state_->browsingIndex);
}

// Needs both the state's flag and the popup's own shown status, so navigation gets nothing if the
// two disagree.
IInGameBrowserElementSelectable* InfluencerBrowserUIController::PopupSelectable() {
  return state_->displayingDetailPopup && _detailPopup->IsShown() ? _detailPopup : nullptr;
}

// RefreshButtonView displays no more than one of these at a time, so the order of the list does
// not decide between competing buttons.
IInGameBrowserElementSelectable* InfluencerBrowserUIController::ActionButtonSelectable() {
  return FirstDisplayed({_buyButton, _exchangeButton, _destroyButton});
}

// The browser's constructor takes the context by value and holds it in a shared pointer that its
// items, buttons and popup also receive, so later changes to the caller's context object do not
// reach them.
InfluencerBrowserUIController& AddInfluencerBrowser(SceneObject& influencerObject, const BrowserContext& context) {
  return influencerObject.Add<InfluencerBrowserUIController>(context);
}

}  // namespace qm
