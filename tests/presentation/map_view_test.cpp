// The scene files' view and decor, and the map drawn from the simulation's state: the real
// MAP_000 built by the real scene builder, played by the real day loop and drawn through the
// real RenderSystem.
//
// Contents:
//   The scene files' presentation objects
//   Drawing the map
//   What the player reads on the map
#include "presentation/map_view.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "config/libraries.h"
#include "map_view_rig.h"
#include "presentation/map_presentation.h"
#include "simulation/emitter.h"
#include "simulation/influencer.h"
#include "simulation/path.h"
#include "simulation/shop.h"
#include "simulation/walker.h"
#include "support/test_files.h"
#include "util/json_read.h"

namespace qm {
namespace {

using test::MapViewRig;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// ---- The scene files' presentation objects ---------------------------------------------------------

TEST(MapPresentationTest, EmptyOrMissingObjectsTakeTheDefaults) {
  // Both sections are present but empty here, so the loops below can compare an empty object with
  // a null pointer, which stands for a scene file that lacks the section. The two have to give the
  // same defaults.
  const auto doc = json::Document::FromText("maps/X.json", R"({"view": {}, "decor": {}})");
  for (const MapViewData& view : {ReadMapView(nullptr, "x"), ReadMapView(doc.root().find("view"), "x")}) {
    EXPECT_EQ(view.size, 5.0f);
    EXPECT_EQ(view.boundsX, (Vec2{-1.0f, 1.0f}));
    EXPECT_EQ(view.boundsY, (Vec2{-1.0f, 1.0f}));
    EXPECT_EQ(view.boundsZoom, (Vec2{0.75f, 5.0f}));
    EXPECT_EQ(view.initialZoomPercent, 1.25f);
  }
  for (const MapDecorData& decor : {ReadMapDecor(nullptr, "x"), ReadMapDecor(doc.root().find("decor"), "x")}) {
    EXPECT_EQ(decor.tintDay, (Color{1.0f, 1.0f, 1.0f, 1.0f}));
    EXPECT_EQ(decor.tintBright, (Color{1.0f, 1.0f, 1.0f, 1.0f}));
    // Plain blue is the night tint of a map that sets none. TheGamesMapsHaveTheirViewAndDecor
    // relies on this value to notice a scene file without a night tint of its own, so the two have
    // to change together.
    EXPECT_EQ(decor.tintNight, (Color{0.0f, 0.0f, 1.0f, 1.0f}));
    EXPECT_TRUE(decor.props.empty());
  }
}

// The view values checked against a default in the test above differ from that default here, so a
// key that was silently skipped would show up as a failed comparison.
TEST(MapPresentationTest, ReadsEveryKey) {
  const auto doc = json::Document::FromText("maps/X.json", R"({
    "view": {"size": 6, "position": [1, -2], "boundsX": [-3, 3], "boundsY": [-2, 1], "boundsZoom": [0.5, 4],
             "initialZoomPercent": 1.5},
    "decor": {
      "ground": {"dayTop": [1, 0.9, 0.8, 1], "nightBottom": [0.1, 0.1, 0.2, 1]},
      "tint": {"night": [0.3, 0.35, 0.5, 1]},
      "road": {"width": 0.6, "edgeWidth": 0, "color": [0.8, 0.8, 0.7, 1]},
      "patches": [{"position": [0, 1], "size": [3, 2], "color": [0.8, 0.9, 0.7, 1]}],
      "props": [{"kind": "house", "position": [2, 3], "scale": 1.2, "flip": true}, {"kind": "lamp", "position": [0, 0]}],
      "particles": [{"when": "night", "count": 20, "area": [[-5, -3], [5, 3]], "color": [1, 0.9, 0.5, 1]}]
    }})");
  const MapViewData view = ReadMapView(doc.root().find("view"), "maps/X.json");
  EXPECT_EQ(view.size, 6.0f);
  EXPECT_EQ(view.position, (Vec2{1.0f, -2.0f}));
  EXPECT_EQ(view.boundsX, (Vec2{-3.0f, 3.0f}));
  EXPECT_EQ(view.boundsY, (Vec2{-2.0f, 1.0f}));
  EXPECT_EQ(view.boundsZoom, (Vec2{0.5f, 4.0f}));
  EXPECT_EQ(view.initialZoomPercent, 1.5f);
  const MapDecorData decor = ReadMapDecor(doc.root().find("decor"), "maps/X.json");
  EXPECT_EQ(decor.groundDayTop, (Color{1.0f, 0.9f, 0.8f, 1.0f}));
  EXPECT_EQ(decor.tintNight, (Color{0.3f, 0.35f, 0.5f, 1.0f}));
  EXPECT_EQ(decor.roadWidth, 0.6f);
  // Zero is a legal edge width and has to come through as zero, not be taken for a missing key.
  // The view's size and a patch's size, in contrast, must be greater than 0.
  EXPECT_EQ(decor.roadEdgeWidth, 0.0f);
  ASSERT_EQ(decor.patches.size(), 1u);
  EXPECT_EQ(decor.patches[0].size, (Vec2{3.0f, 2.0f}));
  ASSERT_EQ(decor.props.size(), 2u);
  EXPECT_EQ(decor.props[0].kind, DecorPropKind::House);
  EXPECT_EQ(decor.props[0].scale, 1.2f);
  EXPECT_TRUE(decor.props[0].flip);
  // The lamp gives no scale, so it takes the default of 1.
  EXPECT_EQ(decor.props[1].scale, 1.0f);
  ASSERT_EQ(decor.particles.size(), 1u);
  EXPECT_TRUE(decor.particles[0].night);
  // The file gives two opposite corners, while the Rect holds the first corner and a size: from
  // [-5, -3] to [5, 3] the width is 5 - (-5) = 10 and the height 3 - (-3) = 6.
  EXPECT_EQ(decor.particles[0].area, (Rect{-5.0f, -3.0f, 10.0f, 6.0f}));
}

// Each message starts with the file, then the path to the faulty value. List positions in that
// path count from 0, so the castle, second in its list, is reported at /decor/props/1/kind.
TEST(MapPresentationTest, ProblemsNameTheFileAndThePointer) {
  struct Case {
    const char* json;
    const char* message;
  };
  // Each text holds a single mistake, so the expected message does not depend on the order in
  // which the keys are checked. The particle counts 0 and 401 lie just outside the accepted range
  // of 1 to 400.
  const Case cases[] = {
      {R"({"view": {"size": -1}})", "maps/X.json: /view/size: must be greater than 0, found -1"},
      {R"({"view": {"boundsX": [2, 1]}})", "maps/X.json: /view/boundsX: the lowest value 2 is above the highest 1"},
      {R"({"view": {"boundsZoom": [0, 5]}})", "maps/X.json: /view/boundsZoom/0: must be greater than 0, found 0"},
      {R"({"view": {"position": [1]}})", "maps/X.json: /view/position: expected [x, y], found 1 item"},
      {R"({"view": {"zoom": 2}})", "maps/X.json: /view/zoom: unknown key \"zoom\""},
      {R"({"view": []})", "maps/X.json: /view: expected an object"},
      {R"({"decor": {"tint": {"night": [1, 1, 1]}}})",
       "maps/X.json: /decor/tint/night: expected [r, g, b, a], found 3 items"},
      {R"({"decor": {"ground": {"dayTop": [1, 1, 2, 1]}}})",
       "maps/X.json: /decor/ground/dayTop/2: must be between 0 and 1, found 2"},
      {R"({"decor": {"road": {"width": "wide"}}})", "maps/X.json: /decor/road/width: expected a number"},
      {R"({"decor": {"props": [{"kind": "tree", "position": [0, 0]}, {"kind": "castle", "position": [0, 0]}]}})",
       "maps/X.json: /decor/props/1/kind: unknown prop kind \"castle\" (expected one of: tree, pine, bush, house, "
       "bench, lamp, pond, flowers)"},
      {R"({"decor": {"props": [{"kind": "tree"}]}})", "maps/X.json: /decor/props/0: missing key \"position\""},
      {R"({"decor": {"patches": [{"position": [0, 0], "size": [1, 0], "color": [1, 1, 1, 1]}]}})",
       "maps/X.json: /decor/patches/0/size/1: must be greater than 0, found 0"},
      {R"({"decor": {"particles": [{"when": "dusk", "count": 1, "area": [[0, 0], [1, 1]], "color": [1, 1, 1, 1]}]}})",
       "maps/X.json: /decor/particles/0/when: unknown time of day \"dusk\" (expected one of: day, night)"},
      {R"({"decor": {"particles": [{"when": "day", "count": 0, "area": [[0, 0], [1, 1]], "color": [1, 1, 1, 1]}]}})",
       "maps/X.json: /decor/particles/0/count: must be at least 1, found 0"},
      {R"({"decor": {"particles": [{"when": "day", "count": 401, "area": [[0, 0], [1, 1]], "color": [1, 1, 1, 1]}]}})",
       "maps/X.json: /decor/particles/0/count: must be at most 400, found 401"},
      {R"({"decor": {"particles": [{"when": "day", "count": 3, "area": [[1, 1], [0, 2]], "color": [1, 1, 1, 1]}]}})",
       "maps/X.json: /decor/particles/0/area: the second corner has to lie above and right of the first"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    const auto doc = json::Document::FromText("maps/X.json", c.json);
    // Both readers run for each case. A decor case has no view, so ReadMapView has to accept the
    // missing section for control to reach ReadMapDecor.
    const std::string error = test::ErrorOf<json::DataError>([&] {
      ReadMapView(doc.root().find("view"), "maps/X.json");
      ReadMapDecor(doc.root().find("decor"), "maps/X.json");
    });
    EXPECT_THAT(error, StartsWith(c.message));
  }
}

// Works on a changed copy in a temporary folder, so the real asset stays as it is. The text to
// replace must match the spacing in MAP_TUTO.json exactly, and that map has to keep at least one
// pine.
TEST(MapPresentationTest, AProblemInARealSceneFileNamesThatFile) {
  test::TempDir dir;
  const std::string text = test::ReadFile(std::string(QM_DEFAULT_ASSETS_DIR) + "/maps/MAP_TUTO.json");
  const auto file = dir.Write("MAP_TUTO.json", test::Edit(text, "\"kind\": \"pine\"", "\"kind\": \"palm\""));
  // Loading stays outside ErrorOf because it has to succeed: the bad prop kind is reported only
  // when the presentation is read from the loaded scene.
  const MapSceneData scene = LoadMapScene(file);
  const std::string error = test::ErrorOf<json::DataError>([&] { ReadMapPresentation(scene, file.string()); });
  // The prop's index is left out of the expected text, as it depends on where the pine stands in
  // the real file.
  EXPECT_THAT(error, StartsWith(file.string() + ": /decor/props/"));
  EXPECT_THAT(error, HasSubstr("unknown prop kind \"palm\""));
}

TEST(MapPresentationTest, TheGamesMapsHaveTheirViewAndDecor) {
  for (const char* name : {"MAP_000", "MAP_TUTO"}) {
    SCOPED_TRACE(name);
    const auto file = std::string(QM_DEFAULT_ASSETS_DIR) + "/maps/" + name + ".json";
    const MapPresentation p = ReadMapPresentation(LoadMapScene(file), file);
    EXPECT_GT(p.view.size, 0.0f);
    // In a bounds pair x is the lowest value and y the highest, so this asks for a range the view
    // can move in.
    EXPECT_LT(p.view.boundsX.x, p.view.boundsX.y);
    EXPECT_FALSE(p.decor.props.empty());
    EXPECT_FALSE(p.decor.particles.empty());
    // Equal to the default blue would mean that the scene file sets no night tint.
    EXPECT_NE(p.decor.tintNight, (Color{0.0f, 0.0f, 1.0f, 1.0f}));
  }
}

// ---- Drawing the map ----------------------------------------------------------------------------------

// The renderers of one kind, by name.
struct Kind {
  std::string name;
  // Borrowed pointers: the renderers belong to the rig's scene, so a Kind must not outlive the rig
  // it was collected from.
  std::vector<Renderer*> renderers;
};

// Gathers the renderers from three places: the ground from the game view's background controller
// on the scene root, the trail dots from the pool's markers, and the rest from the map view. The
// names are the keys that Added looks up, so a renamed kind has to be renamed in the tests too.
std::vector<Kind> KindsOf(MapViewRig& rig) {
  auto all = [](const auto& list) { return std::vector<Renderer*>(list.begin(), list.end()); };
  MapView& v = rig.view;
  std::vector<Renderer*> dots;
  for (PathTrailMarkerController* m : v.trailPool->Markers) dots.push_back(m->_spriteRenderer);
  return {
      {"ground", {rig.built.root->Get<GameViewBackgroundController>()->_gradientSpriteRenderer}},
      {"map picture", {v.picture}},
      {"particles", all(v.particles)},
      {"shop locations", all(v.shopLocations)},
      {"shop lights", all(v.shopLights)},
      {"location stats", all(v.locationStats)},
      {"influencer locations", all(v.influencerLocations)},
      {"influencer overlays", all(v.influencerOverlays)},
      {"emitters", all(v.emitters)},
      {"emitter details", all(v.emitterDetails)},
      {"walkers", {v.walkers}},
      {"trail dots", dots},
  };
}

// How much each kind adds to the frame: the frame drawn with and without it.
std::vector<std::pair<std::string, size_t>> GeometryByKind(MapViewRig& rig) {
  // A kind's share is the full frame's count less the count with that kind switched off: 1000 with
  // it and 940 without it gives 60. Text runs count as well, so a kind that draws only text is
  // still noticed. No simulation frame runs between the drawings, so the difference comes from the
  // switched-off kind alone.
  DrawList list;
  rig.Draw(list);
  const size_t full = list.vertices().size() + list.textRuns().size();
  std::vector<std::pair<std::string, size_t>> added;
  for (Kind& kind : KindsOf(rig)) {
    for (Renderer* r : kind.renderers) r->SetEnabled(false);
    rig.Draw(list);
    added.emplace_back(kind.name, full - (list.vertices().size() + list.textRuns().size()));
    // Switched on again before the next kind's turn, so that just one kind is missing from each
    // measured frame.
    for (Renderer* r : kind.renderers) r->SetEnabled(true);
  }
  return added;
}

// A misspelt kind has to fail the test explicitly. The returned 0 alone would satisfy the checks
// that expect a kind to draw nothing.
size_t Added(const std::vector<std::pair<std::string, size_t>>& added, const std::string& kind) {
  for (const auto& [name, n] : added) {
    if (name == kind) return n;
  }
  ADD_FAILURE() << "no kind " << kind;
  return 0;
}

// Each test gets a fresh rig and starts once the interface is listening, so input calls such as
// AttemptInputStartDay can follow directly. If that moment never comes, the fatal failure raised
// in the constructor keeps GoogleTest from running the test body.
class MapViewTest : public ::testing::Test {
 protected:
  MapViewTest() {
    rig_.RunUntil([this] { return rig_.ui->listening; });
  }

  ShopController& Shop(size_t i) const { return *rig_.built.shopLocations.at(i)->Shop; }
  InfluencerController& Influencer(size_t i) const { return *rig_.built.influencerLocations.at(i)->Influencer; }
  // Opens shops of several types and an influencer, without paying.
  void FurnishTheMap() {
    const auto& configs = rig_.config.shopConfigs;
    // The types repeat when there are fewer than four configs: with three, the shops get types 0,
    // 1, 2 and 0. The map needs at least four shop locations, since at() throws beyond the end.
    for (size_t i = 0; i < 4; ++i) Shop(i).OpenShop(configs.at(i % configs.size()).ShopType);
    Shop(1).UpgradeShop();
    Influencer(0).OpenInfluencer(InfluencerTypeEnum::Sales);
  }
  int WalkersInUse() const {
    int n = 0;
    for (const WalkerController* w : rig_.built.pool->Walkers()) n += w->IsInUse() ? 1 : 0;
    return n;
  }

  MapViewRig rig_;
};

TEST_F(MapViewTest, EveryKindOfObjectIsDrawnByDayWithWalkers) {
  FurnishTheMap();
  rig_.game().AttemptInputStartDay();
  ASSERT_EQ(rig_.game().MapState(), MapStateEnum::AtDay);
  // Walkers arrive over simulated time, so this waits for the count and not for a fixed delay.
  // RunUntil gives up after 20000 frames of 0.02 s, which is 400 simulated seconds.
  rig_.RunUntil([this] { return WalkersInUse() >= 4; });
  rig_.RunSeconds(1.2f);  // the day has come and the pollen is out
  const auto added = GeometryByKind(rig_);
  for (const char* kind : {"ground", "map picture", "particles", "shop locations", "shop lights",
                           "influencer locations", "emitters", "walkers"}) {
    EXPECT_GT(Added(added, kind), 0u) << kind;
  }
  // Between days only.
  for (const char* kind : {"location stats", "emitter details", "trail dots", "influencer overlays"}) {
    EXPECT_EQ(Added(added, kind), 0u) << kind;
  }
  // By day the map is in its day colours.
  for (Renderer* r : rig_.view.shopLocations) EXPECT_EQ(TintOf(*r), rig_.presentation.decor.tintDay);
}

// A whole day is played first, because the stats describe a finished day. Each between-days
// display is then opened explicitly, and the frames that follow give the night time to fall before
// the kinds are measured.
TEST_F(MapViewTest, BetweenDaysTheDetailsTrailsStatsAndPreviewsAreDrawn) {
  FurnishTheMap();
  rig_.game().AttemptInputStartDay();
  rig_.RunUntil([this] { return rig_.game().MapState() == MapStateEnum::AtNight; });
  rig_.game().AttemptInputDisplayShopDailyData(CapsuleToggleType::Revenue);
  rig_.game().DisplayShopPlaceHolderArrows(0.0f, 0.0f);
  rig_.game().AttemptInputDisplayWalkerEmitterDetails(*rig_.built.emitters.at(0));
  Influencer(0).StartManagingInfluencer();
  rig_.RunSeconds(2.5f);  // the night has fallen
  const auto added = GeometryByKind(rig_);
  for (const char* kind :
       {"ground", "map picture", "particles", "shop locations", "shop lights", "location stats", "influencer locations",
        "influencer overlays", "emitters", "emitter details", "trail dots"}) {
    EXPECT_GT(Added(added, kind), 0u) << kind;
  }
  EXPECT_EQ(Added(added, "walkers"), 0u);
  // The revenue label reads what the shop earned.
  DrawList list;
  rig_.Draw(list);
  // A set is enough, as only the presence of a text matters and not how often it is drawn. The
  // expected strings are read from the controllers' own fields, so the checks show that those
  // texts reach the draw list.
  std::set<std::string> texts;
  for (const TextRun& run : list.textRuns()) texts.insert(run.text);
  EXPECT_TRUE(texts.count(rig_.built.shopLocations.at(0)->_statDataTextField.text)) << "revenue label";
  EXPECT_TRUE(texts.count(rig_.built.emitters.at(0)->_nbWalkerText)) << "walkers of the coming day";
  for (Renderer* r : rig_.view.shopLocations) EXPECT_EQ(TintOf(*r), rig_.presentation.decor.tintNight);
}

// The colours a renderer draws with, drawn alone.
std::multiset<uint32_t> ColoursOf(MapViewRig& rig, Renderer& renderer) {
  // Calls the renderer directly, without the RenderSystem, so the other renderers add nothing. The
  // transform stands in for a camera: 100 pixels to a unit with y turned downwards, so the point
  // (1, 2) lands on (100, -200).
  DrawList list;
  list.SetTransform(Affine2::Scale({100.0f, -100.0f}));
  const RenderContext context{rig.drawables, nullptr};
  renderer.Draw(list, context);
  std::multiset<uint32_t> colours;
  for (const DrawVertex& v : list.vertices()) {
    // Only opaque vertices count, which drops the antialiased edges and anything still fading in.
    // Colours are packed as 0xRRGGBB, and the multiset keeps one entry per vertex, so the windows
    // test can compare amounts as well as colours.
    if (v.color.a == 255) colours.insert(uint32_t{v.color.r} << 16 | uint32_t{v.color.g} << 8 | v.color.b);
  }
  return colours;
}

// Has to pack in the same order as ColoursOf, alpha left out, or the lookups in its result would
// find nothing. Pure red becomes 0xFF0000.
uint32_t Packed(Color c) {
  const Rgba8 p = ToRgba8(c);
  return uint32_t{p.r} << 16 | uint32_t{p.g} << 8 | p.b;
}

// One renderer draws the pool's walkers together, so the day is not started here: another walker
// with money in view would add its paper fill to the broke case.
TEST_F(MapViewTest, AWalkersOutlineShowsItsMoneyAndABrokeWalkerIsHollow) {
  WalkerController& w = *rig_.built.pool->GetNextUseableWalker();
  w.Setup(100, 0, 1.0f, rig_.built.paths.at(0));
  w.SetState(WalkerStateEnum::Walking);
  w.FadeIn(0.2f);
  // Longer than the 0.2 s fade, so the walker is fully opaque. ColoursOf would leave out a
  // half-faded one.
  rig_.RunSeconds(0.3f);
  struct Case {
    int32_t money;
    bool broke;
  };
  std::vector<std::multiset<uint32_t>> looks;
  for (const Case c : {Case{100, false}, Case{50, false}, Case{0, true}}) {
    SCOPED_TRACE(c.money);
    w.SetFinancialSituation(c.money, 0);
    const auto colours = ColoursOf(rig_, *rig_.view.walkers);
    ASSERT_FALSE(colours.empty());
    // The outline depends on the share of money left from the 100 given in Setup: 50 gives 0.5.
    const Color outline = WalkersRenderer::OutlineColor(static_cast<float>(c.money) / 100.0f);
    if (!c.broke) {
      EXPECT_TRUE(colours.count(Packed(outline))) << "outline";
    }
    EXPECT_EQ(colours.count(Packed(palette::kPaper)) > 0, !c.broke) << "filled";
    EXPECT_EQ(colours.count(Packed(palette::kInk)) > 0, c.broke) << "hollow";
    looks.push_back(colours);
  }
  EXPECT_NE(looks[0], looks[1]);
  EXPECT_NE(looks[1], looks[2]);
}

// What `after` draws that `before` does not.
std::multiset<uint32_t> Difference(const std::multiset<uint32_t>& after, const std::multiset<uint32_t>& before) {
  // Repeated colours are subtracted one for one: {a, a, b} less {a, b} leaves {a}.
  // std::set_difference needs sorted input, which a multiset provides.
  std::multiset<uint32_t> d;
  std::set_difference(after.begin(), after.end(), before.begin(), before.end(), std::inserter(d, d.begin()));
  return d;
}

TEST_F(MapViewTest, WindowsLightUpWithTheWalkersInside) {
  ShopController& shop = Shop(0);
  shop.OpenShop(ShopTypeEnum::Rectangle);  // two windows at level 0
  // The test lets in exactly two walkers, one per window. With another window count the
  // comparisons below would not mean the same.
  ASSERT_EQ(shop.WindowCount(), 2);
  Renderer& lights = *rig_.view.shopLights.at(0);
  const auto dark = ColoursOf(rig_, lights);
  auto enter = [&] {
    WalkerController& w = *rig_.built.pool->GetNextUseableWalker();
    w.Setup(100, 0, 1.0f, rig_.built.paths.at(0));
    shop.AcceptWalker(&w);
  };
  enter();
  const auto one = ColoursOf(rig_, lights);
  // What one walker changes: the colours of the first lit window, with one entry for each of its
  // vertices. The second walker has to add the same colours in the same amounts.
  const auto lit = Difference(one, dark);
  ASSERT_FALSE(lit.empty());
  enter();
  const auto two = ColoursOf(rig_, lights);
  EXPECT_EQ(Difference(two, one), lit) << "the second window lights the same way";
  // Lighting a window only recolours its vertices, so the total stays the same, whether no window
  // is lit or both are.
  EXPECT_EQ(two.size(), dark.size()) << "a lit window is drawn like a dark one, in another colour";
}

TEST_F(MapViewTest, BuildingAndUpgradingPuffSmoke) {
  ShopLightsRenderer& lights = *rig_.view.shopLights.at(2);
  // A progress of 1 means that no puff is under way, which is also the state before anything has
  // been built.
  EXPECT_EQ(lights.SmokeProgress(), 1.0f);
  Shop(2).OpenShop(ShopTypeEnum::Square);
  rig_.Frame();
  rig_.Frame();
  // Two frames are 0.04 s, so the puff has begun but is far from done. One more second is enough
  // for it to finish.
  EXPECT_LT(lights.SmokeProgress(), 1.0f);
  rig_.RunSeconds(1.0f);
  EXPECT_EQ(lights.SmokeProgress(), 1.0f);
  // The first puff is over by now, so a progress below 1 afterwards shows that the upgrade started
  // a new one.
  Shop(2).UpgradeShop();
  rig_.Frame();
  rig_.Frame();
  EXPECT_LT(lights.SmokeProgress(), 1.0f);
}

// ---- What the player reads on the map ------------------------------------------------------------

// The relative luminance of a colour, and the contrast ratio of two (1 to 21).
double Luminance(Rgba8 c) {
  // Undoes the sRGB encoding of a channel, which is linear near black and a power curve above
  // that. The channels are then weighted by how bright they look, green the most; the weights add
  // up to 1, so white gives 1 and black 0.
  const auto linear = [](uint8_t v) {
    const double s = v / 255.0;
    return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b);
}
double Contrast(Rgba8 a, Rgba8 b) {
  // The order of the two colours does not matter, as the lighter one goes on top. The added 0.05
  // keeps the divisor above zero: white on black gives 1.05 / 0.05 = 21.
  const double la = Luminance(a), lb = Luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The lightest opaque colour a renderer draws, drawn alone.
Rgba8 LightestOf(MapViewRig& rig, Renderer& renderer) {
  DrawList list;
  list.SetTransform(Affine2::Scale({100.0f, -100.0f}));
  const RenderContext context{rig.drawables, nullptr};
  renderer.Draw(list, context);
  // Starts from opaque black, so that is also the answer when the renderer draws nothing opaque.
  Rgba8 lightest{0, 0, 0, 255};
  for (const DrawVertex& v : list.vertices()) {
    if (v.color.a == 255 && Luminance(v.color) > Luminance(lightest)) lightest = v.color;
  }
  return lightest;
}

TEST_F(MapViewTest, ByNightOpenShopsAndInfluencersStandOutOfTheirPads) {
  // The pads are dark by night; what stands on them must read against them as well as large text
  // reads against its ground.
  constexpr double kContrast = 4.5;
  // Brings the night on directly, without playing a day. The assertion on the tint below makes
  // sure it has really reached the shop locations before any contrast is measured.
  rig_.gameView->SetEndOfDay();
  const Color night = rig_.presentation.decor.tintNight;
  // The pad's colour as it appears at night: its own colour multiplied by the tint, channel by
  // channel. A channel of 0.4 under a tint of 0.5 becomes 0.2.
  const Rgba8 pad =
      ToRgba8({palette::kNight.r * night.r, palette::kNight.g * night.g, palette::kNight.b * night.b, 1.0f});
  ASSERT_EQ(TintOf(*rig_.view.shopLocations.at(0)), night);
  for (const ShopConfig& config : rig_.config.shopConfigs) {
    SCOPED_TRACE(static_cast<int>(config.ShopType));
    Shop(0).OpenShop(config.ShopType);
    EXPECT_GE(Contrast(LightestOf(rig_, *rig_.view.shopLocations.at(0)), pad), kContrast);
  }
  for (const InfluencerTypeEnum type :
       {InfluencerTypeEnum::Credit, InfluencerTypeEnum::Sales, InfluencerTypeEnum::Brainwash}) {
    SCOPED_TRACE(static_cast<int>(type));
    // The same location is reused for the three types, so the influencer of the previous round is
    // closed before the next one opens. In the first round there is none to close.
    if (Influencer(0).IsOpen()) Influencer(0).CloseInfluencer();
    Influencer(0).OpenInfluencer(type);
    EXPECT_GE(Contrast(LightestOf(rig_, *rig_.view.influencerLocations.at(0)), pad), kContrast);
  }
}

// The horizontal extent of the visible vertices of a list, from `first` on.
std::pair<float, float> Extent(const DrawList& list, size_t first) {
  // The limits start the wrong way round so that the first visible vertex replaces both. With no
  // visible vertex they stay at 1e9 and -1e9.
  float lo = 1e9f, hi = -1e9f;
  for (size_t i = first; i < list.vertices().size(); ++i) {
    const DrawVertex& v = list.vertices()[i];
    if (v.color.a == 0) continue;  // the outer edge of the antialiasing
    lo = std::min(lo, v.x);
    hi = std::max(hi, v.x);
  }
  return {lo, hi};
}

TEST_F(MapViewTest, TheOccupancyAndRefusedIconsStandBesideTheirNumbers) {
  ShopPlaceHolderController& s = *rig_.built.shopLocations.at(0);
  Renderer& stats = *rig_.view.locationStats.at(0);
  struct Case {
    const char* name;
    // Pointers to members let one loop body handle both pairs, the occupancy icon with its rate
    // and the refused icon with its count.
    StatElementState ShopPlaceHolderController::*icon;
    StatElementState ShopPlaceHolderController::*number;
    std::string sprite;
    float iconScale;  // as the end-of-day display scales it in
    const char* text;
  };
  // Each pair is tried with a short and a long text, since the width of the number's capsule may
  // change with its text and the icon has to keep clear of it either way.
  const Case cases[] = {
      {"full", &ShopPlaceHolderController::_occupancySprite, &ShopPlaceHolderController::_occupancyRateTextField,
       std::string(SpriteLibrary::GetOccupancySprite(1.0f)), 0.6f, "100%"},
      {"quiet", &ShopPlaceHolderController::_occupancySprite, &ShopPlaceHolderController::_occupancyRateTextField,
       std::string(SpriteLibrary::GetOccupancySprite(0.07f)), 0.6f, "7%"},
      {"a few refused", &ShopPlaceHolderController::_refusedEmoticon, &ShopPlaceHolderController::_nbRefusedTextField,
       "Refused_Emoticon", 0.45f, "12"},
      {"many refused", &ShopPlaceHolderController::_refusedEmoticon, &ShopPlaceHolderController::_nbRefusedTextField,
       "Refused_Emoticon", 0.45f, "1 234"},
  };
  const RenderContext context{rig_.drawables, nullptr};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Hides what the previous case showed, so that only the icon and number switched on below are
    // drawn.
    s.ResetAndHideStatData();
    StatElementState& icon = s.*c.icon;
    StatElementState& number = s.*c.number;
    icon.active = number.active = true;
    icon.scale = {c.iconScale, c.iconScale, 1.0f};
    number.scale = {1.0f, 1.0f, 1.0f};
    number.text = c.text;
    // The number's capsule alone, then with the icon drawn after it.
    DrawList label, both;
    for (DrawList* list : {&label, &both}) list->SetTransform(Affine2::Scale({100.0f, -100.0f}));
    // Without a sprite only the number's capsule is drawn. The second drawing changes nothing but
    // the sprite, so the vertices it has in addition belong to the icon.
    icon.sprite.clear();
    stats.Draw(label, context);
    icon.sprite = c.sprite;
    stats.Draw(both, context);
    ASSERT_GT(both.vertices().size(), label.vertices().size()) << "the icon is drawn";
    const auto [labelLeft, labelRight] = Extent(label, 0);
    // The icon's vertices follow the label's, so measuring starts at the label's count: with 40
    // label vertices, the icon begins at index 40. This depends on the renderer drawing the number
    // before the icon.
    const auto [iconLeft, iconRight] = Extent(both, label.vertices().size());
    // Both extents use the same scale, 100 to a unit, so they compare directly. Touching is
    // allowed, overlapping is not.
    EXPECT_LE(iconRight, labelLeft) << "the icon stands left of " << c.text << " (" << iconLeft << ".." << iconRight
                                    << " and " << labelLeft << ".." << labelRight << ")";
  }
}

}  // namespace
}  // namespace qm
