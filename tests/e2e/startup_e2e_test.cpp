// The real quillmark program, headless: start-up through the loading screen into the first
// scene, checked through its exit status, what it printed, the stored files and screenshots.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "support/run_program.h"
#include "support/test_files.h"
#include "util/png.h"

namespace qm {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

using ToolRun = test::ProgramRun;
using test::RunProgram;

// Plays `script` in the game on the data directory `data`.
ToolRun Game(const TempDir& scratch, const fs::path& data, const std::string& script) {
  const fs::path file = scratch.path() / "run.script";
  std::ofstream(file) << script;
  return RunProgram(scratch, "quillmark", {"--headless", "--data-dir", data.string(), "--script", file.string()});
}

// The seconds after "scene NAME at " in the program's output; -1 when it never showed.
double ShownAt(const std::string& out, const std::string& scene) {
  const std::string tag = "scene " + scene + " at ";
  const size_t at = out.find(tag);
  return at == std::string::npos ? -1.0 : std::stod(out.substr(at + tag.size()));
}

// How many distinct colours a picture has (a blank one has one).
size_t Colours(const Image& image) {
  std::set<uint32_t> colours;
  for (size_t i = 0; i + 3 < image.rgba.size(); i += 4) {
    colours.insert(static_cast<uint32_t>(image.rgba[i]) << 16 | static_cast<uint32_t>(image.rgba[i + 1]) << 8 |
                   image.rgba[i + 2]);
    if (colours.size() > 64) break;
  }
  return colours.size();
}

Image Picture(const fs::path& file) {
  std::string error;
  auto image = ReadPng(file, error);
  EXPECT_TRUE(image.has_value()) << error;
  return image.value_or(Image{});
}

// Stores a session as if the player had closed the game inside a map: the session the
// simulator left after playing `plan`, marked as quit while playing, with its map renamed to
// `mapID` when given.
void LeaveInsideAMap(const TempDir& scratch, const fs::path& data, const std::string& mapID = "") {
  const std::string plans = std::string(QM_DEFAULT_ASSETS_DIR) + "/plans/";
  for (const char* plan : {"TUTO01.json", "MAP_000_M0.json"}) {
    ASSERT_EQ(RunProgram(scratch, "quillmark-sim", {"--data-dir", data.string(), plans + plan}).status, 0);
  }
  const fs::path session = data / "SavedGameSession.bin";
  const ToolRun dump = RunProgram(scratch, "quillmark-save", {"dump", session.string()});
  ASSERT_EQ(dump.status, 0) << dump.err;
  std::string json = test::Edit(dump.out, "\"p\": false", "\"p\": true");
  if (!mapID.empty()) json = test::Edit(json, "\"id\": \"MAP_000\"", "\"id\": \"" + mapID + "\"");
  const fs::path edited = scratch.path() / "session.json";
  std::ofstream(edited) << json;
  ASSERT_EQ(RunProgram(scratch, "quillmark-save", {"write", "SavedGameSessionV0", edited.string(), session.string()}).status,
            0);
}

TEST(StartupEndToEnd, AFirstLaunchShowsTheLoadingScreenThenTheIntro) {
  const TempDir scratch;
  const fs::path data = scratch.path() / "data";
  const ToolRun run = Game(scratch, data,
                       "wait 1\n"
                       "screenshot loading.png\n"
                       "wait 3.4\n"
                       "expect-scene LoadingScene\n"
                       "wait 2.6\n"
                       "expect-scene Intro\n"
                       "screenshot intro.png\n");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_GE(ShownAt(run.out, "Intro"), 4.5) << run.out;

  const Image loading = Picture(scratch.path() / "loading.png");
  const Image intro = Picture(scratch.path() / "intro.png");
  EXPECT_EQ(loading.w, 1280);
  EXPECT_EQ(loading.h, 720);
  EXPECT_GT(Colours(loading), 8u);
  EXPECT_GT(Colours(intro), 8u);
  EXPECT_NE(loading.rgba, intro.rgba);
  // The session and the game data of a new player are stored.
  EXPECT_TRUE(fs::exists(data / "SavedGameSession.bin"));
}

TEST(StartupEndToEnd, APlayerWhoLeftInsideAMapReturnsToThatMap) {
  const TempDir scratch;
  const fs::path data = scratch.path() / "data";
  LeaveInsideAMap(scratch, data);
  const ToolRun run = Game(scratch, data, "wait 7\nexpect-scene MAP_000\nscreenshot map.png\n");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_GT(Colours(Picture(scratch.path() / "map.png")), 8u);
}

TEST(StartupEndToEnd, AMapRemovedFromTheCatalogueGivesTheErrorLineAndTheMenu) {
  const TempDir scratch;
  const fs::path data = scratch.path() / "data";
  LeaveInsideAMap(scratch, data, "MAP_GONE");
  const ToolRun run = Game(scratch, data, "wait 7\nexpect-scene MenuScene\n");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find("error: INVALID GameSession has been reset: HasQuitWhilePlaying is true, while LastPlayedMap "
                         "is null or its MapID doesn't exists in the current MapEntryConfigLibrary\n"),
            std::string::npos)
      << run.err;
}

TEST(StartupEndToEnd, BadArgumentsAndScriptsAreReportedClearly) {
  const TempDir scratch;
  const struct {
    const char* name;
    std::string arguments;
    int status;
    std::string message;
  } cases[] = {
      {"unknown argument", "--bogus", 2, "quillmark: unknown argument \"--bogus\""},
      {"bad size", "--headless --size 10x", 2, "--size takes WIDTHxHEIGHT"},
      {"script without headless", "--script x", 2, "--script and --screenshot are for --headless runs"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ToolRun run = RunProgram(scratch, "quillmark", c.arguments);
    EXPECT_EQ(run.status, c.status);
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
  }
  const fs::path data = scratch.path() / "data";
  const ToolRun badScript = Game(scratch, data, "wait 1\njump 3\n");
  EXPECT_EQ(badScript.status, 1);
  EXPECT_NE(badScript.err.find("run.script:2: unknown command \"jump\""), std::string::npos) << badScript.err;
}

}  // namespace
}  // namespace qm
