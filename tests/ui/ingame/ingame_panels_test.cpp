// Tests of the smaller in-game panels on a real canvas with the game paused: the completion panel,
// the play button, the objective detail, controller glyphs, the welcome title and the messages.
//
// Contents:
//   Completion panel
//   Welcome and messages
//   Drawing

#include "ui/ingame/ingame_panels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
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

  // Submits the button directly with an empty event, so no pointer position or hit test on the
  // canvas takes part.
  static void Click(UIButton& button) {
    BaseEventData submit;
    button.OnSubmit(submit);
  }

  // Declared as a member initializer because the scene belongs to the base class, which is built
  // first. The drawing test needs this component to start the capsule's sequence, since that panel
  // returns the sequence for its caller to run.
  Component& host = scene.CreateObject("Host").Add<test::PanelHost>();
};

// ---- Completion panel ---------------------------------------------------------------------------

TEST_F(InGamePanelsTest, CompletionSetupShowsDaysObjectiveAndGauge) {
  // The goal and percent go into Setup and the rest is what must show. A null percentText skips
  // the text check for the rows where the label is hidden.
  struct Case {
    int64_t goal;
    float percent;
    const char* objective;
    bool percentShown;
    const char* percentText;
    float gauge;
  };
  // A goal of zero or below stands for no objective: the value reads "∞", the percentage is hidden
  // and the gauge is full, whatever percent is passed (0.3 here). With a real goal the percent is
  // clamped, so 1.7 shows as 100 with the gauge at 1.
  const Case cases[] = {
      {0, 0.3f, "∞", false, nullptr, 1.0f},
      {-1, 0.3f, "∞", false, nullptr, 1.0f},
      {12000, 0.25f, "12 000", true, "25", 0.25f},
      {500, 1.7f, "500", true, "100", 1.0f},
  };
  // One panel serves all the rows, so each Setup must also undo the previous one: the 12000 row
  // has to bring back the percentage that the two rows before it hid.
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
  // The text drops the fraction (99.9 becomes 99, not 100), while the gauge takes the exact 0.999.
  panel.UpdateCompletion(0.999f);
  EXPECT_EQ(panel.PercentText().text, "99");
  EXPECT_FLOAT_EQ(panel.Gauge().Percent(), 0.999f);
  panel.UpdateCompletion(0.995f);  // still 99: nothing changes on screen
  EXPECT_FLOAT_EQ(panel.Gauge().Percent(), 0.999f);
  // Below zero is clamped to 0. The whole percentage changes from 99 to 0, so this time both the
  // text and the gauge are refreshed.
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
  // The order of the rows matters. The unknown speed 7 must leave the state as it was, and it
  // expects the extra speed only because it follows speed 2; placed after speed 0 it would have to
  // expect the plain day state.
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

  // True means that another day follows, so the counter goes from 2 to 3 as the button returns to
  // its night state.
  panel.OnDayEnding(true);
  EXPECT_EQ(panel.PlayAnimator().CurrentState(), PlayButtonAnimator::PLAY_BUTTON_NIGHT);
  EXPECT_EQ(panel.CurrentDayText().text, "3");
  // Stops 0.1 s after the day's end, while the punch still distorts the scale. The 1.3 s after it
  // are enough for the scale to return to exactly 1, as any remainder would leave the label
  // resized.
  Run(0.1f);
  EXPECT_NE(panel.CurrentDayText().object().transform.localScale.x, 1.0f);  // the new day punches
  Run(1.3f);
  EXPECT_EQ(panel.CurrentDayText().object().transform.localScale, (Vec3{1.0f, 1.0f, 1.0f}));
  // Two turns of the dial: the day's start and its end.
  EXPECT_NEAR(panel.NightAndDay().RotatingPanel().transform.localRotation, 180.0f, 1e-3f);

  panel.OnDayEnding(false);  // the last day: the counter stays
  EXPECT_EQ(panel.CurrentDayText().text, "3");
  EXPECT_EQ(panel.CurrentDay(), 3);
  // Setup puts the dial back to zero at once, without a turn: no frame runs before the check.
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
  // The label starts at once, so at 0.16 s it is partly visible, while the value's own start at
  // 0.2 s has not come yet.
  Run(0.16f);
  EXPECT_GT(label.color.a, 0.0f);
  EXPECT_FLOAT_EQ(value.color.a, 0.0f);  // the value follows 0.2 s later
  Run(0.5f);
  EXPECT_FLOAT_EQ(label.color.a, 1.0f);
  EXPECT_FLOAT_EQ(value.color.a, 1.0f);
  Run(1.7f);  // 2.36 s: the label is fading out, the value not yet
  EXPECT_LT(label.color.a, 1.0f);
  // Now at 3.26 s, when the value has also finished fading, in spite of its later start.
  Run(0.9f);
  EXPECT_FLOAT_EQ(label.color.a, 0.0f);
  EXPECT_FLOAT_EQ(value.color.a, 0.0f);

  // The next milestone: new figures, the objective shown again after 0.4 s.
  panel.AnimateSetupForNextMilestone(9, 30000, 0.5f);
  EXPECT_EQ(panel.TotalDayText().text, "9");
  EXPECT_EQ(value.text, "30 000");
  EXPECT_EQ(panel.PercentText().text, "50");
  // Setup left the button in its night state and no day start was signalled, so it is the
  // milestone call itself that moves it to the day state.
  EXPECT_EQ(panel.PlayAnimator().CurrentState(), PlayButtonAnimator::PLAY_BUTTON_DAY);
  Run(0.3f);
  EXPECT_FLOAT_EQ(label.color.a, 0.0f);
  // 0.9 s after the call, thus 0.5 s after the label's start: enough for it to reach full opacity.
  Run(0.6f);
  EXPECT_FLOAT_EQ(label.color.a, 1.0f);

  // Called while the objective is on show. It hides the label and clears its alpha within the
  // call, with no frame needed.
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
  // The map has to hold the joystick and its pressed button before the helper is given it, so that
  // the frames run next already find a controller in use.
  input.Update(state);
  InputControlsHelper::Init(&input);
  Run(0.1f);
  // The helper was given the address of a local map, so it must let go of it before the test ends.
  // The frames run afterwards also show that the glyphs stay on once a joystick has been used,
  // even with no map to ask.
  InputControlsHelper::Init(nullptr);
  Run(0.1f);
  EXPECT_TRUE(panel.IsDisplayingControllerGlyphs());
  EXPECT_TRUE(panel.ObjectiveGlyph().object().activeSelf());
  EXPECT_TRUE(panel.TogglePlayGlyph().object().activeSelf());
}

