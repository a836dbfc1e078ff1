// Tests of the won and lost panels on a real canvas: the choices at the money goal and at the end
// of the game, the listening rules, controller moves, the score with its count and star on real
// time, the entrance's authored signals, the lost panel's gauge and lightning on the game clock,
// and the leaderboard task against a scripted store.
//
// Contents:
//   Fixture
//   Money goal
//   End of game
//   Entrance
//   Lost panel
//   Lightning
//   Leaderboard or cutscene

#include "ui/ingame/end_of_game_panels.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "engine/runtime/engine.h"
#include "engine/sequence/sequence_library.h"
#include "engine/sequence/sequence_player.h"
#include "input/input_controls_helper.h"
#include "presentation/fake_audio.h"
#include "presentation/sound_manager.h"
#include "services/leaderboard_manager.h"
#include "services/store_manager.h"
#include "simulation/data_helper.h"
#include "support/fake_leaderboard_store.h"
#include "ui/ingame/panel_test_support.h"
#include "ui/menus/cutscenes.h"
#include "ui/menus/leaderboard_panels.h"

namespace qm {
namespace {

// Drives the panels the way a game would: a test starts a panel's show sequence on a host
// component, steps the engine with Run, clicks buttons, and reads the panel's widgets and the
// recorded sounds. One base fixture builds both panels without entrances; one derived fixture adds
// a second pair with the shipped entrances, and another connects a fake leaderboard store whose
// answers arrive as frames pass. Table cases share one pair of panels, so each loop pass has to
// hide the panel or stop its sequence, and reset what it changed, before the next one starts.
constexpr float kFrame = test::kPanelFrame;

// ---- Fixture -----------------------------------------------------------------------------------

// Both panels on one canvas, with buttons of the map around them behind the shade. Without a
// sequence library the panels show at once; EntranceTest plays the shipped entrances.
class EndOfGamePanelsTest : public test::PanelTest {
 protected:
  // The members below are initialised before this body runs, so both panels already exist when the
  // clip names are set and the edge buttons are added.
  EndOfGamePanelsTest() : PanelTest(0.01f) {
    library.WinMusic.clip = "win";
    library.LostMusic.clip = "lost";
    library.Thunder.Clip.clip = "thunder";
    audio.clipLengths["thunder"] = 0.01f;
    // One button sits at the middle of each canvas edge, so a controller move in any of the four
    // directions has a wrong target to find if navigation leaves the panel.
    const Vec2 edges[] = {{0.0f, 0.5f}, {1.0f, 0.5f}, {0.5f, 0.0f}, {0.5f, 1.0f}};
    for (const Vec2 edge : edges) {
      UIImage& image = panel_build::Image(canvas, "CanvasButton", edge, edge, {}, {80.0f, 80.0f}, palette::kMist);
      image.raycastTarget = true;
      image.object().Add<UIButton>();
    }
    // The event system reads `move` through this callback, so a test pushes the stick by setting
    // the field and running a frame.
    events.moveInput = [this] { return move; };
  }

  // Submits straight to the button, whatever is selected at that moment, so a click does not
  // depend on where earlier controller moves ended.
  static void Click(UIButton& button) {
    BaseEventData submit;
    button.OnSubmit(submit);
  }

  // A controller pushed each way from each shown button lands on a shown button of the panel.
  void ExpectMovesStay(std::vector<UIButton*> buttons) {
    // Hidden buttons are skipped as starting points and refused as landing points, so a caller may
    // pass the buttons of both panels when only one is showing.
    for (UIButton* from : buttons) {
      if (!from->object().activeInHierarchy()) continue;
      for (const Vec2 direction : {Vec2{-1.0f, 0.0f}, Vec2{1.0f, 0.0f}, Vec2{0.0f, 1.0f}, Vec2{0.0f, -1.0f}}) {
        SCOPED_TRACE(from->object().name() + " " + std::to_string(direction.x) + "," + std::to_string(direction.y));
        // The selection is put back before each push; otherwise the second direction would start
        // from wherever the first one landed.
        events.SetSelectedGameObject(&from->object());
        move = direction;
        Run(kFrame);
        // A frame of neutral input separates the pushes, so each direction begins from rest.
        move = {};
        Run(kFrame);
        SceneObject* selected = events.currentSelectedGameObject();
        // An empty selection fails as well: it equals no button's object, so the flag stays false.
        bool onPanel = false;
        for (UIButton* b : buttons) onPanel = onPanel || (b->object().activeInHierarchy() && selected == &b->object());
        EXPECT_TRUE(onPanel);
      }
    }
  }

