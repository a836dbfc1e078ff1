// Settings, templates and catalogue files: what they load to, and one clear line for each kind
// of mistake.
#include "config/loaders.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>
#include "support/test_files.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace qm {
namespace {

using test::TempDir;
using test::Edit;
// Binds the shared helper to json::DataError, so a test here hands over just a callable and gets
// back the message text to compare. The load has to happen inside that callable, as in `[&] {
// load(file); }`, because an exception thrown before the helper runs would escape the test.
inline std::string ErrorOf(const std::function<void()>& load) { return test::ErrorOf<json::DataError>(load); }

using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

namespace fs = std::filesystem;

// One mistake made by a text edit of a valid fixture: the case replaces `from` with `to` and
// expects `message`. Keep each case to a single change, so that the reported error can come from
// nothing else in the file.
struct BadCase {
  const char* name;
  // Exact fixture text, spaces and quotes included, so reformatting a fixture means updating the
  // cases that quote it. Choose a piece long enough to name one place: "milestone": "M0" occurs
  // several times in kCatalogue, while the whole mapID object with M1 occurs once.
  const char* from;
  // May be empty, which deletes the matched text. That is how the cases for absent keys are made,
  // with the trailing comma included in `from` so the result is still valid JSON.
  const char* to;
  const char* message;  // expected after "<file>: "
};

// Loads every edited fixture and expects its message as the whole line after the file name.
template <class Load>
void ExpectFailures(const std::string& fixture, const std::string& fileName, std::initializer_list<BadCase> cases,
                    Load load) {
  // The temporary directory is created inside the loop, so a case can't read the file that an
  // earlier case wrote under the same name.
  for (const BadCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    // The edit yields a new string and leaves `fixture` untouched, so each case starts from the
    // valid text and mistakes do not pile up from one case to the next.
    const fs::path file = dir.Write(fileName, Edit(fixture, c.from, c.to));
    const std::string message = ErrorOf([&] { load(file); });
    // The prefix is the full path as given to the loader, not just the file name.
    EXPECT_THAT(message, StartsWith(file.string() + ": "));
    // A substring match lets a case stop partway through a long message. "/TimeScaleDaySpeed:
    // expected 3 time scales", for instance, does not pin the words that follow. The location at
    // the start should still be given, since it shows that the right item was blamed.
    EXPECT_THAT(message, HasSubstr(c.message));
    // An error must fit on one line, whatever text from the file it quotes.
    EXPECT_THAT(message, Not(HasSubstr("\n")));
  }
}

// ---------------------------------------------------------------------------------------------

const std::string kSettings = R"({
  "EmitterTypeColors": [[1, 0, 0, 1], [0, 1, 0, 1], [0, 0, 1, 1], [1, 1, 0, 1]],
  "EmitterTypeFrequencyLineColors": [[1, 0, 0, 0.5], [0, 1, 0, 0.5], [0, 0, 1, 0.5], [1, 1, 0, 0.5]],
  "TimeScaleDaySpeed": [1, 2.5, 4],
  "UnLockMapEntryIndex": 3,
  "HighlightColor": [1, 0.8, 0.2, 1],
  "DarkGrayColor": [0.2, 0.2, 0.2, 1],
  "ShopBrowserItem_BGColor": [0.1, 0.1, 0.1, 1],
  "ShopBrowserItem_ManagedColor": [0.3, 0.3, 0.3, 1],
  "EntryMapCompleted_BGColor": [0, 0.5, 0, 1],
  "NegativeColor": [1, 0, 0, 1],
  "RainSettings": [{"Quantity": 200, "Angle": 10, "Speed": 8, "ScaleY": 1.5, "Alpha": 0.6,
                    "SoundVolume": 0.4, "ThunderRiskPct": 0.3}],
  "SnowSettings": [{"Angle": 5, "Quantity": 40, "Speed": 2, "NoiseStrength": 0.3, "Position": [0, 6, 1]}],
  "ThunderPositions": [[-3, 4], [2, 5]],
  "ShootingStarSprites": ["star_a", "star_b"],
  "TargetFPS": 60
})";

