// The manual in the real game on MAP_000: leafed through to its solution page by mouse, the
// solution replayed, closed again; and by keyboard, opened, flipped back with Left and closed with
// Escape. The pages reached are kept in the player's game data.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "e2e/e2e_support.h"

namespace qm {
namespace {

using namespace e2e;

const std::string kCard = "MapUICanvas/ManualPanel/Card";

// Whether an `objects` listing shows the object at `path`.
bool Shows(const fs::path& listing, const std::string& path) {
  std::ifstream in(listing);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind(path + " ", 0) == 0) return true;
  }
  return false;
}

TEST(ManualEndToEnd, TheManualIsLeafedThroughToTheSolutionWhichIsReplayedByMouse) {
  const TempDir scratch;
  const fs::path data = scratch.path() / "data";
  StartInMap000(scratch, data);
  std::string script = "wait 8\ntap MapUICanvas/ManualButton\nwait 0.6\nobjects first.txt\n";
  for (int page = 2; page <= 5; ++page) script += "tap " + kCard + "/Continue\nwait 0.5\n";
  script += "objects last.txt\ntap " + kCard + "/Continue\nwait 0.5\nobjects soluce.txt\n";
  // The replay of MAP_000 M0's eight steps takes about 25 s, then it starts again.
  script += "tap " + kCard + "/Continue\nwait 12\nscreenshot replay.png\nobjects replay.txt\nwait 20\n";
  script += "screenshot looped.png\n";
  script += "tap " + kCard + "/Close\nwait 0.6\nobjects closed.txt\nquit\n";
  const ToolRun run = Game(scratch, data, script);
  ASSERT_EQ(run.status, 0) << run.err;

  const fs::path d = scratch.path();
  EXPECT_TRUE(Shows(d / "first.txt", kCard + "/Page1/Title"));
  EXPECT_TRUE(Shows(d / "last.txt", kCard + "/Page5/Title"));
  EXPECT_TRUE(Shows(d / "soluce.txt", kCard + "/SolucePage/SolucePage/LastPagePanel/SpoilerAlert"));
  EXPECT_FALSE(Shows(d / "soluce.txt", kCard + "/Page5/Title"));
  EXPECT_TRUE(Shows(d / "replay.txt", kCard + "/SolucePage/SolucePage/SolucePlaceHolder"));
  EXPECT_FALSE(Shows(d / "replay.txt", kCard + "/Continue")) << "the replay is running";
  EXPECT_GT(Colours(Picture(d / "replay.png")), 8u);
  EXPECT_NE(Picture(d / "replay.png").rgba, Picture(d / "looped.png").rgba) << "the replay goes on";
  EXPECT_FALSE(Shows(d / "closed.txt", kCard));

  const ToolRun dump = RunProgram(scratch, "quillmark-save", {"dump", (data / "SavedGameData.bin").string()});
  ASSERT_EQ(dump.status, 0) << dump.err;
  EXPECT_NE(dump.out.find("\"manualIndex\": 4"), std::string::npos) << dump.out;
}

TEST(ManualEndToEnd, TheKeyboardFlipsThePagesAndEscapeClosesTheManual) {
  const TempDir scratch;
  const fs::path data = scratch.path() / "data";
  StartInMap000(scratch, data);
  // Return on the continue button (selected when the manual opens) goes on; Left comes back.
  std::string script = "wait 8\ntap MapUICanvas/ManualButton\nwait 0.6\n";
  script += "key Return\nwait 0.5\nkey Return\nwait 0.5\nobjects third.txt\n";
  script += "key Left\nwait 0.5\nobjects second.txt\nkey Escape\nwait 0.6\nobjects closed.txt\nquit\n";
  const ToolRun run = Game(scratch, data, script);
  ASSERT_EQ(run.status, 0) << run.err;
  const fs::path d = scratch.path();
  EXPECT_TRUE(Shows(d / "third.txt", kCard + "/Page3/Title"));
  EXPECT_TRUE(Shows(d / "second.txt", kCard + "/Page2/Title"));
  EXPECT_FALSE(Shows(d / "closed.txt", kCard));
}

}  // namespace
}  // namespace qm
