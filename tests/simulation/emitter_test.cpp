// Tests of the walker emitters: releases per fixed step, emptying, and each day's own emission.

#include <gtest/gtest.h>

#include <vector>

#include "simulation/fixture.h"

namespace qm {
namespace {

using test::Emission;
using test::MapFixture;

// Due times are counted from the delay in whole intervals, and each takes effect on the first 20
// ms step that reaches it. With delay 0.05 and interval 0.03 the walkers are due at 50 and 80 ms
// and leave on the steps at 60 and 80. The emitter is due to be empty at 110 and is so at 120.
TEST(WalkerEmitterTest, ReleasesOneWalkerPerDueStepAndEmptiesOneIntervalAfterTheLast) {
  const struct {
    const char* name;
    float delay;
    float interval;
    int32_t nbWalkers;
    std::vector<int32_t> releasedAt;  // time stamps of the steps that release a walker
    int32_t emptyAt;
  } cases[] = {
      {"every half second", 0.0f, 0.5f, 3, {20, 500, 1000}, 1500},
      {"after a delay", 1.0f, 1.0f, 2, {1000, 2000}, 3000},
      {"due times follow the schedule, not the step that released", 0.05f, 0.03f, 2, {60, 80}, 120},
      {"an interval shorter than the step: one per step", 0.0f, 0.01f, 3, {20, 40, 60}, 80},
      {"no walker: empty at the delay", 0.3f, 1.0f, 0, {}, 300},
      {"no walker and no delay: empty on the first step", 0.0f, 1.0f, 0, {}, 20},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MapFixture f;
    f.SetEmissions(Emission(c.nbWalkers, c.interval, 0, 50.0f, c.delay));  // broke and fast: they just leave
    f.Build();
    f.OpenShop(0, ShopTypeEnum::Square);
    f.StartDay();
    WalkerEmitterController& e = f.emitter();
    EXPECT_EQ(e.State(), WalkerEmitterStateEnum::WaitingForEmission);
    std::vector<int32_t> releasedAt;
    int32_t emptyAt = -1;
    // The step limit only keeps an emitter that never empties from hanging the test; emptyAt then
    // stays -1 and the comparison below fails.
    for (int step = 0; step < 1000 && emptyAt < 0; ++step) {
      const int32_t before = e.EmittedCount();
      f.Step();
      if (e.EmittedCount() > before) releasedAt.push_back(f.TimeStamp());
      // Even when several walkers are due within one step, at most one may be released, so an
      // interval of 0.01 gives 20, 40, 60.
      EXPECT_LE(e.EmittedCount(), before + 1);
      if (e.IsEmpty()) emptyAt = f.TimeStamp();
    }
    EXPECT_EQ(releasedAt, c.releasedAt);
    EXPECT_EQ(emptyAt, c.emptyAt);
    EXPECT_EQ(e.EmittedCount(), c.nbWalkers);
    EXPECT_EQ(e.NbWalkersToEmit(), c.nbWalkers);
  }
}

TEST(WalkerEmitterTest, EachDayUsesItsOwnRecord) {
  MapFixture f;
  // One record for each of the milestone's three days. The middle one differs in every checked
  // value, so reading a neighbour's record would show.
  f.scene.emitters[0].dailyEmissions = {Emission(1, 1.0f, 0, 50.0f), Emission(2, 0.5f, 70, 1.5f, 0.0f, 25),
                                        Emission(1, 1.0f, 0, 50.0f)};
  f.Build();
  f.OpenShop(0, ShopTypeEnum::Square);
  f.StartDay();
  f.RunDay();
  EXPECT_EQ(f.emitter()._percent, 0.0f) << "the ring is emptied at the day's end";
  EXPECT_EQ(f.emitter()._filledColor, f.settings.GetEmitterTypeColor(EmitterTypeEnum::A));

  f.StartDay();
  // With no delay, the first step of the second day already releases a walker. It still stands at
  // the departure point, and one walker out of two makes the ring 0.5.
  f.Step();
  WalkerController& w = *f.pool().Walkers()[0];
  ASSERT_TRUE(w.IsInUse());
  EXPECT_EQ(w.State(), WalkerStateEnum::Walking);
  EXPECT_EQ(w.CurrentMoney(), 70);
  EXPECT_EQ(w.DebtCapacity(), 25);
  EXPECT_EQ(w.Speed(), 1.5f);
  EXPECT_EQ(w.Coord(), f.path().GetDepartureCoord());
  EXPECT_EQ(f.emitter().NbWalkersToEmit(), 2);
  EXPECT_EQ(f.emitter()._percent, 0.5f);
}

}  // namespace
}  // namespace qm
