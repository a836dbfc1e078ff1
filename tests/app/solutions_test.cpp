// The stored solutions the hints replay. Every shipped milestone has one, made by
// `quillmark-sim --soluce` from its plan (assets/plans/ENTRY_MILESTONE.json, MAPID_MILESTONE.json for
// a Map of the Moment), which must still win: a change to a map, the templates or the day loop that
// breaks a solution fails here, naming the milestone and giving the solution its plan makes now.
// And no goal is so low that the naive player reaches it.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "app/support/sim_runner.h"
#include "app/support/solver.h"
#include "config/loaders.h"
#include "support/run_program.h"
#include "support/test_files.h"

namespace qm {
namespace {

using test::TempDir;
namespace fs = std::filesystem;

const fs::path kPlans = fs::path(QM_DEFAULT_ASSETS_DIR) / "plans";

// Every shipped milestone with the entry it is played under and the name of its plan: an entry's
// own milestones are plans/ENTRY_Mn.json, the Map of the Moment's (the default one and every
// calendar item's) plans/MAPID_Mn.json.
struct ShippedMilestone {
  std::string entryID;
  const MapConfigSO* milestone = nullptr;
  std::string name;
};

std::vector<ShippedMilestone> ShippedMilestones(const GameConfig& config) {
  std::vector<ShippedMilestone> all;
  for (const auto& entry : config.catalogue._mapEntryConfigs) {
    for (const auto& milestone : entry->MilestonedMaps) {
      all.push_back({entry->ID, milestone.get(), entry->ID + "_" + std::string(EnumName(milestone->MapID.Milestone))});
    }
  }
  std::vector<std::shared_ptr<const MapOfTheMomentConfigSO>> moments;
  if (config.catalogue.MapOfTheMoment) moments.push_back(config.catalogue.MapOfTheMoment);
  for (const auto& item : config.catalogue.MotMCalendar) moments.push_back(item._MotMConfigSO);
  for (const auto& motm : moments) {
    if (!motm || !motm->MapConfig) continue;
    const MapConfigSO* m = motm->MapConfig.get();
    const std::string name = m->MapID.IdText() + "_" + std::string(EnumName(m->MapID.Milestone));
    const bool listed = std::any_of(all.begin(), all.end(), [&](const ShippedMilestone& s) { return s.name == name; });
    if (!listed) all.push_back({motm->EntryID, m, name});
  }
  return all;
}

TEST(ShippedSolutions, EveryMilestoneHasTheSolutionItsWinningPlanMakes) {
  const GameConfig config = LoadGameConfig(QM_DEFAULT_ASSETS_DIR);
  int milestones = 0;
  for (const ShippedMilestone& shipped : ShippedMilestones(config)) {
    const MapConfigSO* milestone = shipped.milestone;
    const std::string& name = shipped.name;
    SCOPED_TRACE(name);
    ++milestones;
    const fs::path plan = kPlans / (name + ".json");
    ASSERT_TRUE(fs::exists(plan)) << "no solution plan " << plan;
    const TempDir dir;
    const test::ProgramRun run = test::RunProgram(dir, "quillmark-sim", {"--soluce", plan.string()});
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_TRUE(milestone->Soluce.has_value()) << "no stored solution; its plan makes:\n" << run.out;
    EXPECT_EQ(SoluceText(*milestone->Soluce), run.out) << "the stored solution is not the one its plan makes";
  }
  EXPECT_GT(milestones, 0);
}

// A goal must ask for more than filling every location with the cheapest shop as the money comes
// in: the naive player (never upgrading, no influencers, going on at the goal) loses every milestone.
TEST(ShippedSolutions, TheNaivePlanReachesNoMilestonesMoneyGoal) {
  const GameConfig config = LoadGameConfig(QM_DEFAULT_ASSETS_DIR);
  for (const ShippedMilestone& shipped : ShippedMilestones(config)) {
    SCOPED_TRACE(shipped.name);
    if (!shipped.milestone->HasMoneyGoal()) continue;
    SolverOptions options;
    options.threads = 1;
    Solver solver(config, {shipped.entryID, shipped.milestone->MapID}, options);
    SolverPlan naive;
    const PlanOutcome outcome = solver.PlayNaive(&naive);
    EXPECT_EQ(outcome.goalDay, -1) << "the naive plan ends at " << outcome.totalMoney << " for a goal of "
                                   << shipped.milestone->TotalMoneyGoal() << " (reached on day " << outcome.goalDay
                                   << "):\n"
                                   << solver.PlanText(naive);
    EXPECT_LT(outcome.totalMoney, shipped.milestone->TotalMoneyGoal())
        << "the naive plan ends at " << outcome.totalMoney << " for a goal of " << shipped.milestone->TotalMoneyGoal();
  }
}

TEST(ShippedSolutions, OnlyAWinningPlanMakesASolutionAndARestartForgetsWhatItUndid) {
  const TempDir dir;
  const fs::path plain = fs::path(QM_TEST_DATA_DIR) / "plans" / "MAP_000_M0_sample.json";
  const test::ProgramRun expected = test::RunProgram(dir, "quillmark-sim", {"--soluce", plain.string()});
  ASSERT_EQ(expected.status, 0) << expected.err;

  // The same choices with a restart at the end of the third night, back to that night.
  std::string text = test::ReadFile(plain);
  const std::string last = R"({"do": "upgradeShop", "shop": 2, "await": true})";
  ASSERT_NE(text.find(last), std::string::npos);
  text.replace(text.find(last), last.size(), last + R"(, {"do": "restart", "day": 2})");
  const test::ProgramRun restarted =
      test::RunProgram(dir, "quillmark-sim", {"--soluce", dir.Write("restarted.json", text).string()});
  ASSERT_EQ(restarted.status, 0) << restarted.err;
  EXPECT_EQ(restarted.out, expected.out);

  const fs::path losing = dir.Write("losing.json", R"({ "entry": "MAP_000", "map": "MAP_000", "milestone": "M0",
    "nights": [[{"do": "buyShop", "shop": 1, "type": "Dot"}]], "atMoneyGoal": "continue" })");
  const test::ProgramRun lost = test::RunProgram(dir, "quillmark-sim", {"--soluce", losing.string()});
  EXPECT_EQ(lost.status, 2);
  EXPECT_TRUE(lost.out.empty()) << lost.out;
  EXPECT_NE(
      lost.err.find("losing.json: the plan does not win milestone MAP_000.M0 of entry MAP_000 (the run ends \"lost\")"),
      std::string::npos)
      << lost.err;
}

}  // namespace
}  // namespace qm
