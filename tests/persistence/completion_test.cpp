// Completion records: which run becomes the best for its day count, how two copies of a
// completion are reconciled, how completions are loaded into their entry, and their stored form.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "persistence/completion.h"
#include "user_data_test_support.h"

namespace qm {
namespace {

using test::Day;
using test::RunOf;
using test::Totals;

const MapID kMap("MAP_A", MilestoneEnum::M1);

// A completion's positions as the total money of each best's days; empty for an empty position.
using Layout = std::vector<std::vector<int64_t>>;

// An empty position becomes an empty list instead of being skipped, so an index in the layout is
// the index in the completion.
Layout LayoutOf(const MapCompletion& c) {
  Layout layout;
  for (const MapCompletion::Best& b : c.Bests()) {
    layout.push_back(b ? Totals(b->SavedMapDays()) : std::vector<int64_t>{});
  }
  return layout;
}

// A completion holding exactly these positions (each best a run from day 1).
MapCompletion WithLayout(const Layout& layout, int32_t resetVersion = 0) {
  // Building through the stored form allows layouts with gaps and a chosen reset version, which
  // playing runs in order would not give directly. It also yields a completion with no uncommitted
  // changes, which later checks rely on.
  MCV0 stored;
  stored.rzt = resetVersion;
  stored.id = kMap.ID;
  stored.m = ToInt(kMap.Milestone);
  for (const auto& totals : layout) {
    MCBst best;
    for (const MapDay& d : RunOf(totals)) best.days.push_back(ToMCDay(*d));
    stored.bsts.push_back(best);
  }
  return MapCompletion(stored);
}

// A run of n days competes for index n - 1, and its last total must be strictly higher to win.
// Against {80, 400}, the run {90, 399} loses despite its better first day, while {10, 401} wins
// and replaces the whole list.
TEST(CompletionBest, ARunCompetesForThePositionOfItsLastDay) {
  const struct {
    const char* name;
    Layout before;
    std::vector<int64_t> run;
    bool becameBest;
    Layout after;
  } cases[] = {
      {"an empty run changes nothing", {{100}}, {}, false, {{100}}},
      {"first best for that day count", {{100}}, {100, 250}, true, {{100}, {100, 250}}},
      {"a tie keeps the older best", {{}, {}, {50, 200, 500}}, {90, 300, 500}, false, {{}, {}, {50, 200, 500}}},
      {"a lower total keeps the older best", {{}, {80, 400}}, {90, 399}, false, {{}, {80, 400}}},
      {"a higher total replaces the best", {{}, {80, 400}}, {10, 401}, true, {{}, {10, 401}}},
      {"an empty position is filled", {{}, {}, {1, 2, 3}}, {7, 8}, true, {{}, {7, 8}, {1, 2, 3}}},
      {"a long run appends empty positions",
       {{10}, {10, 20}},
       {1, 2, 3, 4, 5},
       true,
       {{10}, {10, 20}, {}, {}, {1, 2, 3, 4, 5}}},
      {"only the last day competes", {{500}, {500, 900}}, {600, 800}, false, {{500}, {500, 900}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MapCompletion completion = WithLayout(c.before);
    EXPECT_EQ(completion.CheckLastAndUpdateAsBestIfNeeded(RunOf(c.run), false), c.becameBest);
    EXPECT_EQ(LayoutOf(completion), c.after);
    // The completion was loaded without changes, so the flag can be set only by the call above,
    // and it must stay clear when the run is refused.
    EXPECT_EQ(completion.HasLocallyUncommitedChanges(), c.becameBest);
  }
}

TEST(CompletionBest, MaximumTotalMoneyFollowsTheBestsUnlessSkipped) {
  MapCompletion completion = WithLayout({{100}, {100, 300}});
  EXPECT_EQ(completion.MaxTotalMoney(), 300);
  // Passing true stores the run but leaves the maximum alone: 700 is now at index 2 while the
  // maximum still reads 300. The caller then has to recalculate it, as below.
  ASSERT_TRUE(completion.CheckLastAndUpdateAsBestIfNeeded(RunOf({1, 2, 700}), true));
  EXPECT_EQ(completion.MaxTotalMoney(), 300);
  completion.RecalculateMaxTotalMoney();
  EXPECT_EQ(completion.MaxTotalMoney(), 700);
  // With false the maximum is brought up to date in the same call, going from 700 to 900.
  ASSERT_TRUE(completion.CheckLastAndUpdateAsBestIfNeeded(RunOf({1, 2, 3, 900}), false));
  EXPECT_EQ(completion.MaxTotalMoney(), 900);
}

TEST(CompletionBest, ANewCompletionHoldsItsFirstRunAtTheLastPosition) {
  const MapCompletion completion(kMap, RunOf({40, 90, 60}));
  EXPECT_EQ(LayoutOf(completion), (Layout{{}, {}, {40, 90, 60}}));
  // The maximum is taken over all the days of a best, not just its last one: of 40, 90 and 60 it
  // is 90, although 60 is the total that competes for the position.
  EXPECT_EQ(completion.MaxTotalMoney(), 90);
  EXPECT_EQ(completion.ResetVersion(), 0);
  EXPECT_TRUE(completion.HasLocallyUncommitedChanges());
  EXPECT_TRUE(MapCompletion(kMap, {}).Bests().empty());
}

TEST(CompletionBest, BestTotalMoneyAtAnIndex) {
  // The total at an index is that of the best's last day, so index 3 gives 4. An empty position
  // and an index outside the list, such as -1 or 5, both give 0 and no best instead of failing.
  const MapCompletion completion = WithLayout({{100}, {}, {}, {1, 2, 3, 4}, {5, 6, 7, 8, 900}});
  const struct {
    int32_t index;
    int64_t total;
    bool hasBest;
  } cases[] = {{-1, 0, false}, {0, 100, true}, {1, 0, false}, {3, 4, true}, {4, 900, true}, {5, 0, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.index);
    EXPECT_EQ(completion.GetBestTotalMoneyAtIndex(c.index), c.total);
    EXPECT_EQ(completion.GetBestAtIndex(c.index) != nullptr, c.hasBest);
  }
}

TEST(CompletionBest, AKeptBestSharesTheSnapshotsButNotTheList) {
  std::vector<MapDay> run = RunOf({10, 20});
  MapCompletion completion(kMap, run);
  // The caller's list grows after the completion was built, yet the kept best must still have two
  // days.
  run.push_back(Day(3, 30));
  ASSERT_NE(completion.GetBestAtIndex(1), nullptr);
  EXPECT_EQ(completion.GetBestAtIndex(1)->SavedMapDays().size(), 2u);
  // MapDay is a handle that is dereferenced to reach the day, so this compares handles: the kept
  // list refers to the same day object as the caller's.
  EXPECT_EQ(completion.GetBestAtIndex(1)->SavedMapDays()[0], run[0]);
}

// The reset versions are compared before any totals. A lower one is ignored even with better
// bests, a higher one clears this copy and passes on its version, and equal ones are compared
// position by position. In the equal case 150 beats 100 at index 0, 200 holds against 180 at index
// 1, and the missing index 2 is filled.
TEST(CompletionMerge, TheCopyResetLaterWinsThenBetterBestsAreTaken) {
  const struct {
    const char* name;
    Layout mine;
    int32_t myVersion;
    Layout other;
    int32_t otherVersion;
    bool changed;
    Layout after;
    int32_t versionAfter;
  } cases[] = {
      {"a stale copy is ignored", {{100}}, 2, {{900}, {900, 950}}, 1, false, {{100}}, 2},
      {"a copy reset later clears this one first", {{100}, {100, 200}}, 0, {{}, {5, 50}}, 1, true, {{}, {5, 50}}, 1},
      {"a copy reset later with no bests still clears", {{100}}, 0, {}, 1, true, {}, 1},
      {"same version takes the better positions",
       {{100}, {100, 200}},
       1,
       {{150}, {150, 180}, {1, 2, 3}},
       1,
       true,
       {{150}, {100, 200}, {1, 2, 3}},
       1},
      {"same version with nothing better changes nothing",
       {{100}, {100, 200}},
       0,
       {{100}, {90, 150}},
       0,
       false,
       {{100}, {100, 200}},
       0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MapCompletion mine = WithLayout(c.mine, c.myVersion);
    const MapCompletion other = WithLayout(c.other, c.otherVersion);
    EXPECT_EQ(mine.MergeWith(&other), c.changed);
    EXPECT_EQ(LayoutOf(mine), c.after);
    EXPECT_EQ(mine.ResetVersion(), c.versionAfter);
    // The expected maximum is worked out from the expected layout over all days. Starting at 0
    // covers the case where the merge leaves no bests.
    int64_t max = 0;
    for (const auto& totals : c.after) {
      for (int64_t t : totals) max = std::max(max, t);
    }
    EXPECT_EQ(mine.MaxTotalMoney(), max);
  }
  MapCompletion mine = WithLayout({{100}});
  EXPECT_FALSE(mine.MergeWith(nullptr));
}

TEST(CompletionMerge, AnOtherBestWhoseLengthDoesNotMatchItsPositionIsNotOffered) {
  MapCompletion mine = WithLayout({{100}});
  MCV0 stored = WithLayout({{}, {}}).ToMCV0();
  // The 999 would win at index 0, where a one-day run belongs, and index 1 is free in the other
  // completion. It must be neither moved to the first nor accepted at the second.
  for (const MapDay& d : RunOf({999})) stored.bsts[1].days.push_back(ToMCDay(*d));  // one day at position 1
  const MapCompletion other(stored);
  EXPECT_FALSE(mine.MergeWith(&other));
  EXPECT_EQ(LayoutOf(mine), (Layout{{100}}));
}

TEST(CompletionEntry, MergingIntoAnEntryWithoutTheCompletionAddsItOnlyWhenItChanged) {
  MapEntryCompletion entry("E0");
  // This copy has no bests and reset version 0, so merging it changes nothing and the entry must
  // not gain an empty completion.
  const MapCompletion nothing = WithLayout({});
  EXPECT_FALSE(entry.MergeMapCompletionWith(kMap, &nothing));
  EXPECT_TRUE(entry.MapCompletions().empty());
  const MapCompletion some = WithLayout({{10}, {10, 20}});
  EXPECT_TRUE(entry.MergeMapCompletionWith(kMap, &some));
  ASSERT_NE(entry.GetMapCompletion(kMap), nullptr);
  EXPECT_EQ(LayoutOf(*entry.GetMapCompletion(kMap)), (Layout{{10}, {10, 20}}));
}

TEST(CompletionEntry, AnEndedDayCreatesOrFeedsTheCompletion) {
  MapEntryCompletion entry("E0");
  EXPECT_TRUE(entry.UpdateMapCompletion(kMap, Day(1, 70), RunOf({70}), false));
  ASSERT_NE(entry.GetMapCompletion(kMap), nullptr);
  EXPECT_EQ(LayoutOf(*entry.GetMapCompletion(kMap)), (Layout{{70}}));
  // At the end of the map the last day is not in the history yet: it is appended to the copy.
  EXPECT_TRUE(entry.UpdateMapCompletion(kMap, Day(2, 150), RunOf({70}), true));
  // The history {70} plus the ended day of 150 makes a two-day run, so it lands at index 1 and
  // leaves the one-day best alone.
  EXPECT_EQ(LayoutOf(*entry.GetMapCompletion(kMap)), (Layout{{70}, {70, 150}}));
  // A total of 60 loses to 70. The false result here means no new best, and the entry still has
  // its single completion.
  EXPECT_FALSE(entry.UpdateMapCompletion(kMap, Day(1, 60), RunOf({60}), false));
  EXPECT_EQ(entry.MapCompletions().size(), 1u);
}

TEST(CompletionEntry, ForcedResetClearsTheCompletionAndRaisesItsVersion) {
  MapEntryCompletion entry("E0");
  entry.LoadSavedMapCompletion(WithLayout({{10}, {10, 20}}, 4).ToMCV0());
  // Resetting a map the entry has no completion for must pass without failing and leave kMap's
  // completion to the next call.
  entry.UserForceResetMapCompletion(MapID("OTHER", MilestoneEnum::M0));
  entry.UserForceResetMapCompletion(kMap);
  const MapCompletion& c = *entry.GetMapCompletion(kMap);
  EXPECT_TRUE(c.Bests().empty());
  EXPECT_EQ(c.MaxTotalMoney(), 0);
  // The version goes from 4 to 5. That makes the reset last: in a merge, a copy still at 4 is now
  // stale and ignored, whereas at an equal version its bests would fill the cleared positions
  // again.
  EXPECT_EQ(c.ResetVersion(), 5);
  EXPECT_TRUE(c.HasLocallyUncommitedChanges());
}

TEST(CompletionEntry, LoadingTheSameMilestoneTwiceKeepsTheFirstAndLogsTheInconsistency) {
  // The recorder has to exist before the loads, since the message checked at the end is logged
  // during the second one.
  const test::LogRecorder log;
  MapEntryCompletion entry("E7");
  entry.LoadSavedMapCompletion(WithLayout({{10}}).ToMCV0());
  entry.LoadSavedMapCompletion(WithLayout({{99}, {99, 999}}).ToMCV0());
  ASSERT_EQ(entry.MapCompletions().size(), 1u);
  // The second copy has better totals and a longer run, yet nothing of it is taken: loading does
  // not merge as MergeWith does.
  EXPECT_EQ(LayoutOf(entry.MapCompletions()[0]), (Layout{{10}}));
  EXPECT_FALSE(entry.MapCompletions()[0].HasLocallyUncommitedChanges());
  EXPECT_TRUE(log.Has("INCONSISTENCY : Trying to load Identical Saved MAPID (MAP_A,M1) INTO ENTRY (E7)."));
}

TEST(CompletionGame, EntriesFollowTheCatalogueAndAreCreatedOnDemand) {
  const MapEntryConfigLibrarySO catalogue = test::Catalogue(3);
  GameCompletion game;
  game.AddMapEntriesFromConfigLibrary(catalogue);
  std::vector<std::string> ids;
  for (const auto& e : game.MapEntryCompletions()) ids.push_back(e.EntryID());
  EXPECT_EQ(ids, (std::vector<std::string>{"E0", "E1", "E2"}));

  // No entry has this ID yet, so the update creates one and appends it after those from the
  // catalogue.
  EXPECT_TRUE(game.UpdateMapCompletion("ELSEWHERE", kMap, Day(1, 5), RunOf({5}), false));
  EXPECT_EQ(game.MapEntryCompletions().back().EntryID(), "ELSEWHERE");
  EXPECT_TRUE(game.HasMapCompletionLocallyUncommitedChanges("ELSEWHERE", kMap));
  // An entry without the completion answers false for changes and null for the completion, so
  // callers may ask before anything was played.
  EXPECT_FALSE(game.HasMapCompletionLocallyUncommitedChanges("E0", kMap));
  EXPECT_EQ(game.GetMapCompletion("E0", kMap), nullptr);
  // Entries are matched by exact ID and completions by ID string and milestone.
  EXPECT_EQ(game.GetMapCompletion("elsewhere", kMap), nullptr);
  EXPECT_EQ(game.GetMapCompletion("ELSEWHERE", MapID("MAP_A", MilestoneEnum::M0)), nullptr);
}

TEST(CompletionStoredForm, PositionsVersionAndDaysComeBackAsStored) {
  const std::vector<MapDay> run = {
      Day(1, 10, {ShopModel(3, ShopTypeEnum::Diamond, 0)}),
      Day(2, 40, {ShopModel(3, ShopTypeEnum::Diamond, 1), ShopModel(5, ShopTypeEnum::Dot, 0)},
          {InfluencerModel(2, InfluencerTypeEnum::Sales)}),
      Day(3, 90)};
  MapCompletion completion(kMap, run);
  // Reset drops the best taken by the constructor and sets the version to 2. The run must be
  // offered again afterwards, or there would be no positions to store.
  completion.Reset(2);
  ASSERT_TRUE(completion.CheckLastAndUpdateAsBestIfNeeded(run, false));

  const MCV0 stored = completion.ToMCV0();
  EXPECT_EQ(stored.v, 0);
  EXPECT_EQ(stored.rzt, 2);
  EXPECT_EQ(stored.id, std::optional<std::string>("MAP_A"));
  EXPECT_EQ(stored.m, 1);
  // The two empty positions are stored as bests without days. Leaving them out would move the
  // three-day run to index 0, which stands for one-day runs.
  ASSERT_EQ(stored.bsts.size(), 3u);
  EXPECT_TRUE(stored.bsts[0].days.empty());
  EXPECT_TRUE(stored.bsts[1].days.empty());
  ASSERT_EQ(stored.bsts[2].days.size(), 3u);
  const MCDay& second = stored.bsts[2].days[1];
  EXPECT_EQ(second.id, 2);
  EXPECT_EQ(second.tot, 40);
  // The 20 here and the 6 below are not written in the run above; they come out of the Day helper,
  // so changing that helper affects these checks.
  EXPECT_EQ(second.mon, 20);
  EXPECT_EQ(second.dbt, 6);
  EXPECT_EQ(second.nbF, 1);
  // Types are stored as numbers, here 8 for Diamond, 6 for Dot and 2 for Sales. Changing those
  // values would make completions already stored read back differently.
  EXPECT_EQ(second.shps, (std::vector<MCShp>{MCShp{3, 8, 1}, MCShp{5, 6, 0}}));
  EXPECT_EQ(second.infs, std::optional(std::vector<MCInf>{MCInf{2, 2}}));
  // A day without influencers stores an empty array, not an absent one.
  EXPECT_EQ(stored.bsts[2].days[2].infs, std::optional(std::vector<MCInf>{}));

  const MapCompletion loaded(stored);
  EXPECT_EQ(loaded.ResetVersion(), 2);
  EXPECT_EQ(loaded.MapID(), kMap);
  EXPECT_EQ(loaded.Bests().size(), 3u);
  EXPECT_EQ(loaded.GetBestAtIndex(0), nullptr);
  EXPECT_EQ(loaded.GetBestAtIndex(1), nullptr);
  ASSERT_NE(loaded.GetBestAtIndex(2), nullptr);
  for (size_t i = 0; i < run.size(); ++i) {
    // Loading builds new day objects, so the days are compared by their values and not by handle.
    EXPECT_TRUE(loaded.GetBestAtIndex(2)->SavedMapDays()[i]->SameValues(*run[i])) << i;
  }
  EXPECT_EQ(loaded.MaxTotalMoney(), 90);
  EXPECT_FALSE(loaded.HasLocallyUncommitedChanges());
  // Storing the loaded completion again must give an equal record, so a load and save cycle loses
  // nothing that the stored form holds.
  EXPECT_EQ(loaded.ToMCV0(), stored);
}

TEST(CompletionStoredForm, AbsentInfluencersAndBestsReadAsNone) {
  MCV0 stored;
  stored.id = "MAP_A";
  stored.m = 1;
  // With no bests in the record there are no positions at all, not one empty position.
  EXPECT_TRUE(MapCompletion(stored).Bests().empty());
  MCBst best;
  // The last field is absent here, unlike the empty array written when saving. Both have to read
  // as a day without influencers.
  best.days.push_back(MCDay{1, 5, 10, 0, 1, {MCShp{3, 8, 0}}, std::nullopt});
  stored.bsts.push_back(best);
  const MapCompletion loaded(stored);
  ASSERT_NE(loaded.GetBestAtIndex(0), nullptr);
  EXPECT_TRUE(loaded.GetBestAtIndex(0)->SavedMapDays()[0]->Influencers().empty());
  // The stored type 8 comes back as Diamond, the reverse of the conversion checked in the previous
  // test.
  EXPECT_EQ(loaded.GetBestAtIndex(0)->SavedMapDays()[0]->Shops(),
            (std::vector<ShopModel>{ShopModel(3, ShopTypeEnum::Diamond, 0)}));
}

}  // namespace
}  // namespace qm
