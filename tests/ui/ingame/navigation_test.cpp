// Tests of the in-game navigation over fake elements and browsers: the choice of the best element,
// the repeat delay, moves during a day and into a browser, deselecting, and the button helpers.

#include "ui/ingame/navigation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/runtime/engine.h"
#include "input/input_controls_helper.h"
#include "services/log_capture.h"

namespace qm {
namespace {

// Drives the navigation controller and the button components by direct calls, without running an
// engine frame. The fakes keep the last value passed to DisplaySelectionVisualizer, so a test can
// check both which object is selected and whether its highlight followed. In the controller tests
// a list of elements goes in through InitializeSelectables, a selection is made, and then moves,
// submits and edits are sent while the clock is set by hand. The later tests build real interface
// components under a canvas and hand them events, with the input device shared through
// InputControlsHelper.
struct FakeElement final : IInGameElementSelectable {
  FakeElement(std::string n, Vec2 p, InGameElementSelectableType t = InGameElementSelectableType::Shop)
      : name(std::move(n)), position(p), type(t) {}
  InGameElementSelectableType ElementSelectableType() const override { return type; }
  Vec2 Position() const override { return position; }
  IInGameSelectableBrowser* Browser() const override { return browser; }
  void DisplaySelectionVisualizer(bool selected) override { highlighted = selected; }

  std::string name;
  Vec2 position;
  InGameElementSelectableType type;
  // Null means the element has nothing to open, so editing it leaves the selection on the element
  // itself. The test owns the browser; this is only a pointer to it.
  IInGameSelectableBrowser* browser = nullptr;
  bool highlighted = false;
};

struct FakeBrowserElement : IInGameBrowserElementSelectable {
  void DisplaySelectionVisualizer(bool selected) override { highlighted = selected; }
  bool highlighted = false;
};
// The highlight state comes from FakeBrowserElement; the second interface adds the popup's type
// without any further members to implement.
struct FakePopup final : FakeBrowserElement, IInGameBrowserDetailPopup {};

// Two items side by side, the action button below them, the popup above the button.
struct FakeBrowser final : IInGameSelectableBrowser {
  IInGameBrowserElementSelectable* FirstSelectable() override { return &item0; }
  // A fixed table of moves. Pairs that are not listed, such as right from item1 or any move from
  // the popup, return null, which the tests use as "nothing there".
  IInGameBrowserElementSelectable* FindBrowserSelectable(IInGameBrowserElementSelectable* current,
                                                         MoveDirection dir) override {
    if (current == &item0 && dir == MoveDirection::Right) return &item1;
    if (current == &item1 && dir == MoveDirection::Left) return &item0;
    if ((current == &item0 || current == &item1) && dir == MoveDirection::Down) return &action;
    // The way up from the action button depends on the popup: it is the next stop while shown,
    // otherwise the move lands on item0, whichever item is browsed.
    if (current == &action && dir == MoveDirection::Up)
      return popupShown ? static_cast<FakeBrowserElement*>(&popup) : &item0;
    return nullptr;
  }
  IInGameBrowserElementSelectable* BrowsedItemSelectable() override { return browsed == 1 ? &item1 : &item0; }
  IInGameBrowserElementSelectable* PopupSelectable() override { return popupShown ? &popup : nullptr; }
  IInGameBrowserElementSelectable* ActionButtonSelectable() override { return &action; }

  FakeBrowserElement item0, item1, action;
  FakePopup popup;
  bool popupShown = false;
  // Only 1 stands for item1; any other value gives item0. Tests set this and popupShown by hand
  // before telling the controller that browsing changed.
  int browsed = 0;
};

struct ScoreCase {
  const char* what;
  Vec2 direction;
  std::vector<Vec2> candidates;
  int expected;  // index into candidates, -1 for none
};

// Uses a repeat delay of 0.1 seconds, which the times chosen in the tests are measured against.
class NavigationTest : public ::testing::Test {
 protected:
  NavigationTest() : scene(engine.CreateScene("Map")) {
    nav = &scene.CreateObject("Navigation").Add<InGameNavigationController>();
    nav->SetRepeatDelay(0.1f);
  }
  // Writes the unscaled clock directly, so the gap between two moves is exactly what a test sets
  // and moves without a call in between share one time.
  void At(double seconds) { engine.time.unscaledTime = seconds; }

