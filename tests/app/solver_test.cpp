// quillmark-solve and its library: a search gives the same plan on one thread and on several, the plan
// it finds plays in quillmark-sim to the figures it reported, a night tried from stored days plays as
// the same plan played from day 1, the naive player's plan, the tool's bad input, and the catalogue's
// lookup of entries' and calendar maps' milestones (which quillmark-sim plays too).

#include "app/support/solver.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "config/loaders.h"
#include "config/plan.h"
#include "support/run_program.h"
#include "support/test_files.h"
#include "util/json.h"

namespace qm {
namespace {

using test::TempDir;
namespace fs = std::filesystem;

const fs::path kAssets = QM_DEFAULT_ASSETS_DIR;

// The last line of quillmark-sim's output: the run's end.
std::string EndLine(const std::string& out) {
  const size_t end = out.find_last_not_of('\n');
  const size_t start = out.rfind('\n', end);
  return out.substr(start == std::string::npos ? 0 : start + 1, end - (start == std::string::npos ? 0 : start + 1) + 1);
}

// A copy of the shipped assets whose calendar only offers MAP_000's map as "MAP_HALLO" on Halloween,
// under entry MAP_000, with a goal of its own.
fs::path AssetsWithCalendarMap(const TempDir& dir) {
  const fs::path assets = dir.path() / "assets";
  fs::copy(kAssets, assets, fs::copy_options::recursive);
  std::string catalogue = test::ReadFile(assets / "catalogue.json");
  // The shipped calendar, whatever it holds, gives way to this test's own.
  const size_t at = catalogue.find("\"calendar\":");
  const size_t end = catalogue.find("\"obsoleteMaps\"", at);
  if (at == std::string::npos || end == std::string::npos) return {};
  catalogue.replace(at, end - at, R"("calendar": [ { "month": 10, "day": 31, "mapOfTheMoment": {
      "entryID": "MAP_000", "calendarEventType": "Halloween",
      "map": { "mapID": { "id": "MAP_HALLO", "milestone": "M0" }, "sceneName": "MAP_000",
               "overrideMusic": null, "dailyGoals": [100, 200, 400], "lastDailyGoalIsObjective": true,
               "startingMoney": 40, "startingNbFreeShop": 1, "allowAwaitingAction": true,
               "continuable": true, "forceToAccept": false, "chainType": "None", "leaderboard": null,
               "achievement": "None", "soluce": null } } } ],
  )");
  dir.Write("assets/catalogue.json", catalogue);
  return assets;
}

TEST(Solver, TheSameSeedFindsTheSamePlanOnOneThreadAndOnFour) {
  const GameConfig config = LoadGameConfig(kAssets);
  std::vector<std::string> plans;
  std::vector<int64_t> totals;
  for (int threads : {1, 4}) {
    SolverOptions options;
    options.threads = threads;
    options.seed = 7;
    options.beamWidth = 3;
    options.randomSequences = 6;
    options.budget = 60;
    Solver solver(config, {"MAP_000", MapID("MAP_000", MilestoneEnum::M0)}, options);
    const SolverReport report = solver.Solve();
    EXPECT_EQ(report.threads, threads);
    EXPECT_LE(report.plansTried, 60);
    EXPECT_EQ(report.nightsSearched, 3);
    plans.push_back(solver.PlanText(report.best));
    totals.push_back(report.bestOutcome.totalMoney);
  }
  EXPECT_EQ(plans[0], plans[1]);
  EXPECT_EQ(totals[0], totals[1]);
}

