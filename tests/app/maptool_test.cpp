// quillmark-maptool: the link layout rules, and the real program on files in a temporary
// directory.
#include "app/support/maptool.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>
#include "support/run_program.h"
#include "support/test_files.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "config/loaders.h"

namespace qm {
namespace {

using test::TempDir;
using test::Edit;

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::MatchesRegex;
using ::testing::Not;
using ::testing::StartsWith;

namespace fs = std::filesystem;

// Removes the line on which `needle` is.
std::string RemoveLine(std::string text, const std::string& needle) {
  // The needle has to be in the text: a miss fails the test without stopping it, and the text
  // comes back unchanged.
  const auto at = text.find(needle);
  EXPECT_NE(at, std::string::npos) << "fixture has no " << needle;
  if (at == std::string::npos) return text;
  // The erased stretch runs from just after the previous newline through the line's own newline,
  // so no blank line stays behind. With the needle on the first line, rfind gives npos, and adding
  // 1 wraps that to 0, the start of the text.
  const auto start = text.rfind('\n', at) + 1;
  text.erase(start, text.find('\n', at) + 1 - start);
  return text;
}

using Result = test::ProgramRun;

// Runs the real program with its output captured in files.
Result RunTool(const TempDir& dir, const std::string& args) { return test::RunProgram(dir, "quillmark-maptool", args); }

// The arguments of a run travel as one string, so the quotes hold a path with spaces together. The
// path itself must contain no single quote.
std::string Quoted(const fs::path& p) { return "'" + p.string() + "'"; }

// A scene whose layout is left for the tool: path 0 runs right along y = 0 and then up x = 0,
// path 1 runs up x = 5. Entry point 0 is above the first segment, entry point 1 beside the
// second, entry point 2 out of reach of everything; the influencer circle crosses the first
// segment twice and the second path not at all.
const std::string kUnlinked = R"({
  "scene": "MAP_000",
  "shopLocations": [ { "id": 1, "position": [-2, 1.5] }, { "id": 2, "position": [1.5, 3] }, { "id": 3, "position": [-6, 6] } ],
  "entryPoints": [ { "shopLocation": 0, "position": [-2, 0.5] }, { "shopLocation": 1, "position": [0.5, 3] },
                   { "shopLocation": 2, "position": [-6, 4] } ],
  "influencerLocations": [ { "id": 7, "position": [-4, 0.6], "radius": 1 } ],
  "paths": [ { "positions": [[-9, 0], [0, 0], [0, 5]] }, { "positions": [[5, -5], [5, 5]] } ],
  "emitters": [
    { "type": "A", "path": 0, "dailyEmissions": [
        { "delay": 0, "nbWalkers": 12, "interval": 1.2, "walkerMoney": 60, "walkerDebtCapacity": 0, "walkerSpeed": 1 },
        { "delay": 0, "nbWalkers": 12, "interval": 1.2, "walkerMoney": 60, "walkerDebtCapacity": 0, "walkerSpeed": 1 },
        { "delay": 0, "nbWalkers": 12, "interval": 1.2, "walkerMoney": 60, "walkerDebtCapacity": 0, "walkerSpeed": 1 } ] },
    { "type": "B", "path": 1, "dailyEmissions": [
        { "delay": 1, "nbWalkers": 5, "interval": 2, "walkerMoney": 30, "walkerDebtCapacity": -1, "walkerSpeed": 0.8 },
        { "delay": 1, "nbWalkers": 5, "interval": 2, "walkerMoney": 30, "walkerDebtCapacity": -1, "walkerSpeed": 0.8 },
        { "delay": 1, "nbWalkers": 5, "interval": 2, "walkerMoney": 30, "walkerDebtCapacity": -1, "walkerSpeed": 0.8 } ] }
  ],
  "view": { "size": 6, "bounds": [-1, 1] }, "decor": {}, "tutorial": null, "weather": {}, "specials": {},
  "editor": { "author": "tests" }
})";

