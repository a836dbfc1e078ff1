// The map camera (fit, set-up zoom-in, pan with resistance, zoom limits, reset) and the day
// and night of the background, on the real engine with the real sound service.
#include "presentation/game_view.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/runtime/engine.h"
#include "engine/runtime/preferences.h"
#include "presentation/fake_audio.h"
#include "presentation/map_view.h"
#include "presentation/sound_manager.h"
#include "services/log_capture.h"
#include "support/test_files.h"

namespace qm {
namespace {

using test::FakeAudio;
using ::testing::Contains;
using ::testing::FloatNear;
using ::testing::Not;

// Simulated seconds per frame. The waits in these tests are sums of such steps, not real time.
constexpr float kFrame = 0.02f;
// The three tints differ clearly in green and blue, so a colour check tells which phase the
// animation has reached.
constexpr Color kDay{1.0f, 1.0f, 1.0f, 1.0f};
constexpr Color kBright{1.0f, 0.8f, 0.6f, 1.0f};
constexpr Color kNight{0.2f, 0.3f, 0.6f, 1.0f};

void ExpectColorNear(Color actual, Color expected, const char* what) {
  EXPECT_NEAR(actual.r, expected.r, 1e-4f) << what;
  EXPECT_NEAR(actual.g, expected.g, 1e-4f) << what;
  EXPECT_NEAR(actual.b, expected.b, 1e-4f) << what;
}

// A map root with the game view on it, a map picture, a group of meshes and a day-only and a
// night-only particle effect, as AddGameView and AddMapView leave them.
class GameViewTest : public ::testing::Test {
 protected:
  // `prefs_` takes its path from `dir_`, which works because `dir_` is declared first. The sound
  // service is made in the body, once the engine, audio, library and preferences it is given all
  // exist.
  GameViewTest() : prefs_(dir_.path() / "prefs.json") {
    sound_ = std::make_unique<SoundManager>(engine_, audio_, library_, prefs_, 1u);
  }
  // Members are destroyed in reverse order, so `sound_` would go before `engine_`. Unloading the
  // scene here removes the view, which was handed a raw pointer to the sound service, while that
  // service is still alive.
  ~GameViewTest() override { engine_.UnloadScene("Map"); }

  void Build(Viewport viewport, MapViewData view = {}) {
    render_.viewport = viewport;
    Scene& scene = engine_.CreateScene("Map");
    SceneObject& root = scene.CreateObject("Root");
    // The root stays inactive until the renderers and particle lists below are assigned, and is
    // switched on as the last step. Activating it earlier would let the components start with an
    // incomplete tree.
    root.SetActive(false);
    GameViewSetup setup;
    setup.render = &render_;
    setup.settings = &settings_;
    setup.sound = sound_.get();
    setup.presentation.view = view;
    setup.presentation.decor.tintDay = kDay;
    setup.presentation.decor.tintBright = kBright;
    setup.presentation.decor.tintNight = kNight;
    view_ = &AddGameView(root, setup);
    background_ = root.Get<GameViewBackgroundController>();

    map_ = &root.CreateChild("Map Picture").Add<ShapeRenderer>();
    background_->_mapSpriteRenderer = map_;
    SceneObject& meshes = root.CreateChild("Meshes");
    meshes.CreateChild("A").Add<ShapeRenderer>();
    // C lies two levels below the group, under an object without a renderer, so the search for
    // meshes has to go through all descendants and not just direct children.
    meshes.CreateChild("B").CreateChild("C").Add<ShapeRenderer>();
    // The null entry checks that an unassigned slot in the list is skipped.
    background_->_parentMeshRenderersToTintAtNight = {&meshes, nullptr};
    DecorParticles motes;
    motes.area = Rect{0.0f, 0.0f, 1.0f, 1.0f};
    dayOnly_ = &root.CreateChild("Pollen").Add<DecorParticlesRenderer>(motes);
    nightOnly_ = &root.CreateChild("Fireflies").Add<DecorParticlesRenderer>(motes);
    background_->_psDayOnly = {dayOnly_};
    background_->_psNightOnly = {nightOnly_};
    // Being shown by day or night and being tinted are separate lists. Here just the day particles
    // are tinted, so the colour checks look at them alone.
    background_->_particleSystemsToTintAtNight = {dayOnly_};
    root.SetActive(true);
  }

