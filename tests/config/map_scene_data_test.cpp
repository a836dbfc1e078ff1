// Map scene files, their check against the catalogue, and the start-up loading of the assets.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>
#include "support/test_files.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "config/loaders.h"

namespace qm {
namespace {

using test::TempDir;
using test::Edit;
// The unnamed namespace gives this file its own copy, so a helper of the same name in another test
// file does not clash at link time. Only the json::DataError type is bound here; the callable
// still has to perform the load itself.
inline std::string ErrorOf(const std::function<void()>& load) { return test::ErrorOf<json::DataError>(load); }

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

namespace fs = std::filesystem;

// Path 0 runs right along y = 0 and then up x = 0; path 1 runs up x = 5. Entry point 0 sits
// above path 0's first segment, entry point 1 beside its second; influencer location 0's circle
// crosses the first segment twice.
const std::string kScene = R"({
  "scene": "MAP_000",
  "walkerPool": { "pooledAmount": 32, "willGrow": false },
  "shopLocations": [ { "id": 1, "position": [-2.0, 1.5] }, { "id": 2, "position": [1.5, 3] } ],
  "entryPoints": [ { "shopLocation": 0, "position": [-2.0, 0.5] }, { "shopLocation": 1, "position": [0.5, 3] } ],
  "influencerLocations": [ { "id": 7, "position": [-4, 0.6], "radius": 1 } ],
  "paths": [
    { "positions": [[-9, 0], [0, 0], [0, 5]],
      "segmentLengths": [9, 5],
      "unitVectors": [[1, 0], [0, 1]],
      "entryPointLinks": [ { "entryPoint": 0, "segmentIndex": 0, "distance": 7, "projectVertically": true },
                           { "entryPoint": 1, "segmentIndex": 1, "distance": 3, "projectVertically": false } ],
      "influencerLinks": [ { "influencerLocation": 0, "segmentIndex": 0, "distance": 4.2 },
                           { "influencerLocation": 0, "segmentIndex": 0, "distance": 5.8 } ] },
    { "positions": [[5, -5], [5, 5]], "segmentLengths": [10], "unitVectors": [[0, 1]],
      "entryPointLinks": [], "influencerLinks": [] }
  ],
  "emitters": [
    { "type": "A", "path": 0,
      "dailyEmissions": [ { "delay": 0, "nbWalkers": 12, "interval": 1.2, "walkerMoney": 60, "walkerDebtCapacity": 0, "walkerSpeed": 1 },
                          { "delay": 2.5, "nbWalkers": 0, "interval": 0.5, "walkerMoney": 0, "walkerDebtCapacity": -1, "walkerSpeed": 1.5 },
                          { "delay": 0, "nbWalkers": 20, "interval": 1, "walkerMoney": 80, "walkerDebtCapacity": 40, "walkerSpeed": 1 } ] },
    { "type": "D", "path": 1,
      "dailyEmissions": [ { "delay": 1, "nbWalkers": 5, "interval": 2, "walkerMoney": 30, "walkerDebtCapacity": 0, "walkerSpeed": 0.8 },
                          { "delay": 1, "nbWalkers": 5, "interval": 2, "walkerMoney": 30, "walkerDebtCapacity": 0, "walkerSpeed": 0.8 } ] }
  ],
  "view": { "size": 6 }, "decor": { "trees": [1, 2] }, "tutorial": null, "weather": {}, "specials": {},
  "editor": { "entryPointReach": 2, "notes": "anything" }
})";