// The three daily goals make the milestone three days long, which matches the three daily
// emissions of each emitter in kUnlinked. Changing the number of goals makes the check command
// reject that scene.
const std::string kCatalogue =
    R"({ "entries": [ { "id": "MAP_000", "title": "Fernhollow", "vignette": null, "music": null,
  "milestones": [ { "mapID": { "id": "MAP_000", "milestone": "M0" }, "sceneName": "MAP_000", "dailyGoals": [100, 200, 300] } ] } ],
  "mapOfTheMoment": null, "calendar": [], "obsoleteMaps": [] })";

// The fixture stores no segment lengths or links, so it is read with the layout ignored, and
// ComputeLayout then works them out from the points alone.
MapSceneData Unlinked(const std::string& text = kUnlinked) {
  return ReadMapScene(json::Document::FromText("MAP_000.json", text), SceneLayout::Ignored);
}

TEST(MaptoolLayout, LinksEntryPointsWithinReachAndInfluencerCrossings) {
  const auto layout = maptool::ComputeLayout(Unlinked(), maptool::kDefaultEntryPointReach);
  ASSERT_EQ(layout.size(), 2u);
  // Lengths and directions follow from consecutive points: (-9, 0) to (0, 0) is 9 to the right,
  // and (0, 0) to (0, 5) is 5 upwards.
  EXPECT_THAT(layout[0].segmentLengths, ElementsAre(9.0f, 5.0f));
  EXPECT_THAT(layout[0].unitVectors, ElementsAre(Vec2{1, 0}, Vec2{0, 1}));

  // Entry point 0 projects vertically onto segment 0; entry point 1 has no vertical projection
  // onto the upright segment 1 and projects horizontally; entry point 2 is 4 units away.
  const auto& entries = layout[0].entryPointLinks;
  ASSERT_EQ(entries.size(), 2u);
  // Links name an entry point by its index in the scene's list, not by the id of its shop
  // location.
  EXPECT_EQ(entries[0].entryPoint, 0);
  EXPECT_EQ(entries[0].segmentIndex, 0);
  // The distance is measured along the segment from its first point: the projection at x = -2 lies
  // 7 after the start at x = -9.
  EXPECT_FLOAT_EQ(entries[0].distance, 7.0f);
  EXPECT_TRUE(entries[0].projectVertically);
  EXPECT_EQ(entries[1].entryPoint, 1);
  EXPECT_EQ(entries[1].segmentIndex, 1);
  // The distance starts again at each segment. Entry point 1 meets the upright segment at y = 3,
  // so it is stored as 3 and not as 12 from the start of the path.
  EXPECT_FLOAT_EQ(entries[1].distance, 3.0f);
  EXPECT_FALSE(entries[1].projectVertically);

  // The circle at (-4, 0.6) of radius 1 crosses y = 0 at x = -4.8 and -3.2.
  const auto& influencers = layout[0].influencerLinks;
  // One circle gives two links, one for each crossing. The centre is 0.6 above the line, so the
  // crossings lie sqrt(1 - 0.36) = 0.8 to either side of x = -4.
  ASSERT_EQ(influencers.size(), 2u);
  // This is the index in influencerLocations; the id of that location is 7.
  EXPECT_EQ(influencers[0].influencerLocation, 0);
  // Measured from x = -9, the crossings at -4.8 and -3.2 come to 4.2 and 5.8. The square root
  // involved is why a tolerance is used.
  EXPECT_NEAR(influencers[0].distance, 4.2f, 1e-5f);
  EXPECT_NEAR(influencers[1].distance, 5.8f, 1e-5f);

  // Path 1 stands at x = 5, while the closest entry point is 4.5 away and the circle ends at x =
  // -3. A path that nothing reaches still gets its layout entry, with empty link lists.
  EXPECT_TRUE(layout[1].entryPointLinks.empty());
  EXPECT_TRUE(layout[1].influencerLinks.empty());
}

