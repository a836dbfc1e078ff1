// The player's actions on a map: what buying, upgrading, exchanging and destroying cost and refuse,
// free shops, awaiting actions, starting the day, restarting and chaining; and the actions as values,
// whose query says what executing them does.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "simulation/fixture.h"
#include "simulation/player_actions.h"

namespace qm {
namespace {

using test::Emission;
using test::MapFixture;

// Builds a stored day from the values the tests care about; the two figures between the total
// money and the shops stay at zero. The result is shared and constant, so it cannot be changed
// once it is stored.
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
  // The first number of a level's configuration is its cost. A free shop allows a cost of 1000
  // with only 60 in hand; once it is used, the same question is answered by the money alone.
  EXPECT_TRUE(f.game().CanBuyShop({1000, 0, 1.0f, 1}));

  f.PressBuy(0, ShopTypeEnum::Square);
  EXPECT_EQ(f.shop(0).ShopType(), ShopTypeEnum::Square);
  EXPECT_EQ(f.game().CurrentNbFreeShop(), 0);
  // The 60 would have covered the Square's 50, but the free shop goes first and leaves the money
  // untouched.
  EXPECT_EQ(f.game().CurrentMoney(), 60);
  EXPECT_EQ(f.ui().shownFreeShops, 0);
  EXPECT_FALSE(f.shopBrowser(0).displayed);
  EXPECT_EQ(f.CountUi("BuyShop"), 1);
  EXPECT_FALSE(f.game().CanBuyShop({1000, 0, 1.0f, 1}));

  f.PressBuy(1, ShopTypeEnum::Square);
  EXPECT_TRUE(f.shop(1).IsOpen());
  EXPECT_EQ(f.game().CurrentMoney(), 10);
  EXPECT_EQ(f.ui().shownMoney, 10);

  // The Dot costs 30 and only 10 is left, so nothing opens and the interface is told once.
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
  // Opening through the fixture costs neither money nor a free shop, so the count is still 1 when
  // the presses begin.
  f.OpenShop(0, ShopTypeEnum::Square);
  f.OpenShop(1, ShopTypeEnum::Square);

  f.PressUpgrade(1);
  EXPECT_EQ(f.shop(1).ShopLevel(), 0);
  EXPECT_EQ(f.game().CurrentNbFreeShop(), 1);
  EXPECT_EQ(f.ui().notEnoughMoneyCount, 1);
  // A refused press leaves the browser open on that shop, so editing has to be stopped before
  // another shop is pressed.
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
  // The Dot has no level above the one it opens at, so no amount of money makes this possible.
  EXPECT_FALSE(f.game().CanUpgradeShop(f.shop(2).NextUpgradeLevelConfig()));
  f.PressUpgrade(2);
  EXPECT_EQ(f.shopBrowser(2).refusedPresses, 1);
  EXPECT_EQ(f.sound.Count("PlayNegativeSound"), 1);
  // The refusal is not about money: the 100 in hand stays as it is and no notice is shown.
  EXPECT_EQ(f.ui().notEnoughMoneyCount, 0);
  EXPECT_EQ(f.game().CurrentMoney(), 100);
}

// An awaiting action is registered in two steps: the first press that cannot be paid shows the
// notice and proposes to wait, and the second accepts and closes the browser. The game holds one
// such action at a time, and its shop and the game both refer to it, so both sides are checked
// whenever it is added, dropped, replaced or carried out.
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
  // An upgrade keeps the shop's type, so the action carries None; a buy or an exchange carries the
  // type it was pressed for.
  EXPECT_EQ(action->ShopType(), ShopTypeEnum::None);
  EXPECT_TRUE(f.shop(0)._delaySpriteVisible);
  EXPECT_EQ(f.sound.Count("PlayAddAwaitingActionSound"), 1);
  // Registering reserves no money; the cost is taken when the action is carried out.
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
  // The exchange on shop 0 is waiting at this point. Registering the buy on shop 1 must also clear
  // shop 0's own action, or two shops would claim to be the awaiting one.
  f.PressBuy(1, ShopTypeEnum::Rectangle);
  f.PressBuy(1, ShopTypeEnum::Rectangle);
  ASSERT_EQ(f.game().AwaitingActionShop(), &f.shop(1));
  EXPECT_EQ(f.shop(0).AwaitingAction(), nullptr);
  EXPECT_EQ(f.shop(1).AwaitingAction()->ActionType(), AwaitingActionTypeEnum::Buy);
  EXPECT_EQ(f.shop(1).AwaitingAction()->ShopType(), ShopTypeEnum::Rectangle);
  EXPECT_EQ(f.shop(1).AwaitingAction()->Cost(), 80);
  // This counts registrations and not what is still waiting: the upgrade, the exchange and the
  // buy.
  EXPECT_EQ(f.ui().awaitingActionsAdded, 3);

