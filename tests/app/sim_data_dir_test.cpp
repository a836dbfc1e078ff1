// quillmark-sim with --data-dir keeps the player's records between runs: a second run of a plan
// on the same directory sees the first run's bests, and a stored record of an unknown version
// stops the run with a message naming the file.

#include <gtest/gtest.h>

#include <sys/wait.h>
#include "support/run_program.h"
#include "support/test_files.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "persistence/records.h"
#include "persistence/save_game_helper.h"

namespace qm {
namespace {

using test::TempDir;

namespace fs = std::filesystem;

using ToolRun = test::ProgramRun;

ToolRun RunSim(const TempDir& scratch, const fs::path& dataDir, const fs::path& plan) {
  return test::RunProgram(scratch, "quillmark-sim", {"--data-dir", dataDir.string(), plan.string()});
}

// The integer after "key": in a JSON line.
int64_t Field(const std::string& line, const std::string& key) {
  const std::string tag = "\"" + key + "\":";
  const size_t at = line.find(tag);
  EXPECT_NE(at, std::string::npos) << key << " in " << line;
  return at == std::string::npos ? -1 : std::stoll(line.substr(at + tag.size()));
}

struct DayEnd {
  int64_t day;
  int64_t totalMoney;
  int64_t previousBest;
};

std::vector<DayEnd> DayEnds(const std::string& out) {
  std::vector<DayEnd> ends;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind(R"({"event":"dayEnd",)", 0) != 0) continue;
    ends.push_back({Field(line, "day"), Field(line, "totalMoney"), Field(line, "previousBest")});
  }
  return ends;
}

std::set<std::string> Files(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
  return names;
}

// MAP_000 M0 played the way the end-to-end runs play it (a plan that wins it, kept as it was tuned).
const fs::path kPlan = fs::path(QM_TEST_DATA_DIR) / "plans" / "MAP_000_M0_sample.json";

TEST(QuillmarkSimDataDir, ASecondRunSeesTheFirstRunsBests) {
  const TempDir scratch;
  const fs::path data = scratch.path() / "data" / "nested";  // created by the tool

  const ToolRun first = RunSim(scratch, data, kPlan);
  ASSERT_EQ(first.status, 0) << first.err;
  EXPECT_TRUE(first.err.empty()) << first.err;
  const std::vector<DayEnd> firstEnds = DayEnds(first.out);
  ASSERT_GE(firstEnds.size(), 2u) << first.out;
  for (const DayEnd& e : firstEnds) EXPECT_EQ(e.previousBest, 0) << "day " << e.day;
  EXPECT_EQ(Files(data), (std::set<std::string>{"SavedGameSession.bin", "SavedMapCompletion_MAP_000_M0.bin"}));

  const ToolRun second = RunSim(scratch, data, kPlan);
  ASSERT_EQ(second.status, 0) << second.err;
  EXPECT_TRUE(second.err.empty()) << second.err;
  const std::vector<DayEnd> secondEnds = DayEnds(second.out);
  ASSERT_EQ(secondEnds.size(), firstEnds.size()) << second.out;
  // The same plan plays the same days; each summarised day shows the first run's total as the
  // best so far. The last day is judged rather than summarised (previousBest 0).
  for (size_t i = 0; i + 1 < secondEnds.size(); ++i) {
    SCOPED_TRACE("day " + std::to_string(secondEnds[i].day));
    EXPECT_EQ(secondEnds[i].totalMoney, firstEnds[i].totalMoney);
    EXPECT_EQ(secondEnds[i].previousBest, firstEnds[i].totalMoney);
  }
  EXPECT_EQ(secondEnds.back().previousBest, 0);
  EXPECT_EQ(Files(data), (std::set<std::string>{"SavedGameSession.bin", "SavedMapCompletion_MAP_000_M0.bin"}));
}

TEST(QuillmarkSimDataDir, ARecordOfAnUnknownVersionStopsTheRunNamingTheFile) {
  const TempDir scratch;
  const fs::path data = scratch.path() / "data";
  fs::create_directories(data);
  SaveGameHelper::SetDataDirectory(data);
  MCV0 future;
  future.id = "MAP_000";
  future.m = 0;
  future.v = 3;
  const StoredRecord record = future;
  ASSERT_TRUE(SaveGameHelper::Save(&record, SaveGameFormat::Binary, SaveGameContainer::File,
                                   "SavedMapCompletion_MAP_000_M0.bin"));
  const std::string stored = test::ReadFile(data / "SavedMapCompletion_MAP_000_M0.bin");

  const ToolRun run = RunSim(scratch, data, kPlan);
  EXPECT_EQ(run.status, 2);
  EXPECT_TRUE(run.out.empty()) << run.out;
  EXPECT_EQ(run.err, (data / "SavedMapCompletion_MAP_000_M0.bin").string() +
                         ": FATAL ERROR : MapCompletion Versionning NOT implemented for version N°3\n");
  EXPECT_EQ(test::ReadFile(data / "SavedMapCompletion_MAP_000_M0.bin"), stored);
  EXPECT_EQ(Files(data), std::set<std::string>{"SavedMapCompletion_MAP_000_M0.bin"});
}

}  // namespace
}  // namespace qm
