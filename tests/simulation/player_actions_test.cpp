#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "simulation/fixture.h"

namespace qm {
namespace {

using test::Emission;
using test::MapFixture;

MapDay Snapshot(int32_t dayIndex, int64_t money, int64_t totalMoney, std::vector<ShopModel> shops,
                std::vector<InfluencerModel> influencers) {
  return std::make_shared<const MapDayModel>(dayIndex, money, totalMoney, 0, 0, std::move(shops),
                                             std::move(influencers));
}

TEST(PlayerActionsTest, ABuyUsesAFreeShopFirstThenMoney) {
  MapFixture f;
  f.milestone().StartingMoney = 60;
  f.milestone().StartingNbFreeShop = 1;
  f.Build();
  EXPECT_TRUE(f.game().CanBuyShop({1000, 0, 1.0f, 1}));

  f.PressBuy(0, ShopTypeEnum::Square);
  EXPECT_EQ(f.shop(0).ShopType(), ShopTypeEnum::Square);
  EXPECT_EQ(f.game().CurrentNbFreeShop(), 0);
  EXPECT_EQ(f.game().CurrentMoney(), 60);
  EXPECT_EQ(f.ui().shownFreeShops, 0);
  EXPECT_FALSE(f.shopBrowser(0).displayed);
  EXPECT_EQ(f.CountUi("BuyShop"), 1);
  EXPECT_FALSE(f.game().CanBuyShop({1000, 0, 1.0f, 1}));

  f.PressBuy(1, ShopTypeEnum::Square);
  EXPECT_TRUE(f.shop(1).IsOpen());
  EXPECT_EQ(f.game().CurrentMoney(), 10);
  EXPECT_EQ(f.ui().shownMoney, 10);

  f.PressBuy(2, ShopTypeEnum::Dot);
  EXPECT_FALSE(f.shop(2).IsOpen());
  EXPECT_EQ(f.game().CurrentMoney(), 10);
  EXPECT_EQ(f.ui().notEnoughMoneyCount, 1);
}

TEST(PlayerActionsTest, AnExchangeUsesAFreeShopButAnUpgradeNever) {
  MapFixture f;
  f.milestone().StartingMoney = 0;
  f.milestone().StartingNbFreeShop = 1;
  f.Build();
  f.OpenShop(0, ShopTypeEnum::Square);
  f.OpenShop(1, ShopTypeEnum::Square);

  f.PressUpgrade(1);
  EXPECT_EQ(f.shop(1).ShopLevel(), 0);
  EXPECT_EQ(f.game().CurrentNbFreeShop(), 1);
  EXPECT_EQ(f.ui().notEnoughMoneyCount, 1);
  f.game().StopEditingShop(f.shop(1));

  f.PressExchange(0, ShopTypeEnum::Dot);
  EXPECT_EQ(f.shop(0).ShopType(), ShopTypeEnum::Dot);
  EXPECT_EQ(f.game().CurrentNbFreeShop(), 0);
  EXPECT_EQ(f.game().CurrentMoney(), 0);
  EXPECT_EQ(f.CountUi("BuyShop"), 0) << "an exchange is no purchase to the interface";
}

TEST(PlayerActionsTest, AnUpgradeAtTheLastLevelIsRefusedWithTheNegativeSound) {
  MapFixture f;
  f.Build();
  f.OpenShop(2, ShopTypeEnum::Dot);
  EXPECT_FALSE(f.game().CanUpgradeShop(f.shop(2).NextUpgradeLevelConfig()));
  f.PressUpgrade(2);
  EXPECT_EQ(f.shopBrowser(2).refusedCount, 1);
  EXPECT_EQ(f.sound.Count("PlayNegativeSound"), 1);
  EXPECT_EQ(f.ui().notEnoughMoneyCount, 0);
  EXPECT_EQ(f.game().CurrentMoney(), 100);
}

TEST(PlayerActionsTest, TheSecondUnaffordablePressRegistersAnAwaitingAction) {
  MapFixture f;
  f.milestone().StartingMoney = 20;
  f.Build();
  f.OpenShop(0, ShopTypeEnum::Square);  // the next level costs 100

  f.PressUpgrade(0);
  EXPECT_TRUE(f.shopBrowser(0).proposingAwaitingAction);
  EXPECT_TRUE(f.shopBrowser(0).displayed);
  EXPECT_EQ(f.ui().notEnoughMoneyCount, 1);
  EXPECT_EQ(f.game().AwaitingActionShop(), nullptr);

  f.PressUpgrade(0);
  EXPECT_EQ(f.ui().notEnoughMoneyCount, 1) << "no notice the second time";
  EXPECT_FALSE(f.shopBrowser(0).displayed);
  ASSERT_EQ(f.game().AwaitingActionShop(), &f.shop(0));
  const AwaitingActionBase* action = f.shop(0).AwaitingAction();
  ASSERT_NE(action, nullptr);
  EXPECT_EQ(action->ActionType(), AwaitingActionTypeEnum::Upgrade);
  EXPECT_EQ(action->Cost(), 100);
  EXPECT_EQ(action->ShopType(), ShopTypeEnum::None);
  EXPECT_TRUE(f.shop(0)._delaySpriteVisible);
  EXPECT_EQ(f.sound.Count("PlayAddAwaitingActionSound"), 1);
  EXPECT_EQ(f.game().CurrentMoney(), 20);

  // Editing that shop again drops it.
  f.game().StartEditingShop(f.shop(0));
  EXPECT_EQ(f.game().AwaitingActionShop(), nullptr);
  EXPECT_EQ(f.shop(0).AwaitingAction(), nullptr);
  EXPECT_FALSE(f.shop(0)._delaySpriteVisible);
  EXPECT_EQ(f.CountUi("ResetAwaitingAction"), 1);
  f.game().StopEditingShop(f.shop(0));

  // A new awaiting action replaces the old one.
  f.PressExchange(0, ShopTypeEnum::Rectangle);
  f.PressExchange(0, ShopTypeEnum::Rectangle);
  f.PressBuy(1, ShopTypeEnum::Rectangle);
  f.PressBuy(1, ShopTypeEnum::Rectangle);
  ASSERT_EQ(f.game().AwaitingActionShop(), &f.shop(1));
  EXPECT_EQ(f.shop(0).AwaitingAction(), nullptr);
  EXPECT_EQ(f.shop(1).AwaitingAction()->ActionType(), AwaitingActionTypeEnum::Buy);
  EXPECT_EQ(f.shop(1).AwaitingAction()->ShopType(), ShopTypeEnum::Rectangle);
  EXPECT_EQ(f.shop(1).AwaitingAction()->Cost(), 80);
  EXPECT_EQ(f.ui().awaitingActionsAdded, 3);

  EXPECT_FALSE(f.game().TryPerformAwaitingAction());
  f.game().EarnOrLoseMoney(60, 0);
  EXPECT_TRUE(f.game().TryPerformAwaitingAction());
  EXPECT_EQ(f.shop(1).ShopType(), ShopTypeEnum::Rectangle);
  EXPECT_EQ(f.game().CurrentMoney(), 0);
  EXPECT_EQ(f.ui().shownMoney, 0);
  EXPECT_EQ(f.game().AwaitingActionShop(), nullptr);
  EXPECT_EQ(f.sound.Count("PlayPerformAwaitingActionSound"), 1);
  EXPECT_FALSE(f.game().TryPerformAwaitingAction());
}

TEST(PlayerActionsTest, WithoutAwaitingActionsEveryUnaffordablePressIsRefused) {
  MapFixture f;
  f.milestone().StartingMoney = 20;
  f.milestone().AllowAwaitingAction = false;
  f.Build();
  f.OpenShop(0, ShopTypeEnum::Square);
  for (int press = 1; press <= 3; ++press) {
    f.PressUpgrade(0);
    EXPECT_EQ(f.shopBrowser(0).refusedCount, press);
    EXPECT_EQ(f.ui().notEnoughMoneyCount, press);
    EXPECT_FALSE(f.shopBrowser(0).proposingAwaitingAction);
  }
  EXPECT_EQ(f.game().AwaitingActionShop(), nullptr);
  EXPECT_EQ(f.shop(0).ShopLevel(), 0);
}

TEST(PlayerActionsTest, AnAwaitingUpgradeIsCarriedOutMidDayAndChargesTheWalkersInside) {
  MapFixture f;
  f.shopConfigs[1] = {ShopTypeEnum::Rectangle, {{0, 10, 1.0f, 2}, {10, 20, 1.0f, 1}}};
  f.milestone().StartingMoney = 0;
  f.milestone().StartingNbFreeShop = 1;
  f.SetEmissions(Emission(2, 0.1f, 100));
  f.Build();
  f.PressBuy(0, ShopTypeEnum::Rectangle);
  f.PressUpgrade(0);
  f.PressUpgrade(0);
  ASSERT_EQ(f.game().AwaitingActionShop(), &f.shop(0));
  int performed = 0;
  int walkersInside = -1;
  f.ui().onAwaitingActionPerformed = [&](int32_t shopID) {
    ++performed;
    EXPECT_EQ(shopID, 1);
    EXPECT_EQ(f.game().MapState(), MapStateEnum::AtDay);
    walkersInside = f.shop(0).WalkersInside();
  };
  f.StartDay();
  f.RunDay();
  EXPECT_EQ(performed, 1);
  EXPECT_EQ(walkersInside, 1) << "the second walker was still inside";
  EXPECT_EQ(f.shop(0).ShopLevel(), 1);
  EXPECT_EQ(f.shop(0).DailyData_AmountCharged(), 30);
  EXPECT_EQ(f.game().CurrentMoney(), 20);
  EXPECT_EQ(f.game().CurrentTotalMoney(), 30);
}

TEST(PlayerActionsTest, PlayWithoutAnOpenShopShowsTheArrowsFor4Point2Seconds) {
  MapFixture f;
  f.Build();
  f.game().AttemptInputStartDay();
  EXPECT_EQ(f.game().MapState(), MapStateEnum::AtNight);
  EXPECT_EQ(f.sound.Count("PlayNegativeSound"), 1);
  EXPECT_EQ(f.sound.Count("PlayPlaySound(0)"), 0);
  EXPECT_EQ(f.CountUi("StartingDay"), 0);
  for (size_t i = 0; i < 3; ++i) EXPECT_TRUE(f.shopLocation(i)._arrow.active);

  f.RunFrames(0.6f);
  EXPECT_NEAR(f.shopLocation(0)._arrow.alpha, 1.0f, 1e-5f);
  f.RunFrames(3.5f);  // 4.1 s
  EXPECT_NEAR(f.shopLocation(2)._arrow.alpha, 1.0f, 1e-5f);
  f.RunFrames(0.7f);  // 4.8 s: faded out from 4.2 s on
  EXPECT_NEAR(f.shopLocation(2)._arrow.alpha, 0.0f, 1e-5f);

  f.OpenShop(0, ShopTypeEnum::Square);
  f.game().AttemptInputStartDay();
  EXPECT_EQ(f.game().MapState(), MapStateEnum::AtDay);
  EXPECT_EQ(f.sound.Count("PlayPlaySound(0)"), 1);
  EXPECT_EQ(f.CountUi("StartingDay"), 1);
}

TEST(PlayerActionsTest, EmitterDetailsOpenOnlyAtNight) {
  MapFixture f;
  f.Build();
  f.game().AttemptInputDisplayWalkerEmitterDetails(f.emitter());
  EXPECT_TRUE(f.emitter()._detailPanelVisible);
  EXPECT_EQ(f.emitter()._nbWalkerText, "1");
  f.OpenShop(0, ShopTypeEnum::Square);
  f.StartDay();
  EXPECT_FALSE(f.emitter()._detailPanelVisible);
  f.game().AttemptInputDisplayWalkerEmitterDetails(f.emitter());
  EXPECT_FALSE(f.emitter()._detailPanelVisible);
  EXPECT_EQ(f.sound.Count("PlayNegativeSound"), 1);
}

TEST(PlayerActionsTest, RestartingAtDay0GivesTheMilestonesStart) {
  MapFixture f;
  f.milestone().StartingMoney = 200;
  f.milestone().StartingNbFreeShop = 1;
  f.Build();
  f.PressBuy(0, ShopTypeEnum::Square);
  f.PressBuy(1, ShopTypeEnum::Dot);
  f.PressBuyInfluencer(0, InfluencerTypeEnum::Sales);
  ASSERT_EQ(f.game().CurrentMoney(), 20);
  f.StartDay();
  f.RunDay();
  f.PressUpgrade(0);
  f.PressUpgrade(0);
  ASSERT_NE(f.game().AwaitingActionShop(), nullptr);
  f.StartDay();
  f.Step(150);  // the day's walker is out
  ASSERT_GE(f.pool().MaxInUseIndex(), 0);

  f.Restart(0);
  EXPECT_EQ(f.game().MapState(), MapStateEnum::AtNight);
  EXPECT_EQ(f.game().CurrentDayIndex(), 0);
  EXPECT_EQ(f.game().CurrentMoney(), 200);
  EXPECT_EQ(f.game().CurrentTotalMoney(), 0);
  EXPECT_EQ(f.game().CurrentTotalDebt(), 0);
  EXPECT_EQ(f.game().CurrentNbFreeShop(), 1);
  EXPECT_EQ(f.ui().shownMoney, 200);
  EXPECT_EQ(f.ui().shownFreeShops, 1);
  for (size_t i = 0; i < 3; ++i) EXPECT_FALSE(f.shop(i).IsOpen()) << i;
  EXPECT_FALSE(f.influencer().IsOpen());
  EXPECT_TRUE(f.influencer().Walkers().empty());
  EXPECT_EQ(f.pool().MaxInUseIndex(), -1);
  EXPECT_EQ(f.emitter().State(), WalkerEmitterStateEnum::Idle);
  EXPECT_EQ(f.game().AwaitingActionShop(), nullptr);
  EXPECT_TRUE(f.userData.GameSession_LastPlayedMap()->Days().empty());
  f.Step(10);
  EXPECT_EQ(f.pool().MaxInUseIndex(), -1) << "nothing walks at night";
}

TEST(PlayerActionsTest, RestartingAtAStoredDayRestoresItsSnapshot) {
  MapFixture f;
  f.milestone().StartingMoney = 200;
  f.milestone().StartingNbFreeShop = 1;
  f.Build();
  f.PressBuy(0, ShopTypeEnum::Square);
  f.StartDay();
  f.RunDay();
  ASSERT_EQ(f.game().CurrentMoney(), 210);
  f.PressUpgrade(0);
  f.PressBuy(1, ShopTypeEnum::Dot);
  ASSERT_EQ(f.shop(0).ShopLevel(), 1);
  f.StartDay();
  f.RunDay();
  ASSERT_EQ(f.userData.GameSession_LastPlayedMap()->Days().size(), 2u);

  f.Restart(1);
  EXPECT_EQ(f.game().CurrentDayIndex(), 1);
  EXPECT_EQ(f.game().CurrentMoney(), 210);
  EXPECT_EQ(f.game().CurrentTotalMoney(), 10);
  EXPECT_EQ(f.game().CurrentNbFreeShop(), 0);
  EXPECT_EQ(f.shop(0).ShopType(), ShopTypeEnum::Square);
  EXPECT_EQ(f.shop(0).ShopLevel(), 0);
  EXPECT_FALSE(f.shop(1).IsOpen());
  EXPECT_EQ(f.userData.GameSession_LastPlayedMap()->Days().size(), 1u);
  EXPECT_EQ(f.ui().shownDayNumber, 2);
}

TEST(PlayerActionsTest, ASnapshotReopensShopsAndInfluencersByIdAndSkipsUnknownOnes) {
  MapFixture f;
  f.userData.StartPlayingANewMap(f.milestone().MapID);
  f.userData.UpdateSavedGame(
      f.entryID, f.milestone().MapID,
      Snapshot(1, 40, 90,
               {{99, ShopTypeEnum::Square, 0}, {2, ShopTypeEnum::Square, 2}, {3, ShopTypeEnum::Rectangle, 0}},
               {{99, InfluencerTypeEnum::Sales}, {7, InfluencerTypeEnum::Brainwash}}),
      false);
  f.Build();
  EXPECT_FALSE(f.shop(0).IsOpen());
  EXPECT_EQ(f.shop(1).ShopType(), ShopTypeEnum::Square);
  EXPECT_EQ(f.shop(1).ShopLevel(), 2);
  EXPECT_EQ(f.shop(1).WindowCount(), 3);
  EXPECT_EQ(f.shop(1).RevenuePerWalker(), 30);
  EXPECT_EQ(f.shop(1).constructionSmokeCount, 3) << "opened, then upgraded twice";
  EXPECT_EQ(f.shop(2).ShopType(), ShopTypeEnum::Rectangle);
  EXPECT_EQ(f.influencer().InfluencerType(), InfluencerTypeEnum::Brainwash);
  EXPECT_EQ(f.game().CurrentMoney(), 40);
  EXPECT_EQ(f.game().CurrentDayIndex(), 1);
}

TEST(PlayerActionsTest, ChainingToTheNextMilestoneCarriesTheDayOn) {
  const struct {
    int64_t nextGoal;
    float progress;
    bool interruptsAgain;
  } cases[] = {{10, 1.0f, true}, {40, 0.25f, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.nextGoal);
    MapFixture f;
    f.SetEmissions(Emission(2, 3.0f, 100));
    f.milestone().DailyGoals = {5, 8, 10};
    f.milestone().ChainType = MapChainingEnum::Continue;
    f.milestones.push_back(test::SmallMilestone(MilestoneEnum::M1));
    f.milestone(1).DailyGoals = {c.nextGoal, c.nextGoal, c.nextGoal, c.nextGoal};
    f.Build();
    f.OpenShop(0, ShopTypeEnum::Square);
    f.StartDay();
    f.RunDay();
    ASSERT_EQ(f.ui().outcome, HeadlessOutcome::MoneyGoalReached);
    const int interruptedAt = f.game().DayStepCount();
    const MapConfigSO* next = f.ui().goalNextMapConfig;
    ASSERT_EQ(next, f.catalogueMilestone(1));

    EXPECT_EQ(f.game().AttemptInputChainToNextMilestone(next), c.progress);
    EXPECT_EQ(f.game().MapConfig, next);
    EXPECT_EQ(f.game().TotalDaysGoal(), 4);
    EXPECT_EQ(f.game().TotalMoneyGoal(), c.nextGoal);
    EXPECT_EQ(*f.userData.GameSession_SelectedMapID(), next->MapID);
    EXPECT_EQ(f.userData.GameSession_LastPlayedMap()->MapID(), next->MapID);
    EXPECT_TRUE(f.game().WillStopWhenMoneyGoalIsReached());
    EXPECT_EQ(f.game().CurrentTotalMoney(), 10);

    f.ui().Resume();
    f.Step();
    if (c.interruptsAgain) {
      EXPECT_EQ(f.CountUi("MoneyGoalIsReached"), 2);
      EXPECT_EQ(f.game().DayStepCount(), interruptedAt + 1);
      continue;
    }
    f.RunDay();
    EXPECT_EQ(f.CountUi("MoneyGoalIsReached"), 1);
    EXPECT_EQ(f.CountUi("EndingDay"), 1);
    EXPECT_EQ(f.userData.GameSession_LastPlayedMap()->Days().size(), 1u) << "stored in the chained milestone's history";
  }
}

TEST(PlayerActionsTest, InfluencersArePaidInFullAndDestroyingRefundsNothing) {
  MapFixture f;
  f.milestone().StartingMoney = 400;
  f.Build();
  f.PressBuyInfluencer(0, InfluencerTypeEnum::Credit);
  EXPECT_EQ(f.influencer().InfluencerType(), InfluencerTypeEnum::Credit);
  EXPECT_EQ(f.game().CurrentMoney(), 300);
  EXPECT_FALSE(f.influencerBrowser().displayed);
  EXPECT_EQ(f.CountUi("BuyInfluencer"), 1);

  f.game().StartEditingInfluencer(f.influencer());
  EXPECT_TRUE(f.influencerBrowser().managing);
  f.game().AttemptInputBrowseInfluencerItem(f.influencer(), f.ItemIndex(InfluencerTypeEnum::Sales));
  f.game().AttemptInputExchangeInfluencer(f.influencer());
  EXPECT_EQ(f.influencer().InfluencerType(), InfluencerTypeEnum::Sales);
  EXPECT_EQ(f.game().CurrentMoney(), 150);
  EXPECT_EQ(f.CountUi("BuyInfluencer"), 1) << "an exchange is no purchase to the interface";

  f.game().StartEditingInfluencer(f.influencer());
  f.game().AttemptInputBrowseInfluencerItem(f.influencer(), f.ItemIndex(InfluencerTypeEnum::Brainwash));
  f.game().AttemptInputExchangeInfluencer(f.influencer());
  EXPECT_EQ(f.influencer().InfluencerType(), InfluencerTypeEnum::Sales);
  EXPECT_EQ(f.ui().notEnoughMoneyCount, 1);
  EXPECT_EQ(f.influencerBrowser().refusedCount, 1);

  EXPECT_TRUE(f.game().AttemptInputDestroyInfluencer(f.influencer()));
  EXPECT_FALSE(f.influencer().IsOpen());
  EXPECT_EQ(f.game().CurrentMoney(), 150);
  EXPECT_FALSE(f.influencerBrowser().displayed);
}

}  // namespace
}  // namespace qm
