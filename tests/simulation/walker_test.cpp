// Tests of walkers driven step by step on the default map: charges and debt, sales and credit,
// loans and their instalments, entering shops, full shops and broke walkers.
//
// Contents:
//   Money and loans
//   Shops
//   Influencers and drawing
//   Paths
//   WalkerPool

#include <gtest/gtest.h>

#include <vector>

#include "simulation/fixture.h"

namespace qm {
namespace {

using test::MapFixture;

// The default map: shops 0, 1, 2 at distances 2, 4, 6 of the first segment, influencer area
// from 1 to 9. Walkers are driven by calling MoveAlong with chosen time stamps, at night.
class WalkerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Added before Build() so that influencer(1) exists. As no path link leads into it, tests put
    // walkers in this area by calling EnterInfluenceArea.
    f.scene.influencerLocations.push_back({8, {5.0f, -3.0f}, 1.0f});  // a second area, without links
    f.Build();
  }
  // Opening gives the area its effect; a walker feels it only after entering, either by crossing a
  // link or through EnterInfluenceArea.
  InfluencerController& Open(size_t i, InfluencerTypeEnum type) {
    f.influencer(i).OpenInfluencer(type);
    return f.influencer(i);
  }
  static EmotionEnum Emotion(const WalkerController& w) { return w._emotionController->emotion; }

  MapFixture f;
};

// ---- Money and loans ----

