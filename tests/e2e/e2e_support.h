#pragma once
// What the whole-game runs share: playing a script in the real quillmark program on a data
// directory, preparing stored sessions with the real tools, and looking at screenshots.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>

#include "engine/sdl/png.h"
#include "support/run_program.h"
#include "support/test_files.h"
#include "util/json.h"

namespace qm::e2e {

namespace fs = std::filesystem;
using test::TempDir;
using ToolRun = test::ProgramRun;
using test::RunProgram;

// The tutorial's shipped plan, and the plan the runs below play MAP_000's first milestone with
// (by mouse, keyboard and controller: its shops in its order). The latter is kept with the tests
// rather than taken from assets/plans, whose plans follow the solver whenever the map is retuned.
inline const std::string kTutorialPlan = std::string(QM_DEFAULT_ASSETS_DIR) + "/plans/TUTO01_M0.json";
inline const std::string kMap000SamplePlan = std::string(QM_TEST_DATA_DIR) + "/plans/MAP_000_M0_sample.json";

// The money goal of a shipped milestone (the last of its daily goals in assets/catalogue.json).
inline int64_t ShippedGoal(const std::string& entryID, size_t milestone) {
  const json::Value catalogue = json::Parse(test::ReadFile(fs::path(QM_DEFAULT_ASSETS_DIR) / "catalogue.json"));
  for (const json::Value& entry : catalogue.find("entries")->items()) {
    if (entry.find("id")->text() != entryID) continue;
    const json::Value& goals = *entry.find("milestones")->items().at(milestone).find("dailyGoals");
    return std::stoll(goals.items().back().text());
  }
  ADD_FAILURE() << "no entry " << entryID << " in the shipped catalogue";
  return 0;
}

// Plays `script` in the game on the data directory `data`.
inline ToolRun Game(const TempDir& scratch, const fs::path& data, const std::string& script) {
  const fs::path file = scratch.path() / "run.script";
  std::ofstream(file) << script;
  return RunProgram(scratch, "quillmark", {"--headless", "--data-dir", data.string(), "--script", file.string()});
}

// The seconds after "scene NAME at " in the program's output; -1 when it never showed.
inline double ShownAt(const std::string& out, const std::string& scene) {
  const std::string tag = "scene " + scene + " at ";
  const size_t at = out.find(tag);
  return at == std::string::npos ? -1.0 : std::stod(out.substr(at + tag.size()));
}

// How many distinct colours a picture has (a blank one has one).
inline size_t Colours(const Image& image) {
  std::set<uint32_t> colours;
  for (size_t i = 0; i + 3 < image.rgba.size(); i += 4) {
    colours.insert(static_cast<uint32_t>(image.rgba[i]) << 16 | static_cast<uint32_t>(image.rgba[i + 1]) << 8 |
                   image.rgba[i + 2]);
    if (colours.size() > 64) break;
  }
  return colours.size();
}

inline Image Picture(const fs::path& file) {
  std::string error;
  auto image = ReadPng(file, error);
  EXPECT_TRUE(image.has_value()) << error;
  return image.value_or(Image{});
}

// Stores a session as if the player had closed the game inside a map: the session the
// simulator left after playing `plan`, marked as quit while playing, with its map renamed to
// `mapID` when given.
inline void LeaveInsideAMap(const TempDir& scratch, const fs::path& data, const std::string& mapID = "") {
  for (const std::string& plan : {kTutorialPlan, kMap000SamplePlan}) {
    ASSERT_EQ(RunProgram(scratch, "quillmark-sim", {"--data-dir", data.string(), plan}).status, 0);
  }
  const fs::path session = data / "SavedGameSession.bin";
  const ToolRun dump = RunProgram(scratch, "quillmark-save", {"dump", session.string()});
  ASSERT_EQ(dump.status, 0) << dump.err;
  std::string json = test::Edit(dump.out, "\"p\": false", "\"p\": true");
  if (!mapID.empty()) json = test::Edit(json, "\"id\": \"MAP_000\"", "\"id\": \"" + mapID + "\"");
  const fs::path edited = scratch.path() / "session.json";
  std::ofstream(edited) << json;
  ASSERT_EQ(
      RunProgram(scratch, "quillmark-save", {"write", "SavedGameSessionV0", edited.string(), session.string()}).status,
      0);
}

// Stores what a player has who finished the tutorial and left it for the menu: the next start
// opens the menu.
inline void AfterTheTutorial(const TempDir& scratch, const fs::path& data) {
  ASSERT_EQ(RunProgram(scratch, "quillmark-sim", {"--data-dir", data.string(), kTutorialPlan}).status, 0);
}

// Stores what a player has who finished the tutorial and then opened MAP_000's first milestone
// and closed the game before playing a day: the next start goes straight into MAP_000 at day 1.
inline void StartInMap000(const TempDir& scratch, const fs::path& data) {
  AfterTheTutorial(scratch, data);
  const fs::path edited = scratch.path() / "session.json";
  std::ofstream(edited) << R"({ "p": true, "lastMap": { "id": "MAP_000", "m": 0, "days": [] }, "v": 0 })";
  ASSERT_EQ(RunProgram(scratch, "quillmark-save",
                       {"write", "SavedGameSessionV0", edited.string(), (data / "SavedGameSession.bin").string()})
                .status,
            0);
}

// The highest total money of a stored completion's best runs (its text form), -1 without any.
inline int64_t BestTotal(const std::string& dump) {
  int64_t best = -1;
  static const std::regex total(R"("tot": (-?[0-9]+))");
  for (auto it = std::sregex_iterator(dump.begin(), dump.end(), total); it != std::sregex_iterator(); ++it) {
    best = std::max<int64_t>(best, std::stoll((*it)[1].str()));
  }
  return best;
}

// What a won first milestone of MAP_000 leaves in the data directory: a best run of at least its
// goal, and a session that no longer says the player is inside the map.
inline void ExpectMap000FirstMilestoneWon(const TempDir& scratch, const fs::path& data) {
  const ToolRun completion =
      RunProgram(scratch, "quillmark-save", {"dump", (data / "SavedMapCompletion_MAP_000_M0.bin").string()});
  ASSERT_EQ(completion.status, 0) << completion.err;
  EXPECT_GE(BestTotal(completion.out), ShippedGoal("MAP_000", 0)) << completion.out;
  const ToolRun session = RunProgram(scratch, "quillmark-save", {"check", (data / "SavedGameSession.bin").string()});
  ASSERT_EQ(session.status, 0) << session.err;
  EXPECT_NE(session.out.find("quit while playing no, last played map MAP_000 M0"), std::string::npos) << session.out;
}

// ---- Mouse scripts ---------------------------------------------------------------------------

inline std::string Shop(int location) { return "ShopLocations/ShopLocation_" + std::to_string(location) + "/Shop"; }
inline std::string Influencer(int location) {
  return "InfluencerLocations/InfluencerLocation_" + std::to_string(location) + "/Influencer";
}

// The taps of one purchase: the location, an item of its browser, then an action button.
struct MouseTaps {
  std::string script;
  void Tap(const std::string& path, double then = 0.6) {
    script += "tap " + path + "\nwait " + std::to_string(then) + "\n";
  }
  void Buy(const std::string& location, const std::string& itemKind, int item) {
    Tap(location + "/" + itemKind + "InteractableArea");
    Tap(location + "/BrowserPanel/Items/" + itemKind + "BrowserItem_" + std::to_string(item) +
        "/BrowserItemInteractableArea");
    Tap(location + "/BrowserPanel/BuyButton/BrowserActionInteractableArea", 1.5);
  }
  void Manage(int location, const std::string& button, int item = -1) {
    Tap(Shop(location) + "/ShopInteractableArea");
    if (item >= 0) {
      // An open shop's browser shows its upgrade popup: the first press closes it, the second
      // browses the item.
      for (int press = 0; press < 2; ++press) {
        Tap(Shop(location) + "/BrowserPanel/Items/ShopBrowserItem_" + std::to_string(item) +
            "/BrowserItemInteractableArea");
      }
    }
    Tap(Shop(location) + "/BrowserPanel/" + button + "/BrowserActionInteractableArea", 1.5);
  }
  // Drags the map by `dy` window pixels.
  void Drag(int dy) {
    script += "mousedown 640 500\nframes 2\n";
    for (int step = 1; step <= 4; ++step) script += "move 640 " + std::to_string(500 + dy * step / 4) + "\nframes 2\n";
    script += "mouseup 640 " + std::to_string(500 + dy) + "\nwait 0.6\n";
  }
  void PlayDay(int day) {
    const std::string n = std::to_string(day);
    Tap("MapUICanvas/CompletionPanel/PlayButton", 10.0);
    script += "screenshot day" + n + ".png\nwait 50\nscreenshot summary" + n + ".png\n";
  }
};

// The sample plan's purchases of MAP_000's first milestone by mouse, night by night, up to the
// third night's purchases (shop types in their order: HorizontalLine 0 ... HorizontalLine2Stack 8).
inline MouseTaps Map000NightsByMouse() {
  MouseTaps t;
  t.script = "wait 9\nexpect-scene MAP_000\nscreenshot night.png\n";
  t.Buy(Shop(3), "Shop", 7);  // Diamond, the free shop
  t.Buy(Shop(5), "Shop", 0);  // HorizontalLine
  t.PlayDay(1);
  t.Buy(Influencer(3), "Influencer", 1);  // Sales
  t.PlayDay(2);
  t.Buy(Shop(2), "Shop", 8);         // HorizontalLine2Stack
  t.Manage(5, "ExchangeButton", 3);  // to a Triangle
  t.Drag(150);                       // shop 7 lies under the day's summary: bring it down
  t.Buy(Shop(7), "Shop", 5);         // Dot
  t.Manage(7, "UpgradeButton");
  t.Buy(Shop(1), "Shop", 4);  // Square
  return t;
}

// The same, then the third day started: the money goal comes in during it.
inline MouseTaps Map000ToTheGoalByMouse() {
  MouseTaps t = Map000NightsByMouse();
  t.Tap("MapUICanvas/CompletionPanel/PlayButton", 30.0);
  return t;
}

}  // namespace qm::e2e
