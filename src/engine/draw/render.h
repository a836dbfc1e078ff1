#pragma once

// Cameras, the interface canvas and the renderer components that turn the loaded scenes into a
// DrawList each frame.
//
// World space: units of the map, +y up, seen through an orthographic Camera2D.
// Canvas space: reference pixels of the interface (x right, y down, origin at the window's
// top-left), scaled to the window by the CanvasScaler; the safe area is the part of the window
// the interface may use.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/draw/draw.h"
#include "engine/runtime/scene.h"

namespace qm {

class Engine;

struct Viewport {
  int32_t width = 1280;  // pixels
  int32_t height = 720;
};

// An orthographic camera: `orthographicSize` is half the visible height in world units.
struct Camera2D {
  Vec2 position;
  float orthographicSize = 5.0f;
  Color background{0.08f, 0.09f, 0.12f, 1.0f};

  Affine2 WorldToScreen(const Viewport& viewport) const;
  Vec2 ScreenToWorld(Vec2 pixel, const Viewport& viewport) const;
  Vec2 WorldToScreenPoint(Vec2 world, const Viewport& viewport) const;
  // Visible world width and height.
  Vec2 VisibleSize(const Viewport& viewport) const;
};

// Insets of the safe area in pixels (on desktop all zero; tests set them).
struct SafeAreaInsets {
  float left = 0.0f, top = 0.0f, right = 0.0f, bottom = 0.0f;
};

// Scales the canvas from its reference resolution to the window, blending between matching
// the width (match 0) and the height (match 1) logarithmically.
struct CanvasScaler {
  Vec2 referenceResolution{1920.0f, 1080.0f};
  float match = 0.5f;
  SafeAreaInsets safeArea;

  float ScaleFactor(const Viewport& viewport) const;
  Affine2 CanvasToScreen(const Viewport& viewport) const;
  Vec2 ScreenToCanvas(Vec2 pixel, const Viewport& viewport) const;
  // The canvas size in canvas units (the window divided by the scale factor).
  Vec2 CanvasSize(const Viewport& viewport) const;
  // The safe area in canvas units.
  Rect SafeRect(const Viewport& viewport) const;
};

enum class RenderSpace { World, Canvas };

// What a renderer may need while drawing.
struct RenderContext {
  const DrawableRegistry& drawables;
  const ITextMeasure* textMeasure = nullptr;  // nullptr when no font backend is attached
};

// Base of every renderer component. Renderers of one space draw in ascending `sortingOrder`,
// ties in the order the objects come in the scene tree (scenes in load order, depth first).
class Renderer : public Component {
 public:
  RenderSpace space = RenderSpace::World;
  int32_t sortingOrder = 0;
  // Its red, green and blue multiply what the renderer draws; its alpha fades the whole
  // renderer (RenderSystem pushes it onto the list's alpha).
  Color color;

  // Draws in the object's local space; the list's transform already maps it to pixels.
  virtual void Draw(DrawList& list, const RenderContext& context) = 0;
};

// Fades every renderer on its object and below it by `alpha` while enabled; nested ones
// multiply (the interface's CanvasGroup is one).
class RenderAlphaGroup : public Component {
 public:
  float alpha = 1.0f;
};

// Draws with a function in local space (backgrounds, roads, decor).
class ShapeRenderer : public Renderer {
 public:
  std::function<void(DrawList&, const ShapeRenderer&, const RenderContext&)> draw;
  void Draw(DrawList& list, const RenderContext& context) override;
};

// A named procedural drawable of `size` (width and height in local units), with its parameters.
class SpriteRenderer : public Renderer {
 public:
  std::string sprite;  // empty: draws nothing
  Vec2 size{1.0f, 1.0f};
  DrawableParams params;
  bool flipX = false;
  void Draw(DrawList& list, const RenderContext& context) override;
};

// A label: text, size in local units, colour, alignment and visible characters.
class TextRenderer : public Renderer {
 public:
  std::string text;
  TextStyle style;
  void Draw(DrawList& list, const RenderContext& context) override;
};

// What the frame is drawn with.
struct RenderSettings {
  Viewport viewport;
  Camera2D camera;
  CanvasScaler canvas;
};

// Collects the active renderers of every loaded scene and draws the world ones through the
// camera, then the canvas ones over them.
class RenderSystem {
 public:
  explicit RenderSystem(const DrawableRegistry& drawables, const ITextMeasure* textMeasure = nullptr);
  const DrawableRegistry& drawables() const { return *drawables_; }
  void SetTextMeasure(const ITextMeasure* textMeasure) { textMeasure_ = textMeasure; }

  RenderSettings settings;

  // Clears `list` and fills it with this frame.
  void Build(Engine& engine, DrawList& list);

 private:
  const DrawableRegistry* drawables_;
  const ITextMeasure* textMeasure_;
  struct Item {
    Renderer* renderer;
    Affine2 toScreen;
    float alpha;
    uint32_t order;
  };
  std::vector<Item> world_;
  std::vector<Item> canvas_;
};

}  // namespace qm