  // Must stay declared before scene: members are initialised in declaration order, and scene is
  // bound to what engine.CreateScene returns.
  Engine engine;
  Scene& scene;
  InGameNavigationController* nav = nullptr;
};

TEST(NavigationScoreTest, BestElementFavoursAlignmentLinearlyAndDistanceQuadratically) {
  const ScoreCase cases[] = {
      {"the nearer of two aligned", {1, 0}, {{4, 0}, {2, 0}}, 1},
      {"a nearer one slightly off the axis", {1, 0}, {{3, 2.5f}, {6, 0}}, 0},
      {"a farther one much better aligned", {1, 0}, {{1, 2}, {2.4f, 0}}, 1},
      {"nothing behind or beside", {1, 0}, {{-1, 0}, {0, 2}}, -1},
      {"the first in list order on a tie", {1, 0}, {{2, 1}, {2, -1}}, 0},
      {"the first in list order on a tie, swapped", {1, 0}, {{2, -1}, {2, 1}}, 0},
      {"an unnormalised move vector", {0, -5}, {{0, -3}, {1, -1}}, 1},
  };
  for (const ScoreCase& c : cases) {
    FakeElement from("from", {0, 0});
    std::vector<FakeElement> elements;
    for (size_t i = 0; i < c.candidates.size(); ++i) elements.emplace_back("c" + std::to_string(i), c.candidates[i]);
    // The starting element is in the list too, so the row expecting no result also shows that it
    // is never returned as its own neighbour.
    std::vector<IInGameElementSelectable*> list{&from};
    // Addresses are taken only after all candidates are in the vector, because growing it could
    // move them and leave dangling pointers.
    for (FakeElement& e : elements) list.push_back(&e);
    IInGameElementSelectable* best = InGameNavigationController::FindBestInDirection(from, c.direction, list);
    IInGameElementSelectable* expected = c.expected < 0 ? nullptr : &elements[static_cast<size_t>(c.expected)];
    EXPECT_EQ(best, expected) << c.what;
  }
}

// near and tied are both about 1.41 from the origin, and near wins by coming first in the list.
// The emitter is only 0.1 away but is passed in the second list, so it counts among all the
// selectables and not among the daily ones or the defaults.
TEST_F(NavigationTest, DefaultElementIsTheAlwaysSelectableClosestToTheOrigin) {
  FakeElement far("far", {5, 5}), near("near", {1, -1}), tied("tied", {-1, 1});
  FakeElement emitter("emitter", {0.1f, 0}, InGameElementSelectableType::WalkerEmitter);
  nav->InitializeSelectables({&far, &near, &tied}, {&emitter});
  nav->SelectDefaultElement();
  EXPECT_EQ(nav->CurrentElementSelected(), &near);
  EXPECT_TRUE(near.highlighted);
  EXPECT_EQ(nav->AllSelectables().size(), 4u);
  EXPECT_EQ(nav->DailySelectables().size(), 3u);

  // With only an emitter left there is no default candidate, and the earlier selection of near
  // must not survive.
  nav->InitializeSelectables({}, {&emitter});
  nav->SelectDefaultElement();
  EXPECT_EQ(nav->CurrentElementSelected(), nullptr);
}

TEST_F(NavigationTest, MovesInAnotherDirectionWithinTheRepeatDelayAreIgnoredAndLogged) {
  FakeElement origin("origin", {0, 0}), right("right", {2, 0}), right2("right2", {4, 0}), up("up", {0, 2});
  nav->InitializeSelectables({&origin, &right, &right2, &up}, {});
  nav->SelectDefaultElement();
  // Created after the setup, so the line counts below concern the moves.
  test::LogCapture log;

  At(10.0);
  nav->Move({1, 0}, MoveDirection::Right);
  EXPECT_EQ(nav->CurrentElementSelected(), &right);
  At(10.05);
  nav->Move({-1, 0}, MoveDirection::Left);
  EXPECT_EQ(nav->CurrentElementSelected(), &right);
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_EQ(log.lines()[0].message,
            "(InGameNavigationController) This move (Left) was ignored because it was too close to last one");
  // The ignored move changed neither the last direction nor its time: the same direction goes on.
  At(10.06);
  nav->Move({1, 0}, MoveDirection::Right);
  EXPECT_EQ(nav->CurrentElementSelected(), &right2);
  // 0.14 seconds after the last accepted move at 10.06, so the change of direction is past the 0.1
  // delay and goes through without a second log line.
  At(10.2);
  nav->Move({-1, 0}, MoveDirection::Left);
  EXPECT_EQ(nav->CurrentElementSelected(), &right);
  EXPECT_EQ(log.lines().size(), 1u);
  EXPECT_FALSE(origin.highlighted);
  EXPECT_TRUE(right.highlighted);
  EXPECT_FALSE(right2.highlighted);
}

// The emitter at 1 lies between shop at 0 and farShop at 3, so a move right from shop shows
// whether emitters are candidates. All three moves happen at time 1.0, which works because the
// delay holds back only changes of direction.
TEST_F(NavigationTest, DuringADayMovesReachOnlyTheAlwaysSelectableElements) {
  FakeElement shop("shop", {0, 0}), farShop("farShop", {3, 0});
  FakeElement emitter("emitter", {1, 0}, InGameElementSelectableType::WalkerEmitter);
  nav->InitializeSelectables({&shop, &farShop}, {&emitter});
  At(1.0);
  nav->SelectDefaultElement();
  nav->Move({1, 0}, MoveDirection::Right);
  EXPECT_EQ(nav->CurrentElementSelected(), &emitter);

  // Goes back to shop, the element at distance 0, so that each move starts from the same place.
  nav->SelectDefaultElement();
  nav->SetAtDay(true);
  nav->Move({1, 0}, MoveDirection::Right);
  EXPECT_EQ(nav->CurrentElementSelected(), &farShop);

  nav->SelectDefaultElement();
  // The day is still on here; turning off the filter alone brings the emitter back within reach.
  nav->_filterSelectableDuringDay = false;
  nav->Move({1, 0}, MoveDirection::Right);
  EXPECT_EQ(nav->CurrentElementSelected(), &emitter);
}

TEST_F(NavigationTest, EditingMovesTheSelectionIntoTheBrowserAndSubmitsWhatIsSelected) {
  FakeBrowser browser;
  FakeElement shop("shop", {0, 0}), other("other", {2, 0});
  shop.browser = &browser;
  nav->InitializeSelectables({&shop, &other}, {});
  std::vector<IInGameElementSelectable*> elementSubmits;
  std::vector<IInGameBrowserElementSelectable*> browserSubmits;
  auto s1 = nav->OnElementSubmitEvent.Subscribe(
      [&](InGameNavigationController*, IInGameElementSelectableEventArgs e) { elementSubmits.push_back(e.Value); });
  auto s2 = nav->OnBrowserElementSubmitEvent.Subscribe(
      [&](InGameNavigationController*, IInGameBrowserElementSelectableEventArgs e) {
        browserSubmits.push_back(e.Selectable);
      });

  nav->Submit();  // nothing selected
  EXPECT_TRUE(elementSubmits.empty());

  nav->OnStartEditingElement(&shop);  // a tap opened it
  EXPECT_EQ(nav->CurrentElementSelected(), &shop);
  // Only one level shows a highlight at a time: while the browser is open, its item has it and the
  // shop stays selected without one.
  EXPECT_FALSE(shop.highlighted);
  EXPECT_EQ(nav->CurrentBrowserElementSelected(), &browser.item0);
  EXPECT_TRUE(browser.item0.highlighted);

  At(1.0);
  nav->Move({1, 0}, MoveDirection::Right);  // inside the browser, not to the other shop
  EXPECT_EQ(nav->CurrentElementSelected(), &shop);
  EXPECT_EQ(nav->CurrentBrowserElementSelected(), &browser.item1);
  nav->Move({1, 0}, MoveDirection::Right);  // nothing further right keeps the selection
  EXPECT_EQ(nav->CurrentBrowserElementSelected(), &browser.item1);

  nav->Submit();
  // The browsed item and the popup are changed before the notification, since the controller asks
  // the browser for its current state in order to place the selection.
  browser.browsed = 1;
  browser.popupShown = true;
  nav->OnBrowsingBrowserItem();
  EXPECT_EQ(nav->CurrentBrowserElementSelected(), &browser.popup);
  EXPECT_FALSE(browser.item1.highlighted);
  nav->Submit();  // the popup submits the browsed item
  ASSERT_EQ(browserSubmits.size(), 2u);
  EXPECT_EQ(browserSubmits[0], &browser.item1);
  // The popup was selected, yet the event carries item1: the controller reports the browsed item,
  // not the popup.
  EXPECT_EQ(browserSubmits[1], &browser.item1);

  // Once the popup is gone the selection returns to the browsed item, which is item1 here and not
  // the browser's first selectable.
  browser.popupShown = false;
  nav->OnBrowsingBrowserItem();
  EXPECT_EQ(nav->CurrentBrowserElementSelected(), &browser.item1);

  nav->OnStopEditingElement();
  EXPECT_EQ(nav->CurrentBrowserElementSelected(), nullptr);
  EXPECT_FALSE(browser.item1.highlighted);
  EXPECT_TRUE(shop.highlighted);
  nav->Submit();
  // A count of one also shows that the two submits made inside the browser never reached the
  // element event.
  ASSERT_EQ(elementSubmits.size(), 1u);
  EXPECT_EQ(elementSubmits[0], &shop);

  // Editing another element moves the selection over to it.
  nav->OnStartEditingElement(&other);
  EXPECT_EQ(nav->CurrentElementSelected(), &other);
  EXPECT_FALSE(shop.highlighted);
  EXPECT_TRUE(other.highlighted);  // no browser: its own highlight stays
  EXPECT_EQ(nav->CurrentBrowserElementSelected(), nullptr);
}

TEST_F(NavigationTest, DeselectClearsBothLevelsAndTellsTheInterface) {
  FakeBrowser browser;
  FakeElement shop("shop", {0, 0});
  shop.browser = &browser;
  nav->InitializeSelectables({&shop}, {});
  nav->OnStartEditingElement(&shop);
  int deselected = 0;
  auto s = nav->OnDeselectEvent.Subscribe([&](InGameNavigationController*, const BaseEventData&) { ++deselected; });
  BaseEventData data;
  nav->OnDeselect(data);
  EXPECT_EQ(deselected, 1);
  EXPECT_EQ(nav->CurrentElementSelected(), nullptr);
  EXPECT_EQ(nav->CurrentBrowserElementSelected(), nullptr);
  EXPECT_FALSE(browser.item0.highlighted);
  // The highlight was already off while the browser was open. Deselecting must not turn it back
  // on, as leaving the editing mode does.
  EXPECT_FALSE(shop.highlighted);
}

// ---- Interface helpers ----------------------------------------------------------------------

class ButtonHelpersTest : public ::testing::Test {
 protected:
  ButtonHelpersTest() : scene(engine.CreateScene("UI")) {
    SceneObject& canvasObject = scene.CreateObject("Canvas");
    canvasObject.Add<UICanvas>();
    canvas = &canvasObject;
    events = &scene.CreateObject("EventSystem").Add<EventSystem>();
    InputControlsHelper::Init(&input);
  }
  // The helper is given a pointer to this fixture's input map, so it must be cleared before the
  // map is destroyed, or later tests would reach a dead object.
  ~ButtonHelpersTest() override { InputControlsHelper::Init(nullptr); }