// Reads the valid scene and checks a value from each of its parts, mostly from the second item of
// a list, where an indexing slip would show.
TEST(LoadMapScene, ReadsEveryPart) {
  TempDir dir;
  // The file is called MAP_000.json for a reason: the "scene" field must equal the file name
  // without its extension, or the load fails.
  const MapSceneData s = LoadMapScene(dir.Write("MAP_000.json", kScene));
  EXPECT_EQ(s.scene, "MAP_000");
  EXPECT_EQ(s.pooledAmount, 32);
  EXPECT_FALSE(s.willGrow);
  ASSERT_EQ(s.shopLocations.size(), 2u);
  EXPECT_EQ(s.shopLocations[1].id, 2);
  EXPECT_EQ(s.shopLocations[1].position, (Vec2{1.5f, 3.0f}));
  ASSERT_EQ(s.entryPoints.size(), 2u);
  // An entry point refers to its shop by position in shopLocations, not by id. Index 1 therefore
  // means the shop whose id is 2.
  EXPECT_EQ(s.entryPoints[1].shopLocation, 1);
  ASSERT_EQ(s.influencerLocations.size(), 1u);
  EXPECT_EQ(s.influencerLocations[0].id, 7);
  EXPECT_EQ(s.influencerLocations[0].radius, 1.0f);

  ASSERT_EQ(s.paths.size(), 2u);
  const PathData& p = s.paths[0];
  EXPECT_EQ(p.positions.size(), 3u);
  // One length per segment, so three points give two: from (-9, 0) to (0, 0) is 9 and from (0, 0)
  // to (0, 5) is 5. The loader compares the stored figures with the points, so a moved point means
  // new lengths as well.
  EXPECT_THAT(p.segmentLengths, ElementsAre(9.0f, 5.0f));
  // Segment 1 runs from (0, 0) to (0, 5), and dividing that difference by its length of 5 gives
  // (0, 1).
  EXPECT_EQ(p.unitVectors[1], (Vec2{0.0f, 1.0f}));
  ASSERT_EQ(p.entryPointLinks.size(), 2u);
  EXPECT_EQ(p.entryPointLinks[1].entryPoint, 1);
  EXPECT_EQ(p.entryPointLinks[1].segmentIndex, 1);
  // The distance is measured from the start of the link's own segment. Entry point 1 lies at (0.5,
  // 3) beside the segment that starts at (0, 0), which gives 3; measured from the start of the
  // path it would be 9 + 3 = 12.
  EXPECT_EQ(p.entryPointLinks[1].distance, 3.0f);
  // The entry point lies to the side of an upright segment, so it meets the path by moving along
  // x, not vertically.
  EXPECT_FALSE(p.entryPointLinks[1].projectVertically);
  ASSERT_EQ(p.influencerLinks.size(), 2u);
  // The circle around (-4, 0.6) with radius 1 cuts y = 0 at 0.8 to either side of x = -4, because
  // the square root of 1 - 0.36 is 0.8. Those points, -4.8 and -3.2, are 4.2 and 5.8 from the
  // segment's start at x = -9, so one location yields two links on the same segment.
  EXPECT_EQ(p.influencerLinks[1].distance, 5.8f);

  ASSERT_EQ(s.emitters.size(), 2u);
  EXPECT_EQ(s.emitters[1].type, EmitterTypeEnum::D);
  // An index into paths, which is why 2 is refused in a scene with two paths.
  EXPECT_EQ(s.emitters[1].path, 1);
  ASSERT_EQ(s.emitters[0].dailyEmissions.size(), 3u);
  // Record 1 belongs to the second day. It holds the edge values that still load: no walkers, no
  // money and the lowest debt capacity allowed.
  const DailyEmissionConfig& day2 = s.emitters[0].dailyEmissions[1];
  EXPECT_EQ(day2.Delay, 2.5f);
  EXPECT_EQ(day2.NbWalkers, 0);
  EXPECT_EQ(day2.Interval, 0.5f);
  // The lower limit is -1 for this field, unlike the walker count and the money, which stop at 0.
  // The rejecting test tries -2.
  EXPECT_EQ(day2.WalkerDebtCapacity, -1);
  EXPECT_EQ(day2.WalkerSpeed, 1.5f);

  // Presentation objects are kept as written; a null tutorial is no tutorial.
  ASSERT_NE(s.view, nullptr);
  // The number is read back as its source text, "6", since the loader keeps this part as JSON and
  // does not turn it into fields.
  EXPECT_EQ(s.view->find("size")->text(), "6");
  EXPECT_EQ(s.decor->find("trees")->items().size(), 2u);
  EXPECT_EQ(s.tutorial, nullptr);
  // An empty object is not the same as null: weather is written as {} and gives a node without
  // members, while the null tutorial gives no node. Code using these fields has to test the
  // pointer first.
  ASSERT_NE(s.weather, nullptr);
  EXPECT_TRUE(s.weather->isObject());
}

