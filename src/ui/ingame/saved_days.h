#pragma once

// The saved days of the back panel: a horizontal, snapping list of day cards from which the
// player restarts the milestone at the start of a day already played, and the figures of the
// card nearest the centre above it.
//
// The first card is day 1 (a fresh start); each day snapshot of the session adds the card of the
// day that follows it, so a session with snapshots after days 1 and 2 shows the cards 1, 2, 3.
// The index of the card in the middle is the number of stored days to keep, which the back panel
// hands to the restart. The list is dragged with the pointer (it glides on and snaps to the
// nearest card when it slows down), scrolled with the mouse wheel (it snaps a moment after the
// wheel stops), or moved one card at a time by its arrows and by the controller's left and
// right on the figures panel. Its moves run on real time, as the game is paused behind it.
//
// Like the other panels (summary_panels.h), each part is a component built by a static Create
// under the object it is given; the list reads the session's days through IUserData and the
// milestone through the map catalogue.

#include <cstdint>
#include <functional>
#include <vector>

#include "config/configs.h"
#include "engine/runtime/event.h"
#include "engine/runtime/scene.h"
#include "engine/ui/ui.h"
#include "simulation/interfaces.h"
#include "ui/ingame/summary_panels.h"

namespace qm {

class MapEntryConfigLibrarySO;

// ---- Day card ----------------------------------------------------------------------------------

// One card of the list: the day it restarts at, over the milestone's number of days.
class SavedDayItemUIController : public Component {
 public:
  static constexpr Vec2 SIZE{150.0f, 184.0f};

  // Builds a card ("SavedDayItem") as the last child of `parent`.
  static SavedDayItemUIController& Create(SceneObject& parent, const PanelContext& context);

  // Writes both numbers as plain integers.
  void Setup(int32_t dayNumber, int32_t totalDays);

  UILabel& DayNumberText() const { return *_dayNumberTextField; }
  UILabel& TotalDaysText() const { return *_totalDaysTextField; }

 private:
  UILabel* _dayNumberTextField = nullptr;
  UILabel* _totalDaysTextField = nullptr;
};

// ---- Figures of the selected day -----------------------------------------------------------------

// A flat bar gauge whose fill is the drawable parameter "_Percent": stored as given, drawn
// between empty (0 or less) and full (1 or more).
class SavedDayGaugeGraphic : public UIGraphic {
 public:
  DrawableParams params;
  Color background{1.0f, 1.0f, 1.0f, 0.15f};
  float Percent() const;
  void SetPercent(float percent);
  void Draw(DrawList& list, const RenderContext& context) override;
};

// The figures of the card nearest the list's centre: its day, the money in hand and the total
// money at the start of that day, and the share of the money goal (hidden on a milestone
// without one). It also takes the interface's selection for the keyboard and the controller:
// their left and right moves come out of OnMoveHandlingEvent, which the back panel turns into
// the previous and next day.
class SelectedSavedDayPanelUIController : public Component {
 public:
  static constexpr Vec2 SIZE{760.0f, 150.0f};
  // At or below this distance (in cards) from the nearest card the figures are fully shown;
  // they have faded out at FADED_APPROXIMATION, halfway between two cards.
  static constexpr float OPAQUE_APPROXIMATION = 0.32f;
  static constexpr float FADED_APPROXIMATION = 0.5f;

  // Builds the panel ("SelectedSavedDayPanel") under `parent`; a null catalogue is the process's
  // (ConfigAssetsManager::MapEntryConfigLibrary).
  static SelectedSavedDayPanelUIController& Create(SceneObject& parent, const PanelContext& context,
                                                   const IUserData* userData,
                                                   const MapEntryConfigLibrarySO* catalogue = nullptr);

  // Left and right moves of the interface's navigation while the panel's selectable is selected;
  // a handler that acts on one uses the event (AxisEventData::Use) so the selection stays.
  Event<SelectedSavedDayPanelUIController*, AxisEventData&> OnMoveHandlingEvent;

