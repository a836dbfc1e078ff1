// The whole road of a new player in the real game: a fresh data directory, the intro (which a
// first-time player cannot skip), the tutorial map played and won, the menu and a look at the
// language selection, MAP_000's entry scene, its first milestone won, the entry scene again with the second milestone
// open, and back to the menu; then the game started again lands in the menu. By mouse here; the same road by keyboard
// alone and by controller alone is in the keyboard's and the controller's tests.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/e2e_support.h"

namespace qm {
namespace {

using namespace e2e;

constexpr const char* kMenuPlay = "MenuCanvas/Main/PlayButton";
constexpr const char* kSecondMilestone = "MapEntryCanvas/SafeArea/Milestones/EntryMap_2/PlayButton/Animated";

bool Shows(const std::string& objects, const std::string& path) {
  return objects.find(path + " ") != std::string::npos;
}

// The scenes in the order the run showed them.
std::vector<std::string> Scenes(const std::string& out) {
  std::vector<std::string> scenes;
  for (size_t at = out.find("scene "); at != std::string::npos; at = out.find("scene ", at + 1)) {
    const size_t end = out.find(" at ", at);
    const std::string name = out.substr(at + 6, end - at - 6);
    if (name != "GlobalScene") scenes.push_back(name);
  }
  return scenes;
}

// The tutorial by mouse: a Square on the free shop, a HorizontalLine the next night, and the
// goal comes in on the third day; its won panel only offers to leave.
void PlayTheTutorial(MouseTaps& t) {
  t.Buy(Shop(2), "Shop", 4);
  t.Tap("MapUICanvas/CompletionPanel/PlayButton", 60.0);
  t.Buy(Shop(3), "Shop", 0);
  t.Tap("MapUICanvas/CompletionPanel/PlayButton", 60.0);
  t.Tap("MapUICanvas/CompletionPanel/PlayButton", 60.0);
  t.script += "screenshot tutorial_won.png\n";
  t.Tap("MapUICanvas/WonPanel/Card/RightButton", 4.0);
}

TEST(JourneyEndToEnd, AFreshStartThroughTheTutorialToMap000AndBackByMouse) {
  const TempDir scratch;
  const fs::path data = scratch.path() / "data";
  MouseTaps t;
  t.script = "wait 8\nexpect-scene Intro\nscreenshot intro.png\nwait 17\nexpect-scene MAP_TUTO\n";
  PlayTheTutorial(t);
  t.script += "expect-scene MenuScene\nscreenshot menu.png\nobjects menu.txt\n";
  // A look at the language selection: French, then back to the menu.
  t.Tap("MenuCanvas/ButtonPanel/LanguageButton", 3.0);
  t.script += "expect-scene LanguageSelectionScene\n";
  t.Tap("LanguageSelectionCanvas/SafeArea/Languages/Language_fr", 1.0);
  t.script += "screenshot language.png\n";
  t.Tap("LanguageSelectionCanvas/SafeArea/BackButton", 3.0);
  t.script += "expect-scene MenuScene\n";
  t.Tap(kMenuPlay, 3.0);
  t.script += "expect-scene MapEntryScene\nscreenshot entry.png\nobjects entry.txt\n";
  t.Tap("MapEntryCanvas/SafeArea/Milestones/EntryMap_1/PlayButton", 4.0);
  MouseTaps m0 = Map000ToTheGoalByMouse();
  t.script += m0.script;
  t.Tap("MapUICanvas/WonPanel/Card/LeftButton", 1.0);   // refuse the next milestone
  t.Tap("MapUICanvas/WonPanel/Card/RightButton", 4.0);  // and leave
  t.script += "expect-scene MenuScene\n";
  t.Tap(kMenuPlay, 3.0);
  t.script += "expect-scene MapEntryScene\nscreenshot entry_after.png\nobjects entry_after.txt\n";
  t.Tap("MapEntryCanvas/SafeArea/BackButton", 3.0);
  t.script += "expect-scene MenuScene\n";
  const ToolRun run = Game(scratch, data, t.script);
  ASSERT_EQ(run.status, 0) << run.err << run.out;

  EXPECT_EQ(Scenes(run.out), (std::vector<std::string>{"LoadingScene", "Intro", "MAP_TUTO", "MenuScene",
                                                       "LanguageSelectionScene", "MenuScene", "MapEntryScene",
                                                       "MAP_000", "MenuScene", "MapEntryScene", "MenuScene"}))
      << run.out;
  // The menu opened on MAP_000 (the tutorial is done); the second milestone opened once the first
  // was won.
  EXPECT_TRUE(Shows(test::ReadFile(scratch.path() / "menu.txt"), "MenuCanvas/Main/SelectedMapEntryPanel/Title"));
  EXPECT_TRUE(Shows(test::ReadFile(scratch.path() / "entry.txt"), std::string(kSecondMilestone) + "/Locked"));
  const std::string after = test::ReadFile(scratch.path() / "entry_after.txt");
  EXPECT_FALSE(Shows(after, std::string(kSecondMilestone) + "/Locked")) << after;
  EXPECT_TRUE(Shows(after, std::string(kSecondMilestone) + "/Play")) << after;
  ExpectMap000FirstMilestoneWon(scratch, data);
  EXPECT_NE(test::ReadFile(data / "preferences.json").find("Language fr"), std::string::npos);
  for (const char* shot :
       {"intro.png", "tutorial_won.png", "menu.png", "language.png", "entry.png", "entry_after.png"}) {
    EXPECT_GT(Colours(Picture(scratch.path() / shot)), 16u) << shot;
  }

  // Started again: the intro was seen and the player was not inside a map, so the menu.
  const ToolRun again = Game(scratch, data, "wait 8\nexpect-scene MenuScene\n");
  ASSERT_EQ(again.status, 0) << again.err << again.out;
}

}  // namespace
}  // namespace qm