// Covers both halves of the settings contract: written keys reach their fields, and optional keys
// that the file leaves out fall back to the values of a default-built SettingsSO.
TEST(LoadSettings, ReadsAuthoredValuesAndKeepsDefaults) {
  TempDir dir;
  // The fixture has no FixedStep, so this edit adds one. The value 0.01 lies within the accepted
  // range, which is above 0 and at most 0.1.
  const SettingsSO s = LoadSettings(
      dir.Write("settings.json", Edit(kSettings, "\"TargetFPS\": 60", "\"TargetFPS\": 60, \"FixedStep\": 0.01")));
  // Colours are stored in the order A, B, C, D, so type C must give the third item of
  // EmitterTypeColors, [0, 0, 1, 1]. Looking up a middle type would reveal an index that is off by
  // one.
  EXPECT_EQ(s.GetEmitterTypeColor(EmitterTypeEnum::C), (Color{0, 0, 1, 1}));
  // Type D reads the fourth item. The alpha of 0.5 also tells this list from EmitterTypeColors,
  // whose fourth colour is the same but for an alpha of 1.
  EXPECT_EQ(s.GetEmitterTypeFrequencyLineColor(EmitterTypeEnum::D), (Color{1, 1, 0, 0.5f}));
  // Time scales are looked up by position too: Speed takes the middle one of [1, 2.5, 4].
  EXPECT_EQ(s.TimeScaleFor(DaySpeedEnum::Speed), 2.5f);
  EXPECT_EQ(s.UnLockMapEntryIndex, 3);
  // EXPECT_EQ on floats is exact. It holds because 0.8 and 0.2 from the file must end up as the
  // same floats as the literals 0.8f and 0.2f; a double literal would not compare equal.
  EXPECT_EQ(s.HighlightColor, (Color{1, 0.8f, 0.2f, 1}));
  // ASSERT rather than EXPECT, because the next lines index the vector and would read past its end
  // if it were empty.
  ASSERT_EQ(s.Rain.size(), 1u);
  EXPECT_EQ(s.Rain[0].Quantity, 200);
  EXPECT_EQ(s.Rain[0].ThunderRiskPct, 0.3f);
  ASSERT_EQ(s.Snow.size(), 1u);
  EXPECT_EQ(s.Snow[0].Speed, 2);
  EXPECT_EQ(s.Snow[0].Position, (Vec3{0, 6, 1}));
  EXPECT_EQ(s.ThunderPositions.size(), 2u);
  EXPECT_EQ(s.ShootingStarSprites.back(), "star_b");
  EXPECT_EQ(s.TargetFPS, 60);
  EXPECT_EQ(s.FixedStep, 0.01f);
  // Absent keys keep the record's defaults.
  const SettingsSO defaults;
  // Compared with a default-built record instead of literals, so changing a default needs no
  // change here.
  EXPECT_EQ(s.SavedGameSessionFileName, defaults.SavedGameSessionFileName);
  EXPECT_EQ(s.CameraReferenceScreenRatio, defaults.CameraReferenceScreenRatio);
  EXPECT_EQ(s.ShootingStarStartPositionMin, defaults.ShootingStarStartPositionMin);
}

