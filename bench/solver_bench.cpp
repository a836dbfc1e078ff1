// How fast plans are tried on MAP_000 M1, side by side: by quillmark-solve's search in process (its
// workers restart each trial from stored days, on one thread and on every core), and by one
// quillmark-sim process per plan played from day 1 (one after the other, and one per core at a
// time). Every benchmark reports plans per second in the counter `plans_per_s`.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "app/support/solver.h"
#include "config/loaders.h"
#include "engine/runtime/log.h"

extern char** environ;

namespace {

using namespace qm;

const GameConfig& Config() {
  static const GameConfig config = LoadGameConfig(QM_DEFAULT_ASSETS_DIR);
  return config;
}

const SolverTarget kTarget{"MAP_000", MapID("MAP_000", MilestoneEnum::M1)};

// Where the plan files of the process benchmarks are written; removed at exit.
std::filesystem::path planDir;

int AllCores() {
  const unsigned n = std::thread::hardware_concurrency();
  return n == 0 ? 1 : static_cast<int>(n);
}

// A whole search of MAP_000 M1 per iteration (beam 8, 60 random lists per state and night, about
// 5,400 plans); the solver (and its workers' maps) lives across iterations, as it does across a
// search's nights.
void BM_Solver_InProcess(benchmark::State& state) {
  const int threads = state.range(0) == 0 ? AllCores() : static_cast<int>(state.range(0));
  SolverOptions options;
  options.threads = threads;
  options.beamWidth = 8;
  options.randomSequences = 60;
  Solver solver(Config(), kTarget, options);
  int64_t plans = 0;
  int64_t best = 0;
  for (auto _ : state) {
    const SolverReport report = solver.Solve();
    plans += report.plansTried;
    best = report.bestOutcome.totalMoney;
  }
  state.SetLabel(std::to_string(threads) + " threads, best total " + std::to_string(best));
  state.counters["plans_per_s"] = benchmark::Counter(static_cast<double>(plans), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Solver_InProcess)->Arg(1)->Arg(0)->UseRealTime()->Unit(benchmark::kMillisecond);

// The kind of plans the search tries, as files: every night of a short search's best plan cut after
// it, and the naive plan.
const std::vector<std::filesystem::path>& PlanFiles() {
  static const std::vector<std::filesystem::path> files = [] {
    SolverOptions options;
    options.beamWidth = 4;
    options.randomSequences = 8;
    options.budget = 200;
    Solver solver(Config(), kTarget, options);
    const SolverReport report = solver.Solve();
    std::vector<SolverPlan> plans;
    for (size_t n = 1; n <= report.best.nights.size(); ++n) {
      SolverPlan cut = report.best;
      cut.nights.resize(n);
      plans.push_back(cut);
    }
    SolverPlan naive;
    solver.PlayNaive(&naive);
    plans.push_back(naive);
    planDir = std::filesystem::temp_directory_path() / ("quillmark-solver-bench-" + std::to_string(::getpid()));
    const std::filesystem::path& dir = planDir;
    std::filesystem::create_directories(dir);
    std::vector<std::filesystem::path> out;
    for (size_t i = 0; i < plans.size(); ++i) {
      out.push_back(dir / ("plan_" + std::to_string(i) + ".json"));
      std::ofstream(out.back()) << solver.PlanText(plans[i]);
    }
    return out;
  }();
  return files;
}

// quillmark-sim on a plan, its output thrown away; returns the process id.
pid_t SpawnSim(const std::filesystem::path& plan) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::string program = QM_SIM_BINARY;
  std::string file = plan.string();
  char* argv[] = {program.data(), file.data(), nullptr};
  pid_t pid = 0;
  const int error = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) throw std::runtime_error("cannot start " + program);
  return pid;
}

void Wait(pid_t pid) {
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error("quillmark-sim failed");
}

// One quillmark-sim process per plan: `range(0)` processes at a time (0 for one per core), each
// iteration playing that many plans.
void BM_Sim_ProcessPerPlan(benchmark::State& state) {
  const int parallel = state.range(0) == 0 ? AllCores() : static_cast<int>(state.range(0));
  const std::vector<std::filesystem::path>& files = PlanFiles();
  size_t next = 0;
  int64_t plans = 0;
  try {
    for (auto _ : state) {
      std::vector<pid_t> running;
      for (int i = 0; i < parallel; ++i) running.push_back(SpawnSim(files[next++ % files.size()]));
      for (pid_t pid : running) Wait(pid);
      plans += parallel;
    }
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
    return;
  }
  state.SetLabel(std::to_string(parallel) + " processes at a time");
  state.counters["plans_per_s"] = benchmark::Counter(static_cast<double>(plans), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Sim_ProcessPerPlan)->Arg(1)->Arg(0)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  qm::DebugHelper::SetDevelopmentBuild(false);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::error_code ignored;
  if (!planDir.empty()) std::filesystem::remove_all(planDir, ignored);
  return 0;
}
