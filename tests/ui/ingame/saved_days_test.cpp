// Tests of the saved-day list of the back panel on a real canvas with the game paused: the cards
// and figures built from the session's stored days, the moves between cards, the snapping of a
// drag and of the wheel through the real event system, the figures' fading and the controller's
// moves on the figures panel.
//
// Contents:
//   The list's world
//   Cards and figures
//   Moves and snapping
//   Controller selection

#include "ui/ingame/saved_days.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "config/catalogue.h"
#include "engine/runtime/log.h"
#include "services/log_capture.h"
#include "simulation/day_history.h"
#include "ui/ingame/panel_test_support.h"

namespace qm {
namespace {

// ---- The list's world ----------------------------------------------------------------------------

using test::Day;
using test::StoredDays;

// The list on a real canvas and event system, reading a pointer the way the platform fills it;
// the milestone has 5 days, 300 to start with and a goal of 5 000.
class SavedDaysTest : public test::PanelTest {
 protected:
  SavedDaysTest() : PanelTest(0.01f) {
    // The event system keeps the address of `pointer` and asks a callback for `move`, so a test
    // drives the input by writing to these two members and running a frame.
    events = &scene.CreateObject("EventSystem").Add<EventSystem>(&pointer);
    events->moveInput = [this] { return move; };
    auto milestone = std::make_shared<MapConfigSO>();
    // The ids come from the stored session, so the stored days and the catalogue name the same
    // milestone. The five goals give the 5 days shown on the cards, and the last of them is the
    // money goal.
    milestone->MapID = stored.mapID;
    milestone->StartingMoney = 300;
    milestone->DailyGoals = {100, 500, 1000, 2500, 5000};
    // The catalogue owns the milestone through its entry; this bare pointer lets a test change it
    // after the list has been built.
    config = milestone.get();
    auto entry = std::make_shared<MapEntryConfigSO>();
    entry->ID = stored.entryID;
    entry->MilestonedMaps.push_back(milestone);
    catalogue._mapEntryConfigs.push_back(entry);
  }

  // Builds the list from what `stored.days` holds at this moment, so a test fills the days first.
  SavedDayListPanelUIController& Build() {
    auto& list = SavedDayListPanelUIController::Create(canvas, Context(), &stored, &catalogue);
    Frame();
    return list;
  }

  // One frame; the pointer keeps its position and held button, the wheel stops.
  void Frame() {
    engine.Frame(test::kPanelFrame);
    // Presses and releases last one frame, while `buttonHeld` stays until MouseUp, which is what
    // makes a run of MouseTo calls one drag. A wheel turn has to be set again before each frame.
    pointer.buttonDown = {};
    pointer.buttonUp = {};
    pointer.wheel = 0.0f;
  }
  void Seconds(float seconds) {
    // Counts whole frames until the time is reached, so a wait may run slightly over.
    for (float t = 0.0f; t < seconds; t += test::kPanelFrame) Frame();
  }
  void MouseDown(Vec2 p) {
    pointer.mousePosition = p;
    pointer.buttonHeld[0] = true;
    pointer.buttonDown[0] = true;
    Frame();
  }
  void MouseTo(Vec2 p) {
    pointer.mousePosition = p;
    Frame();
  }
  void MouseUp() {
    pointer.buttonHeld[0] = false;
    pointer.buttonUp[0] = true;
    Frame();
  }
  static Vec2 CentreOf(const Component& c) { return c.object().Get<RectTransform>()->WorldRect().center(); }
  static void Click(UIButton& button) {
    BaseEventData submit;
    button.OnSubmit(submit);
  }