  void Run(float seconds) {
    // The small margin absorbs rounding in the summed time: Run(0.2f) gives 10 frames, not 11. A
    // time that is no multiple of the frame is rounded up, so Run(0.25f) gives 13 frames, or 0.26
    // s.
    for (float t = 0.0f; t < seconds - 1e-4f; t += kFrame) engine_.Frame(kFrame);
  }
  // Runs the set-up zoom-in to its end.
  void SetUp16By9() {
    // The default view starts at the origin with size 5 and bounds from -1 to 1 on both axes,
    // which the expected values of the pan and zoom tests rely on.
    Build({1600, 900});
    view_->StartSequence(view_->SetupGame());
    Run(2.1f);
  }
  const Camera2D& camera() const { return render_.camera; }
  Vec3 GradientScale() const { return background_->GradientBackgroundTransform()->transform.localScale; }
  // Map sprites first, then meshes. Particles are left out, since their colour is read through
  // StartColor.
  std::vector<Renderer*> Tinted() const {
    std::vector<Renderer*> all = background_->AllSpriteRenderers();
    for (Renderer* r : background_->AllMeshRenderers()) all.push_back(r);
    return all;
  }

  test::TempDir dir_;
  SettingsSO settings_;
  RenderSettings render_;
  FakeAudio audio_;
  AudioLibrary library_;
  Preferences prefs_;
  Engine engine_;
  std::unique_ptr<SoundManager> sound_;
  GameViewController* view_ = nullptr;
  GameViewBackgroundController* background_ = nullptr;
  ShapeRenderer* map_ = nullptr;
  DecorParticlesRenderer* dayOnly_ = nullptr;
  DecorParticlesRenderer* nightOnly_ = nullptr;
};

// ---- Camera ----------------------------------------------------------------------------------------

TEST_F(GameViewTest, NarrowScreensKeepTheWidthOfTheReferenceScreen) {
  struct Case {
    Viewport viewport;
    float size;
    const char* log;  // nullptr: the size is kept
  };
  // The kept width gives size 5 * (16/9) / aspect. For 4:3 that is 5 * 1.7778 / 1.3333 = 6.6667,
  // and for 900x1600 it is 5 * 1.7778 / 0.5625 = 15.8025. At 16:9 or wider the size stays at 5.
  const Case cases[] = {
      {{1600, 1200}, 6.6666665f, "Change camera ortho size from 5 to 6.666667"},  // 4:3
      {{1000, 1000}, 8.888889f, "Change camera ortho size from 5 to 8.888889"},   // square
      {{900, 1600}, 15.802469f, "Change camera ortho size from 5 to 15.80247"},   // portrait
      {{1920, 1080}, 5.0f, nullptr},                                              // 16:9
      {{2560, 1080}, 5.0f, nullptr},                                              // wider
  };
  // The development flag is global, so its value is saved here and put back after the loop to
  // leave other tests unaffected.
  const bool development = DebugHelper::IsDevelopmentBuild();
  DebugHelper::SetDevelopmentBuild(true);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.viewport.width << "x" << c.viewport.height);
    // A new capture for each case, so a message from an earlier screen cannot satisfy a later one.
    test::LogCapture log;
    MapViewData view;
    view.size = 5.0f;
    view.position = {1.5f, -0.5f};
    Build(c.viewport, view);
    EXPECT_THAT(camera().orthographicSize, FloatNear(c.size, 1e-4f));
    EXPECT_THAT(view_->InitialCameraOrthoSize(), FloatNear(c.size, 1e-4f));
    EXPECT_EQ(view_->InitialCameraPosition(), (Vec2{1.5f, -0.5f}));
    std::vector<std::string> messages;
    for (const auto& line : log.lines()) messages.push_back(line.message);
    if (c.log != nullptr) {
      EXPECT_THAT(messages, Contains(std::string(c.log)));
    } else {
      EXPECT_THAT(messages, Not(Contains(testing::HasSubstr("Change camera ortho size"))));
    }
    // The next case builds another scene named "Map", so the old one is unloaded and a frame is
    // run before that.
    engine_.UnloadScene("Map");
    engine_.Frame(kFrame);
  }
  DebugHelper::SetDevelopmentBuild(development);
}

