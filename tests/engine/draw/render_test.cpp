// The camera, the canvas scaler, the renderer components and the order RenderSystem draws in.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/draw/render.h"
#include "engine/engine_test_support.h"
#include "engine/runtime/engine.h"

namespace qm {
namespace {

using test::Near;

::testing::AssertionResult Near2(Vec2 actual, Vec2 expected, float tolerance = 1e-3f) {
  // The tolerance is absolute and applies to each axis separately, so callers widen it for large
  // pixel values. A NaN on either axis fails both comparisons and is reported as a mismatch.
  if (std::fabs(actual.x - expected.x) <= tolerance && std::fabs(actual.y - expected.y) <= tolerance) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "(" << actual.x << ", " << actual.y << ") is not within " << tolerance
                                       << " of (" << expected.x << ", " << expected.y << ")";
}

// ---- Camera ------------------------------------------------------------------------------------

TEST(Camera, ShowsHalfItsSizeAboveAndBelowItsPosition) {
  struct Case {
    Vec2 position;
    float size;
    Viewport viewport;
  };
  const Case cases[] = {{{0, 0}, 5, {1280, 720}},
                        {{12.5f, -3}, 2.5f, {800, 600}},
                        {{-100, 40}, 40, {1920, 1080}},
                        {{0, 0}, 1, {300, 900}}};
  for (const Case& c : cases) {
    Camera2D camera;
    camera.position = c.position;
    camera.orthographicSize = c.size;
    const auto w = static_cast<float>(c.viewport.width);
    const auto h = static_cast<float>(c.viewport.height);
    // Height comes from the size alone and width follows the aspect ratio: size 5 at 1280x720
    // shows about 17.78 by 10 units.
    const Vec2 visible = camera.VisibleSize(c.viewport);
    EXPECT_TRUE(Near2(visible, {2 * c.size * w / h, 2 * c.size}));
    EXPECT_TRUE(Near2(camera.WorldToScreenPoint(c.position, c.viewport), {w / 2, h / 2}));
    // World y grows upward and pixel y downward, so the upper left visible corner, at +size, must
    // land on pixel (0, 0), and the opposite corner below on (w, h).
    EXPECT_TRUE(Near2(camera.WorldToScreenPoint(c.position + Vec2{-visible.x / 2, c.size}, c.viewport), {0, 0}, 1e-2f));
    EXPECT_TRUE(Near2(camera.WorldToScreenPoint(c.position + Vec2{visible.x / 2, -c.size}, c.viewport), {w, h}, 1e-2f));
    // The last pixel lies outside the window, since the conversion must stay linear there and not
    // clamp to the edges.
    for (const Vec2 pixel : {Vec2{0, 0}, Vec2{17.5f, 300}, Vec2{w, h}, Vec2{-40, 2 * h}}) {
      const Vec2 world = camera.ScreenToWorld(pixel, c.viewport);
      EXPECT_TRUE(Near2(camera.WorldToScreenPoint(world, c.viewport), pixel, 2e-2f));
      // One pixel covers 2 * size / h world units, so rounding error in world units grows with the
      // size and the tolerance scales along with it.
      EXPECT_TRUE(Near2(camera.WorldToScreen(c.viewport).Inverse().Apply(pixel), world, 1e-3f * c.size));
    }
  }
}

// ---- Canvas ------------------------------------------------------------------------------------

TEST(CanvasScaler, BlendsMatchingWidthAndHeightLogarithmically) {
  struct Case {
    Viewport viewport;
    float match;
    float scale;
  };
  // The expected scales are the width ratio to the power (1 - match) times the height ratio to the
  // power match, against a 1920x1080 reference. For 1080x1080 the ratios are 0.5625 and 1, so
  // match 0.5 gives sqrt(0.5625) = 0.75, where a linear blend would give 0.78125.
  const Case cases[] = {
      {{1920, 1080}, 0.0f, 1.0f},       {{1920, 1080}, 1.0f, 1.0f},        {{3840, 2160}, 0.5f, 2.0f},
      {{1280, 720}, 0.3f, 2.0f / 3.0f}, {{1080, 1080}, 0.0f, 0.5625f},     {{1080, 1080}, 1.0f, 1.0f},
      {{1080, 1080}, 0.5f, 0.75f},      {{2560, 1080}, 0.0f, 4.0f / 3.0f}, {{2560, 1080}, 0.5f, 1.1547005f},
      {{1170, 2532}, 0.0f, 0.609375f},  {{1170, 2532}, 1.0f, 2.3444445f},  {{1170, 2532}, 0.25f, 0.853441f},
  };
  for (const Case& c : cases) {
    CanvasScaler scaler;
    scaler.match = c.match;
    const float s = scaler.ScaleFactor(c.viewport);
    EXPECT_TRUE(Near(s, c.scale, 1e-4f)) << c.viewport.width << "x" << c.viewport.height << " match " << c.match;
    const Vec2 size = scaler.CanvasSize(c.viewport);
    EXPECT_TRUE(Near2(size, {static_cast<float>(c.viewport.width) / s, static_cast<float>(c.viewport.height) / s}));
    // The canvas's far corner must reach the window's far corner whatever the match value, so the
    // canvas always fills the window even when its shape differs from the reference.
    EXPECT_TRUE(Near2(scaler.CanvasToScreen(c.viewport).Apply(size),
                      {static_cast<float>(c.viewport.width), static_cast<float>(c.viewport.height)}, 1e-2f));
    const Vec2 p{123.5f, 77.25f};
    EXPECT_TRUE(Near2(scaler.ScreenToCanvas(scaler.CanvasToScreen(c.viewport).Apply(p), c.viewport), p));
  }
  CanvasScaler odd;
  EXPECT_EQ(odd.ScaleFactor({0, 0}), 1.0f);  // a minimised window
}

// The insets are in pixels, ordered left, top, right, bottom, and are divided by the scale. Width
// is (3840 - 100 - 60) / 2 = 1840 and height is (2160 - 40 - 80) / 2 = 1020; the result holds a
// corner and a size, not two corners.
TEST(CanvasScaler, SafeRectIsTheInsetWindowInCanvasUnits) {
  CanvasScaler scaler;
  const Viewport viewport{3840, 2160};  // scale 2
  EXPECT_EQ(scaler.SafeRect(viewport), (Rect{0, 0, 1920, 1080}));
  scaler.safeArea = {100, 40, 60, 80};
  EXPECT_EQ(scaler.SafeRect(viewport), (Rect{50, 20, 1840, 1020}));
}

// ---- The render system -------------------------------------------------------------------------

struct Drawn {
  std::string name;
  Affine2 transform;
  float alpha;
};

// Fixture with round numbers for both spaces, so expected pixels can be worked out by hand. Tests
// build scenes in the engine, run the system into the shared list, and read either the list or the
// records left by the shape callbacks.
class RenderSystemTest : public ::testing::Test {
 protected:
  RenderSystemTest() : system(drawables) {
    system.settings.viewport = {1000, 800};
    system.settings.camera.position = {2, 1};
    // The 800 px height spans 2 * 4 = 8 units, which puts world (2, 1) at pixel (500, 400).
    system.settings.camera.orthographicSize = 4;              // 100 px a unit
    // Both axes have the ratio 2, so the match setting has no influence on this scale.
    system.settings.canvas.referenceResolution = {500, 400};  // scale 2
  }