// Removes the optional parts in two edits and expects the pool to take the defaults of
// MapSceneData and the dropped presentation parts to be null pointers.
TEST(LoadMapScene, PresentationAndPoolAreOptional) {
  std::string text = kScene;
  text = Edit(text, "\"walkerPool\": { \"pooledAmount\": 32, \"willGrow\": false },", "");
  // The second edit works on the result of the first and swaps five presentation keys for a
  // tutorial alone. This covers the tutorial as an object, since the fixture itself has it as
  // null.
  text = Edit(
      text,
      "\"view\": { \"size\": 6 }, \"decor\": { \"trees\": [1, 2] }, \"tutorial\": null, \"weather\": {}, \"specials\": {},",
      "\"tutorial\": { \"controller\": \"first\" },");
  // The first argument serves as the file name, though no such file exists. Its folder is ignored
  // when the scene name is compared: "maps/MAP_000.json" stands for MAP_000.
  const MapSceneData s = LoadMapSceneFromText("maps/MAP_000.json", text);
  const MapSceneData defaults;
  EXPECT_EQ(s.pooledAmount, defaults.pooledAmount);
  EXPECT_EQ(s.willGrow, defaults.willGrow);
  EXPECT_EQ(s.view, nullptr);
  EXPECT_EQ(s.specials, nullptr);
  ASSERT_NE(s.tutorial, nullptr);
  EXPECT_EQ(s.tutorial->find("controller")->text(), "first");
}

