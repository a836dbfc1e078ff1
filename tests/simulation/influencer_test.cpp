// Influencers: opening, exchanging and closing them with walkers inside their areas, a type the
// location does not offer, walkers leaving the area, and the radius preview.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/runtime/log.h"
#include "simulation/fixture.h"

namespace qm {
namespace {

using test::MapFixture;

// The default map's influencer area covers the first segment from 1 to 9; a walker placed at
// 0.5 crosses into it on its next move.
class InfluencerTest : public ::testing::Test {
 protected:
  void SetUp() override { f.Build(); }

  // The first MoveAlong only gives the walker a time to count from. The second comes one second
  // later and moves it by its speed: from 0.5 to 1.5 at speed 1, or to 8.5 at speed 8, which is
  // still short of the area's end at 9.
  WalkerController& WalkIntoTheArea(float speed = 1.0f) {
    WalkerController& w = f.Spawn(100, 0, speed);
    w.SetTravelForTest(0, 0.5f);
    w.MoveAlong(1000);
    w.MoveAlong(2000);  // crosses the link at 1.0
    return w;
  }

  MapFixture f;
};

TEST_F(InfluencerTest, AClosedInfluencerKeepsItsWalkersAndOpeningActsOnThemAtOnce) {
  InfluencerController& inf = f.influencer();
  WalkerController& w = WalkIntoTheArea();
  ASSERT_EQ(inf.Walkers().size(), 1u);
  EXPECT_EQ(w.Speed(), 1.0f);
  EXPECT_FALSE(w.HasActiveInfluence(InfluencerTypeEnum::Sales));

  // The walker is already inside, so opening must act on the walkers the area holds and not just
  // on those that cross the link later.
  inf.OpenInfluencer(InfluencerTypeEnum::Sales);
  EXPECT_EQ(w.Speed(), 1.5f);
  EXPECT_EQ(inf._influencerIconSprite, "Influencer_Sales");
  EXPECT_FALSE(inf._addInfluencerVisual.visible);

  inf.CloseInfluencer();
  EXPECT_EQ(w.Speed(), 1.0f);
  EXPECT_EQ(inf.Walkers().size(), 1u) << "the area keeps its walkers, open or not";
  EXPECT_TRUE(inf._addInfluencerVisual.visible);
}

TEST_F(InfluencerTest, ATypeTheLocationDoesNotOfferLeavesItEmptyAndSaysSo) {
  InfluencerController& inf = f.influencer();
  std::vector<std::string> errors;
  // The listener writes to a local vector by reference, so it has to be removed by its token
  // before that vector goes away.
  const int token = LogSink::AddListener([&errors](LogLevel level, std::string_view line) {
    if (level == LogLevel::Error) errors.emplace_back(line);
  });
  inf.OpenInfluencer(static_cast<InfluencerTypeEnum>(42));
  LogSink::RemoveListener(token);
  EXPECT_FALSE(inf.IsOpen());
  EXPECT_TRUE(inf._addInfluencerVisual.visible) << "the plus marker shows";
  EXPECT_FALSE(inf._influencerIconVisible);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], "OpenInfluencer ERROR : influencer location " + std::to_string(inf.ID) +
                           " does not offer the influencer type 42; it stays empty");
}

TEST_F(InfluencerTest, ExchangingSalesForBrainwashUndoesTheSpeedAndClearsTheMemory) {
  f.OpenShop(0, ShopTypeEnum::Square);
  InfluencerController& inf = f.influencer();
  inf.OpenInfluencer(InfluencerTypeEnum::Sales);
  WalkerController& w = f.Spawn(100, 0, 0.7f);
  w.MoveAlong(20);
  w.MoveAlong(3020);  // 2.1 further: into the area at 1.0 (1.04 from the next step on) and the shop at 2.0
  ASSERT_EQ(w.State(), WalkerStateEnum::Shopping);
  // The comparison is exact. Sales turns 1.0 into 1.5, yet 0.7 becomes 1.04 and not 1.05, so a
  // change in how the raised speed is rounded fails here.
  ASSERT_EQ(w.Speed(), 1.04f);
  ASSERT_EQ(w.VisitedShops().size(), 1u);

  inf.ExchangeInfluencer(InfluencerTypeEnum::Brainwash);
  EXPECT_EQ(w.Speed(), 0.7f);
  EXPECT_TRUE(w.VisitedShops().empty());
  EXPECT_EQ(inf.InfluencerType(), InfluencerTypeEnum::Brainwash);
}

TEST_F(InfluencerTest, ClosingCreditKeepsTheLoansAlreadyGranted) {
  InfluencerController& inf = f.influencer();
  // Here the influencer opens before the walker arrives, so the influence comes from crossing the
  // link.
  inf.OpenInfluencer(InfluencerTypeEnum::Credit);
  WalkerController& w = WalkIntoTheArea();
  int32_t debtPart = 0;
  int32_t delayed = 0;
  // With Credit active nothing is paid at once for the price of 30; the loan leaves 60 to pay
  // back, and a first instalment of 5 is due one second later, even though the influencer has
  // closed by then.
  EXPECT_EQ(w.Charge(2000, 30, debtPart, delayed, false), 0);
  inf.CloseInfluencer();
  EXPECT_EQ(w.RemainingLoanAmount(), 60);
  EXPECT_EQ(w.PayDueLoan(3000, debtPart), 5);
  EXPECT_EQ(w.Charge(3000, 30, debtPart, delayed, false), 30) << "no new loan once closed";
}

TEST_F(InfluencerTest, LeavingTheAreaDetachesTheWalker) {
  InfluencerController& inf = f.influencer();
  WalkerController& w = WalkIntoTheArea(8.0f);
  ASSERT_EQ(inf.Walkers().size(), 1u);
  // Both sides of the relation are checked, since the area lists its walkers and the walker lists
  // its influencers.
  w.MoveAlong(3000);  // 8 further: out at 9.0
  EXPECT_TRUE(inf.Walkers().empty());
  EXPECT_TRUE(w.Influencers().empty());

  // Two walkers are needed to show that the reset empties the whole list, and it does so without
  // either of them moving.
  WalkIntoTheArea();
  WalkIntoTheArea();
  ASSERT_EQ(inf.Walkers().size(), 2u);
  inf.ResetAndDetachAllWalkers();
  EXPECT_TRUE(inf.Walkers().empty());
}

TEST_F(InfluencerTest, ThePreviewCircleHasTheLocationsDiameter) {
  EXPECT_EQ(f.influencer().Radius(), 4.0f);
  EXPECT_EQ(f.influencer()._radiusPreviewScale, (Vec3{8.0f, 8.0f, 1.0f}));
  EXPECT_EQ(f.influencer().ID, 7);
}

}  // namespace
}  // namespace qm
