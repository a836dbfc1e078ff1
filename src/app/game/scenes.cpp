// The scene pieces shared by the scene builders: CanvasAnchor, the full-canvas background gradient,
// anchored labels, and the placeholder screens with their controller that plays the scene's music
// and moves on by submit or cancel.

#include "app/game/scenes.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/runtime/engine.h"
#include "input/input_controls_helper.h"
#include "presentation/sound_manager.h"
#include "services/registries.h"
#include "services/scene_transition.h"

namespace qm {

namespace {

void GoTo(const std::string& sceneName) {
  if (PersistenceManager::SceneTransition != nullptr) PersistenceManager::SceneTransition->TransitionToScene(sceneName);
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
    const bool tapped =
        context_.pointer != nullptr && std::any_of(context_.pointer->touches.begin(), context_.pointer->touches.end(),
                                                   [](const Touch& t) { return t.phase == TouchPhase::Ended; });
    if (!description_.next.empty() &&
        (InputControlsHelper::GetButtonDown(InputAction::UISubmit) || clicked || tapped)) {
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
    const Color b{bottom.r * self.color.r, bottom.g * self.color.g, bottom.b * self.color.b, bottom.a * self.color.a};
    list.FillRect(Rect{0.0f, 0.0f, size.x, size.y}, LinearGradient{{0.0f, 0.0f}, {0.0f, size.y}, a, b});
  };
}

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

// ---- Placeholder scenes ------------------------------------------------------------------------

void BuildPlaceholderScene(Scene& scene, const SceneContext& context, PlaceholderScene description) {
  const RenderSettings& settings = *context.render;
  AddCanvasBackground(scene, settings, screen_colours::kNightTop, screen_colours::kNightBottom);
  AddCanvasLabel(scene, nullptr, "Title", description.title, 96.0f, screen_colours::kInk, {0.5f, 0.42f}, {}, settings)
      .style.bold = true;
  if (!description.subtitle.empty()) {
    AddCanvasLabel(scene, nullptr, "Subtitle", description.subtitle, 40.0f, screen_colours::kMutedInk, {0.5f, 0.56f},
                   {}, settings);
  }
  scene.CreateObject("Scene Controller").Add<PlaceholderSceneController>(context, std::move(description));
}

}  // namespace qm
