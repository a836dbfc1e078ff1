// Tests of the day loop: when a day ends, earnings and debt, judging milestones at their end or at
// the money goal, where a session resumes, the day summary, and a paused game.
//
// Contents:
//   The end of a day
//   Judging a milestone
//   Resuming a session
//   The day summary
//   Unplayable milestones and pauses

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/runtime/log.h"
#include "simulation/fixture.h"

namespace qm {
namespace {

using test::Emission;
using test::MapFixture;

// Builds a stored day for the resume and best-score tests. The model wants debt and free shops
// before the two lists; here they come last, so that most calls can leave them out.
MapDay Snapshot(int32_t dayIndex, int64_t money, int64_t totalMoney, std::vector<ShopModel> shops = {},
                std::vector<InfluencerModel> influencers = {}, int64_t debt = 0, int32_t freeShops = 0) {
  return std::make_shared<const MapDayModel>(dayIndex, money, totalMoney, debt, freeShops, std::move(shops),
                                             std::move(influencers));
}

// ---- The end of a day ----

TEST(GameLoopTest, ADayEndsOnceNoWalkerIsOutAndEveryEmitterIsEmpty) {
  const struct {
    const char* name;
    float interval;
    float speed;
    bool emitterLast;
  } cases[] = {
      {"the emitter empties one interval after its walker", 2.0f, 50.0f, true},
      {"the last walker leaves after the emitter is empty", 0.1f, 4.0f, false},
  };
  // Walkers cover 20 units. At speed 50 the walker is gone after about 20 steps, long before the
  // emitter empties at step 100. At speed 4 it needs about 250 steps, while the emitter is empty
  // after 0.1 s, at step 5.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MapFixture f;
    f.SetEmissions(Emission(1, c.interval, 0, c.speed));
    f.Build();
    f.OpenShop(0, ShopTypeEnum::Square);
    f.StartDay();
    int emptyStep = -1;
    int lastStepWithWalker = -1;
    // Steps by hand instead of calling RunDay, because both conditions have to be sampled after
    // every step.
    while (f.game().MapState() == MapStateEnum::AtDay && f.game().DayStepCount() < 5000) {
      f.Step();
      if (emptyStep < 0 && f.emitter().IsEmpty()) emptyStep = f.game().DayStepCount();
      if (f.pool().MaxInUseIndex() >= 0) lastStepWithWalker = f.game().DayStepCount();
    }
    ASSERT_EQ(f.game().MapState(), MapStateEnum::AtNight);
    // The day ends on the first step where both conditions hold. The walker was last seen out on
    // lastStepWithWalker, so the step after it is the first without one, and the later of the two
    // decides.
    EXPECT_EQ(f.game().DayStepCount(), std::max(emptyStep, lastStepWithWalker + 1));
    EXPECT_EQ(f.game().DayStepCount() == emptyStep, c.emitterLast);
    if (c.emitterLast) {
      EXPECT_EQ(emptyStep, 100);  // 2000 ms
    }
    EXPECT_EQ(f.game().CurrentDayIndex(), 1);
    EXPECT_EQ(f.CountUi("EndingDay"), 1);
  }
}

TEST(GameLoopTest, AMapWithoutEmittersEndsItsDayOnTheFirstStep) {
  MapFixture f;
  // Without emitters there is neither a walker to wait for nor an emitter to empty, so both end
  // conditions hold from the start.
  f.scene.emitters.clear();
  f.Build();
  f.OpenShop(1, ShopTypeEnum::Square, 2);
  f.StartDay();
  EXPECT_EQ(f.CountUi("StartingDay"), 1);
  f.Step();
  EXPECT_EQ(f.game().MapState(), MapStateEnum::AtNight);
  EXPECT_EQ(f.game().DayStepCount(), 1);
  EXPECT_EQ(f.game().CurrentDayIndex(), 1);
  const MapModel* history = f.userData.GameSession_LastPlayedMap();
  ASSERT_NE(history, nullptr);
  ASSERT_EQ(history->Days().size(), 1u);
  const MapDayModel& day = *history->Days()[0];
  // The snapshot is taken for the day to come: after day 0 it carries index 1.
  EXPECT_EQ(day.DayIndex, 1);
  EXPECT_EQ(day.CurrentMoney, 100);
  // Shops are stored by location id and not by position, so the shop at index 1 appears as
  // location 2, with its level 2.
  EXPECT_EQ(day.Shops(), (std::vector<ShopModel>{{2, ShopTypeEnum::Square, 2}}));
  EXPECT_TRUE(day.Influencers().empty());
}

TEST(GameLoopTest, EarningsFeedMoneyTotalAndDebtButAnEarningOf0ChangesNothing) {
  MapFixture f;
  f.Build();
  // The amount of 0 makes the whole call void: the debt of 50 passed with it is not recorded
  // either.
  f.game().EarnOrLoseMoney(0, 50);
  EXPECT_EQ(f.game().CurrentMoney(), 100);
  EXPECT_EQ(f.game().CurrentTotalMoney(), 0);
  EXPECT_EQ(f.game().CurrentTotalDebt(), 0);
  EXPECT_EQ(f.ui().shownGoalPercent, 0.0f) << "no update is shown";

  // Starting money counts as money but not as earnings, so 30 gives 130 in hand and a total of 30,
  // which is a tenth of the goal of 300.
  f.game().EarnOrLoseMoney(30, 10);
  EXPECT_EQ(f.game().CurrentMoney(), 130);
  EXPECT_EQ(f.game().CurrentTotalMoney(), 30);
  EXPECT_EQ(f.game().CurrentTotalDebt(), 10);
  EXPECT_EQ(f.ui().shownMoney, 130);
  EXPECT_EQ(f.ui().shownTotalMoney, 30);
  EXPECT_EQ(f.ui().shownGoalPercent, 30.0f / 300.0f);
}

// ---- Judging a milestone ----

TEST(GameLoopTest, AOneDayMilestoneIsJudgedAtItsFirstDayEnd) {
  // The day earns 10. A goal reached before no longer interrupts the day, so the judgement
  // at its end decides.
  const struct {
    int64_t goal;
    bool reachedBefore;
    bool won;
  } cases[] = {{10, true, true}, {50, false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.goal);
    MapFixture f;
    f.milestone().DailyGoals = {c.goal};
    f.milestone().Achievement = AchievementEnum::Completed_MAP_000;
    if (c.reachedBefore) {
      f.userData.StartPlayingANewMap(f.milestone().MapID);
      // The last argument marks the snapshot as the end of a run. Its total equals the goal, which
      // makes the goal count as reached before.
      f.userData.UpdateSavedGame(f.entryID, f.milestone().MapID, Snapshot(1, c.goal, c.goal), true);
    }
    f.Build();
    f.OpenShop(0, ShopTypeEnum::Square);
    f.StartDay();
    f.RunDay();
    EXPECT_EQ(f.game().CurrentTotalMoney(), 10);
    EXPECT_EQ(f.CountUi("MoneyGoalIsReached"), 0);
    // The last day of a milestone goes straight to the outcome, so neither the day summary nor a
    // move to the next day takes place.
    EXPECT_EQ(f.CountUi("EndingDay"), 0);
    EXPECT_EQ(f.ui().outcome, c.won ? HeadlessOutcome::Won : HeadlessOutcome::Lost);
    EXPECT_EQ(f.game().CurrentDayIndex(), 0);
    EXPECT_TRUE(f.userData.GameSession_LastPlayedMap()->Days().empty()) << "no intermediate snapshot";
    EXPECT_FALSE(f.userData.GameSession_HasQuitWhilePlaying());
    // Although no snapshot is kept in the history, the day's total still enters the best results
    // for day 0.
    EXPECT_EQ(f.userData.GetMapBestTotalMoneyAtIndex(f.entryID, f.milestone().MapID, 0), 10);
    EXPECT_EQ(f.achievements.completed.size(), c.won ? 1u : 0u);
  }
}

// A walker buys on credit at the shop at 6.0 and walks on to the path's end, 0.99 further; its
// first instalment falls due on the very step on which it leaves the map.
TEST(GameLoopTest, AGoalReachedOnTheStepTheDayEndsIsJudgedAfterTheDayEnd) {
  const struct {
    const char* name;
    std::vector<int64_t> goals;
  } cases[] = {{"an earlier day: the next day is interrupted at once", {5, 8, 10}}, {"the last day: won", {10}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MapFixture f;
    // The price of 60 is bought on credit and only the first instalment of 10 is repaid before the
    // walker is gone, so the total ends exactly on the goal of 10.
    f.shopConfigs[0].ShopLevelConfigs[0].RevenuePerWalker = 60;
    PathData& p = f.scene.paths[0];
    // From the shop at 6.0 the walker has 0.99 left at 0.02 a step, which is 49.5 steps, so it
    // leaves on the fiftieth. Changing the path's end or the speed moves the departure away from
    // the instalment.
    p.positions = {{0, 0}, {6.99f, 0}};
    p.segmentLengths = {6.99f};
    p.unitVectors = {{1, 0}};
    // Only the link at 1.0 is kept, since the other one at 9.0 would lie beyond the new end of the
    // path.
    p.influencerLinks = {{0, 0, 1.0f}};
    // The short interval empties the emitter early, so that the walker's departure is what ends
    // the day.
    f.SetEmissions(Emission(1, 0.1f, 100));
    f.milestone().DailyGoals = c.goals;
    f.Build();
    f.OpenShop(2, ShopTypeEnum::Square);
    f.influencer().OpenInfluencer(InfluencerTypeEnum::Credit);
    f.StartDay();
    f.RunDay();
    EXPECT_EQ(f.game().CurrentTotalMoney(), 10);
    EXPECT_EQ(f.game().DailyAmountRecoveredLoan(), 10);
    // The end of the day takes precedence: the goal reached on that same step does not interrupt
    // it.
    EXPECT_EQ(f.CountUi("MoneyGoalIsReached"), 0);
    // With a single goal this was the last day, so the judgement at its end already finds 10 of
    // 10.
    if (c.goals.size() == 1) {
      EXPECT_EQ(f.ui().outcome, HeadlessOutcome::Won);
      continue;
    }
    EXPECT_EQ(f.CountUi("EndingDay"), 1);
    EXPECT_EQ(f.game().CurrentDayIndex(), 1);
    f.StartDay();
    f.Step();
    // The total carried over from the day before still meets the goal, so the first step of the
    // new day triggers the interruption, and the map stays at day.
    EXPECT_EQ(f.CountUi("MoneyGoalIsReached"), 1);
    EXPECT_EQ(f.game().DayStepCount(), 1);
    EXPECT_EQ(f.game().MapState(), MapStateEnum::AtDay);
  }
}

TEST(GameLoopTest, TheMoneyGoalInterruptsADayAndStoresTheRun) {
  const struct {
    const char* name;
    MapChainingEnum chainType;
    bool hasNextMilestone;
    MapChainingEnum offered;
  } cases[] = {
      {"chained to the next milestone", MapChainingEnum::Continue, true, MapChainingEnum::Continue},
      {"no next milestone to chain to", MapChainingEnum::Reset, false, MapChainingEnum::None},
      {"not chained", MapChainingEnum::None, true, MapChainingEnum::None},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MapFixture f;
    // Two walkers, 3 s apart, pay 10 each. The first reaches the goal of 10; the second is still
    // to come when the day is interrupted and brings the total to 20 after the player continues.
    f.SetEmissions(Emission(2, 3.0f, 100));
    f.milestone().DailyGoals = {5, 8, 10};
    f.milestone().ChainType = c.chainType;
    f.milestone().Achievement = AchievementEnum::Completed_MAP_001;
    if (c.hasNextMilestone) f.milestones.push_back(test::SmallMilestone(MilestoneEnum::M1));
    f.Build();
    f.OpenShop(0, ShopTypeEnum::Square);
    f.StartDay();
    f.RunDay();
    ASSERT_EQ(f.ui().outcome, HeadlessOutcome::MoneyGoalReached);
    EXPECT_EQ(f.game().MapState(), MapStateEnum::AtDay);
    EXPECT_EQ(f.game().CurrentTotalMoney(), 10);
    // A milestone that wants chaining but has no successor offers None, and then no next map is
    // passed to the interface either.
    EXPECT_EQ(f.ui().goalChainType, c.offered);
    EXPECT_EQ(f.ui().goalNextMapConfig, c.offered == MapChainingEnum::None ? nullptr : f.catalogueMilestone(1));
    EXPECT_FALSE(f.userData.GameSession_HasQuitWhilePlaying()) << "stored as the end of a run";
    EXPECT_EQ(f.userData.GetMapMaxTotalMoney(f.entryID, f.milestone().MapID), 10);
    EXPECT_EQ(f.achievements.completed, std::vector<AchievementEnum>{AchievementEnum::Completed_MAP_001});

    const int stepsBefore = f.game().DayStepCount();
    f.Step(5);
    EXPECT_EQ(f.game().DayStepCount(), stepsBefore) << "no step runs while the choice is shown";

    // The choice is made before the pause is lifted, and both must precede RunDay, which returns
    // at once while the interface is paused.
    f.game().AttemptInputContinueThisMilestone();
    f.ui().Resume();
    f.RunDay();
    EXPECT_EQ(f.game().MapState(), MapStateEnum::AtNight);
    // The total stays above the goal for the rest of the day, yet the interruption does not come a
    // second time.
    EXPECT_EQ(f.CountUi("MoneyGoalIsReached"), 1);
    EXPECT_EQ(f.game().CurrentTotalMoney(), 20);
  }
}

TEST(GameLoopTest, AGoalReachedBeforeOnAContinuableMilestoneNoLongerInterrupts) {
  const struct {
    bool continuable;
    bool reachedBefore;
    bool willStop;
  } cases[] = {{true, false, true}, {true, true, false}, {false, true, true}};
  // Only a continuable milestone whose goal was already reached lets the day run on. One that is
  // not continuable stops again, whatever was reached before.
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "continuable " << c.continuable << ", reached before " << c.reachedBefore);
    MapFixture f;
    f.milestone().DailyGoals = {10, 10, 10};
    f.milestone().Continuable = c.continuable;
    if (c.reachedBefore) {
      f.userData.StartPlayingANewMap(f.milestone().MapID);
      f.userData.UpdateSavedGame(f.entryID, f.milestone().MapID, Snapshot(1, 10, 10), true);
    }
    f.Build();
    EXPECT_EQ(f.game().WillStopWhenMoneyGoalIsReached(), c.willStop);
    // The cases that will stop are settled by the flag alone; only the remaining one is played
    // through.
    if (c.willStop) continue;
    f.OpenShop(0, ShopTypeEnum::Square);
    for (int day = 0; day < 3; ++day) {
      f.StartDay();
      f.RunDay();
    }
    EXPECT_EQ(f.CountUi("MoneyGoalIsReached"), 0);
    // Three days are played, but the last reports an outcome instead of a summary. Each day earns
    // 10, so the goal is met on day one and the total still grows to 30.
    EXPECT_EQ(f.CountUi("EndingDay"), 2);
    EXPECT_EQ(f.ui().outcome, HeadlessOutcome::Won);
    EXPECT_EQ(f.game().CurrentTotalMoney(), 30);
  }
}