TEST(Solver, ThePlanFoundPlaysInTheSimulatorToTheReportedTotal) {
  const TempDir dir;
  const fs::path plan = dir.path() / "best.json";
  const fs::path report = dir.path() / "report.json";
  const test::ProgramRun solve =
      test::RunProgram(dir, "quillmark-solve",
                       {"--threads", "4", "--beam", "4", "--lists", "12", "--budget", "200", "--out", plan.string(),
                        "--report", report.string(), "MAP_000", "M0"});
  ASSERT_EQ(solve.status, 0) << solve.err;
  EXPECT_TRUE(solve.out.empty()) << solve.out;
  const json::Value r = json::Parse(test::ReadFile(report));
  for (const char* key : {"bestTotal", "plansTried", "plansPerSecond", "seconds", "threads", "beamWidth",
                          "nightsSearched", "goalDay", "bestTotalPerNight", "result"}) {
    ASSERT_NE(r.find(key), nullptr) << key;
  }
  const int64_t total = std::stoll(r.find("bestTotal")->text());
  EXPECT_EQ(r.find("plansTried")->text(), "200");
  EXPECT_EQ(r.find("lists")->text(), "12");
  EXPECT_EQ(r.find("threads")->text(), "4");
  EXPECT_EQ(r.find("beamWidth")->text(), "4");
  EXPECT_EQ(r.find("nightsSearched")->text(), "3");
  EXPECT_EQ(r.find("bestTotalPerNight")->items().size(), 3u);
  EXPECT_EQ(r.find("result")->text(), "won");
  EXPECT_EQ(r.find("goalDay")->text(), "3");
  EXPECT_NE(test::ReadFile(plan).find("\"atMoneyGoal\": \"continue\""), std::string::npos);

  const test::ProgramRun sim = test::RunProgram(dir, "quillmark-sim", {plan.string()});
  ASSERT_EQ(sim.status, 0) << sim.err;
  EXPECT_NE(EndLine(sim.out).find("\"result\":\"won\""), std::string::npos) << sim.out;
  EXPECT_NE(EndLine(sim.out).find("\"totalMoney\":" + std::to_string(total) + ","), std::string::npos)
      << "reported " << total << "; the simulator's run:\n"
      << sim.out;
}

// Every night of a plan tried from the stored days of the nights before it ends as the plan cut
// after that night played from day 1. The worker's map is reused from trial to trial, past the goal
// and back, so nothing of one trial may leak into the next; an action left waiting at a day's end
// waits on into the next night's trial.
TEST(Solver, ANightTriedFromStoredDaysPlaysAsThePlanPlayedFromDayOne) {
  const GameConfig config = LoadGameConfig(kAssets);
  struct Case {
    const char* name;
    const char* plan;  // nullptr for the sample plan of M1
    bool continueAtGoal = true;
  };
  const Case cases[] = {
      {"the sample M1 plan, going on past the goal", nullptr},
      {"the sample M1 plan, leaving at the goal", nullptr, false},
      {"an awaiting action waits over two nights, then a refused action on its shop cancels it",
       R"({ "entry": "MAP_000", "map": "MAP_000", "milestone": "M1", "nights": [
         [ {"do": "buyShop", "shop": 5, "type": "HorizontalLine"}, {"do": "buyShop", "shop": 3, "type": "Diamond", "await": true} ],
         [ {"do": "buyShop", "shop": 1, "type": "Square"} ],
         [ {"do": "upgradeShop", "shop": 3, "await": true} ],
         [ {"do": "buyInfluencer", "influencer": 3, "type": "Sales"} ] ], "atMoneyGoal": "continue" })"},
      {"an awaiting action waits over a night and is carried out",
       R"({ "entry": "MAP_000", "map": "MAP_000", "milestone": "M1", "nights": [
         [ {"do": "buyShop", "shop": 5, "type": "HorizontalLine"}, {"do": "buyShop", "shop": 3, "type": "Diamond", "await": true} ],
         [ {"do": "buyShop", "shop": 1, "type": "Square"} ],
         [],
         [ {"do": "buyInfluencer", "influencer": 3, "type": "Credit"}, {"do": "upgradeShop", "shop": 3, "await": true} ] ],
         "atMoneyGoal": "continue" })"},
  };
  SolverOptions oneThread;
  oneThread.threads = 1;
  Solver solver(config, {"MAP_000", MapID("MAP_000", MilestoneEnum::M1)}, oneThread);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Plan file = c.plan == nullptr ? LoadPlan(fs::path(QM_TEST_DATA_DIR) / "plans" / "MAP_000_M1_sample.json")
                                        : LoadPlanFromText("case.json", c.plan);
    SolverPlan plan = SolverPlanFromPlan(file);
    plan.continueAtGoal = c.continueAtGoal;
    const std::vector<PlanOutcome> tried = solver.TryEachNight(plan);
    ASSERT_EQ(tried.size(), plan.nights.size());
    for (size_t night = 0; night < plan.nights.size(); ++night) {
      SCOPED_TRACE("night " + std::to_string(night));
      SolverPlan cut = plan;
      cut.nights.resize(night + 1);
      const PlanOutcome replayed = solver.Play(cut);
      EXPECT_EQ(tried[night].result, replayed.result);
      EXPECT_EQ(tried[night].totalMoney, replayed.totalMoney);
      EXPECT_EQ(tried[night].goalDay, replayed.goalDay);
      EXPECT_EQ(tried[night].days, replayed.days);
    }
  }
}

