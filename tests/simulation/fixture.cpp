// The small test map and its recording stand-ins for the interface and the sound service.

#include "simulation/fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "engine/runtime/log.h"
#include "simulation/date_time_helper.h"

namespace qm::test {

// The clip is not part of the recorded call name, and the fade duration is dropped. A null clip is
// stored as an empty string.
void RecordingSound::CrossfadeMusicTo(const std::string* clip, float) {
  calls.emplace_back("CrossfadeMusicTo");
  music = clip != nullptr ? *clip : std::string();
}

// Names are compared whole, so a play sound is counted only with its variant: "PlayPlaySound(0)"
// matches, "PlayPlaySound" does not.
int RecordingSound::Count(std::string_view call) const {
  return static_cast<int>(std::count(calls.begin(), calls.end(), call));
}

void RecordingGameUI::OnGameControllerEndingDay(int32_t dayIndex, int64_t currentTotalMoney,
                                                int64_t dailyTotalAmountCharged, int64_t previousBestTotalMoney,
                                                int64_t dailyLoanProfit) {
  // The aggregate is filled by position, so the order must follow the struct: the amount charged
  // lands in takings and the loan profit in loanBalance.
  endingDays.push_back({dayIndex, currentTotalMoney, dailyTotalAmountCharged, previousBestTotalMoney, dailyLoanProfit});
  // The base class still has to receive the call, because the override would otherwise replace the
  // headless behaviour that other tests observe.
  HeadlessGameUI::OnGameControllerEndingDay(dayIndex, currentTotalMoney, dailyTotalAmountCharged,
                                            previousBestTotalMoney, dailyLoanProfit);
}

void RecordingGameUI::SetupGame(int64_t currentMoney, int64_t currentTotalMoney, int32_t currentNbFreeShop,
                                int64_t totalMoneyGoal, int32_t currentDayNumber, int32_t totalDays,
                                const std::string& mapTitle) {
  setups.push_back({totalMoneyGoal, totalDays, mapTitle});
  HeadlessGameUI::SetupGame(currentMoney, currentTotalMoney, currentNbFreeShop, totalMoneyGoal, currentDayNumber,
                            totalDays, mapTitle);
}

// The debt capacity comes last in the parameters so that it can be defaulted, although it belongs
// with the money. Members are assigned by name, so the order of the struct does not matter here.
DailyEmissionConfig Emission(int32_t nbWalkers, float interval, int32_t money, float speed, float delay,
                             int32_t debtCapacity) {
  DailyEmissionConfig c;
  c.Delay = delay;
  c.NbWalkers = nbWalkers;
  c.Interval = interval;
  c.WalkerMoney = money;
  c.WalkerDebtCapacity = debtCapacity;
  c.WalkerSpeed = speed;
  return c;
}

// The position in this list is the browser item that ItemIndex returns: Square 0, Rectangle 1, Dot
// 2. A walker brings in 10 at a first-level Square and 5 at a Dot, and the totals expected by the
// day loop tests are built on these figures.
std::vector<ShopConfig> SmallShopTemplate() {
  return {
      {ShopTypeEnum::Square, {{50, 10, 1.0f, 1}, {100, 20, 1.0f, 1}, {200, 30, 0.8f, 1}}},
      {ShopTypeEnum::Rectangle, {{80, 15, 2.0f, 2}}},
      {ShopTypeEnum::Dot, {{30, 5, 0.5f, 1}}},
  };
}

std::vector<InfluencerConfig> SmallInfluencerTemplate() {
  return {{InfluencerTypeEnum::Credit, 100}, {InfluencerTypeEnum::Sales, 150}, {InfluencerTypeEnum::Brainwash, 200}};
}

MapSceneData StraightPathScene() {
  MapSceneData s;
  s.scene = "TEST";
  s.pooledAmount = 4;
  s.willGrow = true;
  s.shopLocations = {{1, {2.0f, 1.0f}}, {2, {4.0f, 1.0f}}, {3, {6.0f, 1.0f}}};
  s.entryPoints = {{0, {2.0f, 0.5f}}, {1, {4.0f, 0.5f}}, {2, {6.0f, 0.5f}}};
  s.influencerLocations = {{7, {5.0f, -1.0f}, 4.0f}};
  PathData p;
  p.positions = {{0.0f, 0.0f}, {10.0f, 0.0f}, {10.0f, 10.0f}};
  // Lengths and unit vectors are written out by hand and must agree with the positions: (0, 0) to
  // (10, 0) is 10 long along (1, 0). A test that moves the positions has to replace both lists
  // too.
  p.segmentLengths = {10.0f, 10.0f};
  p.unitVectors = {{1.0f, 0.0f}, {0.0f, 1.0f}};
  // Each link names an entry point, a segment and a distance along it. The first segment starts at
  // x = 0 and runs along x, so the distance equals the entry point's x: 4 for the second shop.
  p.entryPointLinks = {{0, 0, 2.0f, true}, {1, 0, 4.0f, true}, {2, 0, 6.0f, true}};
  p.influencerLinks = {{0, 0, 1.0f}, {0, 0, 9.0f}};
  s.paths.push_back(p);
  EmitterData e;
  e.type = EmitterTypeEnum::A;
  e.path = 0;
  // Five days of records, more than the three days of SmallMilestone.
  e.dailyEmissions.assign(5, Emission(1, 1.0f, 100));
  s.emitters.push_back(e);
  return s;
}

MapConfigSO SmallMilestone(MilestoneEnum milestone) {
  MapConfigSO m;
  m.MapID = MapID("TEST", milestone);
  m.SceneName = "TEST";
  // One goal per day, so the list also sets the number of days. The last one, 300, is the money
  // goal of the whole milestone.
  m.DailyGoals = {100, 200, 300};
  m.StartingMoney = 100;
  m.StartingNbFreeShop = 0;
  return m;
}

MapFixture::MapFixture() {
  DebugHelper::SetDevelopmentBuild(false);  // warnings and errors only
  settings.TimeScaleDaySpeed = {1.0f, 2.0f, 4.0f};
  settings._emitterTypeColors = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 0, 1}};
  settings._emitterTypeFrequencyLineColors = settings._emitterTypeColors;
}

