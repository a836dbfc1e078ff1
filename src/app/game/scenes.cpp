// The scene pieces shared by the game's own scene builders (the loading screen): CanvasAnchor, the
// full-canvas background gradient and anchored labels.

#include "app/game/scenes.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/runtime/engine.h"

namespace qm {

// ---- Canvas helpers ----------------------------------------------------------------------------

void CanvasAnchor::Awake() {
  // Asking for updates keeps the anchor following the window; the call to Place puts the object in
  // position on waking rather than at its first Update.
  WantUpdate();
  Place();
}

void CanvasAnchor::Update() { Place(); }

// Reads canvas and viewport afresh through the settings pointer, so a resized window moves the
// object. On a 1000 by 500 canvas, anchor (0.5, 0.5) with offset (0, -20) gives (500, 230). The
// result overwrites localPosition, so a position set elsewhere lasts only until the next Update.
void CanvasAnchor::Place() {
  const Vec2 size = settings_->canvas.CanvasSize(settings_->viewport);
  object().transform.localPosition = Vec3{size.x * anchor_.x + offset_.x, size.y * anchor_.y + offset_.y, 0.0f};
}

void AddCanvasBackground(Scene& scene, const RenderSettings& settings, Color top, Color bottom) {
  auto& background = scene.CreateObject("Background").Add<ShapeRenderer>();
  background.space = RenderSpace::Canvas;
  background.sortingOrder = -1000;
  // The draw function keeps this address, not a copy: each draw sees the current canvas size, and
  // the settings must outlive the background object.
  const RenderSettings* s = &settings;
  background.draw = [s, top, bottom](DrawList& list, const ShapeRenderer& self, const RenderContext&) {
    const Vec2 size = s->canvas.CanvasSize(s->viewport);
    // The renderer's own colour tints both ends, so setting its alpha to 0.5 halves the opacity of
    // the whole gradient.
    const Color a{top.r * self.color.r, top.g * self.color.g, top.b * self.color.b, top.a * self.color.a};
    const Color b{bottom.r * self.color.r, bottom.g * self.color.g, bottom.b * self.color.b, bottom.a * self.color.a};
    list.FillRect(Rect{0.0f, 0.0f, size.x, size.y}, LinearGradient{{0.0f, 0.0f}, {0.0f, size.y}, a, b});
  };
}

// The anchor keeps the address of the settings, which must outlive the label. With a parent, the
// anchored position is local to that parent.
TextRenderer& AddCanvasLabel(Scene& scene, SceneObject* parent, std::string name, std::string text, float size,
                             Color color, Vec2 anchor, Vec2 offset, const RenderSettings& settings, TextAlign align) {
  SceneObject& object = scene.CreateObject(std::move(name), parent);
  object.Add<CanvasAnchor>(settings, anchor, offset);
  auto& label = object.Add<TextRenderer>();
  label.space = RenderSpace::Canvas;
  label.text = std::move(text);
  label.style.size = size;
  label.style.align = align;
  label.style.valign = TextVAlign::Middle;
  label.color = color;
  return label;
}

}  // namespace qm
