// Cameras, the canvas scaler and safe area, the shape, sprite and text renderers, and RenderSystem,
// which collects the renderers of the loaded scenes into a frame's DrawList in draw order.

#include "engine/draw/render.h"

#include <algorithm>
#include <cmath>

#include "engine/runtime/engine.h"

namespace qm {

// ---- Camera ------------------------------------------------------------------------------------

namespace {
// Gives the pixels per world unit: a 720 pixel high window and an orthographicSize of 5 make 720 /
// 10 = 72. A size or height that is not positive gives 0, which ScreenToWorld tests for; the
// negated comparison catches a NaN size too.
float PixelsPerUnit(const Camera2D& camera, const Viewport& viewport) {
  if (!(camera.orthographicSize > 0.0f) || viewport.height <= 0) return 0.0f;
  return static_cast<float>(viewport.height) / (2.0f * camera.orthographicSize);
}
}  // namespace

// With k = 72 in a 1280x720 window and the camera at (2, 1), the offsets are 640 - 144 = 496 and
// 360 + 72 = 432, so world (2, 1) lands on pixel (640, 360).
Affine2 Camera2D::WorldToScreen(const Viewport& viewport) const {
  const float k = PixelsPerUnit(*this, viewport);
  const float w = static_cast<float>(viewport.width);
  const float h = static_cast<float>(viewport.height);
  // World +y is up, pixels run down; the camera's position lands in the middle of the window.
  return {k, 0.0f, 0.0f, -k, w * 0.5f - position.x * k, h * 0.5f + position.y * k};
}

Vec2 Camera2D::ScreenToWorld(Vec2 pixel, const Viewport& viewport) const {
  const float k = PixelsPerUnit(*this, viewport);
  // Without a usable scale there is nothing to divide by, so every pixel maps to the camera's
  // position.
  if (k == 0.0f) return position;
  return {position.x + (pixel.x - static_cast<float>(viewport.width) * 0.5f) / k,
          position.y - (pixel.y - static_cast<float>(viewport.height) * 0.5f) / k};
}

Vec2 Camera2D::WorldToScreenPoint(Vec2 world, const Viewport& viewport) const {
  return WorldToScreen(viewport).Apply(world);
}

Vec2 Camera2D::VisibleSize(const Viewport& viewport) const {
  const float height = 2.0f * orthographicSize;
  // A window without height has no aspect ratio, so the width is reported as 0 instead of dividing
  // by zero.
  if (viewport.height <= 0) return {0.0f, height};
  return {height * static_cast<float>(viewport.width) / static_cast<float>(viewport.height), height};
}

// ---- Canvas ------------------------------------------------------------------------------------

float CanvasScaler::ScaleFactor(const Viewport& viewport) const {
  const float w = static_cast<float>(viewport.width);
  const float h = static_cast<float>(viewport.height);
  // The fallback of 1 keeps the logarithms below defined and gives the methods that divide by the
  // factor a usable value.
  if (!(w > 0.0f) || !(h > 0.0f) || !(referenceResolution.x > 0.0f) || !(referenceResolution.y > 0.0f)) {
    return 1.0f;
  }
  const float byWidth = std::log2(w / referenceResolution.x);
  const float byHeight = std::log2(h / referenceResolution.y);
  // Blending the logarithms weighs doubling and halving equally: 3840x1080 against 1920x1080 gives
  // 1 and 0, and match 0.5 yields 2^0.5, about 1.41, not the 1.5 of a plain average.
  return std::exp2(Lerp(byWidth, byHeight, Clamp01(match)));
}

Affine2 CanvasScaler::CanvasToScreen(const Viewport& viewport) const {
  const float s = ScaleFactor(viewport);
  return Affine2::Scale({s, s});
}

Vec2 CanvasScaler::ScreenToCanvas(Vec2 pixel, const Viewport& viewport) const {
  return pixel * (1.0f / ScaleFactor(viewport));
}

Vec2 CanvasScaler::CanvasSize(const Viewport& viewport) const {
  return Vec2{static_cast<float>(viewport.width), static_cast<float>(viewport.height)} * (1.0f / ScaleFactor(viewport));
}

Rect CanvasScaler::SafeRect(const Viewport& viewport) const {
  const float inv = 1.0f / ScaleFactor(viewport);
  // Insets are pixels, so they come off the window before scaling. At 1280x720 with the default
  // reference, inv is 1.5, and a left inset of 30 gives x = 45 and a width of 1250 * 1.5 = 1875.
  // Insets wider than the window end in a width of 0, not a negative one.
  const float w = static_cast<float>(viewport.width) - safeArea.left - safeArea.right;
  const float h = static_cast<float>(viewport.height) - safeArea.top - safeArea.bottom;
  return {safeArea.left * inv, safeArea.top * inv, std::max(w, 0.0f) * inv, std::max(h, 0.0f) * inv};
}

// ---- Renderers ---------------------------------------------------------------------------------

namespace {
// Alpha stays that of `c`, because Build already pushes the renderer's own alpha onto the list;
// multiplying it here would fade twice.
Color MultiplyRgb(Color c, Color by) { return {c.r * by.r, c.g * by.g, c.b * by.b, c.a}; }
}  // namespace

void ShapeRenderer::Draw(DrawList& list, const RenderContext& context) {
  // Calling an empty std::function would throw, so a renderer without one draws nothing. The
  // function gets the renderer itself and has to apply `color` on its own.
  if (draw) draw(list, *this, context);
}

void SpriteRenderer::Draw(DrawList& list, const RenderContext& context) {
  if (sprite.empty()) return;
  // Drawables are authored +y up; the canvas runs y down, so it is turned over there.
  const float flipY = space == RenderSpace::Canvas ? -1.0f : 1.0f;
  list.PushTransform(Affine2::Scale({flipX ? -size.x : size.x, size.y * flipY}));
  // The colour tints the drawable for this call only (no copy of the parameters each frame).
  struct TintScope {
    // The old tint is saved before the multiplication below and put back on every way out,
    // exceptions included. Otherwise a colour of 0.5 would darken the tint to 0.5, then 0.25,
    // frame after frame.
    Color& tint;
    Color saved;
    ~TintScope() { tint = saved; }
  } scope{params.tint, params.tint};
  params.tint = MultiplyRgb(params.tint, color);
  context.drawables.Draw(sprite, list, params);
  list.PopTransform();
}

void TextRenderer::Draw(DrawList& list, const RenderContext& context) {
  (void)context;
  if (text.empty()) return;
  TextStyle s = style;
  s.color = MultiplyRgb(style.color, color);
  list.Text({0.0f, 0.0f}, text, s);
}

// ---- The frame ---------------------------------------------------------------------------------

RenderSystem::RenderSystem(const DrawableRegistry& drawables, const ITextMeasure* textMeasure)
    : drawables_(&drawables), textMeasure_(textMeasure) {}

void RenderSystem::Build(Engine& engine, DrawList& list) {
  list.Clear();
  const auto width = static_cast<float>(settings.viewport.width);
  const auto height = static_cast<float>(settings.viewport.height);
  list.SetCullRect({0.0f, 0.0f, width, height});
  world_.clear();
  canvas_.clear();
  const Affine2 worldToScreen = settings.camera.WorldToScreen(settings.viewport);
  const Affine2 canvasToScreen = settings.canvas.CanvasToScreen(settings.viewport);

  // Scenes in load order, each tree depth first; an inactive object hides its whole subtree.
  uint32_t order = 0;
  // The lambda receives itself to recurse. `groupAlpha` is passed by value, so a group's fade
  // reaches this object and its children but not its siblings.
  auto visit = [&](auto& self, const SceneObject& object, const Affine2& parent, float groupAlpha) -> void {
    if (object.destroyed() || !object.activeSelf()) return;
    const Transform& t = object.transform;
    const Affine2 world =
        parent * Affine2::TRS(t.localPosition.xy(), t.localRotation, {t.localScale.x, t.localScale.y});
    // Groups are gathered before the renderers, so a group counts wherever it sits among the
    // object's components. Nested groups of 0.5 and 0.5 with a colour alpha of 0.8 give 0.2.
    object.ForEachComponent<RenderAlphaGroup>([&](const RenderAlphaGroup& g) {
      if (g.enabled()) groupAlpha *= g.alpha;
    });
    object.ForEachComponent<Renderer>([&](Renderer& r) {
      if (!r.IsActiveAndEnabled()) return;
      const bool canvas = r.space == RenderSpace::Canvas;
      const Affine2 toScreen = (canvas ? canvasToScreen : worldToScreen) * world;
      (canvas ? canvas_ : world_).push_back({&r, toScreen, r.color.a * groupAlpha, order++});
    });
    for (const SceneObject* child : object.children()) self(self, *child, world, groupAlpha);
  };
  for (const auto& scene : engine.scenes()) {
    for (const SceneObject* root : scene->roots()) visit(visit, *root, Affine2{}, 1.0f);
  }

  // `order` is unique within a frame, so the result is fully determined although std::sort is not
  // stable.
  auto byOrder = [](const Item& a, const Item& b) {
    const int32_t sa = a.renderer->sortingOrder;
    const int32_t sb = b.renderer->sortingOrder;
    return sa != sb ? sa < sb : a.order < b.order;
  };
  std::sort(world_.begin(), world_.end(), byOrder);
  std::sort(canvas_.begin(), canvas_.end(), byOrder);

  const RenderContext context{*drawables_, textMeasure_};
  for (const std::vector<Item>* items : {&world_, &canvas_}) {
    for (const Item& item : *items) {
      // Written negated so that a NaN alpha is skipped along with zero and negative ones.
      if (!(item.alpha > 0.0f)) continue;
      list.SetTransform(item.toScreen);
      list.PushAlpha(item.alpha);
      item.renderer->Draw(list, context);
      list.PopAlpha();
    }
  }
  list.SetTransform(Affine2{});
}

}  // namespace qm
