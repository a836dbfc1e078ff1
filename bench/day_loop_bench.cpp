// Day-loop benchmarks: fixed steps of a crowded day on the stress scene, the heap allocations
// those steps make, and a whole milestone played from a sample plan.
//
// The stress scene (bench/data/MAP_STRESS.json) is played through a catalogue entry built
// here, so it never appears in the game's catalogue. The stress benchmarks run a fixed number
// of steps on a world that was played up to the crowded, level part of its day before the
// timed loop; the day's emission lasts long enough that it never ends during a measurement.
//
// Contents:
//   The stress world
//   The stress day
//   A whole MAP_000 run

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/support/sim_runner.h"
#include "config/catalogue.h"
#include "config/loaders.h"
#include "config/plan.h"
#include "counting_allocator.h"
#include "engine/runtime/engine.h"
#include "engine/runtime/log.h"
#include "persistence/in_memory_user_data.h"
#include "simulation/emitter.h"
#include "simulation/game_controller.h"
#include "simulation/headless.h"
#include "simulation/influencer.h"
#include "simulation/scene_builder.h"
#include "simulation/shop.h"
#include "simulation/walker.h"

// ---- The stress world ----

namespace {

using namespace qm;
using Clock = std::chrono::steady_clock;

// A measurement starts once the day is crowded and level: at least this many walkers in use,
// and late enough that walkers leave the map as fast as they arrive (from about 140 s of the
// day on; the emission lasts 400 s).
constexpr int32_t kSteadyWalkers = 8000;
constexpr float kSteadyFromSeconds = 150.0f;
constexpr int64_t kMeasuredSteps = 2000;  // fixed steps per measurement: 40 s of the day
constexpr int kWarmUpFramesLimit = 20000;

// The game's configuration from the repository's assets.
const GameConfig& Config() {
  static const GameConfig config = LoadGameConfig(QM_DEFAULT_ASSETS_DIR);
  return config;
}

// What every stress run shares: the configuration, the stress scene and the catalogue entry
// that plays it.
struct StressData {
  const GameConfig& config = Config();
  MapSceneData scene;
  MapEntryConfigLibrarySO catalogue;
  MapID mapID{"MAP_STRESS", MilestoneEnum::M0};
  std::string entryID = "STRESS";

  StressData() {
    scene = LoadMapScene(std::filesystem::path(QM_BENCH_DATA_DIR) / "MAP_STRESS.json");

    auto milestone = std::make_shared<MapConfigSO>();
    milestone->MapID = mapID;
    milestone->SceneName = scene.scene;
    milestone->DailyGoals = {1'000'000'000'000};  // never reached: the day is never interrupted
    milestone->StartingMoney = 1'000'000'000;     // enough to open and upgrade everything
    milestone->StartingNbFreeShop = 0;
    milestone->AllowAwaitingAction = false;
    milestone->Continuable = true;
    auto entry = std::make_shared<MapEntryConfigSO>();
    entry->ID = entryID;
    entry->_title = "Stress";
    entry->MilestonedMaps = {milestone};
    catalogue._mapEntryConfigs = {entry};

    const std::vector<std::string> problems = CheckSceneAgainstCatalogue(scene, "MAP_STRESS.json", catalogue);
    if (!problems.empty()) throw std::runtime_error(problems.front());
  }

  static const StressData& Get() {
    static const StressData data;
    return data;
  }
};

// One engine with the stress scene built in it, the way quillmark-sim builds a map.
class StressWorld {
 public:
  StressWorld() : data_(StressData::Get()) {
    services_.settings = &data_.config.settings;
    services_.catalogue = &data_.catalogue;
    services_.shopConfigs = &data_.config.shopConfigs;
    services_.influencerConfigs = &data_.config.influencerConfigs;
    services_.userData = &userData_;
    userData_.SelectMap(data_.entryID, data_.mapID);
    engine_ = std::make_unique<Engine>();
    engine_->time.fixedStep = data_.config.settings.FixedStep;
    engine_->time.timeScale = data_.config.settings.TimeScaleFor(DaySpeedEnum::Normal);
    frameDelta_ = engine_->time.fixedStep / engine_->time.timeScale;
    Scene& scene = engine_->CreateScene(data_.scene.scene);
    built_ = BuildMapScene(scene, data_.scene, services_);
    game_ = built_.game;
    ui_ = built_.root->Get<HeadlessGameUI>();
    if (game_ == nullptr || ui_ == nullptr) throw std::runtime_error("the stress scene has no day loop");
  }
  StressWorld(const StressWorld&) = delete;
  StressWorld& operator=(const StressWorld&) = delete;

