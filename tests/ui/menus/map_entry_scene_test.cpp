// Tests of the map entry scene built whole on a real engine, canvas and event system, over a real
// user data facade on a temporary directory: which milestones open and which one is selected for
// what the player has finished, the gauges and completed marks, the milestones without a money
// goal, the leaderboard scores asked of the real leaderboard service answered by a scripted store,
// a locked milestone refusing to play, the listening delays around the buttons and the
// leaderboard panel, the way back, the keyboard and controller between the play buttons, and the
// description under the title.
//
// Contents:
//   Fixture
//   Unlocking and selection
//   Leaderboard scores
//   Buttons, delays and the way back
//   Keyboard and controller
//   Description
//   Layout

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/draw/draw.h"
#include "engine/draw/render.h"
#include "engine/input/input_map.h"
#include "engine/runtime/engine.h"
#include "engine/runtime/localisation.h"
#include "engine/runtime/preferences.h"
#include "engine/sdl/sdl_context.h"
#include "engine/sdl/video.h"
#include "engine/ui/ui.h"
#include "input/input_actions.h"
#include "input/input_controls_helper.h"
#include "persistence/user_data.h"
#include "persistence/user_data_test_support.h"
#include "presentation/fake_audio.h"
#include "presentation/sound_manager.h"
#include "presentation/sprites.h"
#include "services/leaderboard_manager.h"
#include "services/store_manager.h"
#include "simulation/data_helper.h"
#include "support/fake_leaderboard_store.h"
#include "support/test_files.h"
#include "ui/menus/leaderboard_panels.h"
#include "ui/menus/map_descriptions.h"
#include "ui/menus/map_entry_scene.h"

namespace qm {
namespace {

using test::FakeLeaderboardAnswer;
using test::FakeLeaderboardCall;

// The path comes from a build macro, so the fixture reads the game's own language files and
// input.json instead of copies made for the tests.
const std::filesystem::path kAssets = QM_DEFAULT_ASSETS_DIR;
// Seconds per frame. The delays checked below are counted in these steps: a Click or a Key spends
// two frames, 0.04 s, which counts towards the time a test has let pass.
constexpr float kFrame = 0.02f;
// Put into the settings by the fixture and compared with a panel's background by equality, so a
// match means the panel was given the completed colour and not just a similar green.
constexpr Color kCompleted{0.28f, 0.55f, 0.38f, 1.0f};
// The animation names are held as strings of the whole program: UnlockCase copies them, while
// ScoreCase keeps bare pointers from c_str(), which stay valid only as long as these constants
// exist unchanged.
const std::string kPlay(EntryMapPanelUIController::PLAY_ANIMATION);
const std::string kLocked(EntryMapPanelUIController::LOCKED_ANIMATION);
const std::string kPlayLB(EntryMapPanelUIController::LB_ANIMATION);
const std::string kLBReached(EntryMapPanelUIController::LB_BUTTON_LB_ANIMATION);
const std::string kLBNoConnection(EntryMapPanelUIController::LB_BUTTON_NO_CONNECTION_ANIMATION);

// ---- Fixture ----

std::shared_ptr<MapConfigSO> Milestone(const std::string& id, MilestoneEnum m, std::vector<int64_t> goals,
                                       bool hasMoneyGoal = true, std::optional<std::string> leaderboard = {}) {
  // Builds one milestone. The goals do double duty: their count is the number of days and the last
  // is the money to reach, so {90, 150, 200} is shown as 3 days and a goal of 200.
  auto config = std::make_shared<MapConfigSO>();
  config->MapID = MapID(id, m);
  config->SceneName = id;
  config->DailyGoals = std::move(goals);
  // When false, the amounts in the goals no longer decide whether the milestone is finished; only
  // the number of days played does.
  config->_lastDailyGoalIsObjective = hasMoneyGoal;
  // Left empty, the milestone has no leaderboard. A name given here has to equal the Name of a
  // board handed to the leaderboard service, as "MAP_2_LB" does in Catalogue and Board.
  config->Leaderboard = std::move(leaderboard);
  return config;
}

// The order of the milestones matters: it is the order of the scene's panels and the order in
// which they unlock, so Panel(k) shows the k-th one given here.
std::shared_ptr<MapEntryConfigSO> Entry(const std::string& id, std::string title,
                                        std::vector<std::shared_ptr<const MapConfigSO>> milestones) {
  auto entry = std::make_shared<MapEntryConfigSO>();
  entry->ID = id;
  entry->_title = std::move(title);
  entry->MilestonedMaps = std::move(milestones);
  return entry;
}

// E0: four milestones with goals 100 to 400 and the Map of the Moment. E1: a milestone without a
// money goal (three days), then one with a goal. E2: a milestone with a leaderboard, then another.
MapEntryConfigLibrarySO Catalogue() {
  // UnlockTest, NoMoneyGoalTest and ScoreTest repeat figures from this table, such as the goals
  // 100 to 400 and the day counts, so a change here has to be made in their expectations too.
  MapEntryConfigLibrarySO catalogue;
  catalogue._mapEntryConfigs = {
      Entry("E0", "Fernhollow",
            {Milestone("MAP_0", MilestoneEnum::M0, {50, 100}), Milestone("MAP_0", MilestoneEnum::M1, {90, 150, 200}),
             Milestone("MAP_0", MilestoneEnum::M2, {100, 200, 250, 300}),
             Milestone("MAP_0", MilestoneEnum::M3, {100, 200, 300, 350, 400})}),
      Entry("E1", "Ashbrook",
            {Milestone("MAP_1", MilestoneEnum::M0, {10, 20, 30}, false), Milestone("MAP_1", MilestoneEnum::M1, {100})}),
      Entry("E2", "Saltmere",
            {Milestone("MAP_2", MilestoneEnum::M0, {100}, true, "MAP_2_LB"),
             Milestone("MAP_2", MilestoneEnum::M1, {200})}),
  };
  return catalogue;
}

LeaderboardSO Board() {
  // The name ties this board to E2's first milestone. With another name the service would know no
  // board for that milestone, and the score tests would have nothing to show.
  LeaderboardSO b;
  b.Name = "MAP_2_LB";
  b.SteamID = "steam-lb";
  return b;
}

// The scene as the game builds it, on a 1920x1080 window, with the real leaderboard service
// answered by the scripted store, the keyboard and controller read through the game's bindings,
// and the scene changes recorded.
class MapEntrySceneTest : public ::testing::Test {
 protected:
  // Sets up everything the scene leans on before a test touches it. The scene itself is not built
  // yet: tests first record progress, script answers or change the window, and then call Open.
  MapEntrySceneTest()
      : localisation(Localisation::LoadDirectory(kAssets / "lang"), preferences),
        input(LoadGameInputBindings(kAssets / "input.json")) {
    LogSink::SetConsole(nullptr);
    settings.UnLockMapEntryIndex = 0;  // the Map of the Moment opens with E0's first milestone
    settings.EntryMapCompleted_BGColor = kCompleted;
    library.Negative.Clip.clip = "negative";
    library.Button.Clip.clip = "button";
    // The scripted audio has no real sound files to measure, so the two clips that the buttons
    // play are given a length here.
    audio.clipLengths["negative"] = 0.1f;
    audio.clipLengths["button"] = 0.1f;
    // Built in the body and not in the member list, so that the settings already hold the test's
    // values when the manager receives them.
    user = std::make_unique<UserDataManager>(catalogue, settings);
    user->Init();
    catalogue.MapOfTheMoment = test::MapOfTheMoment("E0", "MOTM_0");
    store.Init();
    leaderboards.Init();
    // The board has to be known to the service and the scripted store attached before Open,
    // because the scene asks for scores as soon as it starts.
    leaderboards.SetLeaderboards({Board()});
    leaderboards.SetStore(&fake);
    fake.DriveFrom(scene.CreateObject("GlobalControllers"));
    // The helper keeps a pointer to this fixture's input map beyond the constructor, which is why
    // the destructor resets it to null.
    InputControlsHelper::Init(&input);
    // Tests never write to the input map. They change the devices' state, and this hook turns that
    // state into the game's actions when the engine polls.
    engine.pollInput = [this] { input.Update(devices); };
    render.viewport = {1920, 1080};
    engine.time.timeScale = 0.0f;  // the scene's delays run on real time
  }
  ~MapEntrySceneTest() override {
    // The scenes go first, while the settings, sound, user data and services that their components
    // point to still exist. The members are destroyed only after this body has run.
    for (const auto& s : engine.scenes()) s->DestroyAll();
    // The scripted store is declared after the leaderboard service and so is destroyed before it;
    // detaching it here keeps the service from holding a pointer to a dead object.
    leaderboards.SetStore(nullptr);
    InputControlsHelper::Init(nullptr);
  }

