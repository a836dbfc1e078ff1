#pragma once
// Engine: it owns the scenes, the clock, the tweens and the timed sequences and runs the frame loop
// everything in the game lives in.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/runtime/scene.h"
#include "engine/runtime/sequence.h"
#include "engine/runtime/time.h"
#include "engine/runtime/tween.h"

namespace qm {

// Owns the scenes, the clock, the tweens and the timed sequences, and runs the frame loop:
// poll input -> fixed steps -> Update -> sequences waiting for the next frame -> tweens ->
// render -> sequences waiting for the end of the frame.
class Engine {
 public:
  Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;
  ~Engine();

  Time time;
  Tweens tweens;
  SequenceRunner sequences;
  // Upper bound on fixed steps in one frame; time beyond it is dropped, so a slow machine
  // plays slower rather than differently.
  int maxFixedStepsPerFrame = 64;

  std::function<void()> pollInput;
  std::function<void()> render;

  // Runs one frame that lasted `realDelta` seconds of real time.
  void Frame(float realDelta);

  // Scenes.
  using SceneBuilder = std::function<void(Scene&)>;
  void RegisterSceneBuilder(std::string name, SceneBuilder builder);
  bool HasSceneBuilder(std::string_view name) const;
  Scene& CreateScene(std::string name);
  // Builds a registered scene; nullptr when no builder has that name.
  Scene* LoadScene(std::string_view name);
  // Destroys the scene's objects at once; their memory is released at the end of the frame
  // (at once outside a frame), so the component that asked may keep running until it returns.
  void UnloadScene(std::string_view name);
  Scene* FindScene(std::string_view name) const;
  Scene* activeScene() const { return active_; }
  void SetActiveScene(Scene* scene) { active_ = scene; }
  const std::vector<std::unique_ptr<Scene>>& scenes() const { return scenes_; }

  // Component bookkeeping, used by SceneObject and Component.
  // Registering twice has no further effect.
  void RegisterUpdate(Component* c) {
    if (!std::exchange(c->updateRegistered_, true)) updates_.push_back(c);
  }
  void RegisterFixedUpdate(Component* c) {
    if (!std::exchange(c->fixedUpdateRegistered_, true)) fixedUpdates_.push_back(c);
  }
  void QueueStart(Component* c) { pendingStart_.push_back(c); }
  void Bury(std::unique_ptr<SceneObject> object);
  void BuryComponent(std::unique_ptr<Component> component);
  void ForgetComponent(Component* c);

 private:
  void RunStarts();
  void CollectGarbage();

  std::map<std::string, SceneBuilder, std::less<>> builders_;
  std::vector<std::unique_ptr<Scene>> scenes_;
  Scene* active_ = nullptr;
  std::vector<Component*> updates_;
  std::vector<Component*> fixedUpdates_;
  std::vector<Component*> pendingStart_;
  std::vector<Component*> forgotten_;
  std::vector<std::unique_ptr<SceneObject>> graveyard_;
  std::vector<std::unique_ptr<Component>> componentGraveyard_;
  std::vector<std::unique_ptr<Scene>> sceneGraveyard_;
  double accumulator_ = 0.0;
  bool inFrame_ = false;
};

}  // namespace qm
