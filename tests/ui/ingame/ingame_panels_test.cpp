// Tests of the smaller in-game panels on a real canvas with the game paused: the completion panel,
// the play button, the objective detail, controller glyphs, the welcome title, the messages and the
// result panel's choices.
//
// Contents:
//   Completion panel
//   Welcome and messages
//   Result panel
//   Drawing

#include "ui/ingame/ingame_panels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "engine/runtime/engine.h"
#include "engine/runtime/preferences.h"
#include "input/input_controls_helper.h"
#include "presentation/fake_audio.h"
#include "presentation/sound_manager.h"
#include "presentation/sprites.h"
#include "ui/ingame/panel_test_support.h"

namespace qm {
namespace {

constexpr float kFrame = test::kPanelFrame;

// The panels on a real canvas of an engine that only advances frames, with the game paused
// (time scale 0): everything here must run on real time.
class InGamePanelsTest : public test::PanelTest {
 protected:
  InGamePanelsTest() : PanelTest(0.01f) {
    library.WinMusic.clip = "win";
    library.LostMusic.clip = "lost";
  }

  static void Click(UIButton& button) {
    BaseEventData submit;
    button.OnSubmit(submit);
  }

  Component& host = scene.CreateObject("Host").Add<test::PanelHost>();
};

// ---- Completion panel ---------------------------------------------------------------------------

TEST_F(InGamePanelsTest, CompletionSetupShowsDaysObjectiveAndGauge) {
  struct Case {
    int64_t goal;
    float percent;
    const char* objective;
    bool percentShown;
    const char* percentText;
    float gauge;
  };
  const Case cases[] = {
      {0, 0.3f, "∞", false, nullptr, 1.0f},
      {-1, 0.3f, "∞", false, nullptr, 1.0f},
      {12000, 0.25f, "12 000", true, "25", 0.25f},
      {500, 1.7f, "500", true, "100", 1.0f},
  };
  auto& panel = CompletionPanelUIController::Create(canvas, Context());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.objective);
    panel.Setup(3, 7, c.goal, c.percent);
    EXPECT_EQ(panel.CurrentDayText().text, "3");
    EXPECT_EQ(panel.TotalDayText().text, "7");
    EXPECT_EQ(panel.ObjectiveValueText().text, c.objective);
    EXPECT_EQ(panel.PercentText().object().activeSelf(), c.percentShown);
    EXPECT_EQ(panel.PercentCharacter().object().activeSelf(), c.percentShown);
    if (c.percentText != nullptr) {
      EXPECT_EQ(panel.PercentText().text, c.percentText);
    }
    EXPECT_FLOAT_EQ(panel.Gauge().Percent(), c.gauge);
    EXPECT_EQ(panel.PlayAnimator().CurrentState(), PlayButtonAnimator::PLAY_BUTTON_NIGHT);
  }
  // Without a goal the earnings leave the gauge full.
  panel.Setup(1, 5, 0, 1.0f);
  panel.UpdateCompletion(0.2f);
  EXPECT_FLOAT_EQ(panel.Gauge().Percent(), 1.0f);
}

TEST_F(InGamePanelsTest, CompletionShowsWholePercentagesOnlyWhenTheyChange) {
  auto& panel = CompletionPanelUIController::Create(canvas, Context());
  panel.Setup(1, 5, 1000, 0.0f);
  panel.UpdateCompletion(0.999f);
  EXPECT_EQ(panel.PercentText().text, "99");
  EXPECT_FLOAT_EQ(panel.Gauge().Percent(), 0.999f);
  panel.UpdateCompletion(0.995f);  // still 99: nothing changes on screen
  EXPECT_FLOAT_EQ(panel.Gauge().Percent(), 0.999f);
  panel.UpdateCompletion(-0.5f);
  EXPECT_EQ(panel.PercentText().text, "0");
  EXPECT_FLOAT_EQ(panel.Gauge().Percent(), 0.0f);
  panel.UpdateCompletion(3.0f);
  EXPECT_EQ(panel.PercentText().text, "100");
  EXPECT_EQ(panel.CompletionPercent(), 100);
}

