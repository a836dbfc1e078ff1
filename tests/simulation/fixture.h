#pragma once
// A small map for the day-simulation tests: the real scene builder turns an in-memory map
// scene into the real simulation objects, driven by the real frame loop with one fixed step
// (0.02 s) per frame. Everything a test may want to change (settings, shop and influencer
// types, the map, the milestones, the stored user data) is a public member to edit before
// Build().

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/catalogue.h"
#include "config/configs.h"
#include "config/map_scene_data.h"
#include "engine/runtime/engine.h"
#include "persistence/in_memory_user_data.h"
#include "simulation/emitter.h"
#include "simulation/game_controller.h"
#include "simulation/headless.h"
#include "simulation/influencer.h"
#include "simulation/interfaces.h"
#include "simulation/path.h"
#include "simulation/scene_builder.h"
#include "simulation/shop.h"
#include "simulation/walker.h"

namespace qm::test {

inline constexpr float kFixedStep = 0.02f;

// The sound service, recording every call by name ("PlayPlaySound(0)" with its variant).
class RecordingSound final : public ISoundService {
 public:
  void CrossfadeMusicTo(const std::string* clip, float) override;
  void UnMuteAmbientGroup() override { calls.emplace_back("UnMuteAmbientGroup"); }
  void PlayPlaySound(int variant) override { calls.push_back("PlayPlaySound(" + std::to_string(variant) + ")"); }
  void PlayNegativeSound() override { calls.emplace_back("PlayNegativeSound"); }
  void PlayAddAwaitingActionSound() override { calls.emplace_back("PlayAddAwaitingActionSound"); }
  void PlayPerformAwaitingActionSound() override { calls.emplace_back("PlayPerformAwaitingActionSound"); }
  int Count(std::string_view call) const;

  std::vector<std::string> calls;
  std::string music;  // the last clip cross-faded to, empty for silence
};

class RecordingAchievements final : public IAchievementService {
 public:
  void CompleteAchievement(AchievementEnum achievement) override { completed.push_back(achievement); }
  std::vector<AchievementEnum> completed;
};

// The headless interface, also keeping the arguments of the day-end summary and the set-up.
class RecordingGameUI final : public HeadlessGameUI {
 public:
  struct EndingDay {
    int32_t dayIndex;
    int64_t totalMoney;
    int64_t takings;
    int64_t previousBest;
    int64_t loanBalance;
  };
  struct Setup {
    int64_t totalMoneyGoal;
    int32_t totalDays;
    std::string mapTitle;
  };
  void OnGameControllerEndingDay(int32_t dayIndex, int64_t currentTotalMoney, int64_t dailyTotalAmountCharged,
                                 int64_t previousBestTotalMoney, int64_t dailyLoanProfit) override;
  void SetupGame(int64_t currentMoney, int64_t currentTotalMoney, int32_t currentNbFreeShop, int64_t totalMoneyGoal,
                 int32_t currentDayNumber, int32_t totalDays, const std::string& mapTitle) override;
  std::vector<EndingDay> endingDays;
  std::vector<Setup> setups;
};

DailyEmissionConfig Emission(int32_t nbWalkers, float interval, int32_t money, float speed = 1.0f, float delay = 0.0f,
                             int32_t debtCapacity = 0);

// Square (3 levels, 1 window each), Rectangle (2 windows) and Dot, in that browser order.
std::vector<ShopConfig> SmallShopTemplate();
// Credit 100, Sales 150, Brainwash 200.
std::vector<InfluencerConfig> SmallInfluencerTemplate();

// One path from (0, 0) to (10, 0) and on to (10, 10); shop locations 1, 2 and 3 whose entry
// points lie on the first segment at distances 2, 4 and 6; influencer location 7 whose area
// covers the first segment from 1 to 9; emitter A with one walker (money 100, speed 1) a day.
MapSceneData StraightPathScene();

// Milestone TEST.M0: 3 days, goal 300, starting money 100, no free shop.
MapConfigSO SmallMilestone(MilestoneEnum milestone = MilestoneEnum::M0);

class MapFixture {
 public:
  MapFixture();
  MapFixture(const MapFixture&) = delete;
  MapFixture& operator=(const MapFixture&) = delete;