TEST_F(GameViewTest, SetUpStartsFartherOutAndZoomsInToTheInitialView) {
  struct Case {
    float percent;
  };
  for (const Case c : {Case{1.25f}, Case{1.6f}}) {
    SCOPED_TRACE(c.percent);
    MapViewData view;
    view.size = 4.0f;
    view.initialZoomPercent = c.percent;
    Build({1600, 900}, view);
    const float aspect = 16.0f / 9.0f;
    SequenceHandle setup = view_->StartSequence(view_->SetupGame());
    // Checked before any frame has run: starting the sequence already puts the camera at the far
    // size, 4 * 1.25 = 5 or 4 * 1.6 = 6.4, so the first picture is not the near view. The gradient
    // background follows at 100 times the camera size.
    EXPECT_THAT(camera().orthographicSize, FloatNear(4.0f * c.percent, 1e-5f));
    EXPECT_THAT(GradientScale().y, FloatNear(400.0f * c.percent, 1e-3f));
    // The zoom-in is still going after 1 s and has ended by 2.1 s, the time that SetUp16By9 waits.
    Run(1.0f);
    EXPECT_TRUE(setup.IsRunning());
    Run(1.1f);
    EXPECT_FALSE(setup.IsRunning());
    EXPECT_THAT(camera().orthographicSize, FloatNear(4.0f, 1e-5f));
    EXPECT_THAT(GradientScale().x, FloatNear(400.0f * aspect, 1e-2f));
    EXPECT_THAT(GradientScale().y, FloatNear(400.0f, 1e-3f));
    engine_.UnloadScene("Map");
    engine_.Frame(kFrame);
  }
}

TEST_F(GameViewTest, ZoomStaysWithinTheZoomBounds) {
  SetUp16By9();
  EXPECT_THAT(view_->MinZoom(), FloatNear(1.0f, 1e-6f));       // 5 / 5
  EXPECT_THAT(view_->MaxZoom(), FloatNear(6.666667f, 1e-5f));  // 5 / 0.75
  struct Step {
    float offset;
    float size;  // after the zoom tween
  };
  // The steps build on each other, and a positive offset zooms in by making the size smaller. From
  // 5, an offset of 1 gives 4, 100 stops at the minimum of 1, and a further 1 changes nothing.
  // Then -2.5 gives 3.5 and -100 stops at 6.6667.
  const Step steps[] = {{1.0f, 4.0f},  {100.0f, 1.0f},       {1.0f, 1.0f},
                        {-2.5f, 3.5f}, {-100.0f, 6.666667f}, {0.0f, 6.666667f}};
  for (const Step& s : steps) {
    SCOPED_TRACE(s.offset);
    view_->ZoomCamera(s.offset, 1.0f);
    Run(0.2f);
    EXPECT_THAT(camera().orthographicSize, FloatNear(s.size, 1e-5f));
    EXPECT_THAT(GradientScale().y, FloatNear(s.size * 100.0f, 1e-3f));
  }
}

