// Restarts in quillmark-sim plans, as the back panel makes them: afresh, at the current night, at an
// earlier day and twice in one run. After a restart the run plays exactly what a run of the same
// choices without the restart plays, except that the bests of the earlier run stay stored.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "support/run_program.h"
#include "support/test_files.h"

namespace qm {
namespace {

using test::TempDir;

// MAP_000 M0 won on day 3 (the shipped sample plan), with `restarts` added: each restart action goes
// in front of (`first`) or after the actions of its night.
struct Restart {
  size_t night;
  bool first;
  int day;
};

std::string PlanWith(const std::vector<Restart>& restarts) {
  std::vector<std::string> nights = {
      R"({"do": "buyShop", "shop": 3, "type": "Diamond"}, {"do": "buyShop", "shop": 5, "type": "HorizontalLine"})",
      R"({"do": "buyInfluencer", "influencer": 3, "type": "Sales"})",
      R"({"do": "buyShop", "shop": 2, "type": "HorizontalLine2Stack"}, {"do": "exchangeShop", "shop": 5, "type": "Triangle"},
         {"do": "buyShop", "shop": 7, "type": "Dot"}, {"do": "upgradeShop", "shop": 7},
         {"do": "buyShop", "shop": 1, "type": "Square"}, {"do": "upgradeShop", "shop": 2, "await": true})"};
  for (const Restart& r : restarts) {
    const std::string action = R"({"do": "restart", "day": )" + std::to_string(r.day) + "}";
    std::string& night = nights.at(r.night);
    night = r.first ? action + ", " + night : night + ", " + action;
  }
  std::string text = R"({ "entry": "MAP_000", "map": "MAP_000", "milestone": "M0", "nights": [)";
  for (size_t i = 0; i < nights.size(); ++i) text += (i > 0 ? ", [" : "[") + nights[i] + "]";
  return text + R"(], "atMoneyGoal": "continue" })";
}

std::vector<std::string> Lines(const std::string& out) {
  std::vector<std::string> lines;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::vector<std::string> RunLines(const TempDir& dir, const std::string& plan) {
  const test::ProgramRun run = test::RunProgram(
      dir, "quillmark-sim", {"--data-dir", (dir.path() / "data").string(), dir.Write("plan.json", plan).string()});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(run.err.empty()) << run.err;
  return Lines(run.out);
}

// Lines [from, end) of the run without restarts.
std::vector<std::string> Tail(const std::vector<std::string>& lines, size_t from) {
  return {lines.begin() + static_cast<std::ptrdiff_t>(from), lines.end()};
}

TEST(QuillmarkSimRestart, AfterARestartTheRunPlaysOnAsTheSameChoicesWithoutIt) {
  const TempDir plainDir;
  const std::vector<std::string> plain = RunLines(plainDir, PlanWith({}));
  // The plain run: night 0's two actions, day 1's end, night 1's action, day 2's end, night 2's six
  // actions and the rest of the run.
  ASSERT_GE(plain.size(), 13u);
  ASSERT_NE(plain[2].find(R"("event":"dayEnd","day":1,)"), std::string::npos);
  ASSERT_NE(plain[4].find(R"("event":"dayEnd","day":2,)"), std::string::npos);

  const std::string restartDone = R"("do":"restart","day":)";
  const struct {
    const char* name;
    std::vector<Restart> restarts;
    size_t replayedFrom;  // the plain run's line the run goes on from
  } cases[] = {
      {"afresh", {{0, false, 0}}, 0},
      {"at the current night", {{2, false, 2}}, 5},
      {"twice, afresh and then at the current night", {{0, false, 0}, {2, false, 2}}, 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const TempDir dir;
    const std::vector<std::string> lines = RunLines(dir, PlanWith(c.restarts));
    // The last restart's line, then the plain run from where the restart goes back to.
    size_t restartLine = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
      if (lines[i].find(restartDone) != std::string::npos) restartLine = i;
    }
    ASSERT_NE(lines[restartLine].find(R"("result":"done")"), std::string::npos) << lines[restartLine];
    EXPECT_EQ(Tail(lines, restartLine + 1), Tail(plain, c.replayedFrom));
    size_t restarts = 0;
    for (const std::string& l : lines) restarts += l.find(restartDone) != std::string::npos;
    EXPECT_EQ(restarts, c.restarts.size()) << "each restart is taken once";
  }
}

TEST(QuillmarkSimRestart, ARestartAtAnEarlierDayKeepsTheBestsOfTheRunItUndoes) {
  const TempDir plainDir;
  const std::vector<std::string> plain = RunLines(plainDir, PlanWith({}));
  const TempDir dir;
  const std::vector<std::string> lines = RunLines(dir, PlanWith({{2, true, 1}}));
  // Night 2 restarts at once, back to the night before day 2, which is played again.
  ASSERT_GT(lines.size(), 6u);
  EXPECT_EQ(lines[5], R"({"event":"action","night":2,"index":0,"do":"restart","day":1,"result":"done"})");
  EXPECT_EQ(lines[6], plain[3]) << "night 1 again";
  ASSERT_NE(lines[7].find(R"("event":"dayEnd","day":2,)"), std::string::npos);
  EXPECT_NE(lines[7].find(R"("previousBest":735,)"), std::string::npos) << "day 2 of the undone run is the best";
  EXPECT_NE(plain[4].find(R"("previousBest":0,)"), std::string::npos);
  // Night 2's actions come after the restart action in the plan, so their indexes are one higher.
  EXPECT_EQ(lines.back(), plain.back());
  EXPECT_EQ(lines.size(), plain.size() + 3);
}

TEST(QuillmarkSimRestart, ARestartAtADayNotStoredIsRefusedAndTheNightGoesOn) {
  const TempDir plainDir;
  const std::vector<std::string> plain = RunLines(plainDir, PlanWith({}));
  for (const int day : {2, -1}) {
    SCOPED_TRACE(day);
    const TempDir dir;
    const std::vector<std::string> lines = RunLines(dir, PlanWith({{1, true, day}}));
    ASSERT_GT(lines.size(), 3u);
    EXPECT_EQ(lines[3], R"({"event":"action","night":1,"index":0,"do":"restart","day":)" + std::to_string(day) +
                            R"(,"result":"refused"})");
    EXPECT_EQ(lines.back(), plain.back());
  }
}

}  // namespace
}  // namespace qm
