// Tests of paths: travel to the nearest open entry point, influencer links, and coordinates along
// the segments.

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "simulation/fixture.h"

namespace qm {
namespace {

using test::MapFixture;

// Links listed out of distance order: shops 0 and 1 share distance 3 (0 listed first), shop 2
// lies at 5 but is listed first, shop 3 is on the second segment. Influencer links at 4 and 2
// (location 0, listed in that order) and 6 (location 1) on the first segment, 0.5 on the second.
class PathTest : public ::testing::Test {
 protected:
  // The lists are filled in before Build, so that the path and the locations under test are made
  // from them.
  void SetUp() override {
    MapSceneData& s = f.scene;
    s.shopLocations = {{1, {3, 1}}, {2, {3, -1}}, {3, {5, 1}}, {4, {11, 1}}};
    s.entryPoints = {{0, {3, 0.5f}}, {1, {3, -0.5f}}, {2, {5, 0.5f}}, {3, {10.5f, 1}}};
    s.influencerLocations = {{7, {3, 0}, 1}, {8, {6, 0}, 1}};
    PathData& p = s.paths.at(0);
    // A link starts with the index of its entry point, then its segment and the distance along it.
    // The position in this list matters: it settles ties, and the cases below name links by it, so
    // link 0 leads to shop 2 and link 1 to shop 0.
    p.entryPointLinks = {{2, 0, 5.0f, true}, {0, 0, 3.0f, true}, {1, 0, 3.0f, true}, {3, 1, 1.0f, false}};
    p.influencerLinks = {{0, 0, 4.0f}, {0, 0, 2.0f}, {1, 0, 6.0f}, {0, 1, 0.5f}};
    f.Build();
  }

  // Sets the open shops to exactly the given indexes. Cases share one fixture, so shops left open
  // by the case before must be closed here.
  void OpenOnly(std::set<size_t> open) {
    for (size_t i = 0; i < 4; ++i) {
      if (open.count(i) != 0) {
        f.OpenShop(i, ShopTypeEnum::Square);
      } else if (f.shop(i).IsOpen()) {
        f.shop(i).CloseShop();
      }
    }
  }

  MapFixture f;
};

// A step covers the distances after its start up to and including its end. From 3 with a distance
// of 2 the entry point at 5 is met and the one at 3 is not; from 7 with a distance of 5 the
// segment's end at 10 cuts the travel to 3.
TEST_F(PathTest, TravelStopsAtTheNearestOpenEntryPointOrTheSegmentEnd) {
  const struct {
    const char* name;
    std::set<size_t> openShops;
    int segment;
    float start;
    float distance;
    bool ignoreEntryPoint;
    float travel;
    int entryLink;  // index in EntryPointLinks, -1 for none
    // Expected in order of distance and only up to where the travel stops: a step of 8 cut at 3
    // reports the link at 2.0 but not those at 4.0 and 6.0.
    std::vector<float> influencerLinks;
  } cases[] = {
      {"nearest wins over the first listed; ties go to list order",
       {0, 1, 2, 3},
       0,
       0.0f,
       8.0f,
       false,
       3.0f,
       1,
       {2.0f}},
      {"a closed shop is ignored at a tie", {1, 2}, 0, 0.0f, 8.0f, false, 3.0f, 2, {2.0f}},
      {"closed shops are walked past", {2}, 0, 0.0f, 8.0f, false, 5.0f, 0, {2.0f, 4.0f}},
      {"no open shop: the whole step", {}, 0, 0.0f, 6.5f, false, 6.5f, -1, {2.0f, 4.0f, 6.0f}},
      {"an entry point at the start is not met again", {0, 1, 2}, 0, 3.0f, 1.0f, false, 1.0f, -1, {4.0f}},
      {"an entry point at the end of the step is met", {0, 1, 2}, 0, 3.0f, 2.0f, false, 2.0f, 0, {4.0f}},
      {"an influencer link at the start is not crossed again", {}, 0, 2.0f, 1.5f, false, 1.5f, -1, {}},
      {"ignoring entry points cuts only at the segment end",
       {0, 1, 2, 3},
       0,
       0.0f,
       25.0f,
       true,
       10.0f,
       -1,
       {2.0f, 4.0f, 6.0f}},
      {"the rest of the segment; nothing beyond its end is seen", {3}, 0, 7.0f, 5.0f, false, 3.0f, -1, {}},
      {"links of the walked segment only", {0, 1, 2, 3}, 1, 0.0f, 2.0f, false, 1.0f, 3, {0.5f}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    OpenOnly(c.openShops);
    const LinkPathEntryPoint* entry = nullptr;
    std::vector<const LinkPathInfluencerPlaceHolder*> links{&f.path().InfluencerLinks[2]};  // stale content is replaced
    const float travel =
        f.path().AttemptTravellingOnSegment(c.segment, c.start, c.distance, c.ignoreEntryPoint, entry, links);
    EXPECT_EQ(travel, c.travel);
    const LinkPathEntryPoint* expected =
        c.entryLink < 0 ? nullptr : &f.path().EntryPointLinks[static_cast<size_t>(c.entryLink)];
    // Pointers are compared, so the result must point into the path's own list; a copy of the link
    // would fail.
    EXPECT_EQ(entry, expected);
    std::vector<float> distances;
    for (const auto* l : links) {
      EXPECT_EQ(l->SegmentIndex, c.segment);
      distances.push_back(l->Distance);
    }
    EXPECT_EQ(distances, c.influencerLinks);
  }
}

TEST_F(PathTest, InfluencerLinksNameTheirLocation) {
  // With a shop open at 3 or 5 the travel would stop there and miss the link at 6.
  OpenOnly({});
  const LinkPathEntryPoint* entry = nullptr;
  std::vector<const LinkPathInfluencerPlaceHolder*> links;
  f.path().AttemptTravellingOnSegment(0, 0.0f, 7.0f, false, entry, links);
  ASSERT_EQ(links.size(), 3u);
  EXPECT_EQ(links[0]->InfluencerPlaceHolderController->ID(), 7);
  EXPECT_EQ(links[1]->InfluencerPlaceHolderController->ID(), 7);
  EXPECT_EQ(links[2]->InfluencerPlaceHolderController->ID(), 8);
}

TEST_F(PathTest, CoordAtDistanceFollowsTheSegments) {
  const struct {
    float distance;
    bool onPath;
    Vec2 coord;
  } cases[] = {
      {0.0f, true, {0, 0}},   {4.0f, true, {4, 0}},    {10.0f, true, {10, 0}},
      {13.0f, true, {10, 3}}, {20.0f, true, {10, 10}}, {20.5f, false, {0, 0}},
  };
  for (const auto& c : cases) {
    // The start value lies off the path, which shows that the coordinate is written even when the
    // distance is beyond the end: 20.5 returns false and sets it to the origin. The two segments
    // are 10 long each, so 13 is 3 up the second.
    Vec2 coord{-1, -1};
    EXPECT_EQ(f.path().GetCoordAtDistance(c.distance, coord), c.onPath) << c.distance;
    EXPECT_EQ(coord, c.coord) << c.distance;
  }
  EXPECT_EQ(f.path().GetDepartureCoord(), (Vec2{0, 0}));
  EXPECT_TRUE(f.path().IsSegmentLeftToRight(1));  // straight up counts as left to right
}

}  // namespace
}  // namespace qm