TEST_F(InGamePanelsTest, PlayButtonFollowsTheDayAndItsSpeed) {
  auto& panel = CompletionPanelUIController::Create(canvas, Context());
  int plays = 0;
  int objectives = 0;
  auto playToken = panel.OnPlayButtonClick.Subscribe([&] { ++plays; });
  auto objectiveToken = panel.OnObjectiveDetailButtonClick.Subscribe([&] { ++objectives; });
  panel.Setup(2, 4, 1000, 0.1f);
  Click(panel.PlayButton());
  Click(panel.ObjectiveDetailButton());
  EXPECT_EQ(plays, 1);
  EXPECT_EQ(objectives, 1);

  panel.OnDayStarting();
  EXPECT_EQ(panel.PlayAnimator().CurrentState(), PlayButtonAnimator::PLAY_BUTTON_DAY);
  struct Speed {
    int32_t speed;
    std::string_view state;
  };
  const Speed speeds[] = {
      {1, PlayButtonAnimator::PLAY_BUTTON_DAY_SPEED},
      {2, PlayButtonAnimator::PLAY_BUTTON_DAY_EXTRA_SPEED},
      {7, PlayButtonAnimator::PLAY_BUTTON_DAY_EXTRA_SPEED},  // unknown: unchanged
      {0, PlayButtonAnimator::PLAY_BUTTON_DAY},
      {-1, PlayButtonAnimator::PLAY_BUTTON_DAY},
  };
  for (const auto& s : speeds) {
    panel.SetDaySpeed(s.speed);
    EXPECT_EQ(panel.PlayAnimator().CurrentState(), s.state) << s.speed;
  }

  panel.OnDayEnding(true);
  EXPECT_EQ(panel.PlayAnimator().CurrentState(), PlayButtonAnimator::PLAY_BUTTON_NIGHT);
  EXPECT_EQ(panel.CurrentDayText().text, "3");
  Run(0.1f);
  EXPECT_NE(panel.CurrentDayText().object().transform.localScale.x, 1.0f);  // the new day punches
  Run(1.3f);
  EXPECT_EQ(panel.CurrentDayText().object().transform.localScale, (Vec3{1.0f, 1.0f, 1.0f}));
  // Two turns of the dial: the day's start and its end.
  EXPECT_NEAR(panel.NightAndDay().RotatingPanel().transform.localRotation, 180.0f, 1e-3f);

  panel.OnDayEnding(false);  // the last day: the counter stays
  EXPECT_EQ(panel.CurrentDayText().text, "3");
  EXPECT_EQ(panel.CurrentDay(), 3);
  panel.Setup(1, 4, 1000, 0.0f);
  EXPECT_EQ(panel.NightAndDay().RotatingPanel().transform.localRotation, 0.0f);
}

TEST_F(InGamePanelsTest, ObjectiveDetailFadesInAndOutOnRealTime) {
  auto& panel = CompletionPanelUIController::Create(canvas, Context());
  panel.Setup(1, 5, 4000, 0.0f);
  UILabel& label = panel.ObjectiveLabel();
  UILabel& value = panel.ObjectiveValueText();
  EXPECT_FALSE(label.object().activeSelf());

  panel.AnimateDisplayObjectiveDetail(0.0f, 1.8f);
  EXPECT_TRUE(label.object().activeSelf());
  EXPECT_TRUE(value.object().activeSelf());
  Run(0.16f);
  EXPECT_GT(label.color.a, 0.0f);
  EXPECT_FLOAT_EQ(value.color.a, 0.0f);  // the value follows 0.2 s later
  Run(0.5f);
  EXPECT_FLOAT_EQ(label.color.a, 1.0f);
  EXPECT_FLOAT_EQ(value.color.a, 1.0f);
  Run(1.7f);  // 2.36 s: the label is fading out, the value not yet
  EXPECT_LT(label.color.a, 1.0f);
  Run(0.9f);
  EXPECT_FLOAT_EQ(label.color.a, 0.0f);
  EXPECT_FLOAT_EQ(value.color.a, 0.0f);

  // The next milestone: new figures, the objective shown again after 0.4 s.
  panel.AnimateSetupForNextMilestone(9, 30000, 0.5f);
  EXPECT_EQ(panel.TotalDayText().text, "9");
  EXPECT_EQ(value.text, "30 000");
  EXPECT_EQ(panel.PercentText().text, "50");
  EXPECT_EQ(panel.PlayAnimator().CurrentState(), PlayButtonAnimator::PLAY_BUTTON_DAY);
  Run(0.3f);
  EXPECT_FLOAT_EQ(label.color.a, 0.0f);
  Run(0.6f);
  EXPECT_FLOAT_EQ(label.color.a, 1.0f);

  panel.ResetAndHideObjectiveDetail();
  EXPECT_FALSE(label.object().activeSelf());
  EXPECT_FLOAT_EQ(label.color.a, 0.0f);
  Run(3.0f);
  EXPECT_FLOAT_EQ(label.color.a, 0.0f);  // the animation was stopped
}