  EventSystem& events = scene.CreateObject("EventSystem").Add<EventSystem>();
  Component& host = scene.CreateObject("Host").Add<test::PanelHost>();
  WonAnimationPanelUIController& won = WonAnimationPanelUIController::Create(canvas, Context());
  LostAnimationPanelUIController& lost = LostAnimationPanelUIController::Create(canvas, Context());
  Vec2 move;
  // The strings are distinct keys that the tests expect back unchanged in the text fields, so a
  // sentence put in the wrong field shows up as a mismatch.
  const WinningSentence winning{"win/long", "win/box", "win/foot"};
  const WinContinuingSentence continuing{"cont/short", "cont/next", "cont/side", "cont/accept", "cont/refuse"};
  const LosingSentence losing{"lose/long", "lose/side", "lose/try"};
};

// ---- Money goal --------------------------------------------------------------------------------

TEST_F(EndOfGamePanelsTest, MoneyGoalChoices) {
  // The first group of fields is the input, the next what the first screen must show, and the last
  // the clicks to make and the choice they must lead to.
  struct Case {
    const char* name;
    MapChainingEnum chaining;
    bool continuable, forceToAccept;
    bool leftShown;
    const char* leftText;
    const char* rightText;
    std::vector<bool> clicks;  // right button?
    WonPanelPlayerChoiceEnum choice;
  };
  const Case cases[] = {
      {"no next milestone, not continuable",
       MapChainingEnum::None,
       false,
       false,
       false,
       "general/win_continue",
       "general/win_skip",
       {true},
       WonPanelPlayerChoiceEnum::Skip},
      {"no next milestone, continue",
       MapChainingEnum::None,
       true,
       false,
       true,
       "general/win_continue",
       "general/win_skip",
       {false},
       WonPanelPlayerChoiceEnum::Continue},
      {"next milestone forced",
       MapChainingEnum::Continue,
       true,
       true,
       false,
       "cont/refuse",
       "cont/accept",
       {true},
       WonPanelPlayerChoiceEnum::Accept},
      {"refusing a continuable one asks again",
       MapChainingEnum::Reset,
       true,
       false,
       true,
       "cont/refuse",
       "cont/accept",
       {false, false},
       WonPanelPlayerChoiceEnum::Continue},
      {"refusing a non-continuable one leaves",
       MapChainingEnum::Continue,
       false,
       false,
       true,
       "cont/refuse",
       "cont/accept",
       {false},
       WonPanelPlayerChoiceEnum::Skip},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SequenceHandle run = host.StartSequence(won.DoAnimateShowAtMoneyGoalReached(
        nullptr, &winning, c.continuable, false, c.chaining, &continuing, 12, 90000, c.forceToAccept));
    // These checks come before any frame is run, so they rely on StartSequence carrying the
    // sequence through its setup up to the first wait.
    EXPECT_TRUE(won.object().activeSelf());
    EXPECT_TRUE(won._hundredPercentPanel->activeSelf());
    EXPECT_FALSE(won._scoreWithObjectivePanel->activeSelf());
    EXPECT_EQ(won._leftButton->object().activeSelf(), c.leftShown);
    EXPECT_EQ(won._leftButtonTextField->text, c.leftText);
    EXPECT_EQ(won._rightButtonTextField->text, c.rightText);
    // The chaining value picks one of two layouts: the new objective with the short text, or the
    // long text with its box and foot. Each check pair proves that the other layout is off.
    const bool chained = c.chaining != MapChainingEnum::None;
    EXPECT_EQ(won._newObjectivePanel->activeSelf(), chained);
    EXPECT_EQ(won._longTextField->object().activeSelf(), !chained);
    EXPECT_EQ(won._shortTextField->object().activeSelf(), chained);
    if (chained) {
      EXPECT_EQ(won._newObjectiveDaysTextField->text, "12");
      EXPECT_EQ(won._newObjectiveMoneyTextField->text, "90 000");
      EXPECT_EQ(won._sideTextField->text, "cont/side");
    } else {
      EXPECT_EQ(won._boxTextField->text, "win/box");
      EXPECT_EQ(won._footTextField->text, "win/foot");
    }
    // Not listening yet: an early click is ignored, without a sound.
    Click(*won._rightButton);
    // The frame gives the sequence a chance to act on the early click, so a choice that is still
    // Unknown shows the click was dropped and not merely unread.
    Run(kFrame);
    EXPECT_EQ(won.PlayerChoice(), WonPanelPlayerChoiceEnum::Unknown);
    EXPECT_EQ(Plays("button"), 0);
    // Each click needs its own wait, because every screen starts out not listening. With {false,
    // false} the first left click refuses the milestone and brings up the second screen, where the
    // left button means Continue.
    for (bool right : c.clicks) {
      Run(0.5f);
      Click(right ? *won._rightButton : *won._leftButton);
      Run(kFrame * 2);
    }
    EXPECT_FALSE(run.IsRunning());
    EXPECT_EQ(won.PlayerChoice(), c.choice);
    // One sound per accepted click: the case with two clicks expects 2, and a sound from the early
    // click would make the count one too high.
    EXPECT_EQ(Plays("button"), static_cast<int>(c.clicks.size()));
    // Cleared for the next case, which expects no button sound before its own first accepted
    // click.
    audio.calls.clear();
    won.HidePanel();
    EXPECT_FALSE(won.object().activeSelf());
    EXPECT_FALSE(won.IsListening());
  }
}

// Checks the selection on every kind of screen. Each case stores a function, so its sequence is
// created only when its turn comes, after the previous case has hidden the panels.
TEST_F(EndOfGamePanelsTest, ControllerMovesStayOnTheShownButtons) {
  struct Case {
    const char* name;
    std::function<Sequence()> show;
    UIButton* main;
    bool refuseFirst;  // answer the first screen with the left button and check the second one too
  };
  const Case cases[] = {
      {"money goal, accept or refuse",
       [&] {
         return won.DoAnimateShowAtMoneyGoalReached(nullptr, &winning, true, false, MapChainingEnum::Continue,
                                                    &continuing, 12, 90000, false);
       },
       won._rightButton, true},
      {"money goal, forced to accept",
       [&] {
         return won.DoAnimateShowAtMoneyGoalReached(nullptr, &winning, true, false, MapChainingEnum::Continue,
                                                    &continuing, 12, 90000, true);
       },
       won._rightButton, false},
      {"end of game", [&] { return won.DoAnimateShowAtEndOfGame(nullptr, nullptr, &winning, 0, 4200, 0); },
       won._rightButton, false},
      {"lost", [&] { return lost.DoAnimateShow(nullptr, &losing, 0, 10, 1000); }, lost._skipButton, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SequenceHandle run = host.StartSequence(c.show());
    Run(kFrame);
    // The main button has to be selected without any input, or a controller player would have
    // nothing to confirm.
    EXPECT_EQ(events.currentSelectedGameObject(), &c.main->object());
    ExpectMovesStay({won._leftButton, won._rightButton, lost._skipButton});
    if (c.refuseFirst) {
      Run(0.5f);
      Click(*won._leftButton);
      Run(kFrame * 2);
      // Refusing a continuable milestone must keep the sequence alive for the second screen; the
      // changed left label proves that this screen is the one checked next.
      ASSERT_TRUE(run.IsRunning());
      EXPECT_EQ(won._leftButtonTextField->text, "general/win_continue");
      ExpectMovesStay({won._leftButton, won._rightButton});
    }
    Run(0.5f);
    Click(*c.main);
    Run(kFrame * 2);
    EXPECT_FALSE(run.IsRunning());
    // Both panels are hidden whichever one the case showed, so the next case starts with neither
    // on the canvas.
    won.HidePanel();
    lost.HidePanel();
  }
}

// ---- End of game -------------------------------------------------------------------------------

TEST_F(EndOfGamePanelsTest, EndOfGameCountsTheTotalAndLightsANewBest) {
  engine.time.timeScale = 1.0f;  // the end of a game runs at the normal day speed
  // A goal of 0 means there is none and reads as infinity. The star image is present when an
  // earlier best exists, while the sound needs a total above that best: 1556 against 1234 sounds,
  // 1556 against 1556 does not.
  struct Case {
    int64_t best, total, goal;
    const char* goalText;
    bool starShown;
    int bestSounds;
  };
  const Case cases[] = {
      {0, 4200, 0, "/ ∞", false, 1},           // a first best still sounds
      {1234, 1556, 1500, "/ 1 500", true, 1},  // a new best
      {1556, 1556, 1500, "/ 1 500", true, 0},  // the same total again: no star, no sound
  };
  // The whole text must match: one to three digits, then groups of exactly three after a single
  // space. "1 556" passes and "1556" fails.
  const std::regex grouped("-?[0-9]{1,3}( [0-9]{3})*");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.total);
    audio.calls.clear();
    SequenceHandle run =
        host.StartSequence(won.DoAnimateShowAtEndOfGame(nullptr, nullptr, &winning, c.best, c.total, c.goal));
    EXPECT_EQ(won._totalMoneyGoalTextField->text, c.goalText);
    EXPECT_EQ(won._starImage->object().activeSelf(), c.starShown);
    EXPECT_EQ(won._bestTotalMoneyTextField->object().activeSelf(), c.best > 0);
    EXPECT_EQ(won._leftButtonTextField->text, "general/win_replay");
    EXPECT_FALSE(won._boxTextField->object().parent()->activeSelf());
    EXPECT_FALSE(won._hundredPercentPanel->activeSelf());
    EXPECT_FALSE(won._leftButtonImage->object().activeSelf());  // no leaderboard
    // The count starts after 4 s and lasts 0.6 s; every figure on the way is grouped.
    Run(3.9f);
    EXPECT_EQ(won._currentTotalMoneyTextField->text, "0");
    // The loop carries on from 3.9 s for 45 frames of 0.02 s, to 4.8 s, which covers the whole
    // count and the sound at its end.
    for (int frame = 0; frame < 45; ++frame) {
      Run(kFrame);
      ASSERT_TRUE(std::regex_match(won._currentTotalMoneyTextField->text, grouped));
      // The best-score sound comes 4.6 s in, as the count nears its end.
      if (frame == 30) {
        // Frame 30 is the 31st step, so the time is 3.9 + 31 * 0.02 = 4.52 s, still short of the
        // sound.
        EXPECT_EQ(Plays("new_best"), 0);
      }
    }
    EXPECT_EQ(won._currentTotalMoneyTextField->text, DataHelper::FormatMoney(c.total));
    EXPECT_EQ(Plays("new_best"), c.bestSounds);
    // Brings the time to 5.4 s, by which the star's animation has to be finished.
    Run(0.6f);
    if (c.best < c.total && c.starShown) {
      // Four full turns of 360 degrees. The angle is kept as it accumulates and is not wrapped
      // back to 0, so a star that never turned cannot pass.
      EXPECT_FLOAT_EQ(won._starImage->object().transform.localRotation, 1440.0f);
      EXPECT_EQ(won._starImage->color, settings.HighlightColor);
    }
    // A double click: only the first counts, and only it sounds.
    Click(*won._leftButton);
    // This button would mean Skip; the Replay result and the single sound below show that the
    // second click changed nothing.
    Click(*won._rightButton);
    Run(kFrame * 2);
    EXPECT_FALSE(run.IsRunning());
    EXPECT_EQ(won.PlayerChoice(), WonPanelPlayerChoiceEnum::Replay);
    EXPECT_EQ(Plays("button"), 1);
    won.HidePanel();
  }
}

// ---- Entrance ----------------------------------------------------------------------------------

// The shipped entrances: the panels come in over a moment, and what the animation announces (the
// cutscene, the clouds, lightning, the controller's confirm) happens when it says.
class EntranceTest : public EndOfGamePanelsTest {
 protected:
  // The base fixture's panels stay as they are; this makes a second pair on the same canvas. The
  // context holds a pointer to `sequences`, a member that is already loaded when this body runs.
  EntranceTest() {
    PanelContext context = Context();
    context.sequences = &sequences;
    wonWithEntrance = &WonAnimationPanelUIController::Create(canvas, context);
    lostWithEntrance = &LostAnimationPanelUIController::Create(canvas, context);
  }
  // Read from the project's own assets, so retiming a shipped entrance can move the moments that
  // the test below checks.
  SequenceLibrary sequences =
      SequenceLibrary::LoadDirectory(std::filesystem::path(QM_DEFAULT_ASSETS_DIR) / "sequences");
  WonAnimationPanelUIController* wonWithEntrance = nullptr;
  LostAnimationPanelUIController* lostWithEntrance = nullptr;
};

// Steps through each entrance and checks both sides of its signals: not yet at one moment, done at
// a later one. For the won panel, listening is on by 0.52 s and the selection follows by 0.92 s.
TEST_F(EntranceTest, TheAnimationCallsTheOperationsItAnnounces) {
  WonAnimationPanelUIController& panel = *wonWithEntrance;
  SequenceHandle run = host.StartSequence(panel.DoAnimateShowAtMoneyGoalReached(
      nullptr, &winning, true, false, MapChainingEnum::None, nullptr, -1, 0, false));
  Run(kFrame);
  auto& card = *panel.object().FindChild("Card");
  EXPECT_LT(card.Get<CanvasGroup>()->alpha, 1.0f);  // coming in
  EXPECT_EQ(events.currentSelectedGameObject(), nullptr);
  Run(0.5f);
  EXPECT_TRUE(panel.IsListening());
  EXPECT_EQ(events.currentSelectedGameObject(), nullptr);  // the confirm comes with the buttons
  Run(0.4f);
  EXPECT_EQ(events.currentSelectedGameObject(), &panel._rightButton->object());
  EXPECT_FLOAT_EQ(card.Get<CanvasGroup>()->alpha, 1.0f);
  // The clouds drift from their places, back and forth.
  const Vec2 home = panel.object().FindChild("CloudTopLeft")->Get<RectTransform>()->anchoredPosition;
  // The drift reverses, so the comparison below holds after a wait of this length and not after
  // just any wait.
  Run(1.4f);
  const Vec2 drifted = panel.object().FindChild("CloudTopLeft")->Get<RectTransform>()->anchoredPosition;
  EXPECT_GT(drifted.x, home.x);
  Click(*panel._rightButton);
  Run(kFrame * 2);
  EXPECT_FALSE(run.IsRunning());
  panel.HidePanel();

  LostAnimationPanelUIController& lostPanel = *lostWithEntrance;
  // The lost panel's lightning runs on the game clock, so that clock needs its normal speed before
  // the panel is shown.
  engine.time.timeScale = 1.0f;
  SequenceHandle lostRun = host.StartSequence(lostPanel.DoAnimateShow(nullptr, &losing, 0, 10, 1000));
  // The two waits bracket the signal: at 0.5 s lightning is still off and the completion group
  // mostly transparent; at 1.5 s both are fully on.
  Run(0.5f);
  EXPECT_FALSE(lostPanel.ThunderstruckEnabled());
  EXPECT_LT(lostPanel._completionCanvasGroup->alpha, 0.5f);
  Run(1.0f);
  EXPECT_TRUE(lostPanel.ThunderstruckEnabled());
  EXPECT_FLOAT_EQ(lostPanel._completionCanvasGroup->alpha, 1.0f);
  EXPECT_EQ(events.currentSelectedGameObject(), &lostPanel._skipButton->object());
  // Nobody answers this panel, so its sequence is still waiting and has to be stopped by hand.
  lostRun.Stop();
}

// ---- Lost panel --------------------------------------------------------------------------------

TEST_F(EndOfGamePanelsTest, LostPanelShowsTheShareOfTheGoalAndOffersRetry) {
  engine.time.timeScale = 1.0f;
  struct Case {
    int64_t best, total, goal;
    const char* percent;
    float gauge;
    bool starShown;
    int bestSounds;
  };
  // The text drops the fraction while the gauge keeps it: 7 of 40 is 17.5 percent, shown as "17"
  // with the gauge at 0.175. A total of 0 does not beat a best of 0, so the first case is silent.
  const Case cases[] = {
      {0, 0, 1000, "0", 0.0f, false, 0},
      {500, 999, 1000, "99", 0.999f, true, 1},  // floor, not rounding
      {999, 999, 1000, "99", 0.999f, true, 0},
      {0, 7, 40, "17", 0.175f, false, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.total);
    audio.calls.clear();
    SequenceHandle run = host.StartSequence(lost.DoAnimateShow(nullptr, &losing, c.best, c.total, c.goal));
    EXPECT_FLOAT_EQ(lost._completionCanvasGroup->alpha, 0.0f);
    Run(kFrame);
    EXPECT_EQ(lost._percentTextField->text, c.percent);
    EXPECT_NEAR(lost._gaugeImage->Percent(), c.gauge, 1e-6f);
    EXPECT_EQ(lost._starImage->object().activeSelf(), c.starShown);
    EXPECT_EQ(lost._skipButtonTextField->text, "lose/try");
    EXPECT_EQ(lost._totalMoneyGoalTextField->text, "/ " + DataHelper::FormatMoney(c.goal));
    EXPECT_EQ(lost._sideTextField->text, "lose/side");
    // With the frame already run this reaches 4.82 s, past both the count and the best-score
    // sound.
    Run(4.8f);
    EXPECT_EQ(Plays("new_best"), c.bestSounds);
    EXPECT_EQ(lost._currentTotalMoneyTextField->text, DataHelper::FormatMoney(c.total));
    Click(*lost._skipButton);
    Run(kFrame * 2);
    EXPECT_FALSE(run.IsRunning());
    // The lost panel's one button, despite its name `_skipButton`, answers Retry.
    EXPECT_EQ(lost.PlayerChoice(), LostPanelPlayerChoiceEnum::Retry);
    lost.HidePanel();
  }
}

// ---- Lightning ---------------------------------------------------------------------------------

TEST_F(EndOfGamePanelsTest, LightningFlashesOnTheGameClockAtItsRisk) {
  // A flash lasts at most 0.2 s, less than the 0.5 s between draws, so one flash is over before
  // the next can start. Five seconds hold 5 / 0.5 = 10 draws.
  settings.LostLightingCheckEveryXSeconds = 0.5f;
  settings.LostLightingDurationMin = 0.1f;
  settings.LostLightingDurationMax = 0.2f;
  struct Case {
    float risk;
    float timeScale;
    int thunders;  // over 5 s of real time
  };
  const Case cases[] = {
      {0.0f, 1.0f, 0},
      {1.0f, 1.0f, 10},  // once every period
      {1.0f, 0.0f, 0},   // the game clock stands still: no draw
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.risk);
    settings.LostLightingRiskPct = c.risk;
    engine.time.timeScale = c.timeScale;
    audio.calls.clear();
    // A fixed seed makes the draws the same on every run and in every case.
    lost.random().seed(3u);
    SequenceHandle run = host.StartSequence(lost.DoAnimateShow(nullptr, &losing, 0, 10, 1000));
    ASSERT_TRUE(lost.ThunderstruckEnabled());
    int maxShown = 0;
    // 250 frames of 0.02 s make the 5 s. The pictures are counted after each frame because a flash
    // lasts only a few frames and would be missed by a single look at the end.
    for (int frame = 0; frame < 250; ++frame) {
      Run(kFrame);
      int shown = 0;
      for (SceneObject* picture : lost._lightings) shown += picture->activeSelf() ? 1 : 0;
      maxShown = std::max(maxShown, shown);
    }
    // The clock's crossings of the period's multiples, give or take the first and last frame.
    EXPECT_NEAR(Plays("thunder"), c.thunders, 1);
    // This is exact where the sound count allows a difference of one: with no risk or a stopped
    // clock, not one picture may have appeared.
    EXPECT_EQ(maxShown > 0, c.thunders > 0);
    // Deactivating the panel hides every picture and stops the lightning.
    lost.HidePanel();
    for (SceneObject* picture : lost._lightings) EXPECT_FALSE(picture->activeSelf());
    EXPECT_FALSE(lost.ThunderstruckEnabled());
    // No button was clicked, so the sequence is still waiting and would otherwise run on into the
    // next case.
    run.Stop();
  }
}

