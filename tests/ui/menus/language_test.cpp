// The language selection scene on the real term tables: one button per language under its own
// name with the current one checked and selected, a change that relabels the screen at once and
// is logged and kept, the current language chosen again in silence, an unknown language refused
// with an error and the negative sound, the 0.4 s of deafness after each choice, and back to the
// menu by the button, cancel or Escape.

#include "ui/menus/language_scene.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "side_screens_stage.h"

namespace qm {
namespace {

using test::LogLine;

class LanguageTest : public test::SideScreenStage {
 protected:
  LanguageSelectionSceneUIController& Build() {
    Scene& scene = engine.CreateScene("LanguageSelectionScene");
    BuildLanguageSelectionScene(scene, Context());
    return *scene.FindComponent<LanguageSelectionSceneUIController>();
  }
  // Starts the scene and waits until it listens.
  LanguageSelectionSceneUIController& BuildListening() {
    LanguageSelectionSceneUIController& c = Build();
    Run(0.5f);
    EXPECT_TRUE(c.IsListening());
    TakePlayedSounds();
    return c;
  }
  CheckableButtonUIController& ButtonOf(LanguageSelectionSceneUIController& c, const std::string& code) {
    for (CheckableButtonUIController* b : c._languageButtons) {
      if (b->ID() == code) return *b;
    }
    ADD_FAILURE() << "no button for " << code;
    return *c._languageButtons.front();
  }
  std::vector<std::string> Checked(const LanguageSelectionSceneUIController& c) const {
    std::vector<std::string> out;
    for (const CheckableButtonUIController* b : c._languageButtons) {
      if (b->IsChecked()) out.push_back(b->ID());
    }
    return out;
  }
  std::string Text(const char* path) const {
    const SceneObject* o = engine.FindScene("LanguageSelectionScene")->Find("LanguageSelectionCanvas");
    for (std::string_view rest = path; o != nullptr && !rest.empty();) {
      const size_t slash = rest.find('/');
      o = o->FindChild(rest.substr(0, slash));
      rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash + 1);
    }
    return o != nullptr && o->Get<UILabel>() != nullptr ? o->Get<UILabel>()->text : "<none>";
  }
};

TEST_F(LanguageTest, EachLanguageHasItsButtonUnderItsOwnNameAndTheCurrentOneIsCheckedAndSelected) {
  localisation.SetCurrentLanguage("fr");
  LanguageSelectionSceneUIController& c = Build();
  Frame();
  ASSERT_EQ(c._languageButtons.size(), 2u);
  EXPECT_EQ(c._languageButtons[0]->ID(), "en");
  EXPECT_EQ(c._languageButtons[1]->ID(), "fr");
  EXPECT_EQ(Text("SafeArea/Languages/Language_en/Text"), "English");
  EXPECT_EQ(Text("SafeArea/Languages/Language_fr/Text"), "Français");
  EXPECT_EQ(Checked(c), std::vector<std::string>{"fr"});
  EXPECT_EQ(Selected(), "Language_fr");
  EXPECT_EQ(engine.activeScene(), &c.scene());
  EXPECT_FALSE(c.IsListening()) << "deaf for 0.4 s of real time";
  engine.time.timeScale = 0.0f;  // real time, whatever the game clock
  Run(0.36f);
  EXPECT_FALSE(c.IsListening());
  Run(0.06f);
  EXPECT_TRUE(c.IsListening());
}

TEST_F(LanguageTest, ChoosingAnotherLanguageRelabelsTheScreenAtOnceAndIsLoggedAndKept) {
  test::LogCapture logs;
  LanguageSelectionSceneUIController& c = BuildListening();
  EXPECT_EQ(Text("SafeArea/Title"), "Language");
  EXPECT_EQ(Text("SafeArea/BackButton/Text"), "Back");

  Click(ButtonOf(c, "fr").object());
  EXPECT_EQ(localisation.CurrentLanguage(), "fr");
  EXPECT_EQ(Checked(c), std::vector<std::string>{"fr"});
  EXPECT_EQ(Text("SafeArea/Title"), "Langue");
  EXPECT_EQ(Text("SafeArea/BackButton/Text"), "Retour");
  EXPECT_EQ(TakePlayedSounds(), std::vector<std::string>{"click"});
  EXPECT_EQ(logs.lines(), std::vector<LogLine>{(LogLine{LogLevel::Message, "Language changed to: fr"})});
  // The choice is kept for the next start, and read by whatever screen is built next.
  Localisation next(Localisation::LoadDirectory(kAssets / "lang"), preferences);
  EXPECT_EQ(next.CurrentLanguage(), "fr");
  EXPECT_TRUE(transitions.empty());

  // Deaf for 0.4 s after a choice, then back to English by the keyboard.
  EXPECT_FALSE(c.IsListening());
  c.OnLanguageChanged("en");
  EXPECT_EQ(localisation.CurrentLanguage(), "fr");
  Run(0.42f);
  ASSERT_TRUE(c.IsListening());
  EXPECT_EQ(Selected(), "Language_fr");
  Key("Up");
  EXPECT_EQ(Selected(), "Language_en");
  Key("Return");
  EXPECT_EQ(localisation.CurrentLanguage(), "en");
  EXPECT_EQ(Checked(c), std::vector<std::string>{"en"});
  EXPECT_EQ(Text("SafeArea/Title"), "Language");
}

TEST_F(LanguageTest, TheCurrentLanguageAgainIsSilentAndAnUnknownOneIsRefused) {
  struct Case {
    const char* name;
    std::string language;
    std::vector<std::string> sounds;
    std::vector<LogLine> logs;
  };
  const Case cases[] = {
      {"the current language", "en", {}, {}},
      {"an unknown language", "xx", {"negative"}, {{LogLevel::Error, "Unknown language: xx"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::LogCapture logs;
    LanguageSelectionSceneUIController& scene = BuildListening();
    scene.OnLanguageChanged(c.language);
    EXPECT_EQ(localisation.CurrentLanguage(), "en");
    EXPECT_EQ(Checked(scene), std::vector<std::string>{"en"});
    Frame();
    EXPECT_EQ(TakePlayedSounds(), c.sounds);
    EXPECT_EQ(logs.lines(), c.logs);
    EXPECT_FALSE(scene.IsListening());
    Run(0.42f);
    EXPECT_TRUE(scene.IsListening()) << "listening again 0.4 s later";
    engine.UnloadScene("LanguageSelectionScene");
    Frame();
  }
}

TEST_F(LanguageTest, BackGoesToTheMenuOnceByButtonCancelOrEscape) {
  enum class Way { Button, Cancel, Escape };
  for (const Way way : {Way::Button, Way::Cancel, Way::Escape}) {
    SCOPED_TRACE(static_cast<int>(way));
    transitions.clear();
    LanguageSelectionSceneUIController& c = BuildListening();
    switch (way) {
      case Way::Button: Click(c._backButton->object()); break;
      case Way::Cancel: Key("Backspace"); break;
      case Way::Escape: ReleaseEscape(); break;
    }
    EXPECT_EQ(transitions, std::vector<std::string>{"MenuScene"});
    EXPECT_EQ(TakePlayedSounds(), std::vector<std::string>{"click"});
    EXPECT_FALSE(c.IsListening());
    c.OnBackButtonClick();
    c.OnLanguageChanged("fr");
    Run(1.0f);
    EXPECT_EQ(transitions, std::vector<std::string>{"MenuScene"}) << "no more after back";
    EXPECT_EQ(localisation.CurrentLanguage(), "en");
    engine.UnloadScene("LanguageSelectionScene");
    Frame();
  }
}

TEST_F(LanguageTest, BackIsIgnoredBeforeTheScreenListens) {
  Build();
  Frame();
  ReleaseEscape();
  EXPECT_TRUE(transitions.empty());
}

}  // namespace
}  // namespace qm