// A bad value is located by the path to the item itself, as in /HighlightColor/0, while an absent
// key is reported on the object that lacks it. Deleting Alpha therefore gives /RainSettings/0:
// missing key "Alpha", and deleting NegativeColor, a key of the top-level object, gives a message
// with no path at all.
TEST(LoadSettings, RejectsBadValues) {
  // Several values sit just outside a limit: -2 for an index whose minimum is -1, and 0 for a
  // frame rate that starts at 1. FixedStep is tried on both sides of its range, with 0 and 0.2.
  // Replacing the whole TargetFPS entry is possible because that key is optional. For the same
  // reason the misspelt TargetFps has to be refused as unknown, or the author's value would
  // quietly give way to the default.
  ExpectFailures(kSettings, "settings.json",
                 {
                     {"authored key missing", "\"NegativeColor\": [1, 0, 0, 1],", "", "missing key \"NegativeColor\""},
                     {"three emitter colours", "[[1, 0, 0, 1], [0, 1, 0, 1], [0, 0, 1, 1], [1, 1, 0, 1]]",
                      "[[1, 0, 0, 1], [0, 1, 0, 1], [0, 0, 1, 1]]",
                      "/EmitterTypeColors: expected 4 colours, one per emitter type A, B, C, D, found 3 items"},
                     {"colour out of range", "[1, 0.8, 0.2, 1]", "[1.5, 0.8, 0.2, 1]",
                      "/HighlightColor/0: must be between 0 and 1, found 1.5"},
                     {"colour with three parts", "[0.2, 0.2, 0.2, 1]", "[0.2, 0.2, 0.2]",
                      "/DarkGrayColor: expected [r, g, b, a], found 3 items"},
                     {"zero time scale", "[1, 2.5, 4]", "[1, 0, 4]", "/TimeScaleDaySpeed/1: must be greater than 0"},
                     {"two time scales", "[1, 2.5, 4]", "[1, 2.5]", "/TimeScaleDaySpeed: expected 3 time scales"},
                     {"unlock index", "\"UnLockMapEntryIndex\": 3", "\"UnLockMapEntryIndex\": -2",
                      "/UnLockMapEntryIndex: must be at least -1, found -2"},
                     {"fixed step too long", "\"TargetFPS\": 60", "\"FixedStep\": 0.2",
                      "/FixedStep: the fixed step must be greater than 0 and at most 0.1 seconds, found 0.2"},
                     {"fixed step zero", "\"TargetFPS\": 60", "\"FixedStep\": 0", "/FixedStep: the fixed step"},
                     {"typo", "\"TargetFPS\": 60", "\"TargetFps\": 60", "/TargetFps: unknown key \"TargetFps\""},
                     {"rain key missing", "\"Alpha\": 0.6,", "", "/RainSettings/0: missing key \"Alpha\""},
                     {"snow position", "[0, 6, 1]", "[0, 6]", "/SnowSettings/0/Position: expected [x, y, z]"},
                     {"thunder point", "[-3, 4]", "[-3, \"4\"]", "/ThunderPositions/0/1: expected a number"},
                     {"save file name", "\"TargetFPS\": 60", "\"SavedGameDataFileName\": \"../data\"",
                      "/SavedGameDataFileName: expected a file name (a plain file name), found \"../data\""},
                     {"frame rate", "\"TargetFPS\": 60", "\"TargetFPS\": 0", "/TargetFPS: must be at least 1"},
                 },
                 [](const fs::path& f) { LoadSettings(f); });
}

// ---------------------------------------------------------------------------------------------

const std::string kShops = R"({ "shopConfigs": [
  { "shopType": "HorizontalLine",
    "levels": [ { "buyingCost": 40, "revenuePerWalker": 6, "dismissTime": 1.2, "windows": 1 },
                { "buyingCost": 90, "revenuePerWalker": 9, "dismissTime": 1.1, "windows": 2 } ] },
  { "shopType": "Square",
    "levels": [ { "buyingCost": 0, "revenuePerWalker": 0, "dismissTime": 0.5, "windows": 3 } ] }
] })";

// The two shop types have different numbers of levels, two and one, so levels attached to the
// wrong type would show up in the size checks or the values.
TEST(LoadShopTemplate, ReadsTypesAndLevelsInOrder) {
  TempDir dir;
  const auto shops = LoadShopTemplate(dir.Write("shop.json", kShops));
  ASSERT_EQ(shops.size(), 2u);
  EXPECT_EQ(shops[0].ShopType, ShopTypeEnum::HorizontalLine);
  ASSERT_EQ(shops[0].ShopLevelConfigs.size(), 2u);
  // Index 1 is the second level in the file; its cost of 90 differs from the first level's 40, so
  // a change of order would be noticed.
  EXPECT_EQ(shops[0].ShopLevelConfigs[1].BuyingCost, 90);
  EXPECT_EQ(shops[0].ShopLevelConfigs[1].RevenuePerWalker, 9);
  EXPECT_EQ(shops[0].ShopLevelConfigs[1].DismissTime, 1.1f);
  // The count includes the level at the given index: levels 0 and 1 have 1 and 2 windows, giving
  // 3. Stopping before index 1 would give 1.
  EXPECT_EQ(shops[0].CumulatedNumberOfWindowsUntilIndex(1), 3);
  EXPECT_EQ(shops[1].ShopType, ShopTypeEnum::Square);
}