TEST_F(InGamePanelsTest, ControllerGlyphsAppearOnceAJoystickIsUsed) {
  auto& panel = CompletionPanelUIController::Create(canvas, Context());
  Run(0.1f);
  EXPECT_FALSE(panel.ObjectiveGlyph().object().activeSelf());
  InputMap input;
  InputDeviceState state;
  state.joystickCount = 1;
  state.controllerButtonsHeld.insert("x");
  input.Update(state);
  InputControlsHelper::Init(&input);
  Run(0.1f);
  InputControlsHelper::Init(nullptr);
  Run(0.1f);
  EXPECT_TRUE(panel.IsDisplayingControllerGlyphs());
  EXPECT_TRUE(panel.ObjectiveGlyph().object().activeSelf());
  EXPECT_TRUE(panel.TogglePlayGlyph().object().activeSelf());
}

// ---- Welcome and messages -----------------------------------------------------------------------

TEST_F(InGamePanelsTest, WelcomeTitleFadesInGrowsAndFadesOut) {
  auto& welcome = WelcomePanelUIController::Create(canvas, Context());
  welcome.Setup("Lantern Bay");
  EXPECT_EQ(welcome.TownNameText().text, "Lantern Bay");
  EXPECT_FALSE(welcome.Panel().activeSelf());
  UILabel& greeting = welcome.WelcomeText();
  UILabel& town = welcome.TownNameText();

  welcome.AnimateDisplayWelcome(0.4f);
  EXPECT_TRUE(welcome.Panel().activeSelf());
  Run(0.3f);
  EXPECT_FLOAT_EQ(greeting.color.a, 0.0f);
  Run(0.56f);  // 0.86 s
  EXPECT_FLOAT_EQ(greeting.color.a, 1.0f);
  EXPECT_GT(town.color.a, 0.0f);
  Run(1.0f);  // 1.86 s: the greeting is leaving, the name at its full
  EXPECT_GT(greeting.color.a, 0.0f);
  EXPECT_LT(greeting.color.a, 1.0f);
  EXPECT_FLOAT_EQ(town.color.a, 1.0f);
  EXPECT_GT(town.object().transform.localScale.x, 1.0f);
  Run(0.44f);  // 2.3 s
  EXPECT_FLOAT_EQ(greeting.color.a, 0.0f);
  EXPECT_LT(town.color.a, 1.0f);
  Run(1.6f);  // 3.9 s
  EXPECT_FLOAT_EQ(town.color.a, 0.0f);
  EXPECT_FLOAT_EQ(town.object().transform.localScale.x, 1.8f);

  welcome.AnimateDisplayWelcome(0.0f);
  Run(1.0f);
  welcome.ResetAndHideWelcome();
  EXPECT_FALSE(welcome.Panel().activeSelf());
  EXPECT_FLOAT_EQ(town.object().transform.localScale.x, 1.0f);
  EXPECT_FLOAT_EQ(town.color.a, 0.0f);
}

TEST_F(InGamePanelsTest, MessageRevealsItsCharactersThenFades) {
  struct Case {
    int length;
    float reveal;  // seconds
  };
  const Case cases[] = {{200, 2.0f}, {400, 2.8f}};
  auto& message =
      MapMessagePanelUIController::Create(canvas, Context(), MapMessagePanelUIController::Placement::Message);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.length);
    const std::string text(static_cast<size_t>(c.length), 'a');
    message.AnimateDisplayMessage(text, 0.01f, 3.6f, 3.8f);
    UILabel& label = message.MessageText();
    EXPECT_TRUE(message.Panel().activeSelf());
    EXPECT_EQ(label.text, text);
    EXPECT_FLOAT_EQ(message.RevealDuration(), c.reveal);
    Run(3.5f);
    EXPECT_EQ(label.style.visibleCharacters, 0);
    Run(0.1f + c.reveal * 0.5f);
    EXPECT_NEAR(label.style.visibleCharacters, c.length / 2, c.length / 20);
    Run(c.reveal * 0.5f + 0.1f);
    EXPECT_EQ(label.style.visibleCharacters, c.length);
    EXPECT_FLOAT_EQ(label.color.a, 1.0f);
    Run(3.6f + 3.8f + 1.1f - (3.7f + c.reveal));
    EXPECT_FLOAT_EQ(label.color.a, 0.0f);
  }
  // Characters, not bytes.
  message.AnimateDisplayMessage("Échap à", 0.0f, 0.0f, 5.0f);
  Run(0.1f);
  EXPECT_EQ(message.MessageText().style.visibleCharacters, 7);
  message.ResetAndHide();
  EXPECT_FALSE(message.Panel().activeSelf());
  EXPECT_EQ(message.MessageText().style.visibleCharacters, 0);
  EXPECT_FLOAT_EQ(message.MessageText().color.a, 1.0f);
}

