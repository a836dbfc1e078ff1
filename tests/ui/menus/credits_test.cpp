// The credits scene on the real texts: the three panels in turn on the game clock with the
// walker between the thanks, the achievement for watching to the end (at 0.75 of the last
// panel's time, the menu at its end) and none for leaving early, the single way back by the
// button, cancel or Escape, the version, and the text displayer typing its label in on real time.

#include "ui/menus/credits_scene.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/runtime/text_tween.h"
#include "side_screens_stage.h"
#include "simulation/interfaces.h"
#include "ui/menus/side_screens.h"

namespace qm {
namespace {

// Records the achievements completed, with the game clock's time.
class RecordingAchievements : public IAchievementService {
 public:
  // Keeps only a reference, so the engine must outlive the recorder. The clock is read at the
  // moment of each call, which lets a test compare the stored time with its own start.
  explicit RecordingAchievements(const Engine& engine) : engine_(engine) {}
  void CompleteAchievement(AchievementEnum achievement) override { calls.push_back({achievement, engine_.time.time}); }
  std::vector<std::pair<AchievementEnum, double>> calls;

 private:
  const Engine& engine_;
};

class CreditsTest : public test::SideScreenStage {
 protected:
  // Builds the scene and swaps in the recorder before any frame has run, so a test can still
  // change the authored fields between this call and its first Frame(). The returned reference
  // belongs to the scene and must not be used once "Credits" is unloaded.
  CreditsUIController& Build() {
    Scene& scene = engine.CreateScene("Credits");
    BuildCreditsScene(scene, Context());
    CreditsUIController& c = *scene.FindComponent<CreditsUIController>();
    c._achievements = &achievements;
    return c;
  }
  // Runs the game clock up to `time` seconds since the scene started.
  void RunTo(double time) {
    while (engine.time.time + 1e-6 < time) Frame();
  }
  // Reads only the alpha of the image's colour, the value the walker's fade is checked by.
  float WalkerAlpha(const CreditsUIController& c) const {
    return c._walkerImageBetweenMarketingAndTranslation->color.a;
  }

