#pragma once
// Scene helpers over the engine: loading a scene in the background (SceneLoadOperation), unloading
// scenes and naming the current one.

#include <memory>
#include <string>
#include <string_view>

#include "engine/runtime/engine.h"

namespace qm {

// A scene being loaded in the background. Its progress stops at 0.9 until the scene is allowed
// to activate; the scene is then built and the operation is done.
class SceneLoadOperation {
 public:
  float progress() const { return progress_; }
  bool isDone() const { return done_; }
  Scene* scene() const { return scene_; }
  bool allowSceneActivation = true;

 private:
  friend class ApplicationHelper;
  float progress_ = 0.0f;
  bool done_ = false;
  Scene* scene_ = nullptr;
};

// Scene helpers over the engine's scenes.
class ApplicationHelper {
 public:
  ApplicationHelper() = delete;

  // Nothing when a scene of that name is loaded; otherwise unloads the active scene first when
  // asked, then loads the scene, beside the loaded ones when `additive` (else in their place).
  static void LoadScene(Engine& engine, std::string_view sceneName, bool additive = true,
                        bool unloadCurrentScene = false);
  // Loads even when a scene of that name is loaded (and says so in the log).
  static std::shared_ptr<SceneLoadOperation> LoadSceneAsync(Engine& engine, std::string_view sceneName,
                                                            bool additive = true, bool unloadCurrentScene = false);
  static void UnloadCurrentSceneAsync(Engine& engine);
  static void UnloadSceneAsync(Engine& engine, std::string_view sceneName);
  static void SetActiveScene(Engine& engine, Scene* scene) { engine.SetActiveScene(scene); }
  static std::string CurrentSceneName(const Engine& engine);

 private:
  static Sequence DoLoadInBackground(Engine& engine, std::shared_ptr<SceneLoadOperation> operation,
                                     std::string sceneName, bool additive);
};

}  // namespace qm