  // Sets the map up, opens every location, starts the day and plays until at least `walkers`
  // walkers are in use and `seconds` of the day have passed.
  void PlayUntilCrowded(int32_t walkers, float seconds) {
    for (int i = 0; i < 1000 && !(ui_->setUp && ui_->listening); ++i) Frame();
    if (!(ui_->setUp && ui_->listening)) throw std::runtime_error("the stress map did not finish setting up");
    OpenEverything();
    game_->AttemptInputStartDay();
    if (game_->MapState() != MapStateEnum::AtDay) throw std::runtime_error("the stress day did not start");
    const auto steps = static_cast<int32_t>(seconds / engine_->time.fixedStep);
    for (int i = 0; DayStepCount() < steps || WalkersInUse() < walkers; ++i) {
      if (i == kWarmUpFramesLimit) throw std::runtime_error("the stress day never got crowded enough");
      Frame();
      if (!DayInFullSwing()) throw std::runtime_error("the stress day's emission ended during warm-up");
    }
  }

  void Frame() { engine_->Frame(frameDelta_); }
  void Step() { game_->FixedUpdate(); }

  int32_t WalkersInUse() const {
    const WalkerPool& pool = *game_->Pool();
    int32_t n = 0;
    const auto& walkers = pool.Walkers();
    for (int32_t i = 0; i <= pool.MaxInUseIndex(); ++i) n += walkers[static_cast<size_t>(i)]->IsInUse() ? 1 : 0;
    return n;
  }

  // Fixed steps until the first emitter releases its last walker; 0 once the day is over.
  int64_t StepsOfEmissionLeft() const {
    if (game_->MapState() != MapStateEnum::AtDay || ui_->paused) return 0;
    int64_t left = INT64_MAX;
    const auto day = static_cast<size_t>(game_->CurrentDayIndex());
    for (const WalkerEmitterController* e : game_->WalkerEmitters()) {
      const int32_t walkers = e->NbWalkersToEmit() - e->EmittedCount();
      const float seconds = static_cast<float>(walkers) * e->DailyEmissionConfigs().at(day).Interval;
      left = std::min(left, static_cast<int64_t>(seconds / engine_->time.fixedStep));
    }
    return left;
  }
  bool DayInFullSwing() const { return StepsOfEmissionLeft() > 0; }

  int64_t FixedStepCount() const { return engine_->time.fixedStepCount; }
  int32_t DayStepCount() const { return game_->DayStepCount(); }
  size_t ActiveTweens() const { return engine_->tweens.ActiveCount(); }

 private:
  // Every shop location gets a type, cycling through the shop template, a quarter of them one
  // level up and a quarter at their last level; every influencer location gets a type, cycling
  // through the influencer template. All through the player's actions.
  void OpenEverything() {
    GameController& game = *game_;
    const auto& shops = game.Shops();
    for (size_t i = 0; i < shops.size(); ++i) {
      ShopController& shop = *shops[i];
      const auto item = static_cast<int32_t>(i % shop.ShopConfigs().size());
      game.StartEditingShop(shop);
      game.AttemptInputBrowseShopItem(shop, item);
      game.AttemptInputBuyShop(shop);
      if (!shop.IsOpen()) throw std::runtime_error("shop " + std::to_string(shop.ID) + " did not open");
      const int upgrades = i % 4 == 1 ? 1 : (i % 4 == 3 ? 100 : 0);
      for (int u = 0; u < upgrades && shop.CanUpgrade(); ++u) {
        const int32_t level = shop.ShopLevel();
        game.StartEditingShop(shop);
        game.AttemptInputUpgradeShop(shop);
        if (shop.ShopLevel() == level) throw std::runtime_error("shop " + std::to_string(shop.ID) + " did not upgrade");
      }
    }
    const auto& influencers = game.Influencers();
    for (size_t i = 0; i < influencers.size(); ++i) {
      InfluencerController& influencer = *influencers[i];
      const auto item = static_cast<int32_t>(i % influencer.InfluencerConfigs().size());
      game.StartEditingInfluencer(influencer);
      game.AttemptInputBrowseInfluencerItem(influencer, item);
      game.AttemptInputBuyInfluencer(influencer);
      if (!influencer.IsOpen()) {
        throw std::runtime_error("influencer " + std::to_string(influencer.ID) + " did not open");
      }
    }
  }

