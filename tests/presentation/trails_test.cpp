// Path trails: dots spaced and timed from the emitter's interval, their fades, the dot pool,
// and the trail on the real map between days.
#include "presentation/trails.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

#include "engine/runtime/engine.h"
#include "map_view_rig.h"
#include "simulation/emitter.h"
#include "simulation/path.h"
#include "simulation/shop.h"

namespace qm {
namespace {

using ::testing::FloatNear;

constexpr float kFrame = 0.02f;
constexpr Color kOrange{0.96f, 0.55f, 0.27f, 1.0f};

// A straight path along x and the map's dot pool.
class TrailTest : public ::testing::Test {
 protected:
  // Builds the scene by hand around a path of a single segment. The scene has a fixed name, so a
  // test that calls this again unloads "Map" first.
  void Build(float pathLength, int32_t pooled = 8, bool willGrow = true) {
    Scene& scene = engine_.CreateScene("Map");
    path_ = &scene.CreateObject("Path").Add<PathController>();
    path_->Positions = {{0.0f, 0.0f}, {pathLength, 0.0f}};
    // Lengths and unit vectors run parallel to the segments: two positions make one segment and so
    // need one entry in each.
    path_->SegmentLength = {pathLength};
    path_->UnitVectors = {{1.0f, 0.0f}};
    path_->IndexLinks();
    SceneObject& poolObject = scene.CreateObject("PathTrailMarkerPool");
    // The pool stays inactive until its container is set, so that activation finds the container
    // in place.
    poolObject.SetActive(false);
    SceneObject& container = poolObject.CreateChild("Markers");
    pool_ = &poolObject.Add<PathTrailMarkerPool>(pooled, willGrow);
    pool_->_poolContainer = &container;
    poolObject.SetActive(true);
    trail_ = &scene.CreateObject("PathTrail").Add<PathTrailController>(path_);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine_.Frame(kFrame);
  }
  int InUse() const {
    int n = 0;
    for (const auto* m : pool_->Markers) n += m->IsInUse() ? 1 : 0;
    return n;
  }
  // Frames until their time passes the trail's time between two dots.
  int FramesPerDot() const {
    // Adds up frames as floats just as the trail does, instead of dividing. A sum that only equals
    // the interval does not count as past it, so 0.04 s may take three frames of 0.02 s, not two.
    float sum = 0.0f;
    int n = 0;
    while (!(sum > trail_->PositionIntervalTime())) {
      sum += kFrame;
      ++n;
    }
    return n;
  }
  // Gives positions in pool order, which is also the order of placing as long as no dot has been
  // freed and used again.
  std::vector<float> DotsAlongX() const {
    std::vector<float> xs;
    for (const auto* m : pool_->Markers) {
      if (m->IsInUse()) xs.push_back(m->object().transform.localPosition.x);
    }
    return xs;
  }