TEST_F(GameViewTest, PansBeyondTheBoundsAreDampedAndReported) {
  struct Case {
    const char* what;
    Vec3 offset;  // in viewport units; x is stretched by the aspect, 16/9
    float resist;
    Vec2 moved;
    bool outside;
  };
  const float ax = 9.0f / 16.0f;  // offset.x that moves by one unit
  // A pan that ends outside is divided by 1 + overshoot * resist. Three units to the right
  // overshoot by 2, giving 3 / 3 = 1, or 3 / 5 = 0.6 with resist 2. In the fourth case the
  // vertical overshoot of 0.5 replaces the horizontal 2, so both axes are divided by 1.5, giving
  // (2, -1).
  const Case cases[] = {
      {"inside", {0.5f * ax, -0.25f, 0.0f}, 1.0f, {0.5f, -0.25f}, false},
      {"two beyond the right bound", {3.0f * ax, 0.0f, 0.0f}, 1.0f, {1.0f, 0.0f}, true},
      {"two beyond, resist 2", {3.0f * ax, 0.0f, 0.0f}, 2.0f, {0.6f, 0.0f}, true},
      {"half below, the vertical overshoot counts", {3.0f * ax, -1.5f, 0.0f}, 1.0f, {2.0f, -1.0f}, true},
      {"on the bound", {1.0f * ax, 0.0f, 0.0f}, 1.0f, {1.0f, 0.0f}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    settings_.CameraOutOfBoundsPanResist = c.resist;
    SetUp16By9();
    // The result tells whether the undamped target was outside. It is true even when damping
    // leaves the camera within the bounds, as with 0.6, and false for a target exactly on the
    // bound.
    EXPECT_EQ(view_->PanCamera(c.offset, 1.0f), c.outside);
    Run(0.2f);
    EXPECT_THAT(camera().position.x, FloatNear(c.moved.x, 1e-5f));
    EXPECT_THAT(camera().position.y, FloatNear(c.moved.y, 1e-5f));
    engine_.UnloadScene("Map");
    engine_.Frame(kFrame);
  }
}

TEST_F(GameViewTest, PansAddUpAndAreSlowerWhenZoomedInAndRepanReturnsInsideTheBounds) {
  SetUp16By9();
  view_->ZoomCamera(2.5f, 1.0f);  // size 2.5: twice as close, half the move
  Run(0.2f);
  view_->PanCamera({0.0f, 0.6f, 0.0f}, 1.0f);
  Run(0.04f);
  // Sent after two frames, while the first pan is still moving. Each pan is worth 0.6 * 2.5 / 5 =
  // 0.3, and the sum of 0.6 shows that the second adds to the first one's target, not to the
  // position reached so far.
  view_->PanCamera({0.0f, 0.6f, 0.0f}, 1.0f);
  Run(0.2f);
  EXPECT_THAT(camera().position.y, FloatNear(0.6f, 1e-5f));
  EXPECT_TRUE(view_->PanCamera({0.0f, 1.6f, 0.0f}, 1.0f));  // to 1.4: 0.4 beyond, damped to 0.8 / 1.4
  Run(0.2f);
  EXPECT_THAT(camera().position.y, FloatNear(0.6f + 0.8f / 1.4f, 1e-5f));
  // A damped pan may come to rest outside, here at about 1.17, and stays there until this call
  // brings it back to the bound at 1.
  view_->RepanCameraInsideBounds();
  Run(0.2f);
  EXPECT_THAT(camera().position.y, FloatNear(1.0f, 1e-6f));
}

TEST_F(GameViewTest, ResetReturnsToTheInitialViewEvenWhilePaused) {
  MapViewData view;
  view.position = {2.0f, 1.0f};
  view.boundsX = {0.0f, 4.0f};
  view.boundsY = {0.0f, 2.0f};
  Build({1600, 900}, view);
  view_->StartSequence(view_->SetupGame());
  Run(2.1f);
  view_->ZoomCamera(2.0f, 1.0f);
  view_->PanCamera({0.3f, -0.4f, 0.0f}, 1.0f);
  Run(0.2f);
  // Makes sure that the camera has really left its start, since otherwise the checks after the
  // reset would pass without any movement.
  ASSERT_NE(camera().position, (Vec2{2.0f, 1.0f}));
  // With the time scale at 0 scaled time stands still, so the reset has to run on unscaled time to
  // finish.
  engine_.time.timeScale = 0.0f;
  view_->ResetCamera();
  Run(0.25f);
  EXPECT_THAT(camera().orthographicSize, FloatNear(5.0f, 1e-5f));
  EXPECT_THAT(camera().position.x, FloatNear(2.0f, 1e-5f));
  EXPECT_THAT(camera().position.y, FloatNear(1.0f, 1e-5f));
  EXPECT_THAT(GradientScale().y, FloatNear(500.0f, 1e-3f));
}

TEST_F(GameViewTest, BoundsForTheWeatherAreTheCameraBoundsAtTheFarthestZoom) {
  MapViewData view;
  view.boundsX = {-2.0f, 3.0f};
  view.boundsY = {-1.0f, 1.5f};
  view.boundsZoom = {0.5f, 4.0f};
  Build({1600, 900}, view);
  const Rect b = view_->GetBounds();
  // The camera bounds times 4, the second value of boundsZoom: the corner (-2, -1) becomes (-8,
  // -4), and the 5 by 2.5 area becomes 20 by 10.
  EXPECT_EQ(b, (Rect{-8.0f, -4.0f, 20.0f, 10.0f}));
}

// ---- Day and night ----------------------------------------------------------------------------------

TEST_F(GameViewTest, EndOfDayIsNightAtOnce) {
  Build({1600, 900});
  ASSERT_EQ(Tinted().size(), 3u);  // the map, and the two meshes below the group
  EXPECT_EQ(background_->GradientPercent(), 0.0f);
  // Drops the calls made while the view was built, so the snapshot found below comes from
  // SetEndOfDay.
  audio_.TakeCalls();
  view_->SetEndOfDay();
  // No frame is run after SetEndOfDay, so tints, gradient and particles must all change within the
  // call. The snapshot's duration of 0 says the same for the sound.
  for (Renderer* r : Tinted()) ExpectColorNear(TintOf(*r), kNight, "tint");
  EXPECT_EQ(background_->GradientPercent(), 1.0f);
  ExpectColorNear(dayOnly_->StartColor(), kNight, "particles' start colour");
  EXPECT_THAT(audio_.TakeCalls(), Contains("Snapshot Night over 0"));
}

TEST_F(GameViewTest, DayAndNightPassThroughTheBrightColour) {
  Build({1600, 900});
  // Puts the scene into full night first, so the day animation has a known start.
  view_->SetEndOfDay();
  audio_.TakeCalls();

  view_->PlayStartDayAnimation();
  EXPECT_THAT(audio_.TakeCalls(), Contains("Snapshot Day over 1.5"));
  // The particle effects swap as soon as the animation is started, before the first frame, while
  // the tint is still that of the night.
  EXPECT_TRUE(dayOnly_->IsPlaying());
  EXPECT_FALSE(nightOnly_->IsPlaying());
  // The tint reaches the bright colour at 1.5 s and the day colour by 3.1 s. The gradient runs on
  // its own clock: it waits 1.6 s and has reached 0 by 2.9 s.
  Run(1.5f);
  ExpectColorNear(TintOf(*map_), kBright, "dawn");
  EXPECT_EQ(background_->GradientPercent(), 1.0f);  // it waits 1.6 s
  Run(1.4f);
  EXPECT_EQ(background_->GradientPercent(), 0.0f);
  Run(0.2f);
  for (Renderer* r : Tinted()) ExpectColorNear(TintOf(*r), kDay, "day");
  ExpectColorNear(dayOnly_->StartColor(), kDay, "particles by day");

  view_->PlayEndDayAnimation();
  EXPECT_THAT(audio_.TakeCalls(), Contains("Snapshot Night over 1.5"));
  EXPECT_FALSE(dayOnly_->IsPlaying());
  EXPECT_TRUE(nightOnly_->IsPlaying());
  // Dusk is quicker than dawn: bright after 1 s and night by 2.1 s. The gradient starts later here
  // and is complete by 3.3 s.
  Run(1.0f);
  ExpectColorNear(TintOf(*map_), kBright, "dusk");
  EXPECT_EQ(background_->GradientPercent(), 0.0f);  // it waits 1.7 s
  Run(1.1f);
  for (Renderer* r : Tinted()) ExpectColorNear(TintOf(*r), kNight, "night");
  Run(1.2f);
  EXPECT_EQ(background_->GradientPercent(), 1.0f);
}

TEST_F(GameViewTest, ADayStartingDuringDuskTakesOverFromTheCurrentTint) {
  Build({1600, 900});
  view_->PlayEndDayAnimation();
  // Bright is reached at 1 s and night by 2.1 s, so 1.4 s falls between the two, and the
  // gradient's wait of 1.7 s is not over yet.
  Run(1.4f);  // on the way from bright to night
  const Color mid = TintOf(*map_);
  view_->PlayStartDayAnimation();
  // No frame has passed since the day started, so a tint that jumped to night or bright first
  // would show here.
  ExpectColorNear(TintOf(*map_), mid, "no jump");
  Run(3.2f);
  ExpectColorNear(TintOf(*map_), kDay, "day");
  // The dusk's gradient change was due 0.3 s after the takeover. A value of 0 shows that it did
  // not go on to turn the background to night.
  EXPECT_EQ(background_->GradientPercent(), 0.0f);
}

}  // namespace
}  // namespace qm