// Zero is a legal cost and revenue, as the Square level in kShops shows, so those two are tested
// with -1 and 9.5 instead. The dismiss time must be above 0 and a level needs at least 1 window,
// so there zero itself is the bad value.
TEST(LoadShopTemplate, RejectsBadValues) {
  // The "no types" case empties shopConfigs and parks the old array under a new key x, which keeps
  // the JSON well formed. That key is unknown as well, so the case also expects the empty list to
  // be reported ahead of it. In the "twice" case the error is placed on the second occurrence and
  // points back to the first.
  ExpectFailures(
      kShops, "shop.json",
      {
          {"None", "\"Square\"", "\"None\"", "/shopConfigs/1/shopType: unknown shop type \"None\""},
          {"unknown", "\"Square\"", "\"Circle\"", "unknown shop type \"Circle\" (expected one of: HorizontalLine,"},
          {"twice", "\"Square\"", "\"HorizontalLine\"",
           "/shopConfigs/1/shopType: shop type HorizontalLine appears twice (also /shopConfigs/0)"},
          {"no level", "[ { \"buyingCost\": 0, \"revenuePerWalker\": 0, \"dismissTime\": 0.5, \"windows\": 3 } ]", "[]",
           "/shopConfigs/1/levels: expected at least one level"},
          {"dismiss time", "\"dismissTime\": 0.5", "\"dismissTime\": 0",
           "/shopConfigs/1/levels/0/dismissTime: must be greater than 0, found 0"},
          {"windows", "\"windows\": 3", "\"windows\": 0", "/shopConfigs/1/levels/0/windows: must be at least 1"},
          {"cost", "\"buyingCost\": 90", "\"buyingCost\": -1",
           "/shopConfigs/0/levels/1/buyingCost: must be at least 0"},
          {"revenue", "\"revenuePerWalker\": 9", "\"revenuePerWalker\": 9.5",
           "/shopConfigs/0/levels/1/revenuePerWalker: expected an integer"},
          {"no types", "\"shopConfigs\": [", "\"shopConfigs\": [], \"x\": [", "/shopConfigs: expected at least one"},
      },
      [](const fs::path& f) { LoadShopTemplate(f); });
}

// Two types are enough for a valid file: Brainwash, which the error text lists as a known type, is
// left out here. The costs differ so that the bare text 250 picks out the second record when a
// case edits it.
const std::string kInfluencers =
    R"({ "influencerConfigs": [ { "influencerType": "Credit", "buyingCost": 300 },
                                { "influencerType": "Sales", "buyingCost": 250 } ] })";

TEST(LoadInfluencerTemplate, ReadsTypesInOrder) {
  TempDir dir;
  const auto influencers = LoadInfluencerTemplate(dir.Write("influencer.json", kInfluencers));
  ASSERT_EQ(influencers.size(), 2u);
  // Reads the second record, so the type and cost have to come from the same item and in file
  // order.
  EXPECT_EQ(influencers[1].InfluencerType, InfluencerTypeEnum::Sales);
  EXPECT_EQ(influencers[1].BuyingCost, 250);
}

// None is refused like a misspelt name, and the message lists just the types that may be written.
// An extra key such as radius is an error even when the keys around it are complete and valid.
TEST(LoadInfluencerTemplate, RejectsBadValues) {
  ExpectFailures(
      kInfluencers, "influencer.json",
      {
          {"twice", "\"Sales\"", "\"Credit\"",
           "/influencerConfigs/1/influencerType: influencer type Credit appears twice"},
          {"None", "\"Sales\"", "\"None\"",
           "unknown influencer type \"None\" (expected one of: Credit, Sales, Brainwash)"},
          {"cost", "250", "-5", "/influencerConfigs/1/buyingCost: must be at least 0, found -5"},
          {"extra key", "\"buyingCost\": 300", "\"buyingCost\": 300, \"radius\": 2", "unknown key \"radius\""},
      },
      [](const fs::path& f) { LoadInfluencerTemplate(f); });
}

// ---------------------------------------------------------------------------------------------

