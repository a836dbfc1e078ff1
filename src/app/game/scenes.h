#pragma once
// What the game's own scene builders (the loading screen) share: the palette of its screens,
// CanvasAnchor, and the canvas background and label helpers.

#include <functional>
#include <string>

#include "config/configs.h"
#include "config/map_scene_data.h"
#include "engine/draw/render.h"
#include "engine/input/pointer.h"
#include "engine/runtime/scene.h"

namespace qm {

class SoundManager;
class UserDataManager;

// The palette of the screens around the map.
namespace screen_colours {
inline constexpr Color kNightTop{0.07f, 0.09f, 0.16f, 1.0f};
inline constexpr Color kNightBottom{0.14f, 0.12f, 0.24f, 1.0f};
inline constexpr Color kInk{0.95f, 0.93f, 0.88f, 1.0f};
inline constexpr Color kMutedInk{0.70f, 0.72f, 0.80f, 1.0f};
inline constexpr Color kAccent{0.98f, 0.72f, 0.33f, 1.0f};
inline constexpr Color kError{0.96f, 0.42f, 0.38f, 1.0f};
inline constexpr Color kRoad{0.30f, 0.33f, 0.42f, 1.0f};
inline constexpr Color kRoadEdge{0.20f, 0.22f, 0.30f, 1.0f};
inline constexpr Color kGround{0.11f, 0.14f, 0.19f, 1.0f};
}  // namespace screen_colours

// Keeps a canvas object at a point of the canvas given as fractions of its size plus an
// offset in canvas units, whatever the window's shape.
class CanvasAnchor : public Component {
 public:
  CanvasAnchor(const RenderSettings& settings, Vec2 anchor, Vec2 offset)
      : settings_(&settings), anchor_(anchor), offset_(offset) {}
  void Awake() override;
  void Update() override;

 private:
  void Place();
  const RenderSettings* settings_;
  Vec2 anchor_;
  Vec2 offset_;
};

// A full-canvas vertical gradient behind everything of the scene.
void AddCanvasBackground(Scene& scene, const RenderSettings& settings, Color top, Color bottom);
// A label anchored on the canvas.
TextRenderer& AddCanvasLabel(Scene& scene, SceneObject* parent, std::string name, std::string text, float size,
                             Color color, Vec2 anchor, Vec2 offset, const RenderSettings& settings,
                             TextAlign align = TextAlign::Center);

}  // namespace qm