// ---- Welcome and messages -----------------------------------------------------------------------

TEST_F(InGamePanelsTest, WelcomeTitleFadesInGrowsAndFadesOut) {
  auto& welcome = WelcomePanelUIController::Create(canvas, Context());
  // Setup only fills in the name; the panel stays inactive until the animation is asked for.
  welcome.Setup("Lantern Bay");
  EXPECT_EQ(welcome.TownNameText().text, "Lantern Bay");
  EXPECT_FALSE(welcome.Panel().activeSelf());
  UILabel& greeting = welcome.WelcomeText();
  UILabel& town = welcome.TownNameText();

  welcome.AnimateDisplayWelcome(0.4f);
  EXPECT_TRUE(welcome.Panel().activeSelf());
  // 0.3 s is still inside the 0.4 s delay, so the panel is active but its greeting is transparent.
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
  // The name ends transparent but keeps its grown scale of 1.8. Nothing puts it back until
  // ResetAndHideWelcome is called.
  Run(1.6f);  // 3.9 s
  EXPECT_FLOAT_EQ(town.color.a, 0.0f);
  EXPECT_FLOAT_EQ(town.object().transform.localScale.x, 1.8f);

  welcome.AnimateDisplayWelcome(0.0f);
  // Interrupts a second showing midway, so the reset has to restore the scale and the alpha of a
  // name that is still being animated.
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
  // At 0.01 s a character, 200 characters take 2.0 s. 400 would take 4.0 s but are revealed in 2.8
  // s, so long messages are sped up.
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
    // Just short of the 3.6 s delay. In the second row this also shows that a new message starts
    // again from zero visible characters, after the first one ended with all 200 shown.
    Run(3.5f);
    EXPECT_EQ(label.style.visibleCharacters, 0);
    // Reaches 3.6 s plus half the reveal, so about half the characters should show, give or take a
    // twentieth of the length (10 out of 200).
    Run(0.1f + c.reveal * 0.5f);
    EXPECT_NEAR(label.style.visibleCharacters, c.length / 2, c.length / 20);
    Run(c.reveal * 0.5f + 0.1f);
    EXPECT_EQ(label.style.visibleCharacters, c.length);
    EXPECT_FLOAT_EQ(label.color.a, 1.0f);
    // 3.7 s plus the reveal have passed, so this brings both rows to 8.5 s. The 3.8 s therefore
    // count from the start of the reveal, not from its end: with 400 characters the end comes at
    // 6.4 s, and 3.8 s more would reach 10.2 s.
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
  // Unlike the objective and the town name, which are reset to alpha 0, this label is left opaque:
  // the zero character count is what keeps its text out of sight.
  EXPECT_FLOAT_EQ(message.MessageText().color.a, 1.0f);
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
  // Long enough for the panels to appear but short enough to keep the town name. With a 0.4 s
  // delay it was already past its full at 2.3 s and gone by 3.9 s.
  Run(2.0f);

  DrawableRegistry drawables;
  // The renderer is built on this registry, so the sprite drawings are registered before the list
  // is built.
  RegisterSpriteDrawings(drawables);
  RenderSystem renderer(drawables);
  DrawList list;
  renderer.Build(engine, list);
  EXPECT_GT(list.vertices().size(), 500u);
  std::vector<std::string> texts;
  // The texts are read from the draw list and not from the labels, so a match means that the text
  // was really drawn.
  for (const auto& run : list.textRuns()) texts.push_back(run.text);
  // The numbers are matched as displayed: "40" comes from the 0.4 completion, and the amounts have
  // their thousands set apart, as in "1 234".
  for (const char* expected : {"Lantern Bay", "2", "6", "40", "1 234", "5 678", "1 000"}) {
    EXPECT_NE(std::find(texts.begin(), texts.end(), expected), texts.end()) << expected;
  }
}

}  // namespace
}  // namespace qm
