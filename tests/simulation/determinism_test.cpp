// A day plays out the same way whatever the frame rate and the day speed: the real frame loop
// runs the real game on the real content, and the runs are compared with each other, never
// with fixed figures, since the content is tuned separately.

#include <gtest/gtest.h>

#include "support/test_files.h"

#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "app/support/sim_runner.h"
#include "config/loaders.h"
#include "config/plan.h"
#include "engine/runtime/log.h"
#include "persistence/in_memory_user_data.h"
#include "simulation/fixture.h"

namespace qm {
namespace {

using test::TempDir;

namespace fs = std::filesystem;
using test::EventOf;

// The sample plans are written from the content they play (location ids, the shop types on
// offer), so that re-tuned content keeps them valid. A shop action as plan text:
std::string ShopAction(const char* action, int32_t shop, const ShopTypeEnum* type, bool await) {
  std::string text = std::string(R"({ "do": ")") + action + R"(", "shop": )" + std::to_string(shop);
  if (type != nullptr) text += R"(, "type": ")" + std::string(EnumName(*type)) + "\"";
  return text + (await ? R"(, "await": true })" : " }");
}

std::string PlanText(const std::vector<std::vector<std::string>>& nights, const char* atMoneyGoal) {
  std::string text = R"({ "entry": "MAP_000", "map": "MAP_000", "milestone": "M0", "nights": [)";
  for (size_t n = 0; n < nights.size(); ++n) {
    text += n == 0 ? "\n  [ " : ",\n  [ ";
    for (size_t a = 0; a < nights[n].size(); ++a) text += (a == 0 ? "" : ", ") + nights[n][a];
    text += " ]";
  }
  return text + R"( ], "atMoneyGoal": ")" + atMoneyGoal + "\" }";
}

// Buys and upgrades the cheapest upgradable shop type, leaving what cannot be paid waiting for
// the money ("await"), so that the awaiting-action check runs on the steps of a day.
std::vector<std::vector<std::string>> EconomyNights(const GameConfig& config, const MapSceneData& scene) {
  const ShopConfig* cheap = nullptr;
  for (const ShopConfig& c : config.shopConfigs) {
    if (c.ShopLevelConfigs.size() >= 2 &&
        (cheap == nullptr || c.ShopLevelConfigs[0].BuyingCost < cheap->ShopLevelConfigs[0].BuyingCost)) {
      cheap = &c;
    }
  }
  const ShopTypeEnum* type = cheap != nullptr ? &cheap->ShopType : nullptr;
  std::vector<int32_t> ids;
  for (const ShopLocationData& l : scene.shopLocations) ids.push_back(l.id);
  const auto id = [&ids](size_t i) { return ids[i % ids.size()]; };
  std::vector<std::vector<std::string>> nights(4);
  for (size_t n = 0; n < nights.size(); ++n) {
    nights[n].push_back(ShopAction("buyShop", id(n), type, true));
    nights[n].push_back(ShopAction("upgradeShop", id(0), nullptr, true));
    if (n > 0) nights[n].push_back(ShopAction("upgradeShop", id(n - 1), nullptr, true));
  }
  return nights;
}

class DeterminismTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    DebugHelper::SetDevelopmentBuild(false);
    config_ = std::make_unique<GameConfig>(LoadGameConfig(QM_DEFAULT_ASSETS_DIR));
    dir_ = std::make_unique<TempDir>();
    const MapSceneData scene = LoadCheckedMapScene(*config_, "MAP_000");
    const auto nights = EconomyNights(*config_, scene);
    economy_ = std::make_unique<Plan>(LoadPlan(dir_->Write("economy.json", PlanText(nights, "continue"))));
    chain_ = std::make_unique<Plan>(LoadPlan(dir_->Write("chain.json", PlanText(nights, "chain"))));

