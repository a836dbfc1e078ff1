// The intro scene built from the real assets: who may skip it and how (button, cancel), that
// only the first of a skip and the sequence's end moves on to the tutorial map and that only the
// end records the intro as seen, the corner clock's five turns, the maker-presents line typing
// itself in and out, the intro's own music and sounds following the player's switches, and an
// intro without its sequence.

#include "ui/menus/intro_scene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/sequence/sequence_player.h"
#include "side_screens_stage.h"

namespace qm {
namespace {

// Tests that build several intros in a loop unload the scene and run a frame after each pass, so
// that the next Build() does not meet the previous "Intro" scene.
class IntroTest : public test::SideScreenStage {
 protected:
  // Builds the intro; the first frame starts it.
  IntroSceneController& Build(bool seenBefore) {
    // Set before the scene is built. Passing false does not clear an earlier record, so within one
    // test a first-time player cannot follow one who has seen the intro.
    if (seenBefore) userData->UpdateGameData_HasSeenIntro();
    Scene& scene = engine.CreateScene("Intro");
    BuildIntroScene(scene, Context());
    return *scene.FindComponent<IntroSceneController>();
  }
  int Count(const std::vector<std::string>& clips, const std::string& clip) {
    return static_cast<int>(std::count(clips.begin(), clips.end(), clip));
  }
};

TEST_F(IntroTest, TheSequenceIsAPleasantFewSecondsWithBothSignals) {
  const auto intro = sequences.Find(IntroSceneController::kSequenceName);
  ASSERT_NE(intro, nullptr);
  EXPECT_GE(intro->duration, 12.0f);
  // The tests below treat 17 s as past the end. A sequence made longer than that needs those runs
  // lengthened too.
  EXPECT_LE(intro->duration, 20.0f);
  std::vector<std::string> signals;
  for (const auto& s : intro->signals) signals.push_back(s.name);
  EXPECT_NE(std::find(signals.begin(), signals.end(), "IntroSceneEnded"), signals.end());
  EXPECT_NE(std::find(signals.begin(), signals.end(), "StartSecondClock"), signals.end());
}

TEST_F(IntroTest, ItsTextsExistInEnglishAndFrench) {
  // French comes last and stays the current language, so the intro built after the loop shows the
  // French texts.
  for (const char* language : {"en", "fr"}) {
    SCOPED_TRACE(language);
    localisation.SetCurrentLanguage(language);
    for (const char* term : {"intro/presents", "intro/skip"}) EXPECT_TRUE(localisation.HasTranslation(term)) << term;
  }
  IntroSceneController& intro = Build(true);
  Frame();
  EXPECT_EQ(intro._vantorelPresentsText->text, "Un petit jeu de boutiques et de rues");
  EXPECT_EQ(intro._skipButton->object().FindChild("Text")->Get<UILabel>()->text, "Passer");
}

TEST_F(IntroTest, AFirstTimePlayerCannotSkipAndOnlyTheEndRecordsTheIntroAsSeen) {
  IntroSceneController& intro = Build(false);
  Frame();
  EXPECT_EQ(engine.activeScene(), &intro.scene());
  EXPECT_FALSE(intro._skipButton->object().activeInHierarchy());
  EXPECT_EQ(Selected(), "");
  // Cancel is tried while the sequence still runs; the 5 s that follow show that the request was
  // neither obeyed nor kept for later.
  Key("Escape");
  Run(5.0f);
  EXPECT_TRUE(transitions.empty());
  EXPECT_FALSE(userData->GameData_HasSeenIntro());

  Run(12.0f);  // past the sequence's end
  EXPECT_EQ(transitions, std::vector<std::string>{"MAP_TUTO"});
  EXPECT_TRUE(userData->GameData_HasSeenIntro());
  EXPECT_FALSE(intro.Director()->IsPlaying()) << "the end pauses the sequence";
  EXPECT_EQ(Count(TakePlayedSounds(), "click"), 0) << "the end moves on silently";
}

TEST_F(IntroTest, APlayerWhoHasSeenItSkipsOnceByButtonOrCancel) {
  struct Case {
    const char* name;
    bool click;  // the skip button, else cancel (Escape)
  };
  for (const Case& c : {Case{"the skip button", true}, Case{"cancel", false}}) {
    SCOPED_TRACE(c.name);
    // The list belongs to the fixture and grows across passes, so it must be emptied before each
    // comparison with a single transition.
    transitions.clear();
    IntroSceneController& intro = Build(true);
    Frame();
    EXPECT_TRUE(intro._skipButton->object().activeInHierarchy());
    EXPECT_EQ(Selected(), "SkipButton");
    // Discards what the first frame played, so that the count below covers the skip alone.
    TakePlayedSounds();
    if (c.click) {
      Click(intro._skipButton->object());
    } else {
      Key("Escape");
    }
    EXPECT_EQ(transitions, std::vector<std::string>{"MAP_TUTO"});
    EXPECT_EQ(Count(TakePlayedSounds(), "click"), 1);
    // Further requests, and the sequence's end afterwards, start nothing more.
    Key("Escape");
    // Calls the controller directly, past the button and the key, so the guard against a second
    // skip must sit in Skip() itself.
    intro.Skip();
    // Long enough for the end of the sequence to fall due after the skip, which is the second way
    // a transition could be started twice.
    Run(17.0f);
    EXPECT_EQ(transitions, std::vector<std::string>{"MAP_TUTO"});
    EXPECT_EQ(Count(TakePlayedSounds(), "click"), 0);
    engine.UnloadScene("Intro");
    Frame();
  }
}

TEST_F(IntroTest, TheEndBeforeASkipLeavesTheSkipNothingToDo) {
  IntroSceneController& intro = Build(true);
  Frame();
  // The reverse order of the test above: the sequence reaches its end first, and both kinds of
  // skip come afterwards.
  Run(17.0f);
  ASSERT_EQ(transitions, std::vector<std::string>{"MAP_TUTO"});
  TakePlayedSounds();
  intro.Skip();
  Key("Escape");
  EXPECT_EQ(transitions, std::vector<std::string>{"MAP_TUTO"});
  EXPECT_EQ(Count(TakePlayedSounds(), "click"), 0);
}

TEST_F(IntroTest, TheSecondClockTurnsTheNeedleFiveTurnsBackwardsInFiveSeconds) {
  IntroSceneController& intro = Build(false);
  const SceneObject& needle = *intro._bottomRightClockNeedleTransform;
  Frame();
  // Negative means not found, which the assertion after the loop turns into a failure. The time is
  // read from the sequence, so moving the signal needs no change here.
  float signalAt = -1.0f;
  for (const auto& s : intro._sequence->signals) {
    if (s.name == "StartSecondClock") signalAt = s.time;
  }
  ASSERT_GE(signalAt, 0.0f);
  // Stops just short of the signal, to show that the needle rests until then.
  Run(signalAt - 0.1f);
  EXPECT_FLOAT_EQ(needle.transform.localRotation, 0.0f);
  // The first 0.1 s reaches the signal and 2.5 s is half of the turn: five turns are 1800 degrees,
  // so half is -900. At 360 degrees a second the tolerance of 12 degrees is about a thirtieth of a
  // second.
  Run(0.1f + 2.5f);
  EXPECT_NEAR(needle.transform.localRotation, -900.0f, 12.0f) << "at constant speed";
  // 5.1 s after the signal the needle must stand exactly at the end value, with no overshoot from
  // the last frame; the next run shows that it stays there.
  Run(2.6f);
  EXPECT_FLOAT_EQ(needle.transform.localRotation, -1800.0f);
  Run(2.0f);
  EXPECT_FLOAT_EQ(needle.transform.localRotation, -1800.0f);
}

TEST_F(IntroTest, ThePresentsLineTypesItselfInAfterItsDelayThenOutAndHides) {
  struct Case {
    const char* name;
    float perChar;
    float expectedDuration;  // for the English line's characters
  };
  const std::string line = localisation.Translate("intro/presents");
  // Bytes equal characters just because the English line is plain ASCII; an accented letter would
  // make this count too high.
  const auto n = static_cast<int32_t>(line.size());  // plain ASCII
  // Typing takes the per-character time multiplied by the length, capped at 3 s. The cases hold
  // for a line of 30 to 60 characters: a shorter one would miss the cap at 0.1 s each, and a
  // longer one would hit it at 0.05 s each.
  const Case cases[] = {
      {"long enough to reach the cap", 0.1f, 3.0f},
      {"quicker per character", 0.05f, 0.05f * static_cast<float>(n)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    IntroSceneController& intro = Build(false);
    // Must be set before the first frame, which starts the intro.
    intro._vantPresentsDurationPerChar = c.perChar;
    const UILabel& label = *intro._vantorelPresentsText;
    const float d = c.expectedDuration;
    Frame();
    EXPECT_EQ(label.text, line);
    EXPECT_TRUE(label.object().activeInHierarchy());
    EXPECT_EQ(label.style.visibleCharacters, 0);
    // The line waits 3 s, types in for d, holds for 1.5 s and types out for d. With d = 3 the
    // checks fall at 2.9, 4.5, 6.1, 7.4, 9.0 and 10.7 s, around the changes at 3, 6, 7.5 and 10.5
    // s.
    Run(3.0f - 0.1f);
    EXPECT_EQ(label.style.visibleCharacters, 0) << "nothing before the delay";
    Run(0.1f + d * 0.5f);
    EXPECT_NEAR(label.style.visibleCharacters, n / 2, 2);
    Run(d * 0.5f + 0.1f);
    EXPECT_EQ(label.style.visibleCharacters, n);
    Run(1.5f - 0.2f);
    EXPECT_EQ(label.style.visibleCharacters, n) << "held before hiding";
    Run(0.1f + d * 0.5f);
    EXPECT_NEAR(label.style.visibleCharacters, n / 2, 2);
    EXPECT_TRUE(label.object().activeInHierarchy());
    Run(d * 0.5f + 0.2f);
    EXPECT_EQ(label.style.visibleCharacters, 0);
    EXPECT_FALSE(label.object().activeInHierarchy());
    engine.UnloadScene("Intro");
    Frame();
  }
}

TEST_F(IntroTest, TheIntrosMusicAndSoundsFollowThePlayersSwitches) {
  struct Case {
    bool music, sound;
  };
  for (const Case& c : {Case{true, true}, Case{true, false}, Case{false, true}, Case{false, false}}) {
    SCOPED_TRACE(std::string("music ") + (c.music ? "on" : "off") + ", sound " + (c.sound ? "on" : "off"));
    sound.SetMusicOnOff(c.music);
    sound.SetSoundOnOff(c.sound);
    Build(false);
    // Drops the calls made while setting the switches and building, so the first three calls
    // recorded next come from the intro's first frame.
    audio.TakeCalls();
    Frame();
    std::vector<std::string> calls = audio.TakeCalls();
    ASSERT_GE(calls.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(calls.begin(), calls.begin() + 3),
              (std::vector<std::string>{"Stop Ambient", "Stop FX", "Stop Music"}))
        << "every sound of the game stops first";
    // Compared by prefix, because the recorded call may carry more after the clip name.
    const bool musicPlayed = std::any_of(calls.begin(), calls.end(),
                                         [](const std::string& s) { return s.rfind("Play Music music_a", 0) == 0; });
    EXPECT_EQ(musicPlayed, c.music);
    Run(9.0f);  // the shops light up with a pop each
    const std::vector<std::string> played = TakePlayedSounds();
    EXPECT_EQ(Count(played, "cutscene_pop"), c.sound ? 5 : 0);
    engine.UnloadScene("Intro");
    Frame();
  }
}

TEST_F(IntroTest, WithoutItsSequenceTheIntroEndsAtOnceAndSaysWhy) {
  test::LogCapture logs;
  IntroSceneController& intro = Build(false);
  // Removed after building but before the first frame, so the intro starts with nothing to play.
  // That one frame must already move on and record the intro as seen, or the player would be stuck
  // here.
  intro._sequence = nullptr;
  Frame();
  EXPECT_EQ(transitions, std::vector<std::string>{"MAP_TUTO"});
  EXPECT_TRUE(userData->GameData_HasSeenIntro());
  EXPECT_NE(std::find(logs.lines().begin(), logs.lines().end(),
                      test::LogLine{LogLevel::Error, "Intro: no sequence \"intro\" to play"}),
            logs.lines().end());
}

}  // namespace
}  // namespace qm