  // ---- What to build; change before Build() ----
  SettingsSO settings;
  std::vector<ShopConfig> shopConfigs = SmallShopTemplate();
  std::vector<InfluencerConfig> influencerConfigs = SmallInfluencerTemplate();
  MapSceneData scene = StraightPathScene();
  std::vector<MapConfigSO> milestones{SmallMilestone()};  // the entry's milestones, in order
  std::string entryID = "TEST_ENTRY";
  std::string entryTitle = "Test Fields";
  std::optional<MapID> selected;  // default: the first milestone
  InMemoryUserData userData;
  RecordingSound sound;
  RecordingAchievements achievements;

  MapConfigSO& milestone(size_t i = 0) { return milestones.at(i); }
  // The same record for every day of every emitter.
  void SetEmissions(const DailyEmissionConfig& day);

  // Builds the map scene and runs frames until the map is set up and listens to input (or,
  // with `untilListening` false, a few frames).
  void Build(bool untilListening = true);

  // ---- The built map ----
  GameController& game() const { return *built_.game; }
  RecordingGameUI& ui() const { return *ui_; }
  WalkerPool& pool() const { return *built_.pool; }
  PathController& path(size_t i = 0) const { return *built_.paths.at(i); }
  ShopPlaceHolderController& shopLocation(size_t i) const { return *built_.shopLocations.at(i); }
  ShopController& shop(size_t i) const { return *shopLocation(i).Shop; }
  const ShopBrowseState& shopBrowser(size_t i) const { return shop(i).BrowseState(); }
  InfluencerController& influencer(size_t i = 0) const { return *built_.influencerLocations.at(i)->Influencer; }
  const InfluencerBrowseState& influencerBrowser(size_t i = 0) const { return influencer(i).BrowseState(); }
  WalkerEmitterController& emitter(size_t i = 0) const { return *built_.emitters.at(i); }
  // The catalogue's copy of a milestone (the one the map plays).
  const MapConfigSO* catalogueMilestone(size_t i) const;
  const MapEntryConfigLibrarySO& catalogue() const { return catalogue_; }

  // Every call the interface received, by name, from the map's creation on.
  std::vector<std::string> uiCalls;
  int CountUi(std::string_view call) const;

  // ---- Running ----
  void Frame(float realDelta = kFixedStep) { engine.Frame(realDelta); }
  void Step(int n = 1);           // n frames of one fixed step each
  void RunFrames(float seconds);  // frames of one fixed step covering `seconds`
  // The integer time stamp of the current day's last fixed step.
  int32_t TimeStamp() const;
  // Presses play; the test fails unless the day starts.
  void StartDay();
  // Fixed steps until the day ends or is interrupted at the money goal; returns how many ran.
  int RunDay(int maxSteps = 200000);
  // Restarts at a stored day and runs frames until the map is set up again.
  void Restart(int32_t dayIndex);

  // Shop browser item of a type.
  int ItemIndex(ShopTypeEnum type) const;
  int ItemIndex(InfluencerTypeEnum type) const;
  // The player's clicks: edit the location, browse the type, press the button once.
  // Presses the location's item until it is the browsed one (an open location's browser opens
  // with its detail popup, which the first press only closes).
  void BrowseTo(ShopController& shop, int item);
  void BrowseTo(InfluencerController& influencer, int item);
  void PressBuy(size_t shopIndex, ShopTypeEnum type);
  void PressUpgrade(size_t shopIndex);
  void PressExchange(size_t shopIndex, ShopTypeEnum type);
  void PressBuyInfluencer(size_t influencerIndex, InfluencerTypeEnum type);
  // Opens a shop without paying, at a level (0 for the first).
  void OpenShop(size_t shopIndex, ShopTypeEnum type, int level = 0);

  // A walker taken from the pool and set up at the start of a path, walking.
  WalkerController& Spawn(int32_t money, int32_t debtCapacity = 0, float speed = 1.0f, size_t pathIndex = 0);

 private:
  MapEntryConfigLibrarySO catalogue_;
  GameServices services_;

 public:
  // Declared after everything the scene objects point to, so it is destroyed first.
  Engine engine;

 private:
  BuiltMapScene built_;
  RecordingGameUI* ui_ = nullptr;
};

// The "event" of a quillmark-sim output line, empty when there is none.
std::string EventOf(const std::string& line);

}  // namespace qm::test