// Searched plans carry awaiting actions over nights through the stored state; the best plan of a
// search with them is played again from day 1 to the same figures.
TEST(Solver, ASearchedPlanWithItsWaitingActionsReplaysToTheSameFigures) {
  const GameConfig config = LoadGameConfig(kAssets);
  SolverOptions options;
  options.threads = 2;
  options.beamWidth = 4;
  options.randomSequences = 12;
  options.budget = 150;
  Solver solver(config, {"MAP_000", MapID("MAP_000", MilestoneEnum::M1)}, options);
  const SolverReport report = solver.Solve();
  const PlanOutcome replayed = solver.Play(report.best);
  EXPECT_EQ(replayed.totalMoney, report.bestOutcome.totalMoney);
  EXPECT_EQ(replayed.goalDay, report.bestOutcome.goalDay);
  EXPECT_EQ(replayed.result, report.bestOutcome.result);
  ASSERT_EQ(report.bestTotalPerNight.size(), 5u);
  for (size_t i = 1; i < report.bestTotalPerNight.size(); ++i) {
    EXPECT_GE(report.bestTotalPerNight[i], report.bestTotalPerNight[i - 1]);
  }
}

TEST(Solver, TheNaivePlanBuysTheCheapestShopAtEveryEmptyLocationInOrder) {
  const TempDir dir;
  const test::ProgramRun run = test::RunProgram(dir, "quillmark-solve", {"--naive", "MAP_000", "M0"});
  ASSERT_EQ(run.status, 0) << run.err;
  const Plan plan = LoadPlanFromText("naive.json", run.out);
  EXPECT_EQ(plan.entry, "MAP_000");
  EXPECT_EQ(plan.map, MapID("MAP_000", MilestoneEnum::M0));
  EXPECT_EQ(plan.atMoneyGoal, AtMoneyGoal::Continue);
  const GameConfig config = LoadGameConfig(kAssets);
  ShopTypeEnum cheapest = ShopTypeEnum::None;
  int32_t cheapestCost = INT32_MAX;
  for (const ShopConfig& c : config.shopConfigs) {
    if (c.ShopLevelConfigs[0].BuyingCost < cheapestCost) {
      cheapestCost = c.ShopLevelConfigs[0].BuyingCost;
      cheapest = c.ShopType;
    }
  }
  // The first night spends the free shop and the starting money; every action buys the cheapest
  // type, and the locations are taken in their order over the whole run.
  const MapSceneData scene = LoadCheckedMapScene(config, "MAP_000");
  const MapConfigSO* m0 = config.catalogue.FindMilestone("MAP_000", MilestoneEnum::M0)->milestone;
  ASSERT_FALSE(plan.nights.empty());
  EXPECT_EQ(static_cast<int64_t>(plan.nights[0].size()), 1 + m0->StartingMoney / cheapestCost);
  size_t next = 0;
  for (const auto& night : plan.nights) {
    for (const PlanAction& a : night) {
      EXPECT_EQ(a.kind, PlanAction::Kind::BuyShop);
      EXPECT_EQ(a.shopType, cheapest);
      EXPECT_FALSE(a.await);
      ASSERT_LT(next, scene.shopLocations.size());
      EXPECT_EQ(a.id, scene.shopLocations[next++].id);
    }
  }
  EXPECT_EQ(next, scene.shopLocations.size()) << "every location is bought by the end";
  EXPECT_NE(run.err.find("1 plans"), std::string::npos) << run.err;
}