  // Binding to engine here is sound because it comes from the base class, which is constructed
  // before this member.
  RecordingAchievements achievements{engine};
};

TEST_F(CreditsTest, WatchedToTheEndThePanelsFollowEachOtherAndTheAchievementComesBeforeTheMenu) {
  CreditsUIController& c = Build();
  Frame();
  // Taken after the first frame, so each later time counts from the running scene and not from the
  // engine's start.
  const double start = engine.time.time;
  EXPECT_EQ(engine.activeScene(), &c.scene());
  EXPECT_EQ(Selected(), "SkipButton");
  EXPECT_EQ(c._versionText->text, "v1.4.2");
  EXPECT_FLOAT_EQ(c._canvasGroupPanel1->alpha, 1.0f);
  EXPECT_FLOAT_EQ(c._canvasGroupPanel2->alpha, 0.0f);
  // The displayer stays disabled while its panel is hidden; enabling it is what starts the typing,
  // so doing it early would spend the reveal unseen.
  EXPECT_FALSE(c._marketingTextDisplayer->enabled());

  // The panels change at 20 s and 40 s. Each change is checked just before or 0.6 s after its
  // moment, which leaves the fade time to finish.
  RunTo(start + 19.9);
  EXPECT_FLOAT_EQ(c._canvasGroupPanel1->alpha, 1.0f);
  EXPECT_FALSE(c._marketingTextDisplayer->enabled());
  RunTo(start + 20.6);
  EXPECT_FLOAT_EQ(c._canvasGroupPanel1->alpha, 0.0f);
  EXPECT_FLOAT_EQ(c._canvasGroupPanel2->alpha, 1.0f);
  EXPECT_TRUE(c._marketingTextDisplayer->enabled());
  EXPECT_TRUE(c._translationTextDisplayer->enabled());
  // The walker's wait counts from the second panel at 20 s: it is still clear at 22.7, starts at
  // 22.8, is half faded in at 23.3 and full by 23.8. The tolerance at the midpoint absorbs the
  // frame step.
  RunTo(start + 22.7);
  EXPECT_FLOAT_EQ(WalkerAlpha(c), 0.0f) << "the walker waits 2.8 s";
  RunTo(start + 23.3);
  EXPECT_NEAR(WalkerAlpha(c), 0.5f, 0.05f) << "then fades in over 1 s";
  RunTo(start + 23.9);
  EXPECT_FLOAT_EQ(WalkerAlpha(c), 1.0f);

  RunTo(start + 40.6);
  EXPECT_FLOAT_EQ(c._canvasGroupPanel2->alpha, 0.0f);
  EXPECT_FLOAT_EQ(c._canvasGroupPanel3->alpha, 1.0f);
  EXPECT_TRUE(c._testersTextDisplayer->enabled());

  // The last panel starts at 40 s and lasts 20 s, so the achievement is due at 40 + 0.75 * 20 = 55
  // s and the menu at 60 s.
  RunTo(start + 54.9);
  EXPECT_TRUE(achievements.calls.empty());
  RunTo(start + 55.1);
  // An assertion that stops the test, because the next lines index the first call.
  ASSERT_EQ(achievements.calls.size(), 1u);
  EXPECT_EQ(achievements.calls[0].first, AchievementEnum::WatchedCreditsTillTheEnd);
  EXPECT_NEAR(achievements.calls[0].second - start, 55.0, 0.1) << "0.75 of the last panel's 20 s after it showed";
  // Drops the sounds gathered so far, so the click checked below can only come from the return to
  // the menu.
  TakePlayedSounds();
  RunTo(start + 59.9);
  EXPECT_TRUE(transitions.empty());
  RunTo(start + 60.1);
  EXPECT_EQ(transitions, std::vector<std::string>{"MenuScene"}) << "0.25 of it later";
  EXPECT_EQ(TakePlayedSounds(), std::vector<std::string>{"click"});
  EXPECT_TRUE(c.HasQuit());
  // Ten seconds past the end, neither the achievement nor the transition may have been repeated.
  RunTo(start + 70.0);
  EXPECT_EQ(achievements.calls.size(), 1u);
  EXPECT_EQ(transitions.size(), 1u);
}

TEST_F(CreditsTest, LeftEarlyByAnyWayOnlyTheFirstRequestCountsAndNoAchievementFollows) {
  enum class Way { Button, Cancel, Escape };
  struct Case {
    const char* name;
    Way way;
    double at;  // seconds into the credits
  };
  // The last case leaves 0.2 s before the achievement at 55 s, the tightest check that leaving
  // cancels it.
  const Case cases[] = {
      {"button on the first panel", Way::Button, 1.0},
      {"cancel on the second panel", Way::Cancel, 30.0},
      {"Escape just before the achievement", Way::Escape, 54.8},
  };
  // The cases share one engine whose clock is not reset, so each pass clears the records and takes
  // a new start.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    transitions.clear();
    achievements.calls.clear();
    CreditsUIController& credits = Build();
    Frame();
    const double start = engine.time.time;
    RunTo(start + c.at);
    TakePlayedSounds();
    switch (c.way) {
      case Way::Button: Click(credits._skipButton->object()); break;
      case Way::Cancel: Key("Backspace"); break;
      case Way::Escape: ReleaseEscape(); break;
    }
    EXPECT_EQ(transitions, std::vector<std::string>{"MenuScene"});
    EXPECT_EQ(TakePlayedSounds(), std::vector<std::string>{"click"});
    // Two further requests, one straight to the handler and one through Escape, must add neither a
    // transition nor a click.
    credits.OnSkipButtonClick();
    ReleaseEscape();
    // The scene stays until the transition unloads it; its timeline runs on, silently.
    RunTo(start + 62.0);
    // By 62 s both the achievement at 55 s and the automatic exit at 60 s have passed, so a
    // timeline step that ignored the earlier exit would show up here.
    EXPECT_EQ(transitions, std::vector<std::string>{"MenuScene"});
    EXPECT_TRUE(TakePlayedSounds().empty());
    EXPECT_TRUE(achievements.calls.empty());
    // The next case builds another scene of the same name, so this one has to go first; credits is
    // dangling from here on.
    engine.UnloadScene("Credits");
    Frame();
  }
}

TEST_F(CreditsTest, AuthoredDurationsSetThePace) {
  CreditsUIController& c = Build();
  // Set before the first frame, these give panel two at 2 s, panel three at 2 + 3 = 5 s, the
  // achievement at 5 + 0.75 * 4 = 8 s and the menu at 5 + 4 = 9 s.
  c._durationBeforePanel2 = 2.0f;
  c._durationBeforePanel3 = 3.0f;
  c._durationAfterPanel3 = 4.0f;
  Frame();
  const double start = engine.time.time;
  RunTo(start + 2.6);
  EXPECT_FLOAT_EQ(c._canvasGroupPanel2->alpha, 1.0f);
  RunTo(start + 5.6);
  EXPECT_FLOAT_EQ(c._canvasGroupPanel3->alpha, 1.0f);
  RunTo(start + 7.9);
  EXPECT_TRUE(achievements.calls.empty());
  RunTo(start + 8.1);
  EXPECT_EQ(achievements.calls.size(), 1u);
  RunTo(start + 8.9);
  EXPECT_TRUE(transitions.empty());
  RunTo(start + 9.1);
  EXPECT_EQ(transitions, std::vector<std::string>{"MenuScene"});
}

// ---- Text displayer ----------------------------------------------------------------------------

TEST_F(CreditsTest, ATextDisplayerTypesItsLabelInOnRealTimeEachTimeItIsEnabled) {
  struct Case {
    const char* name;
    std::string text;
    float delay;
    float expectedDuration;
  };
  // Ten characters at 0.05 s give 0.5 s; eighty would need 4 s and are held to 2 s. The accented
  // text has 10 characters but 13 bytes in UTF-8, so counting bytes would give 0.65 s.
  const Case cases[] = {
      {"short: 0.05 s a character", "Quillmark!", 0.5f, 0.5f},
      {"long: at most 2 s", std::string(80, 'x'), 0.0f, 2.0f},
      {"characters, not bytes", "Équipe été", 0.2f, 0.5f},
  };
  engine.time.timeScale = 0.0f;  // the game clock stands still: the reveal runs on real time
  Scene& scene = engine.CreateScene("Stage");
  SceneObject& canvas = scene.CreateObject("Canvas");
  canvas.Add<UICanvas>(&render);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SceneObject& line = canvas.CreateChild(c.name);
    line.Add<RectTransform>();
    UILabel& label = line.Add<UILabel>();
    label.text = c.text;
    TextDisplayer& displayer = line.Add<TextDisplayer>();
    // Disabled before the delay is set, so that the first reveal begins with the enable in the
    // loop below.
    displayer.SetEnabled(false);
    displayer._delay = c.delay;
    const int32_t n = CharacterCount(c.text);
    EXPECT_EQ(displayer.Length(), n);
    EXPECT_EQ(label.style.visibleCharacters, 0) << "nothing shows before it is enabled";
    EXPECT_FLOAT_EQ(displayer.RevealDuration(), c.expectedDuration);

    // The second round shows that enabling again restarts both the delay and the count from zero.
    for (int round = 0; round < 2; ++round) {
      SCOPED_TRACE(round == 0 ? "first enable" : "enabled again");
      displayer.SetEnabled(true);
      Run(c.delay);
      // One character is allowed because whole frames can run slightly past the delay.
      EXPECT_LE(label.style.visibleCharacters, 1);
      Run(c.expectedDuration * 0.5f);
      EXPECT_NEAR(label.style.visibleCharacters, n / 2, 2);
      // The extra 0.04 s covers frame rounding, so the last character is due by now.
      Run(c.expectedDuration * 0.5f + 0.04f);
      EXPECT_EQ(label.style.visibleCharacters, n);
      displayer.SetEnabled(false);
      EXPECT_EQ(label.style.visibleCharacters, 0);
    }
    // Disabled halfway, the reveal stops for good.
    displayer.SetEnabled(true);
    // Stops midway through the typing, then waits a full reveal's length: a reveal still running
    // would have made characters visible by the check.
    Run(c.delay + c.expectedDuration * 0.5f);
    displayer.SetEnabled(false);
    Run(c.expectedDuration);
    EXPECT_EQ(label.style.visibleCharacters, 0);
  }
}

TEST_F(CreditsTest, TheCreditsTextsAreNeutralAndTranslated) {
  for (const char* language : {"en", "fr"}) {
    SCOPED_TRACE(language);
    localisation.SetCurrentLanguage(language);
    for (const char* term : {"credits/skip", "credits/tagline", "credits/made_with", "credits/making",
                             "credits/marketing", "credits/translation", "credits/testers", "credits/thanks"}) {
      EXPECT_TRUE(localisation.HasTranslation(term)) << term;
    }
  }
  // Chosen before Build() so that the scene is created with French already current.
  localisation.SetCurrentLanguage("fr");
  CreditsUIController& c = Build();
  Frame();
  // Turns a missing displayer into a failed assertion instead of a null dereference.
  const SceneObject* testers = c._testersTextDisplayer != nullptr ? &c._testersTextDisplayer->object() : nullptr;
  ASSERT_NE(testers, nullptr);
  // The label holds its whole text even before the reveal, since typing changes only the visible
  // character count.
  EXPECT_EQ(testers->Get<UILabel>()->text, "Testeurs : l'équipe Quillmark");
}

}  // namespace
}  // namespace qm
