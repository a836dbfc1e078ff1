// The saved days of the back panel: the day cards, the figures of the selected day with its
// gauge and controller highlight, and the snapping list that holds them.
//
// Contents:
//   Day card
//   Gauge
//   Figures of the selected day
//   Selection visualizer
//   Saved-day list

#include "ui/ingame/saved_days.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "config/catalogue.h"
#include "engine/runtime/engine.h"
#include "engine/runtime/log.h"
#include "input/input_controls_helper.h"
#include "presentation/sprites.h"
#include "services/registries.h"
#include "simulation/data_helper.h"
#include "ui/ingame/ingame_panels.h"
#include "ui/ingame/navigation.h"

namespace qm {
namespace {

using namespace panel_build;

constexpr Vec2 kCentre{0.5f, 0.5f};
constexpr Vec2 kTopLeft{0.0f, 0.0f};
constexpr Color kWhite{1.0f, 1.0f, 1.0f, 1.0f};
constexpr Color kCardFill = palette::kNight;
constexpr float kCardRadius = 24.0f;

// The milestone of the session's selected entry and map, or nullptr.
const MapConfigSO* SelectedMilestone(const IUserData* userData, const MapEntryConfigLibrarySO* catalogue) {
  // A caller that passes no catalogue gets the global library. The result is still nullptr without
  // user data or when the session has no entry or map selected, and callers must handle that.
  if (catalogue == nullptr) catalogue = ConfigAssetsManager::MapEntryConfigLibrary;
  if (userData == nullptr || catalogue == nullptr) return nullptr;
  const std::string* entryID = userData->GameSession_SelectedMapEntryID();
  const MapID* mapID = userData->GameSession_SelectedMapID();
  if (entryID == nullptr || mapID == nullptr) return nullptr;
  return catalogue->GetMapConfigFromEntryAndMapIDs(*entryID, *mapID, true);
}

// Clamps without minding an empty range (hi < lo gives lo).
int32_t ClampIndex(int32_t value, int32_t lo, int32_t hi) { return std::max(lo, std::min(value, hi)); }

// A caption over a figure of the figures panel.
UILabel& Caption(SceneObject& parent, std::string name, Vec2 position, float width, const std::string& text) {
  UILabel& caption = Label(parent, std::move(name), kTopLeft, {0.0f, 0.5f}, position, {width, 28.0f}, 22.0f,
                           palette::kMist, TextAlign::Left);
  caption.text = text;
  return caption;
}

// A round arrow beside the list, for the pointer only: the keyboard and the controller move
// through the figures panel.
UIButton& ArrowButton(SceneObject& parent, std::string name, Vec2 position, const char* arrow) {
  constexpr Vec2 kSize{76.0f, 76.0f};
  // A corner radius of half the side, 38 of 76, turns the square into a circle.
  UIImage& image = Image(parent, std::move(name), {0.5f, 0.5f}, kCentre, position, kSize, kCardFill, kSize.y * 0.5f);
  image.raycastTarget = true;
  UILabel& label = Label(image.object(), "Text", kCentre, kCentre, {0.0f, -2.0f}, kSize, 40.0f, palette::kPaper,
                         TextAlign::Center, true);
  label.text = arrow;
  auto& button = image.object().Add<ExtendedButton>();
  button.transition = Selectable::Transition::Scale;
  button.targetGraphic = &image;
  button.navigation.mode = Navigation::Mode::None;
  return button;
}

}  // namespace

// ---- Day card ----------------------------------------------------------------------------------

SavedDayItemUIController& SavedDayItemUIController::Create(SceneObject& parent, const PanelContext& context) {
  UIImage& background = Image(parent, "SavedDayItem", kTopLeft, kCentre, {}, SIZE, kCardFill, kCardRadius);
  // The two number labels stay empty here; Setup must follow before the card shows a day.
  background.raycastTarget = true;  // the pointer drags the list from any card
  SceneObject& card = background.object();
  auto& item = card.Add<SavedDayItemUIController>();
  UILabel& caption = Label(card, "DayCaption", {0.5f, 0.0f}, kCentre, {0.0f, 34.0f}, {SIZE.x, 30.0f}, 22.0f,
                           palette::kMist, TextAlign::Center);
  caption.text = context.Translate("ingame/day");
  item._dayNumberTextField = &Label(card, "DayNumber", {0.5f, 0.0f}, kCentre, {0.0f, 94.0f}, {SIZE.x, 72.0f}, 64.0f,
                                    palette::kPaper, TextAlign::Center, true);
  // The slash ends 4 units left of the card's middle and the total starts 2 units right of it, so
  // both stay in place whatever the number of digits.
  UILabel& slash = Label(card, "DaySeparator", {0.5f, 0.0f}, {1.0f, 0.5f}, {-4.0f, 150.0f}, {40.0f, 34.0f}, 26.0f,
                         palette::kSlate, TextAlign::Right);
  slash.text = "/";
  item._totalDaysTextField = &Label(card, "TotalDays", {0.5f, 0.0f}, {0.0f, 0.5f}, {2.0f, 150.0f}, {60.0f, 34.0f},
                                    26.0f, palette::kMist, TextAlign::Left);
  return item;
}

// The day number is printed as given, so callers pass it counted from 1.
void SavedDayItemUIController::Setup(int32_t dayNumber, int32_t totalDays) {
  _dayNumberTextField->text = std::to_string(dayNumber);
  _totalDaysTextField->text = std::to_string(totalDays);
}

// ---- Gauge -------------------------------------------------------------------------------------

float SavedDayGaugeGraphic::Percent() const { return params.Get(kPercentParam, 0.0f); }

// The value is a share of 1, not of 100: 0.25 fills a quarter. It is stored without clamping, and
// Draw limits it to the range 0 to 1.
void SavedDayGaugeGraphic::SetPercent(float percent) { params.floats[std::string(kPercentParam)] = percent; }

void SavedDayGaugeGraphic::Draw(DrawList& list, const RenderContext&) {
  const Rect r = LocalRect();
  if (r.w <= 0.0f || r.h <= 0.0f || ClippedAway()) return;
  const float radius = r.h * 0.5f;
  // The graphic's own alpha is on the list already (RenderSystem); the track keeps its own.
  const Color track = TintedColor(background);
  list.FillRoundedRect(r, radius, track);
  const float fill = Clamp01(Percent());
  // Written as a negation so that a NaN reaching this point also leaves just the track.
  if (!(fill > 0.0f)) return;
  // On the 104 by 12 gauge of the figures panel, a share of 0.01 would be 1.04 wide and is drawn
  // 12 wide. From about 0.12 on the width follows the share, so 0.5 gives 52.
  const Rect filled{r.x, r.y, std::max(r.w * fill, r.h), r.h};  // never narrower than its round ends
  list.FillRoundedRect(filled, radius, TintedColor({color.r, color.g, color.b, 1.0f}));
}

// ---- Figures of the selected day -----------------------------------------------------------------

SelectedSavedDayPanelUIController& SelectedSavedDayPanelUIController::Create(SceneObject& parent,
                                                                             const PanelContext& context,
                                                                             const IUserData* userData,
                                                                             const MapEntryConfigLibrarySO* catalogue) {
  UIImage& background = Image(parent, "SelectedSavedDayPanel", {0.5f, 0.0f}, {0.5f, 0.0f}, {}, SIZE, kCardFill, 28.0f);
  background.raycastTarget = true;
  SceneObject& root = background.object();
  auto& panel = root.Add<SelectedSavedDayPanelUIController>();
  panel._userData = userData;
  panel._catalogue = catalogue;

  // Day, money in hand, total money and the share of the goal, in four columns.
  Caption(root, "DayCaption", {36.0f, 38.0f}, 160.0f, context.Translate("ingame/day"));
  // The number is right-aligned to x = 118, the slash starts at 124 and the total at 142. A longer
  // day number grows to the left and does not push into the slash.
  panel._dayNumberText = &Label(root, "DayNumber", kTopLeft, {1.0f, 0.5f}, {118.0f, 92.0f}, {90.0f, 64.0f}, 56.0f,
                                kWhite, TextAlign::Right, true);
  UILabel& slash = Label(root, "DaySeparator", kTopLeft, {0.0f, 0.5f}, {124.0f, 98.0f}, {20.0f, 40.0f}, 30.0f,
                         palette::kSlate, TextAlign::Left);
  slash.text = "/";
  panel._totalDaysText = &Label(root, "TotalDays", kTopLeft, {0.0f, 0.5f}, {142.0f, 98.0f}, {60.0f, 40.0f}, 30.0f,
                                palette::kMist, TextAlign::Left);

  Caption(root, "MoneyCaption", {226.0f, 38.0f}, 200.0f, context.Translate("ingame/saved_day_money"));
  panel._currentMoneyText = &Label(root, "CurrentMoney", kTopLeft, {0.0f, 0.5f}, {226.0f, 94.0f}, {200.0f, 52.0f},
                                   40.0f, palette::kGold, TextAlign::Left, true);
  Caption(root, "TotalMoneyCaption", {436.0f, 38.0f}, 180.0f, context.Translate("ingame/saved_day_total_money"));
  panel._currentTotalMoneyText = &Label(root, "CurrentTotalMoney", kTopLeft, {0.0f, 0.5f}, {436.0f, 94.0f},
                                        {180.0f, 52.0f}, 34.0f, palette::kPaper, TextAlign::Left, true);

  // The caption, percentage and gauge share one parent, so that SetupMapConfigInfo can hide them
  // together when the map has no money goal.
  SceneObject& percent = Place(root, "CompletionPercentPanel", kTopLeft, kTopLeft, {624.0f, 0.0f}, {120.0f, SIZE.y});
  panel._completionPercentPanel = &percent;
  Caption(percent, "GoalCaption", {0.0f, 38.0f}, 120.0f, context.Translate("ingame/saved_day_goal"));
  panel._percentTextField = &Label(percent, "Percent", kTopLeft, {1.0f, 0.5f}, {76.0f, 90.0f}, {76.0f, 52.0f}, 40.0f,
                                   palette::kTeal, TextAlign::Right, true);
  UILabel& sign = Label(percent, "PercentCharacter", kTopLeft, {0.0f, 0.5f}, {80.0f, 94.0f}, {36.0f, 40.0f}, 28.0f,
                        palette::kTeal, TextAlign::Left, true);
  sign.text = "%";
  SceneObject& gauge = Place(percent, "Gauge", kTopLeft, {0.0f, 0.5f}, {0.0f, 126.0f}, {104.0f, 12.0f});
  panel._gaugeImage = &gauge.Add<SavedDayGaugeGraphic>();
  panel._gaugeImage->color = palette::kTeal;
  panel._gaugeImage->raycastTarget = false;

  // What the keyboard and the controller select: the whole panel, highlighted around it.
  SceneObject& selectable = Stretch(root, "SelectedSavedDay");
  // The visualizer sits below the root, which already holds the panel controller, so its Awake can
  // find that controller by walking up the parents.
  selectable.Add<SelectedSavedDaySelectionVisualizer>()._visualizerTemplate = BuildFocusHighlight;
  panel._selectable = &selectable.Add<Selectable>();
  // The visualizer draws the highlight, so the selectable adds no transition of its own.
  panel._selectable->transition = Selectable::Transition::None;
  panel._selectable->targetGraphicTakesPointer = false;

  // This order matters: UpdateValues reads the starting money and the goal that SetupMapConfigInfo
  // stores, and both write to the labels built above. Index 0 shows the start of day 1.
  panel.SetupMapConfigInfo();
  panel.UpdateValues(0);
  return panel;
}

void SelectedSavedDayPanelUIController::SetupMapConfigInfo() {
  const MapConfigSO* config = SelectedMilestone(_userData, _catalogue);
  if (config == nullptr) {
    DebugHelper::LogWarning("(SelectedSavedDayPanelUIController) MapConfig IS NULL");
    // Without a milestone the panel falls back to no starting money, no goal and zero days, so
    // UpdateValues can still run.
    _startingMoney = 0;
    _totalMoneyGoal = -1;
    _completionPercentPanel->SetActive(false);
    _totalDaysText->text = "0";
    return;
  }
  _startingMoney = config->StartingMoney;
  // A goal of -1 stands for none. The code tests for a goal above 0, so a goal of 0 also hides the
  // percentage and cannot become the divisor in UpdateValues.
  _totalMoneyGoal = config->HasMoneyGoal() ? config->TotalMoneyGoal() : -1;
  _completionPercentPanel->SetActive(_totalMoneyGoal > 0);
  _totalDaysText->text = std::to_string(config->TotalDaysGoal());
}

// Card 0 is the start of day 1 and has no stored snapshot, so it shows the starting money. Card n
// shows snapshot n - 1: card 3 reads snapshot 2 and prints that day's DayIndex plus 1.
void SelectedSavedDayPanelUIController::UpdateValues(int32_t savedDayIndex) {
  if (savedDayIndex <= 0) {
    _dayNumberText->text = "1";
    _currentMoneyText->text = DataHelper::FormatMoney(_startingMoney);
    _currentTotalMoneyText->text = "0";
    // The percentage and gauge are hidden without a goal, so they are left alone.
    if (_totalMoneyGoal > 0) {
      _percentTextField->text = "0";
      _gaugeImage->SetPercent(0.0f);
    }
    return;
  }
  const MapDay day = _userData != nullptr ? _userData->GetLastPlayedMapDayAtIndex(savedDayIndex - 1) : nullptr;
  // With no snapshot to read, the method leaves the figures as they were.
  if (day == nullptr) {
    DebugHelper::LogWarning("(SelectedSavedDayPanelUIController) No stored day at index " +
                            std::to_string(savedDayIndex - 1));
    return;
  }
  _dayNumberText->text = std::to_string(day->DayIndex + 1);
  _currentMoneyText->text = DataHelper::FormatMoney(day->CurrentMoney);
  _currentTotalMoneyText->text = DataHelper::FormatMoney(day->CurrentTotalMoney);
  if (_totalMoneyGoal > 0) {
    // The share in 32-bit floats, as the gauge's parameter takes it; past the goal the gauge is
    // full and the percentage goes on above 100.
    const float fraction = static_cast<float>(day->CurrentTotalMoney) / static_cast<float>(_totalMoneyGoal);
    _gaugeImage->SetPercent(fraction);
    // Rounded down: 500 of 2000 shows 25, 3000 of 2000 shows 150, and 1999 of 2000 shows 99 and
    // not 100.
    _percentTextField->text = std::to_string(static_cast<int32_t>(std::floor(fraction * 100.0f)));
  }
}

// The argument is the distance from the nearest card, measured in cards, so it runs from 0 on a
// card to 0.5 halfway between two.
void SelectedSavedDayPanelUIController::UpdateOpacity(float approximation) {
  float alpha = 1.0f;
  if (approximation > OPAQUE_APPROXIMATION) {
    // A straight line from 1 at OPAQUE_APPROXIMATION to 0 at FADED_APPROXIMATION. If the limits
    // were 0.1 and 0.5, a distance of 0.3 would give (-0.2) / (-0.4) = 0.5.
    alpha = Clamp01((approximation - FADED_APPROXIMATION) / (OPAQUE_APPROXIMATION - FADED_APPROXIMATION));
  }
  // These labels change with the card. The total of days stays the same along the list and keeps
  // its full opacity.
  for (UILabel* label : {_dayNumberText, _currentMoneyText, _currentTotalMoneyText}) label->color.a = alpha;
}

// ---- Selection visualizer ------------------------------------------------------------------------

namespace {
// The highlight is for input that moves a selection; with other controller types OnSelect shows
// none.
bool HighlightsShow() {
  const ControllerType type = InputControlsHelper::GetControllerType();
  return type == ControllerType::Joystick || type == ControllerType::Keyboard;
}
}  // namespace

void SelectedSavedDaySelectionVisualizer::Awake() {
  // Stops at the nearest ancestor that has the controller. If none has it the pointer stays null,
  // which OnMove checks for.
  for (SceneObject* o = object().parent(); o != nullptr && _selectedSavedDayController == nullptr; o = o->parent()) {
    _selectedSavedDayController = o->Get<SelectedSavedDayPanelUIController>();
  }
}

void SelectedSavedDaySelectionVisualizer::OnSelect(BaseEventData&) {
  DebugHelper::Log("ON SELECT " + object().name());
  if (!HighlightsShow()) return;
  // The highlight goes on the parent, so it surrounds the whole figures panel and not just this
  // child.
  ShowPanelHighlight(object().parent(), _visualizer, _visualizerTemplate);
}

void SelectedSavedDaySelectionVisualizer::OnDeselect(BaseEventData&) {
  DebugHelper::Log("ON DEEEEESELECT " + object().name());
  // Tested for null because OnSelect can return without having shown a highlight.
  if (_visualizer != nullptr) _visualizer->SetActive(false);
}

void SelectedSavedDaySelectionVisualizer::OnMove(AxisEventData& eventData) {
  DebugHelper::Log("MOVE");
  // The days lie in a row, so up and down mean nothing here. Left and right are passed on through
  // the panel controller's event, and this class does not scroll the list itself.
  if (eventData.moveDir != MoveDirection::Left && eventData.moveDir != MoveDirection::Right) return;
  if (_selectedSavedDayController != nullptr) {
    _selectedSavedDayController->OnMoveHandlingEvent.Raise(_selectedSavedDayController, eventData);
  }
}

// Disabling hides the highlight too, so it does not depend on a deselect event coming first.
void SelectedSavedDaySelectionVisualizer::OnDisable() {
  if (_visualizer != nullptr) _visualizer->SetActive(false);
}

// ---- Saved-day list ----------------------------------------------------------------------------

Tweens& SavedDayListPanelUIController::tweens() const { return object().scene().engine().tweens; }

SavedDayListPanelUIController& SavedDayListPanelUIController::Create(SceneObject& parent, const PanelContext& context,
                                                                     const IUserData* userData,
                                                                     const MapEntryConfigLibrarySO* catalogue) {
  constexpr float kFiguresGap = 24.0f;
  // The extra 200 leaves 100 on each side for the arrows. Their centres lie 56 outside the
  // viewport and their half width is 38, so they reach 94.
  const Vec2 size{VIEWPORT_SIZE.x + 200.0f, SelectedSavedDayPanelUIController::SIZE.y + kFiguresGap + VIEWPORT_SIZE.y};
  SceneObject& root = Place(parent, "SavedDayListPanel", kCentre, kCentre, {}, size);
  auto& list = root.Add<SavedDayListPanelUIController>();
  // Kept for later, because SetupSavedGameSlots builds new cards after Create has returned.
  list._context = context;
  list._userData = userData;
  list._catalogue = catalogue;
  list._selectedSavedDayPanelUIController =
      &SelectedSavedDayPanelUIController::Create(root, context, userData, catalogue);

  // The scroll view: a clipping viewport over a row of cards between two spacers.
  const float listY = SelectedSavedDayPanelUIController::SIZE.y + kFiguresGap;
  UIImage& viewportImage = Image(root, "SavedDayList", {0.5f, 0.0f}, {0.5f, 0.0f}, {0.0f, listY}, VIEWPORT_SIZE,
                                 {0.0f, 0.0f, 0.0f, 0.25f}, kCardRadius);
  viewportImage.raycastTarget = true;  // the pointer drags the list between the cards too
  SceneObject& viewport = viewportImage.object();
  SceneObject& content = Place(viewport, "Content", kTopLeft, kTopLeft, {}, {0.0f, VIEWPORT_SIZE.y});
  auto& layout = content.Add<HorizontalLayoutGroup>();
  layout.fitToContent = true;
  layout.spacing = CARD_SPACING;
  layout.childAlignment = ChildAlignment::MiddleLeft;
  list._layoutGroup = &layout;
  // Each spacer takes the room left of the first card (and right of the last one) in the
  // middle of the viewport.
  const float spacer = VIEWPORT_SIZE.x * 0.5f - SavedDayItemUIController::SIZE.x * 0.5f - CARD_SPACING;
  // The order of the children is a rule the rest of the class relies on: leading spacer, day-1
  // card, the stored days, trailing spacer.
  Place(content, "LeadingSpacer", kTopLeft, kTopLeft, {}, {spacer, VIEWPORT_SIZE.y});
  SavedDayItemUIController::Create(content, context);
  Place(content, "TrailingSpacer", kTopLeft, kTopLeft, {}, {spacer, VIEWPORT_SIZE.y});

  auto& scroll = viewport.Add<ScrollView>();
  scroll.content = content.Get<RectTransform>();
  scroll.horizontal = true;
  scroll.vertical = false;
  scroll.inertia = true;
  scroll.scrollSensitivity = 60.0f;
  list._scrollRect = &scroll;
  // The callback can fire while the list is still being built; OnScrollValueChanged ignores it
  // until _initialized is set.
  list._valueChanged = scroll.onValueChanged.Subscribe([l = &list](Vec2 value) { l->OnScrollValueChanged(value); });

  // The frame of the middle, where the selected card stands; it stays while the cards move.
  const Vec2 frameSize{SavedDayItemUIController::SIZE.x + 16.0f, SavedDayItemUIController::SIZE.y + 16.0f};
  UIImage& frame = Image(viewport, "SelectedFrame", kCentre, kCentre, {}, frameSize, kWhite, kCardRadius + 8.0f);
  frame.fillCenter = false;
  frame.outlineColor = palette::kGold;
  frame.outlineWidth = 5.0f;
  frame.sortingOffset = 4;
  frame.object().Get<RectTransform>()->ignoreLayout = true;

  const float arrowX = VIEWPORT_SIZE.x * 0.5f + 56.0f;
  // The buttons are placed from the root's centre while listY counts from its top, so half the
  // root's height is taken off. Since that height is listY plus the viewport's, the result is half
  // of listY.
  const float arrowY = listY + VIEWPORT_SIZE.y * 0.5f - size.y * 0.5f;
  list._previousButton = &ArrowButton(root, "Previous", {-arrowX, arrowY}, "<");
  list._nextButton = &ArrowButton(root, "Next", {arrowX, arrowY}, ">");
  list._previousClick = list._previousButton->onClick.Subscribe([l = &list] { l->OnMoveToPreviousButtonClick(); });
  list._nextClick = list._nextButton->onClick.Subscribe([l = &list] { l->OnMoveToNextButtonClick(); });
  // These three depend on each other in this order: SetupMapConfigInfo needs the elements to reach
  // the first card, and SetupSavedGameSlots prints the day goal that SetupMapConfigInfo stores.
  list.ReadElements();
  list.SetupMapConfigInfo();
  list.SetupSavedGameSlots();
  scroll.SetHorizontalNormalizedPosition(START_POSITION);
  list.WantUpdate();
  return list;
}

void SavedDayListPanelUIController::OnEnable() {
  // Enabling rebuilds the cards from the session's current days. Before Create has set the layout
  // group there is no row to fill.
  if (_layoutGroup != nullptr) SetupSavedGameSlots();
}

void SavedDayListPanelUIController::SetupMapConfigInfo() {
  const MapConfigSO* config = SelectedMilestone(_userData, _catalogue);
  if (config == nullptr) DebugHelper::LogWarning("(SavedDayListPanelUIController) MapConfig IS NULL");
  _totalDaysGoal = config != nullptr ? config->TotalDaysGoal() : 0;
  // Just the day-1 card is written here, as it outlives the rebuilds. The others take
  // _totalDaysGoal when SetupSavedGameSlots creates them.
  if (SavedDayItemUIController* first = Card(0)) first->Setup(1, _totalDaysGoal);
}

void SavedDayListPanelUIController::RefreshMapConfig() {
  SetupMapConfigInfo();
  _selectedSavedDayPanelUIController->RefreshMapConfig();
}

// Stores the row's elements in child order, spacers included, so card i is element i + 1 and the
// last card's index is the element count less 3. The pointers go stale when children are
// destroyed, so this must run again after each rebuild.
void SavedDayListPanelUIController::ReadElements() {
  _savedDayItems.clear();
  for (SceneObject* child : _layoutGroup->object().children()) {
    if (auto* rect = child->Get<RectTransform>(); rect != nullptr && !rect->ignoreLayout)
      _savedDayItems.push_back(rect);
  }
}

void SavedDayListPanelUIController::SetupSavedGameSlots() {
  SceneObject& content = _layoutGroup->object();
  // The previous day cards: every element after the day-1 card but the trailing spacer.
  const std::vector<SceneObject*> children = content.children();
  if (children.size() < 3) return;
  SceneObject* trailingSpacer = children.back();
  // Starts after the leading spacer and the day-1 card and stops before the trailing spacer. With
  // five children, those at 2 and 3 are destroyed; with three, none.
  for (size_t i = 2; i + 1 < children.size(); ++i) children[i]->Destroy();

  // Without user data the index is -1 and the loop does not run, which is why _userData needs no
  // test inside it. An index of 2 gives three cards after the day-1 card.
  const int32_t lastDayIndex = _userData != nullptr ? _userData->GameSession_LastPlayedMapLastDayIndex() : -1;
  for (int32_t i = 0; i <= lastDayIndex; ++i) {
    SavedDayItemUIController& card = SavedDayItemUIController::Create(content, _context);
    // A snapshot missing from the session still gets its card, so that the cards keep their
    // indices (the number of days to keep).
    const MapDay day = _userData->GetLastPlayedMapDayAtIndex(i);
    // The fallback counts on from the day-1 card: snapshot 0 becomes day 2, snapshot 1 day 3.
    card.Setup(day != nullptr ? day->DayIndex + 1 : i + 2, _totalDaysGoal);
    card.object().transform.localScale = {1.0f, 1.0f, 1.0f};
  }
  // Back to the end of the row.
  trailingSpacer->SetParent(content.parent());
  trailingSpacer->SetParent(&content);
  ReadElements();
  _initialized = true;
  // The row is laid out at once, so that the scroll position read below belongs to its new width.
  _layoutGroup->Layout();

  // The figures follow the new cards, even where the position did not move.
  _approximatedCorrespondingIndex = -1;
  OnScrollValueChanged(_scrollRect->normalizedPosition());
}

SavedDayItemUIController* SavedDayListPanelUIController::Card(int32_t index) const {
  if (index < 0 || index >= CardCount()) return nullptr;
  // The offset of 1 steps over the leading spacer.
  return _savedDayItems[static_cast<size_t>(index + 1)]->object().Get<SavedDayItemUIController>();
}

// Gives the normalised scroll position that centres a card. With 4 cards there are 6 elements and
// the last index is 3, so card 1 lies at 1/3 and card 3 at 1. Fewer than 4 elements means at most
// one card, and 0 avoids dividing by zero.
float SavedDayListPanelUIController::CardPosition(int32_t index) const {
  const int32_t n = ElementCount();
  return n < 4 ? 0.0f : static_cast<float>(index) / static_cast<float>(n - 3);
}

void SavedDayListPanelUIController::ForceScrollToSelectedIndex(int32_t index) {
  // The target counts as selected from the start of the scroll, so a second press of an arrow
  // during the movement goes on from there. The index is not checked here; callers must pass a
  // valid one.
  _currentSelectedIndex = index;
  const float to = CardPosition(index);
  Tweens& t = tweens();
  // A scroll still under way would write the same position as the new one, so it is ended first.
  t.KillTarget(_scrollRect);
  t.Start(_scrollRect, SCROLL_DURATION,
          [view = _scrollRect, to, from = 0.0f, started = false](float eased) mutable {
            // The start is read on the first step and not when the tween is made, so the movement
            // begins where the list is by then.
            if (!std::exchange(started, true)) from = view->horizontalNormalizedPosition();
            view->SetHorizontalNormalizedPosition(Lerp(from, to, eased));
          })
      .SetEase(Ease::OutBack)
      .SetRealTime();
}

void SavedDayListPanelUIController::ForceScrollToNearestIndex() {
  const int32_t last = std::max(0, ElementCount() - 3);
  const float position = _scrollRect->horizontalNormalizedPosition() * static_cast<float>(last);
  // The clamp covers a list pulled past its ends. With a last index of 3, position 0.4 gives 1.2
  // and snaps to card 1; 0.5 gives 1.5, which rounds up to card 2.
  ForceScrollToSelectedIndex(static_cast<int32_t>(std::lround(std::clamp(position, 0.0f, static_cast<float>(last)))));
}

void SavedDayListPanelUIController::ForceScrollToPenultimate() {
  const int32_t n = ElementCount();
  // The last card is n - 3, so the one before it is n - 4: three cards make 5 elements and give
  // index 1. One or two cards give 0.
  ForceScrollToSelectedIndex(n < 5 ? 0 : n - 4);
}

void SavedDayListPanelUIController::OnScrollValueChanged(Vec2 value) {
  if (!_initialized) return;
  const float last = static_cast<float>(std::max(0, ElementCount() - 3));
  // A scroll that overshoots, as the OutBack ease does, can report values outside 0 to 1; the
  // clamp keeps the index on an existing card.
  const float approximation = std::clamp(value.x * last, 0.0f, last);
  const int32_t nearest = static_cast<int32_t>(std::lround(approximation));
  // The texts are rewritten when another card becomes the nearest, while the opacity follows the
  // scroll continuously. The selected index is not touched here.
  if (nearest != _approximatedCorrespondingIndex) {
    _approximatedCorrespondingIndex = nearest;
    _selectedSavedDayPanelUIController->UpdateValues(nearest);
  }
  // New figures come in faded and show fully as the list nears their card.
  _selectedSavedDayPanelUIController->UpdateOpacity(std::fabs(static_cast<float>(nearest) - approximation));
}

int32_t SavedDayListPanelUIController::GetRestartableDayIndex() const {
  // While the list is dragged or moves fast the chosen day is not settled, and -1 says so.
  // Otherwise 0 stands for day 1 and n for the card of snapshot n - 1.
  if (_scrollRect->dragging() || std::fabs(_scrollRect->velocity().x) > SNAP_VELOCITY) return -1;
  return _currentSelectedIndex;
}

void SavedDayListPanelUIController::OnMoveToPreviousButtonClick() {
  if (!_initialized) return;
  // On the first card this clamps to 0, so the list just centres that card again.
  ForceScrollToSelectedIndex(ClampIndex(_currentSelectedIndex - 1, 0, ElementCount() - 1));
}

void SavedDayListPanelUIController::OnMoveToNextButtonClick() {
  if (!_initialized) return;
  // The upper bound is the last card: with 6 elements, a step on from card 3 stays at 3. With no
  // stored days it stays at 0.
  ForceScrollToSelectedIndex(ClampIndex(_currentSelectedIndex + 1, 0, ElementCount() - 3));
}

void SavedDayListPanelUIController::Update() {
  const float realTime = static_cast<float>(engine().time.unscaledTime);
  // The wheel as the platform reports it this frame (the event system's pointer).
  const EventSystem* events = EventSystem::current();
  // Without an event system or a pointer the wheel counts as still.
  const float wheel = events != nullptr && events->pointer != nullptr ? std::fabs(events->pointer->wheel) : 0.0f;
  const float speed = std::fabs(_scrollRect->velocity().x);

  if (_scrollRect->dragging()) {
    tweens().KillTarget(_scrollRect);  // the player takes the list from a move under way
  }
  // The speed must have dropped since the last frame as well as be low. A list at rest has equal
  // speeds of 0 and is not snapped again each frame, and one just starting to move is left alone.
  if (!_scrollRect->dragging() && speed < std::fabs(_previousVelocity) && speed < SNAP_VELOCITY) {
    // A released list slowing down settles on the nearest card.
    _scrollRect->StopMovement();
    ForceScrollToNearestIndex();
  } else {
    // Catches the frame in which the wheel comes to rest. A later stop sets the time again, which
    // restarts the wait.
    if (_previousMouseScrollMagnitude > MOUSE_SCROLL_STILL && wheel <= MOUSE_SCROLL_STILL) {
      _lastMouseScrollEndedAtTimeStamp = realTime;
    }
    // A time of 0 means that no snap is waiting. It is set back to 0 after the snap, so one turn
    // of the wheel snaps once.
    if (_lastMouseScrollEndedAtTimeStamp > 0.0f &&
        realTime - _lastMouseScrollEndedAtTimeStamp >= MOUSE_SCROLL_SNAP_DELAY) {
      ForceScrollToNearestIndex();
      _lastMouseScrollEndedAtTimeStamp = 0.0f;
    }
  }
  _previousMouseScrollMagnitude = wheel;
  // Read again instead of reusing speed, because StopMovement may have changed it; the next frame
  // then compares with the velocity after the snap.
  _previousVelocity = _scrollRect->velocity().x;
}

}  // namespace qm