// ---- Result panel -------------------------------------------------------------------------------

class ResultPanelTest : public InGamePanelsTest {
 protected:
  // Buttons of the map's canvas around the panel, behind its shade (a Back button and the like).
  ResultPanelTest() {
    const Vec2 edges[] = {{0.0f, 0.5f}, {1.0f, 0.5f}, {0.5f, 0.0f}, {0.5f, 1.0f}};
    for (const Vec2 edge : edges) {
      UIImage& image = panel_build::Image(canvas, "CanvasButton", edge, edge, {}, {80.0f, 80.0f}, palette::kMist);
      image.raycastTarget = true;
      image.object().Add<UIButton>();
    }
    events.moveInput = [this] { return move; };
  }

  // A controller pushed each way from each shown button of the panel lands on a shown button of
  // the panel; side by side, left and right reach the other one.
  void ExpectMovesStayOnThePanel() {
    UIButton* const buttons[] = {&panel.LeftButton(), &panel.RightButton()};
    const bool bothShown = panel.LeftButton().object().activeInHierarchy();
    for (UIButton* from : buttons) {
      if (!from->object().activeInHierarchy()) continue;
      for (const Vec2 direction : {Vec2{-1.0f, 0.0f}, Vec2{1.0f, 0.0f}, Vec2{0.0f, 1.0f}, Vec2{0.0f, -1.0f}}) {
        SCOPED_TRACE(from->object().name() + " " + std::to_string(direction.x) + "," + std::to_string(direction.y));
        events.SetSelectedGameObject(&from->object());
        move = direction;
        Run(kFrame);
        move = {};
        Run(kFrame);
        SceneObject* selected = events.currentSelectedGameObject();
        ASSERT_TRUE(selected == &panel.RightButton().object() ||
                    (bothShown && selected == &panel.LeftButton().object()));
        if (bothShown && direction.x != 0.0f) {
          EXPECT_EQ(selected, direction.x > 0.0f ? &panel.RightButton().object() : &panel.LeftButton().object());
        }
      }
    }
  }

  ResultPanelUIController& panel = ResultPanelUIController::Create(canvas, Context());
  EventSystem& events = scene.CreateObject("EventSystem").Add<EventSystem>();
  Vec2 move;
};

TEST_F(ResultPanelTest, MoneyGoalChoices) {
  const WinningSentence winning{"win/long", "win/box", "win/foot"};
  const WinContinuingSentence continuing{"cont/short", "cont/next", "cont/side", "cont/accept", "cont/refuse"};
  struct Case {
    const char* name;
    MapChainingEnum chaining;
    bool continuable, forceToAccept;
    bool leftShown;
    const char* leftText;
    const char* rightText;
    std::vector<bool> clicks;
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
    SequenceHandle run = host.StartSequence(panel.DoAnimateShowAtMoneyGoalReached(
        &winning, c.continuable, false, c.chaining, &continuing, 12, 90000, c.forceToAccept));
    EXPECT_TRUE(panel.object().activeSelf());
    EXPECT_EQ(panel.LeftButton().object().activeSelf(), c.leftShown);
    EXPECT_EQ(panel.LeftButtonText().text, c.leftText);
    EXPECT_EQ(panel.RightButtonText().text, c.rightText);
    if (c.chaining != MapChainingEnum::None) {
      EXPECT_EQ(panel.NewObjectiveText().text, "12 ingame/days  ·  90 000");
    }
    // Not listening yet: an early click is ignored, without a sound.
    Click(panel.RightButton());
    Run(kFrame);
    EXPECT_EQ(panel.PlayerChoice(), WonPanelPlayerChoiceEnum::Unknown);
    EXPECT_EQ(Plays("button"), 0);
    for (bool right : c.clicks) {
      Run(0.5f);
      Click(right ? panel.RightButton() : panel.LeftButton());
      Run(kFrame * 2);
    }
    EXPECT_FALSE(run.IsRunning());
    EXPECT_EQ(panel.PlayerChoice(), c.choice);
    EXPECT_EQ(Plays("button"), static_cast<int>(c.clicks.size()));
    audio.calls.clear();
    panel.HidePanel();
    EXPECT_FALSE(panel.object().activeSelf());
    EXPECT_FALSE(panel.IsListening());
  }
}