// Stored lengths and unit vectors are compared with what the points give, so a path edited by hand
// without its derived numbers is refused. Two equal neighbouring points are refused because a
// segment of length 0 has no direction. A link may not go beyond its segment: 9.01 fails on a
// segment of length 9. Index cases use the first invalid value, which equals the count, such as
// shop location 2 of 2.
TEST(LoadMapScene, RejectsBadScenes) {
  // The order of checks matters for the path cases. Cutting path 1 to one point, repeating a point
  // or moving one to 5e7 also makes the stored length of 10 wrong, yet the expected message is the
  // one about the points. In the same way, a link's segment index is held against the segments of
  // its own path: 2 is too high for path 0, although the whole scene has three.
  const struct {
    const char* name;
    // Must match the scene text exactly. Where a short piece would occur more than once, the case
    // adds its neighbour, as in "segmentIndex": 1, "distance": 3.
    const char* from;
    const char* to;
    // Text expected somewhere after the file name. It can be just the start of a longer message,
    // as in the case for emitter type Unknown, which leaves out the list of accepted types.
    const char* message;
  } cases[] = {
      {"scene name", "\"scene\": \"MAP_000\"", "\"scene\": \"MAP_001\"",
       "/scene: scene \"MAP_001\" does not match the file name (expected \"MAP_000\")"},
      {"shop index", "{ \"shopLocation\": 1,", "{ \"shopLocation\": 2,",
       "/entryPoints/1/shopLocation: shop location index 2 is out of range (the scene has 2 shop locations)"},
      {"shop id twice", "{ \"id\": 2,", "{ \"id\": 1,",
       "/shopLocations/1/id: shop location id 1 appears twice (also /shopLocations/0)"},
      {"one point", "[[5, -5], [5, 5]]", "[[5, -5]]", "/paths/1/positions: a path needs at least 2 points, found 1"},
      {"repeated point", "[[5, -5], [5, 5]]", "[[5, -5], [5, -5]]",
       "/paths/1/positions/1: point 1 is on point 0: segment 0 has no length"},
      {"far point", "[[5, -5], [5, 5]]", "[[5, -5], [5, 5e7]]",
       "/paths/1/positions/1/1: coordinate 5e7 is out of range"},
      {"stale length", "\"segmentLengths\": [9, 5]", "\"segmentLengths\": [9, 5.5]",
       "/paths/0/segmentLengths/1: stored length 5.5 disagrees with the points (5)"},
      {"length count", "\"segmentLengths\": [9, 5]", "\"segmentLengths\": [9]",
       "/paths/0/segmentLengths: expected 2 lengths (one per segment of 3 points), found 1 item"},
      {"stale unit vector", "\"unitVectors\": [[0, 1]]", "\"unitVectors\": [[0, -1]]",
       "/paths/1/unitVectors/0: stored vector [0, -1] disagrees with the points ([0, 1])"},
      {"unit vector count", "\"unitVectors\": [[1, 0], [0, 1]]", "\"unitVectors\": [[1, 0], [0, 1], [1, 0]]",
       "/paths/0/unitVectors: expected 2 unit vectors (one per segment of 3 points), found 3 items"},
      {"link segment", "\"segmentIndex\": 1, \"distance\": 3", "\"segmentIndex\": 2, \"distance\": 3",
       "/paths/0/entryPointLinks/1/segmentIndex: segment index 2 is out of range (the scene has 2 segments)"},
      {"link entry point", "{ \"entryPoint\": 1,", "{ \"entryPoint\": 2,",
       "/paths/0/entryPointLinks/1/entryPoint: entry point index 2 is out of range (the scene has 2 entry points)"},
      {"link past the segment", "\"distance\": 5.8", "\"distance\": 9.01",
       "/paths/0/influencerLinks/1/distance: distance 9.01 is past the end of segment 0 (length 9)"},
      {"negative link distance", "\"distance\": 7", "\"distance\": -0.5",
       "/paths/0/entryPointLinks/0/distance: must be at least 0, found -0.5"},
      {"influencer index", "{ \"influencerLocation\": 0, \"segmentIndex\": 0, \"distance\": 4.2 }",
       "{ \"influencerLocation\": 1, \"segmentIndex\": 0, \"distance\": 4.2 }",
       "/paths/0/influencerLinks/0/influencerLocation: influencer location index 1 is out of range (the scene has 1 influencer location)"},
      {"radius", "\"radius\": 1", "\"radius\": 0", "/influencerLocations/0/radius: must be greater than 0, found 0"},
      {"pool", "\"pooledAmount\": 32", "\"pooledAmount\": -1",
       "/walkerPool/pooledAmount: must be at least 0, found -1"},
      {"emitter type", "\"type\": \"D\"", "\"type\": \"E\"",
       "/emitters/1/type: unknown emitter type \"E\" (expected one of: A, B, C, D)"},
      {"emitter type Unknown", "\"type\": \"D\"", "\"type\": \"Unknown\"",
       "/emitters/1/type: unknown emitter type \"Unknown\""},
      {"emitter path", "\"type\": \"D\", \"path\": 1", "\"type\": \"D\", \"path\": 2",
       "/emitters/1/path: path index 2 is out of range (the scene has 2 paths)"},
      {"interval", "\"interval\": 0.5", "\"interval\": 0",
       "/emitters/0/dailyEmissions/1/interval: must be greater than 0, found 0"},
      {"delay", "\"delay\": 2.5", "\"delay\": -1", "/emitters/0/dailyEmissions/1/delay: must be at least 0, found -1"},
      {"walkers", "\"nbWalkers\": 0", "\"nbWalkers\": -3",
       "/emitters/0/dailyEmissions/1/nbWalkers: must be at least 0, found -3"},
      {"money", "\"walkerMoney\": 0", "\"walkerMoney\": -1",
       "/emitters/0/dailyEmissions/1/walkerMoney: must be at least 0"},
      {"debt capacity", "\"walkerDebtCapacity\": -1", "\"walkerDebtCapacity\": -2",
       "/emitters/0/dailyEmissions/1/walkerDebtCapacity: must be at least -1, found -2"},
      {"speed", "\"walkerSpeed\": 1.5", "\"walkerSpeed\": 0",
       "/emitters/0/dailyEmissions/1/walkerSpeed: must be greater than 0"},
      {"record key missing", "\"delay\": 2.5, ", "", "/emitters/0/dailyEmissions/1: missing key \"delay\""},
      {"view not an object", "\"view\": { \"size\": 6 }", "\"view\": [6]", "/view: expected an object, found an array"},
      {"tutorial a string", "\"tutorial\": null", "\"tutorial\": \"first\"",
       "/tutorial: expected an object, found string"},
      {"unknown key", "\"specials\": {}", "\"specials\": {}, \"colour\": 1", "/colour: unknown key \"colour\""},
      {"unknown path key", "\"positions\": [[5, -5], [5, 5]]", "\"positions\": [[5, -5], [5, 5]], \"width\": 1",
       "/paths/1/width: unknown key \"width\""},
      {"links missing", "\"entryPointLinks\": [], \"influencerLinks\": [] }", "\"influencerLinks\": [] }",
       "/paths/1: missing key \"entryPointLinks\""},
      {"not a number", "\"radius\": 1", "\"radius\": \"1\"",
       "/influencerLocations/0/radius: expected a number, found string \"1\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    // The file name stays MAP_000.json for each case, so the name check passes and the edited spot
    // is what fails. The first case turns this round by changing the scene field instead.
    const fs::path file = dir.Write("MAP_000.json", Edit(kScene, c.from, c.to));
    const std::string message = ErrorOf([&] { LoadMapScene(file); });
    EXPECT_THAT(message, StartsWith(file.string() + ": "));
    EXPECT_THAT(message, HasSubstr(c.message));
    // Values quoted from the scene must not break the message over several lines.
    EXPECT_THAT(message, Not(HasSubstr("\n")));
  }
}

// Reads one document in both modes. The strict default demands layout data that agrees with the
// points, while Ignored works the data out from the points and so accepts a scene whose layout is
// out of date or absent.
TEST(LoadMapScene, LayoutCanBeLeftOutForTheMapTool) {
  // Three lengths for a path of two segments: wrong in number as well as in value.
  std::string text = Edit(kScene, "\"segmentLengths\": [9, 5],", "\"segmentLengths\": [1, 1, 1],");
  // Path 1 loses both derived lists, so the test covers stale data on one path and absent data on
  // the other.
  text = Edit(text, "\"segmentLengths\": [10], \"unitVectors\": [[0, 1]],", "");
  const json::Document doc = json::Document::FromText("MAP_000.json", text);
  // Shows that the edits really are errors in the default mode. Without this check the test could
  // pass even if the second argument had no effect.
  EXPECT_THROW(ReadMapScene(doc), json::DataError);
  const MapSceneData s = ReadMapScene(doc, SceneLayout::Ignored);
  // The lengths and directions the points give; no links.
  EXPECT_THAT(s.paths[0].segmentLengths, ElementsAre(9.0f, 5.0f));
  // From (5, -5) to (5, 5) the difference is (0, 10); divided by the length of 10 it gives (0, 1).
  // The file no longer contains this value, so it can only come from the points.
  EXPECT_THAT(s.paths[1].unitVectors, ElementsAre(Vec2{0.0f, 1.0f}));
  // The file does have links for path 0, but they are dropped along with the rest of the stored
  // layout. A scene read this way has none until something works them out again.
  EXPECT_TRUE(s.paths[0].entryPointLinks.empty());
}

TEST(LoadMapScene, MissingFileAndMalformedJson) {
  TempDir dir;
  const fs::path missing = dir.path() / "MAP_000.json";
  EXPECT_EQ(ErrorOf([&] { LoadMapScene(missing); }), missing.string() + ": cannot read: No such file or directory");
  // The comma before the closing brace is not valid JSON. The name passed in is used as the
  // message prefix even though nothing is read from disk, and the column is left open.
  EXPECT_THAT(ErrorOf([&] { LoadMapSceneFromText("MAP_000.json", "{\"scene\": \"MAP_000\",}"); }),
              StartsWith("MAP_000.json: line 1, column "));
}

// ---------------------------------------------------------------------------------------------

std::string Milestone(const std::string& id, const char* milestone, const std::string& scene, int days) {
  // Builds the list of daily goals, one per day, so its length is what sets the days played: 3
  // gives "100, 200, 300". With 0 days the list would be empty, and LoadCatalogue refuses that.
  std::string goals;
  for (int i = 0; i < days; ++i) goals += (i ? ", " : "") + std::to_string(100 * (i + 1));
  // The arguments are pasted in without escaping, so they must not contain quotes or backslashes.
  // Only the required milestone keys are written.
  return R"({ "mapID": { "id": ")" + id + R"(", "milestone": ")" + milestone + R"(" }, "sceneName": ")" + scene +
         R"(", "dailyGoals": [)" + goals + "] }";
}