// ---- Leaderboard or cutscene -------------------------------------------------------------------

// The end of a won game against a scripted store: its answers come two frames after each request.
class WonLeaderboardTest : public EndOfGamePanelsTest {
 protected:
  // The fake's frame driver is added to the host object, so each engine frame that Run steps also
  // counts down the waiting answers.
  WonLeaderboardTest() {
    store.Init();  // signs in at once
    leaderboardManager.Init();
    leaderboardManager.SetStore(&fake);
    fake.DriveFrom(host.object());
    won.leaderboards = &leaderboardManager;
    lb.Name = "MAP_000_M0";
    // The fake reports itself as a Steam store by default, so this is the id that must arrive in
    // its requests.
    lb.SteamID = "lb-0";
    engine.time.timeScale = 1.0f;
    // The names match those in `cutscenes`. Each template is a bare RectTransform, enough for a
    // test to recognise the created cutscene by its name.
    for (const char* name : {"Win_Test", "Lost_Test"}) {
      templates.Register(Template{name, [](SceneObject& root) { root.Add<RectTransform>(); }});
    }
  }
  // `fake` is declared after the manager and so destroyed before it; detaching it here keeps the
  // manager from holding a pointer to a store that is gone.
  ~WonLeaderboardTest() override { leaderboardManager.SetStore(nullptr); }

