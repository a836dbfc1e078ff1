// Tests of the day history: adding and resetting days, continuing into the next milestone, and the
// records' text forms.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "simulation/day_history.h"

namespace qm {
namespace {

// Builds short runs of day snapshots and checks which of them a map keeps when days are added,
// reset or carried into the next milestone, and how the records print. Days are shared pointers to
// constant records, so maps can hold the same snapshot while their lists change separately.
// Indices and Totals flatten a map's list for comparison.
MapDay Day(int32_t dayIndex, int64_t totalMoney = 0) {
  return std::make_shared<const MapDayModel>(dayIndex, totalMoney / 2, totalMoney, 0, 0, std::vector<ShopModel>{},
                                             std::vector<InfluencerModel>{});
}

std::vector<int32_t> Indices(const MapModel& m) {
  std::vector<int32_t> out;
  for (const MapDay& d : m.Days()) out.push_back(d->DayIndex);
  return out;
}

// The totals tell a replaced day from the one it replaced, which the day indices alone cannot
// show.
std::vector<int64_t> Totals(const MapModel& m) {
  std::vector<int64_t> out;
  for (const MapDay& d : m.Days()) out.push_back(d->CurrentTotalMoney);
  return out;
}

TEST(MapModelTest, AddingADayReplacesThatDayAndEveryLaterOne) {
  MapModel m(MapID("MAP_000", MilestoneEnum::M0));
  for (int32_t i = 1; i <= 4; ++i) m.AddPastDay(Day(i, 100 * i));
  EXPECT_EQ(Indices(m), (std::vector<int32_t>{1, 2, 3, 4}));

  // Day 3 exists already, so days 3 and 4 go before the new one is appended. The total of 999 in
  // place of 300 proves that the old day 3 is gone.
  m.AddPastDay(Day(3, 999));  // replayed after a restart at day 2
  EXPECT_EQ(Indices(m), (std::vector<int32_t>{1, 2, 3}));
  EXPECT_EQ(Totals(m), (std::vector<int64_t>{100, 200, 999}));

  m.AddPastDay(Day(1, 7));  // the map was started again
  EXPECT_EQ(Totals(m), (std::vector<int64_t>{7}));
}

TEST(MapModelTest, ResetToDayIndexKeepsTheDaysUpToIt) {
  const struct {
    int32_t dayIndex;
    // Days with an index up to and including the given one stay. Zero therefore empties the list,
    // and 9, past the last day, changes nothing.
    std::vector<int32_t> kept;
  } cases[] = {{0, {}}, {1, {1}}, {2, {1, 2}}, {3, {1, 2, 3}}, {9, {1, 2, 3}}};
  for (const auto& c : cases) {
    MapModel m(MapID("MAP_000", MilestoneEnum::M0));
    for (int32_t i = 1; i <= 3; ++i) m.AddPastDay(Day(i));
    m.ResetToDayIndex(c.dayIndex);
    EXPECT_EQ(Indices(m), c.kept) << c.dayIndex;
  }
}

TEST(MapModelTest, TheNextMilestoneContinuesACopyOfTheHistory) {
  MapModel m0(MapID("MAP_000", MilestoneEnum::M0));
  m0.AddPastDay(Day(1));
  m0.AddPastDay(Day(2));
  MapModel m1(MapID("MAP_000", MilestoneEnum::M1), m0);
  EXPECT_EQ(m1.MapID(), MapID("MAP_000", MilestoneEnum::M1));
  ASSERT_EQ(m1.Days().size(), 2u);
  EXPECT_EQ(m1.Days()[1], m0.Days()[1]) << "the same snapshot objects";
  // One map grows and the other is emptied, which shows that each has its own list even though the
  // snapshots in it are shared.
  m1.AddPastDay(Day(3));
  m0.ResetToDayIndex(0);
  EXPECT_EQ(m1.Days().size(), 3u);
  EXPECT_TRUE(m0.Days().empty());
}

TEST(DayRecordsTest, ConstructorsCopyTheListsTheyAreGiven) {
  std::vector<ShopModel> shops{{1, ShopTypeEnum::Square, 0}};
  std::vector<InfluencerModel> influencers;
  const MapDayModel day(1, 10, 20, 3, 1, shops, influencers);
  // The caller's lists change after construction; a record that only referred to them would now
  // show two shops and one influencer.
  shops.push_back({2, ShopTypeEnum::Dot, 1});
  influencers.push_back({7, InfluencerTypeEnum::Sales});
  EXPECT_EQ(day.Shops().size(), 1u);
  EXPECT_TRUE(day.Influencers().empty());

  std::vector<MapDay> run{Day(1), Day(2)};
  const BestPerDay best(run);
  run.pop_back();
  ASSERT_EQ(best.SavedMapDays().size(), 2u);
  // Compares pointers, so the list was copied but the days in it were not.
  EXPECT_EQ(best.SavedMapDays()[0], run[0]);
}

TEST(DayRecordsTest, TextFormsForTheLog) {
  const ShopModel shop(4, ShopTypeEnum::HalfSquare, 2);
  EXPECT_EQ(shop.ToString(), "<b>ShopID =</b>4.HalfSquare(2)");
  const InfluencerModel influencer(7, InfluencerTypeEnum::Brainwash);
  EXPECT_EQ(influencer.ToString(), "<b>InfluencerID =</b>7.Brainwash");

  const auto first = std::make_shared<const MapDayModel>(1, 5, 40, 0, 0, std::vector<ShopModel>{shop},
                                                         std::vector<InfluencerModel>{influencer});
  // Each shop and influencer is followed by a tab, so an empty list prints its braces with nothing
  // between. The two zeros passed after the total do not appear in the text.
  const std::string firstText =
      "\t<b>i =</b>1<b> Money =</b>5<b> Tot =</b>40\t<b>Shops ={</b><b>ShopID =</b>4.HalfSquare(2)\t<b>}</b>"
      "\t<b>Infs ={</b><b>InfluencerID =</b>7.Brainwash\t<b>}</b>";
  EXPECT_EQ(first->ToString(), firstText);
  const auto second =
      std::make_shared<const MapDayModel>(2, -3, 60, 0, 0, std::vector<ShopModel>{}, std::vector<InfluencerModel>{});
  // Day 2 starts with a line break and three tabs that day 1 lacks. The record is printed on its
  // own here, so they come from its own values and not from its place in a list.
  const std::string secondText =
      "\n\t\t\t<b>i =</b>2<b> Money =</b>-3<b> Tot =</b>60\t<b>Shops ={</b><b>}</b>"
      "\t<b>Infs ={</b><b>}</b>";
  EXPECT_EQ(second->ToString(), secondText);

  MapModel m(MapID("MAP_000", MilestoneEnum::M1));
  EXPECT_EQ(m.ToString(), "<b>MapID =</b>MAP_000<b>M =</b>M1\t<b>Days ={</b><b>}</b>");
  m.AddPastDay(first);
  m.AddPastDay(second);
  // The map adds a line break after each day, which together with day 2's own leading one leaves a
  // blank line between them. BestPerDay joins the same texts without adding breaks.
  EXPECT_EQ(m.ToString(),
            "<b>MapID =</b>MAP_000<b>M =</b>M1\t<b>Days ={</b>" + firstText + "\n" + secondText + "\n<b>}</b>");
  EXPECT_EQ(BestPerDay({first, second}).ToString(), "\n<b>BestSavedMap ={</b>" + firstText + secondText + "<b>}</b>");
}

}  // namespace
}  // namespace qm
