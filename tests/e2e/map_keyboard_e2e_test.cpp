// MAP_000's first milestone played in the real game with the keyboard only: locations are
// reached with Return and the arrows, browsers are worked with the arrows and Return, Escape
// steps back, and Space plays. Checked through the stored records; also what one Escape does.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/e2e_support.h"

namespace qm {
namespace {

using namespace e2e;

// The keys of one run, each followed by a short wait.
struct Keys {
  std::string script;
  void Press(const std::string& keys, double then = 0.35) {
    std::istringstream in(keys);
    for (std::string key; in >> key;) script += "key " + key + "\nwait " + std::to_string(then) + "\n";
  }
  // Return selects the location nearest the map's middle (influencer location 2); `path` are
  // the arrows from there to the location, and Return opens its browser.
  void Open(const std::string& path) { Press("Return " + path + " Return"); }
  // In a shop browser the items stand in three rows of three, the middle one selected first;
  // Return browses an item, the buy button lies below the last row.
  void BuyShop(const std::string& path, int item) {
    Open(path);
    MoveInGrid(1, 1, item);
    Press("Return");
    for (int row = item / 3; row < 3; ++row) Press("Down");
    Press("Return", 1.5);
    Press("Escape");  // leaves the location, still highlighted after the purchase
  }
  void MoveInGrid(int row, int column, int item) {
    for (int r = row; r < item / 3; ++r) Press("Down");
    for (int r = row; r > item / 3; --r) Press("Up");
    for (int c = column; c < item % 3; ++c) Press("Right");
    for (int c = column; c > item % 3; --c) Press("Left");
  }
  // An open shop's browser opens on its upgrade button, with the upgrade card above it.
  void UpgradeShop(const std::string& path) {
    Open(path);
    Press("Return", 1.5);
    Press("Escape");
  }
  // Up reaches the upgrade card, Return closes it and selects the shop's own type.
  void ExchangeShop(const std::string& path, int currentItem, int item) {
    Open(path);
    Press("Up Return");
    MoveInGrid(currentItem / 3, currentItem % 3, item);
    Press("Return");
    for (int row = item / 3; row < 3; ++row) Press("Down");
    Press("Return", 1.5);
    Press("Escape");
  }
  void PlayDay(int day) {
    Press("Space Space Space");  // starts the day, then the fastest speed
    script += "wait 40\nscreenshot day" + std::to_string(day) + ".png\n";
  }
};

// The sample plan's nights of MAP_000's first milestone, by keyboard, and its three days: the
// money goal comes in on the third (shop types in their order: HorizontalLine 0 ...
// HorizontalLine2Stack 8).
void PlayMap000ToTheGoal(Keys& k) {
  k.BuyShop("Right Up Up", 7);  // shop 3: Diamond, the free shop
  k.BuyShop("Left", 0);         // shop 5: HorizontalLine
  k.PlayDay(1);
  k.Open("Right Up");  // influencer 3: Sales, the middle item
  k.Press("Return Down");
  k.Press("Return", 1.5);
  k.Press("Escape");
  k.PlayDay(2);
  k.BuyShop("Up", 8);            // shop 2: HorizontalLine2Stack
  k.ExchangeShop("Left", 0, 3);  // shop 5 to a Triangle
  k.BuyShop("Up Up", 5);         // shop 7: Dot
  k.UpgradeShop("Up Up");
  k.BuyShop("Left Left", 4);  // shop 1: Square
  k.PlayDay(3);
}

// The paths of shown objects in an `objects` listing.
std::vector<std::string> Shown(const fs::path& listing) {
  std::vector<std::string> paths;
  std::ifstream in(listing);
  for (std::string line; std::getline(in, line);) paths.push_back(line.substr(0, line.find(' ')));
  return paths;
}
bool Has(const std::vector<std::string>& shown, const std::string& path) {
  return std::find(shown.begin(), shown.end(), path) != shown.end();
}
bool AnyBrowser(const std::vector<std::string>& shown) {
  return std::any_of(shown.begin(), shown.end(), [](const std::string& p) { return p.ends_with("/BrowserPanel"); });
}

TEST(MapEndToEnd, TheFirstMilestoneOfMap000IsWonWithTheKeyboardOnly) {
  const TempDir scratch;
  const fs::path data = scratch.path() / "data";
  StartInMap000(scratch, data);

  Keys k;
  k.script = "wait 9\nexpect-scene MAP_000\n";
  PlayMap000ToTheGoal(k);
  k.script += "expect-scene MAP_000\nscreenshot goal.png\n";
  const ToolRun run = Game(scratch, data, k.script);
  ASSERT_EQ(run.status, 0) << run.err;

  ExpectMap000FirstMilestoneWon(scratch, data);
  for (const char* shot : {"day1.png", "day2.png", "day3.png", "goal.png"}) {
    EXPECT_GT(Colours(Picture(scratch.path() / shot)), 16u) << shot;
  }
}

// One press of Escape does one thing: it closes an open browser, else leaves the highlighted
// location, else pauses; on the pause panel it resumes, and its release does not pause again.
TEST(MapEndToEnd, EachEscapeStepsBackOnce) {
  const TempDir scratch;
  const fs::path data = scratch.path() / "data";
  StartInMap000(scratch, data);
  Keys k;
  k.script = "wait 9\nexpect-scene MAP_000\n";
  k.Open("Left");
  k.script += "objects open.txt\n";
  k.Press("Escape", 0.6);
  k.script += "objects closed.txt\n";
  k.Press("Escape", 0.6);
  k.Press("Escape", 0.6);
  k.script += "objects paused.txt\n";
  k.Press("Escape", 1.0);
  k.script += "objects resumed.txt\n";
  const ToolRun run = Game(scratch, data, k.script);
  ASSERT_EQ(run.status, 0) << run.err;

  const auto open = Shown(scratch.path() / "open.txt");
  const auto closed = Shown(scratch.path() / "closed.txt");
  const auto paused = Shown(scratch.path() / "paused.txt");
  const auto resumed = Shown(scratch.path() / "resumed.txt");
  EXPECT_TRUE(AnyBrowser(open));
  EXPECT_FALSE(AnyBrowser(closed));
  EXPECT_FALSE(Has(closed, "MapUICanvas/BackPanel"));
  EXPECT_TRUE(Has(paused, "MapUICanvas/BackPanel"));
  EXPECT_FALSE(Has(resumed, "MapUICanvas/BackPanel"));
}

TEST(MapEndToEnd, TheKeyboardRestartsAtAChosenSavedDay) {
  const TempDir scratch;
  const fs::path data = scratch.path() / "data";
  StartInMap000(scratch, data);
  // The free Diamond, a day played, then paused on the day to be played (day 2): Left goes back
  // to day 1, Down reaches the restart button and Return takes it.
  Keys k;
  k.script = "wait 9\nexpect-scene MAP_000\n";
  k.BuyShop("Right Up Up", 7);  // shop 3
  k.PlayDay(1);
  k.Press("Escape", 1.0);
  k.Press("Left", 1.0);
  k.Press("Down Return", 3.0);
  k.script += "objects restarted.txt\n";
  const ToolRun run = Game(scratch, data, k.script);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(test::ReadFile(scratch.path() / "restarted.txt").find("MapUICanvas/BackPanel "), std::string::npos);
  const ToolRun session = RunProgram(scratch, "quillmark-save", {"check", (data / "SavedGameSession.bin").string()});
  ASSERT_EQ(session.status, 0) << session.err;
  EXPECT_NE(session.out.find("last played map MAP_000 M0 with 0 days"), std::string::npos) << session.out;
}

TEST(MapEndToEnd, TheBackPanelGoesBackToTheMenuWithTheKeyboard) {
  const TempDir scratch;
  const fs::path data = scratch.path() / "data";
  StartInMap000(scratch, data);
  // Escape pauses on the selected day (the only one: day 1); Left past the first day reaches the
  // back-to-list button, and Return takes it.
  Keys k;
  k.script = "wait 9\nexpect-scene MAP_000\n";
  k.Press("Escape", 1.0);
  k.script += "objects back.txt\n";
  k.Press("Escape", 1.0);
  k.script += "objects resumed.txt\n";
  k.Press("Escape", 1.0);
  k.Press("Left Return", 1.0);
  k.script += "wait 3\n";
  const ToolRun run = Game(scratch, data, k.script);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(test::ReadFile(scratch.path() / "back.txt").find("MapUICanvas/BackPanel/Card/Resume "), std::string::npos);
  EXPECT_EQ(test::ReadFile(scratch.path() / "resumed.txt").find("MapUICanvas/BackPanel "), std::string::npos)
      << "Escape resumes";
  EXPECT_GT(ShownAt(run.out, "MenuScene"), 9.0) << run.out;
}

TEST(JourneyEndToEnd, AFreshStartThroughTheTutorialToMap000AndBackWithTheKeyboardOnly) {
  const TempDir scratch;
  const fs::path data = scratch.path() / "data";

  // The intro plays to its end; on the tutorial map the free shop gets a Square (shop 2, nearest
  // the middle, whose browser opens on the Square), the next night shop 3 a HorizontalLine.
  Keys k;
  k.script = "wait 25\nexpect-scene MAP_TUTO\n";
  k.BuyShop("", 4);
  k.PlayDay(1);
  k.BuyShop("Right", 0);
  k.PlayDay(2);
  k.PlayDay(3);
  k.script += "screenshot tutorial_won.png\n";
  k.Press("Return", 4.0);  // the won panel's only choice: leave
  // In the menu, a look at the language selection (the left column's first button), in French.
  k.script += "expect-scene MenuScene\n";
  k.Press("Q");
  k.Press("Return", 3.0);
  k.script += "expect-scene LanguageSelectionScene\n";
  k.Press("Down");
  k.Press("Return", 1.0);
  k.Press("Escape", 3.0);
  k.script += "expect-scene MenuScene\nobjects menu_fr.txt\n";
  // Back to MAP_000's card: Return plays it, and the entry scene opens on its first milestone.
  k.Press("E");
  k.Press("Return", 3.0);
  k.script += "expect-scene MapEntryScene\n";
  k.Press("Return", 4.0);
  k.script += "expect-scene MAP_000\n";
  PlayMap000ToTheGoal(k);
  // At the goal the focus is on taking the next milestone: Left and Return refuse it, then Right
  // and Return leave for the menu.
  k.Press("Left");
  k.Press("Return", 1.0);
  k.Press("Right");
  k.Press("Return", 4.0);
  k.script += "expect-scene MenuScene\n";
  k.Press("Return", 3.0);
  k.script += "expect-scene MapEntryScene\nobjects entry.txt\n";
  k.Press("Escape", 3.0);
  k.script += "expect-scene MenuScene\n";
  const ToolRun run = Game(scratch, data, k.script);
  ASSERT_EQ(run.status, 0) << run.err << run.out;

  ExpectMap000FirstMilestoneWon(scratch, data);
  EXPECT_NE(test::ReadFile(data / "preferences.json").find("Language fr"), std::string::npos)
      << "the language chosen is kept";
  // The second milestone is open, and the keyboard's focus is on it.
  const std::vector<std::string> entry = Shown(scratch.path() / "entry.txt");
  const std::string second = "MapEntryCanvas/SafeArea/Milestones/EntryMap_2/PlayButton";
  EXPECT_TRUE(Has(entry, second + "/Animated/Play"));
  EXPECT_TRUE(Has(entry, second + "/SelectionVisualizer"));
}

TEST(JourneyEndToEnd, TheMenusKeysMoveBetweenItsSections) {
  const TempDir scratch;
  const fs::path data = scratch.path() / "data";
  AfterTheTutorial(scratch, data);
  // M (or Q) moves to the left column's first button, E back to the map's panel, Tab toggles.
  Keys k;
  k.script = "wait 8\nexpect-scene MenuScene\n";
  for (const char* key : {"M", "E", "Q", "Tab"}) {
    k.Press(key, 0.5);
    k.script += std::string("objects after_") + key + ".txt\n";
  }
  const ToolRun run = Game(scratch, data, k.script);
  ASSERT_EQ(run.status, 0) << run.err << run.out;
  const std::string column = "MenuCanvas/ButtonPanel/LanguageButton/SelectionVisualizer";
  EXPECT_TRUE(Has(Shown(scratch.path() / "after_M.txt"), column));
  EXPECT_FALSE(Has(Shown(scratch.path() / "after_E.txt"), column));
  EXPECT_TRUE(Has(Shown(scratch.path() / "after_Q.txt"), column));
  EXPECT_FALSE(Has(Shown(scratch.path() / "after_Tab.txt"), column));  // toggled back to the panel
}

}  // namespace
}  // namespace qm