TEST(MaptoolLayout, ReachDecidesAndTheNearestSegmentWins) {
  // Entry point 2 at (-6, 4) is 4 above segment 0 and 6 beside segment 1 (horizontally).
  const auto near = maptool::ComputeLayout(Unlinked(), 4.0f);
  // The reach is inclusive: at exactly 4 entry point 2 is linked, and at 3.99 below it is not.
  ASSERT_EQ(near[0].entryPointLinks.size(), 3u);
  EXPECT_EQ(near[0].entryPointLinks[0].entryPoint, 2);  // segment 0 at 3, before entry point 0 at 7
  EXPECT_FLOAT_EQ(near[0].entryPointLinks[0].distance, 3.0f);
  EXPECT_EQ(maptool::ComputeLayout(Unlinked(), 3.99f)[0].entryPointLinks.size(), 2u);
  // The upright path 1 (x = 5) is reached horizontally only: 7 from entry point 0, 4.5 from
  // entry point 1, 11 from entry point 2.
  const auto far = maptool::ComputeLayout(Unlinked(), 10.0f)[1].entryPointLinks;
  // Entry point 2 is 11 away and stays out even with a reach of 10.
  ASSERT_EQ(far.size(), 2u);
  EXPECT_EQ(far[0].entryPoint, 0);
  // Path 1 starts at y = -5, so heights of 0.5 and 3 become distances of 5.5 and 8. The links come
  // in that order along the segment.
  EXPECT_FLOAT_EQ(far[0].distance, 5.5f);
  EXPECT_FALSE(far[0].projectVertically);
  EXPECT_EQ(far[1].entryPoint, 1);
  EXPECT_FLOAT_EQ(far[1].distance, 8.0f);
}

TEST(MaptoolLayout, ReachComesFromTheEditorNotes) {
  // The function reads just the editor notes, so a document with no other key is enough here.
  const auto reachOf = [](const std::string& editor) {
    return maptool::EntryPointReachOf(json::Document::FromText("MAP_000.json", "{\"editor\": " + editor + "}"));
  };
  // Notes without the key fall back to the default reach. A value that is present must be a number
  // above zero; zero and text both throw instead of falling back.
  EXPECT_EQ(reachOf("{}"), maptool::kDefaultEntryPointReach);
  EXPECT_EQ(reachOf("{\"entryPointReach\": 2.5}"), 2.5f);
  EXPECT_THROW(reachOf("{\"entryPointReach\": 0}"), json::DataError);
  EXPECT_THROW(reachOf("{\"entryPointReach\": \"far\"}"), json::DataError);
}

// GoogleTest builds a new fixture object for each test, so each one starts with its own directory
// holding nothing but the catalogue.
class MaptoolProgram : public ::testing::Test {
 protected:
  void SetUp() override { dir_.Write("assets/catalogue.json", kCatalogue); }
  std::string Assets() const { return "--assets " + Quoted(dir_.path() / "assets"); }
  TempDir dir_;
};

TEST_F(MaptoolProgram, LinkWritesALoadableSceneThatChecksClean) {
  const fs::path in = dir_.Write("MAP_000.json", kUnlinked);
  // The output goes to a second directory so that it can keep the scene's file name without
  // touching the input.
  fs::create_directories(dir_.path() / "out");
  const fs::path out = dir_.path() / "out" / "MAP_000.json";
  const Result linked = RunTool(dir_, "link " + Quoted(in) + " -o " + Quoted(out));
  ASSERT_EQ(linked.status, 0) << linked.err;
  EXPECT_EQ(linked.err, "");
  // With -o the input must stay byte for byte as it was.
  EXPECT_EQ(test::ReadFile(in), kUnlinked);

  const MapSceneData scene = LoadMapScene(out);
  ASSERT_EQ(scene.paths[0].entryPointLinks.size(), 2u);
  EXPECT_EQ(scene.paths[0].influencerLinks.size(), 2u);
  // Everything else is kept, the editor notes included.
  const json::Document written = json::Document::Load(out);
  // These values are read from the raw JSON, so they show what the tool wrote rather than what the
  // scene loader keeps.
  EXPECT_EQ(written.root().find("view")->find("bounds")->items().size(), 2u);
  EXPECT_EQ(written.root().find("editor")->find("author")->text(), "tests");

  // The check recomputes the layout and compares it with the stored one, so this also shows that
  // link and check agree on the rules.
  const Result checked = RunTool(dir_, "check " + Quoted(out) + " " + Assets());
  EXPECT_EQ(checked.status, 0) << checked.err;
  EXPECT_EQ(checked.out, "MAP_000: 3 shop locations, 1 influencer location, 2 paths, 2 emitters, ok\n");
  EXPECT_EQ(checked.err, "");
}

