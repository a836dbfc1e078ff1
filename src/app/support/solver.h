#pragma once

// quillmark-solve's search for the best plan of a milestone: the goal reached in the fewest days,
// then the highest total at the end. Trials play the real day loop in process (one engine and map
// per worker thread, with the headless interface, as quillmark-sim plays), and each one starts from
// the stored day snapshots of its plan so far through the game's own restart, so a night is tried
// without replaying the days before it. The search, its output and its report are described in
// docs/tools.md.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "config/catalogue.h"
#include "config/loaders.h"
#include "config/map_scene_data.h"
#include "config/plan.h"
#include "simulation/day_history.h"
#include "simulation/player_actions.h"

namespace qm {

// The milestone a solver plays, and how it chooses on the won panel.
struct SolverTarget {
  std::string entryID;
  MapID mapID;
  // The milestone keeps its money goal; without it (--no-goal) the days are all played and only
  // the total at the end counts.
  bool ignoreGoal = false;
};

// A plan as the solver plays it: the actions of each night (nights[i] before day i + 1) and
// whether play goes on at the money goal.
struct SolverPlan {
  std::vector<std::vector<PlayerAction>> nights;
  bool continueAtGoal = true;
};

// What a plan makes when it is played to its end.
struct PlanOutcome {
  std::string result;      // "won", "lost" or "left"
  int32_t goalDay = -1;    // the day (from 1) during which the money goal was reached, -1 for none
  int64_t totalMoney = 0;  // the total at the end of the run
  int32_t days = 0;        // the days played
};

// Whether a beats b: the goal in fewer days (none counts as never), then the higher total.
bool BetterOutcome(const PlanOutcome& a, const PlanOutcome& b);

// What the player holds at a night: the figures and the open locations, as a day snapshot keeps
// them.
struct NightModel {
  int32_t dayIndex = 0;  // the day about to be played, from 0
  int64_t money = 0;
  int64_t totalMoney = 0;
  int32_t freeShops = 0;
  std::vector<ShopModel> shops;              // the open shops
  std::vector<InfluencerModel> influencers;  // the open influencers
};

// A policy: the actions of a night, from what the player holds then.
using NightPolicy = std::function<std::vector<PlayerAction>(const NightModel&)>;

struct SolverOptions {
  int threads = 0;  // worker threads; 0 for every core
  uint64_t seed = 1;
  int beamWidth = 8;           // states kept per night
  int64_t budget = 0;          // plans tried at most; 0 for no cap
  int randomSequences = 2000;  // random greedy action lists per state and night
  // Called after each night searched (on the calling thread), for progress lines.
  std::function<void(const std::string&)> progress;
};

// How far a search went.
struct SolverReport {
  int64_t plansTried = 0;
  double seconds = 0.0;
  int threads = 0;
  int beamWidth = 0;
  int lists = 0;  // random action lists per state and night
  int nightsSearched = 0;
  std::vector<int64_t> bestTotalPerNight;  // the best total known after each night searched
  SolverPlan best;
  PlanOutcome bestOutcome;
};

// A plan file's nights as the solver plays them; a plan with a restart is bad input.
SolverPlan SolverPlanFromPlan(const Plan& plan);

// The naive player: each night, in location order, it buys the cheapest shop type at every empty
// location while a free shop or the money pays for it; it never upgrades, buys no influencer and
// goes on at the money goal.
std::vector<PlayerAction> NaiveNight(const NightModel& night, const MapSceneData& scene,
                                     const std::vector<ShopConfig>& shopConfigs);

class Solver {
 public:
  // Throws json::DataError when the milestone is unknown or its scene does not read.
  Solver(const GameConfig& config, SolverTarget target, SolverOptions options = {});
  ~Solver();

  const MapConfigSO& Milestone() const;
  const MapSceneData& Scene() const;

  // Searches the nights' actions for the best plan.
  SolverReport Solve();
  // Plays a whole run from day 1, asking the policy for each night's actions; `played` receives the
  // actions as they took effect (the ones that changed nothing left out).
  PlanOutcome PlayPolicy(const NightPolicy& policy, bool continueAtGoal, SolverPlan* played = nullptr);
  // Plays a plan from day 1.
  PlanOutcome Play(const SolverPlan& plan);
  // The naive player's run.
  PlanOutcome PlayNaive(SolverPlan* played);

  // Each night of a plan tried as the search tries it: from the stored days (and the action left
  // waiting) of the trials of the nights before it, through the game's restart, with empty nights
  // after it. Entry k is what the plan cut after night k makes; the list stops at the night whose
  // day ends the run. For the tests of restoring.
  std::vector<PlanOutcome> TryEachNight(const SolverPlan& plan);

  // The plan in the plan file format (docs/plans.md).
  std::string PlanText(const SolverPlan& plan) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// The whole tool: arguments in, exit status out (0 done, 2 bad input, 1 internal error).
int QuillmarkSolveMain(int argc, char** argv);

}  // namespace qm