TEST_F(WalkerTest, ChargeTakesMoneyThenDebtUpToTheCapacity) {
  // Money is used up first, then debt up to the capacity, and what is still missing is not
  // collected: 30 in money and a capacity of 50 pay 80 of a price of 100. In the two-price case,
  // 70 takes 30 in money and 40 in debt, which leaves 10 of debt for the price of 20.
  const struct {
    const char* name;
    int32_t money;
    int32_t debtCapacity;
    std::vector<int32_t> prices;  // charged in order; the last one is checked
    int32_t paid;
    int32_t debtPart;
    int32_t moneyAfter;
    int32_t debtAfter;
    bool ignoresEntryPoints;
  } cases[] = {
      {"covered by its money", 30, 0, {20}, 20, 0, 10, 0, false},
      {"all its money", 30, 0, {30}, 30, 0, 0, 0, true},
      {"short and no debt allowed", 30, 0, {100}, 30, 0, 0, 0, true},
      {"shortfall beyond the capacity", 30, 50, {100}, 80, 50, 0, 50, true},
      {"shortfall exactly the capacity", 30, 70, {100}, 100, 70, 0, 70, true},
      {"shortfall within the capacity", 30, 100, {100}, 100, 70, 0, 70, false},
      {"no debt limit", 30, -1, {100}, 100, 70, 0, 70, false},
      {"debt already taken counts", 30, 50, {70, 20}, 10, 10, 0, 50, true},
      {"broke at the debt limit", 0, 0, {10}, 0, 0, 0, 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WalkerController& w = f.Spawn(c.money, c.debtCapacity);
    // The three results start at -1, so a call that left one unwritten would fail even where 0 is
    // expected.
    int32_t paid = -1;
    int32_t debtPart = -1;
    int32_t delayed = -1;
    for (int32_t price : c.prices) paid = w.Charge(1000, price, debtPart, delayed, false);
    EXPECT_EQ(paid, c.paid);
    EXPECT_EQ(debtPart, c.debtPart);
    EXPECT_EQ(delayed, 0);
    EXPECT_EQ(w.CurrentMoney(), c.moneyAfter);
    EXPECT_EQ(w.CurrentDebt(), c.debtAfter);
    // Entry points are ignored once the money is gone and no debt is left to take. With a capacity
    // of 100 and a debt of 70 the walker may still shop.
    EXPECT_EQ(w.ShallIgnoreEntryPoint(), c.ignoresEntryPoints);
    // Gives the walker back to the pool, so that the next case starts from its own Spawn.
    w.StopWalkingAndReset();
  }
}

TEST_F(WalkerTest, SalesLowersPricesAndCreditTurnsThemIntoLoans) {
  // Both areas stay open for the whole table; which of them a walker enters decides what applies
  // to it.
  Open(0, InfluencerTypeEnum::Sales);
  Open(1, InfluencerTypeEnum::Credit);
  // Sales takes 5% off and rounds up, so 15 becomes 14.25 and then 15 again. Credit collects
  // nothing now and lends twice the price, with an instalment of a twelfth rounded down: 100 is 95
  // after Sales, a loan of 190 and an instalment of 15 (15.83). A loan of 10 gives an instalment
  // of 0.
  const struct {
    const char* name;
    bool sales;
    bool credit;
    int32_t price;
    int32_t paid;
    int32_t delayed;
    int32_t loan;
    int32_t instalment;
  } cases[] = {
      {"sales rounds 14.25 up", true, false, 15, 15, 0, 0, 0},
      {"sales on 100", true, false, 100, 95, 0, 0, 0},
      {"sales rounds 9.5 up", true, false, 10, 10, 0, 0, 0},
      {"sales on 1", true, false, 1, 1, 0, 0, 0},
      {"credit", false, true, 60, 0, 60, 120, 10},
      {"credit after sales", true, true, 100, 0, 95, 190, 15},
      {"a small credit has no instalment", false, true, 5, 0, 5, 10, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WalkerController& w = f.Spawn(1000);
    if (c.sales) w.EnterInfluenceArea(&f.influencer(0));
    if (c.credit) w.EnterInfluenceArea(&f.influencer(1));
    int32_t debtPart = -1;
    int32_t delayed = -1;
    EXPECT_EQ(w.Charge(1000, c.price, debtPart, delayed, false), c.paid);
    EXPECT_EQ(delayed, c.delayed);
    EXPECT_EQ(debtPart, 0);
    EXPECT_EQ(w.CurrentMoney(), 1000 - c.paid);
    EXPECT_EQ(w.RemainingLoanAmount(), c.loan);
    EXPECT_EQ(w.LoanPaymentAmount(), c.instalment);
    // The first instalment falls due one second after the purchase, even if it is 0. Without a
    // loan the stamp is -1.
    EXPECT_EQ(w.NextLoanDueIntTimeStamp(), c.credit ? 2000 : -1);
    // Leaves the areas entered by hand, so their influence doesn't carry over into the next case.
    if (c.sales) w.LeaveInfluenceArea(&f.influencer(0));
    if (c.credit) w.LeaveInfluenceArea(&f.influencer(1));
    w.StopWalkingAndReset();
  }
}

TEST_F(WalkerTest, LoansAreRepaidOneInstalmentPerSecondWithoutSalesOrCredit) {
  Open(0, InfluencerTypeEnum::Sales);
  Open(1, InfluencerTypeEnum::Credit);
  WalkerController& w = f.Spawn(100);
  w.EnterInfluenceArea(&f.influencer(0));
  w.EnterInfluenceArea(&f.influencer(1));
  int32_t debtPart = 0;
  int32_t delayed = 0;
  w.Charge(1000, 60, debtPart, delayed, false);  // 57 after Sales, a loan of 114
  ASSERT_EQ(w.RemainingLoanAmount(), 114);
  // 114 / 12 is 9.5, rounded down.
  EXPECT_EQ(w.LoanPaymentAmount(), 9);

  EXPECT_FALSE(w.ShouldPayLoan(1990));
  // Asking too early is harmless: it pays nothing and leaves the due time at 2000.
  EXPECT_EQ(w.PayDueLoan(1990, debtPart), 0);
  EXPECT_TRUE(w.ShouldPayLoan(2000));
  EXPECT_EQ(w.PayDueLoan(2000, debtPart), 9);  // neither lowered by Sales nor lent again
  EXPECT_EQ(w.CurrentMoney(), 91);
  EXPECT_EQ(w.RemainingLoanAmount(), 105);
  EXPECT_EQ(w.NextLoanDueIntTimeStamp(), 3000);

  // A second purchase on credit recomputes the instalment from the whole loan and restarts the wait.
  w.Charge(2500, 20, debtPart, delayed, false);  // 19 after Sales
  // The remaining 105 plus twice 19. The new instalment is 143 / 12, rounded down to 11, and the
  // next one is due a second after this purchase, at 3500.
  EXPECT_EQ(w.RemainingLoanAmount(), 143);
  EXPECT_EQ(w.LoanPaymentAmount(), 11);
  EXPECT_EQ(w.NextLoanDueIntTimeStamp(), 3500);
  // 3000 was the due time before the second purchase, and it no longer counts.
  EXPECT_EQ(w.PayDueLoan(3000, debtPart), 0);
  EXPECT_EQ(w.PayDueLoan(3500, debtPart), 11);
  EXPECT_EQ(w.CurrentMoney(), 80);
}

TEST_F(WalkerTest, ADueInstalmentIsATwelfthOfTheLoanOrWhatTheWalkerCanPay) {
  // A purchase of 60 makes a loan of 120 and an instalment of 10. A walker with 4 pays 4 and keeps
  // the other 116 as loan, while one who can pay nothing has the loan cancelled, and its due time
  // goes back to -1.
  const struct {
    const char* name;
    int32_t money;
    int32_t debtCapacity;
    int32_t purchase;  // SetupLoan at 1000 with this amount, paid at 2000
    int32_t paid;
    int32_t debtPart;
    int32_t remaining;
    int32_t nextDue;
  } cases[] = {
      {"one twelfth of the loan", 100, 0, 60, 10, 0, 110, 3000},
      {"into debt to repay", 5, -1, 60, 10, 5, 110, 3000},
      {"all it has", 4, 0, 60, 4, 0, 116, 3000},
      {"an instalment of 0 drops the loan", 100, 0, 5, 0, 0, 0, -1},
      {"a walker who cannot pay loses the loan", 0, 0, 50, 0, 0, 0, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WalkerController& w = f.Spawn(c.money, c.debtCapacity);
    // Sets up the loan directly, without Charge, so the walker's money is untouched until the
    // instalment.
    w.SetupLoan(1000, c.purchase);
    int32_t debtPart = -1;
    EXPECT_EQ(w.PayDueLoan(2000, debtPart), c.paid);
    EXPECT_EQ(debtPart, c.debtPart);
    EXPECT_EQ(w.RemainingLoanAmount(), c.remaining);
    EXPECT_EQ(w.NextLoanDueIntTimeStamp(), c.nextDue);
    // The part paid by debt never came out of the money, so it is added back: 5 - 10 + 5 leaves 0.
    EXPECT_EQ(w.CurrentMoney(), c.money - c.paid + c.debtPart);
    w.StopWalkingAndReset();
  }
}

TEST_F(WalkerTest, NoInstalmentIsPaidInsideAShopButTheOverdueOneRightAfter) {
  f.OpenShop(0, ShopTypeEnum::Square);
  WalkerController& w = f.Spawn(100);
  w.SetTravelForTest(0, 1.5f);
  w.MoveAlong(1000);  // records the time only
  w.SetupLoan(1000, 60);
  // The 0.6 would lead to 2.1, but the walker stops at the entry point. The Square keeps it for
  // one second from this step, past the instalment due at 2000.
  w.MoveAlong(1600);  // 0.6 further: reaches the shop at 2.0
  ASSERT_EQ(w.State(), WalkerStateEnum::Shopping);
  EXPECT_EQ(w.ShopUntilIntTimeStamp(), 2600);
  int32_t debtPart = 0;
  EXPECT_EQ(w.PayDueLoan(2000, debtPart), 0);
  EXPECT_EQ(w.PayDueLoan(2580, debtPart), 0);
  int32_t indebted = 0;
  // This 10 is the price of the Square; the instalment, also 10, is still open.
  EXPECT_EQ(f.shop(0).DismissAndChargeWalkers(2600, indebted), 10);
  ASSERT_EQ(w.State(), WalkerStateEnum::Walking);
  EXPECT_EQ(w.PayDueLoan(2620, debtPart), 10);
  // The next due time counts from the actual payment at 2620, not from the missed one at 2000, so
  // the missed time isn't made up by a second payment.
  EXPECT_EQ(w.NextLoanDueIntTimeStamp(), 3620);
}

// ---- Shops ----

TEST_F(WalkerTest, EntersEachShopTypeAndLevelOnce) {
  f.OpenShop(0, ShopTypeEnum::Square);
  f.OpenShop(1, ShopTypeEnum::Square);
  f.OpenShop(2, ShopTypeEnum::Square, 1);
  WalkerController& w = f.Spawn(100);
  w.MoveAlong(20);
  EXPECT_EQ(w.TraveledDistanceOnCurrentSegment(), 0.0f) << "the first call only records the time";
  // 2.5 s at speed 1 would lead to 2.5. Entering stops the walker at 2.0 and drops the rest of the
  // step, and the stay counts from the end of the step, 2520, not from the moment it reached the
  // shop.
  w.MoveAlong(2520);
  ASSERT_EQ(w.State(), WalkerStateEnum::Shopping);
  EXPECT_EQ(w.Coord(), (Vec2{2, 0}));
  EXPECT_EQ(w.ShopUntilIntTimeStamp(), 3520);
  w.MoveAlong(3000);
  EXPECT_EQ(w.TraveledDistanceOnCurrentSegment(), 2.0f) << "a walker inside a shop does not move";
  int32_t indebted = 0;
  EXPECT_EQ(f.shop(0).DismissAndChargeWalkers(3500, indebted), 0);
  EXPECT_EQ(f.shop(0).DismissAndChargeWalkers(3520, indebted), 10);

  // The same type and level elsewhere: Visited, not counted, and the walk goes on.
  w.MoveAlong(3540);
  // The first move after a shop only records the time, as after spawning. So this one covers 3.0,
  // from 2.0 to 5.0, and passes shop 1 at 4.0.
  w.MoveAlong(6540);
  EXPECT_EQ(w.State(), WalkerStateEnum::Walking);
  EXPECT_EQ(w.TraveledDistanceOnCurrentSegment(), 5.0f);
  EXPECT_EQ(Emotion(w), EmotionEnum::Visited);
  EXPECT_EQ(f.shop(1).DailyData_NbRefusedWalker(), 0);
  EXPECT_EQ(f.shop(1).DailyData_NbAcceptedWalker(), 0);

  // A higher level of the same type is new to it.
  w.MoveAlong(7540);
  // The step ends exactly on shop 2's entry point at 6.0, and reaching it is enough to enter.
  EXPECT_EQ(w.State(), WalkerStateEnum::Shopping);
  ASSERT_EQ(w.VisitedShops().size(), 2u);
  EXPECT_EQ(w.VisitedShops()[1].ShopType, ShopTypeEnum::Square);
  EXPECT_EQ(w.VisitedShops()[1].ShopLevel, 1);
}

TEST_F(WalkerTest, AFullShopRefusesAndTheWalkerGoesOnInTheSameStep) {
  f.OpenShop(0, ShopTypeEnum::Square);
  WalkerController& first = f.Spawn(100);
  first.MoveAlong(20);
  first.MoveAlong(2520);
  ASSERT_EQ(first.State(), WalkerStateEnum::Shopping);
  WalkerController& second = f.Spawn(100);
  second.MoveAlong(20);
  // The first walker holds the only window until 3520. The second keeps its whole step of 2.5,
  // where an accepted walker would have stopped at 2.0.
  second.MoveAlong(2520);
  EXPECT_EQ(second.State(), WalkerStateEnum::Walking);
  EXPECT_EQ(second.TraveledDistanceOnCurrentSegment(), 2.5f);
  EXPECT_EQ(second.Coord(), (Vec2{2.5f, 0}));
  EXPECT_EQ(Emotion(second), EmotionEnum::Crowded);
  EXPECT_EQ(f.shop(0).DailyData_NbRefusedWalker(), 1);
  EXPECT_EQ(f.shop(0).WalkersInside(), 1);
}

TEST_F(WalkerTest, ABrokeWalkerAtItsDebtLimitPassesEveryEntryPoint) {
  // The walkers have no money, so the debt capacity alone decides: 0 leaves nothing to pay with,
  // -1 sets no limit and 10 leaves some room.
  const struct {
    int32_t debtCapacity;
    bool enters;
  } cases[] = {{0, false}, {-1, true}, {10, true}};
  f.OpenShop(0, ShopTypeEnum::Square);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.debtCapacity);
    WalkerController& w = f.Spawn(0, c.debtCapacity);
    w.MoveAlong(20);
    w.MoveAlong(2520);
    EXPECT_EQ(w.State(), c.enters ? WalkerStateEnum::Shopping : WalkerStateEnum::Walking);
    EXPECT_EQ(Emotion(w), EmotionEnum::None);
    // A walker that ignores the entry point is not a refusal, so neither the count nor its emotion
    // changes.
    EXPECT_EQ(f.shop(0).DailyData_NbRefusedWalker(), 0);
    // Empties the single window without charging. Otherwise the walker of the -1 case would still
    // fill the shop when the last case arrives.
    f.shop(0).FreeAllWalkersFromCharge();
    w.StopWalkingAndReset();
  }
}

// ---- Influencers and drawing ----

TEST_F(WalkerTest, SalesSpeedIsRoundedToMultiplesOf0Dot02BothWays) {
  Open(0, InfluencerTypeEnum::Sales);
  WalkerController& w = f.Spawn(100, 0, 0.7f);
  w.MoveAlong(20);
  w.MoveAlong(2020);  // 1.4 further: across the area's first link at 1.0
  // Sales multiplies the speed by 1.5: 0.7 becomes 1.05, which is 52.5 steps of 0.02 and goes to
  // the even 52, or 1.04.
  EXPECT_EQ(w.Speed(), 1.04f);
  EXPECT_EQ(w._animatorSpeed, 1.04f);
  EXPECT_EQ(f.influencer(0).Walkers().size(), 1u);
  EXPECT_TRUE(w.HasActiveInfluence(InfluencerTypeEnum::Sales));

  w.SetTravelForTest(0, 8.5f);
  w.MoveAlong(3020);  // 1.04 further: across the link at 9.0
  // Leaving divides the rounded speed: 1.04 / 1.5 is about 0.693, and the nearest step is 0.7
  // again.
  EXPECT_EQ(w.Speed(), 0.7f);
  EXPECT_TRUE(f.influencer(0).Walkers().empty());
  EXPECT_TRUE(w.Influencers().empty());
}

TEST_F(WalkerTest, TwoOpenSalesAreasEachChangeTheSpeedButLowerThePriceOnce) {
  InfluencerController& a = Open(0, InfluencerTypeEnum::Sales);
  InfluencerController& b = Open(1, InfluencerTypeEnum::Sales);
  WalkerController& w = f.Spawn(100, 0, 1.0f);
  w.EnterInfluenceArea(&a);
  EXPECT_EQ(w.Speed(), 1.5f);
  w.EnterInfluenceArea(&b);
  EXPECT_EQ(w.Speed(), 2.24f);  // 2.25 is 112.5 steps of 0.02: down to the even 112
  int32_t debtPart = 0;
  int32_t delayed = 0;
  // Two discounts in a row would give 91 (90.25 rounded up); the price is lowered once, to 95.
  EXPECT_EQ(w.Charge(1000, 100, debtPart, delayed, false), 95);
  w.LeaveInfluenceArea(&a);
  // 2.24 / 1.5 is about 1.493, which rounds back to 1.5, so the loss from rounding 2.25 down
  // doesn't stay.
  EXPECT_EQ(w.Speed(), 1.5f);
  w.LeaveInfluenceArea(&b);
  EXPECT_EQ(w.Speed(), 1.0f);
}

TEST_F(WalkerTest, DrawOrderFollowsMoneyAndHeight) {
  // Raises the pool's container, so world height differs from the walker's own coordinate. It is
  // set before Spawn because the order is already checked right after it.
  f.pool()._poolContainer->transform.localPosition.y = 0.5f;
  WalkerController& w = f.Spawn(30, 0, 5.5f);
  // The order is the money minus 4000 per unit of world height: 0.5 gives 2000 here, and 1.5 gives
  // 6000 below. Among walkers at the same height, the richer one is drawn in front.
  EXPECT_EQ(w._outlineRenderer.sortingOrder, 30 - 2000);
  w.MoveAlong(20);
  w.MoveAlong(2020);  // to (10, 1), 1.5 high in the world
  EXPECT_EQ(w._outlineRenderer.sortingOrder, 30 - 6000);
}

TEST_F(WalkerTest, SalesHalvesTheTimeInAShop) {
  f.OpenShop(0, ShopTypeEnum::Square, 2);  // dismiss time 0.8 s
  Open(0, InfluencerTypeEnum::Sales);
  WalkerController& w = f.Spawn(100, 0, 1.0f);
  w.EnterInfluenceArea(&f.influencer(0));
  // Starts beyond the area's link at 1.0, so the walk doesn't enter the area a second time.
  w.SetTravelForTest(0, 1.5f);
  w.MoveAlong(1000);
  w.MoveAlong(1400);  // 0.6 at speed 1.5
  ASSERT_EQ(w.State(), WalkerStateEnum::Shopping);
  // Half of 0.8 s is 400 ms, counted from 1400.
  EXPECT_EQ(w.ShopUntilIntTimeStamp(), 1800);
}

TEST_F(WalkerTest, BrainwashClearsTheVisitedShopsAndKeepsThemForgotten) {
  f.OpenShop(0, ShopTypeEnum::Square);
  f.OpenShop(1, ShopTypeEnum::Square);
  InfluencerController& brainwash = Open(1, InfluencerTypeEnum::Brainwash);
  WalkerController& w = f.Spawn(100);
  w.MoveAlong(20);
  w.MoveAlong(2520);  // enters the (closed) area at 1.0 and the shop at 2.0
  ASSERT_EQ(w.VisitedShops().size(), 1u);
  // Entering clears what was remembered before, here the Square at level 0. While the influence
  // lasts, new visits are not recorded either.
  w.EnterInfluenceArea(&brainwash);
  EXPECT_TRUE(w.VisitedShops().empty());

  int32_t indebted = 0;
  f.shop(0).DismissAndChargeWalkers(3520, indebted);
  w.MoveAlong(3540);
  // From 2.0 the walker moves 2.0 and lands on shop 1's entry point at 4.0. With its memory intact
  // it would have passed this shop as already visited.
  w.MoveAlong(5540);  // the other Square at level 0: entered, and still not remembered
  EXPECT_EQ(w.State(), WalkerStateEnum::Shopping);
  EXPECT_TRUE(w.VisitedShops().empty());
}

// ---- Paths ----

TEST_F(WalkerTest, WalksOntoTheNextSegmentAndLeavesAtThePathEnd) {
  WalkerController& w = f.Spawn(0, 0, 5.5f);
  w.MoveAlong(20);
  // What is left of the step after the end of the first segment, 11 - 10, carries over to the
  // second, so no distance is lost at the corner.
  w.MoveAlong(2020);  // 11: past the end of the first segment
  EXPECT_EQ(w.CurrentSegmentIndex(), 1);
  EXPECT_EQ(w.TraveledDistanceOnCurrentSegment(), 1.0f);
  EXPECT_EQ(w.Coord(), (Vec2{10, 1}));
  EXPECT_EQ(f.pool().MaxInUseIndex(), 0);

  w.MoveAlong(3620);  // 8.8 more: 9.8 of 10
  EXPECT_TRUE(w.IsInUse());
  w.MoveAlong(3660);  // 0.22 more: past the end of the path
  // At the end of the path the walker resets itself and returns to the pool; the test makes no
  // call for that.
  EXPECT_FALSE(w.IsInUse());
  EXPECT_EQ(w.State(), WalkerStateEnum::Unknown);
  EXPECT_FALSE(w.object().activeSelf());
  EXPECT_EQ(f.pool().MaxInUseIndex(), -1);
}

// ---- WalkerPool ----

TEST(WalkerPoolTest, HandsOutTheLowestFreeIndexAndTracksTheHighestInUse) {
  MapFixture f;
  // Set before Build(), which creates the pool. WalkerTest builds in its SetUp, so the pool tests
  // use a fixture of their own.
  f.scene.pooledAmount = 3;
  f.Build();
  WalkerPool& pool = f.pool();
  ASSERT_EQ(pool.Walkers().size(), 3u);
  EXPECT_EQ(pool.MaxInUseIndex(), -1);
  WalkerController* w0 = pool.GetNextUseableWalker();
  WalkerController* w1 = pool.GetNextUseableWalker();
  WalkerController* w2 = pool.GetNextUseableWalker();
  EXPECT_EQ(w0->IndexInPool(), 0);
  EXPECT_EQ(w2->IndexInPool(), 2);
  EXPECT_TRUE(w1->IsInUse());
  EXPECT_TRUE(w1->object().activeSelf());
  EXPECT_EQ(pool.MaxInUseIndex(), 2);

  // Freeing an index below the highest one leaves the maximum alone, so indices up to it may
  // include free walkers.
  pool.StopUsingWalker(1);
  EXPECT_EQ(pool.MaxInUseIndex(), 2);
  EXPECT_FALSE(w1->IsInUse());
  // Index 1 is already free, so the maximum drops past it, from 2 to 0.
  pool.StopUsingWalker(2);
  EXPECT_EQ(pool.MaxInUseIndex(), 0) << "down to the highest index still in use";
  // The freed walkers are handed out again, lowest index first, before the pool grows.
  EXPECT_EQ(pool.GetNextUseableWalker(), w1);
  EXPECT_EQ(pool.MaxInUseIndex(), 1);
  EXPECT_EQ(pool.GetNextUseableWalker(), w2);

  // The three pooled walkers are in use, so the pool adds a fourth at the end.
  WalkerController* grown = pool.GetNextUseableWalker();
  ASSERT_NE(grown, nullptr);
  EXPECT_EQ(grown->IndexInPool(), 3);
  EXPECT_TRUE(grown->IsInUse());
  EXPECT_EQ(pool.MaxInUseIndex(), 3);
  EXPECT_EQ(pool.Walkers().size(), 4u);
  pool.StopUsingWalker(0);
  EXPECT_EQ(pool.MaxInUseIndex(), 3);
  // Resetting a walker also releases its index in the pool. Index 0 was freed above, so after
  // these three the maximum is back to -1.
  w2->StopWalkingAndReset();
  w1->StopWalkingAndReset();
  grown->StopWalkingAndReset();
  EXPECT_EQ(pool.MaxInUseIndex(), -1);
}

TEST(WalkerPoolTest, APoolThatMayNotGrowRunsOut) {
  MapFixture f;
  f.scene.pooledAmount = 1;
  f.scene.willGrow = false;
  f.Build();
  ASSERT_NE(f.pool().GetNextUseableWalker(), nullptr);
  // With growing turned off an exhausted pool returns null, so callers must check the result. The
  // failed request changes neither the size nor the maximum.
  EXPECT_EQ(f.pool().GetNextUseableWalker(), nullptr);
  EXPECT_EQ(f.pool().Walkers().size(), 1u);
  EXPECT_EQ(f.pool().MaxInUseIndex(), 0);
}

}  // namespace
}  // namespace qm
