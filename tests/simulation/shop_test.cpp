// Shops on their own: accepting, dismissing and charging walkers, upgrading and exchanging with
// walkers inside, the daily figures and the occupancy shown after a day.

#include <gtest/gtest.h>

#include <vector>

#include "simulation/fixture.h"

namespace qm {
namespace {

using test::MapFixture;

// Indexed by shop index. WalkIn relies on these matching the entry points of the fixture's map,
// because it places the walker relative to them.
constexpr float kEntry[] = {2.0f, 4.0f, 6.0f};  // entry point distances of the three shops

// SetUp only adds a shop type; each test calls f.Build() itself and then opens the shops it needs.
// Walkers then go through WalkIn, which needs an open shop with a free window, and leave through
// Dismiss once their time is up.
class ShopTest : public ::testing::Test {
 protected:
  // Runs before the test's own Build(), so the extra type is in the configuration when the map is
  // built. A Triangle at level 0 costs 10, holds a walker for 1 s and has three windows.
  void SetUp() override {
    // A three-window type for the occupancy display; the rest is the small template.
    f.shopConfigs.push_back({ShopTypeEnum::Triangle, {{0, 10, 1.0f, 3}}});
  }

  // A fresh walker placed half a unit before a shop's entry point, walking in at `t` (ms).
  WalkerController& WalkIn(size_t shopIndex, int32_t t, int32_t money = 100, int32_t debtCapacity = 0) {
    // The last move is set one second back, so at the default speed of 1 the walker advances 1.0
    // from half a unit before the entry point. For shop 0 that is 1.5 to 2.5, across the entry at
    // 2.0, and its stay counts from `t`.
    WalkerController& w = f.Spawn(money, debtCapacity);
    w.SetTravelForTest(0, kEntry[shopIndex] - 0.5f);
    w.SetLastMoveForTest(t - 1000);
    w.MoveAlong(t);
    // EXPECT rather than ASSERT, because gtest's ASSERT macros need a function returning void.
    EXPECT_EQ(w.State(), WalkerStateEnum::Shopping);
    return w;
  }

  // Copies the states in window order, so a test can compare the whole row at once.
  std::vector<WindowStateEnum> Windows(size_t shopIndex) const {
    std::vector<WindowStateEnum> states;
    for (const auto& w : f.shop(shopIndex).Windows()) states.push_back(w.State());
    return states;
  }

  // Returns the amount charged and drops the indebted part, for tests that don't look at debt.
  int32_t Dismiss(size_t shopIndex, int32_t t) {
    int32_t indebted = 0;
    return f.shop(shopIndex).DismissAndChargeWalkers(t, indebted);
  }

