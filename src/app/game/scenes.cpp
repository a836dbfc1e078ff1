#include "app/game/scenes.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/engine.h"
#include "engine/core/input_controls_helper.h"
#include "presentation/sound_manager.h"
#include "presentation/sprites.h"
#include "services/registries.h"
#include "services/scene_transition.h"

namespace qm {

namespace {

void GoTo(const std::string& sceneName) {
  if (PersistenceManager::SceneTransition != nullptr && !PersistenceManager::SceneTransition->IsTransitioning()) {
    PersistenceManager::SceneTransition->TransitionToScene(sceneName);
  }
}

// Makes its scene the active one when it starts, plays the scene's music, and moves on when
// the player submits or goes back.
class PlaceholderSceneController : public Component {
 public:
  PlaceholderSceneController(SceneContext context, PlaceholderScene description)
      : context_(std::move(context)), description_(std::move(description)) {}

  void Start() override {
    engine().SetActiveScene(&scene());
    WantUpdate();
    if (!description_.music.empty() && context_.sound != nullptr) {
      context_.sound->CrossfadeMusicTo(description_.music, 1.0f);
    }
    listenAt_ = engine().time.unscaledTime + kListeningDelay;
  }

  void Update() override {
    if (engine().time.unscaledTime < listenAt_ || left_) return;
    const bool clicked = context_.pointer != nullptr && context_.pointer->Up(MouseButton::Left);
    const bool tapped = context_.pointer != nullptr &&
                        std::any_of(context_.pointer->touches.begin(), context_.pointer->touches.end(),
                                    [](const Touch& t) { return t.phase == TouchPhase::Ended; });
    if (!description_.next.empty() && (InputControlsHelper::GetButtonDown(InputAction::UISubmit) || clicked || tapped)) {
      Leave(description_.next, true);
    } else if (!description_.back.empty() && InputControlsHelper::GetButtonDown(InputAction::UICancel)) {
      Leave(description_.back, false);
    }
  }

 private:
  static constexpr double kListeningDelay = 0.4;

  void Leave(const std::string& sceneName, bool forward) {
    left_ = true;
    if (context_.sound != nullptr) context_.sound->PlayButtonSound();
    if (forward && description_.onNext) description_.onNext();
    GoTo(sceneName);
  }

  SceneContext context_;
  PlaceholderScene description_;
  double listenAt_ = 0.0;
  bool left_ = false;
};

// Frames the map when the scene starts.
class MapPreviewController : public Component {
 public:
  MapPreviewController(RenderSettings& settings, Rect bounds, std::string music, SoundManager* sound)
      : settings_(&settings), bounds_(bounds), music_(std::move(music)), sound_(sound) {}

  void Start() override {
    engine().SetActiveScene(&scene());
    WantUpdate();
    Frame();
    if (sound_ != nullptr && !music_.empty()) sound_->CrossfadeMusicTo(music_, 1.0f);
    listenAt_ = engine().time.unscaledTime + 0.4;
  }
  void Update() override {
    Frame();
    if (!left_ && engine().time.unscaledTime >= listenAt_ && InputControlsHelper::GetButtonDown(InputAction::UICancel)) {
      left_ = true;
      if (sound_ != nullptr) sound_->PlayButtonSound();
      GoTo("MenuScene");
    }
  }

 private:
  void Frame() {
    const Viewport& vp = settings_->viewport;
    const float aspect = vp.height > 0 ? static_cast<float>(vp.width) / static_cast<float>(vp.height) : 1.0f;
    const float margin = 1.15f;
    settings_->camera.position = bounds_.center();
    settings_->camera.orthographicSize = std::max(bounds_.h * 0.5f, bounds_.w * 0.5f / aspect) * margin;
    settings_->camera.background = screen_colours::kGround;
  }