  EXPECT_FALSE(f.game().TryPerformAwaitingAction());
  // The Rectangle costs 80 and 20 is in hand, so the attempt before this line fails and keeps the
  // action. Another 60 makes exactly 80, which is enough, and leaves 0.
  f.game().EarnOrLoseMoney(60, 0);
  EXPECT_TRUE(f.game().TryPerformAwaitingAction());
  EXPECT_EQ(f.shop(1).ShopType(), ShopTypeEnum::Rectangle);
  EXPECT_EQ(f.game().CurrentMoney(), 0);
  EXPECT_EQ(f.ui().shownMoney, 0);
  EXPECT_EQ(f.game().AwaitingActionShop(), nullptr);
  EXPECT_EQ(f.sound.Count("PlayPerformAwaitingActionSound"), 1);
  // The action was removed when it was carried out, so a second attempt finds nothing to do.
  EXPECT_FALSE(f.game().TryPerformAwaitingAction());
}

TEST(PlayerActionsTest, WithoutAwaitingActionsEveryUnaffordablePressIsRefused) {
  MapFixture f;
  f.milestone().StartingMoney = 20;
  f.milestone().AllowAwaitingAction = false;
  f.Build();
  f.OpenShop(0, ShopTypeEnum::Square);
  // With waiting disabled the press never turns into a proposal, so the third press behaves just
  // like the first: one more refusal and one more notice.
  for (int press = 1; press <= 3; ++press) {
    f.PressUpgrade(0);
    EXPECT_EQ(f.shopBrowser(0).refusedPresses, press);
    EXPECT_EQ(f.ui().notEnoughMoneyCount, press);
    EXPECT_FALSE(f.shopBrowser(0).proposingAwaitingAction);
  }
  EXPECT_EQ(f.game().AwaitingActionShop(), nullptr);
  EXPECT_EQ(f.shop(0).ShopLevel(), 0);
}

TEST(PlayerActionsTest, AnAwaitingUpgradeIsCarriedOutMidDayAndChargesTheWalkersInside) {
  MapFixture f;
  // The replaced configuration keeps the numbers small: the upgrade costs 10, which one walker's
  // payment at level 0 covers, and raises the price from 10 to 20. Two windows let both walkers be
  // inside together.
  f.shopConfigs[1] = {ShopTypeEnum::Rectangle, {{0, 10, 1.0f, 2}, {10, 20, 1.0f, 1}}};
  f.milestone().StartingMoney = 0;
  f.milestone().StartingNbFreeShop = 1;
  f.SetEmissions(Emission(2, 0.1f, 100));
  f.Build();
  f.PressBuy(0, ShopTypeEnum::Rectangle);
  // Two presses are needed, the first to be offered the wait and the second to accept it.
  f.PressUpgrade(0);
  f.PressUpgrade(0);
  ASSERT_EQ(f.game().AwaitingActionShop(), &f.shop(0));
  int performed = 0;
  // Starts at -1, so that a callback that never ran cannot be mistaken for an empty shop.
  int walkersInside = -1;
  // The callback runs inside RunDay and writes to the locals above, which is how the test sees the
  // state at the moment of the upgrade. It receives the shop's ID, and shop 0 has ID 1.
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
  // One walker pays the old price of 10 and the other the new price of 20. The money ends at 30
  // less the 10 for the upgrade, while the total counts what was earned and ignores what was
  // spent.
  EXPECT_EQ(f.shop(0).DailyData_AmountCharged(), 30);
  EXPECT_EQ(f.game().CurrentMoney(), 20);
  EXPECT_EQ(f.game().CurrentTotalMoney(), 30);
}