// Builds a catalogue with a single entry and one slot for each place a milestone can come from.
// The first argument is the inside of a JSON array, so a caller joins several milestones with
// commas; the other two take exactly one map object each.
std::string Catalogue(const std::string& milestones, const std::string& motmMap, const std::string& calendarMap) {
  // Both entryID values name MAP_000, the one entry there is, because a reference to an unknown
  // entry makes the load fail.
  return R"({ "entries": [ { "id": "MAP_000", "title": "Fernhollow", "vignette": null, "music": null, "milestones": [)" +
         milestones + R"(] } ], "mapOfTheMoment": { "entryID": "MAP_000", "map": )" + motmMap +
         R"( }, "calendar": [ { "month": 1, "day": 1, "mapOfTheMoment": { "entryID": "MAP_000", "map": )" +
         calendarMap + R"( } } ], "obsoleteMaps": [] })";
}

// LoadCatalogue takes a path, so the text goes through a file. The library is returned by value
// and is complete before `dir` goes out of scope, since the return expression is evaluated first.
MapEntryConfigLibrarySO CatalogueFromText(const std::string& text) {
  TempDir dir;
  return LoadCatalogue(dir.Write("catalogue.json", text));
}

// An emitter needs one daily record for each day of a milestone played on its scene. The cases
// place the demanding milestone in an entry, in the map of the moment and in the calendar in turn,
// because all three can use the scene.
TEST(CheckSceneAgainstCatalogue, EveryEmitterCoversTheLongestMilestoneOfItsScene) {
  const MapSceneData scene = LoadMapSceneFromText("MAP_000.json", kScene);  // emitters: 3 and 2 records
  // Milestones on the scene OTHER last 9 days, longer than either emitter covers, so counting them
  // by mistake would produce a problem line. With 3 and 2 records, a 3-day milestone fails just
  // the second emitter, and a 4-day one fails both.
  const struct {
    const char* name;
    std::string catalogue;
    // Empty when the scene fits. Otherwise there is one line for each emitter that falls short, in
    // emitter order, naming the milestone that asks for more days.
    std::vector<std::string> problems;
  } cases[] = {
      {"entries fit",
       Catalogue(Milestone("MAP_000", "M0", "MAP_000", 2), Milestone("M", "M0", "OTHER", 9),
                 Milestone("C", "M0", "OTHER", 9)),
       {}},
      {"entry milestone too long",
       Catalogue(Milestone("MAP_000", "M0", "MAP_000", 2) + "," + Milestone("MAP_000", "M1", "MAP_000", 3),
                 Milestone("M", "M0", "OTHER", 9), Milestone("C", "M0", "OTHER", 9)),
       {"scene.json: /emitters/1/dailyEmissions: 2 daily records, but milestone MAP_000.M1 plays 3 days"}},
      {"Map of the Moment",
       Catalogue(Milestone("MAP_000", "M0", "MAP_000", 1), Milestone("MOTM", "M0", "MAP_000", 4),
                 Milestone("C", "M0", "OTHER", 9)),
       {"scene.json: /emitters/0/dailyEmissions: 3 daily records, but milestone MOTM.M0 plays 4 days",
        "scene.json: /emitters/1/dailyEmissions: 2 daily records, but milestone MOTM.M0 plays 4 days"}},
      {"calendar map",
       Catalogue(Milestone("MAP_000", "M0", "OTHER", 9), Milestone("M", "M0", "OTHER", 9),
                 Milestone("CAL", "M2", "MAP_000", 3)),
       {"scene.json: /emitters/1/dailyEmissions: 2 daily records, but milestone CAL.M2 plays 3 days"}},
      {"scene not played",
       Catalogue(Milestone("MAP_000", "M0", "OTHER", 9), Milestone("M", "M0", "OTHER", 9),
                 Milestone("C", "M0", "OTHER", 9)),
       {}},
  };
  for (const auto& c : cases) {
    // Compares the whole list, so an extra line or a different order fails too. The check returns
    // its findings instead of throwing, and "scene.json" is just the label put in front of them.
    EXPECT_EQ(CheckSceneAgainstCatalogue(scene, "scene.json", CatalogueFromText(c.catalogue)), c.problems) << c.name;
  }
}