  ShapeRenderer& Shape(SceneObject& o, const std::string& name, RenderSpace space = RenderSpace::World,
                       int32_t order = 0) {
    auto& r = o.Add<ShapeRenderer>();
    r.space = space;
    r.sortingOrder = order;
    // The callback runs later, during Build, so the name is captured by value; it records the
    // transform and alpha in force at that moment. The unit square gives the list vertices that
    // tests can count and inspect.
    r.draw = [this, name](DrawList& l, const ShapeRenderer&, const RenderContext&) {
      drawn.push_back({name, l.transform(), l.alpha()});
      l.FillRect({0, 0, 1, 1}, Color{1, 1, 1, 1});
    };
    return r;
  }
  std::vector<std::string> Names() {
    // Records pile up across builds unless cleared, and several tests call this more than once.
    drawn.clear();
    system.Build(engine, list);
    std::vector<std::string> names;
    for (const Drawn& d : drawn) names.push_back(d.name);
    return names;
  }

  Engine engine;
  // Members are constructed in declaration order, so the registry has to stay above the system
  // that receives it in the constructor.
  DrawableRegistry drawables;
  RenderSystem system;
  DrawList list;
  std::vector<Drawn> drawn;
};

// Sorting order is compared across scenes: b2 at -1 comes before a1 at 0 although its scene was
// created later. Ties fall back to scene order, then tree order, then the order components were
// added. A negative order also lets the child a1c draw before its parent, and a2 at 5 still waits
// for the world shapes because space is compared first.
TEST_F(RenderSystemTest, DrawsWorldThenCanvasEachBySortingOrderThenTreeOrder) {
  Scene& a = engine.CreateScene("a");
  Scene& b = engine.CreateScene("b");
  SceneObject& a1 = a.CreateObject("a1");
  Shape(a1, "a1");
  Shape(a1.CreateChild("a1c"), "a1c", RenderSpace::World, -1);
  Shape(a.CreateObject("a2"), "a2", RenderSpace::Canvas, 5);
  Shape(a.CreateObject("a3"), "a3", RenderSpace::Canvas);
  SceneObject& b1 = b.CreateObject("b1");
  Shape(b1, "b1");
  Shape(b1, "b1 second");
  Shape(b.CreateObject("b2"), "b2", RenderSpace::World, -1);
  Shape(b.CreateObject("b3"), "b3", RenderSpace::Canvas);
  EXPECT_EQ(Names(), (std::vector<std::string>{"a1c", "b2", "a1", "b1", "b1 second", "a3", "b3", "a2"}));
  // The list holds their shapes in that order, and the frame leaves the list's state as it found it.
  EXPECT_EQ(list.vertices().size(), 8 * 8u);
  EXPECT_EQ(list.alpha(), 1.0f);
  EXPECT_TRUE(Near2(list.transform().Apply({3, 4}), {3, 4}));
}

TEST_F(RenderSystemTest, SkipsInactiveObjectsWithTheirChildrenAndDisabledRenderers) {
  Scene& s = engine.CreateScene("s");
  Shape(s.CreateObject("on"), "on");
  SceneObject& off = s.CreateObject("off");
  Shape(off, "off");
  Shape(off.CreateChild("under off"), "under off");
  ShapeRenderer& disabled = Shape(s.CreateObject("disabled"), "disabled");
  disabled.SetEnabled(false);
  ShapeRenderer& clear = Shape(s.CreateObject("clear"), "clear");
  // Zero alpha counts as hidden: the renderer stays enabled on an active object, yet its callback
  // must not run.
  clear.color.a = 0.0f;
  off.SetActive(false);
  SceneObject& gone = s.CreateObject("gone");
  Shape(gone, "gone");
  // No engine update runs between this call and the build, so a destroyed object has to vanish
  // from drawing at once.
  gone.Destroy();
  EXPECT_EQ(Names(), (std::vector<std::string>{"on"}));
  off.SetActive(true);
  disabled.SetEnabled(true);
  clear.color.a = 0.5f;
  // Objects switched back on return to their places in tree order, not to the end, and the
  // destroyed one stays away.
  EXPECT_EQ(Names(), (std::vector<std::string>{"on", "off", "under off", "disabled", "clear"}));
}

TEST_F(RenderSystemTest, ComposesParentTransformsLikeTheSceneDoes) {
  Scene& s = engine.CreateScene("s");
  for (const RenderSpace space : {RenderSpace::World, RenderSpace::Canvas}) {
    SceneObject& parent = s.CreateObject("parent");
    parent.transform = {{3, 2, 0}, 30, {2, 2, 1}};
    SceneObject& child = parent.CreateChild("child");
    // The uneven scale sits above a 90 degree turn, so the factor 3 on this y axis stretches the
    // grandchild's x axis. Multiplying scales axis by axis would fail here; the full transforms
    // have to be composed.
    child.transform = {{1, -1, 5}, -45, {1, 3, 1}};
    SceneObject& grandchild = child.CreateChild("grandchild");
    grandchild.transform = {{0.5f, 0.25f, 0}, 90, {0.5f, 0.5f, 1}};
    Shape(grandchild, "grandchild", space);
    Names();
    ASSERT_EQ(drawn.size(), 1u);
    const Affine2 toScreen = space == RenderSpace::World
                                 ? system.settings.camera.WorldToScreen(system.settings.viewport)
                                 : system.settings.canvas.CanvasToScreen(system.settings.viewport);
    for (const Vec2 p : {Vec2{0, 0}, Vec2{1, 0}, Vec2{0, 1}, Vec2{0.3f, -0.7f}}) {
      // The scene's own conversion serves as the reference, with z dropped, so drawing and scene
      // queries cannot drift apart.
      const Vec2 expected = toScreen.Apply(grandchild.LocalToWorld({p.x, p.y, 0}).xy());
      EXPECT_TRUE(Near2(drawn[0].transform.Apply(p), expected, 1e-2f));
    }
    // Without this the second pass would draw two grandchildren and fail the count of one.
    parent.Destroy();
  }
}

TEST_F(RenderSystemTest, ARenderersAlphaFadesEverythingItDraws) {
  Scene& s = engine.CreateScene("s");
  ShapeRenderer& r = Shape(s.CreateObject("o"), "o");
  r.color = {1, 1, 1, 0.4f};
  Names();
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_FLOAT_EQ(drawn[0].alpha, 0.4f);
  uint8_t top = 0;
  // The highest alpha is taken because some vertices may be fainter than the fill. Full strength
  // is 0.4 * 255 = 102, and an empty list would leave 0 and fail.
  for (const DrawVertex& v : list.vertices()) top = std::max(top, v.color.a);
  EXPECT_EQ(top, 102);
}

// A drawable is authored +y up; it shows the same way up in the world and on the y-down canvas.
TEST_F(RenderSystemTest, SpritesLookTheSameInWorldAndCanvas) {
  drawables.Register("arrow", [](DrawList& l, const DrawableParams& p) {
    // The shape is lopsided on both axes, so a wrong mirroring or an upside-down result moves the
    // apex.
    const Vec2 pts[3] = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.3f, 0.5f}};  // leaning right, pointing up
    l.FillConvex(pts, p.tint);
  });
  Scene& s = engine.CreateScene("s");
  SceneObject& o = s.CreateObject("o");
  auto& sprite = o.Add<SpriteRenderer>();
  sprite.sprite = "arrow";
  for (const bool flip : {false, true}) {
    sprite.flipX = flip;
    sprite.space = RenderSpace::World;
    o.transform.localPosition = {2, 1, 0};  // the camera's centre: pixel (500, 400)
    sprite.size = {2, 2};                   // 200 px
    system.Build(engine, list);
    // A copy is needed because the next build refills the same list.
    const std::vector<DrawVertex> world(list.vertices().begin(), list.vertices().end());
    sprite.space = RenderSpace::Canvas;
    o.transform.localPosition = {250, 200, 0};  // pixel (500, 400) at scale 2
    sprite.size = {100, 100};                   // 200 px
    system.Build(engine, list);
    ASSERT_EQ(list.vertices().size(), world.size());
    for (size_t i = 0; i < world.size(); ++i) {
      EXPECT_TRUE(Near2({list.vertices()[i].x, list.vertices()[i].y}, {world[i].x, world[i].y}, 1e-2f));
    }
    // Pixel y grows downward, so the smallest y is the tip. It sits 0.5 * 200 = 100 px above the
    // centre at y 300, and 0.3 * 200 = 60 px to the side, at x 560 or, when flipped, 440.
    const auto apex = std::min_element(world.begin(), world.end(),
                                       [](const DrawVertex& a, const DrawVertex& b) { return a.y < b.y; });
    EXPECT_TRUE(Near(apex->y, 300.0f, 2.0f));
    EXPECT_TRUE(Near(apex->x, flip ? 440.0f : 560.0f, 2.0f));
  }
}

