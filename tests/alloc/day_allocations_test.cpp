// Heap allocations of a crowded day, counted by this program's own global operator new (the
// benchmarks' counting allocator, bench/counting_allocator.cpp). Once the day has filled up
// and its pools, tweens and buffers have grown to their size, a fixed step allocates nothing.
//
// The day is the benchmarks' stress scene (bench/data/MAP_STRESS.json) with every location
// opened through the player's actions, played one frame per fixed step as quillmark-sim plays
// a day, on a one-day milestone built here whose goal is never reached.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "config/catalogue.h"
#include "config/loaders.h"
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

namespace qm {
namespace {

// The measured stretch starts once the day is crowded and level (from about 140 s of the day
// on walkers leave as fast as they arrive; the emission lasts 400 s) and the tween pool, which
// keeps a slot for the most tweens ever alive at once, has stopped growing for a while: the
// number of fades and emotions alive still wanders, and reaches a new high now and then until
// about 200 s. The stretch lasts 60 s of the day.
constexpr int32_t kCrowdedWalkers = 8000;
constexpr int32_t kWarmUpSteps = 7500;  // 150 s
constexpr int32_t kQuietSteps = 2000;   // without a new tween slot
constexpr int kMeasuredSteps = 3000;
constexpr int kFramesLimit = 20000;
constexpr int kTracedAllocations = 5;

class CrowdedDay {
 public:
  CrowdedDay()
      : config_(LoadGameConfig(QM_DEFAULT_ASSETS_DIR)),
        scene_(LoadMapScene(std::filesystem::path(QM_SOURCE_DIR) / "bench" / "data" / "MAP_STRESS.json")) {
    auto milestone = std::make_shared<MapConfigSO>();
    milestone->MapID = mapID_;
    milestone->SceneName = scene_.scene;
    milestone->DailyGoals = {1'000'000'000'000};  // never reached: the day is never interrupted
    milestone->StartingMoney = 1'000'000'000;     // enough to open and upgrade everything
    milestone->StartingNbFreeShop = 0;
    milestone->AllowAwaitingAction = false;
    milestone->Continuable = true;
    auto entry = std::make_shared<MapEntryConfigSO>();
    entry->ID = "STRESS";
    entry->_title = "Stress";
    entry->MilestonedMaps = {milestone};
    catalogue_._mapEntryConfigs = {entry};
    const std::vector<std::string> problems = CheckSceneAgainstCatalogue(scene_, "MAP_STRESS.json", catalogue_);
    if (!problems.empty()) throw std::runtime_error(problems.front());

    services_.settings = &config_.settings;
    services_.catalogue = &catalogue_;
    services_.shopConfigs = &config_.shopConfigs;
    services_.influencerConfigs = &config_.influencerConfigs;
    services_.userData = &userData_;
    userData_.SelectMap(entry->ID, mapID_);
    engine_.time.fixedStep = config_.settings.FixedStep;
    engine_.time.timeScale = config_.settings.TimeScaleFor(DaySpeedEnum::Normal);
    frameDelta_ = engine_.time.fixedStep / engine_.time.timeScale;
    built_ = BuildMapScene(engine_.CreateScene(scene_.scene), scene_, services_);
    game_ = built_.game;
    ui_ = built_.root->Get<HeadlessGameUI>();
    if (game_ == nullptr || ui_ == nullptr) throw std::runtime_error("the stress scene has no day loop");
  }

  // Sets the map up, opens every location and starts the day.
  void Start() {
    for (int i = 0; i < 1000 && !(ui_->setUp && ui_->listening); ++i) Frame();
    if (!(ui_->setUp && ui_->listening)) throw std::runtime_error("the stress map did not finish setting up");
    OpenEverything();
    game_->AttemptInputStartDay();
    if (game_->MapState() != MapStateEnum::AtDay) throw std::runtime_error("the stress day did not start");
  }

  void Frame() { engine_.Frame(frameDelta_); }

  int32_t WalkersInUse() const {
    const WalkerPool& pool = *game_->Pool();
    int32_t n = 0;
    for (int32_t i = 0; i <= pool.MaxInUseIndex(); ++i) n += pool.Walkers()[static_cast<size_t>(i)]->IsInUse() ? 1 : 0;
    return n;
  }
  int32_t DayStep() const { return game_->DayStepCount(); }
  int64_t FixedSteps() const { return engine_.time.fixedStepCount; }
  size_t TweenSlots() const { return engine_.tweens.SlotCount(); }
  // Whether every emitter is still releasing walkers.
  bool Emitting() const {
    if (game_->MapState() != MapStateEnum::AtDay || ui_->paused) return false;
    for (const WalkerEmitterController* e : game_->WalkerEmitters()) {
      if (e->EmittedCount() >= e->NbWalkersToEmit()) return false;
    }
    return true;
  }