  Engine engine_;
  // These point into the scene, so they are stale after UnloadScene until Build runs again.
  PathController* path_ = nullptr;
  PathTrailMarkerPool* pool_ = nullptr;
  PathTrailController* trail_ = nullptr;
};

TEST_F(TrailTest, TheIntervalSetsTheDotsTimeAndSpacing) {
  struct Case {
    float interval;
    float time;
    float distance;
  };
  // An emitter interval of 0.38 gives a dot every 0.04 s and 0.2 units; 1.81 gives 0.12 s and 0.5
  // units.
  for (const Case& c : {Case{0.38f, 0.04f, 0.2f}, Case{1.81f, 0.12f, 0.5f}}) {
    SCOPED_TRACE(c.interval);
    // A long path and 64 dots keep the trail from reaching its end or running out of dots during
    // the checks.
    Build(100.0f, 64);
    trail_->StartDisplayingTrail(kOrange, c.interval);
    EXPECT_THAT(trail_->PositionIntervalTime(), FloatNear(c.time, 1e-6f));
    EXPECT_THAT(trail_->PositionIntervalDistance(), FloatNear(c.distance, 1e-6f));
    const int framesPerDot = FramesPerDot();
    EXPECT_GE(framesPerDot, 2);
    // The first dot waits for a full interval and then lands at the start of the path. After three
    // intervals the dots stand at 0, 0.2 and 0.4 in the first case.
    Frames(framesPerDot - 1);
    EXPECT_EQ(InUse(), 0);
    Frames(1);
    EXPECT_EQ(DotsAlongX(), std::vector<float>{0.0f});
    Frames(2 * framesPerDot);
    const std::vector<float> xs = DotsAlongX();
    ASSERT_EQ(xs.size(), 3u);
    for (size_t i = 0; i < xs.size(); ++i) EXPECT_THAT(xs[i], FloatNear(c.distance * static_cast<float>(i), 1e-5f));
    engine_.UnloadScene("Map");
  }
}

// With t = 0.1 s the dot fades in until 0.1 s, stays full until 0.8 s and fades out over 0.3 s, so
// it is free at 1.1 s. Frame 39 is at 0.78 s, still full; frame 48, at 0.96 s, is mid-fade; frame
// 57, at 1.14 s, is past the end.
TEST_F(TrailTest, ADotFadesInStaysAndFadesOutThenIsFree) {
  Build(1.0f);
  PathTrailMarkerController& dot = *pool_->GetNextUseableMarker();
  const float t = 0.1f;
  dot.Setup({0.5f, 0.0f}, kOrange, t, 3.0f * t, 8.0f * t);
  EXPECT_EQ(dot.object().transform.localPosition.x, 0.5f);
  EXPECT_EQ(dot._spriteRenderer->color.r, kOrange.r);
  struct Moment {
    int frames;  // since the set-up
    float alphaAtLeast, alphaAtMost;
    bool inUse;
  };
  const Moment moments[] = {
      {0, 0.0f, 0.0f, true},  {2, 0.05f, 0.95f, true},  {6, 1.0f, 1.0f, true},
      {39, 1.0f, 1.0f, true}, {48, 0.05f, 0.95f, true}, {57, 0.0f, 0.0f, false},
  };
  int at = 0;
  for (const Moment& m : moments) {
    // The moments count from the set-up, so only the difference from the last one is run.
    Frames(m.frames - at);
    at = m.frames;
    SCOPED_TRACE(m.frames);
    EXPECT_GE(dot.Alpha(), m.alphaAtLeast);
    EXPECT_LE(dot.Alpha(), m.alphaAtMost);
    EXPECT_EQ(dot.IsInUse(), m.inUse);
    // A dot that is free is also inactive, which takes it out of the scene until the pool hands it
    // out again.
    EXPECT_EQ(dot.object().activeSelf(), m.inUse);
  }
}

TEST_F(TrailTest, OpeningAgainDoesNotRestartARunningTrailButStartsANewOneAtTheEnd) {
  Build(1.0f, 16);
  trail_->StartDisplayingTrail(kOrange, 0.38f);
  Frames(3 * FramesPerDot());  // three dots
  const float reached = trail_->CurrentDistanceToPlacePoint();
  // Three dots at 0.2 units each bring the next place to 0.6.
  EXPECT_THAT(reached, FloatNear(0.6f, 1e-5f));
  // While the trail runs, a new interval is ignored altogether: both the distance reached and the
  // 0.04 s timing stay.
  trail_->StartDisplayingTrail(kOrange, 1.81f);
  EXPECT_EQ(trail_->CurrentDistanceToPlacePoint(), reached);
  EXPECT_THAT(trail_->PositionIntervalTime(), FloatNear(0.04f, 1e-6f));
  // The path is 1 unit long, so at 0.2 per dot the trail ends well within 100 frames. The limit
  // keeps a trail that never ends from hanging the test.
  for (int i = 0; i < 100 && trail_->IsDisplayingTrail; ++i) Frames(1);
  EXPECT_FALSE(trail_->IsDisplayingTrail);
  trail_->StartDisplayingTrail(kOrange, 1.81f);
  EXPECT_TRUE(trail_->IsDisplayingTrail);
  EXPECT_EQ(trail_->CurrentDistanceToPlacePoint(), 0.0f);
  EXPECT_THAT(trail_->PositionIntervalDistance(), FloatNear(0.5f, 1e-6f));
}

// The stop resets the trail's own progress but not the dots, which run their fades by themselves
// and return to the pool one by one.
TEST_F(TrailTest, AForcedStopLeavesThePlacedDotsToFinish) {
  Build(10.0f);
  trail_->StartDisplayingTrail(kOrange, 0.38f);
  Frames(2 * FramesPerDot());
  ASSERT_EQ(InUse(), 2);
  trail_->ForceStopDisplayingTrail();
  EXPECT_FALSE(trail_->IsDisplayingTrail);
  EXPECT_EQ(trail_->CurrentDistanceToPlacePoint(), 0.0f);
  EXPECT_EQ(InUse(), 2);
  Frames(30);  // 11 T = 0.44 s
  EXPECT_EQ(InUse(), 0);
}

TEST_F(TrailTest, ThePoolHandsOutTheFirstFreeDotAndGrowsOnlyWhenAllowed) {
  for (const bool willGrow : {true, false}) {
    SCOPED_TRACE(willGrow);
    Build(100.0f, 2, willGrow);
    ASSERT_EQ(pool_->Markers.size(), 2u);
    // Current follows the newest pool, so the second pass must see the rebuilt one.
    EXPECT_EQ(PathTrailMarkerPool::Current, pool_);
    PathTrailMarkerController* a = pool_->GetNextUseableMarker();
    PathTrailMarkerController* b = pool_->GetNextUseableMarker();
    EXPECT_EQ(a, pool_->Markers[0]);
    EXPECT_EQ(b, pool_->Markers[1]);
    a->StopUsingAndReset();
    // The search begins at the front each time, so the dot just freed comes back before any
    // growth.
    EXPECT_EQ(pool_->GetNextUseableMarker(), a);
    PathTrailMarkerController* c = pool_->GetNextUseableMarker();
    // With two dots in use, a third request either adds one to the pool or returns null and leaves
    // the size at 2.
    EXPECT_EQ(c != nullptr, willGrow);
    EXPECT_EQ(pool_->Markers.size(), willGrow ? 3u : 2u);
    // A trail on an exhausted pool goes on without its dots.
    trail_->StartDisplayingTrail(kOrange, 0.38f);
    Frames(FramesPerDot());
    // The distance still advances by one step of 0.2, so callers of the pool have to cope with a
    // null dot.
    EXPECT_THAT(trail_->CurrentDistanceToPlacePoint(), FloatNear(0.2f, 1e-6f));
    pool_->StopUsingAllMarkers();
    EXPECT_EQ(InUse(), 0);
    for (const auto* m : pool_->Markers) EXPECT_EQ(m->Alpha(), 0.0f);
    engine_.UnloadScene("Map");
  }
}

// ---- On the map --------------------------------------------------------------------------------------

TEST(MapTrailTest, EmitterDetailsRunTheTrailInTheEmittersColourUntilTheDayStarts) {
  test::MapViewRig rig;
  rig.RunUntil([&] { return rig.ui->listening; });
  WalkerEmitterController& emitter = *rig.built.emitters.at(1);
  PathTrailController& trail = *rig.view.trails.at(1);
  rig.game().AttemptInputDisplayWalkerEmitterDetails(emitter);
  EXPECT_TRUE(trail.IsDisplayingTrail);
  // Leaves the trail time to place dots, since none appear at the moment it starts.
  rig.RunSeconds(1.0f);
  std::vector<const PathTrailMarkerController*> dots;
  for (const auto* m : rig.view.trailPool->Markers) {
    if (m->IsInUse()) dots.push_back(m);
  }
  ASSERT_FALSE(dots.empty());
  const Color expected = rig.config.settings.GetEmitterTypeColor(emitter.EmitterType());
  for (const auto* dot : dots) {
    EXPECT_EQ(dot->_spriteRenderer->color.r, expected.r);
    // Dots on this path share the height of its departure point.
    EXPECT_EQ(dot->object().transform.localPosition.y, emitter.Path()->GetDepartureCoord().y);
  }

  rig.built.shopLocations.at(0)->Shop->OpenShop(rig.config.shopConfigs.at(0).ShopType);
  rig.game().AttemptInputStartDay();
  // The checks below mean something only if the day really began, hence the ASSERT.
  ASSERT_EQ(rig.game().MapState(), MapStateEnum::AtDay);
  EXPECT_FALSE(trail.IsDisplayingTrail);
  // No frame has run since the day started, so its dots were cleared at once, unlike after a
  // forced stop, where they finish their fades.
  for (const auto* m : rig.view.trailPool->Markers) EXPECT_FALSE(m->IsInUse());
  EXPECT_FALSE(emitter._detailPanelVisible);
}

}  // namespace
}  // namespace qm
