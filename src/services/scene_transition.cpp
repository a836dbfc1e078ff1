// The scene transition: its full-screen image, the fades, and the sequences that swap the content
// scene between them.

#include "services/scene_transition.h"

#include "engine/runtime/engine.h"
#include "services/application_helper.h"
#include "services/registries.h"

namespace qm {

// Hides a scene change behind a full-screen image that fades in, stays opaque during the swap and
// fades out. A public call resolves its fade settings and starts one sequence, held in _running; a
// call made meanwhile is parked in _waiting and picked up by DoThenWaiting. The plain transition
// loads once the screen is covered, while the async one starts loading first and holds activation
// until then. Awake builds the canvas and image once and leaves them inactive; the sequences skip
// the fades if it has not run.
void SceneTransitionUIController::Awake() {
  if (_sceneTransitionCanvas != nullptr) return;
  _sceneTransitionCanvas = &object().CreateChild("Scene Transition Canvas");
  _sceneTransitionImage = &_sceneTransitionCanvas->Add<ShapeRenderer>();
  _sceneTransitionImage->space = RenderSpace::Canvas;
  _sceneTransitionImage->sortingOrder = kSortingOrder;
  _sceneTransitionImage->color = Color{0.0f, 0.0f, 0.0f, 0.0f};
  _sceneTransitionImage->draw = [](DrawList& list, const ShapeRenderer& self, const RenderContext&) {
    // Far wider than any canvas: the image covers the whole window whatever its shape.
    list.FillRect(Rect{-100000.0f, -100000.0f, 200000.0f, 200000.0f}, self.color);
  };
  _sceneTransitionCanvas->SetActive(false);
}

SceneTransitionUIController::Fade SceneTransitionUIController::Resolve(std::optional<float> in,
                                                                       std::optional<float> out,
                                                                       std::optional<Color> color) const {
  // Each value falls back on its own, so an explicit duration of 0 is kept. Before the settings
  // are published, a default-built SettingsSO supplies the fallbacks.
  const SettingsSO* settings = ConfigAssetsManager::Settings;
  const SettingsSO defaults;
  const SettingsSO& s = settings != nullptr ? *settings : defaults;
  return Fade{in.value_or(s.SceneTransitionDefaultFadeInDuration),
              out.value_or(s.SceneTransitionDefaultFadeOutDuration), color.value_or(s.SceneTransitionDefaultColor)};
}

bool SceneTransitionUIController::IsTransitioning() const { return _running.IsRunning() || _waiting.has_value(); }

Sequence SceneTransitionUIController::DoThenWaiting(Sequence first) {
  // The first transition runs to its end before the waiting slot is looked at. The slot holds one
  // request, so if B and then C are asked for during A, only C follows.
  co_await first;
  while (_waiting) {
    Waiting next = std::move(*_waiting);
    // Emptied before the transition starts, so a request arriving while it runs is kept and picked
    // up by the next turn of the loop.
    _waiting.reset();
    co_await DoTransitionToScene(std::move(next.sceneName), next.fade);
  }
}

TweenId SceneTransitionUIController::FadeAlpha(float to, float duration) {
  ShapeRenderer* image = _sceneTransitionImage;
  // Starts from the current alpha, so fading out continues from wherever fading in ended.
  const float from = image->color.a;
  return engine()
      .tweens.Start(image, duration, [image, from, to](float t) { image->color.a = Lerp(from, to, t); })
      .SetEase(Ease::InSine)
      .SetRealTime();
}

void SceneTransitionUIController::TransitionToScene(const std::string& sceneName,
                                                    std::optional<float> transitionFadeInDuration,
                                                    std::optional<float> transitionFadeOutDuration,
                                                    std::optional<Color> transitionColor) {
  // Resolved before the running check, so a parked request keeps the settings in force when it was
  // made.
  const Fade fade = Resolve(transitionFadeInDuration, transitionFadeOutDuration, transitionColor);
  if (_running.IsRunning()) {
    _waiting = Waiting{sceneName, fade};
    return;
  }
  _running = StartSequence(DoThenWaiting(DoTransitionToScene(sceneName, fade)));
}

void SceneTransitionUIController::TransitionToSceneAsync(const std::string& sceneName,
                                                         std::optional<float> transitionFadeInDuration,
                                                         std::optional<float> transitionFadeOutDuration,
                                                         std::optional<Color> transitionColor) {
  const Fade fade = Resolve(transitionFadeInDuration, transitionFadeOutDuration, transitionColor);
  if (_running.IsRunning()) {
    // Only the name and fade are kept, so a parked async request later runs as a plain
    // DoTransitionToScene.
    _waiting = Waiting{sceneName, fade};  // the start-up's transition never waits in practice
    return;
  }
  _running = StartSequence(DoThenWaiting(DoTransitionToSceneAsync(sceneName, fade)));
}

Sequence SceneTransitionUIController::DoTransitionToScene(std::string sceneName, Fade fade) {
  Engine& eng = engine();
  if (_sceneTransitionImage != nullptr) {
    // Takes the new colour at alpha 0, so the canvas can be switched on without a visible jump.
    _sceneTransitionImage->color = Color{fade.color.r, fade.color.g, fade.color.b, 0.0f};
  }
  if (_sceneTransitionCanvas != nullptr) _sceneTransitionCanvas->SetActive(true);
  if (_sceneTransitionImage != nullptr) co_await eng.tweens.WaitFor(FadeAlpha(1.0f, fade.in));
  // Unloading comes first because LoadScene does nothing when it finds a scene of that name
  // loaded. The additive load leaves scenes other than the active one in place.
  ApplicationHelper::UnloadCurrentSceneAsync(eng);
  ApplicationHelper::LoadScene(eng, sceneName, true);
  if (_sceneTransitionImage != nullptr) co_await eng.tweens.WaitFor(FadeAlpha(0.0f, fade.out));
  if (_sceneTransitionCanvas != nullptr) _sceneTransitionCanvas->SetActive(false);
}

Sequence SceneTransitionUIController::DoTransitionToSceneAsync(std::string sceneName, Fade fade) {
  Engine& eng = engine();
  if (_sceneTransitionImage != nullptr) {
    _sceneTransitionImage->color = Color{fade.color.r, fade.color.g, fade.color.b, 0.0f};
  }
  if (_sceneTransitionCanvas != nullptr) _sceneTransitionCanvas->SetActive(true);
  _loading = ApplicationHelper::LoadSceneAsync(eng, sceneName, true);
  // In time although the load has already started: DoLoadInBackground waits a frame before it
  // reads this flag.
  _loading->allowSceneActivation = false;
  bool faded = false;
  while (!_loading->isDone()) {
    // Progress stays at 0.9 while activation is held, and `faded` makes this block run once. From
    // then on the loop only waits for isDone().
    if (!faded && _loading->progress() >= 0.9f) {
      faded = true;
      if (_sceneTransitionImage != nullptr) co_await eng.tweens.WaitFor(FadeAlpha(1.0f, fade.in));
      // The old scene goes while the image is opaque and before the new one may be built, so the
      // active scene unloaded here is not the incoming one.
      ApplicationHelper::UnloadCurrentSceneAsync(eng);
      _loading->allowSceneActivation = true;
    }
    // Gives the frame back on each turn; the load itself advances with the frames, so without this
    // the loop would never end.
    co_await NextFrame();
  }
  _loading.reset();
  if (_sceneTransitionImage != nullptr) co_await eng.tweens.WaitFor(FadeAlpha(0.0f, fade.out));
  if (_sceneTransitionCanvas != nullptr) _sceneTransitionCanvas->SetActive(false);
}

}  // namespace qm