  RenderSettings* settings_;
  Rect bounds_;
  std::string music_;
  SoundManager* sound_;
  double listenAt_ = 0.0;
  bool left_ = false;
};

Rect MapBounds(const MapSceneData& data) {
  float minX = std::numeric_limits<float>::max(), minY = minX;
  float maxX = std::numeric_limits<float>::lowest(), maxY = maxX;
  auto add = [&](Vec2 p) {
    minX = std::min(minX, p.x);
    minY = std::min(minY, p.y);
    maxX = std::max(maxX, p.x);
    maxY = std::max(maxY, p.y);
  };
  for (const auto& path : data.paths) {
    for (Vec2 p : path.positions) add(p);
  }
  for (const auto& s : data.shopLocations) add(s.position);
  for (const auto& i : data.influencerLocations) add(i.position);
  if (minX > maxX) return Rect{-5.0f, -5.0f, 10.0f, 10.0f};
  const float w = std::max(maxX - minX, 1.0f);
  const float h = std::max(maxY - minY, 1.0f);
  return Rect{minX, minY, w, h};
}

}  // namespace

// ---- Canvas helpers ----------------------------------------------------------------------------

void CanvasAnchor::Awake() {
  WantUpdate();
  Place();
}

void CanvasAnchor::Update() { Place(); }

void CanvasAnchor::Place() {
  const Vec2 size = settings_->canvas.CanvasSize(settings_->viewport);
  object().transform.localPosition = Vec3{size.x * anchor_.x + offset_.x, size.y * anchor_.y + offset_.y, 0.0f};
}

void AddCanvasBackground(Scene& scene, const RenderSettings& settings, Color top, Color bottom) {
  auto& background = scene.CreateObject("Background").Add<ShapeRenderer>();
  background.space = RenderSpace::Canvas;
  background.sortingOrder = -1000;
  const RenderSettings* s = &settings;
  background.draw = [s, top, bottom](DrawList& list, const ShapeRenderer& self, const RenderContext&) {
    const Vec2 size = s->canvas.CanvasSize(s->viewport);
    const Color a{top.r * self.color.r, top.g * self.color.g, top.b * self.color.b, top.a * self.color.a};
    const Color b{bottom.r * self.color.r, bottom.g * self.color.g, bottom.b * self.color.b,
                  bottom.a * self.color.a};
    list.FillRect(Rect{0.0f, 0.0f, size.x, size.y}, LinearGradient{{0.0f, 0.0f}, {0.0f, size.y}, a, b});
  };
}

TextRenderer& AddCanvasLabel(Scene& scene, SceneObject* parent, std::string name, std::string text, float size,
                             Color color, Vec2 anchor, Vec2 offset, const RenderSettings& settings,
                             TextAlign align) {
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

// ---- Placeholder scenes ------------------------------------------------------------------------

void BuildPlaceholderScene(Scene& scene, const SceneContext& context, PlaceholderScene description) {
  const RenderSettings& settings = *context.render;
  AddCanvasBackground(scene, settings, screen_colours::kNightTop, screen_colours::kNightBottom);
  AddCanvasLabel(scene, nullptr, "Title", description.title, 96.0f, screen_colours::kInk, {0.5f, 0.42f}, {}, settings)
      .style.bold = true;
  if (!description.subtitle.empty()) {
    AddCanvasLabel(scene, nullptr, "Subtitle", description.subtitle, 40.0f, screen_colours::kMutedInk, {0.5f, 0.56f}, {},
                   settings);
  }
  scene.CreateObject("Scene Controller").Add<PlaceholderSceneController>(context, std::move(description));
}

// ---- Map preview -------------------------------------------------------------------------------

void BuildMapPreviewScene(Scene& scene, const SceneContext& context, const MapSceneData& data,
                          const MapConfigSO* map, std::string music) {
  RenderSettings& settings = *context.render;
  const Rect bounds = MapBounds(data);
  SceneObject& root = scene.CreateObject("Map");
  root.Add<MapPreviewController>(settings, bounds, std::move(music), context.sound);

  // Roads under everything.
  auto& roads = root.CreateChild("Roads").Add<ShapeRenderer>();
  roads.sortingOrder = -100;
  const MapSceneData* paths = &data;
  std::vector<std::vector<Vec2>> polylines;
  for (const auto& path : paths->paths) polylines.push_back(path.positions);
  roads.draw = [polylines](DrawList& list, const ShapeRenderer&, const RenderContext&) {
    for (const auto& line : polylines) list.StrokePolyline(line, 1.1f, screen_colours::kRoadEdge);
    for (const auto& line : polylines) list.StrokePolyline(line, 0.8f, screen_colours::kRoad);
  };

  auto addSprite = [&](const std::string& name, std::string_view sprite, Vec2 at, float size, int32_t order) {
    SceneObject& object = root.CreateChild(name);
    object.transform.localPosition = Vec3{at.x, at.y, 0.0f};
    auto& renderer = object.Add<SpriteRenderer>();
    renderer.sprite = std::string(sprite);
    renderer.size = Vec2{size, size};
    renderer.sortingOrder = order;
    return &renderer;
  };
  for (size_t i = 0; i < data.shopLocations.size(); ++i) {
    addSprite("Shop Location " + std::to_string(i), GameSprites::kShopPad, data.shopLocations[i].position, 1.6f, 0);
  }
  for (size_t i = 0; i < data.influencerLocations.size(); ++i) {
    addSprite("Influencer Location " + std::to_string(i), GameSprites::kInfluencerPad,
              data.influencerLocations[i].position, 1.4f, 0);
  }
  for (size_t i = 0; i < data.paths.size(); ++i) {
    if (data.paths[i].positions.empty()) continue;
    SpriteRenderer* ring =
        addSprite("Emitter " + std::to_string(i), GameSprites::kEmitterRing, data.paths[i].positions.front(), 1.2f, 10);
    ring->params.floats["_Percent"] = 1.0f;
  }

  const std::string title = map != nullptr ? map->SceneName : scene.name();
  AddCanvasLabel(scene, nullptr, "Scene Name", title, 64.0f, screen_colours::kInk, {0.5f, 0.0f}, {0.0f, 70.0f}, settings)
      .style.bold = true;
  if (context.translate) {
    AddCanvasLabel(scene, nullptr, "Hint", context.translate("placeholder/map_hint"), 32.0f, screen_colours::kMutedInk,
                   {0.5f, 1.0f}, {0.0f, -60.0f}, settings);
  }
}

}  // namespace qm