TEST(PlayerActionsTest, PlayWithoutAnOpenShopShowsTheArrowsFor4Point2Seconds) {
  MapFixture f;
  f.Build();
  // Without an open shop the press is refused before anything starts: the game stays at night and
  // the interface gets no StartingDay.
  f.game().AttemptInputStartDay();
  EXPECT_EQ(f.game().MapState(), MapStateEnum::AtNight);
  EXPECT_EQ(f.sound.Count("PlayNegativeSound"), 1);
  EXPECT_EQ(f.sound.Count("PlayPlaySound(0)"), 0);
  EXPECT_EQ(f.CountUi("StartingDay"), 0);
  for (size_t i = 0; i < 3; ++i) EXPECT_TRUE(f.shopLocation(i)._arrow.active);

  // The times add up over the three calls: the arrow is fully shown at 0.6 s, still fully shown at
  // 4.1 s and gone at 4.8 s.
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
  // Starting the day closes a panel that was left open, and a press during the day is answered
  // with the negative sound instead of opening it again.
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
  // The free shop pays for the Square; the Dot's 30 and the influencer's 150 come out of the 200,
  // which leaves 20.
  ASSERT_EQ(f.game().CurrentMoney(), 20);
  f.StartDay();
  f.RunDay();
  // An awaiting action is left pending so that the restart has one to drop.
  f.PressUpgrade(0);
  f.PressUpgrade(0);
  ASSERT_NE(f.game().AwaitingActionShop(), nullptr);
  // The restart comes in the middle of a day with a walker out, so it has to stop the emitter and
  // empty the pool as well as reset the money and the locations.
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
  // The highest index in use is -1 when no walker is out.
  EXPECT_EQ(f.pool().MaxInUseIndex(), -1);
  EXPECT_EQ(f.emitter().State(), WalkerEmitterStateEnum::Idle);
  EXPECT_EQ(f.game().AwaitingActionShop(), nullptr);
  // The day finished before the restart is removed from the history too.
  EXPECT_TRUE(f.userData.GameSession_LastPlayedMap()->Days().empty());
  // Stepping on shows that no emission from the interrupted day is still pending.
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
  // The Square was free and its one walker paid 10, so the 200 became 210.
  ASSERT_EQ(f.game().CurrentMoney(), 210);
  // The upgrade and the Dot are paid for during the second night, after the first day was stored,
  // so restarting at day 1 must undo both.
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
  // The history is cut back to the days before the one restarted, so only day 0 remains.
  EXPECT_EQ(f.userData.GameSession_LastPlayedMap()->Days().size(), 1u);
  // The interface counts days from 1, so index 1 is shown as day 2.
  EXPECT_EQ(f.ui().shownDayNumber, 2);
}