TEST_F(RenderSystemTest, SpritesTintTheirDrawableWithTheirColour) {
  Color seenTint;
  // Negative starting values cannot match the expected results, so a callback that never ran is
  // noticed.
  float seenPercent = -1.0f;
  float seenAlpha = -1.0f;
  drawables.Register("gauge", [&](DrawList& l, const DrawableParams& p) {
    seenTint = p.tint;
    seenPercent = p.Get("_Percent");
    seenAlpha = l.alpha();
  });
  Scene& s = engine.CreateScene("s");
  auto& sprite = s.CreateObject("o").Add<SpriteRenderer>();
  sprite.sprite = "gauge";
  sprite.params.tint = {1, 0.5f, 1, 1};
  sprite.params.floats["_Percent"] = 0.75f;
  sprite.color = {0.5f, 1, 0.25f, 0.8f};
  system.Build(engine, list);
  // Red, green and blue are multiplied channel by channel, while the renderer's alpha travels
  // through the list instead. Putting it in the tint as well would fade the sprite twice, to 0.64.
  EXPECT_EQ(seenTint, (Color{0.5f, 0.5f, 0.25f, 1}));
  EXPECT_FLOAT_EQ(seenPercent, 0.75f);
  EXPECT_FLOAT_EQ(seenAlpha, 0.8f);
  EXPECT_EQ(sprite.params.tint, (Color{1, 0.5f, 1, 1}));  // the authored tint stays

  sprite.sprite = "not drawn yet";
  system.Build(engine, list);
  ASSERT_FALSE(list.vertices().empty());
  EXPECT_EQ(list.vertices()[0].color, (Rgba8{255, 0, 255, 204}));
  sprite.sprite.clear();
  system.Build(engine, list);
  EXPECT_TRUE(list.vertices().empty());
}