TEST(GameLoopTest, AMilestoneWithoutAMoneyGoalIsAlwaysWonAtItsEnd) {
  const struct {
    const char* name;
    bool lastGoalIsObjective;
    std::vector<int64_t> goals;
  } cases[] = {{"the last goal is no objective", false, {1, 1}}, {"a last goal of 0", true, {5, 0}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MapFixture f;
    f.milestone()._lastDailyGoalIsObjective = c.lastGoalIsObjective;
    f.milestone().DailyGoals = c.goals;
    f.SetEmissions(Emission(1, 1.0f, 0, 50.0f));  // nobody buys: nothing is earned
    f.Build();
    // -1 stands for no money goal. A last goal of 0 is treated the same way as a last goal that is
    // no objective.
    EXPECT_EQ(f.game().TotalMoneyGoal(), -1);
    EXPECT_FALSE(f.game().WillStopWhenMoneyGoalIsReached());
    // The amount must not be 0, because an earning of 0 updates nothing. Without a goal to divide
    // by, the progress is shown as full.
    f.game().EarnOrLoseMoney(1, 0);
    EXPECT_EQ(f.ui().shownGoalPercent, 1.0f);
    f.OpenShop(0, ShopTypeEnum::Square);
    // Two goals make two days. Nothing is earned on them, so the win cannot come from the total.
    for (int day = 0; day < 2; ++day) {
      f.StartDay();
      f.RunDay();
    }
    EXPECT_EQ(f.CountUi("MoneyGoalIsReached"), 0);
    EXPECT_EQ(f.ui().outcome, HeadlessOutcome::Won);
  }
}

// ---- Resuming a session ----

TEST(GameLoopTest, TheSessionDecidesWhereTheMapResumes) {
  enum class Session { QuitWhilePlaying, NotQuitWhilePlaying, AnotherMap };
  const struct {
    const char* name;
    Session session;
    int32_t dayIndex;
    int64_t money;
    bool shopOpen;
    bool sameHistory;
    size_t days;
  } cases[] = {
      {"quit while playing: the last snapshot", Session::QuitWhilePlaying, 1, 77, true, true, 1},
      {"not quit while playing: afresh, same history", Session::NotQuitWhilePlaying, 0, 100, false, true, 1},
      {"another map: afresh with a new history", Session::AnotherMap, 0, 100, false, false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MapFixture f;
    const MapID id = f.milestone().MapID;
    // In the last case the stored session belongs to a different map, while the map that gets
    // built stays the same.
    const MapID played = c.session == Session::AnotherMap ? MapID("OTHER", MilestoneEnum::M0) : id;
    f.userData.StartPlayingANewMap(played);
    // Stored with false, the snapshot counts as quitting in the middle of a run, which is the
    // state a resume starts from.
    f.userData.UpdateSavedGame(
        f.entryID, played, Snapshot(1, 77, 150, {{2, ShopTypeEnum::Square, 1}}, {{7, InfluencerTypeEnum::Sales}}, 4),
        false);
    if (c.session == Session::NotQuitWhilePlaying) {
      // This second save marks the run as over. It adds no day to the history, which is why one
      // day is still expected afterwards.
      f.userData.UpdateSavedGame(f.entryID, played, Snapshot(2, 90, 160), true);
    }
    // The history is compared by address further down, which tells a continued history from a new
    // one with equal content.
    const MapModel* before = f.userData.GameSession_LastPlayedMap();
    f.Build();
    EXPECT_EQ(f.game().CurrentDayIndex(), c.dayIndex);
    EXPECT_EQ(f.game().CurrentMoney(), c.money);
    // Total and debt come from the snapshot when resuming and start from 0 otherwise, unlike the
    // money, which starts at the milestone's 100.
    EXPECT_EQ(f.game().CurrentTotalMoney(), c.shopOpen ? 150 : 0);
    EXPECT_EQ(f.game().CurrentTotalDebt(), c.shopOpen ? 4 : 0);
    // Day indexes start at 0, but the number shown to the player starts at 1.
    EXPECT_EQ(f.ui().shownDayNumber, c.dayIndex + 1);
    EXPECT_EQ(f.shop(1).IsOpen(), c.shopOpen);
    EXPECT_EQ(f.influencer().IsOpen(), c.shopOpen);
    const MapModel* after = f.userData.GameSession_LastPlayedMap();
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(after->MapID(), id);
    EXPECT_EQ(after == before, c.sameHistory);
    EXPECT_EQ(after->Days().size(), c.days);
    EXPECT_EQ(f.sound.music, "music_test");
  }
}

TEST(GameLoopTest, ASavedShopOfATypeItsLocationDoesNotOfferResumesAsAnEmptyLocation) {
  MapFixture f;
  const MapID id = f.milestone().MapID;
  f.userData.StartPlayingANewMap(id);
  f.userData.UpdateSavedGame(
      f.entryID, id,
      Snapshot(1, 77, 150,
               {{1, ShopTypeEnum::Square, 1}, {2, ShopTypeEnum::Diamond, 2}, {3, static_cast<ShopTypeEnum>(42), 0}}),
      false);
  // Taken after the preparing saves, so that a later difference can only come from building the
  // map.
  const int saves = f.userData.saveCount;
  std::vector<std::string> errors;
  // The listener has to be in place before Build, because the saved shops are reopened during
  // set-up. It refers to the local vector and is therefore removed right afterwards.
  const int token = LogSink::AddListener([&errors](LogLevel level, std::string_view line) {
    if (level == LogLevel::Error) errors.emplace_back(line);
  });
  f.Build();
  LogSink::RemoveListener(token);

  // The valid shop comes back at its stored level even though the other two in the same snapshot
  // are refused.
  EXPECT_TRUE(f.shop(0).IsOpen());
  EXPECT_EQ(f.shop(0).ShopLevel(), 1);
  // Positions and location ids differ by one: index 1 is location 2. Diamond is a known type
  // missing from the small template and is reported by name; 42 is no member of the enum and
  // appears as a number.
  const struct {
    size_t shop;
    const char* error;
  } empty[] = {
      {1, "OpenShop ERROR : shop location 2 does not offer the shop type Diamond; it stays empty"},
      {2, "OpenShop ERROR : shop location 3 does not offer the shop type 42; it stays empty"},
  };
  for (const auto& e : empty) {
    SCOPED_TRACE(e.shop);
    // Exactly like a location nothing was ever bought on.
    const ShopController& shop = f.shop(e.shop);
    EXPECT_FALSE(shop.IsOpen());
    EXPECT_EQ(shop.ShopLevel(), -1);
    EXPECT_TRUE(shop.Windows().empty());
    EXPECT_TRUE(shop._addShopVisual.visible) << "the plus marker shows";
    EXPECT_FALSE(shop._addShopVisual.tonedDown);
    EXPECT_EQ(shop.constructionSmokeCount, 0);
    EXPECT_NE(std::find(errors.begin(), errors.end(), e.error), errors.end());
  }
  // Exactly two, so the valid shop raised no error and neither refusal was reported twice.
  EXPECT_EQ(errors.size(), 2u);
  // The stored day is left as it was.
  EXPECT_EQ(f.userData.saveCount, saves);
  ASSERT_EQ(f.userData.GameSession_LastPlayedMap()->Days().size(), 1u);
  // All three shops remain in the stored day, including the two that could not be opened.
  EXPECT_EQ(f.userData.GameSession_LastPlayedMap()->Days()[0]->Shops().size(), 3u);
}

// ---- The day summary ----

TEST(GameLoopTest, TheDaySummaryGetsTheTakingsAndTheLoanBalance) {
  MapFixture f;
  f.SetEmissions(Emission(2, 3.0f, 100));  // far enough apart that neither finds a shop full
  f.Build();
  ASSERT_EQ(f.ui().setups.size(), 1u);
  EXPECT_EQ(f.ui().setups[0].totalMoneyGoal, 300);
  EXPECT_EQ(f.ui().setups[0].totalDays, 3);
  EXPECT_EQ(f.ui().setups[0].mapTitle, "Test Fields");
  f.OpenShop(0, ShopTypeEnum::Square);
  f.OpenShop(1, ShopTypeEnum::Dot);
  f.influencer().OpenInfluencer(InfluencerTypeEnum::Credit);  // the area covers both shops
  f.StartDay();
  f.RunDay();
  ASSERT_EQ(f.ui().endingDays.size(), 1u);
  const auto& summary = f.ui().endingDays[0];
  const int64_t charged = f.shop(0).DailyData_AmountCharged() + f.shop(1).DailyData_AmountCharged();
  const int64_t delayed = f.shop(0).DailyData_AmountDelayedByLoan() + f.shop(1).DailyData_AmountDelayedByLoan();
  const int64_t repaid = f.game().DailyAmountRecoveredLoan();
  // Each of the two walkers takes 10 of credit at the Square and 5 at the Dot, so 2 x 15 is
  // delayed.
  EXPECT_EQ(delayed, 30);
  EXPECT_GT(repaid, 0);
  EXPECT_EQ(summary.dayIndex, 0);
  EXPECT_EQ(summary.totalMoney, f.game().CurrentTotalMoney());
  // Takings are what the shops charged plus the instalments that came in during the day. The loan
  // balance sets those instalments against the credit granted, so it is negative while more is
  // lent than repaid.
  EXPECT_EQ(summary.takings, charged + repaid);
  EXPECT_EQ(summary.loanBalance, repaid - delayed);
  EXPECT_EQ(f.game().CurrentTotalMoney(), repaid) << "purchases on credit bring in only what is repaid";
}

TEST(GameLoopTest, TheDaySummaryGetsTheBestTotalStoredBeforeThisDay) {
  MapFixture f;
  f.Build();
  f.OpenShop(0, ShopTypeEnum::Square);
  f.StartDay();
  f.RunDay();
  // The first run already earned 10 on this day. Still seeing 0 shows that the best total is read
  // before the day's own result is stored.
  EXPECT_EQ(f.ui().lastPreviousBest, 0);
  // Day 0 is played a second time with the same user data, so the 10 of the first run is now the
  // best to compare with.
  f.Restart(0);
  f.OpenShop(0, ShopTypeEnum::Square);
  f.StartDay();
  f.RunDay();
  EXPECT_EQ(f.ui().lastPreviousBest, 10);
}

// ---- Unplayable milestones and pauses ----

TEST(GameLoopTest, AMilestoneMissingFromTheCatalogueCannotBePlayed) {
  MapFixture f;
  // The fixture's catalogue holds only M0, so this selection finds no milestone.
  f.selected = MapID("TEST", MilestoneEnum::M3);
  std::vector<std::string> log;
  // The fixture's constructor switches development logging off, so it has to be turned on after
  // that for the message to be caught.
  DebugHelper::SetDevelopmentBuild(true);
  const int token = LogSink::AddListener([&log](LogLevel, std::string_view line) { log.emplace_back(line); });
  // Passing false skips the assertion that the map gets ready; Build then just runs its 20 frames.
  f.Build(false);
  LogSink::RemoveListener(token);
  // The flag is static and would otherwise carry over into the tests that follow.
  DebugHelper::SetDevelopmentBuild(false);
  EXPECT_EQ(f.game().MapConfig, nullptr);
  EXPECT_NE(std::find(log.begin(), log.end(), "MapConfig IS NULL"), log.end());
  EXPECT_FALSE(f.ui().setUp);
  EXPECT_FALSE(f.ui().listening) << "the player never gets to act";
  // The scene itself is still built with its three shops; only playing it is ruled out.
  EXPECT_EQ(f.game().Shops().size(), 3u);
}

TEST(GameLoopTest, APausedGameRunsNoStep) {
  MapFixture f;
  f.Build();
  f.OpenShop(0, ShopTypeEnum::Square);
  f.StartDay();
  f.Step(3);
  f.ui().paused = true;
  // These are full frames with real time passing, so it is the pause and not a missing frame that
  // holds the day back.
  f.Step(10);
  EXPECT_EQ(f.game().DayStepCount(), 3);
  EXPECT_EQ(f.TimeStamp(), 60);
  f.ui().paused = false;
  f.Step();
  // The clock goes on from 60 to 80: the ten paused frames are not caught up.
  EXPECT_EQ(f.TimeStamp(), 80);
}

}  // namespace
}  // namespace qm