const std::string kCatalogue = R"({
  "entries": [
    { "id": "MAP_000", "title": "Fernhollow", "vignette": "vignette_map_000", "music": "music_a",
      "milestones": [
        { "mapID": { "id": "MAP_000", "milestone": "M0" }, "sceneName": "MAP_000", "dailyGoals": [200, 600, 1500] },
        { "mapID": { "id": "MAP_000", "milestone": "M1" }, "sceneName": "MAP_000", "overrideMusic": "music_b",
          "dailyGoals": [300, 900, 2000, 4000], "lastDailyGoalIsObjective": false, "startingMoney": 50,
          "startingNbFreeShop": 2, "allowAwaitingAction": false, "continuable": false, "forceToAccept": true,
          "chainType": "Continue", "leaderboard": "board_000", "achievement": "Completed_MAP_000",
          "soluce": { "hintShops": [ { "id": 1, "position": [0.0, 0.5] }, { "id": 2, "position": [1, 1] } ],
                      "steps": [ { "shopHintID": 2, "shopType": "Square", "shopUpgradeLevel": 1 } ] } }
      ] },
    { "id": "MAP_001", "title": "Saltmarsh", "vignette": null, "music": null,
      "milestones": [ { "mapID": { "id": "SALT", "milestone": "M0" }, "sceneName": "MAP_001", "dailyGoals": [0] } ] }
  ],
  "mapOfTheMoment": { "entryID": "MAP_001", "calendarEventType": "Default",
                      "map": { "mapID": { "id": "MOTM_01", "milestone": "M0" }, "sceneName": "MOTM_01", "dailyGoals": [500] } },
  "calendar": [ { "month": 10, "day": 31,
                  "mapOfTheMoment": { "entryID": "MAP_000", "calendarEventType": "Halloween",
                                      "map": { "mapID": { "id": "MOTM_02", "milestone": "M0" }, "sceneName": "MOTM_02",
                                               "dailyGoals": [100, 200] } } },
                { "month": 2, "day": 29,
                  "mapOfTheMoment": { "entryID": "MAP_001",
                                      "map": { "mapID": { "id": "MOTM_03", "milestone": "M0" }, "sceneName": "MOTM_03",
                                               "dailyGoals": [100] } } } ],
  "obsoleteMaps": [ { "id": "MAP_004", "milestone": "M2" } ]
})";