  // Scores become entries ranked from 1 in the order given: {9000, 5000} yields "Player 1" with
  // 9000 and "Player 2" with 5000. An empty list is a success without entries, which is how a
  // player with no score yet looks.
  static test::FakeLeaderboardAnswer Top(std::vector<int32_t> scores) {
    std::vector<LeaderboardScoreEntry> entries;
    for (size_t i = 0; i < scores.size(); ++i) {
      entries.push_back(test::Entry(static_cast<int32_t>(i + 1), "Player " + std::to_string(i + 1), scores[i]));
    }
    return test::FakeLeaderboardAnswer::Success(std::move(entries), 2);
  }
  static test::FakeLeaderboardAnswer Failed() { return test::FakeLeaderboardAnswer::Failure("offline", 2); }

  StoreManager store;
  LeaderboardManager leaderboardManager{store};
  test::FakeLeaderboardStore fake;
  LeaderboardSO lb;
  TemplateLibrary templates;
  CutsceneLibrary cutscenes{CutsceneData{{{"Win_Test"}}, {{"Lost_Test"}}}};
  CutsceneManager cutsceneManager{cutscenes, templates};
};

// Each case scripts exactly as many answers as it expects requests, so none is left over to answer
// the next case.
TEST_F(WonLeaderboardTest, TheFirstPlacesShowWhenTheStoreAnswersElseACutscene) {
  struct Case {
    const char* name;
    bool withLeaderboard;
    bool signedIn;
    std::vector<test::FakeLeaderboardAnswer> answers;
    size_t requests;
    bool places;              // the first places show, and no cutscene
    const char* first;        // the first place's name
    const char* playerScore;  // the player's place
    bool mark;                // the no-connection mark
  };
  const int32_t us = 1556;  // this game's total
  // In the lagging case the third place has 1000 although this game made 1556, so the store cannot
  // have the new score yet and is asked again. In the first case the third place has 2000, so
  // nothing is missing and one request of each kind is enough.
  const Case cases[] = {
      {"the store has the new score",
       true,
       true,
       {Top({9000, 5000, 2000}), Top({us})},
       2,
       true,
       "Player 1",
       "1 556",
       false},
      {"the store lags: three tries each, then the local score",
       true,
       true,
       {Top({9000, 5000, 1000}), Top({9000, 5000, 1000}), Top({9000, 5000, 1000}), Top({1200}), Top({1200}),
        Top({1200})},
       6,
       true,
       "Player 1",
       "1 556",
       false},
      {"no entry of the player yet",
       true,
       true,
       {Top({9000}), Top({}), Top({us})},
       3,
       true,
       "Player 1",
       "1 556",
       false},
      {"no connection", true, true, {Failed(), Failed(), Failed()}, 3, false, "", "", true},
      {"not signed in", true, false, {}, 0, false, "", "", true},
      {"no leaderboard", false, true, {}, 0, false, "", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (!c.signedIn) store.RaiseOnAuthenticateEvent(false);
    // The fake keeps its requests across all cases, so this case's own are those from this index
    // on.
    const size_t before = fake.calls().size();
    for (const auto& answer : c.answers) fake.Answer(answer);
    SequenceHandle run = host.StartSequence(
        won.DoAnimateShowAtEndOfGame(c.withLeaderboard ? &lb : nullptr, &cutsceneManager, &winning, 1000, us, 1500));
    // The button's image depends only on a leaderboard being given, not on the player being signed
    // in.
    EXPECT_EQ(won._leftButtonImage->object().activeSelf(), c.withLeaderboard);
    // The player can answer at once: the choice does not wait for the store.
    Run(0.5f);
    Click(*won._rightButton);
    Run(kFrame);
    EXPECT_EQ(won.PlayerChoice(), WonPanelPlayerChoiceEnum::Skip);
    EXPECT_FALSE(run.IsRunning());
    // The show sequence has already ended here, yet the panel goes on asking the store and filling
    // in the result; 8 s leaves room for all the retries.
    Run(8.0f);
    EXPECT_EQ(fake.calls().size() - before, c.requests);
    for (size_t i = before; i < fake.calls().size(); ++i) {
      const auto& call = fake.calls()[i];
      EXPECT_EQ(call.leaderboardId, "lb-0");
      // The request for the first places has global scope and asks for three entries with avatars;
      // the one for the player's own entry has another scope and loads none.
      const bool top = call.userScope == LeaderboardUserScope::Global;
      EXPECT_EQ(call.loadAvatar, top);
      if (top) {
        EXPECT_EQ(call.maxNbScores, 3);
      }
    }
    EXPECT_EQ(won._lbPanelController->object().activeSelf(), c.places);
    // Places and cutscene exclude each other: the cutscene's parent is empty exactly when the
    // places show.
    EXPECT_EQ(won.CutsceneParent().children().empty(), c.places);
    EXPECT_EQ(won._lbNoConnectionImage->object().activeSelf(), c.mark);
    if (c.places) {
      EXPECT_EQ(won._lbPanelController->ScoreEntry_01->PlayerNameText().text, c.first);
      // Even where the store kept answering 1200, the player's place shows this game's 1556.
      EXPECT_EQ(won._lbPanelController->PlayerEntry->ScoreText().text, c.playerScore);
    } else {
      ASSERT_EQ(won.CutsceneParent().children().size(), 1u);
      EXPECT_EQ(won.CutsceneParent().children().front()->name(), "Win_Test");
    }
    won.HidePanel();
    // Signs in again, because the sign-out would otherwise carry over to the cases that follow.
    if (!c.signedIn) store.RaiseOnAuthenticateEvent(true);
  }
}

// Shows the same panel three times without hiding it in between, so clearing the old cutscene is
// left to the next show. No leaderboard is involved, which makes the cutscene appear directly.
TEST_F(WonLeaderboardTest, EachShowReplacesTheCutsceneOfTheLastOne) {
  for (int show = 0; show < 3; ++show) {
    SequenceHandle run = host.StartSequence(won.DoAnimateShowAtMoneyGoalReached(
        &cutsceneManager, &winning, true, false, MapChainingEnum::None, nullptr, -1, 0, false));
    Run(kFrame * 2);
    ASSERT_EQ(won.CutsceneParent().children().size(), 1u);
    // The panel's own pointer must name the one child left, not a cutscene that has been replaced.
    EXPECT_EQ(won.CurrentCutscene(), won.CutsceneParent().children().front());
    run.Stop();
  }
  // The lost panel has a cutscene parent of its own and must draw from the lost list, which the
  // name check confirms.
  SequenceHandle lostRun = host.StartSequence(lost.DoAnimateShow(&cutsceneManager, &losing, 0, 10, 1000));
  Run(kFrame * 2);
  ASSERT_EQ(lost.CutsceneParent().children().size(), 1u);
  EXPECT_EQ(lost.CurrentCutscene()->name(), "Lost_Test");
  lostRun.Stop();
}

}  // namespace
}  // namespace qm