TEST_F(ResultPanelTest, ControllerMovesStayOnTheShownButtons) {
  const WinningSentence winning{"win/long", "win/box", "win/foot"};
  const WinContinuingSentence continuing{"cont/short", "cont/next", "cont/side", "cont/accept", "cont/refuse"};
  const LosingSentence losing{"lose/long", "lose/side", "lose/try"};
  struct Case {
    const char* name;
    std::function<Sequence()> show;
    bool refuseFirst;  // answer the first screen with the left button and check the second one too
  };
  const Case cases[] = {
      {"money goal, accept or refuse",
       [&] {
         return panel.DoAnimateShowAtMoneyGoalReached(&winning, true, false, MapChainingEnum::Continue, &continuing, 12,
                                                      90000, false);
       },
       true},
      {"money goal, forced to accept",
       [&] {
         return panel.DoAnimateShowAtMoneyGoalReached(&winning, true, false, MapChainingEnum::Continue, &continuing, 12,
                                                      90000, true);
       },
       false},
      {"money goal, continue or leave",
       [&] {
         return panel.DoAnimateShowAtMoneyGoalReached(&winning, true, false, MapChainingEnum::None, nullptr, 0, 0,
                                                      false);
       },
       false},
      {"end of game", [&] { return panel.DoAnimateShowAtEndOfGame(nullptr, &winning, 0, 4200, 0); }, false},
      {"lost", [&] { return panel.DoAnimateShowLost(&losing, 0, 10, 1000); }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SequenceHandle run = host.StartSequence(c.show());
    EXPECT_EQ(events.currentSelectedGameObject(), &panel.RightButton().object());
    ExpectMovesStayOnThePanel();
    if (c.refuseFirst) {
      Run(0.5f);
      Click(panel.LeftButton());
      Run(kFrame * 2);
      ASSERT_TRUE(run.IsRunning());
      EXPECT_EQ(panel.LeftButtonText().text, "general/win_continue");
      ExpectMovesStayOnThePanel();
    }
    Run(0.5f);
    Click(panel.RightButton());
    Run(kFrame * 2);
    EXPECT_FALSE(run.IsRunning());
    panel.HidePanel();
  }
}

TEST_F(ResultPanelTest, EndOfGameOffersReplayAndShowsTheScore) {
  const WinningSentence winning{"win/long", "win/box", ""};
  SequenceHandle run = host.StartSequence(panel.DoAnimateShowAtEndOfGame(nullptr, &winning, 0, 4200, 0));
  EXPECT_EQ(panel.TotalMoneyGoalText().text, "/ ∞");
  EXPECT_EQ(panel.CurrentTotalMoneyText().text, "0");
  EXPECT_FALSE(panel.StarImage().object().activeSelf());
  EXPECT_FALSE(panel.BestTotalMoneyText().object().activeSelf());
  EXPECT_EQ(panel.LeftButtonText().text, "general/win_replay");
  EXPECT_FALSE(panel.SideText().object().activeSelf());
  Run(1.5f);
  EXPECT_EQ(panel.CurrentTotalMoneyText().text, "4 200");
  EXPECT_EQ(Plays("new_best"), 1);  // a first best still sounds
  // A double click: only the first counts, and only it sounds.
  Click(panel.LeftButton());
  Click(panel.RightButton());
  Run(kFrame * 2);
  EXPECT_FALSE(run.IsRunning());
  EXPECT_EQ(panel.PlayerChoice(), WonPanelPlayerChoiceEnum::Replay);
  EXPECT_EQ(Plays("button"), 1);
}

TEST_F(ResultPanelTest, LostGameOffersRetry) {
  const LosingSentence losing{"lose/long", "lose/side", "lose/try"};
  struct Case {
    int64_t best, total, goal;
    const char* percent;
    bool starShown;
    int bestSounds;
  };
  const Case cases[] = {
      {0, 0, 1000, "0 %", false, 0},
      {500, 999, 1000, "99 %", true, 1},
      {999, 999, 1000, "99 %", true, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.total);
    audio.calls.clear();
    SequenceHandle run = host.StartSequence(panel.DoAnimateShowLost(&losing, c.best, c.total, c.goal));
    EXPECT_EQ(panel.PercentText().text, c.percent);
    EXPECT_EQ(panel.StarImage().object().activeSelf(), c.starShown);
    EXPECT_FALSE(panel.LeftButton().object().activeSelf());
    EXPECT_EQ(panel.RightButtonText().text, "lose/try");
    EXPECT_EQ(panel.TotalMoneyGoalText().text, "/ 1 000");
    Run(1.5f);
    EXPECT_EQ(Plays("new_best"), c.bestSounds);
    Click(panel.RightButton());
    Run(kFrame * 2);
    EXPECT_FALSE(run.IsRunning());
    EXPECT_EQ(panel.LostPlayerChoice(), LostPanelPlayerChoiceEnum::Retry);
    panel.HidePanel();
  }
}

TEST_F(ResultPanelTest, MoneyFiguresAreGroupedAsEveryMoneyFigureIs) {
  const WinningSentence winning{"win/long", "win/box", ""};
  const LosingSentence losing{"lose/long", "lose/side", "lose/try"};
  struct Case {
    bool won;
    int64_t best, total, goal;
    const char* bestText;
    const char* totalText;
    const char* goalText;
  };
  const Case cases[] = {
      {false, 1234, 1556, 1500, "1 234", "1 556", "/ 1 500"},
      {true, 999, 1234567, 1000000, "999", "1 234 567", "/ 1 000 000"},
      {true, 15000, 0, 0, "15 000", "0", "/ ∞"},
  };
  // Grouped by three with a space, on the way up too.
  const std::regex grouped("-?[0-9]{1,3}( [0-9]{3})*");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.totalText);
    SequenceHandle run =
        host.StartSequence(c.won ? panel.DoAnimateShowAtEndOfGame(nullptr, &winning, c.best, c.total, c.goal)
                                 : panel.DoAnimateShowLost(&losing, c.best, c.total, c.goal));
    EXPECT_EQ(panel.BestTotalMoneyText().text, c.bestText);
    EXPECT_EQ(panel.TotalMoneyGoalText().text, c.goalText);
    for (int frame = 0; frame < 75; ++frame) {
      Run(kFrame);
      ASSERT_TRUE(std::regex_match(panel.CurrentTotalMoneyText().text, grouped)) << panel.CurrentTotalMoneyText().text;
    }
    EXPECT_EQ(panel.CurrentTotalMoneyText().text, c.totalText);
    Click(panel.RightButton());
    Run(kFrame * 2);
    EXPECT_FALSE(run.IsRunning());
    panel.HidePanel();
  }
}