void MapFixture::SetEmissions(const DailyEmissionConfig& day) {
  // Assigning as many records as there already are replaces their content but keeps the number of
  // days.
  for (EmitterData& e : scene.emitters) e.dailyEmissions.assign(e.dailyEmissions.size(), day);
}

void MapFixture::Build(bool untilListening) {
  auto entry = std::make_shared<MapEntryConfigSO>();
  entry->ID = entryID;
  entry->_title = entryTitle;
  entry->Music = "music_test";
  // The catalogue gets its own copies, so editing `milestones` after this point no longer reaches
  // the map.
  for (const MapConfigSO& m : milestones) entry->MilestonedMaps.push_back(std::make_shared<const MapConfigSO>(m));
  catalogue_._mapEntryConfigs = {entry};
  // The fallback is evaluated even when `selected` is set, so `milestones` must hold at least one
  // entry.
  userData.SelectMap(entryID, selected.value_or(milestones.front().MapID));

  // The services hold plain pointers to the fixture's own members, which therefore have to stay in
  // place for as long as the scene lives.
  services_.settings = &settings;
  services_.catalogue = &catalogue_;
  services_.shopConfigs = &shopConfigs;
  services_.influencerConfigs = &influencerConfigs;
  services_.userData = &userData;
  services_.sound = &sound;
  services_.achievements = &achievements;

  engine.time.fixedStep = kFixedStep;
  MapSceneHooks hooks = MapSceneHooks::Headless();
  hooks.addInterfaceAndView = [this](SceneObject& root) {
    RecordingGameUI& ui = root.Add<RecordingGameUI>();
    // The trace is attached as soon as the interface exists, so that calls made during set-up are
    // counted as well.
    ui.trace = [this](std::string_view call) { uiCalls.emplace_back(call); };
    ui_ = &ui;
    root.Add<QuietGameView>();
  };
  Scene& s = engine.CreateScene(scene.scene);
  built_ = BuildMapScene(s, scene, services_, hooks);
  // Set-up is spread over frames, hence the wait for both flags. A map that never gets ready
  // simply uses up the 20 frames.
  for (int i = 0; i < 20 && !(ui_->setUp && ui_->listening); ++i) Frame();
  if (untilListening) {
    // A fatal assertion leaves only this function, so the calling test still goes on after the
    // failure is recorded.
    ASSERT_TRUE(ui_->setUp && ui_->listening) << "the map did not finish setting up";
  }
}

const MapConfigSO* MapFixture::catalogueMilestone(size_t i) const {
  return catalogue_._mapEntryConfigs.at(0)->MilestonedMaps.at(i).get();
}

// Nothing in the fixture clears the list, so the count also spans earlier days and restarts.
int MapFixture::CountUi(std::string_view call) const {
  return static_cast<int>(std::count(uiCalls.begin(), uiCalls.end(), call));
}

void MapFixture::Step(int n) {
  for (int i = 0; i < n; ++i) Frame(kFixedStep);
}

// Adding a half rounds to the nearest step, since the float quotient may fall just below a whole
// number and be cut to one step too few.
void MapFixture::RunFrames(float seconds) { Step(static_cast<int>(seconds / kFixedStep + 0.5f)); }

int32_t MapFixture::TimeStamp() const {
  return DateTimeHelper::FixedToIntTimeStampConverter(game().StartDayTimeStamp());
}

void MapFixture::StartDay() {
  game().AttemptInputStartDay();
  ASSERT_EQ(game().MapState(), MapStateEnum::AtDay) << "the day did not start";
}

