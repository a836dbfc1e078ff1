#pragma once
// SceneTransitionUIController, the fade between content scenes.

#include <memory>
#include <optional>
#include <string>

#include "engine/draw/render.h"
#include "engine/runtime/math.h"
#include "engine/runtime/scene.h"
#include "engine/runtime/sequence.h"
#include "engine/runtime/tween.h"

namespace qm {

class SceneLoadOperation;

// The one scene transition of the process: fades a full-screen image in, swaps the content
// scene, and fades it out again. It lives on the global controllers, so a transition runs to
// its end although the scene that asked for it is unloaded half-way.
//
// A request made while a transition runs is never lost: it starts as soon as the running one
// has ended (the last request wins when several wait), so a scene that asks once, even during
// the start-up's fade-out, always gets where it asked to go.
class SceneTransitionUIController : public Component {
 public:
  // Canvas sorting order of the transition image: above every interface.
  static constexpr int32_t kSortingOrder = 30000;

  void Awake() override;

  // Absent durations and colour take the settings' defaults.
  void TransitionToScene(const std::string& sceneName, std::optional<float> transitionFadeInDuration = {},
                         std::optional<float> transitionFadeOutDuration = {},
                         std::optional<Color> transitionColor = {});
  // The same with the next scene loaded in the background while the current one shows.
  void TransitionToSceneAsync(const std::string& sceneName, std::optional<float> transitionFadeInDuration = {},
                              std::optional<float> transitionFadeOutDuration = {},
                              std::optional<Color> transitionColor = {});

  // A transition runs, or one waits for the running one to end.
  bool IsTransitioning() const;
  SceneObject* TransitionCanvas() const { return _sceneTransitionCanvas; }
  ShapeRenderer* TransitionImage() const { return _sceneTransitionImage; }

 private:
  struct Fade {
    float in;
    float out;
    Color color;
  };
  Fade Resolve(std::optional<float> in, std::optional<float> out, std::optional<Color> color) const;
  Sequence DoTransitionToScene(std::string sceneName, Fade fade);
  Sequence DoTransitionToSceneAsync(std::string sceneName, Fade fade);
  TweenId FadeAlpha(float to, float duration);
  // Runs `first`, then every request that came while it ran.
  Sequence DoThenWaiting(Sequence first);

  struct Waiting {
    std::string sceneName;
    Fade fade;
  };
  std::optional<Waiting> _waiting;

  SceneObject* _sceneTransitionCanvas = nullptr;
  ShapeRenderer* _sceneTransitionImage = nullptr;
  SequenceHandle _running;
  std::shared_ptr<SceneLoadOperation> _loading;
};

}  // namespace qm