  // Reads the milestone of the session's selected entry and map: its starting money, its money
  // goal (-1 without one, which hides the percentage) and its number of days.
  void SetupMapConfigInfo();
  void RefreshMapConfig() { SetupMapConfigInfo(); }
  // Shows the figures at the start of the card `savedDayIndex`: 0 is a fresh start, k > 0 the
  // state stored after day k.
  void UpdateValues(int32_t savedDayIndex);
  // Fades the day, money and total money between the cards: `approximation` is the distance of
  // the list's position from the nearest card (0 to 0.5).
  void UpdateOpacity(float approximation);

  UILabel& DayNumberText() const { return *_dayNumberText; }
  UILabel& TotalDaysText() const { return *_totalDaysText; }
  SavedDayGaugeGraphic& Gauge() const { return *_gaugeImage; }
  UILabel& PercentText() const { return *_percentTextField; }
  UILabel& CurrentMoneyText() const { return *_currentMoneyText; }
  UILabel& CurrentTotalMoneyText() const { return *_currentTotalMoneyText; }
  SceneObject& CompletionPercentPanel() const { return *_completionPercentPanel; }
  // The object that takes the interface's selection (it carries the selection visualizer).
  Selectable& SelectableObject() const { return *_selectable; }
  int64_t StartingMoney() const { return _startingMoney; }
  int64_t TotalMoneyGoal() const { return _totalMoneyGoal; }

 private:
  UILabel* _dayNumberText = nullptr;
  UILabel* _totalDaysText = nullptr;
  SavedDayGaugeGraphic* _gaugeImage = nullptr;
  UILabel* _percentTextField = nullptr;
  UILabel* _currentMoneyText = nullptr;
  UILabel* _currentTotalMoneyText = nullptr;
  SceneObject* _completionPercentPanel = nullptr;
  Selectable* _selectable = nullptr;
  int64_t _startingMoney = 0;
  int64_t _totalMoneyGoal = -1;

  const IUserData* _userData = nullptr;
  const MapEntryConfigLibrarySO* _catalogue = nullptr;
};

// The keyboard's and controller's highlight of the figures panel, on its selectable object: shown
// on selection while the last active controller is a joystick or the keyboard, hidden on
// deselection and when disabled. Only the left and right moves go on to the figures panel's
// OnMoveHandlingEvent; up and down are left to the selectable's own navigation. Add it to the
// object before the selectable, so that it sees a move first.
class SelectedSavedDaySelectionVisualizer : public Component,
                                            public ISelectHandler,
                                            public IDeselectHandler,
                                            public IMoveHandler {
 public:
  // Builds the highlight as a child of the object it is given (the selectable's parent, the
  // figures panel); the default is the focus frame of the panel buttons.
  std::function<SceneObject&(SceneObject& parent)> _visualizerTemplate;

  SceneObject* Visualizer() const { return _visualizer; }
  bool IsShowing() const { return _visualizer != nullptr && _visualizer->activeSelf(); }

  void Awake() override;
  void OnSelect(BaseEventData& eventData) override;
  void OnDeselect(BaseEventData& eventData) override;
  void OnMove(AxisEventData& eventData) override;
  void OnDisable() override;

 private:
  SceneObject* _visualizer = nullptr;
  SelectedSavedDayPanelUIController* _selectedSavedDayController = nullptr;
};

// ---- Saved-day list ----------------------------------------------------------------------------

// The list of day cards in its horizontal scroll view, with the figures panel above it and an
// arrow on each side.
//
// The scroll view's content is a row: a leading spacer (element 0), the day-1 card (element 1),
// the cards of the stored days, and a trailing spacer (the last element). The spacers are as
// wide as needed for the first and the last card to reach the viewport's middle, so with n
// elements (n - 2 cards) card k stands in the middle at the normalised position k / (n - 3).
class SavedDayListPanelUIController : public Component {
 public:
  static constexpr float START_POSITION = 0.001f;  // where the list stands when built
  static constexpr float SCROLL_DURATION = 0.5f;   // of a move to a card (out-back, real time)
  // Above this horizontal speed (canvas units per second) the list is still moving: no restart
  // is offered, and below it a slowing list snaps to the nearest card.
  static constexpr float SNAP_VELOCITY = 500.0f;
  // A wheel delta at or below this length counts as no wheel.
  static constexpr float MOUSE_SCROLL_STILL = 0.01f;
  // Real time after the wheel stops before the list snaps to the nearest card.
  static constexpr float MOUSE_SCROLL_SNAP_DELAY = 0.1f;
  static constexpr Vec2 VIEWPORT_SIZE{900.0f, 210.0f};
  static constexpr float CARD_SPACING = 28.0f;

