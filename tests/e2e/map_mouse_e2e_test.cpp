// MAP_000's first milestone played in the real game with the mouse only: every purchase is a tap
// on the map and in the browsers, every day starts from the play button, and the money goal is
// reached on the last day. Checked through the stored records and screenshots.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <regex>
#include <string>

#include "e2e/e2e_support.h"

namespace qm {
namespace {

using namespace e2e;

using Taps = MouseTaps;

TEST(MapEndToEnd, TheFirstMilestoneOfMap000IsWonWithTheMouseOnly) {
  const TempDir scratch;
  const fs::path data = scratch.path() / "data";
  StartInMap000(scratch, data);

  // The sample plan's nights, every day started from the play button.
  Taps t = Map000NightsByMouse();
  t.PlayDay(3);
  t.script += "expect-scene MAP_000\nscreenshot goal.png\n";
  const ToolRun run = Game(scratch, data, t.script);
  ASSERT_EQ(run.status, 0) << run.err;

  ExpectMap000FirstMilestoneWon(scratch, data);

  const Image night = Picture(scratch.path() / "night.png");
  const Image day = Picture(scratch.path() / "day1.png");
  const Image summary = Picture(scratch.path() / "summary1.png");
  const Image goal = Picture(scratch.path() / "goal.png");
  for (const Image* image : {&night, &day, &summary, &goal}) EXPECT_GT(Colours(*image), 16u);
  EXPECT_NE(summary.rgba, goal.rgba);
  EXPECT_NE(night.rgba, day.rgba);
  EXPECT_NE(day.rgba, summary.rgba);
  EXPECT_NE(night.rgba, summary.rgba);
}

TEST(MapEndToEnd, AfterARestartAtASavedDayTheMilestoneIsWonByMouse) {
  const TempDir scratch;
  const fs::path data = scratch.path() / "data";
  StartInMap000(scratch, data);

  // Two days of the sample plan, then the second played again from the back panel.
  Taps t;
  t.script = "wait 9\nexpect-scene MAP_000\n";
  t.Buy(Shop(3), "Shop", 7);
  t.Buy(Shop(5), "Shop", 0);
  t.PlayDay(1);
  t.Buy(Influencer(3), "Influencer", 1);
  t.PlayDay(2);
  // Paused and resumed, then paused again to restart.
  t.Tap("MapUICanvas/BackButton", 1.0);
  t.Tap("MapUICanvas/BackPanel/Card/Resume", 1.0);
  t.script += "objects resumed.txt\n";
  t.Tap("MapUICanvas/BackButton", 1.0);
  t.script += "screenshot back.png\nobjects back.txt\n";
  // The list opens on the day to be played (day 3); one day back is day 2.
  t.Tap("MapUICanvas/BackPanel/Card/Days/SavedDayListPanel/Previous", 1.0);
  t.script += "screenshot day2.png\n";
  t.Tap("MapUICanvas/BackPanel/Card/Restart", 3.0);
  t.script += "objects restarted.txt\n";
  t.Buy(Influencer(3), "Influencer", 1);  // undone by the restart: bought again
  t.PlayDay(2);
  t.Buy(Shop(2), "Shop", 8);
  t.Manage(5, "ExchangeButton", 3);
  t.Drag(150);
  t.Buy(Shop(7), "Shop", 5);
  t.Manage(7, "UpgradeButton");
  t.Buy(Shop(1), "Shop", 4);
  t.PlayDay(3);
  const ToolRun run = Game(scratch, data, t.script);
  ASSERT_EQ(run.status, 0) << run.err;

  const std::string back = test::ReadFile(scratch.path() / "back.txt");
  EXPECT_NE(back.find("MapUICanvas/BackPanel/Card/Resume "), std::string::npos) << back;
  EXPECT_EQ(test::ReadFile(scratch.path() / "resumed.txt").find("MapUICanvas/BackPanel "), std::string::npos);
  EXPECT_EQ(test::ReadFile(scratch.path() / "restarted.txt").find("MapUICanvas/BackPanel "), std::string::npos);
  EXPECT_NE(Picture(scratch.path() / "back.png").rgba, Picture(scratch.path() / "day2.png").rgba)
      << "the figures follow the day";
  ExpectMap000FirstMilestoneWon(scratch, data);
}

}  // namespace
}  // namespace qm