// ---------------------------------------------------------------------------------------------

const char* kMinimalSettings = R"({
  "EmitterTypeColors": [[1, 0, 0, 1], [0, 1, 0, 1], [0, 0, 1, 1], [1, 1, 0, 1]],
  "EmitterTypeFrequencyLineColors": [[1, 0, 0, 1], [0, 1, 0, 1], [0, 0, 1, 1], [1, 1, 0, 1]],
  "TimeScaleDaySpeed": [1, 2, 3], "UnLockMapEntryIndex": -1,
  "HighlightColor": [1, 1, 1, 1], "DarkGrayColor": [0.2, 0.2, 0.2, 1], "ShopBrowserItem_BGColor": [0, 0, 0, 1],
  "ShopBrowserItem_ManagedColor": [0, 0, 0, 1], "EntryMapCompleted_BGColor": [0, 0, 0, 1], "NegativeColor": [1, 0, 0, 1],
  "RainSettings": [], "SnowSettings": [], "ThunderPositions": [], "ShootingStarSprites": []
})";

// Lays out a small but complete assets directory. GoogleTest creates a new fixture object for each
// test, so a test may overwrite a file without affecting the others.
class GameConfigTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // These settings hold just the required keys, with empty lists where none are needed, so the
    // other tests do not depend on optional values.
    dir_.Write("settings.json", kMinimalSettings);
    dir_.Write(
        "templates/shop.json",
        R"({"shopConfigs": [{"shopType": "Dot", "levels": [{"buyingCost": 10, "revenuePerWalker": 2, "dismissTime": 1, "windows": 1}]}]})");
    dir_.Write("templates/influencer.json",
               R"({"influencerConfigs": [{"influencerType": "Credit", "buyingCost": 100}]})");
    // The two milestones share a map id but play different scenes for 3 days each. Both scene
    // files come from kScene, whose second emitter has 2 records, so neither passes the day check
    // as written; the first test below relies on that.
    dir_.Write("catalogue.json",
               Catalogue(Milestone("MAP_000", "M0", "MAP_000", 3) + "," + Milestone("MAP_000", "M1", "MAP_001", 3),
                         Milestone("M", "M0", "OTHER", 1), Milestone("C", "M0", "OTHER", 1)));
    dir_.Write("maps/MAP_000.json", kScene);
    // The scene field has to be changed along with the file name, since a plain copy of MAP_000
    // would be refused for its name.
    dir_.Write("maps/MAP_001.json", Edit(kScene, "\"scene\": \"MAP_000\"", "\"scene\": \"MAP_001\""));
  }
  TempDir dir_;
};