TEST(PlayerActionsTest, ASnapshotReopensShopsAndInfluencersByIdAndSkipsUnknownOnes) {
  MapFixture f;
  // The saved game has to exist before Build, which then resumes from it instead of giving the
  // milestone's starting money.
  f.userData.StartPlayingANewMap(f.milestone().MapID);
  f.userData.UpdateSavedGame(
      f.entryID, f.milestone().MapID,
      Snapshot(1, 40, 90,
               {{99, ShopTypeEnum::Square, 0}, {2, ShopTypeEnum::Square, 2}, {3, ShopTypeEnum::Rectangle, 0}},
               {{99, InfluencerTypeEnum::Sales}, {7, InfluencerTypeEnum::Brainwash}}),
      false);
  f.Build();
  EXPECT_FALSE(f.shop(0).IsOpen());
  // Entries are matched by ID and not by position: the shop with ID 2 is at index 1. The unknown
  // ID 99 comes first in both lists, which shows that skipping it does not stop the entries after
  // it.
  EXPECT_EQ(f.shop(1).ShopType(), ShopTypeEnum::Square);
  EXPECT_EQ(f.shop(1).ShopLevel(), 2);
  EXPECT_EQ(f.shop(1).WindowCount(), 3);
  EXPECT_EQ(f.shop(1).RevenuePerWalker(), 30);
  // The level is reached by opening and then upgrading step by step, so the smoke appears once for
  // each step.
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
    // The first walker's 10 meets the first milestone's last goal. Against a next goal of 10 the
    // progress is 10 / 10 and the day is interrupted again at once; against 40 it is 10 / 40 =
    // 0.25 and the day goes on.
    bool interruptsAgain;
  } cases[] = {{10, 1.0f, true}, {40, 0.25f, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.nextGoal);
    MapFixture f;
    // The walkers are emitted far enough apart for the first to pay while the second is still to
    // come, so the goal is reached with part of the day left.
    f.SetEmissions(Emission(2, 3.0f, 100));
    f.milestone().DailyGoals = {5, 8, 10};
    f.milestone().ChainType = MapChainingEnum::Continue;
    // The second milestone is added before Build so that the catalogue contains it as the one to
    // chain to.
    f.milestones.push_back(test::SmallMilestone(MilestoneEnum::M1));
    f.milestone(1).DailyGoals = {c.nextGoal, c.nextGoal, c.nextGoal, c.nextGoal};
    f.Build();
    f.OpenShop(0, ShopTypeEnum::Square);
    f.StartDay();
    f.RunDay();
    ASSERT_EQ(f.ui().outcome, HeadlessOutcome::MoneyGoalReached);
    // Kept to show that chaining continues the same day: in the first case the next interruption
    // comes exactly one step later.
    const int interruptedAt = f.game().DayStepCount();
    const MapConfigSO* next = f.ui().goalNextMapConfig;
    ASSERT_EQ(next, f.catalogueMilestone(1));

    EXPECT_EQ(f.game().AttemptInputChainToNextMilestone(next), c.progress);
    EXPECT_EQ(f.game().MapConfig, next);
    EXPECT_EQ(f.game().TotalDaysGoal(), 4);
    EXPECT_EQ(f.game().TotalMoneyGoal(), c.nextGoal);
    EXPECT_EQ(*f.userData.GameSession_SelectedMapID(), next->MapID);
    EXPECT_EQ(f.userData.GameSession_LastPlayedMap()->MapID(), next->MapID);
    // The goal was already reached once, so chaining must switch the stop on again for the new
    // goal.
    EXPECT_TRUE(f.game().WillStopWhenMoneyGoalIsReached());
    EXPECT_EQ(f.game().CurrentTotalMoney(), 10);

    f.ui().Resume();
    f.Step();
    if (c.interruptsAgain) {
      EXPECT_EQ(f.CountUi("MoneyGoalIsReached"), 2);
      EXPECT_EQ(f.game().DayStepCount(), interruptedAt + 1);
      // This day is interrupted for the second time and has not ended, so the checks on the day's
      // end apply only to the other case.
      continue;
    }
    // The second walker brings the total to 20, short of 40, so the day runs to its end without
    // another interruption.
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

  // An exchange goes through the browser: start editing, browse to the wanted item, then press.
  // The press itself takes no type.
  f.game().StartEditingInfluencer(f.influencer());
  EXPECT_TRUE(f.influencerBrowser().IsManaging());
  f.BrowseTo(f.influencer(), f.ItemIndex(InfluencerTypeEnum::Sales));
  f.game().AttemptInputExchangeInfluencer(f.influencer());
  EXPECT_EQ(f.influencer().InfluencerType(), InfluencerTypeEnum::Sales);
  // The exchange takes the full 150 for Sales from the 300 left and gives nothing back for Credit.
  EXPECT_EQ(f.game().CurrentMoney(), 150);
  EXPECT_EQ(f.CountUi("BuyInfluencer"), 1) << "an exchange is no purchase to the interface";

  f.game().StartEditingInfluencer(f.influencer());
  f.BrowseTo(f.influencer(), f.ItemIndex(InfluencerTypeEnum::Brainwash));
  f.game().AttemptInputExchangeInfluencer(f.influencer());
  EXPECT_EQ(f.influencer().InfluencerType(), InfluencerTypeEnum::Sales);
  // Brainwash costs 200 and 150 is left. The refused exchange leaves Sales in place and the
  // browser open, and destroying it then closes the browser.
  EXPECT_EQ(f.ui().notEnoughMoneyCount, 1);
  EXPECT_EQ(f.influencerBrowser().refusedPresses, 1);

  EXPECT_TRUE(f.game().AttemptInputDestroyInfluencer(f.influencer()));
  EXPECT_FALSE(f.influencer().IsOpen());
  EXPECT_EQ(f.game().CurrentMoney(), 150);
  EXPECT_FALSE(f.influencerBrowser().displayed);
}

}  // namespace
}  // namespace qm