  MapFixture f;
};

constexpr WindowStateEnum kOff = WindowStateEnum::LightOff;
constexpr WindowStateEnum kOn = WindowStateEnum::LightOn;

TEST_F(ShopTest, OccupancyIsAveragedFromTheAcceptanceThatCanFillTheWindows) {
  f.Build();
  f.OpenShop(0, ShopTypeEnum::Rectangle);  // 2 windows, 2 s
  ShopController& shop = f.shop(0);
  EXPECT_EQ(Windows(0), (std::vector{kOff, kOff}));

  // One walker in two windows is an occupancy of 0.5. It counts for the maximum at once, but the
  // average starts with the second acceptance, the first that could fill both windows.
  WalkIn(0, 2000);
  EXPECT_EQ(shop.DailyData_OccupancyRate(), 0.0f) << "the first acceptance is not averaged";
  EXPECT_EQ(shop.DailyData_MaxOccupancy(), 0.5f);
  EXPECT_EQ(Windows(0), (std::vector{kOn, kOff}));
  WalkIn(0, 2100);
  EXPECT_EQ(shop.DailyData_OccupancyRate(), 1.0f);
  EXPECT_EQ(Windows(0), (std::vector{kOn, kOn}));
  EXPECT_FALSE(shop.CanAcceptWalker());

  // The first walker's two seconds end at 4000, the second's at 4100. The second keeps its own
  // window lit instead of moving to the first.
  EXPECT_EQ(Dismiss(0, 4000), 15);
  EXPECT_EQ(Windows(0), (std::vector{kOff, kOn}));
  EXPECT_EQ(Dismiss(0, 4100), 15);
  EXPECT_EQ(Windows(0), (std::vector{kOff, kOff}));

  WalkIn(0, 5000);
  EXPECT_FLOAT_EQ(shop.DailyData_OccupancyRate(), 0.75f);  // (0.5 + 1 x 1.0) / 2
  WalkIn(0, 5100);
  // Two values are already averaged, so the old rate of 0.75 weighs 2 and the new occupancy of 1.0
  // weighs 1, which gives about 0.833.
  EXPECT_FLOAT_EQ(shop.DailyData_OccupancyRate(), (1.0f + 2.0f * 0.75f) / 3.0f);
  EXPECT_EQ(shop.DailyData_MaxOccupancy(), 1.0f);
  EXPECT_EQ(shop.DailyData_NbAcceptedWalker(), 4);
  EXPECT_EQ(shop.DailyData_AmountCharged(), 30);
}

TEST_F(ShopTest, DismissChargesEveryWalkerWhoseTimeIsUp) {
  f.Build();
  f.OpenShop(0, ShopTypeEnum::Rectangle);
  WalkerController& rich = WalkIn(0, 2000);
  // With 5 in money and a capacity of -1, which sets no debt limit, the price of 15 is paid as 5
  // in money and 10 in debt.
  WalkerController& poor = WalkIn(0, 2000, 5, -1);
  // Starts at -1 so that the 0 expected below must have been written by the call.
  int32_t indebted = -1;
  // One 10 ms step before both walkers are due, so nobody is charged.
  EXPECT_EQ(f.shop(0).DismissAndChargeWalkers(3990, indebted), 0);
  EXPECT_EQ(indebted, 0);
  EXPECT_EQ(f.shop(0).DismissAndChargeWalkers(4000, indebted), 30);
  // The debt is part of the 30 returned, not added to it.
  EXPECT_EQ(indebted, 10);
  EXPECT_EQ(rich.CurrentMoney(), 85);
  EXPECT_EQ(poor.CurrentDebt(), 10);
  EXPECT_EQ(rich.State(), WalkerStateEnum::Walking);
  EXPECT_EQ(f.shop(0).WalkersInside(), 0);
  EXPECT_EQ(f.shop(0).DailyData_AmountCharged(), 30);
}

TEST_F(ShopTest, UpgradingAFullShopAcceptsAtOnceAndChargesTheNewPrice) {
  f.Build();
  f.OpenShop(0, ShopTypeEnum::Square);
  WalkerController& inside = WalkIn(0, 2000);
  EXPECT_FALSE(f.shop(0).CanAcceptWalker());
  // The single window is taken, and the upgrade adds a second one without sending the walker out.
  f.shop(0).UpgradeShop();
  EXPECT_EQ(f.shop(0).ShopLevel(), 1);
  EXPECT_EQ(Windows(0), (std::vector{kOn, kOff})) << "the lit window stays lit";
  EXPECT_TRUE(f.shop(0).CanAcceptWalker());
  EXPECT_EQ(inside.ShopUntilIntTimeStamp(), 3000) << "it keeps the time it entered with";
  // The price is taken when the walker leaves, not when it enters: the level 1 price of 20 applies
  // although it came in at level 0.
  EXPECT_EQ(Dismiss(0, 3000), 20);
  EXPECT_EQ(f.shop(0).constructionSmokeCount, 2);
}

TEST_F(ShopTest, ExchangingLetsTheWalkersOutUnchargedAndStartsTheNewTypeEmpty) {
  f.Build();
  // Opened at level 1, so that the level 0 expected after the exchange shows a real reset.
  f.OpenShop(0, ShopTypeEnum::Square, 1);
  WalkerController& inside = WalkIn(0, 2000);
  f.shop(0).ExchangeShop(ShopTypeEnum::Rectangle);
  EXPECT_EQ(inside.State(), WalkerStateEnum::Walking);
  EXPECT_EQ(inside.CurrentMoney(), 100);
  EXPECT_EQ(f.shop(0).ShopType(), ShopTypeEnum::Rectangle);
  EXPECT_EQ(f.shop(0).ShopLevel(), 0);
  EXPECT_EQ(f.shop(0).WalkersInside(), 0);
  EXPECT_EQ(Windows(0), (std::vector{kOff, kOff}));
  EXPECT_EQ(f.shop(0).DailyData_AmountCharged(), 0);

  // A closed shop has level -1 and no windows, and its location shows the add-shop visual again.
  f.shop(0).CloseShop();
  EXPECT_FALSE(f.shop(0).IsOpen());
  EXPECT_EQ(f.shop(0).ShopLevel(), -1);
  EXPECT_TRUE(f.shop(0).Windows().empty());
  EXPECT_TRUE(f.shop(0)._addShopVisual.visible);
}

TEST_F(ShopTest, EndOfDayStatisticsShowLoansInTheRevenueAndHalfTheMaximumForFewAcceptances) {
  f.Build();
  f.OpenShop(0, ShopTypeEnum::Triangle);   // 3 windows, one walker on credit
  f.OpenShop(1, ShopTypeEnum::Rectangle);  // 2 windows, two walkers
  f.influencer().OpenInfluencer(InfluencerTypeEnum::Credit);
  WalkerController& onCredit = WalkIn(0, 2000);
  // WalkIn starts at 1.5, beyond the area's link at 1.0, so the area is entered by hand. Entering
  // after the shop is early enough, because the credit applies when the price is charged on
  // leaving.
  onCredit.EnterInfluenceArea(&f.influencer());
  WalkIn(1, 2000);
  WalkIn(1, 2000);
  Dismiss(0, 3000);
  Dismiss(1, 4000);
  EXPECT_EQ(f.shop(0).DailyData_AmountCharged(), 0);
  EXPECT_EQ(f.shop(0).DailyData_AmountDelayedByLoan(), 10);
  // One acceptance is fewer than the three windows, so nothing is averaged yet. The display then
  // falls back to half the maximum: 1/3 x 0.5 is shown as 17%.
  EXPECT_EQ(f.shop(0).DailyData_OccupancyRate(), 0.0f);
  EXPECT_FLOAT_EQ(f.shop(0).DailyData_MaxOccupancy(), 1.0f / 3.0f);

  f.game().AttemptInputDisplayShopDailyData(CapsuleToggleType::Occupancy);
  // The texts are written by sequences that advance with the frames, so they must run before the
  // checks.
  f.RunFrames(1.0f);
  const struct {
    size_t shop;
    const char* revenue;
    const char* occupancy;
    // Revenue adds loans to charges: 0 + 10 for shop 0, and 2 x 15 + 0 for shop 1.
    const char* sprite;
  } shown[] = {{0, "+10", "17%", "Occupancy_Low"}, {1, "+30", "100%", "Occupancy_High"}};
  for (const auto& s : shown) {
    SCOPED_TRACE(s.shop);
    const ShopPlaceHolderController& location = f.shopLocation(s.shop);
    EXPECT_EQ(location._statDataTextField.text, s.revenue);
    EXPECT_EQ(location._occupancyRateTextField.text, s.occupancy);
    EXPECT_EQ(location._occupancySprite.sprite, s.sprite);
    EXPECT_TRUE(location._occupancyRateTextField.active);
    // Both texts are filled whichever figure is chosen; the choice decides which one is active.
    EXPECT_FALSE(location._statDataTextField.active);
  }
  EXPECT_FALSE(f.shopLocation(2)._occupancyRateTextField.active) << "a closed shop shows nothing";

  // The toggle switches the active text at once, without another frame.
  f.game().AttemptInputToggleShopDailyData(CapsuleToggleType::Revenue);
  EXPECT_TRUE(f.shopLocation(0)._statDataTextField.active);
  EXPECT_FALSE(f.shopLocation(0)._occupancyRateTextField.active);
}

TEST_F(ShopTest, OccupancyPercentagesRoundTheirFloatProductHalfToEven) {
  f.Build();
  ShopPlaceHolderController& location = f.shopLocation(0);
  // The 2.5 case is the one that tells half-to-even from half-up, which would show 3%.
  const struct {
    float rate;
    const char* shown;
  } cases[] = {
      {7.0f / 40.0f, "18%"},        // 17.5 in floats: to the even neighbour
      {1.0f / 40.0f, "2%"},         // 2.5 in floats
      {3.0f / 40.0f, "8%"},         // 7.5
      {1.0f / 3.0f * 0.5f, "17%"},  // one acceptance in a three-window shop
      {0.994f, "99%"},
      {1.25f, "100%"},  // clamped
      {-0.5f, "0%"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    // The rate is passed straight to the location's sequence, so no shop has to be open. One frame
    // is enough for the text to appear.
    location.StartSequence(location.DoAnimateDisplayStatData(CapsuleToggleType::Occupancy, "0", 0, c.rate));
    f.Frame();
    EXPECT_EQ(location._occupancyRateTextField.text, c.shown);
  }
}

TEST_F(ShopTest, StartingADayResetsTheDailyData) {
  f.Build();
  f.OpenShop(0, ShopTypeEnum::Square);
  WalkIn(0, 2000);
  Dismiss(0, 3000);
  // Makes sure there is something to reset, or the zeros below would prove nothing.
  ASSERT_EQ(f.shop(0).DailyData_AmountCharged(), 10);
  f.StartDay();
  const ShopController& shop = f.shop(0);
  EXPECT_EQ(shop.DailyData_AmountCharged(), 0);
  EXPECT_EQ(shop.DailyData_NbAcceptedWalker(), 0);
  EXPECT_EQ(shop.DailyData_NbRefusedWalker(), 0);
  EXPECT_EQ(shop.DailyData_OccupancyRate(), 0.0f);
  EXPECT_EQ(shop.DailyData_MaxOccupancy(), 0.0f);
  EXPECT_EQ(shop.DailyData_AmountDelayedByLoan(), 0);
}

}  // namespace
}  // namespace qm
