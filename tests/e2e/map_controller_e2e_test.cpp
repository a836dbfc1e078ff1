// MAP_000's first milestone played in the real game with a game controller only: the location
// selection moves between map elements with the pad, the browsers are walked item by item, the
// days start from the play button's binding and the won panels are answered with the pad. The
// stored records are then those the simulator leaves for the same purchases.

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <string_view>

#include "e2e/e2e_support.h"
#include "util/json.h"

namespace qm {
namespace {

using namespace e2e;

// The pad's presses of a script. The location selection starts on the element nearest the map's
// centre (influencer 2); "b" leaves it, "a" both takes it up again and submits what it points at.
struct Pad {
  std::string script = "controller attach\nwait 9\nexpect-scene MAP_000\n";
  // Presses the buttons one after the other, `gap` seconds apart.
  void Press(std::string_view buttons, double gap = 0.3) {
    std::istringstream names{std::string(buttons)};
    for (std::string name; names >> name;) {
      if (name == "up" || name == "down" || name == "left" || name == "right") name = "dp" + name;
      script += "button " + name + "\nwait " + std::to_string(gap) + "\n";
    }
  }
  // Back to the play mode, then the selection again from influencer 2.
  void Reselect(std::string_view moves) { Press("b a " + std::string(moves)); }
  void Shoot(const std::string& file) { script += "screenshot " + file + "\n"; }
  void PlayDay(int day) {
    const std::string n = std::to_string(day);
    Press("b x", 2.0);
    Shoot("day" + n + ".png");
    script += "wait 58\n";
    Shoot("summary" + n + ".png");
  }
};

// The sample plan's nights of MAP_000's first milestone with the pad, and its three days: the
// money goal comes in on the third. Shop browser items, three to a row: HorizontalLine 0,
// Rectangle, HalfSquare, Triangle 3, Square 4 (where an empty location's browser starts), Dot 5,
// VerticalLine2Stack, Diamond 7, HorizontalLine2Stack 8; below the last row lies the action button.
void PlayMap000ToTheGoal(Pad& pad) {
  pad.Press("a right up up");                 // shop 3, by shop 6 and influencer 3
  pad.Press("a down a down a");               // Diamond, with the free shop
  pad.Reselect("left");                       // shop 5
  pad.Press("a left up a down down down a");  // HorizontalLine
  pad.Shoot("night.png");
  pad.PlayDay(1);

  pad.Press("a right up");  // influencer 3, by shop 6
  pad.Press("a a down a");  // Sales (its browser starts on it)
  pad.PlayDay(2);

  pad.Press("a up");                   // shop 2
  pad.Press("a right down a down a");  // HorizontalLine2Stack
  pad.Reselect("left");                // shop 5: its browser starts on the upgrade button
  pad.Press("a up a");                 // the upgrade popup, whose submit closes it onto the item
  pad.Press("down a down down a");     // exchanged for a Triangle
  pad.Reselect("up right");            // shop 7
  pad.Press("a right a down down a");  // Dot
  pad.Press("a a");                    // and its upgrade
  pad.Reselect("left left");           // shop 1
  pad.Press("a a down down a");        // Square
  pad.Reselect("up");                  // shop 2's upgrade: refused, then kept for later
  pad.Press("a a a");
  pad.Press("b b");
  pad.Press("x", 30.0);
}

std::string Dump(const TempDir& scratch, const fs::path& file) {
  const ToolRun dump = RunProgram(scratch, "quillmark-save", {"dump", file.string()});
  EXPECT_EQ(dump.status, 0) << dump.err;
  return dump.out;
}

// The stored records of the sample plan played by the simulator after the tutorial.
fs::path SimulatedData(const TempDir& scratch) {
  const fs::path data = scratch.path() / "simulated";
  for (const std::string& plan : {kTutorialPlan, kMap000SamplePlan}) {
    EXPECT_EQ(RunProgram(scratch, "quillmark-sim", {"--data-dir", data.string(), plan}).status, 0);
  }
  return data;
}

TEST(MapEndToEnd, TheFirstMilestoneOfMap000IsWonWithAGameControllerOnly) {
  const TempDir scratch;
  const fs::path data = scratch.path() / "data";
  StartInMap000(scratch, data);

  Pad pad;
  PlayMap000ToTheGoal(pad);
  pad.script += "expect-scene MAP_000\n";
  pad.Shoot("goal.png");
  // The money goal is in: decline the next milestone, keep playing this one to the day's end,
  // then leave for the menu.
  pad.Press("left a", 1.0);
  pad.Press("a", 40.0);
  pad.Shoot("end.png");
  pad.Press("a", 6.0);
  pad.script += "expect-scene MenuScene\n";

  const ToolRun run = Game(scratch, data, pad.script);
  ASSERT_EQ(run.status, 0) << run.err << run.out;

  // The goal was reached: the longest best run ends on day 3 above the goal.
  const std::string completion = Dump(scratch, data / "SavedMapCompletion_MAP_000_M0.bin");
  const json::Value record = json::Parse(completion);
  const json::Value* runs = record.find("bsts");
  ASSERT_TRUE(runs != nullptr && runs->isArray() && !runs->items().empty()) << completion;
  const json::Value* days = runs->items().back().find("days");
  ASSERT_TRUE(days != nullptr && days->isArray() && days->items().size() == 3u) << completion;
  const json::Value* total = days->items().back().find("tot");
  ASSERT_TRUE(total != nullptr && total->isNumber()) << completion;
  EXPECT_GE(std::stoll(total->text()), ShippedGoal("MAP_000", 0)) << completion;

  // The milestone is over, and both records are those of the same purchases made by the
  // simulator's plan.
  const ToolRun check = RunProgram(scratch, "quillmark-save", {"check", (data / "SavedGameSession.bin").string()});
  ASSERT_EQ(check.status, 0) << check.err;
  EXPECT_NE(check.out.find("quit while playing no, last played map MAP_000 M0 with 2 days"), std::string::npos)
      << check.out;
  const fs::path simulated = SimulatedData(scratch);
  EXPECT_EQ(Dump(scratch, data / "SavedGameSession.bin"), Dump(scratch, simulated / "SavedGameSession.bin"));
  EXPECT_EQ(completion, Dump(scratch, simulated / "SavedMapCompletion_MAP_000_M0.bin"));

  const Image night = Picture(scratch.path() / "night.png");
  const Image day = Picture(scratch.path() / "day1.png");
  const Image summary = Picture(scratch.path() / "summary1.png");
  const Image goal = Picture(scratch.path() / "goal.png");
  const Image end = Picture(scratch.path() / "end.png");
  const Image* pictures[] = {&night, &day, &summary, &goal, &end};
  for (const Image* image : pictures) EXPECT_GT(Colours(*image), 16u);
  for (size_t i = 0; i < std::size(pictures); ++i) {
    for (size_t j = i + 1; j < std::size(pictures); ++j) {
      EXPECT_NE(pictures[i]->rgba, pictures[j]->rgba) << "pictures " << i << " and " << j;
    }
  }
}

TEST(MapEndToEnd, TheBackPanelPausesResumesAndLeavesWithAGameController) {
  const TempDir scratch;
  const fs::path data = scratch.path() / "data";
  StartInMap000(scratch, data);
  // Start selects the pause button and A presses it; B resumes. Paused again, left past the only
  // day reaches the back-to-list button, which A takes.
  Pad pad;
  pad.Press("start a", 1.0);
  pad.script += "objects paused.txt\n";
  pad.Press("b", 1.0);
  pad.script += "objects resumed.txt\n";
  pad.Press("start a", 1.0);
  pad.Press("left", 0.5);
  pad.script += "objects quit.txt\n";
  pad.Press("a", 3.0);
  const ToolRun run = Game(scratch, data, pad.script);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(test::ReadFile(scratch.path() / "paused.txt").find("MapUICanvas/BackPanel/Card/Resume "),
            std::string::npos);
  EXPECT_EQ(test::ReadFile(scratch.path() / "resumed.txt").find("MapUICanvas/BackPanel "), std::string::npos);
  EXPECT_NE(test::ReadFile(scratch.path() / "quit.txt").find("MapUICanvas/BackPanel/Card/Quit/SelectionVisualizer "),
            std::string::npos)
      << "the back-to-list button has the focus: " << test::ReadFile(scratch.path() / "quit.txt");
  EXPECT_GT(ShownAt(run.out, "MenuScene"), 9.0) << run.out;
}

TEST(MapEndToEnd, ALostMilestoneIsAnsweredWithAGameControllerOnly) {
  const TempDir scratch;
  const fs::path data = scratch.path() / "data";
  StartInMap000(scratch, data);

  // Three days with the free shop alone fall far below the goal: the lost panel comes in, its
  // button takes the controller's focus, and A opens the pause panel over the finished map.
  Pad pad;
  pad.Press("a right up up");    // shop 3
  pad.Press("a down a down a");  // Diamond, with the free shop
  for (int day = 1; day <= 3; ++day) pad.PlayDay(day);
  pad.script += "wait 1\nobjects lost.txt\n";
  pad.Shoot("lost.png");
  pad.Press("a", 1.0);
  pad.script += "objects back.txt\n";
  pad.Shoot("back.png");
  const ToolRun run = Game(scratch, data, pad.script);
  ASSERT_EQ(run.status, 0) << run.err << run.out;

  const std::string lost = test::ReadFile(scratch.path() / "lost.txt");
  EXPECT_NE(lost.find("MapUICanvas/LostPanel/Card/SkipButton/SelectionVisualizer "), std::string::npos) << lost;
  EXPECT_NE(lost.find("MapUICanvas/LostPanel/Card/Completion "), std::string::npos) << lost;
  const std::string back = test::ReadFile(scratch.path() / "back.txt");
  EXPECT_EQ(back.find("MapUICanvas/LostPanel "), std::string::npos) << back;
  EXPECT_NE(back.find("MapUICanvas/BackPanel/Card/Restart "), std::string::npos) << back;
  EXPECT_GT(Colours(Picture(scratch.path() / "lost.png")), 16u);
}

TEST(JourneyEndToEnd, AFreshStartThroughTheTutorialToMap000AndBackWithAGameControllerOnly) {
  const TempDir scratch;
  const fs::path data = scratch.path() / "data";

  // The intro plays to its end. On the tutorial map the selection starts on shop 2, whose browser
  // opens on the Square: the free shop gets it; the next night shop 3 gets a HorizontalLine.
  Pad pad;
  pad.script = "controller attach\nwait 25\nexpect-scene MAP_TUTO\n";
  pad.Press("a a a down down a");
  pad.PlayDay(1);
  pad.Press("a right a left up a down down down a");
  pad.PlayDay(2);
  pad.PlayDay(3);
  pad.Shoot("tutorial_won.png");
  pad.Press("a", 4.0);  // the won panel's only choice: leave
  pad.script += "expect-scene MenuScene\n";
  // The language selection from the left column (the left shoulder goes there), in French.
  pad.Press("leftshoulder a", 3.0);
  pad.script += "expect-scene LanguageSelectionScene\n";
  pad.Press("down a", 1.0);
  pad.Press("b", 3.0);
  pad.script += "expect-scene MenuScene\n";
  // A plays MAP_000 from the menu, and its first milestone from the entry scene.
  pad.Press("a", 3.0);
  pad.script += "expect-scene MapEntryScene\n";
  pad.Press("a", 4.0);
  pad.script += "expect-scene MAP_000\n";
  PlayMap000ToTheGoal(pad);
  // Refuse the next milestone, then leave; back in the entry scene B goes back to the menu.
  pad.Press("left a", 1.0);
  pad.Press("right a", 4.0);
  pad.script += "expect-scene MenuScene\n";
  pad.Press("a", 3.0);
  pad.script += "expect-scene MapEntryScene\nobjects entry.txt\n";
  pad.Shoot("entry.png");
  pad.Press("b", 3.0);
  pad.script += "expect-scene MenuScene\n";
  const ToolRun run = Game(scratch, data, pad.script);
  ASSERT_EQ(run.status, 0) << run.err << run.out;

  ExpectMap000FirstMilestoneWon(scratch, data);
  EXPECT_NE(test::ReadFile(data / "preferences.json").find("Language fr"), std::string::npos)
      << "the language chosen is kept";
  const std::string entry = test::ReadFile(scratch.path() / "entry.txt");
  const std::string second = "MapEntryCanvas/SafeArea/Milestones/EntryMap_2/PlayButton";
  EXPECT_NE(entry.find(second + "/Animated/Play "), std::string::npos) << entry;
  EXPECT_NE(entry.find(second + "/SelectionVisualizer "), std::string::npos) << entry;
}

}  // namespace
}  // namespace qm