TEST_F(GameConfigTest, LoadsAssetsAndCheckedScenes) {
  // This succeeds although the scenes do not cover their milestones: start-up reads the settings,
  // templates and catalogue, and a scene is checked when it is asked for.
  const GameConfig config = LoadGameConfig(dir_.path());
  EXPECT_EQ(config.assetsDir, dir_.path());
  EXPECT_EQ(config.settings.UnLockMapEntryIndex, -1);
  ASSERT_EQ(config.shopConfigs.size(), 1u);
  EXPECT_EQ(config.shopConfigs[0].ShopType, ShopTypeEnum::Dot);
  ASSERT_EQ(config.influencerConfigs.size(), 1u);
  EXPECT_EQ(config.catalogue.GetMapEntry("MAP_000")->MilestonedMaps.size(), 2u);

  // MAP_000's second emitter has 2 daily records; its milestone plays 3 days.
  const fs::path scene0 = dir_.path() / "maps" / "MAP_000.json";
  // Here the same shortfall that CheckSceneAgainstCatalogue reports as a list entry arrives as a
  // thrown error. The prefix is the real path below the assets directory.
  EXPECT_EQ(ErrorOf([&] { LoadCheckedMapScene(config, "MAP_000"); }),
            scene0.string() + ": /emitters/1/dailyEmissions: 2 daily records, but milestone MAP_000.M0 plays 3 days");
  // Adds a third record to the second emitter and writes over the same file. The config is not
  // loaded again, so the call that follows also shows that a scene is read from disk each time it
  // is requested.
  dir_.Write("maps/MAP_000.json",
             Edit(kScene, "\"walkerSpeed\": 0.8 } ] }",
                  "\"walkerSpeed\": 0.8 }, { \"delay\": 1, \"nbWalkers\": 5, \"interval\": 2, \"walkerMoney\": 30, "
                  "\"walkerDebtCapacity\": 0, \"walkerSpeed\": 0.8 } ] }"));
  EXPECT_EQ(LoadCheckedMapScene(config, "MAP_000").emitters[1].dailyEmissions.size(), 3u);
}