  // Builds the list ("SavedDayListPanel") under `parent` and its cards from the session; a null
  // catalogue is the process's (ConfigAssetsManager::MapEntryConfigLibrary).
  static SavedDayListPanelUIController& Create(SceneObject& parent, const PanelContext& context,
                                               const IUserData* userData,
                                               const MapEntryConfigLibrarySO* catalogue = nullptr);

  // Rebuilds the cards from the session's stored days (every time the list becomes active).
  void SetupSavedGameSlots();
  // After chaining to another milestone: its number of days and its figures.
  void RefreshMapConfig();
  // Moves the list to the card nearest its position, or to the card `index`.
  void ForceScrollToNearestIndex();
  void ForceScrollToSelectedIndex(int32_t index);
  // Moves the list to the card before the last one (the last day played of a finished game).
  void ForceScrollToPenultimate();
  // Bound to the scroll view: the figures follow the card nearest the position.
  void OnScrollValueChanged(Vec2 value);
  bool SelectedSavedDayIsTheFirst() const { return _currentSelectedIndex == 0; }
  bool SelectedSavedDayIsTheLast() const { return _currentSelectedIndex >= ElementCount() - 3; }
  // The number of stored days to keep for a restart: the selected card, or -1 while the player
  // drags the list or it still moves fast.
  int32_t GetRestartableDayIndex() const;
  void OnMoveToPreviousButtonClick();
  void OnMoveToNextButtonClick();
  SelectedSavedDayPanelUIController& SelectedSavedDayController() const { return *_selectedSavedDayPanelUIController; }

  ScrollView& ScrollRect() const { return *_scrollRect; }
  UIButton& PreviousButton() const { return *_previousButton; }
  UIButton& NextButton() const { return *_nextButton; }
  int32_t CurrentSelectedIndex() const { return _currentSelectedIndex; }
  int32_t ApproximatedCorrespondingIndex() const { return _approximatedCorrespondingIndex; }
  int32_t TotalDaysGoal() const { return _totalDaysGoal; }
  // The layout's elements, spacers included, and the cards (element 1 on).
  int32_t ElementCount() const { return static_cast<int32_t>(_savedDayItems.size()); }
  int32_t CardCount() const { return ElementCount() > 2 ? ElementCount() - 2 : 0; }
  SavedDayItemUIController* Card(int32_t index) const;
  // The horizontal normalised position of card `index`.
  float CardPosition(int32_t index) const;

  void OnEnable() override;
  void Update() override;

 private:
  void SetupMapConfigInfo();
  void ReadElements();
  Tweens& tweens() const;

  ScrollView* _scrollRect = nullptr;  // it also tells whether the player drags it
  SelectedSavedDayPanelUIController* _selectedSavedDayPanelUIController = nullptr;
  HorizontalLayoutGroup* _layoutGroup = nullptr;
  std::vector<RectTransform*> _savedDayItems;
  int32_t _totalDaysGoal = 0;
  int32_t _currentSelectedIndex = -1;
  int32_t _approximatedCorrespondingIndex = -1;
  float _previousVelocity = 0.0f;
  float _previousMouseScrollMagnitude = 0.0f;
  float _lastMouseScrollEndedAtTimeStamp = 0.0f;
  bool _initialized = false;

  PanelContext _context;
  const IUserData* _userData = nullptr;
  const MapEntryConfigLibrarySO* _catalogue = nullptr;
  UIButton* _previousButton = nullptr;
  UIButton* _nextButton = nullptr;
  Subscription _valueChanged;
  Subscription _previousClick;
  Subscription _nextClick;
};

}  // namespace qm