 private:
  // Every shop location gets a type, cycling through the shop template, a quarter of them one
  // level up and a quarter at their last level; every influencer location gets a type, cycling
  // through the influencer template.
  void OpenEverything() {
    const auto& shops = game_->Shops();
    for (size_t i = 0; i < shops.size(); ++i) {
      ShopController& shop = *shops[i];
      game_->StartEditingShop(shop);
      game_->AttemptInputBrowseShopItem(shop, static_cast<int32_t>(i % shop.ShopConfigs().size()));
      game_->AttemptInputBuyShop(shop);
      if (!shop.IsOpen()) throw std::runtime_error("shop " + std::to_string(shop.ID) + " did not open");
      const int upgrades = i % 4 == 1 ? 1 : (i % 4 == 3 ? 100 : 0);
      for (int u = 0; u < upgrades && shop.CanUpgrade(); ++u) {
        game_->StartEditingShop(shop);
        game_->AttemptInputUpgradeShop(shop);
      }
    }
    const auto& influencers = game_->Influencers();
    for (size_t i = 0; i < influencers.size(); ++i) {
      InfluencerController& influencer = *influencers[i];
      game_->StartEditingInfluencer(influencer);
      game_->AttemptInputBrowseInfluencerItem(influencer,
                                              static_cast<int32_t>(i % influencer.InfluencerConfigs().size()));
      game_->AttemptInputBuyInfluencer(influencer);
      if (!influencer.IsOpen()) {
        throw std::runtime_error("influencer " + std::to_string(influencer.ID) + " did not open");
      }
    }
  }

  const MapID mapID_{"MAP_STRESS", MilestoneEnum::M0};
  GameConfig config_;
  MapSceneData scene_;
  MapEntryConfigLibrarySO catalogue_;
  InMemoryUserData userData_;
  GameServices services_;
  Engine engine_;
  BuiltMapScene built_;
  GameController* game_ = nullptr;
  HeadlessGameUI* ui_ = nullptr;
  float frameDelta_ = 0.02f;
};

// Without this the other test would pass with any allocator that counts nothing.
TEST(AllocationCounter, CountsTheProgramsAllocations) {
  volatile size_t size = 64;
  const qmbench::AllocationStats before = qmbench::AllocationsSoFar();
  auto bytes = std::make_unique<char[]>(size);
  std::vector<int> numbers(size);
  const qmbench::AllocationStats after = qmbench::AllocationsSoFar();
  bytes[0] = 1;
  numbers[0] = bytes[0];
  EXPECT_EQ(after.count - before.count, 2u);
  EXPECT_GE(after.bytes - before.bytes, 64u + 64u * sizeof(int));
}

TEST(DayAllocations, ACrowdedDayAllocatesNothingPerFixedStep) {
  DebugHelper::SetDevelopmentBuild(false);
  CrowdedDay day;
  day.Start();
  int32_t lastNewSlot = 0;
  for (int i = 0; day.DayStep() < kWarmUpSteps || day.WalkersInUse() < kCrowdedWalkers ||
                  day.DayStep() - lastNewSlot < kQuietSteps;
       ++i) {
    ASSERT_LT(i, kFramesLimit) << "the stress day never got crowded and level";
    const size_t slots = day.TweenSlots();
    day.Frame();
    if (day.TweenSlots() != slots) lastNewSlot = day.DayStep();
    ASSERT_TRUE(day.Emitting()) << "the stress day's emission ended during the warm-up, at step " << day.DayStep();
  }
  const int32_t walkersBefore = day.WalkersInUse();
  const int32_t dayStepBefore = day.DayStep();
  const int64_t stepsBefore = day.FixedSteps();

  // The first few allocations, if any, print where they come from (on standard error).
  qmbench::TraceNextAllocations(kTracedAllocations);
  const qmbench::AllocationStats before = qmbench::AllocationsSoFar();
  for (int i = 0; i < kMeasuredSteps; ++i) day.Frame();
  const qmbench::AllocationStats after = qmbench::AllocationsSoFar();
  qmbench::TraceNextAllocations(0);

  ASSERT_EQ(day.FixedSteps() - stepsBefore, kMeasuredSteps) << "a frame did not run exactly one fixed step";
  ASSERT_TRUE(day.Emitting()) << "the stress day's emission ended during the measurement";
  ASSERT_GE(day.WalkersInUse(), kCrowdedWalkers);
  const uint64_t allocations = after.count - before.count;
  EXPECT_EQ(allocations, 0u) << allocations << " allocations (" << after.bytes - before.bytes << " bytes) in "
                             << kMeasuredSteps << " fixed steps from step " << dayStepBefore << " of the day, with "
                             << walkersBefore << " walkers in use; the backtraces of the first " << kTracedAllocations
                             << " are above (pipe them through c++filt)";
}

}  // namespace
}  // namespace qm