// The name is judged before it is used to build a path, so it cannot lead out of the maps
// directory.
TEST_F(GameConfigTest, RefusesSceneNamesThatAreNotPlainFileNames) {
  const GameConfig config = LoadGameConfig(dir_.path());
  const std::string maps = (dir_.path() / "maps").string();
  // "../maps/MAP_000" would lead back to a file that exists, so its refusal must come from the
  // name and not from a failed read. The name with a line break checks that the message stays on
  // one line even when it quotes such a name.
  for (const char* name : {"", "..", "../maps/MAP_000", "sub/MAP_000", "MAP\n000"}) {
    // The prefix is the maps directory, because a refused name has no file to point to. AllOf
    // needs no using-declaration here: argument-dependent lookup finds it through the matcher
    // arguments, which are types of the testing namespace.
    EXPECT_THAT(ErrorOf([&] { LoadCheckedMapScene(config, name); }),
                AllOf(StartsWith(maps + ": scene name "), HasSubstr("is not a plain file name"), Not(HasSubstr("\n"))))
        << name;
  }
  const fs::path missing = dir_.path() / "maps" / "MAP_404.json";
  // This name is acceptable in form, so it gets as far as opening the file, and the error names
  // the full path instead of the directory.
  EXPECT_EQ(ErrorOf([&] { LoadCheckedMapScene(config, "MAP_404"); }),
            missing.string() + ": cannot read: No such file or directory");
}

TEST_F(GameConfigTest, NamesTheFileThatFails) {
  // Replaces one template with a record that lacks its cost and leaves the other files valid, so
  // the failure can only come from this one.
  dir_.Write("templates/influencer.json", R"({"influencerConfigs": [{"influencerType": "Credit"}]})");
  // The caller passed a directory, yet the message must name the file inside it that failed.
  EXPECT_EQ(ErrorOf([&] { LoadGameConfig(dir_.path()); }), (dir_.path() / "templates" / "influencer.json").string() +
                                                               ": /influencerConfigs/0: missing key \"buyingCost\"");
}

}  // namespace
}  // namespace qm

namespace qm {
namespace {

// Runs the loaders on the real assets instead of fixtures, so a content change that breaks a rule
// fails here. The directory comes from the macro QM_DEFAULT_ASSETS_DIR, which has to be defined
// when this file is compiled.
TEST(ShippedAssets, LoadAndEverySceneTheCatalogueNamesPassesItsCheck) {
  try {
    const GameConfig config = LoadGameConfig(QM_DEFAULT_ASSETS_DIR);
    // AllMilestones also includes the map of the moment and the calendar maps, so their scenes are
    // loaded as well. A scene shared by several milestones is loaded once for each of them.
    for (const MapConfigSO* m : config.catalogue.AllMilestones()) {
      // The inner try keeps the loop going, so one run lists the broken scenes instead of ending
      // at the first.
      try {
        LoadCheckedMapScene(config, m->SceneName);
      } catch (const json::DataError& e) {
        // ADD_FAILURE marks the test as failed without leaving it. The milestone id is added
        // because the loader's message starts with the scene file, which several milestones may
        // share.
        ADD_FAILURE() << m->MapID.ToString() << ": " << e.what();
      }
    }
  } catch (const json::DataError& e) {
    // Reached when the settings, a template or the catalogue fails to load. Without a config there
    // are no milestones to go through, so this single message is the whole result.
    ADD_FAILURE() << e.what();
  }
}

}  // namespace
}  // namespace qm