  const StressData& data_;
  InMemoryUserData userData_;
  GameServices services_;
  std::unique_ptr<Engine> engine_;
  BuiltMapScene built_;
  GameController* game_ = nullptr;
  HeadlessGameUI* ui_ = nullptr;
  float frameDelta_ = 0.02f;
};

// The crowded world the stress benchmarks share: warming one up takes longer than a
// measurement, and its level stretch of day holds several. A new one is built when the
// emission of the current one would end within the next measurement, and after a benchmark
// that drove it other than by frames.
class CrowdedWorlds {
 public:
  // A crowded world with at least `steps` level steps left; nullptr after reporting a failure.
  static StressWorld* Acquire(benchmark::State& state, int64_t steps) {
    std::unique_ptr<StressWorld>& world = Slot();
    constexpr int64_t kMargin = 100;
    if (world && world->StepsOfEmissionLeft() < steps + kMargin) world.reset();
    if (!world) {
      try {
        auto fresh = std::make_unique<StressWorld>();
        fresh->PlayUntilCrowded(kSteadyWalkers, kSteadyFromSeconds);
        world = std::move(fresh);
      } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return nullptr;
      }
    }
    if (world->StepsOfEmissionLeft() < steps + kMargin) {
      state.SkipWithError("the stress day's emission is too short for the measurement");
      return nullptr;
    }
    return world.get();
  }
  static void Discard() { Slot().reset(); }

 private:
  static std::unique_ptr<StressWorld>& Slot() {
    static std::unique_ptr<StressWorld> world;
    return world;
  }
};

void ReportSteps(benchmark::State& state, const StressWorld& world, int32_t walkersBefore, Clock::duration elapsed) {
  if (!world.DayInFullSwing()) {
    state.SkipWithError("the stress day's emission ended during the measurement");
    return;
  }
  const double walkers = 0.5 * static_cast<double>(walkersBefore + world.WalkersInUse());
  const auto steps = static_cast<double>(state.iterations());
  const auto ns = static_cast<double>(std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count());
  state.counters["walkers"] = walkers;
  state.counters["steps_per_s"] = benchmark::Counter(steps, benchmark::Counter::kIsRate);
  state.counters["ns_per_walker_step"] = ns / steps / walkers;
}

// ---- The stress day ----

// One frame per fixed step, as quillmark-sim plays a day: the fixed step of the day loop and of
// the interface, then the frame's updates, sequences and tweens.
void BM_StressDay_Frame(benchmark::State& state) {
  StressWorld* world = CrowdedWorlds::Acquire(state, state.max_iterations);
  if (world == nullptr) return;
  const int32_t walkersBefore = world->WalkersInUse();
  const int64_t stepsBefore = world->FixedStepCount();
  const Clock::time_point start = Clock::now();
  for (auto _ : state) world->Frame();
  const Clock::duration elapsed = Clock::now() - start;
  if (world->FixedStepCount() - stepsBefore != state.iterations()) {
    state.SkipWithError("a frame did not run exactly one fixed step");
    return;
  }
  ReportSteps(state, *world, walkersBefore, elapsed);
}
BENCHMARK(BM_StressDay_Frame)
    ->Iterations(kMeasuredSteps)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

// Heap allocations per fixed step in the crowded, level day, one frame per step. With
// QM_BENCH_ALLOC_TRACE=N in the environment the first N allocations of the measured steps
// print their backtrace on standard error.
void BM_StressDay_Allocations(benchmark::State& state) {
  StressWorld* world = CrowdedWorlds::Acquire(state, state.max_iterations);
  if (world == nullptr) return;
  int trace = 0;
  if (const char* env = std::getenv("QM_BENCH_ALLOC_TRACE")) trace = std::atoi(env);
  const int32_t walkersBefore = world->WalkersInUse();
  qmbench::TraceNextAllocations(trace);
  const qmbench::AllocationStats before = qmbench::AllocationsSoFar();
  for (auto _ : state) world->Frame();
  const qmbench::AllocationStats after = qmbench::AllocationsSoFar();
  qmbench::TraceNextAllocations(0);
  if (!world->DayInFullSwing()) {
    state.SkipWithError("the stress day's emission ended during the measurement");
    return;
  }
  const auto steps = static_cast<double>(state.iterations());
  state.counters["walkers"] = 0.5 * static_cast<double>(walkersBefore + world->WalkersInUse());
  state.counters["allocs"] = static_cast<double>(after.count - before.count);
  state.counters["allocs_per_step"] = static_cast<double>(after.count - before.count) / steps;
  state.counters["bytes_per_step"] = static_cast<double>(after.bytes - before.bytes) / steps;
}
BENCHMARK(BM_StressDay_Allocations)->Iterations(kMeasuredSteps)->UseRealTime()->Unit(benchmark::kMicrosecond);