    // M0's goal is placed in the middle of the third day of the chain plan, and M0 chains to
    // M1 in the same day: the content's own goals are tuned for good plays, not for this one.
    SetFirstMilestoneGoal(std::numeric_limits<int64_t>::max() / 4);
    int64_t afterDay2 = -1;
    int64_t afterDay3 = -1;
    for (const std::string& line : Play(*chain_)) {
      if (EventOf(line) != "dayEnd") continue;
      if (line.rfind(R"({"event":"dayEnd","day":2,)", 0) == 0) afterDay2 = TotalMoney(line);
      if (line.rfind(R"({"event":"dayEnd","day":3,)", 0) == 0) afterDay3 = TotalMoney(line);
    }
    ASSERT_GT(afterDay3, afterDay2 + 1) << "the sample plan earns nothing on its third day";
    SetFirstMilestoneGoal(afterDay2 + (afterDay3 - afterDay2) / 2);
  }
  static void TearDownTestSuite() {
    economy_.reset();
    chain_.reset();
    dir_.reset();
    config_.reset();
  }

  static int64_t TotalMoney(const std::string& line) {
    const std::string key = "\"totalMoney\":";
    return std::stoll(line.substr(line.find(key) + key.size()));
  }

  static void SetFirstMilestoneGoal(int64_t goal) {
    for (auto& entry : config_->catalogue._mapEntryConfigs) {
      if (entry->ID != "MAP_000") continue;
      auto copy = std::make_shared<MapEntryConfigSO>(*entry);
      for (auto& milestone : copy->MilestonedMaps) {
        if (milestone->MapID.Milestone != MilestoneEnum::M0) continue;
        auto m = std::make_shared<MapConfigSO>(*milestone);
        m->DailyGoals.back() = goal;
        m->_lastDailyGoalIsObjective = true;
        m->ChainType = MapChainingEnum::Continue;
        milestone = m;
      }
      entry = copy;
    }
  }

  static const MapConfigSO* Milestone(MilestoneEnum milestone) {
    const MapEntryConfigSO* entry = config_->catalogue.GetMapEntry("MAP_000");
    const MapID id("MAP_000", milestone);
    return entry != nullptr ? entry->GetMilestonedMapConfig(&id) : nullptr;
  }

  static std::vector<std::string> Play(const Plan& plan, SimRunOptions options = {}) {
    InMemoryUserData userData;
    userData.SelectMap(plan.entry, plan.map);
    std::vector<std::string> lines;
    SimRunner runner(
        *config_, plan, userData, [&lines](const std::string& line) { lines.push_back(line); }, options);
    runner.Run();
    return lines;
  }

  // The lines that report what the days did.
  static std::vector<std::string> DayResults(const std::vector<std::string>& lines) {
    static const std::set<std::string> kept = {"dayEnd", "awaitingPerformed", "moneyGoal", "chained", "end"};
    std::vector<std::string> out;
    for (const std::string& line : lines) {
      if (kept.count(EventOf(line)) != 0) out.push_back(line);
    }
    return out;
  }

  static size_t Count(const std::vector<std::string>& lines, const std::string& event) {
    size_t n = 0;
    for (const std::string& line : lines) n += EventOf(line) == event ? 1u : 0u;
    return n;
  }

  static std::unique_ptr<GameConfig> config_;
  static std::unique_ptr<TempDir> dir_;
  static std::unique_ptr<Plan> economy_;
  static std::unique_ptr<Plan> chain_;
};

std::unique_ptr<GameConfig> DeterminismTest::config_;
std::unique_ptr<TempDir> DeterminismTest::dir_;
std::unique_ptr<Plan> DeterminismTest::economy_;
std::unique_ptr<Plan> DeterminismTest::chain_;

TEST_F(DeterminismTest, APlanPlayedTwiceGivesTheSameBytes) {
  for (const Plan* plan : {economy_.get(), chain_.get()}) {
    SCOPED_TRACE(plan->file);
    const std::vector<std::string> first = Play(*plan);
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(EventOf(first.back()), "end");
    EXPECT_EQ(Play(*plan), first);
  }
}

TEST_F(DeterminismTest, DaysDoNotDependOnTheDaySpeedOrTheFrameRate) {
  const struct {
    const char* name;
    float frameDelta;
    DaySpeedEnum daySpeed;
  } runs[] = {
      {"Speed", 0.0f, DaySpeedEnum::Speed},
      {"ExtraSpeed", 0.0f, DaySpeedEnum::ExtraSpeed},
      {"30 frames a second", 1.0f / 30.0f, DaySpeedEnum::Normal},
      {"60 frames a second", 1.0f / 60.0f, DaySpeedEnum::Normal},
      {"144 frames a second", 1.0f / 144.0f, DaySpeedEnum::Normal},
      {"30 frames a second at ExtraSpeed", 1.0f / 30.0f, DaySpeedEnum::ExtraSpeed},
      {"144 frames a second at Speed", 1.0f / 144.0f, DaySpeedEnum::Speed},
  };
  ASSERT_GT(config_->settings.TimeScaleFor(DaySpeedEnum::ExtraSpeed), 1.0f);

  const std::vector<std::string> economy = DayResults(Play(*economy_));
  const std::vector<std::string> chain = DayResults(Play(*chain_));
  bool awaitingMidDay = false;
  for (const std::string& line : economy) {
    awaitingMidDay =
        awaitingMidDay || (EventOf(line) == "awaitingPerformed" && line.find(R"("step":0,)") == std::string::npos);
  }
  EXPECT_TRUE(awaitingMidDay) << "the economy plan performs no awaiting action during a day";
  EXPECT_EQ(Count(chain, "chained"), 1u);

  for (const auto& run : runs) {
    SCOPED_TRACE(run.name);
    SimRunOptions options;
    options.frameDelta = run.frameDelta;
    options.daySpeed = run.daySpeed;
    EXPECT_EQ(DayResults(Play(*economy_, options)), economy);
    EXPECT_EQ(DayResults(Play(*chain_, options)), chain);
  }
}

TEST_F(DeterminismTest, AChainedRunPlaysTheDaysOfTheNextMilestone) {
  const MapConfigSO* next = Milestone(MilestoneEnum::M1);
  ASSERT_NE(next, nullptr);
  ASSERT_GT(next->TotalDaysGoal(), 3);
  const std::vector<std::string> lines = DayResults(Play(*chain_));
  ASSERT_EQ(Count(lines, "chained"), 1u);
  // Chained on day 3 to a milestone of more days: day 4 is played.
  bool day4Played = false;
  for (const std::string& line : lines) {
    const std::string event = EventOf(line);
    day4Played =
        day4Played || ((event == "dayEnd" || event == "moneyGoal") && line.find(R"("day":4,)") != std::string::npos);
  }
  EXPECT_TRUE(day4Played) << "the run ended after the chained day 3: " << lines.back();
}

}  // namespace
}  // namespace qm