// ---- Drawing ------------------------------------------------------------------------------------

TEST_F(InGamePanelsTest, ShownPanelsDrawTheirPicturesAndTexts) {
  auto& completion = CompletionPanelUIController::Create(canvas, Context());
  auto& welcome = WelcomePanelUIController::Create(canvas, Context());
  auto& capsule = DailySummaryCapsuleUIController::Create(canvas, Context());
  auto& money = MoneyPanelUIController::Create(canvas, Context());
  completion.Setup(2, 6, 8000, 0.4f);
  welcome.Setup("Lantern Bay");
  welcome.AnimateDisplayWelcome(0.0f);
  money.Setup(1234, 5678, true);
  host.StartSequence(capsule.DoAnimateDisplay(5678, 1000, 5000));
  Run(2.0f);

  DrawableRegistry drawables;
  RegisterSpriteDrawings(drawables);
  RenderSystem renderer(drawables);
  DrawList list;
  renderer.Build(engine, list);
  EXPECT_GT(list.vertices().size(), 500u);
  std::vector<std::string> texts;
  for (const auto& run : list.textRuns()) texts.push_back(run.text);
  for (const char* expected : {"Lantern Bay", "2", "6", "40", "1 234", "5 678", "1 000"}) {
    EXPECT_NE(std::find(texts.begin(), texts.end(), expected), texts.end()) << expected;
  }
}

}  // namespace
}  // namespace qm