namespace qm {
namespace {

// Each case sets up one location, asks about an action, then does it: the query's refusal, cost
// and offer to wait are what the action then does, and a done action costs what the query said.
TEST(PlayerActionsTest, AnActionsQuerySaysWhatDoingItDoes) {
  using K = ActionRefusal;
  using R = ActionResult;
  struct Case {
    const char* name;
    int64_t money;
    int32_t freeShops;
    bool allowAwaiting;
    // The setup always uses the location at index 0, which the actions address by its ID 1.
    int squareLevel;  // shop 1 open as a Square at this level, -1: empty
    bool creditOpen;  // the influencer location (id 7) holds Credit
    PlayerAction action;
    K refusal;
    // The cost is the price even when a free shop pays it or the money is short; it is 0 when the
    // action is refused for another reason.
    int64_t cost;
    bool paidWithFreeShop;
    // Says whether waiting is on offer, not whether the action asks for it. The same query can
    // therefore end in NotEnoughMoney or, when the action agrees to wait, in Awaiting.
    bool proposesWaiting;
    R result;
  };
  const Case cases[] = {
      {"buy", 100, 0, true, -1, false, PlayerAction::BuyShop(1, ShopTypeEnum::Square), K::None, 50, false, false,
       R::Done},
      {"buy with a free shop", 20, 1, true, -1, false, PlayerAction::BuyShop(1, ShopTypeEnum::Rectangle), K::None, 80,
       true, false, R::Done},
      {"buy short of money", 20, 0, true, -1, false, PlayerAction::BuyShop(1, ShopTypeEnum::Rectangle),
       K::NotEnoughMoney, 80, false, true, R::NotEnoughMoney},
      {"buy short of money, waiting", 20, 0, true, -1, false, PlayerAction::BuyShop(1, ShopTypeEnum::Rectangle, true),
       K::NotEnoughMoney, 80, false, true, R::Awaiting},
      {"waiting not allowed", 20, 0, false, -1, false, PlayerAction::BuyShop(1, ShopTypeEnum::Rectangle, true),
       K::NotEnoughMoney, 80, false, false, R::NotEnoughMoney},
      {"buy on an open shop", 100, 0, true, 0, false, PlayerAction::BuyShop(1, ShopTypeEnum::Dot), K::NotShown, 0,
       false, false, R::Refused},
      {"upgrade", 100, 1, true, 0, false, PlayerAction::UpgradeShop(1), K::None, 100, false, false, R::Done},
      {"upgrade waiting", 20, 0, true, 1, false, PlayerAction::UpgradeShop(1, true), K::NotEnoughMoney, 200, false,
       true, R::Awaiting},
      {"upgrade at the last level", 1000, 0, true, 2, false, PlayerAction::UpgradeShop(1), K::LastLevel, 0, false,
       false, R::Refused},
      {"upgrade of an empty location", 1000, 0, true, -1, false, PlayerAction::UpgradeShop(1), K::NotShown, 0, false,
       false, R::Refused},
      {"exchange", 100, 0, true, 1, false, PlayerAction::ExchangeShop(1, ShopTypeEnum::Dot), K::None, 30, false, false,
       R::Done},
      {"exchange for the same type", 100, 0, true, 0, false, PlayerAction::ExchangeShop(1, ShopTypeEnum::Square),
       K::NotShown, 0, false, false, R::Refused},
      {"no such location", 100, 0, true, -1, false, PlayerAction::BuyShop(9, ShopTypeEnum::Square), K::NoSuchLocation,
       0, false, false, R::Refused},
      {"buy an influencer", 100, 0, true, -1, false, PlayerAction::BuyInfluencer(7, InfluencerTypeEnum::Credit),
       K::None, 100, false, false, R::Done},
      {"an influencer short of money", 100, 0, true, -1, false,
       PlayerAction::BuyInfluencer(7, InfluencerTypeEnum::Sales), K::NotEnoughMoney, 150, false, false,
       R::NotEnoughMoney},
      {"exchange an influencer", 200, 0, true, -1, true,
       PlayerAction::ExchangeInfluencer(7, InfluencerTypeEnum::Brainwash), K::None, 200, false, false, R::Done},
      {"destroy an influencer", 0, 0, true, -1, true, PlayerAction::DestroyInfluencer(7), K::None, 0, false, false,
       R::Done},
      {"destroy nothing", 0, 0, true, -1, false, PlayerAction::DestroyInfluencer(7), K::NotShown, 0, false, false,
       R::Refused},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets its own fixture, because executing an action changes the money, the locations
    // and the awaiting action.
    MapFixture f;
    f.milestone().StartingMoney = c.money;
    f.milestone().StartingNbFreeShop = c.freeShops;
    f.milestone().AllowAwaitingAction = c.allowAwaiting;
    f.Build();
    if (c.squareLevel >= 0) f.OpenShop(0, ShopTypeEnum::Square, c.squareLevel);
    if (c.creditOpen) f.influencer().OpenInfluencer(InfluencerTypeEnum::Credit);

    // The query has to come before the action, since it describes the state the action will meet.
    const ActionQuery q = QueryAction(f.game(), c.action);
    EXPECT_EQ(q.refusal, c.refusal);
    EXPECT_EQ(q.cost, c.cost);
    EXPECT_EQ(q.paidWithFreeShop, c.paidWithFreeShop);
    EXPECT_EQ(q.proposesWaiting, c.proposesWaiting);

    EXPECT_EQ(ExecuteAction(f.game(), c.action), c.result);
    // Only a done action paid with money lowers the balance: a buy for 50 takes 100 to 50, while a
    // free shop leaves 20 at 20, and so does an action that is waiting.
    const int64_t paid = c.result == R::Done && !q.paidWithFreeShop ? q.cost : 0;
    EXPECT_EQ(f.game().CurrentMoney(), c.money - paid);
    EXPECT_FALSE(f.shopBrowser(0).displayed) << "the browser is closed again";
    EXPECT_FALSE(f.influencerBrowser().displayed);
    EXPECT_EQ(f.game().AwaitingActionShop() != nullptr, c.result == R::Awaiting);
  }
}

TEST(PlayerActionsTest, TheDayStartsOnceWithAShopAndTheWonPanelTakesTheAnswersItOffers) {
  MapFixture f;
  f.SetEmissions(Emission(2, 3.0f, 100));
  f.milestone().DailyGoals = {5, 8, 10};
  f.milestone().ChainType = MapChainingEnum::Continue;
  f.milestones.push_back(test::SmallMilestone(MilestoneEnum::M1));
  f.Build();

  EXPECT_EQ(QueryAction(f.game(), PlayerAction::StartDay()).refusal, ActionRefusal::NoShopOpen);
  EXPECT_EQ(ExecuteAction(f.game(), PlayerAction::StartDay()), ActionResult::Refused);
  EXPECT_EQ(f.sound.Count("PlayNegativeSound"), 1) << "the refused press is still made";
  // Neither answer is available until the money goal has been reached, even though this milestone
  // can be chained.
  for (auto answer : {PlayerAction::ContinueAtMoneyGoal(), PlayerAction::ChainAtMoneyGoal()}) {
    EXPECT_EQ(QueryAction(f.game(), answer).refusal, ActionRefusal::NotOffered);
  }

  f.OpenShop(0, ShopTypeEnum::Square);
  EXPECT_TRUE(QueryAction(f.game(), PlayerAction::StartDay()).Possible());
  EXPECT_EQ(ExecuteAction(f.game(), PlayerAction::StartDay()), ActionResult::Done);
  // The same action that was possible a moment ago is now refused, because the day is already
  // running.
  EXPECT_EQ(QueryAction(f.game(), PlayerAction::StartDay()).refusal, ActionRefusal::NotAtNight);
  EXPECT_EQ(ExecuteAction(f.game(), PlayerAction::StartDay()), ActionResult::Refused);

  f.RunDay();
  ASSERT_EQ(f.ui().outcome, HeadlessOutcome::MoneyGoalReached);
  EXPECT_TRUE(QueryAction(f.game(), PlayerAction::ContinueAtMoneyGoal()).Possible());
  EXPECT_TRUE(QueryAction(f.game(), PlayerAction::ChainAtMoneyGoal()).Possible());
  EXPECT_EQ(ExecuteAction(f.game(), PlayerAction::ChainAtMoneyGoal()), ActionResult::Done);
  EXPECT_EQ(f.game().MapConfig, f.catalogueMilestone(1));
  // An answer is accepted once: after chaining, the panel no longer offers it.
  EXPECT_EQ(QueryAction(f.game(), PlayerAction::ChainAtMoneyGoal()).refusal, ActionRefusal::NotOffered) << "answered";

  // The second map reaches its goal in the same way but may not be continued and has no milestone
  // to chain to, so neither answer is offered although the outcome is the same.
  MapFixture g;
  g.SetEmissions(Emission(2, 3.0f, 100));
  g.milestone().DailyGoals = {5, 8, 10};
  g.milestone().Continuable = false;
  g.Build();
  g.OpenShop(0, ShopTypeEnum::Square);
  g.StartDay();
  g.RunDay();
  ASSERT_EQ(g.ui().outcome, HeadlessOutcome::MoneyGoalReached);
  EXPECT_EQ(QueryAction(g.game(), PlayerAction::ContinueAtMoneyGoal()).refusal, ActionRefusal::NotOffered);
  EXPECT_EQ(QueryAction(g.game(), PlayerAction::ChainAtMoneyGoal()).refusal, ActionRefusal::NotOffered)
      << "not chained";
}

}  // namespace
}  // namespace qm