TEST_F(RenderSystemTest, LabelsBecomeTextRunsInPixels) {
  Scene& s = engine.CreateScene("s");
  SceneObject& onCanvas = s.CreateObject("label");
  onCanvas.transform.localPosition = {100, 50, 0};
  auto& label = onCanvas.Add<TextRenderer>();
  label.space = RenderSpace::Canvas;
  label.text = "Day 3";
  label.style.size = 32;
  label.style.color = {1, 0.5f, 1, 0.5f};
  label.style.align = TextAlign::Center;
  label.color = {0.5f, 1, 1, 0.5f};
  SceneObject& inWorld = s.CreateObject("sign");
  inWorld.transform.localPosition = {3, 2, 0};
  auto& sign = inWorld.Add<TextRenderer>();
  sign.text = "Shop";
  sign.style.size = 0.25f;
  system.Build(engine, list);
  ASSERT_EQ(list.textRuns().size(), 2u);
  // The sign was created second but comes first, since world drawing precedes the canvas.
  const TextRun& world = list.textRuns()[0];
  EXPECT_EQ(world.text, "Shop");
  EXPECT_TRUE(Near(world.pixelSize, 25.0f));
  // The sign is one unit right of and one above the camera's centre, so it moves 100 px each way
  // from (500, 400). Its size of 0.25 units becomes 25 px.
  EXPECT_TRUE(Near2(world.position, {600, 300}));
  const TextRun& canvas = list.textRuns()[1];
  EXPECT_EQ(canvas.text, "Day 3");
  EXPECT_TRUE(Near(canvas.pixelSize, 64.0f));
  EXPECT_TRUE(Near2(canvas.position, {200, 100}));
  // Style and renderer colours multiply, alpha included: 0.5 * 0.5 = 0.25, or 63.75 of 255, which
  // rounds to 64.
  EXPECT_EQ(canvas.color, (Rgba8{128, 128, 255, 64}));
  EXPECT_EQ(canvas.align, TextAlign::Center);
}

}  // namespace
}  // namespace qm
