// Unloading scenes, loading scenes in the background, and the name of the current scene.

#include "services/application_helper.h"

#include <vector>

#include "engine/runtime/log.h"

namespace qm {

namespace {

// Loads and unloads an engine's scenes, either at once or spread over frames. LoadSceneAsync
// returns a shared SceneLoadOperation and starts DoLoadInBackground, which reports through that
// object and builds the scene only once the caller allows it. Unloading goes by scene name; here
// the names are copied first, because unloading while walking engine.scenes() could invalidate the
// loop.
void UnloadAllScenes(Engine& engine) {
  std::vector<std::string> names;
  for (const auto& scene : engine.scenes()) names.push_back(scene->name());
  for (const auto& name : names) engine.UnloadScene(name);
}

}  // namespace

Sequence ApplicationHelper::DoLoadInBackground(Engine& engine, std::shared_ptr<SceneLoadOperation> operation,
                                               std::string sceneName, bool additive) {
  // This frame of delay lets the caller of LoadSceneAsync clear allowSceneActivation, which starts
  // out true, before it is tested below.
  co_await NextFrame();
  operation->progress_ = 0.9f;
  // The predicate captures a plain pointer: the frame's own copy keeps the operation alive
  // (captures of a co_await temporary must be trivially destructible for GCC 12).
  co_await Until([op = operation.get()] { return op->allowSceneActivation; });
  // The old scenes stay loaded until activation is allowed, so a held load leaves them in place.
  if (!additive) UnloadAllScenes(engine);
  operation->scene_ = engine.LoadScene(sceneName);
  operation->progress_ = 1.0f;
  // Set last, so whoever sees isDone() also finds scene_ and the final progress filled in.
  operation->done_ = true;
}

void ApplicationHelper::LoadScene(Engine& engine, std::string_view sceneName, bool additive, bool unloadCurrentScene) {
  if (engine.FindScene(sceneName) != nullptr) return;
  if (unloadCurrentScene) UnloadCurrentSceneAsync(engine);
  if (!additive) UnloadAllScenes(engine);
  engine.LoadScene(sceneName);
}

std::shared_ptr<SceneLoadOperation> ApplicationHelper::LoadSceneAsync(Engine& engine, std::string_view sceneName,
                                                                      bool additive, bool unloadCurrentScene) {
  if (engine.FindScene(sceneName) != nullptr) {
    DebugHelper::Log("Scene " + std::string(sceneName) + " is already loaded");
  }
  if (unloadCurrentScene) UnloadCurrentSceneAsync(engine);
  auto operation = std::make_shared<SceneLoadOperation>();
  // The name is copied into a string because the sequence outlives the caller's view.
  engine.sequences.Start(DoLoadInBackground(engine, operation, std::string(sceneName), additive), nullptr);
  return operation;
}

void ApplicationHelper::UnloadCurrentSceneAsync(Engine& engine) {
  if (Scene* active = engine.activeScene()) engine.UnloadScene(active->name());
}

void ApplicationHelper::UnloadSceneAsync(Engine& engine, std::string_view sceneName) { engine.UnloadScene(sceneName); }

std::string ApplicationHelper::CurrentSceneName(const Engine& engine) {
  return engine.activeScene() != nullptr ? engine.activeScene()->name() : std::string();
}

}  // namespace qm