  // Plays a milestone from the start through days reaching these totals.
  void Play(const std::string& entryID, const MapID& mapID, const std::vector<int64_t>& totals) {
    // Saves one day per total. The totals are running sums, not daily earnings: {5, 9, 14} is
    // three days ending at 14. Tests call this before Open so that the scene starts from the
    // recorded progress.
    user->StartPlayingANewMap(mapID);
    for (const MapDay& day : test::RunOf(totals)) user->UpdateSavedGame(entryID, mapID, day, false);
  }

  // Opens the scene on an entry, as the menu leaves it, and lets it start.
  MapEntrySceneUIController& Open(const std::string& entryID, bool fromMapOfTheMoment = false) {
    // The selected entry and the origin flag travel through the user data, as they do between the
    // menu and this scene, so both must be written before the scene is built and reads them.
    user->UpdateSelectedMapEntryID(entryID);
    user->UpdateIsTransitioningToMapEntrySceneFromMotMMenu(fromMapOfTheMoment);
    MenusContext context;
    context.panels = {&settings, &sound, texts};
    // The pointer is read here, once. A test that brings its own texts must therefore set it
    // before calling Open.
    context.localisation = texts;
    context.render = &render;
    context.pointer = &pointer;
    context.userData = user.get();
    context.catalogue = &catalogue;
    context.leaderboards = &leaderboards;
    // The request is only recorded and no scene is loaded, so the map entry scene stays alive
    // after a launch and a test can go on clicking to prove that nothing more happens.
    context.transitionToScene = [this](const std::string& name) { transitions.push_back(name); };
    // Reads the fixture's set of released keys at the time of the call. This route bypasses the
    // input map, so Escape reaches the scene even though no device state changes.
    context.keyReleased = [this](std::string_view key) { return released.count(std::string(key)) > 0; };
    BuildMapEntryScene(scene, context);
    // The first frame lets the components start and make their first selection. It also counts
    // towards the listening delay, so a test stands at 0.02 s when Open returns.
    Frame();
    controller = scene.FindComponent<MapEntrySceneUIController>();
    return *controller;
  }

  // One frame; the pointer keeps its position, released keys last one frame.
  void Frame() {
    engine.Frame(kFrame);
    // Down and up are events of a single frame and are cleared here; left set, one click would be
    // seen again on the next frame. The held state and the position are kept, so Click has to
    // reset the held button itself.
    pointer.buttonDown = {};
    pointer.buttonUp = {};
    released.clear();
  }
  void Run(float seconds) {
    // Rounding matters because 0.02 has no exact binary form: a quotient just under a whole number
    // would lose a frame if it were cut. Run(0.4f) gives 20 frames.
    const int frames = static_cast<int>(std::lround(seconds / kFrame));
    for (int i = 0; i < frames; ++i) Frame();
  }
  // A left click at the middle of an interface object: down, then up a frame later.
  void Click(const SceneObject& o) {
    // The rectangle is in canvas units and the pointer in window pixels, so the centre goes
    // through the canvas transform. Without it, clicks would miss on a window whose size differs
    // from the canvas's.
    const Rect r = o.Get<RectTransform>()->WorldRect();
    pointer.mousePosition = render.canvas.CanvasToScreen(render.viewport).Apply(r.center());
    pointer.buttonDown[0] = pointer.buttonHeld[0] = true;
    Frame();
    pointer.buttonHeld[0] = false;
    pointer.buttonUp[0] = true;
    Frame();
  }
  // A key of the keyboard, or a controller button, pressed for a frame.
  void Key(const std::string& name) {
    // The second frame, with the key up, makes the next call a new press. Without it, two calls
    // with "Right" would look like one key held down and the selection would not be sure to move
    // twice.
    devices.keysHeld.insert(name);
    Frame();
    devices.keysHeld.clear();
    Frame();
  }
  void ControllerButton(const std::string& name) {
    // The count stays at 1 after the press, like a controller that remains plugged in; only the
    // button is let go.
    devices.joystickCount = 1;
    devices.controllerButtonsHeld.insert(name);
    Frame();
    devices.controllerButtonsHeld.clear();
    Frame();
  }
  void ReleaseEscape() {
    // Only the release is reported, with no press before it. Frame clears the set afterwards, so
    // one call gives one cancel.
    released.insert("Escape");
    Frame();
  }

  // These accessors need Open to have run, since the controller is null until then. An index
  // beyond the scene's slots throws from at() instead of reading past the end.
  EntryMapPanelUIController& Panel(size_t k) const { return *controller->_milestonedEntryMaps.at(k); }
  EntryMapPanelUIController& MotM() const { return *controller->_additionalEntryMap; }
  bool MotMShown() const { return controller->_additionalMapPanelUIController->object().activeSelf(); }
  LBPanelUIController& LBPanel() const { return *controller->_lbPanelUIController; }
  SceneObject* Selected() const { return events()->currentSelectedGameObject(); }
  EventSystem* events() const { return scene.FindComponent<EventSystem>(); }
  int Plays(const std::string& clip) const {
    // Matches only calls that begin with the text. The space after the clip's name keeps "button"
    // from also counting a clip whose name merely starts with it.
    int n = 0;
    for (const auto& call : audio.calls) n += call.rfind("Play FX " + clip + " ", 0) == 0 ? 1 : 0;
    return n;
  }

