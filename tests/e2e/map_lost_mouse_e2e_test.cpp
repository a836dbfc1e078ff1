// MAP_000's first milestone lost in the real game with the mouse only: one free shop and three
// days below the goal, then the lost panel's button, then a restart from the back panel and a day
// played again differently. Checked through the shown objects, the stored session and
// screenshots.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "e2e/e2e_support.h"

namespace qm {
namespace {

using namespace e2e;

std::string Read(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The lines of an objects listing that mark a button with the keyboard's focus.
std::string FocusMarks(const std::string& objects) {
  std::string marks;
  std::istringstream lines(objects);
  for (std::string line; std::getline(lines, line);) {
    if (line.find("/SelectionVisualizer ") != std::string::npos) marks += line.substr(0, line.find(' ')) + "\n";
  }
  return marks;
}

struct Taps {
  std::string script;
  void Tap(const std::string& path, double then = 0.6) {
    script += "tap " + path + "\nwait " + std::to_string(then) + "\n";
  }
  void Buy(int location, int item) {
    Tap(Shop(location) + "/ShopInteractableArea");
    Tap(Shop(location) + "/BrowserPanel/Items/ShopBrowserItem_" + std::to_string(item) +
        "/BrowserItemInteractableArea");
    Tap(Shop(location) + "/BrowserPanel/BuyButton/BrowserActionInteractableArea", 1.5);
  }
  void PlayDay() { Tap("MapUICanvas/CompletionPanel/PlayButton", 60.0); }
};

TEST(MapEndToEnd, ALostMilestoneIsRestartedWithTheMouseOnly) {
  const TempDir scratch;
  const fs::path data = scratch.path() / "data";
  StartInMap000(scratch, data);

  // M0 asks for well over a thousand in three days: the free Diamond alone stays well below.
  Taps t;
  t.script = "wait 9\nexpect-scene MAP_000\n";
  t.Buy(3, 7);
  for (int day = 1; day <= 3; ++day) t.PlayDay();
  t.script += "screenshot lost.png\nobjects lost.txt\n";
  t.Tap("MapUICanvas/LostPanel/Card/SkipButton", 1.0);
  t.script += "screenshot back_mouse.png\nobjects back_mouse.txt\n";
  // A key shows where the focus is (and moves it down from the selected day to the restart button).
  t.script += "key Down\nwait 0.5\nscreenshot back_focus.png\nobjects back_focus.txt\n";
  t.Tap("MapUICanvas/BackPanel/Card/Restart", 3.0);
  t.script += "objects restarted.txt\n";
  // The day is played again, with a second shop this time.
  t.Buy(5, 0);
  t.PlayDay();
  t.script += "screenshot replayed.png\n";
  const ToolRun run = Game(scratch, data, t.script);
  ASSERT_EQ(run.status, 0) << run.err;

  const std::string lost = Read(scratch.path() / "lost.txt");
  EXPECT_NE(lost.find("MapUICanvas/LostPanel/Card/SkipButton "), std::string::npos) << lost;
  const std::string back = Read(scratch.path() / "back_mouse.txt");
  EXPECT_EQ(back.find("MapUICanvas/LostPanel "), std::string::npos) << back;
  EXPECT_NE(back.find("MapUICanvas/BackPanel/Card/Restart "), std::string::npos) << back;
  EXPECT_EQ(back.find("MapUICanvas/BackPanel/Card/Resume "), std::string::npos) << back;  // the game is over
  // The mouse shows no focus; the keyboard does, on the panel and nowhere else.
  EXPECT_EQ(FocusMarks(back), "");
  EXPECT_EQ(FocusMarks(Read(scratch.path() / "back_focus.txt")),
            "MapUICanvas/BackPanel/Card/Restart/SelectionVisualizer\n");
  EXPECT_EQ(Read(scratch.path() / "restarted.txt").find("MapUICanvas/BackPanel "), std::string::npos);

  // The restart kept the first day and the day played again replaced the second: two shops now.
  const ToolRun session = RunProgram(scratch, "quillmark-save", {"check", (data / "SavedGameSession.bin").string()});
  ASSERT_EQ(session.status, 0) << session.err;
  EXPECT_NE(session.out.find("last played map MAP_000 M0 with 2 days (last day index 2: "), std::string::npos)
      << session.out;
  EXPECT_NE(session.out.find(", 2 shops, "), std::string::npos) << session.out;
  const ToolRun dump = RunProgram(scratch, "quillmark-save", {"dump", (data / "SavedGameSession.bin").string()});
  ASSERT_EQ(dump.status, 0) << dump.err;
  EXPECT_NE(dump.out.find("\"index\": 1,"), std::string::npos) << dump.out;

  const Image lostPicture = Picture(scratch.path() / "lost.png");
  const Image backPicture = Picture(scratch.path() / "back_mouse.png");
  const Image focusPicture = Picture(scratch.path() / "back_focus.png");
  const Image replayed = Picture(scratch.path() / "replayed.png");
  for (const Image* image : {&lostPicture, &backPicture, &focusPicture, &replayed}) EXPECT_GT(Colours(*image), 16u);
  EXPECT_NE(lostPicture.rgba, backPicture.rgba);
  EXPECT_NE(backPicture.rgba, focusPicture.rgba);  // the focus mark shows
}

}  // namespace
}  // namespace qm
