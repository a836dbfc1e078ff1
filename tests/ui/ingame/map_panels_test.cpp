// The panels of the map's canvas that stop the game (the back panel, the manual and the result
// panel) answer the mouse, the fingers, the keyboard and the controller as the player uses them:
// through the real event system, reading a pointer the way the platform fills it and the keys
// through the game's own input bindings.
//
// Contents:
//   The panels' canvas
//   Clicks, touches and the keyboard
//   Focus and figures
//   A whole road

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "config/libraries.h"
#include "engine/draw/render.h"
#include "engine/input/input_map.h"
#include "engine/runtime/engine.h"
#include "engine/runtime/localisation.h"
#include "engine/runtime/preferences.h"
#include "engine/ui/ui.h"
#include "input/input_controls_helper.h"
#include "presentation/sprites.h"
#include "simulation/day_history.h"
#include "simulation/interfaces.h"
#include "support/test_files.h"
#include "ui/ingame/map_ui_canvas.h"
#include "ui/ingame/navigation.h"
#include "ui/ingame/panel_test_support.h"
#include "ui/ingame/playable_map_fixture.h"

namespace qm {
namespace {

// Each canvas test builds a fresh MapPanels, opens one panel through a Shown entry, changes the
// pointer or key state and runs frames. It then compares what came of it: the log of canvas
// events, the panel's own choice, the selected object or the vertices drawn. Input is state rather
// than calls, so a press counts only once a frame has run after it, and Frame then clears the
// parts that last a single frame. The last test uses a whole PlayableMap instead. This directory
// supplies the languages and the key bindings.
const std::filesystem::path kAssets = QM_DEFAULT_ASSETS_DIR;

// ---- The panels' canvas ----

using test::Day;
using test::StoredDays;

// The map's canvas as the map scene builds it, on a 1920x1080 window, with two stored days.
// Nothing of the game is there: what a button does shows in the canvas's events (logged) and in
// the panels themselves.
class MapPanels {
 public:
  MapPanels()
      : preferences_(dir_.path() / "preferences.json"),
        localisation_(Localisation::LoadDirectory(kAssets / "lang"), preferences_),
        input_(LoadGameInputBindings(kAssets / "input.json")) {
    // The figures are the day's index, its money and the total: index 0 shows as day 1 with 12 345
    // and 1 556. They are stored before the canvas is built on them.
    stored.days = {Day(0, 12345, 1556), Day(1, 200, 2400)};
    // The helper is shared by the whole program and points at this object's input map until the
    // destructor resets it, so only one MapPanels may be alive at a time.
    InputControlsHelper::Init(&input_);
    InputControlsHelper::SetAllMapsEnabled(false);
    // The engine reads devices through this hook, so a key put into devices has no effect until
    // the next frame.
    engine.pollInput = [this] { input_.Update(devices); };
    render.viewport = {1920, 1080};
    // The event system keeps the addresses of pointer and render, so the tests steer it by
    // changing those members in place.
    events = &scene.CreateObject("EventSystem").Add<EventSystem>(&pointer, &render);
    events->deselectOnBackgroundPress = false;  // as on the map
    UseGameNavigationInput(*events);
    MapCanvasContext context;
    context.render = &render;
    context.panels = {&settings, nullptr, &localisation_};
    context.userData = &stored;
    canvas = &BuildMapUICanvas(scene, context);
    MapUICanvasController& c = *canvas;
    // Makes one handler per event. The text is captured as a pointer, which is fine for the string
    // literals passed below, since they live as long as the program.
    auto logs = [this](const char* what) { return [this, what](MapUICanvasController*) { log.push_back(what); }; };
    subscriptions_.push_back(c.OnBackButtonClickEvent.Subscribe(logs("back button")));
    subscriptions_.push_back(c.OnManualButtonClickEvent.Subscribe(logs("manual button")));
    subscriptions_.push_back(c.OnBackPanelQuitEvent.Subscribe(logs("quit")));
    subscriptions_.push_back(c.OnBackPanelResumeEvent.Subscribe(logs("resume")));
    subscriptions_.push_back(c.OnManualPanelResumeEvent.Subscribe(logs("manual resume")));
    // This event carries a number, logged with its name, so a test can tell which day was asked
    // for, as in "restart 2".
    subscriptions_.push_back(c.OnBackPanelRestartDayEvent.Subscribe(
        [this](MapUICanvasController*, IntEventArgs e) { log.push_back("restart " + std::to_string(e.Value)); }));
    Frame();
  }
  ~MapPanels() {
    // The objects go first, while everything they point to still exists: pointer and render are
    // declared after engine and would otherwise be destroyed before it, leaving the event system
    // with dead addresses.
    for (const auto& s : engine.scenes()) s->DestroyAll();
    InputControlsHelper::Init(nullptr);
  }
  // The handlers capture this and the event system points at members, so a copy would still be
  // tied to the first object.
  MapPanels(const MapPanels&) = delete;
  MapPanels& operator=(const MapPanels&) = delete;

