// The real quillmark program, headless: start-up through the loading screen into the first
// scene, checked through its exit status, what it printed, the stored files and screenshots.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "e2e/e2e_support.h"

namespace qm {
namespace {

namespace fs = std::filesystem;
using test::TempDir;
using namespace e2e;

// The script's waits add up to 1 + 3.4 = 4.4 for the LoadingScene check and 7.0 for the Intro
// check, so the change of scene has to fall between them. Moving one wait shifts every check after
// it. The run gets an empty data folder, which is what makes it a first launch.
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
  // The log gives the time of the change itself, which the two scene checks only bracket.
  EXPECT_GE(ShownAt(run.out, "Intro"), 4.5) << run.out;

  const Image loading = Picture(scratch.path() / "loading.png");
  const Image intro = Picture(scratch.path() / "intro.png");
  EXPECT_EQ(loading.w, 1280);
  EXPECT_EQ(loading.h, 720);
  EXPECT_GT(Colours(loading), 8u);
  EXPECT_GT(Colours(intro), 8u);
  // Two different pictures, each with more than eight colours, rule out a blank frame and a screen
  // that never changed.
  EXPECT_NE(loading.rgba, intro.rgba);
  // The session and the game data of a new player are stored.
  EXPECT_TRUE(fs::exists(data / "SavedGameSession.bin"));
}

TEST(StartupEndToEnd, APlayerWhoLeftInsideAMapReturnsToThatMap) {
  const TempDir scratch;
  const fs::path data = scratch.path() / "data";
  // The stored session has to be in the data folder before the program starts, because start-up
  // picks its first scene from it.
  LeaveInsideAMap(scratch, data);
  const ToolRun run = Game(scratch, data, "wait 7\nexpect-scene MAP_000\nscreenshot map.png\n");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_GT(Colours(Picture(scratch.path() / "map.png")), 8u);
}

TEST(StartupEndToEnd, AMapRemovedFromTheCatalogueGivesTheErrorLineAndTheMenu) {
  const TempDir scratch;
  const fs::path data = scratch.path() / "data";
  // The same session as in the test before, but naming a map the catalogue lacks. The program must
  // recover: it prints the error, opens the menu and still exits with 0.
  LeaveInsideAMap(scratch, data, "MAP_GONE");
  const ToolRun run = Game(scratch, data, "wait 7\nexpect-scene MenuScene\n");
  ASSERT_EQ(run.status, 0) << run.err;
  // The closing newline is part of the match, so nothing may follow the message on its line.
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
    // These runs bypass Game, since the command line itself is under test. Each message is looked
    // for as a part of the error output, so text around it may change.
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