int MapFixture::RunDay(int maxSteps) {
  int n = 0;
  // Reaching the money goal pauses the interface while the map is still at day, so the state alone
  // would not end this loop. Called at night, it runs no step and returns 0.
  while (game().MapState() == MapStateEnum::AtDay && !ui().paused && n < maxSteps) {
    Step();
    ++n;
  }
  // A day that ends exactly on step maxSteps fails too, so the limit must be larger than the
  // expected length.
  EXPECT_LT(n, maxSteps) << "the day did not end";
  return n;
}

void MapFixture::Restart(int32_t dayIndex) {
  // Both flags are still true from the previous set-up; without clearing them the loop below could
  // stop before a single frame has run.
  ui().setUp = false;
  ui().listening = false;
  game().AttemptInputRestart(dayIndex);
  for (int i = 0; i < 20 && !(ui().setUp && ui().listening); ++i) Frame();
  ASSERT_TRUE(ui().setUp && ui().listening) << "the map did not finish setting up again";
}

// Returns -1 for a type that is not in the list. The Press helpers hand the result straight to
// BrowseTo, so the type must be one of the configured ones.
int MapFixture::ItemIndex(ShopTypeEnum type) const {
  for (size_t i = 0; i < shopConfigs.size(); ++i) {
    if (shopConfigs[i].ShopType == type) return static_cast<int>(i);
  }
  return -1;
}

int MapFixture::ItemIndex(InfluencerTypeEnum type) const {
  for (size_t i = 0; i < influencerConfigs.size(); ++i) {
    if (influencerConfigs[i].InfluencerType == type) return static_cast<int>(i);
  }
  return -1;
}

void MapFixture::BrowseTo(ShopController& s, int item) {
  // A first press may only close the detail popup an open shop's browser opens with.
  for (int i = 0; i < 3 && s.BrowseState().browsingIndex != item; ++i) game().AttemptInputBrowseShopItem(s, item);
}

void MapFixture::BrowseTo(InfluencerController& inf, int item) {
  for (int i = 0; i < 3 && inf.BrowseState().browsingIndex != item; ++i)
    game().AttemptInputBrowseInfluencerItem(inf, item);
}

// An open browser is left as it is, so that repeated presses act on the same editing session. The
// type has to be browsed before the button is pressed, because the buy input names only the shop.
void MapFixture::PressBuy(size_t shopIndex, ShopTypeEnum type) {
  ShopController& s = shop(shopIndex);
  if (!shopBrowser(shopIndex).displayed) game().StartEditingShop(s);
  BrowseTo(s, ItemIndex(type));
  game().AttemptInputBuyShop(s);
}

void MapFixture::PressUpgrade(size_t shopIndex) {
  ShopController& s = shop(shopIndex);
  if (!shopBrowser(shopIndex).displayed) game().StartEditingShop(s);
  game().AttemptInputUpgradeShop(s);
}

void MapFixture::PressExchange(size_t shopIndex, ShopTypeEnum type) {
  ShopController& s = shop(shopIndex);
  if (!shopBrowser(shopIndex).displayed) game().StartEditingShop(s);
  BrowseTo(s, ItemIndex(type));
  game().AttemptInputExchangeShop(s);
}

void MapFixture::PressBuyInfluencer(size_t influencerIndex, InfluencerTypeEnum type) {
  InfluencerController& inf = influencer(influencerIndex);
  if (!influencerBrowser(influencerIndex).displayed) game().StartEditingInfluencer(inf);
  BrowseTo(inf, ItemIndex(type));
  game().AttemptInputBuyInfluencer(inf);
}

void MapFixture::OpenShop(size_t shopIndex, ShopTypeEnum type, int level) {
  // Goes to the shop directly and not through the game's buy input, so no money is taken. Level 2
  // means opening the shop and upgrading it twice.
  shop(shopIndex).OpenShop(type);
  for (int l = 0; l < level; ++l) shop(shopIndex).UpgradeShop();
}

WalkerController& MapFixture::Spawn(int32_t money, int32_t debtCapacity, float speed, size_t pathIndex) {
  WalkerController* w = pool().GetNextUseableWalker();
  // A fatal assertion is not possible in a function that returns a value.
  EXPECT_NE(w, nullptr);
  w->Setup(money, debtCapacity, speed, &path(pathIndex));
  w->SetState(WalkerStateEnum::Walking);
  return *w;
}

std::string EventOf(const std::string& line) {
  // The key must match exactly, without a space after the colon. The value runs to the next quote,
  // so {"event":"dayEnd","day":2} gives dayEnd.
  const std::string key = "\"event\":\"";
  const size_t at = line.find(key);
  if (at == std::string::npos) return {};
  const size_t from = at + key.size();
  return line.substr(from, line.find('"', from) - from);
}

}  // namespace qm::test