  StoredDays stored;
  MapEntryConfigLibrarySO catalogue;
  MapConfigSO* config = nullptr;
  PointerState pointer;
  EventSystem* events = nullptr;
  Vec2 move;
};

// ---- Cards and figures ---------------------------------------------------------------------------

TEST_F(SavedDaysTest, TheCardsAreDayOneThenTheDayAfterEachStoredDay) {
  struct Figures {
    const char* day;
    const char* money;
    const char* total;
    const char* percent;
    float gauge;
  };
  struct Case {
    const char* name;
    std::vector<MapDay> days;
    std::vector<std::string> cards;
    std::vector<Figures> figures;  // per card
  };
  // The first card has no stored day behind it and shows the starting 300 with nothing earned. A
  // later card takes the figures stored for the day before it: Day(1, 800, 1250) gives card 2 its
  // 800 in hand and 1 250 out of 5 000, which is 25 percent, or 0.25 on the gauge. The 6 000 of
  // day 2 lies past the goal and gives 120 and 1.2.
  const Case cases[] = {
      {"no stored day", {}, {"1"}, {{"1", "300", "0", "0", 0.0f}}},
      {"two stored days",
       {Day(1, 800, 1250), Day(2, 1450, 6000)},
       {"1", "2", "3"},
       {{"1", "300", "0", "0", 0.0f}, {"2", "800", "1 250", "25", 0.25f}, {"3", "1 450", "6 000", "120", 1.2f}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    stored.days = c.days;
    auto& list = Build();
    ASSERT_EQ(list.CardCount(), static_cast<int32_t>(c.cards.size()));
    EXPECT_EQ(list.ElementCount(), list.CardCount() + 2);  // the two spacers
    for (int32_t i = 0; i < list.CardCount(); ++i) {
      EXPECT_EQ(list.Card(i)->DayNumberText().text, c.cards[static_cast<size_t>(i)]);
      EXPECT_EQ(list.Card(i)->TotalDaysText().text, "5");
    }
    SelectedSavedDayPanelUIController& figures = list.SelectedSavedDayController();
    EXPECT_EQ(figures.TotalDaysText().text, "5");
    EXPECT_TRUE(figures.CompletionPercentPanel().activeSelf());
    // A finished game shows the card before the last one first; then every card in turn.
    list.ForceScrollToPenultimate();
    Seconds(0.6f);
    // With a single card there is none before the last and the count less 2 would be -1, so index
    // 0 is expected; three cards give index 1.
    EXPECT_EQ(list.GetRestartableDayIndex(), std::max(0, list.CardCount() - 2));
    for (int32_t i = 0; i < list.CardCount(); ++i) {
      list.ForceScrollToSelectedIndex(i);
      Seconds(0.6f);
      const Figures& f = c.figures[static_cast<size_t>(i)];
      SCOPED_TRACE(f.day);
      EXPECT_EQ(list.GetRestartableDayIndex(), i);
      EXPECT_NEAR(list.ScrollRect().horizontalNormalizedPosition(), list.CardPosition(i), 1e-4f);
      EXPECT_EQ(figures.DayNumberText().text, f.day);
      EXPECT_EQ(figures.CurrentMoneyText().text, f.money);
      EXPECT_EQ(figures.CurrentTotalMoneyText().text, f.total);
      EXPECT_EQ(figures.PercentText().text, f.percent);
      EXPECT_FLOAT_EQ(figures.Gauge().Percent(), f.gauge);  // past the goal too: not clamped
      EXPECT_FLOAT_EQ(figures.DayNumberText().color.a, 1.0f);
    }
    list.object().Destroy();
    Frame();
  }
}

TEST_F(SavedDaysTest, AMilestoneWithoutMoneyGoalHidesThePercentageAndNeverTouchesTheGauge) {
  config->_lastDailyGoalIsObjective = false;
  stored.days = {Day(1, 800, 1250), Day(2, 1450, 2500)};
  auto& list = Build();
  SelectedSavedDayPanelUIController& figures = list.SelectedSavedDayController();
  EXPECT_FALSE(figures.CompletionPercentPanel().activeSelf());
  EXPECT_EQ(figures.TotalMoneyGoal(), -1);
  const std::string percent = figures.PercentText().text;
  for (int32_t i : {2, 1, 0}) {
    list.ForceScrollToSelectedIndex(i);
    Seconds(0.6f);
    EXPECT_EQ(figures.DayNumberText().text, std::to_string(i + 1));
  }
  // A percentage sent to the gauge would leave a float in its parameters. Finding none after three
  // card changes shows that nothing was written, not even a zero.
  EXPECT_TRUE(figures.Gauge().params.floats.empty());
  EXPECT_EQ(figures.PercentText().text, percent);

  // Chaining to a milestone with a goal shows it again.
  config->_lastDailyGoalIsObjective = true;
  // The same milestone object has changed under the list; this call makes it read the goal again
  // and bring the percentage back without being rebuilt.
  list.RefreshMapConfig();
  EXPECT_TRUE(figures.CompletionPercentPanel().activeSelf());
  EXPECT_EQ(figures.TotalMoneyGoal(), 5000);
}

TEST_F(SavedDaysTest, TheFiguresFadeHalfwayBetweenTwoCards) {
  struct Case {
    float approximation;
    float alpha;
  };
  // The alpha falls in a straight line between 0.32 and 0.5: at 0.41 it is (0.5 - 0.41) / 0.18 =
  // 0.5. The case of 0.7 checks the lower limit, since the same line carried on would give about
  // -1.1 there.
  const Case cases[] = {{0.0f, 1.0f}, {0.32f, 1.0f}, {0.41f, 0.5f}, {0.5f, 0.0f}, {0.7f, 0.0f}};
  auto& list = Build();
  SelectedSavedDayPanelUIController& figures = list.SelectedSavedDayController();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.approximation);
    figures.UpdateOpacity(c.approximation);
    EXPECT_NEAR(figures.DayNumberText().color.a, c.alpha, 1e-5f);
    EXPECT_NEAR(figures.CurrentMoneyText().color.a, c.alpha, 1e-5f);
    EXPECT_NEAR(figures.CurrentTotalMoneyText().color.a, c.alpha, 1e-5f);
    EXPECT_FLOAT_EQ(figures.TotalDaysText().color.a, 1.0f);
  }
}

// ---- Moves and snapping --------------------------------------------------------------------------

TEST_F(SavedDaysTest, PreviousAndNextStopAtTheFirstAndLastCards) {
  stored.days = {Day(1, 800, 1250), Day(2, 1450, 2500)};
  auto& list = Build();
  list.ForceScrollToSelectedIndex(0);
  Seconds(0.6f);
  struct Step {
    bool next;
    int32_t index;
    bool first;
    bool last;
  };
  // The steps run one after another on the same list, each from where the last one stopped.
  // Previous at card 0 and the second Next at card 2 must change nothing, and the final Previous
  // lands on 1 at once, so the press past the end was not counted.
  const Step steps[] = {{false, 0, true, false},
                        {true, 1, false, false},
                        {true, 2, false, true},
                        {true, 2, false, true},
                        {false, 1, false, false}};
  for (const Step& s : steps) {
    Click(s.next ? list.NextButton() : list.PreviousButton());
    Seconds(0.6f);
    SCOPED_TRACE(s.index);
    EXPECT_EQ(list.CurrentSelectedIndex(), s.index);
    EXPECT_EQ(list.SelectedSavedDayIsTheFirst(), s.first);
    EXPECT_EQ(list.SelectedSavedDayIsTheLast(), s.last);
    EXPECT_NEAR(list.ScrollRect().horizontalNormalizedPosition(), list.CardPosition(s.index), 1e-4f);
    EXPECT_EQ(list.SelectedSavedDayController().DayNumberText().text, std::to_string(s.index + 1));
  }
}

TEST_F(SavedDaysTest, AFastDragGlidesWithoutRestartThenSettlesOnACard) {
  stored.days = {Day(1, 1, 1), Day(2, 2, 2), Day(3, 3, 3), Day(4, 4, 4), Day(5, 5, 5)};
  auto& list = Build();
  list.ForceScrollToSelectedIndex(0);
  Seconds(0.6f);
  ASSERT_EQ(list.GetRestartableDayIndex(), 0);
  ScrollView& view = list.ScrollRect();
  Vec2 at = CentreOf(view);
  MouseDown(at);
  for (int i = 0; i < 8; ++i) {
    at.x -= 30.0f;  // 1 500 canvas units per second, towards the later days
    MouseTo(at);
    EXPECT_EQ(list.GetRestartableDayIndex(), -1) << "while dragged";
  }
  EXPECT_TRUE(view.dragging());
  MouseUp();
  EXPECT_FALSE(view.dragging());
  // The list has to be let go above the snapping speed, or it would settle straight away and the
  // checks of the glide below would have nothing to look at.
  EXPECT_GT(std::fabs(view.velocity().x), SavedDayListPanelUIController::SNAP_VELOCITY);
  EXPECT_EQ(list.GetRestartableDayIndex(), -1) << "while it glides fast";
  const float released = view.horizontalNormalizedPosition();
  Frame();
  EXPECT_GT(view.horizontalNormalizedPosition(), released) << "it glides on";
  Seconds(2.0f);
  // How far the glide carries is not fixed here. The test takes the card the list settled on and
  // checks that the position, the figures and the restartable day agree with it.
  const int32_t index = list.CurrentSelectedIndex();
  EXPECT_GT(index, 0);
  EXPECT_EQ(list.GetRestartableDayIndex(), index);
  EXPECT_NEAR(view.horizontalNormalizedPosition(), list.CardPosition(index), 1e-4f);
  EXPECT_EQ(list.SelectedSavedDayController().DayNumberText().text, std::to_string(index + 1));
}

TEST_F(SavedDaysTest, AListHeldBetweenTwoCardsSnapsOnlyOnceReleased) {
  stored.days = {Day(1, 1, 1), Day(2, 2, 2), Day(3, 3, 3)};
  auto& list = Build();
  list.ForceScrollToSelectedIndex(0);
  Seconds(0.6f);
  ScrollView& view = list.ScrollRect();
  const float pitch = SavedDayItemUIController::SIZE.x + SavedDayListPanelUIController::CARD_SPACING;
  Vec2 at = CentreOf(view);
  MouseDown(at);
  for (int i = 0; i < 20; ++i) {
    at.x -= 0.03f * pitch;  // slowly, to 0.6 of the way to the next card (the drag starts 10 units in)
    MouseTo(at);
  }
  const float held = view.horizontalNormalizedPosition();
  // With cards 178 units apart, twenty moves of 0.03 make 0.6 of 178, or 106.8 units. Less the 10
  // that pass before the drag starts, that is 96.8, about 0.54 of the way: just past the middle,
  // so card 1 is the nearer one.
  EXPECT_GT(held, (list.CardPosition(0) + list.CardPosition(1)) * 0.5f);
  EXPECT_LT(held, list.CardPosition(1));
  Seconds(0.5f);  // held still: slowed down, but not released
  EXPECT_FLOAT_EQ(view.horizontalNormalizedPosition(), held);
  EXPECT_EQ(list.GetRestartableDayIndex(), -1);
  MouseUp();
  Seconds(0.8f);
  EXPECT_EQ(list.GetRestartableDayIndex(), 1);
  EXPECT_NEAR(view.horizontalNormalizedPosition(), list.CardPosition(1), 1e-4f);
}

TEST_F(SavedDaysTest, AWheelStoppedBetweenTwoCardsSnapsToTheNearerOneAMomentLater) {
  struct Case {
    int steps;  // wheel steps towards the player: on to the later days
    int32_t nearer;
  };
  // A step scrolls 60 canvas units; the cards are 178 apart.
  const Case cases[] = {{1, 0}, {2, 1}, {4, 1}, {5, 2}};
  stored.days = {Day(1, 1, 1), Day(2, 2, 2), Day(3, 3, 3), Day(4, 4, 4)};
  // The middle between two cards is 89 units from either. One step, 60, is still nearer to card 0,
  // and two, 120, are nearer to card 1. Four make 240, only 62 past card 1 at 178, while five make
  // 300 and pass the next middle at 267, so card 2 wins.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.steps);
    auto& list = Build();
    list.ForceScrollToSelectedIndex(0);
    Seconds(0.6f);
    ScrollView& view = list.ScrollRect();
    pointer.mousePosition = CentreOf(view);
    for (int i = 0; i < c.steps; ++i) {
      pointer.wheel = -1.0f;
      Frame();
    }
    const float stopped = view.horizontalNormalizedPosition();
    EXPECT_GT(stopped, list.CardPosition(0));
    Frame();
    Frame();  // 0.04 s after the wheel stopped: still where the wheel left it
    EXPECT_FLOAT_EQ(view.horizontalNormalizedPosition(), stopped);
    Seconds(0.7f);
    EXPECT_EQ(list.CurrentSelectedIndex(), c.nearer);
    EXPECT_NEAR(view.horizontalNormalizedPosition(), list.CardPosition(c.nearer), 1e-4f);
    list.object().Destroy();
    Frame();
  }
}

// ---- Controller selection ------------------------------------------------------------------------

TEST_F(SavedDaysTest, OnlyLeftAndRightMovesOfTheSelectedFiguresReachTheirHandler) {
  // The development flag is shared by the whole process, so its old value is kept here and put
  // back at the end. It is on for the log messages checked below.
  const bool development = DebugHelper::IsDevelopmentBuild();
  DebugHelper::SetDevelopmentBuild(true);
  test::LogCapture log;
  UseJoystick();
  auto& list = Build();
  SelectedSavedDayPanelUIController& figures = list.SelectedSavedDayController();
  std::vector<MoveDirection> forwarded;
  // Stands in for the owner of the figures: it notes the direction and marks the event as used.
  // The subscription is held in `s` while the moves are sent.
  Subscription s = figures.OnMoveHandlingEvent.Subscribe([&](SelectedSavedDayPanelUIController*, AxisEventData& e) {
    forwarded.push_back(e.moveDir);
    e.Use();
  });
  SceneObject& selectable = figures.SelectableObject().object();
  auto* visualizer = selectable.Get<SelectedSavedDaySelectionVisualizer>();
  ASSERT_NE(visualizer, nullptr);
  events->SetSelectedGameObject(&selectable);
  EXPECT_TRUE(visualizer->IsShowing());
  EXPECT_EQ(visualizer->Visualizer()->parent(), &figures.object());  // drawn around the whole panel
  // The frame with no move after each direction brings the stick back to rest, so the next
  // direction arrives as a new move and not as part of the last one.
  for (Vec2 m : {Vec2{-1.0f, 0.0f}, Vec2{0.0f, 1.0f}, Vec2{1.0f, 0.0f}, Vec2{0.0f, -1.0f}}) {
    move = m;
    Frame();
    move = {};
    Frame();
  }
  EXPECT_EQ(forwarded, (std::vector<MoveDirection>{MoveDirection::Left, MoveDirection::Right}));
  events->SetSelectedGameObject(nullptr);
  EXPECT_FALSE(visualizer->IsShowing());
  std::vector<std::string> messages;
  for (const auto& line : log.lines()) messages.push_back(line.message);
  for (const std::string expected : {"ON SELECT SelectedSavedDay", "MOVE", "ON DEEEEESELECT SelectedSavedDay"}) {
    EXPECT_NE(std::find(messages.begin(), messages.end(), expected), messages.end()) << expected;
  }
  DebugHelper::SetDevelopmentBuild(development);
}

TEST_F(SavedDaysTest, TouchPlayShowsNoHighlightOnTheFigures) {
  auto& list = Build();  // no controller was ever active
  SceneObject& selectable = list.SelectedSavedDayController().SelectableObject().object();
  events->SetSelectedGameObject(&selectable);
  // The selection itself still goes through without a controller; it is the highlight alone that
  // is held back.
  EXPECT_EQ(events->currentSelectedGameObject(), &selectable);
  EXPECT_FALSE(selectable.Get<SelectedSavedDaySelectionVisualizer>()->IsShowing());
}

}  // namespace
}  // namespace qm