  // Builds a button under the canvas. T is added last, when the rectangle and image are already on
  // the object. The returned reference belongs to the scene object.
  template <class T>
  T& Button(const std::string& name, Vec2 position) {
    SceneObject& o = scene.CreateObject(name, canvas);
    auto& rect = o.Add<RectTransform>();
    rect.anchoredPosition = position;
    o.Add<UIImage>();
    return o.Add<T>();
  }
  // One update with a held key is enough to make the keyboard the device last used, which the
  // highlight depends on.
  void UseKeyboard() {
    InputDeviceState state;
    state.keysHeld.insert("Return");
    input.Update(state);
  }

  Engine engine;
  Scene& scene;
  SceneObject* canvas = nullptr;
  EventSystem* events = nullptr;
  InputMap input;
};

// Neighbours are found by following each button's own override: A to B to C to D. B is inactive
// and C is not interactable, so A reaches D; with D disabled as well, the chain runs out and the
// result is null.
TEST_F(ButtonHelpersTest, OverriddenNeighboursSkipUnavailableButtons) {
  auto& a = Button<CustomSelectableButton>("A", {0, 0});
  auto& b = Button<CustomSelectableButton>("B", {200, 0});
  auto& c = Button<CustomSelectableButton>("C", {400, 0});
  auto& d = Button<CustomSelectableButton>("D", {600, 0});
  a._overrideRight = true;
  a._rightSelectable = &b;
  b._overrideRight = true;
  b._rightSelectable = &c;
  c._overrideRight = true;
  c._rightSelectable = &d;
  EXPECT_EQ(a.FindSelectableOnRight(), &b);
  b.object().SetActive(false);
  c.SetInteractable(false);
  EXPECT_EQ(a.FindSelectableOnRight(), &d);
  d.SetEnabled(false);
  EXPECT_EQ(a.FindSelectableOnRight(), nullptr);
  // A loop of unavailable buttons ends.
  c._rightSelectable = &b;
  EXPECT_EQ(a.FindSelectableOnRight(), nullptr);
}

TEST_F(ButtonHelpersTest, SelectionHighlightShowsForTheKeyboardAndWaitsForTheFirstMoveWhenAsked) {
  SceneObject& o = scene.CreateObject("Back", canvas);
  o.Add<RectTransform>();
  o.Add<UIImage>();
  auto& visualizer = o.Add<UISelectionVisualizer>();
  auto& button = o.Add<UIButton>();
  int deselections = 0;
  auto s = visualizer.OnDeselectEvent.Subscribe([&](UISelectionVisualizer*, const BaseEventData&) { ++deselections; });

  events->SetSelectedGameObject(&o);  // pointer only so far: no highlight
  EXPECT_EQ(visualizer.Visualizer(), nullptr);
  events->SetSelectedGameObject(nullptr);
  // The deselect event is raised even though no highlight was ever created.
  EXPECT_EQ(deselections, 1);

  UseKeyboard();
  events->SetSelectedGameObject(&o);
  ASSERT_NE(visualizer.Visualizer(), nullptr);
  EXPECT_EQ(visualizer.Visualizer()->parent(), &o);
  EXPECT_TRUE(visualizer.IsShowing());
  events->SetSelectedGameObject(nullptr);
  EXPECT_FALSE(visualizer.IsShowing());

  visualizer.SetHideUntilFirstMove(true);
  // Switching the object off and on after setting the flag begins a new active period, in which
  // the highlight is held back even though the keyboard is in use.
  o.SetActive(false);
  o.SetActive(true);
  events->SetSelectedGameObject(&o);
  EXPECT_FALSE(visualizer.IsShowing());
  AxisEventData move;
  move.moveDir = MoveDirection::Right;
  move.moveVector = {1, 0};
  visualizer.OnMove(move);
  EXPECT_TRUE(visualizer.IsShowing());
  EXPECT_TRUE(move.used);  // the first move only reveals the highlight
  (void)button;
}

TEST_F(ButtonHelpersTest, ExtendedButtonShrinksWhilePressedAndPlaysItsSound) {
  auto& button = Button<ExtendedButton>("Play", {0, 0});
  // A scale other than 1 shows that the press works relative to the button's own scale: 2.0
  // becomes 1.7, a factor of 0.85, and the release restores 2.0 and not 1.
  button.object().transform.localScale = {2.0f, 2.0f, 1.0f};
  int sounds = 0;
  int downs = 0;
  button.playButtonSound = [&] { ++sounds; };
  auto s = button.onDown.Subscribe([&] { ++downs; });

  PointerEventData press;
  press.button = MouseButton::Left;
  press.eventSystem = events;
  button.OnPointerDown(press);
  EXPECT_EQ(downs, 1);
  EXPECT_EQ(sounds, 1);
  EXPECT_FLOAT_EQ(button.object().transform.localScale.x, 1.7f);
  button.OnPointerUp(press);
  EXPECT_FLOAT_EQ(button.object().transform.localScale.x, 2.0f);

  // Copies the press and changes only the mouse button, so the missing sound and unchanged scale
  // are due to that alone.
  PointerEventData right = press;
  right.button = MouseButton::Right;
  button.OnPointerDown(right);
  EXPECT_EQ(sounds, 1);
  EXPECT_FLOAT_EQ(button.object().transform.localScale.x, 2.0f);

  button.SetInteractable(false);
  button.OnPointerDown(press);
  EXPECT_EQ(sounds, 1);  // silent, but it still reacts to the press
  EXPECT_FLOAT_EQ(button.object().transform.localScale.x, 1.7f);
  button.OnPointerUp(press);
}

}  // namespace
}  // namespace qm