  // The members are constructed in this order and destroyed in reverse, and several need earlier
  // ones: the preferences take the temporary directory, the localisation takes the preferences,
  // and the sound manager takes the engine, audio, library and preferences. Keep that order when
  // adding to them.
  test::DataDir data;
  test::TempDir dir;
  Preferences preferences{dir.path() / "prefs"};
  Localisation localisation;
  Localisation* texts = &localisation;  // the scene's texts: the game's, unless a test brings its own
  SettingsSO settings;
  MapEntryConfigLibrarySO catalogue = Catalogue();
  std::unique_ptr<UserDataManager> user;
  StoreManager store;
  LeaderboardManager leaderboards{store};
  test::FakeLeaderboardStore fake;
  InputMap input;
  InputDeviceState devices;
  Engine engine;
  test::FakeAudio audio;
  AudioLibrary library;
  SoundManager sound{engine, audio, library, preferences, 3u};
  // A reference to a scene owned by the engine, so the engine has to stay declared above it.
  Scene& scene = engine.CreateScene("MapEntryScene");
  RenderSettings render;
  PointerState pointer;
  std::set<std::string> released;
  std::vector<std::string> transitions;
  // Null until Open finds it in the scene; the scene owns it.
  MapEntrySceneUIController* controller = nullptr;
};

// These must equal the identifiers in Catalogue, because progress saved under any other ID would
// leave E0's panels unplayed.
const MapID kE0M0("MAP_0", MilestoneEnum::M0);
const MapID kE0M1("MAP_0", MilestoneEnum::M1);
const MapID kE0M2("MAP_0", MilestoneEnum::M2);
const MapID kE0M3("MAP_0", MilestoneEnum::M3);

// ---- Unlocking and selection ----

struct UnlockCase {
  const char* name;
  // Needs one value per milestone, in order, since the test indexes it for all four panels.
  std::vector<int64_t> bests;  // E0's milestones' best totals (goals 100, 200, 300, 400), 0: never played
  bool fromMapOfTheMoment;
  // One state per milestone, in the same order as the bests. The locked state doubles as the
  // expected value of MapIsLocked, so a case needs no separate flag.
  std::vector<std::string> looks;  // the play buttons' looks
  const char* selected;            // "0" to "3", or "MotM"
  bool motmShown;
};

class UnlockTest : public MapEntrySceneTest, public ::testing::WithParamInterface<UnlockCase> {};

// Saves the case's best totals, opens E0 and compares the four panels with what the totals should
// give. The expected marks, gauges and locks are worked out from the bests, goals and looks, so a
// case only lists what can't be derived.
TEST_P(UnlockTest, OpensEachMilestoneOnceThoseBeforeItAreFinishedAndSelectsTheFirstToPlay) {
  const UnlockCase& c = GetParam();
  const MapID ids[] = {kE0M0, kE0M1, kE0M2, kE0M3};
  // The last goal of each of E0's milestones in Catalogue.
  const int64_t goals[] = {100, 200, 300, 400};
  for (size_t k = 0; k < c.bests.size(); ++k) {
    // A single day with the best total is enough, even for the five-day milestone: with a money
    // goal, reaching the amount finishes the milestone and the days don't matter. A zero is
    // skipped so that no save exists at all.
    if (c.bests[k] > 0) Play("E0", ids[k], {c.bests[k]});
  }
  Open("E0", c.fromMapOfTheMoment);
  Frame();  // the gauges fill at the end of their first frame

  EXPECT_EQ(controller->_mapEntryTitle->text, "Fernhollow");
  EXPECT_FALSE(controller->_influencerPanelUIController->object().activeSelf());
  EXPECT_EQ(MotMShown(), c.motmShown);
  for (size_t k = 0; k < 4; ++k) {
    SCOPED_TRACE("milestone " + std::to_string(k));
    const EntryMapPanelUIController& panel = Panel(k);
    // With bests of 99 and 250, the second milestone has passed its goal of 200, but the first is
    // one short of 100. The second stays locked, so neither its completed mark nor its best score
    // may show.
    const bool finished = c.looks[k] != kLocked && c.bests[k] >= goals[k];  // a locked milestone is never finished
    EXPECT_EQ(panel.PlayButtonAnimator().CurrentState(), c.looks[k]);
    EXPECT_EQ(panel.MapIsLocked, c.looks[k] == kLocked);
    EXPECT_EQ(panel.MapHasAlreadyBeenFinished, finished);
    // E0's milestones have two, three, four and five daily goals, hence the index plus two.
    EXPECT_EQ(panel.TotalDaysText().text, std::to_string(k + 2));
    EXPECT_EQ(panel.DaysCaptionText().text, "days");
    EXPECT_EQ(panel.TotalMoneyText().text, DataHelper::FormatMoney(goals[k]));
    EXPECT_TRUE(panel.MoneyGoalPanel().activeSelf());
    EXPECT_EQ(panel.CompletedPanel().object().activeSelf(), finished);
    EXPECT_EQ(panel.BestScorePanel().activeSelf(), finished);
    EXPECT_EQ(panel.Background().color == kCompleted, finished);
    // None of E0's milestones names a leaderboard, so the podium and the ranking button stay
    // hidden even on finished ones.
    EXPECT_FALSE(panel.PodiumPanel().activeSelf());
    EXPECT_FALSE(panel.LBButton().object().activeSelf());
    if (finished) {
      EXPECT_EQ(panel.BestScoreText().text, DataHelper::FormatMoney(c.bests[k]));
    }
    // An unlocked milestone not finished yet shows its best's share of the goal.
    const bool gauge = !panel.MapIsLocked && !finished;
    EXPECT_EQ(panel.CompletionPanel().object().activeSelf(), gauge);
    if (gauge) {
      // The percentage is rounded down, so an unfinished milestone never claims 100%: 299 of 300
      // is 99.67 and reads "99%". The gauge itself keeps the exact fraction.
      const float fraction = static_cast<float>(c.bests[k]) / static_cast<float>(goals[k]);
      EXPECT_FLOAT_EQ(panel.CompletionPanel().GaugeImage().Percent(), fraction);
      EXPECT_EQ(panel.CompletionPanel().PercentText().text,
                std::to_string(static_cast<int>(std::floor(fraction * 100.0f))) + "%");
    }
  }
  const std::string selected = c.selected;
  // "MotM" has to be told apart first, because std::stoul throws on text that is not a number.
  const SceneObject* expected =
      selected == "MotM" ? &MotM().PlayButton().object() : &Panel(std::stoul(selected)).PlayButton().object();
  EXPECT_EQ(Selected(), expected);
  EXPECT_FALSE(user->GameSession_IsTransitioningToMapEntrySceneFromMotMMenu()) << "read once, then cleared";
  if (c.motmShown) {
    EXPECT_FALSE(MotM().MapIsLocked) << "the Map of the Moment is never locked";
    // 300 is the money goal of the Map of the Moment that the fixture registers, not one of E0's
    // own goals.
    EXPECT_EQ(MotM().TotalMoneyText().text, DataHelper::FormatMoney(300));
  }
}

// The bests sit on the edges of the rules. In ZeroAndOneFinished, 200 of 200 counts as finished
// while 299 of 300 does not, so the third milestone is open and selected. Arriving from the Map of
// the Moment selects its panel only when all four milestones are finished; otherwise the first one
// left to play wins.
INSTANTIATE_TEST_SUITE_P(
    Progress, UnlockTest,
    ::testing::Values(
        UnlockCase{"NewEntry", {0, 0, 0, 0}, false, {kPlay, kLocked, kLocked, kLocked}, "0", false},
        UnlockCase{"FirstStarted", {37, 0, 0, 0}, false, {kPlay, kLocked, kLocked, kLocked}, "0", false},
        UnlockCase{"ZeroAndOneFinished", {120, 200, 299, 0}, false, {kPlay, kPlay, kPlay, kLocked}, "2", true},
        UnlockCase{
            "OneFinishedAfterAnUnfinished", {99, 250, 0, 0}, false, {kPlay, kLocked, kLocked, kLocked}, "0", false},
        UnlockCase{"AllFinishedFromTheMenu", {100, 200, 300, 400}, false, {kPlay, kPlay, kPlay, kPlay}, "3", true},
        UnlockCase{
            "AllFinishedFromTheMapOfTheMoment", {100, 200, 300, 400}, true, {kPlay, kPlay, kPlay, kPlay}, "MotM", true},
        UnlockCase{"FromTheMapOfTheMomentWithMilestonesLeft",
                   {100, 50, 0, 0},
                   true,
                   {kPlay, kPlay, kLocked, kLocked},
                   "1",
                   true}),
    [](const auto& p) { return std::string(p.param.name); });

struct DaysCase {
  const char* name;
  std::vector<int64_t> days;  // the totals of the days played on E1's first milestone (three days)
  bool finished;
};

class NoMoneyGoalTest : public MapEntrySceneTest, public ::testing::WithParamInterface<DaysCase> {};

TEST_P(NoMoneyGoalTest, AMilestoneWithoutAMoneyGoalIsFinishedByPlayingAllItsDays) {
  const DaysCase& c = GetParam();
  // The totals stay under E1's listed goals of 10, 20 and 30, so 14 after three days can only
  // count as finished through the number of days. An empty list leaves the milestone without a
  // save.
  if (!c.days.empty()) Play("E1", MapID("MAP_1", MilestoneEnum::M0), c.days);
  Open("E1");
  Frame();

  const EntryMapPanelUIController& first = Panel(0);
  EXPECT_FALSE(first.MoneyGoalPanel().activeSelf());
  EXPECT_FALSE(first.CompletionPanel().object().activeSelf());
  EXPECT_FALSE(first.CompletedPanel().object().activeSelf());
  EXPECT_EQ(first.TotalDaysText().text, "3");
  EXPECT_FALSE(first.MapIsLocked);
  EXPECT_EQ(first.PlayButtonAnimator().CurrentState(), kPlay);
  EXPECT_EQ(first.MapHasAlreadyBeenFinished, c.finished);
  EXPECT_EQ(first.Background().color == kCompleted, c.finished);
  EXPECT_EQ(first.BestScorePanel().activeSelf(), c.finished);
  if (c.finished) {
    // Without a money goal the best score is still recorded: the total of the last day, 14 in the
    // finished case.
    EXPECT_EQ(first.BestScoreText().text, DataHelper::FormatMoney(c.days.back()));
  }
  // The next milestone hangs on this one in the usual way: finishing all three days both unlocks
  // it and moves the selection to it.
  EXPECT_EQ(Panel(1).MapIsLocked, !c.finished);
  EXPECT_EQ(Selected(), &Panel(c.finished ? 1 : 0).PlayButton().object());
  // E1 has two milestones: the other slots are hidden.
  EXPECT_TRUE(Panel(0).object().activeSelf());
  EXPECT_TRUE(Panel(1).object().activeSelf());
  EXPECT_FALSE(Panel(2).object().activeSelf());
  EXPECT_FALSE(Panel(3).object().activeSelf());
  EXPECT_FALSE(MotMShown()) << "the Map of the Moment belongs to E0";
}

INSTANTIATE_TEST_SUITE_P(Days, NoMoneyGoalTest,
                         ::testing::Values(DaysCase{"NeverPlayed", {}, false},
                                           DaysCase{"TwoDaysOfThree", {5, 9}, false},
                                           DaysCase{"AllThreeDays", {5, 9, 14}, true}),
                         [](const auto& p) { return std::string(p.param.name); });

// ---- Leaderboard scores ----

struct ScoreCase {
  const char* name;
  // When false, the test calls Exit on the store service before the scene opens.
  bool signedIn;
  // Empty means that no request may reach the store at all, which the test checks through the
  // number of recorded calls.
  std::optional<FakeLeaderboardAnswer> answer;  // the player's own entry, when asked
  std::vector<std::string> log;                 // the scene's lines about it
  const char* lbLook;
  const char* best;  // the best-score text
  const char* rank;
  // Finishing the milestone locally is not enough for the colour here; only an entry found on the
  // server brings it.
  bool serverBackground;  // coloured as completed by the server's entry
};

class ScoreTest : public MapEntrySceneTest, public ::testing::WithParamInterface<ScoreCase> {};

// Finishes E2's first milestone locally with 140, lets the store answer according to the case and
// checks which of the two scores is shown. The local result decides that the milestone is finished
// and the next one open, whatever the server says.
TEST_P(ScoreTest, AFinishedMilestoneWithALeaderboardShowsThePlayersEntryOrTheLocalBest) {
  const ScoreCase& c = GetParam();
  Play("E2", MapID("MAP_2", MilestoneEnum::M0), {140});
  if (!c.signedIn) store.Exit();
  // The answer is scripted before Open because the request goes out while the scene starts, and
  // the log recorder below is created first for the same reason.
  if (c.answer) fake.Answer(*c.answer);
  const test::LogRecorder log;
  Open("E2");
  // The store's answer arrives some frames after the request, so the panel is only read once ten
  // frames have passed.
  Run(0.2f);

  const EntryMapPanelUIController& panel = Panel(0);
  EXPECT_TRUE(panel.MapHasAlreadyBeenFinished);
  EXPECT_EQ(panel.PlayButtonAnimator().CurrentState(), kPlayLB);
  EXPECT_TRUE(panel.PodiumPanel().activeSelf());
  EXPECT_TRUE(panel.LBButton().object().activeSelf());
  EXPECT_FALSE(panel.CompletedPanel().object().activeSelf()) << "the ranking takes the completed mark's place";
  EXPECT_EQ(panel.LBButtonAnimator().CurrentState(), c.lbLook);
  EXPECT_TRUE(panel.BestScorePanel().activeSelf());
  EXPECT_EQ(panel.BestScoreText().text, c.best);
  EXPECT_EQ(panel.LBRankText().text, c.rank);
  EXPECT_EQ(panel.Background().color == kCompleted, c.serverBackground);
  for (const std::string& line : c.log) EXPECT_EQ(log.Count(line), 1) << line;
  // Having no scores and failing to load are reported by different lines. Whichever of them a case
  // does not list must be absent, so that one outcome can't pass for the other.
  for (const char* other : {"MAP_2_LB: no scores", "MAP_2_LB: no lb found or no connection?"}) {
    if (std::find(c.log.begin(), c.log.end(), other) == c.log.end()) {
      EXPECT_FALSE(log.Has(other)) << other;
    }
  }
  // Only the player's own entry is asked for, without its avatar.
  ASSERT_EQ(fake.calls().size(), c.answer ? 1u : 0u);
  if (c.answer) {
    EXPECT_EQ(fake.calls()[0].userScope, LeaderboardUserScope::Self);
    EXPECT_FALSE(fake.calls()[0].loadAvatar);
  }
  // The milestone after it opens like any other.
  EXPECT_FALSE(Panel(1).MapIsLocked);
  EXPECT_EQ(Selected(), &Panel(1).PlayButton().object());
}

// Only the first case has a server entry, so its 1900 replaces the local 140. The other three all
// fall back to 140 and the rank "-", and differ in the button's look: an empty board still counts
// as reached, while a failed load and being signed out show no connection.
INSTANTIATE_TEST_SUITE_P(
    Answers, ScoreTest,
    ::testing::Values(ScoreCase{"PlayersEntry",
                                true,
                                FakeLeaderboardAnswer::Success({test::Entry(3, "Ada", 1900)}, 2),
                                {"3: Ada 1900"},
                                kLBReached.c_str(),
                                "1 900",
                                "3",
                                true},
                      ScoreCase{"NoScoresYet",
                                true,
                                FakeLeaderboardAnswer::Success({}, 2),
                                {"MAP_2_LB: no scores"},
                                kLBReached.c_str(),
                                "140",
                                "-",
                                false},
                      ScoreCase{"LoadFails",
                                true,
                                FakeLeaderboardAnswer::Failure("offline", 2),
                                {"MAP_2_LB: no lb found or no connection?"},
                                kLBNoConnection.c_str(),
                                "140",
                                "-",
                                false},
                      ScoreCase{"SignedOut", false, std::nullopt, {}, kLBNoConnection.c_str(), "140", "-", false}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(MapEntrySceneTest, AMilestoneWithoutAStoreShowsNoLeaderboard) {
  // Undoes the fixture's attachment before the scene opens. The milestone still names a
  // leaderboard, so this shows that the store's absence alone brings back the plain play button
  // and the completed mark.
  leaderboards.SetStore(nullptr);  // the shipped build: no store binding, no leaderboard
  Play("E2", MapID("MAP_2", MilestoneEnum::M0), {140});
  Open("E2");
  Run(0.1f);
  const EntryMapPanelUIController& panel = Panel(0);
  // E2's first milestone has a single daily goal, which makes it the one place where the singular
  // caption is needed.
  EXPECT_EQ(panel.TotalDaysText().text, "1");
  EXPECT_EQ(panel.DaysCaptionText().text, "day") << "a one-day milestone";
  EXPECT_EQ(panel.PlayButtonAnimator().CurrentState(), kPlay);
  EXPECT_FALSE(panel.LBButton().object().activeSelf());
  EXPECT_FALSE(panel.PodiumPanel().activeSelf());
  EXPECT_TRUE(panel.CompletedPanel().object().activeSelf());
  EXPECT_EQ(panel.BestScoreText().text, "140");
}

// ---- Buttons, delays and the way back ----

TEST_F(MapEntrySceneTest, ALockedMilestoneRefusesToPlayAndSaysWhy) {
  Open("E0");
  // Passes the 0.4 s during which the scene ignores its buttons; clicks made earlier would prove
  // nothing about the lock.
  Run(0.5f);
  ASSERT_TRUE(controller->IsListeningToUserInput());

  // Nothing has been played on E0, so only its first milestone is open and the third one is
  // locked.
  Click(Panel(2).PlayButton().object());
  EXPECT_TRUE(transitions.empty());
  EXPECT_EQ(Plays("negative"), 1);
  EXPECT_EQ(Plays("button"), 0) << "a locked milestone only plays the negative sound";
  EXPECT_TRUE(controller->_lockedMessage->object().activeSelf());
  EXPECT_FALSE(controller->_lockedMessage->text.empty());
  EXPECT_NE(controller->_lockedMessage->text, "menus/entry_locked") << "a translated line";
  EXPECT_TRUE(controller->IsListeningToUserInput()) << "a refusal keeps listening";
  EXPECT_EQ(user->GameSession_SelectedMapID(), nullptr);
  Run(MapEntrySceneUIController::LOCKED_MESSAGE_DURATION + 0.1f);
  EXPECT_FALSE(controller->_lockedMessage->object().activeSelf());

  Click(Panel(0).PlayButton().object());
  EXPECT_EQ(transitions, std::vector<std::string>{"MAP_0"});
  ASSERT_NE(user->GameSession_SelectedMapID(), nullptr);
  EXPECT_EQ(*user->GameSession_SelectedMapID(), kE0M0);
  EXPECT_FALSE(controller->IsListeningToUserInput()) << "playing ends listening for good";
  // Two seconds is longer than the scene's temporary pauses, which last up to 1.2 s. If listening
  // were only paused, the two clicks below would add a second transition.
  Run(2.0f);
  Click(Panel(0).PlayButton().object());
  Click(controller->_backButton->object());
  EXPECT_EQ(transitions.size(), 1u);
}

TEST_F(MapEntrySceneTest, ButtonsWaitForTheSceneToListenThenBackGoesToTheMenu) {
  const test::LogRecorder log;
  Open("E0");
  // Open and this click together take three frames, 0.06 s, so the press falls well within the
  // delay. It must be dropped and not kept for later, or the list of transitions would hold two
  // entries at the end.
  Click(controller->_backButton->object());  // before 0.4 s of real time
  EXPECT_TRUE(transitions.empty());
  EXPECT_FALSE(controller->IsListeningToUserInput());
  Run(0.4f);
  EXPECT_TRUE(controller->IsListeningToUserInput());
  // The line ends with a time that varies, so it is matched by its beginning. One occurrence shows
  // that listening starts once and is not announced again each frame.
  EXPECT_EQ(
      std::count_if(log.lines.begin(), log.lines.end(),
                    [](const std::string& l) { return l.rfind("MapEntryScene listening to user input at ", 0) == 0; }),
      1);
  Click(controller->_backButton->object());
  EXPECT_EQ(transitions, std::vector<std::string>{"MenuScene"});
  EXPECT_FALSE(controller->IsListeningToUserInput());
}

struct BackCase {
  const char* name;
  bool controllerButton;  // UICancel from the controller's b; else the Escape key released
};

class BackTest : public MapEntrySceneTest, public ::testing::WithParamInterface<BackCase> {
 protected:
  // The two cancels take different routes: the controller's button goes through the input map,
  // while Escape goes through the context's keyReleased. Both must lead to the same behaviour.
  void Cancel() {
    if (GetParam().controllerButton) {
      ControllerButton("b");
    } else {
      ReleaseEscape();
    }
  }
};

TEST_P(BackTest, CancelClosesTheLeaderboardPanelFirstThenGoesBackToTheMenu) {
  Play("E2", MapID("MAP_2", MilestoneEnum::M0), {140});
  fake.Answer(FakeLeaderboardAnswer::Success({test::Entry(3, "Ada", 1900)}));
  Open("E2");
  Run(0.5f);
  EntryMapPanelUIController& panel = Panel(0);
  ASSERT_TRUE(panel.LBButton().object().activeSelf());

  Click(panel.LBButton().object());
  EXPECT_TRUE(LBPanel().IsOpen());
  EXPECT_FALSE(controller->IsListeningToUserInput());
  EXPECT_EQ(Selected(), &LBPanel().BackButton().object());
  // One second plus the cancel's one or two frames stays below the 1.2 s pause, so the cancel is
  // ignored. The 0.3 s after it bring the total to about 1.3 s, when the scene listens again.
  Run(1.0f);
  Cancel();  // inside the 1.2 s that follow the opening
  EXPECT_TRUE(LBPanel().IsOpen());
  Run(0.3f);
  EXPECT_TRUE(controller->IsListeningToUserInput());

  // The same input has two meanings depending on whether the panel is open, so the panel is asked
  // first. If it were not, this cancel would also leave the scene.
  Cancel();
  EXPECT_FALSE(LBPanel().IsOpen());
  EXPECT_TRUE(transitions.empty()) << "the first cancel only closes the panel";
  EXPECT_EQ(Selected(), &panel.LBButton().object()) << "the selection before the panel comes back";
  Run(0.4f);
  EXPECT_FALSE(controller->IsListeningToUserInput()) << "0.6 s after the closing";
  // With the 0.4 s above this makes 0.7 s since the closing, just past the 0.6 s pause. By then
  // the fade has ended and the panel's object is inactive.
  Run(0.3f);
  EXPECT_TRUE(controller->IsListeningToUserInput());
  EXPECT_FALSE(LBPanel().object().activeSelf()) << "faded out";

  Cancel();
  EXPECT_EQ(transitions, std::vector<std::string>{"MenuScene"});
}

INSTANTIATE_TEST_SUITE_P(Inputs, BackTest,
                         ::testing::Values(BackCase{"EscapeReleased", false}, BackCase{"ControllerCancel", true}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(MapEntrySceneTest, TheLeaderboardPanelsBackButtonClosesIt) {
  Play("E2", MapID("MAP_2", MilestoneEnum::M0), {140});
  fake.Answer(FakeLeaderboardAnswer::Success({test::Entry(3, "Ada", 1900)}));  // the panel's own loads
  Open("E2");
  Run(0.5f);
  // Scripted only after the half second in which the scene used up the first answer, so these
  // serve the panel's loads. The four entries fill its list, whose first row is read as "Player 1"
  // below.
  fake.Answer(FakeLeaderboardAnswer::Success(test::Entries(4)));
  fake.Answer(FakeLeaderboardAnswer::Success({test::Entry(3, "Ada", 1900)}));
  Click(Panel(0).LBButton().object());
  // 0.6 s is half of the pause after opening, so the first click on the button is ignored. The
  // later 0.7 s passes the 1.2 s, and the same click then works.
  Run(0.6f);
  Click(LBPanel().BackButton().object());
  EXPECT_TRUE(LBPanel().IsOpen()) << "not listening yet";
  Run(0.7f);
  EXPECT_EQ(LBPanel().ScoreEntries()[0]->PlayerNameText().text, "Player 1");
  Click(LBPanel().BackButton().object());
  EXPECT_FALSE(LBPanel().IsOpen());
  EXPECT_TRUE(transitions.empty());
}

TEST_F(MapEntrySceneTest, TheMapOfTheMomentPlaysItsOwnMapAndRecordsTheLaunch) {
  // Reaching exactly the first milestone's goal is what opens the Map of the Moment, through the
  // UnLockMapEntryIndex of 0 set by the fixture.
  Play("E0", kE0M0, {100});
  // Checked beforehand so that the false at the end means something: without a pending notice, the
  // launch would have nothing to clear.
  ASSERT_TRUE(user->GameData_ShouldNotifyNewMapOfTheMoment());
  Open("E0");
  Run(0.5f);
  ASSERT_TRUE(MotMShown());
  Click(MotM().PlayButton().object());
  EXPECT_EQ(transitions, std::vector<std::string>{"MOTM_0"});
  ASSERT_NE(user->GameSession_SelectedMapID(), nullptr);
  EXPECT_EQ(*user->GameSession_SelectedMapID(), MapID("MOTM_0", MilestoneEnum::M0));
  EXPECT_FALSE(user->GameData_ShouldNotifyNewMapOfTheMoment()) << "the launch is recorded";
}

TEST_F(MapEntrySceneTest, WithoutASelectedEntryOnlyTheWayBackRemains) {
  const test::LogRecorder log;
  // No entry in the catalogue has this ID. The scene must still start, hide its milestone slots
  // and select the back button, so that a player without a pointer can leave with Return.
  Open("NOPE");
  Run(0.5f);
  for (size_t k = 0; k < 4; ++k) EXPECT_FALSE(Panel(k).object().activeSelf());
  EXPECT_FALSE(MotMShown());
  EXPECT_EQ(Selected(), &controller->_backButton->object());
  EXPECT_TRUE(log.Has("MapEntryScene: no map entry for the selected entry ID \"NOPE\""));
  Key("Return");
  EXPECT_EQ(transitions, std::vector<std::string>{"MenuScene"});
}

// ---- Keyboard and controller ----

TEST_F(MapEntrySceneTest, ArrowsMoveBetweenThePlayButtonsAndReturnPlays) {
  Play("E0", kE0M0, {100});
  Open("E0");
  Run(0.5f);
  ASSERT_EQ(Selected(), &Panel(1).PlayButton().object());

  Key("Right");
  EXPECT_EQ(Selected(), &Panel(2).PlayButton().object()) << "a locked milestone can be reached";
  // The same refusal as with a click: the negative sound and no transition. The selection stays on
  // the locked milestone, from which the next presses move on.
  Key("Return");
  EXPECT_TRUE(transitions.empty());
  EXPECT_EQ(Plays("negative"), 1);
  // From the third milestone, two presses pass the fourth and reach the Map of the Moment. The row
  // does not wrap, so one more press stays there.
  Key("Right");
  Key("Right");
  EXPECT_EQ(Selected(), &MotM().PlayButton().object()) << "the Map of the Moment's panel comes last";
  Key("Right");
  EXPECT_EQ(Selected(), &MotM().PlayButton().object());
  // Four steps from the last panel to the first, crossing the locked milestones on the way back as
  // well.
  for (int i = 0; i < 4; ++i) Key("Left");
  EXPECT_EQ(Selected(), &Panel(0).PlayButton().object());
  Key("Up");
  EXPECT_EQ(Selected(), &controller->_backButton->object());
  // The way down does not return to the button that was left: the selection went up from the first
  // milestone and comes down on the second, the first one still unfinished.
  Key("Down");
  EXPECT_EQ(Selected(), &Panel(1).PlayButton().object()) << "back down to the milestone to play";
  Key("Return");
  EXPECT_EQ(transitions, std::vector<std::string>{"MAP_0"});
  EXPECT_EQ(*user->GameSession_SelectedMapID(), kE0M1);
}

TEST_F(MapEntrySceneTest, TheControllerReachesTheLeaderboardButtons) {
  Play("E2", MapID("MAP_2", MilestoneEnum::M0), {140});
  fake.Answer(FakeLeaderboardAnswer::Success({test::Entry(3, "Ada", 1900)}));
  Open("E2");
  Run(0.5f);
  ASSERT_EQ(Selected(), &Panel(1).PlayButton().object());
  // Written out instead of calling ControllerButton, but with the same two frames: the button
  // down, then let go.
  devices.joystickCount = 1;
  devices.controllerButtonsHeld.insert("dpleft");
  Frame();
  devices.controllerButtonsHeld.clear();
  Frame();
  EXPECT_EQ(Selected(), &Panel(0).PlayButton().object());
  // Up from a milestone with a ranking leads to its leaderboard button; on E0, where that button
  // is hidden, the same move goes to the back button.
  ControllerButton("dpup");
  EXPECT_EQ(Selected(), &Panel(0).LBButton().object());
  ControllerButton("a");
  EXPECT_TRUE(LBPanel().IsOpen());
}

// ---- Description ----

// The game's texts, with E0 and the Map of the Moment described in English and E0 in French too;
// E1 has no description.
constexpr const char* kE0English =
    "Four goals on the old high street, where the crowds of the market days come and go, and every shop you open "
    "changes where they walk.";
constexpr const char* kE0French = "Quatre objectifs sur la vieille grand-rue.";
constexpr const char* kMotMEnglish = "This month's map, for a while only.";

// Starts from the game's own tables so that the scene's other texts stay real, and adds
// descriptions for the test's invented entries. The Map of the Moment gets one in English only,
// which lets a test see the fallback in French.
Localisation DescribedTexts(Preferences& preferences) {
  std::vector<TermTable> tables = Localisation::LoadDirectory(kAssets / "lang");
  for (TermTable& table : tables) {
    if (table.code == "en") {
      table.terms["maps/E0/description"] = kE0English;
      table.terms["maps/MOTM_0/description"] = kMotMEnglish;
    } else if (table.code == "fr") {
      table.terms["maps/E0/description"] = kE0French;
    }
  }
  return Localisation(std::move(tables), preferences);
}

TEST_F(MapEntrySceneTest, TheDescriptionFollowsTheLanguageAndTheMapOfTheMomentsPanel) {
  Localisation described = DescribedTexts(preferences);
  // Has to come before Open, which hands this pointer to the scene.
  texts = &described;
  Play("E0", kE0M0, {100});  // the Map of the Moment opens
  Open("E0");
  Run(0.5f);
  ASSERT_TRUE(MotMShown());
  const WrappedLabel& description = *controller->_mapEntryDescription;
  EXPECT_TRUE(description.object().activeSelf());
  EXPECT_EQ(description.text, kE0English);
  // The text is compared without running a frame in between, so the label has to follow the change
  // of language at once and not on its next update.
  ASSERT_TRUE(described.SetCurrentLanguage("fr"));
  EXPECT_EQ(description.text, kE0French);

  // The Map of the Moment's panel selected: its own description (in English, wanting a French
  // one), then the entry's again once the selection leaves it.
  events()->SetSelectedGameObject(&MotM().PlayButton().object());
  // Unlike a change of language, a change of selection is noticed by the scene during a frame, so
  // one has to run before the text is read.
  Frame();
  EXPECT_EQ(description.text, kMotMEnglish);
  Key("Left");
  ASSERT_EQ(Selected(), &Panel(3).PlayButton().object());
  EXPECT_EQ(description.text, kE0French);
  // Under the pointer as well.
  pointer.mousePosition = render.canvas.CanvasToScreen(render.viewport)
                              .Apply(MotM().PlayButton().object().Get<RectTransform>()->WorldRect().center());
  Frame();
  Frame();
  EXPECT_EQ(description.text, kMotMEnglish);
}

TEST_F(MapEntrySceneTest, AnEntryWithoutADescriptionShowsNoLineInAnyLanguage) {
  Localisation described = DescribedTexts(preferences);
  texts = &described;
  // E1 is in the catalogue but has no description term. The label must then be empty and hidden,
  // since a plain lookup could leave the term's own name on the screen.
  Open("E1");
  Run(0.5f);
  const WrappedLabel& description = *controller->_mapEntryDescription;
  EXPECT_FALSE(description.object().activeSelf());
  EXPECT_TRUE(description.text.empty()) << "no term on screen";
  ASSERT_TRUE(described.SetCurrentLanguage("fr"));
  EXPECT_FALSE(description.object().activeSelf());
}

// ---- Layout ----

struct WindowCase {
  const char* name;
  int width, height;
  SafeAreaInsets insets;  // window pixels
};

// True when the first rectangle lies within the second. Half a unit is forgiven on each side, so
// that rounding in the scaled layout does not count as sticking out.
bool Inside(const Rect& r, const Rect& area) {
  constexpr float kSlack = 0.5f;
  return r.x >= area.x - kSlack && r.y >= area.y - kSlack && r.x + r.w <= area.x + area.w + kSlack &&
         r.y + r.h <= area.y + area.h + kSlack;
}
// The comparisons are strict, so rectangles that only share an edge don't overlap: one from 0 to
// 10 and another starting at 10 give 10 < 10, which is false.
bool Overlap(const Rect& a, const Rect& b) {
  return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

class LayoutTest : public MapEntrySceneTest, public ::testing::WithParamInterface<WindowCase> {};

// Set QM_ENTRY_SCENE_PICTURES to a directory to keep a picture of each window for a look.
TEST_P(LayoutTest, EveryPanelAndButtonStaysInsideTheSafeAreaWithoutOverlapping) {
  const WindowCase& c = GetParam();
  Localisation described = DescribedTexts(preferences);  // a description of two lines under the title
  texts = &described;
  // The window and its insets are set before Open, so the scene is laid out for them from its
  // first frame.
  render.viewport = {c.width, c.height};
  render.canvas.safeArea = c.insets;
  // These totals put different kinds of panel on the screen at once: two finished milestones (100
  // of 100 and 260 of 200), one with a gauge (140 of 300), a locked one and the Map of the Moment,
  // which the first result opens.
  Play("E0", kE0M0, {100});
  Play("E0", kE0M1, {260});
  Play("E0", kE0M2, {140});
  Open("E0");
  Run(0.5f);

  // The safe area in canvas units, the same units as the rectangles compared with it, although the
  // insets are given in window pixels.
  const Rect safe = render.canvas.SafeRect(render.viewport);
  std::vector<const EntryMapPanelUIController*> panels = {&Panel(0), &Panel(1), &Panel(2), &Panel(3), &MotM()};
  for (size_t i = 0; i < panels.size(); ++i) {
    SCOPED_TRACE(panels[i]->object().name());
    const Rect r = panels[i]->object().Get<RectTransform>()->WorldRect();
    EXPECT_TRUE(Inside(r, safe)) << r.x << "," << r.y << " " << r.w << "x" << r.h;
    // Compares only with the panels before it, so each pair is checked once and no panel is
    // compared with itself.
    for (size_t j = 0; j < i; ++j) EXPECT_FALSE(Overlap(r, panels[j]->object().Get<RectTransform>()->WorldRect()));
    EXPECT_FALSE(Overlap(r, controller->_backButton->object().Get<RectTransform>()->WorldRect()));
    EXPECT_FALSE(Overlap(r, controller->_mapEntryTitle->object().Get<RectTransform>()->WorldRect()));
    EXPECT_FALSE(Overlap(r, controller->_mapEntryDescription->object().Get<RectTransform>()->WorldRect()));
    EXPECT_FALSE(Overlap(r, controller->_lockedMessage->object().Get<RectTransform>()->WorldRect()));
    // E0's milestones have no leaderboard and hide that button, but its rectangle is checked all
    // the same, so the place kept for it never covers the play button.
    EXPECT_FALSE(Overlap(panels[i]->PlayButton().object().Get<RectTransform>()->WorldRect(),
                         panels[i]->LBButton().object().Get<RectTransform>()->WorldRect()));
  }
  for (const SceneObject* o : {&controller->_backButton->object(), &controller->_mapEntryTitle->object(),
                               &controller->_mapEntryDescription->object(), &controller->_lockedMessage->object()}) {
    EXPECT_TRUE(Inside(o->Get<RectTransform>()->WorldRect(), safe)) << o->name();
  }
  const Rect line = controller->_mapEntryDescription->object().Get<RectTransform>()->WorldRect();
  EXPECT_FALSE(Overlap(line, controller->_backButton->object().Get<RectTransform>()->WorldRect()));
  EXPECT_FALSE(Overlap(line, controller->_mapEntryTitle->object().Get<RectTransform>()->WorldRect()));

  const char* keep = std::getenv("QM_ENTRY_SCENE_PICTURES");
  // The layout has been checked by now. Without the variable the test ends here and creates
  // neither an SDL context nor a renderer.
  if (keep == nullptr) return;
  // The message is normally hidden and would be missing from the picture, so it is switched on for
  // the look only, after the checks.
  controller->_lockedMessage->object().SetActive(true);
  SdlContext sdl(SdlOptions{true});
  VideoOptions options;
  options.width = c.width;
  options.height = c.height;
  options.offscreen = true;
  Video video(options);
  DrawableRegistry drawables;
  RegisterSpriteDrawings(drawables);
  RenderSystem renderer(drawables, &video.fonts());
  // Copies the fixture's settings, with the canvas and safe area of this window, and then takes
  // the viewport from the video that will really draw.
  renderer.settings = render;
  renderer.settings.viewport = video.viewport();
  DrawList list;
  renderer.Build(engine, list);
  video.Draw(list, {0.0f, 0.0f, 0.0f, 1.0f});
  std::string error;
  std::filesystem::create_directories(keep);
  ASSERT_TRUE(video.Screenshot(std::filesystem::path(keep) / (std::string(c.name) + ".png"), error)) << error;
}

// Covers two wide windows, a narrower 4:3 one and a very wide one. Only the last has insets, so in
// the others the safe area is not reduced by any.
INSTANTIATE_TEST_SUITE_P(Windows, LayoutTest,
                         ::testing::Values(WindowCase{"W1280x720", 1280, 720, {}},
                                           WindowCase{"W1920x1080", 1920, 1080, {}},
                                           WindowCase{"W1024x768", 1024, 768, {}},
                                           WindowCase{"W2400x1080Notch", 2400, 1080, {90.0f, 0.0f, 90.0f, 40.0f}}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(MapEntrySceneTexts, EveryTextOfTheSceneIsTranslatedInBothLanguages) {
  const std::vector<TermTable> tables = Localisation::LoadDirectory(kAssets / "lang");
  std::set<std::string> codes;
  for (const TermTable& table : tables) codes.insert(table.code);
  // The loop below skips languages other than these two. Without this check, a missing file would
  // simply leave fewer tables to look at and the test would pass.
  ASSERT_TRUE(codes.count("en") > 0 && codes.count("fr") > 0);
  for (const TermTable& table : tables) {
    if (table.code != "en" && table.code != "fr") continue;
    for (const char* key : {"menus/entry_milestone", "menus/entry_motm", "menus/entry_days", "menus/entry_goal",
                            "menus/entry_best", "menus/entry_rank", "menus/entry_completed", "menus/entry_play",
                            "menus/entry_day", "menus/entry_locked", "menus/entry_back", "menus/entry_please_wait"}) {
      // Looked up with find and not at(), so a missing term fails with its language and key in the
      // message instead of an exception.
      const auto found = table.terms.find(key);
      ASSERT_NE(found, table.terms.end()) << table.code << " " << key;
      EXPECT_FALSE(found->second.empty()) << table.code << " " << key;
    }
    // The label is one text for all the milestones, with the number filled in at {0}. A
    // translation without it would show the same words on every panel.
    EXPECT_NE(table.terms.at("menus/entry_milestone").find("{0}"), std::string::npos) << "the milestone's number";
  }
}

}  // namespace
}  // namespace qm
