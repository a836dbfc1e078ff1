// The won panel in the real game, by mouse: MAP_000's first milestone played to its money goal,
// then each answer the panel offers there (the next milestone, keep playing, leave), and the end
// of the game with its count, replay and leave. Checked through the shown objects, the stored
// session, the program's log and screenshots at the key moments.

#include <gtest/gtest.h>

#include <string>

#include "e2e/e2e_support.h"

namespace qm {
namespace {

using namespace e2e;

constexpr const char* kPanel = "MapUICanvas/WonPanel";

std::string Objects(const TempDir& scratch, const char* file) { return test::ReadFile(scratch.path() / file); }
bool Shows(const std::string& objects, const std::string& path) {
  return objects.find(path + " ") != std::string::npos;
}

TEST(WonPanelEndToEnd, AtTheMoneyGoalTheNextMilestoneIsTakenOn) {
  const TempDir scratch;
  const fs::path data = scratch.path() / "data";
  StartInMap000(scratch, data);
  MouseTaps t = Map000ToTheGoalByMouse();
  t.script += "screenshot goal.png\nobjects goal.txt\n";
  t.Tap(std::string(kPanel) + "/Card/RightButton", 1.0);  // accept: M1 goes on from here, on the same map
  t.script += "objects accepted.txt\nscreenshot accepted.png\nwait 40\n";
  const ToolRun run = Game(scratch, data, t.script);
  ASSERT_EQ(run.status, 0) << run.err;

  const std::string goal = Objects(scratch, "goal.txt");
  for (const char* part : {"/Card/NewObjective", "/Card/HundredPercent", "/Card/LeftButton", "/Card/RightButton"}) {
    EXPECT_TRUE(Shows(goal, kPanel + std::string(part))) << part << "\n" << goal;
  }
  EXPECT_NE(goal.find(kPanel + std::string("/CutsceneParent/Cutscene_Win_")), std::string::npos) << goal;
  EXPECT_FALSE(Shows(Objects(scratch, "accepted.txt"), kPanel));
  // The day went on under the second milestone, and ended in its record.
  const ToolRun session = RunProgram(scratch, "quillmark-save", {"check", (data / "SavedGameSession.bin").string()});
  ASSERT_EQ(session.status, 0) << session.err;
  EXPECT_NE(session.out.find("last played map MAP_000 M1"), std::string::npos) << session.out;
  const Image goalPicture = Picture(scratch.path() / "goal.png");
  EXPECT_GT(Colours(goalPicture), 16u);
  EXPECT_NE(goalPicture.rgba, Picture(scratch.path() / "accepted.png").rgba);
}

TEST(WonPanelEndToEnd, RefusedThenLeftForTheMenu) {
  const TempDir scratch;
  const fs::path data = scratch.path() / "data";
  StartInMap000(scratch, data);
  MouseTaps t = Map000ToTheGoalByMouse();
  t.Tap(std::string(kPanel) + "/Card/LeftButton", 1.0);  // refuse: continue or leave
  t.script += "objects second.txt\nscreenshot second.png\n";
  t.Tap(std::string(kPanel) + "/Card/RightButton", 3.0);  // leave
  t.script += "expect-scene MenuScene\n";
  const ToolRun run = Game(scratch, data, t.script);
  ASSERT_EQ(run.status, 0) << run.err;

  const std::string second = Objects(scratch, "second.txt");
  EXPECT_TRUE(Shows(second, kPanel + std::string("/Card/LeftButton"))) << second;
  EXPECT_FALSE(Shows(second, kPanel + std::string("/Card/NewObjective"))) << second;
  EXPECT_FALSE(Shows(second, kPanel + std::string("/Card/Side"))) << second;
  ExpectMap000FirstMilestoneWon(scratch, data);
}

TEST(WonPanelEndToEnd, KeptPlayingToTheEndOfTheGameThenReplayAndLeave) {
  const TempDir scratch;
  const fs::path data = scratch.path() / "data";
  StartInMap000(scratch, data);
  MouseTaps t = Map000ToTheGoalByMouse();
  t.Tap(std::string(kPanel) + "/Card/LeftButton", 1.0);   // refuse
  t.Tap(std::string(kPanel) + "/Card/LeftButton", 40.0);  // continue: the last day plays to its end
  t.script += "screenshot end_entrance.png\nobjects end.txt\nwait 5\nscreenshot end_counted.png\n";
  t.Tap(std::string(kPanel) + "/Card/LeftButton", 1.0);  // replay: the pause panel over the finished map
  t.script += "objects replay.txt\nscreenshot replay.png\n";
  t.Tap("MapUICanvas/BackPanel/Card/Quit", 3.0);
  t.script += "expect-scene MenuScene\n";
  const ToolRun run = Game(scratch, data, t.script);
  ASSERT_EQ(run.status, 0) << run.err;

  const std::string end = Objects(scratch, "end.txt");
  for (const char* part : {"/Card/Score/CurrentTotalMoney", "/Card/Score/TotalMoneyGoal", "/Card/Long",
                           "/Card/LeftButton", "/Card/RightButton"}) {
    EXPECT_TRUE(Shows(end, kPanel + std::string(part))) << part << "\n" << end;
  }
  // No leaderboard in this build: a win cutscene instead, and no mark (the milestone has none).
  EXPECT_NE(end.find(kPanel + std::string("/CutsceneParent/Cutscene_Win_")), std::string::npos) << end;
  EXPECT_FALSE(Shows(end, kPanel + std::string("/Card/LeftButton/NoConnection"))) << end;
  const std::string replay = Objects(scratch, "replay.txt");
  EXPECT_FALSE(Shows(replay, kPanel)) << replay;
  EXPECT_TRUE(Shows(replay, "MapUICanvas/BackPanel/Card/Quit")) << replay;
  ExpectMap000FirstMilestoneWon(scratch, data);

  const Image entrance = Picture(scratch.path() / "end_entrance.png");
  const Image counted = Picture(scratch.path() / "end_counted.png");
  for (const Image* image : {&entrance, &counted}) EXPECT_GT(Colours(*image), 16u);
  EXPECT_NE(entrance.rgba, counted.rgba);  // the total has counted up and the cutscene moved on
}

}  // namespace
}  // namespace qm