// Walks one full catalogue from the entries down to the calendar. The first milestone of MAP_000
// is written with the required keys alone and the second with optional ones added, so the same
// record is checked both for its defaults and for authored values.
TEST(LoadCatalogue, ReadsEntriesMilestonesAndTheCalendar) {
  TempDir dir;
  const MapEntryConfigLibrarySO c = LoadCatalogue(dir.Write("catalogue.json", kCatalogue));
  // IDs come back in file order. The assertion is fatal because the lookups below dereference
  // their result at once, which is valid only if both entries exist.
  ASSERT_EQ(c.GetMapEntryIDs(), (std::vector<std::string>{"MAP_000", "MAP_001"}));
  const MapEntryConfigSO* e = c.GetMapEntry("MAP_000");
  EXPECT_EQ(e->Title(), "Fernhollow");
  EXPECT_EQ(e->Vignette, "vignette_map_000");
  EXPECT_EQ(e->Music, "music_a");
  // A null in the file becomes an empty optional. Null is not the same as leaving the key out: an
  // entry without its music key is refused by a case further down.
  EXPECT_EQ(c.GetMapEntry("MAP_001")->Vignette, std::nullopt);

  // The first milestone takes the record's defaults for every absent key.
  const MapConfigSO& m0 = *e->MilestonedMaps[0];
  // Source of the expected values for the optional keys, so those checks follow the record when
  // its defaults change.
  const MapConfigSO defaults;
  EXPECT_EQ(m0.MapID, MapID("MAP_000", MilestoneEnum::M0));
  // The number of days is the length of dailyGoals: [200, 600, 1500] makes three.
  EXPECT_EQ(m0.TotalDaysGoal(), 3);
  // The money goal is the last daily goal, 1500, and not the sum of the three, which would be
  // 2300.
  EXPECT_EQ(m0.TotalMoneyGoal(), 1500);
  // The entry has music_a, but that is not copied into the milestone: without an overrideMusic key
  // the override stays empty.
  EXPECT_EQ(m0.OverrideMusic, std::nullopt);
  EXPECT_EQ(m0.StartingNbFreeShop, defaults.StartingNbFreeShop);
  EXPECT_EQ(m0.Continuable, defaults.Continuable);
  EXPECT_EQ(m0.ChainType, MapChainingEnum::None);
  EXPECT_FALSE(m0.Soluce.has_value());

  const MapConfigSO& m1 = *e->MilestonedMaps[1];
  EXPECT_EQ(m1.OverrideMusic, "music_b");
  // This milestone sets lastDailyGoalIsObjective to false, so its final figure of 4000 must not
  // count as a money goal even though dailyGoals has four items.
  EXPECT_FALSE(m1.HasMoneyGoal());
  EXPECT_EQ(m1.StartingMoney, 50);
  EXPECT_EQ(m1.StartingNbFreeShop, 2);
  EXPECT_FALSE(m1.AllowAwaitingAction);
  EXPECT_FALSE(m1.Continuable);
  EXPECT_TRUE(m1.ForceToAccept);
  EXPECT_EQ(m1.ChainType, MapChainingEnum::Continue);
  EXPECT_EQ(m1.Leaderboard, "board_000");
  // The achievement name is turned into an enumerator, so an unlisted name fails at load time,
  // while the leaderboard above stays a plain string.
  EXPECT_EQ(m1.Achievement, AchievementEnum::Completed_MAP_000);
  // Has to be fatal, since going through an empty optional with -> in the lines below is undefined
  // behaviour.
  ASSERT_TRUE(m1.Soluce.has_value());
  ASSERT_EQ(m1.Soluce->HintShops.size(), 2u);
  EXPECT_EQ(m1.Soluce->HintShops[0].Position, (Vec2{0.0f, 0.5f}));
  ASSERT_EQ(m1.Soluce->Steps.size(), 1u);
  // A step refers to a hint shop by its id and not by its position in the list. The ids here are 1
  // and 2, so an index of 2 would lie past the end of the two-item list.
  EXPECT_EQ(m1.Soluce->Steps[0].ShopHintID, 2);
  EXPECT_EQ(m1.Soluce->Steps[0].ShopType, ShopTypeEnum::Square);
  EXPECT_EQ(m1.Soluce->Steps[0].ShopUpgradeLevel, 1);

  ASSERT_NE(c.MapOfTheMoment, nullptr);
  // EntryID names an entry of this catalogue, whereas the map inside carries its own id, MOTM_01,
  // which belongs to no entry.
  EXPECT_EQ(c.MapOfTheMoment->EntryID, "MAP_001");
  EXPECT_EQ(c.MapOfTheMoment->MapConfig->MapID, MapID("MOTM_01", MilestoneEnum::M0));
  ASSERT_EQ(c.MotMCalendar.size(), 2u);
  // The items keep file order and are not sorted by date: October comes first here although the
  // next item is in February.
  EXPECT_EQ(c.MotMCalendar[0].Month(), 10);
  EXPECT_EQ(c.MotMCalendar[0].Day(), 31);
  EXPECT_EQ(c.MotMCalendar[0].MapOfTheMomentConfig()->CalendarEventType, CalendarSpecialEventTypeEnum::Halloween);
  // The second calendar item has no calendarEventType key, so it falls back to Default.
  EXPECT_EQ(c.MotMCalendar[1].MapOfTheMomentConfig()->CalendarEventType, CalendarSpecialEventTypeEnum::Default);
  EXPECT_EQ(c.GetObsoleteMapIDs(), (std::vector<MapID>{MapID("MAP_004", MilestoneEnum::M2)}));
  // Counts the milestones from all three sources: 2 for MAP_000, 1 for MAP_001, 1 for the map of
  // the moment and 2 from the calendar. The obsolete map is not among them.
  EXPECT_EQ(c.AllMilestones().size(), 6u);
}