TEST(Solver, BadArgumentsAndFilesAreReportedWithExitStatusTwo) {
  const TempDir dir;
  const fs::path notAssets = dir.Write("empty/readme.txt", "nothing here");
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  const std::vector<Case> cases = {
      {{"MAP_000"}, "expected ENTRY and MILESTONE"},
      {{"MAP_000", "M0", "M1"}, "expected ENTRY and MILESTONE"},
      {{"MAP_000", "M7"}, "MILESTONE must be M0 to M3, not \"M7\""},
      {{"--threads", "0", "MAP_000", "M0"}, "--threads needs a whole number from 1, not \"0\""},
      {{"--beam", "x", "MAP_000", "M0"}, "--beam needs a whole number from 1, not \"x\""},
      {{"--budget", "-3", "MAP_000", "M0"}, "--budget needs a whole number, not \"-3\""},
      {{"--seed"}, "missing value after --seed"},
      {{"--fast", "MAP_000", "M0"}, "unexpected argument \"--fast\""},
      {{"NOPE", "M0"}, "catalogue.json: no milestone M0 of a map entry or Map of the Moment \"NOPE\""},
      {{"MAP_000", "M3"}, "catalogue.json: no milestone M3 of a map entry or Map of the Moment \"MAP_000\""},
      {{"--assets", notAssets.parent_path().string(), "MAP_000", "M0"}, "empty/settings.json"},
      {{"--naive", "--out", (dir.path() / "no/such/dir/plan.json").string(), "MAP_000", "M0"},
       "no/such/dir/plan.json: cannot write the file"},
  };
  for (const Case& c : cases) {
    std::string joined;
    for (const std::string& a : c.args) joined += a + " ";
    SCOPED_TRACE(joined);
    const test::ProgramRun run = test::RunProgram(dir, "quillmark-solve", c.args);
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
  }
}

TEST(CatalogueLookup, FindsEntriesMilestonesAndEveryMapOfTheMomentWhateverTheDate) {
  const TempDir dir;
  const fs::path assets = AssetsWithCalendarMap(dir);
  ASSERT_FALSE(assets.empty());
  const GameConfig config = LoadGameConfig(assets);
  ASSERT_EQ(config.catalogue.MapOfTheMoment, nullptr) << "no default Map of the Moment: the calendar's is looked up";
  struct Case {
    std::string name;
    MilestoneEnum milestone;
    std::string entry;  // empty: not found
    std::string map;
    bool ofTheMoment;
  };
  const Case cases[] = {
      {"MAP_000", MilestoneEnum::M1, "MAP_000", "MAP_000", false},
      {"TUTO01", MilestoneEnum::M0, "TUTO01", "TUTO", false},
      {"MAP_HALLO", MilestoneEnum::M0, "MAP_000", "MAP_HALLO", true},
      {"MAP_HALLO", MilestoneEnum::M1, "", "", false},
      {"TUTO", MilestoneEnum::M0, "", "", false},  // an entry's own map is named by its entry
      {"MAP_000", MilestoneEnum::M2, "", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name + " " + std::string(EnumName(c.milestone)));
    const std::optional<FoundMilestone> found = config.catalogue.FindMilestone(c.name, c.milestone);
    ASSERT_EQ(found.has_value(), !c.entry.empty());
    if (!found) continue;
    EXPECT_EQ(found->entry->ID, c.entry);
    EXPECT_EQ(found->milestone->MapID, MapID(c.map, c.milestone));
    EXPECT_EQ(found->mapOfTheMoment != nullptr, c.ofTheMoment);
    const std::optional<FoundMilestone> again = config.catalogue.FindMilestone(c.entry, found->milestone->MapID);
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(again->milestone, found->milestone);
  }
  EXPECT_FALSE(config.catalogue.FindMilestone("TUTO01", MapID("MAP_HALLO", MilestoneEnum::M0)))
      << "a calendar map is offered under its own entry only";

  // The simulator plays a calendar map's plan, and the solver plays the map by its id.
  const fs::path plan = dir.Write("hallo.json", R"({ "entry": "MAP_000", "map": "MAP_HALLO", "milestone": "M0",
    "nights": [[{"do": "buyShop", "shop": 3, "type": "Diamond"}]], "atMoneyGoal": "leave" })");
  const test::ProgramRun sim = test::RunProgram(dir, "quillmark-sim", {"--assets", assets.string(), plan.string()});
  ASSERT_EQ(sim.status, 0) << sim.err;
  EXPECT_NE(sim.out.find("{\"event\":\"moneyGoal\""), std::string::npos) << sim.out;
  const test::ProgramRun naive =
      test::RunProgram(dir, "quillmark-solve", {"--assets", assets.string(), "--naive", "MAP_HALLO", "M0"});
  ASSERT_EQ(naive.status, 0) << naive.err;
  EXPECT_EQ(naive.out.rfind(R"({ "entry": "MAP_000", "map": "MAP_HALLO", "milestone": "M0",)", 0), 0u) << naive.out;
}

}  // namespace
}  // namespace qm