TEST_F(MaptoolProgram, LinkInPlaceReplacesAStaleLayout) {
  const fs::path file = dir_.Write("MAP_000.json", kUnlinked);
  // Without -o, link writes its result over the input file.
  ASSERT_EQ(RunTool(dir_, "link " + Quoted(file)).status, 0);
  const std::string linked = test::ReadFile(file);
  // A moved point leaves the stored layout stale until the next link.
  const fs::path moved = dir_.Write("MAP_000.json", Edit(linked, "[0, 5]", "[0, 6]"));
  const Result stale = RunTool(dir_, "check " + Quoted(moved) + " " + Assets());
  EXPECT_EQ(stale.status, 2);
  // The whole output is compared, so the length must be the sole complaint. Entry point 1 still
  // projects to 3 along the longer segment, and its link stays valid.
  EXPECT_EQ(stale.err, moved.string() + ": /paths/0/segmentLengths/1: stored length 5 disagrees with the points (6)\n");

  ASSERT_EQ(RunTool(dir_, "link " + Quoted(moved)).status, 0);
  EXPECT_THAT(LoadMapScene(moved).paths[0].segmentLengths, ElementsAre(9.0f, 6.0f));
  // The scene lies directly in this directory, so a hidden temporary file written beside it would
  // show up in this listing, which does not descend into subdirectories.
  for (const auto& entry : fs::directory_iterator(dir_.path())) {
    EXPECT_THAT(entry.path().filename().string(), Not(StartsWith("."))) << "temporary file left behind";
  }
}