TEST(LoadCatalogue, NoMapOfTheMomentAndEmptyLists) {
  TempDir dir;
  // An empty catalogue still spells out its four top-level keys. Leaving one out is an error, as
  // the obsoleteMaps case below shows, so "none" is written as null or an empty list.
  const MapEntryConfigLibrarySO c = LoadCatalogue(
      dir.Write("catalogue.json", R"({"entries": [], "mapOfTheMoment": null, "calendar": [], "obsoleteMaps": []})"));
  EXPECT_TRUE(c._mapEntryConfigs.empty());
  EXPECT_EQ(c.MapOfTheMoment, nullptr);
}

// References and duplicates are checked across the file as well as the single values. Milestones
// of an entry must share the map id of its first milestone, but that id may differ from the
// entry's own: MAP_001 holds a milestone with the id SALT and loads. Dates have no year, so 29
// February is accepted and 30 February is not. Names are case-sensitive, which is why "continue"
// is no chain type.
TEST(LoadCatalogue, RejectsBadValues) {
  // Some edits break a second rule too, and the expected message then settles which is reported
  // first. Giving both hint shops the id 1 leaves the step pointing at a vanished id 2, yet the
  // duplicate is named. Renaming the second entry to MAP_000 also orphans the map of the moment,
  // which refers to MAP_001, but the repeated entry id wins.
  ExpectFailures(
      kCatalogue, "catalogue.json",
      {
          {"milestone of another map", "{ \"id\": \"MAP_000\", \"milestone\": \"M1\" }",
           "{ \"id\": \"MAP_001\", \"milestone\": \"M1\" }",
           "/entries/0/milestones/1/mapID/id: map id \"MAP_001\" differs from the entry's first milestone (\"MAP_000\")"},
          {"milestone twice", "{ \"id\": \"MAP_000\", \"milestone\": \"M1\" }",
           "{ \"id\": \"MAP_000\", \"milestone\": \"M0\" }",
           "/entries/0/milestones/1/mapID/milestone: milestone M0 appears twice in this entry (also /entries/0/milestones/0)"},
          {"milestone None", "{ \"id\": \"MAP_000\", \"milestone\": \"M1\" }",
           "{ \"id\": \"MAP_000\", \"milestone\": \"None\" }",
           "/entries/0/milestones/1/mapID/milestone: unknown milestone \"None\" (expected one of: M0, M1, M2, M3)"},
          {"entry twice", "\"id\": \"MAP_001\", \"title\"", "\"id\": \"MAP_000\", \"title\"",
           "/entries/1/id: map entry id \"MAP_000\" appears twice (also /entries/0)"},
          {"unknown vignette", "\"vignette_map_000\"", "\"vignette_map_999\"",
           "/entries/0/vignette: unknown vignette \"vignette_map_999\" (expected null or one of: vignette_tuto,"},
          {"unknown music", "\"music_b\"", "\"music_z\"",
           "/entries/0/milestones/1/overrideMusic: unknown music clip \"music_z\""},
          {"entry music missing", ", \"music\": null,", ",", "/entries/1: missing key \"music\""},
          {"no milestone", "\"milestones\": [ { \"mapID\": { \"id\": \"SALT\"",
           "\"milestones\": [], \"x\": [ { \"mapID\": { \"id\": \"SALT\"",
           "/entries/1/milestones: expected at least one milestone"},
          {"no daily goal", "\"dailyGoals\": [200, 600, 1500]", "\"dailyGoals\": []",
           "/entries/0/milestones/0/dailyGoals: expected at least one daily goal"},
          {"negative goal", "[200, 600, 1500]", "[200, -600, 1500]",
           "/entries/0/milestones/0/dailyGoals/1: must be at least 0"},
          {"fractional goal", "[200, 600, 1500]", "[200, 600.5, 1500]",
           "/entries/0/milestones/0/dailyGoals/1: expected an integer"},
          {"no scene", "\"sceneName\": \"MAP_001\", ", "", "/entries/1/milestones/0: missing key \"sceneName\""},
          {"scene path", "\"sceneName\": \"MAP_001\"", "\"sceneName\": \"maps/MAP_001\"",
           "/entries/1/milestones/0/sceneName: expected a scene name (a plain file name), found \"maps/MAP_001\""},
          {"unknown achievement", "\"Completed_MAP_000\"", "\"Completed_MAP_123\"",
           "/entries/0/milestones/1/achievement: unknown achievement \"Completed_MAP_123\""},
          {"chain type", "\"Continue\"", "\"continue\"",
           "/entries/0/milestones/1/chainType: unknown chain type \"continue\""},
          {"leaderboard", "\"board_000\"", "7", "/entries/0/milestones/1/leaderboard: expected a string or null"},
          {"soluce step without hint shop", "\"shopHintID\": 2", "\"shopHintID\": 3",
           "/entries/0/milestones/1/soluce/steps/0/shopHintID: no hint shop has the id 3"},
          {"hint shop twice", "{ \"id\": 2, \"position\": [1, 1] }", "{ \"id\": 1, \"position\": [1, 1] }",
           "/entries/0/milestones/1/soluce/hintShops/1/id: hint shop id 1 appears twice"},
          {"soluce level", "\"shopUpgradeLevel\": 1", "\"shopUpgradeLevel\": -1",
           "/entries/0/milestones/1/soluce/steps/0/shopUpgradeLevel: must be at least 0"},
          {"unknown milestone key", "\"startingMoney\": 50", "\"startMoney\": 50",
           "/entries/0/milestones/1/startMoney: unknown key \"startMoney\""},
          {"month", "\"month\": 10", "\"month\": 13", "/calendar/0/month: expected a month from 1 to 12, found 13"},
          {"day", "\"month\": 2, \"day\": 29", "\"month\": 2, \"day\": 30", "/calendar/1/day: month 2 has no day 30"},
          {"same date twice", "\"month\": 2, \"day\": 29", "\"month\": 10, \"day\": 31",
           "/calendar/1: a second calendar item on month 10, day 31 (also /calendar/0)"},
          {"unknown entry", "\"entryID\": \"MAP_001\", \"calendarEventType\"",
           "\"entryID\": \"MAP_009\", \"calendarEventType\"", "/mapOfTheMoment/entryID: unknown map entry \"MAP_009\""},
          {"event type", "\"Halloween\"", "\"Easter\"",
           "/calendar/0/mapOfTheMoment/calendarEventType: unknown calendar event type"},
          {"obsolete milestone", "\"milestone\": \"M2\"", "\"milestone\": \"M9\"",
           "/obsoleteMaps/0/milestone: unknown milestone \"M9\""},
          {"top-level key missing", "\"obsoleteMaps\": [ { \"id\": \"MAP_004\", \"milestone\": \"M2\" } ]", "\"x\": 1",
           "missing key \"obsoleteMaps\""},
      },
      [](const fs::path& f) { LoadCatalogue(f); });
}