// The day loop's fixed step alone (GameController::FixedUpdate), nothing else advanced: no
// interface check, no frame, no tweens. The fades and emotions the steps start are never
// advanced, so none of them ends: `tweens` is how many are alive at the end (under 3,000 in a
// day played by frames). The world is discarded afterwards.
void BM_StressDay_FixedUpdate(benchmark::State& state) {
  StressWorld* world = CrowdedWorlds::Acquire(state, state.max_iterations);
  if (world == nullptr) return;
  const int32_t walkersBefore = world->WalkersInUse();
  const int32_t dayStepsBefore = world->DayStepCount();
  const Clock::time_point start = Clock::now();
  for (auto _ : state) world->Step();
  const Clock::duration elapsed = Clock::now() - start;
  if (world->DayStepCount() - dayStepsBefore != state.iterations()) {
    state.SkipWithError("a step was not simulated");
    return;
  }
  ReportSteps(state, *world, walkersBefore, elapsed);
  state.counters["tweens"] = static_cast<double>(world->ActiveTweens());
  CrowdedWorlds::Discard();
}
BENCHMARK(BM_StressDay_FixedUpdate)->Iterations(kMeasuredSteps)->UseRealTime()->Unit(benchmark::kMicrosecond);

// ---- A whole MAP_000 run ----

// The sample plan of MAP_000's first milestone, or failing that the first MAP_000 plan; the
// environment variable QM_BENCH_MAP000_PLAN names another plan file.
std::optional<std::filesystem::path> Map000Plan() {
  if (const char* env = std::getenv("QM_BENCH_MAP000_PLAN"); env != nullptr && *env != '\0') {
    return std::filesystem::path(env);
  }
  const std::filesystem::path dir = std::filesystem::path(QM_DEFAULT_ASSETS_DIR) / "plans";
  const std::filesystem::path preferred = dir / "MAP_000_M0.json";
  if (std::filesystem::is_regular_file(preferred)) return preferred;
  std::optional<std::filesystem::path> found;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(dir, ec)) {
    const std::string name = e.path().filename().string();
    if (e.is_regular_file() && name.rfind("MAP_000", 0) == 0 && e.path().extension() == ".json") {
      if (!found || e.path() < *found) found = e.path();
    }
  }
  return found;
}

// A whole run of a MAP_000 milestone from its sample plan through SimRunner, output discarded.
void BM_Map000_Run(benchmark::State& state) {
  const std::optional<std::filesystem::path> planFile = Map000Plan();
  if (!planFile) {
    state.SkipWithError("skipped: no MAP_000 plan in assets/plans");
    return;
  }
  Plan plan;
  int64_t steps = 0;
  std::string result;
  try {
    plan = LoadPlan(*planFile);
    // One untimed run counts the fixed steps of its days.
    InMemoryUserData userData;
    userData.SelectMap(plan.entry, plan.map);
    SimRunner runner(Config(), plan, userData, [&steps](const std::string& line) {
      if (line.rfind("{\"event\":\"dayEnd\"", 0) != 0) return;
      const size_t at = line.find("\"steps\":");
      if (at != std::string::npos) steps += std::strtoll(line.c_str() + at + 8, nullptr, 10);
    });
    result = runner.Run();
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
    return;
  }
  const GameConfig& config = Config();
  for (auto _ : state) {
    InMemoryUserData userData;
    userData.SelectMap(plan.entry, plan.map);
    SimRunner runner(config, plan, userData, [](const std::string&) {});
    benchmark::DoNotOptimize(runner.Run());
  }
  state.SetLabel(planFile->filename().string() + " " + result);
  state.counters["steps_per_run"] = static_cast<double>(steps);
  state.counters["steps_per_s"] = benchmark::Counter(
      static_cast<double>(steps) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Map000_Run)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // Only warnings and errors reach the console.
  qm::DebugHelper::SetDevelopmentBuild(false);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