TEST_F(MaptoolProgram, BadInputGivesOneLineAndStatus2) {
  const fs::path good = dir_.Write("linked/MAP_000.json", kUnlinked);
  ASSERT_EQ(RunTool(dir_, "link " + Quoted(good)).status, 0);
  // The check cases below edit this linked text, so their search strings must match the tool's own
  // spacing, such as {"delay" without a space after the brace. The link cases edit kUnlinked
  // instead.
  const std::string linked = test::ReadFile(good);

  const struct {
    const char* name;
    std::string command;
    std::string text;  // written as MAP_000.json; empty for no file
    std::string message;
  } cases[] = {
      {"missing file", "check", "", "cannot read: No such file or directory"},
      {"malformed JSON", "check", "{ \"scene\": ", "line 1, column 12: "},
      {"unknown key", "check", Edit(linked, "\"specials\": {}", "\"specials\": {}, \"colour\": 1"),
       "/colour: unknown key \"colour\""},
      {"enumeration name", "check", Edit(linked, "\"type\": \"B\"", "\"type\": \"b\""),
       "/emitters/1/type: unknown emitter type \"b\" (expected one of: A, B, C, D)"},
      {"segment length", "check", Edit(linked, "\"segmentLengths\": [10]", "\"segmentLengths\": [10.5]"),
       "/paths/1/segmentLengths/0: stored length 10.5 disagrees with the points (10)"},
      {"daily record missing", "check",
       Edit(
           linked,
           R"({"delay": 1, "nbWalkers": 5, "interval": 2, "walkerMoney": 30, "walkerDebtCapacity": -1, "walkerSpeed": 0.8},)",
           ""),
       "/emitters/1/dailyEmissions: 2 daily records, but milestone MAP_000.M0 plays 3 days"},
      {"stale link", "check", Edit(linked, "\"distance\": 7,", "\"distance\": 6.5,"),
       "/paths/0/entryPointLinks/0: stored entry point 0 on segment 0 at 6.5 (vertical), but the layout gives entry point 0 "
       "on segment 0 at 7 (vertical)"},
      {"missing link", "check", RemoveLine(linked, R"({"influencerLocation": 0, "segmentIndex": 0, "distance": 4.2)"),
       "/paths/0/influencerLinks: 1 link is stored, but the layout gives 2: influencer location 0 on segment 0 at 4.2"},
      {"link: bad scene", "link", Edit(kUnlinked, "\"radius\": 1", "\"radius\": -1"),
       "/influencerLocations/0/radius: must be greater than 0, found -1"},
      {"link: bad reach", "link", Edit(kUnlinked, "{ \"author\": \"tests\" }", "{ \"entryPointReach\": -2 }"),
       "/editor/entryPointReach: must be greater than 0, found -2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new directory for each case means that the missing-file case really finds no file. The
    // catalogue still comes from the fixture's directory through Assets().
    TempDir dir;
    const fs::path file = dir.path() / "MAP_000.json";
    if (!c.text.empty()) dir.Write("MAP_000.json", c.text);
    const Result r = RunTool(dir, c.command + " " + Quoted(file) + " " + Assets());
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    // The prefix tells a data error, which names the scene file, from a usage error, which begins
    // with the program's name and also exits with 2.
    EXPECT_THAT(r.err, StartsWith(file.string() + ": "));
    EXPECT_THAT(r.err, HasSubstr(c.message));
    // The first newline must be the last character. Empty output would satisfy this too, as both
    // sides would be npos, but the prefix check above rules that out.
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line";
    // These link runs have no -o, so the input is also the target, and a failed run must not have
    // written to it.
    if (c.command == "link" && !c.text.empty()) {
      EXPECT_EQ(test::ReadFile(file), c.text) << "bad input left untouched";
    }
  }
}

TEST_F(MaptoolProgram, CheckReportsEveryProblem) {
  const fs::path file = dir_.Write("MAP_000.json", kUnlinked);
  ASSERT_EQ(RunTool(dir_, "link " + Quoted(file)).status, 0);
  // Two unrelated problems are planted: a stale link on path 0, and below it a daily record
  // missing from emitter 1. The check must go on after the first to report both.
  std::string text = Edit(test::ReadFile(file), "\"distance\": 7,", "\"distance\": 6.5,");
  // The search string includes the comma after the record, so taking it out leaves valid JSON with
  // two records.
  text = Edit(
      text,
      R"({"delay": 1, "nbWalkers": 5, "interval": 2, "walkerMoney": 30, "walkerDebtCapacity": -1, "walkerSpeed": 0.8},)",
      "");
  dir_.Write("MAP_000.json", text);
  const Result r = RunTool(dir_, "check " + Quoted(file) + " " + Assets());
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "");
  // Each problem takes one line, so two newlines mean two reports.
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 2) << r.err;
}

TEST_F(MaptoolProgram, UsageErrors) {
  // The scene exists, so a failure here comes from the arguments and not from an unreadable file.
  const fs::path file = dir_.Write("MAP_000.json", kUnlinked);
  // In order: no command, an unknown command, no scene, -o given to check, -o without a value, a
  // second scene and an unknown option.
  for (const std::string& args : {std::string(""), std::string("lint ") + Quoted(file), std::string("check"),
                                  "check " + Quoted(file) + " -o x.json", "link " + Quoted(file) + " -o",
                                  "link " + Quoted(file) + " extra", "check " + Quoted(file) + " --verbose"}) {
    const Result r = RunTool(dir_, args);
    EXPECT_EQ(r.status, 2) << args;
    // The message gives the reason first and then the usage text, on standard error.
    EXPECT_THAT(r.err, MatchesRegex("quillmark-maptool: .*; usage: quillmark-maptool link SCENE.json .*\n")) << args;
  }
  // Help that was asked for is no error: it goes to standard output with status 0.
  const Result help = RunTool(dir_, "--help");
  EXPECT_EQ(help.status, 0);
  EXPECT_THAT(help.out, StartsWith("usage: "));
}

}  // namespace
}  // namespace qm