TEST(LoadFiles, MissingFileAndMalformedJson) {
  TempDir dir;
  // The directory exists and the file does not, so the failure comes from opening the file and not
  // from a bad path above it.
  const fs::path missing = dir.path() / "settings.json";
  EXPECT_EQ(ErrorOf([&] { LoadSettings(missing); }), missing.string() + ": cannot read: No such file or directory");
  const fs::path broken = dir.Write("shop.json", "{ \"shopConfigs\": [ }");
  // Only the position is pinned; the parser's own wording after it may change.
  EXPECT_THAT(ErrorOf([&] { LoadShopTemplate(broken); }), StartsWith(broken.string() + ": line 1, column 20: "));
}

TEST(IsPlainFileName, RefusesPathsAndControlCharacters) {
  // Dots and spaces are ordinary characters here. Even "..." passes, because only the exact names
  // "." and ".." stand for directories.
  for (const char* good : {"MAP_000", "a.b", "x y", "..."}) EXPECT_TRUE(IsPlainFileName(good)) << good;
  // Both kinds of slash are refused on every platform, and so are control characters, up to and
  // including DEL (0x7f). The \x7f has to end its literal, because a hex escape would swallow any
  // hex digits that followed it.
  for (const char* bad : {"", ".", "..", "a/b", "/abs", "a\\b", "tab\there", "new\nline", "del\x7f"}) {
    EXPECT_FALSE(IsPlainFileName(bad)) << bad;
  }
}

}  // namespace
}  // namespace qm
