// The Map of the Moment calendar in the real game, on dates set with --date: on a catalogue with an
// autumn map from September 1st and a Halloween map from October 31st, a player who has won
// MAP_000's first milestone sees the right panel in the menu, with its announcement, and its
// button opens the entry scene with the Map of the Moment beside the milestones. Before that
// win the panel stays hidden.

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include <tuple>
#include "e2e/e2e_support.h"

namespace qm {
namespace {

using namespace e2e;

// A copy of the game's assets whose calendar holds only two maps of the moment, both on MAP_000's
// streets under their own scene names.
fs::path AssetsWithACalendar(const TempDir& scratch) {
  const fs::path assets = scratch.path() / "assets";
  fs::copy(QM_DEFAULT_ASSETS_DIR, assets, fs::copy_options::recursive);
  const std::string scene = test::ReadFile(assets / "maps" / "MAP_000.json");
  std::string catalogue = test::ReadFile(assets / "catalogue.json");
  std::string calendar;
  for (const auto& [name, month, day, event] :
       {std::tuple{"MAP_AUTUMN", 9, 1, "Default"}, std::tuple{"MAP_HALLOWEEN", 10, 31, "Halloween"}}) {
    std::ofstream(assets / "maps" / (std::string(name) + ".json"))
        << test::Edit(scene, "\"scene\": \"MAP_000\"", std::string("\"scene\": \"") + name + "\"");
    if (!calendar.empty()) calendar += ", ";
    calendar += "{\"month\": " + std::to_string(month) + ", \"day\": " + std::to_string(day) +
                ", \"mapOfTheMoment\": {\"entryID\": \"MAP_000\", \"calendarEventType\": \"" + event +
                "\", \"map\": {\"mapID\": {\"id\": \"" + name + "\", \"milestone\": \"M0\"}, \"sceneName\": \"" + name +
                "\", \"dailyGoals\": [300, 800, 1500], \"startingMoney\": 40, \"startingNbFreeShop\": 1}}}";
  }
  // The shipped calendar gives way to these two maps.
  const size_t from = catalogue.find("\"calendar\": [");
  const size_t to = catalogue.find("\"obsoleteMaps\"");
  EXPECT_NE(from, std::string::npos);
  EXPECT_NE(to, std::string::npos);
  if (from != std::string::npos && to != std::string::npos && from < to) {
    catalogue.replace(from, to - from, "\"calendar\": [" + calendar + "],\n  ");
  }
  std::ofstream(assets / "catalogue.json") << catalogue;
  return assets;
}

ToolRun GameOn(const TempDir& scratch, const fs::path& assets, const fs::path& data, const std::string& date,
               const std::string& script) {
  const fs::path file = scratch.path() / "run.script";
  std::ofstream(file) << script;
  return RunProgram(scratch, "quillmark",
                    {"--headless", "--assets", assets.string(), "--data-dir", data.string(), "--date", date, "--script",
                     file.string()});
}

TEST(CalendarEndToEnd, TheDateChoosesTheMapOfTheMomentWhichAWinOnMap000Unlocks) {
  const TempDir scratch;
  const fs::path assets = AssetsWithACalendar(scratch);
  const fs::path data = scratch.path() / "data";
  AfterTheTutorial(scratch, data);

  // Not unlocked yet: no panel, whatever the date.
  const std::string look = "wait 8\nexpect-scene MenuScene\nobjects menu.txt\n";
  ToolRun run = GameOn(scratch, assets, data, "31-10", look);
  ASSERT_EQ(run.status, 0) << run.err << run.out;
  std::string menu = test::ReadFile(scratch.path() / "menu.txt");
  EXPECT_EQ(menu.find("MapOfTheMomentPanel "), std::string::npos) << menu;

  // MAP_000's first milestone won: the panel of the date shows, announced as new.
  ASSERT_EQ(RunProgram(scratch, "quillmark-sim", {"--data-dir", data.string(), kMap000SamplePlan}).status, 0);
  struct Case {
    const char* date;
    const char* shown;
    const char* hidden;
  };
  for (const Case& c : {Case{"15-09", "MenuCanvas/ButtonPanel/MapOfTheMomentPanel",
                             "MenuCanvas/ButtonPanel/HalloweenMapOfTheMomentPanel"},
                        Case{"31-10", "MenuCanvas/ButtonPanel/HalloweenMapOfTheMomentPanel",
                             "MenuCanvas/ButtonPanel/MapOfTheMomentPanel"}}) {
    SCOPED_TRACE(c.date);
    run = GameOn(scratch, assets, data, c.date, look + "screenshot motm.png\n");
    ASSERT_EQ(run.status, 0) << run.err << run.out;
    menu = test::ReadFile(scratch.path() / "menu.txt");
    EXPECT_NE(menu.find(std::string(c.shown) + " "), std::string::npos) << menu;
    EXPECT_EQ(menu.find(std::string(c.hidden) + " "), std::string::npos) << menu;
    EXPECT_GT(Colours(Picture(scratch.path() / "motm.png")), 16u);
  }

  // Its button opens MAP_000's entry scene with the Map of the Moment beside the milestones.
  run =
      GameOn(scratch, assets, data, "31-10",
             look +
                 "tap MenuCanvas/ButtonPanel/HalloweenMapOfTheMomentPanel/Button\nwait 3\nexpect-scene MapEntryScene\n"
                 "objects entry.txt\nscreenshot entry.png\n");
  ASSERT_EQ(run.status, 0) << run.err << run.out;
  const std::string entry = test::ReadFile(scratch.path() / "entry.txt");
  EXPECT_NE(entry.find("/AdditionalMapPanel/EntryMap_MotM/PlayButton "), std::string::npos) << entry;
  EXPECT_NE(entry.find("MapEntryCanvas/SafeArea/Milestones/EntryMap_1 "), std::string::npos) << entry;
}

}  // namespace
}  // namespace qm