  BackPanelUIController& back() const { return *canvas->BackPanelUIController_; }
  ManualPanelUIController& manual() const { return *canvas->ManualPanelUIController_; }
  LostAnimationPanelUIController& lost() const { return *canvas->LostAnimationPanelUIController_; }
  WonAnimationPanelUIController& won() const { return *canvas->WonAnimationPanelUIController_; }

  // One frame; the pointer keeps its position and held button, lifted fingers go.
  void Frame() {
    // The engine sees the input first and the one-frame flags are cleared afterwards, so a button
    // going down or up is seen by exactly one frame. buttonHeld is left alone and must be released
    // by the caller.
    engine.Frame(test::kPanelFrame);
    pointer.buttonDown = {};
    pointer.buttonUp = {};
    std::erase_if(pointer.touches,
                  [](const Touch& t) { return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled; });
    // A finger that has just begun becomes stationary, otherwise the next frame would take it for
    // a new touch.
    for (Touch& t : pointer.touches) t.phase = TouchPhase::Stationary;
  }
  void Seconds(float seconds) {
    // Rounds up to whole frames, so slightly more time than asked may pass; zero runs no frame.
    for (float t = 0.0f; t < seconds; t += test::kPanelFrame) Frame();
  }
  Vec2 ScreenPoint(const SceneObject& o) const {
    // The middle of the rectangle is in canvas units and is scaled to window pixels, which is what
    // the pointer state holds. The object must have a RectTransform.
    return render.canvas.CanvasToScreen(render.viewport).Apply(o.Get<RectTransform>()->WorldRect().center());
  }
  // A left click, or a finger's tap, at the middle of an interface object: down, then up a frame later.
  void Press(const SceneObject& o, bool touch) {
    const Vec2 at = ScreenPoint(o);
    if (touch) {
      // The first Frame turns this touch stationary and keeps it in the list, so back() still
      // finds it to end it; the second Frame then removes it. The mouse position is not changed on
      // this path.
      pointer.touches.push_back({3, at, {}, TouchPhase::Began});
      Frame();
      pointer.touches.back().phase = TouchPhase::Ended;
      Frame();
      return;
    }
    pointer.mousePosition = at;
    // Down and held are set together, as on the frame a real button is pressed. Frame clears only
    // the first, so the release below has to clear held itself.
    pointer.buttonDown[0] = pointer.buttonHeld[0] = true;
    Frame();
    pointer.buttonHeld[0] = false;
    pointer.buttonUp[0] = true;
    Frame();
  }
  // A key of the keyboard pressed for a frame.
  void Key(const std::string& name) {
    devices.keysHeld.insert(name);
    Frame();
    // The second frame runs with no key held, so pressing the same key again counts as a new
    // press.
    devices.keysHeld.clear();
    Frame();
  }
  std::string Selected() const {
    const SceneObject* s = events->currentSelectedGameObject();
    return s != nullptr ? s->name() : "";
  }

  // Members are initialised in this order, which the later ones need: the preferences file lies in
  // dir_, localisation_ takes preferences_, and scene and host are made from engine.
  test::TempDir dir_;
  Preferences preferences_;
  Localisation localisation_;
  InputMap input_;
  InputDeviceState devices;
  SettingsSO settings;
  StoredDays stored;
  Engine engine;
  Scene& scene = engine.CreateScene("MAP_000");
  Component& host = scene.CreateObject("Host").Add<test::PanelHost>();
  RenderSettings render;
  PointerState pointer;
  EventSystem* events = nullptr;
  MapUICanvasController* canvas = nullptr;
  std::vector<std::string> log;

 private:
  // Declared last and so destroyed first, before the log its handlers write to.
  std::vector<Subscription> subscriptions_;
};

// How each panel is shown, as the in-game interface shows it.
struct Shown {
  const char* name;
  // Opening may run frames of its own, as the animated panels do, so the input state can advance
  // inside it.
  std::function<void(MapPanels&)> open;
  std::function<SceneObject&(MapPanels&)> panel;
};

// The show sequences receive the addresses of these sentences and run over many frames, so they
// live at namespace scope rather than in a lambda.
const WinningSentence kWinning{"win/long", "win/box", "win/foot"};
const LosingSentence kLosing{"lose/long", "lose/side", "sentences/lose_1_try_again"};

// The flag tells whether the game can be resumed. It also changes where the panel opens: on card 2
// here, on card 1 after a game.
const Shown kBackResumable{"the back panel", [](MapPanels& m) { m.back().DisplayPanel(true); },
                           [](MapPanels& m) -> SceneObject& { return m.back().object(); }};
const Shown kBackGameOver{"the back panel after a game", [](MapPanels& m) { m.back().DisplayPanel(false); },
                          [](MapPanels& m) -> SceneObject& { return m.back().object(); }};
const Shown kManual{"the manual", [](MapPanels& m) { m.manual().DisplayPanel(); },
                    [](MapPanels& m) -> SceneObject& { return m.manual().object(); }};
const Shown kLost{"the lost game",
                  [](MapPanels& m) {
                    m.host.StartSequence(m.lost().DoAnimateShow(nullptr, &kLosing, 1000, 1556, 1500));
                    m.Seconds(0.5f);  // it listens after a moment
                  },
                  [](MapPanels& m) -> SceneObject& { return m.lost().object(); }};
const Shown kWon{
    "the won game",
    [](MapPanels& m) {
      // The won game and the money goal share one panel; the sequence that shows it decides what
      // its left button means, choice 5 here and choice 4 for the goal.
      m.host.StartSequence(m.won().DoAnimateShowAtEndOfGame(nullptr, nullptr, &kWinning, 1000, 4200, 1500));
      m.Seconds(0.5f);
    },
    [](MapPanels& m) -> SceneObject& { return m.won().object(); }};
const Shown kGoal{"the money goal",
                  [](MapPanels& m) {
                    m.host.StartSequence(m.won().DoAnimateShowAtMoneyGoalReached(
                        nullptr, &kWinning, true, false, MapChainingEnum::None, nullptr, -1, 0, false));
                    m.Seconds(0.5f);
                  },
                  [](MapPanels& m) -> SceneObject& { return m.won().object(); }};
// Nothing is opened and the canvas itself counts as the panel, so the map's own buttons are
// examined. The keyboard test leaves this entry out, having no panel to stay inside.
const Shown kMap{"the map", [](MapPanels&) {}, [](MapPanels& m) -> SceneObject& { return m.canvas->object(); }};

// The buttons of a shown panel that the player can reach.
std::vector<Selectable*> ButtonsOf(const SceneObject& panel) {
  std::vector<Selectable*> out;
  // The list holds the selectables of the whole interface, so each is kept only if walking up its
  // parents meets the panel.
  for (Selectable* s : Selectable::allSelectables()) {
    bool inside = false;
    for (const SceneObject* o = &s->object(); o != nullptr && !inside; o = o->parent()) inside = o == &panel;
    // A navigation mode of None takes a button out of the keyboard's reach, so it is left out even
    // when it can be clicked.
    if (inside && s->IsActiveAndEnabled() && s->IsInteractable() && s->navigation.mode != Navigation::Mode::None) {
      out.push_back(s);
    }
  }
  return out;
}

// The panel itself counts as inside. Null gives false, so a move that loses the selection
// altogether fails the keyboard test too.
bool Inside(const SceneObject* o, const SceneObject& panel) {
  for (; o != nullptr; o = o->parent()) {
    if (o == &panel) return true;
  }
  return false;
}

// The whole log is compared as one text, so an extra event fails a case as surely as a missing
// one: "resume, quit" is not "resume".
std::string Joined(const std::vector<std::string>& log) {
  std::string out;
  for (const std::string& s : log) out += (out.empty() ? "" : ", ") + s;
  return out;
}

// ---- Clicks, touches and the keyboard ----

TEST(MapPanels, EveryButtonOfThePanelsTakesAClickAndATouch) {
  using Button = std::function<UIButton&(MapPanels&)>;
  using Outcome = std::function<std::string(MapPanels&)>;
  // Buttons that raise a canvas event are judged by the log; the others by the state they leave in
  // their panel, either the selected card or the choice as a number.
  const Outcome logged = [](MapPanels& m) { return Joined(m.log); };
  const Outcome card = [](MapPanels& m) { return "card " + std::to_string(m.back().SelectedIndex()); };
  const Outcome won = [](MapPanels& m) { return "choice " + std::to_string(ToInt(m.won().PlayerChoice())); };
  const Outcome lost = [](MapPanels& m) { return "retry " + std::to_string(ToInt(m.lost().PlayerChoice())); };
  // For the arrows, which are reached by object name. The result is used without a check, so the
  // name must match a child of the back panel.
  const auto child = [](const char* name) {
    return [name](MapPanels& m) -> UIButton& { return *m.back().object().FindChild(name)->Get<UIButton>(); };
  };
  struct Case {
    const Shown* shown;
    const char* button;
    Button find;
    Outcome outcome;
    std::string expected;
  };
  // The expected numbers follow from the opening card. The resumable panel opens on card 2, so "<"
  // gives card 1 and a restart asks for 2. After a game it opens on card 1, so the arrows give 0
  // and 2 and a restart asks for 1.
  const Case cases[] = {
      {&kBackResumable, "Restart", [](MapPanels& m) -> UIButton& { return m.back().RestartButton(); }, logged,
       "restart 2"},
      {&kBackResumable, "Resume", [](MapPanels& m) -> UIButton& { return m.back().ResumeButton(); }, logged, "resume"},
      {&kBackResumable, "Quit", [](MapPanels& m) -> UIButton& { return m.back().QuitButton(); }, logged, "quit"},
      {&kBackResumable, "<", child("Previous"), card, "card 1"},
      {&kBackGameOver, "<", child("Previous"), card, "card 0"},
      {&kBackGameOver, ">", child("Next"), card, "card 2"},
      {&kBackGameOver, "Restart", [](MapPanels& m) -> UIButton& { return m.back().RestartButton(); }, logged,
       "restart 1"},
      {&kBackGameOver, "Quit", [](MapPanels& m) -> UIButton& { return m.back().QuitButton(); }, logged, "quit"},
      {&kManual, "close", [](MapPanels& m) -> UIButton& { return m.manual().CloseButton(); }, logged, "manual resume"},
      {&kLost, "One more time", [](MapPanels& m) -> UIButton& { return *m.lost()._skipButton; }, lost, "retry 1"},
      {&kWon, "Replay", [](MapPanels& m) -> UIButton& { return *m.won()._leftButton; }, won, "choice 5"},
      {&kWon, "Leave", [](MapPanels& m) -> UIButton& { return *m.won()._rightButton; }, won, "choice 1"},
      {&kGoal, "Continue", [](MapPanels& m) -> UIButton& { return *m.won()._leftButton; }, won, "choice 4"},
      {&kGoal, "Leave", [](MapPanels& m) -> UIButton& { return *m.won()._rightButton; }, won, "choice 1"},
      {&kMap, "pause", [](MapPanels& m) -> UIButton& { return *m.canvas->BackButton->Get<UIButton>(); }, logged,
       "back button"},
      {&kMap, "?", [](MapPanels& m) -> UIButton& { return *m.canvas->ManualButton->Get<UIButton>(); }, logged,
       "manual button"},
  };
  for (const Case& c : cases) {
    for (const bool touch : {false, true}) {
      SCOPED_TRACE(std::string(c.shown->name) + ": " + c.button + (touch ? ", touched" : ", clicked"));
      // A new canvas for each press, since a press changes the panel and the log that the next one
      // would be judged by.
      MapPanels m;
      c.shown->open(m);
      m.Frame();
      UIButton& button = c.find(m);
      ASSERT_TRUE(button.object().activeInHierarchy());
      m.Press(button.object(), touch);
      m.Frame();
      EXPECT_EQ(c.outcome(m), c.expected);
    }
  }
}

TEST(MapPanels, KeyboardMovesWithAPanelOpenNeverLeaveIt) {
  for (const Shown* shown : {&kBackResumable, &kBackGameOver, &kManual, &kLost, &kWon, &kGoal}) {
    SCOPED_TRACE(shown->name);
    MapPanels m;
    shown->open(m);
    m.Frame();
    const SceneObject& panel = shown->panel(m);
    const std::vector<Selectable*> buttons = ButtonsOf(panel);
    // With no buttons the loops below would check nothing and still pass.
    ASSERT_FALSE(buttons.empty());
    for (const Selectable* from : buttons) {
      for (const char* key : {"Left", "Right", "Up", "Down"}) {
        SCOPED_TRACE(from->object().name() + " " + key);
        // Selected anew before each key, so all four directions start from the same button.
        // Staying on it is accepted; only ending outside the panel, or on nothing, fails.
        m.events->SetSelectedGameObject(&from->object());
        m.Key(key);
        EXPECT_TRUE(Inside(m.events->currentSelectedGameObject(), panel)) << m.Selected();
      }
    }
    // From the map's own buttons behind the panel, or from nothing, a move enters the panel; and
    // what lies behind it is never pressed.
    for (SceneObject* from : {m.canvas->ManualButton, m.canvas->BackButton, static_cast<SceneObject*>(nullptr)}) {
      SCOPED_TRACE(from != nullptr ? from->name() : "nothing selected");
      m.events->SetSelectedGameObject(from);
      // Return would press the selected map button if the panel did not hold it back; the count at
      // the end of the test shows whether that happened.
      if (from != nullptr) m.Key("Return");
      m.Key("Left");
      EXPECT_TRUE(Inside(m.events->currentSelectedGameObject(), panel)) << m.Selected();
    }
    EXPECT_EQ(
        std::count(m.log.begin(), m.log.end(), "manual button") + std::count(m.log.begin(), m.log.end(), "back button"),
        0);
  }
}

// ---- Focus and figures ----

// The vertices drawn in a band around an interface object (between 3 and 14 canvas units outside
// its rectangle), where a focus mark shows and the object's own picture does not reach.
std::vector<std::tuple<int, int, uint32_t>> DrawnAround(MapPanels& m, const SceneObject& o) {
  // The scene is drawn into a list of vertices with no window, by a renderer made anew for each
  // call from the present render settings.
  DrawableRegistry drawables;
  RegisterSpriteDrawings(drawables);
  RenderSystem renderer(drawables);
  renderer.settings = m.render;
  DrawList list;
  renderer.Build(m.engine, list);
  const Affine2 toScreen = m.render.canvas.CanvasToScreen(m.render.viewport);
  const Rect r = o.Get<RectTransform>()->WorldRect();
  // Grows the rectangle by out canvas units on every side before scaling, so the band keeps its
  // proportion to the button whatever the window's size.
  auto screenRect = [&](float out) {
    const Vec2 a = toScreen.Apply({r.x - out, r.y - out});
    const Vec2 b = toScreen.Apply({r.x + r.w + out, r.y + r.h + out});
    return Rect{a.x, a.y, b.x - a.x, b.y - a.y};
  };
  const Rect outer = screenRect(14.0f);
  const Rect inner = screenRect(3.0f);
  std::vector<std::tuple<int, int, uint32_t>> out;
  for (const DrawVertex& v : list.vertices()) {
    const Vec2 p{v.x, v.y};
    // Keeps what is in the outer rectangle but not in the inner one. The 3 units of margin drop
    // the corners of the object's own picture.
    if (!outer.Contains(p) || inner.Contains(p)) continue;
    // Packs the colour with red in the top byte and alpha in the lowest, so opaque red is
    // 0xFF0000FF. The colour takes part in the comparison, and a tint alone counts as a change.
    const uint32_t rgba = static_cast<uint32_t>(v.color.r) << 24 | static_cast<uint32_t>(v.color.g) << 16 |
                          static_cast<uint32_t>(v.color.b) << 8 | v.color.a;
    out.emplace_back(static_cast<int>(v.x), static_cast<int>(v.y), rgba);
  }
  // Sorted, so that two drawings compare equal whatever order their vertices were emitted in.
  std::sort(out.begin(), out.end());
  return out;
}

TEST(MapPanels, TheButtonWithTheKeyboardsFocusIsMarked) {
  for (const Shown* shown : {&kBackResumable, &kBackGameOver, &kManual, &kLost, &kWon, &kGoal, &kMap}) {
    SCOPED_TRACE(shown->name);
    MapPanels m;
    shown->open(m);
    m.Key("F9");  // the keyboard is the last device used
    const std::vector<Selectable*> buttons = ButtonsOf(shown->panel(m));
    ASSERT_FALSE(buttons.empty());
    for (const Selectable* button : buttons) {
      SCOPED_TRACE(button->object().name());
      // The unfocused picture is taken anew for each button, so it holds no mark left by the one
      // before.
      m.events->SetSelectedGameObject(nullptr);
      m.Frame();
      const auto unfocused = DrawnAround(m, button->object());
      m.events->SetSelectedGameObject(&const_cast<Selectable*>(button)->object());
      m.Frame();
      const auto focused = DrawnAround(m, button->object());
      // Only a difference is asked for, which leaves the mark's shape and colour free to change.
      EXPECT_NE(focused, unfocused);
      m.events->SetSelectedGameObject(nullptr);
      m.Frame();
      EXPECT_EQ(DrawnAround(m, button->object()), unfocused);  // the mark goes with the focus
    }
  }
}

TEST(MapPanels, TheBackPanelShowsTheStoredDaysMoneyGrouped) {
  MapPanels m;
  m.back().DisplayPanel(false);  // on the last day played: the first stored one (day index 0 here)
  m.Seconds(0.7f);
  // The same controller serves every card, so this reference stays good after moving to the next
  // day.
  const SelectedSavedDayPanelUIController& figures = m.back().SavedDayList().SelectedSavedDayController();
  EXPECT_EQ(figures.DayNumberText().text, "1");
  EXPECT_EQ(figures.CurrentMoneyText().text, "12 345");
  EXPECT_EQ(figures.CurrentTotalMoneyText().text, "1 556");
  m.Press(*m.back().object().FindChild("Next"), false);
  m.Seconds(0.7f);
  EXPECT_EQ(figures.DayNumberText().text, "2");
  EXPECT_EQ(figures.CurrentMoneyText().text, "200");
  EXPECT_EQ(figures.CurrentTotalMoneyText().text, "2 400");
}

// ---- A whole road ----

// The whole road of a mouse-only player on a real map: the lost game's button, then a restart
// from the back panel, each a click where the button shows.
TEST(MapPanels, AfterALostGameTheMouseRestartsADay) {
  test::PlayableMap map;
  ASSERT_TRUE(map.StartGame());
  MapUICanvasController& canvas = map.canvas();
  // The end of a lost game is started directly, so no day has to be played and lost first.
  map.game().StartSequence(map.ui().DoOnGameControllerEndOfGameLost(0, 120, 1500));
  LostAnimationPanelUIController& lost = *canvas.LostAnimationPanelUIController_;
  // RunUntil stops at its limit and reports failure, so a panel that never listens fails the test
  // instead of hanging it.
  ASSERT_TRUE(map.RunUntil([&] { return lost.IsListening(); }, 2000));
  map.ClickInterface(lost._skipButton->object());
  BackPanelUIController& back = *canvas.BackPanelUIController_;
  ASSERT_TRUE(map.RunUntil([&] { return back.IsDisplayed(); }, 100));
  map.Seconds(0.5f);
  // Checked before the click, since a press made while the interface is not listening would be
  // lost and the wait below would fail for an unclear reason.
  ASSERT_TRUE(map.ui().IsListening());
  map.ClickInterface(back.RestartButton().object());
  // Both conditions are needed: the restart is over only when the interface listens again and the
  // pause behind the panel has been lifted.
  ASSERT_TRUE(map.RunUntil([&] { return map.ui().IsListening() && !map.ui().GameIsPaused(); }, 1000));
  EXPECT_FALSE(back.IsDisplayed());
  EXPECT_EQ(map.game().CurrentDayIndex(), 0);
}

}  // namespace
}  // namespace qm
