// The engine's frame loop (fixed steps, updates, sequences, tweens, rendering), the starting of
// components, the release of destroyed ones, and loading and unloading scenes.

#include "engine/runtime/engine.h"

#include <algorithm>

namespace qm {

Engine::Engine() = default;

Engine::~Engine() {
  sequences.StopAll();
  for (auto& s : scenes_) {
    s->DestroyAll();
  }
  CollectGarbage();  // while the scenes the objects refer to still exist
  scenes_.clear();
  CollectGarbage();
}

void Engine::RunStarts() {
  // Starting may enable more components: they start in the same pass.
  for (size_t i = 0; i < pendingStart_.size(); ++i) {
    Component* c = pendingStart_[i];
    if (c != nullptr && !c->destroyed_ && !c->started_ && c->IsActiveAndEnabled()) {
      c->started_ = true;
      c->Start();
    }
  }
  // Components that were disabled before starting wait for their next enabling.
  pendingStart_.clear();
}

void Engine::Frame(float realDelta) {
  inFrame_ = true;
  time.unscaledDeltaTime = realDelta;
  time.deltaTime = realDelta * time.timeScale;
  time.unscaledTime += static_cast<double>(realDelta);
  time.frameCount += 1;
  // Sequences started anywhere in this frame measure their waits from this frame: one
  // waiting for the next frame must not resume after this frame's Update.
  sequences.SetClock(time.frameCount, time.time + static_cast<double>(time.deltaTime), time.unscaledTime);

  if (pollInput) pollInput();
  RunStarts();

  accumulator_ += static_cast<double>(time.deltaTime);
  const double step = static_cast<double>(time.fixedStep);
  int steps = 0;
  while (step > 0.0 && accumulator_ >= step) {
    if (steps == maxFixedStepsPerFrame) {
      accumulator_ = 0.0;
      break;
    }
    accumulator_ -= step;
    ++steps;
    time.fixedStepCount += 1;
    time.inFixedStep = true;
    const size_t n = fixedUpdates_.size();
    for (size_t i = 0; i < n; ++i) {
      Component* c = fixedUpdates_[i];
      if (c != nullptr && !c->destroyed_ && c->started_ && c->IsActiveAndEnabled()) {
        c->FixedUpdate();
      }
    }
    time.inFixedStep = false;
    RunStarts();
  }

  time.time += static_cast<double>(time.deltaTime);
  const size_t n = updates_.size();
  for (size_t i = 0; i < n; ++i) {
    Component* c = updates_[i];
    if (c != nullptr && !c->destroyed_ && c->started_ && c->IsActiveAndEnabled()) {
      c->Update();
    }
  }
  sequences.ResumeAfterUpdate(time.frameCount, time.time, time.unscaledTime);
  tweens.Advance(time.deltaTime, time.unscaledDeltaTime);
  if (render) render();
  sequences.ResumeEndOfFrame();
  inFrame_ = false;
  CollectGarbage();
}

void Engine::Bury(std::unique_ptr<SceneObject> object) { graveyard_.push_back(std::move(object)); }
void Engine::BuryComponent(std::unique_ptr<Component> component) {
  componentGraveyard_.push_back(std::move(component));
}
void Engine::ForgetComponent(Component* c) { forgotten_.push_back(c); }

void Engine::CollectGarbage() {
  // Freeing objects may destroy, forget or bury more (destructors): repeat until nothing is
  // left, and always drop forgotten components from the lists before their memory goes.
  while (!forgotten_.empty() || !graveyard_.empty() || !componentGraveyard_.empty() || !sceneGraveyard_.empty()) {
    if (!forgotten_.empty()) {
      std::vector<Component*> forgotten = std::move(forgotten_);
      forgotten_.clear();
      std::sort(forgotten.begin(), forgotten.end());
      auto gone = [&forgotten](Component* c) {
        return c == nullptr || std::binary_search(forgotten.begin(), forgotten.end(), c);
      };
      std::erase_if(updates_, gone);
      std::erase_if(fixedUpdates_, gone);
      std::erase_if(pendingStart_, gone);
    }
    if (!graveyard_.empty() || !componentGraveyard_.empty()) {
      auto objects = std::move(graveyard_);
      auto components = std::move(componentGraveyard_);
      graveyard_.clear();
      componentGraveyard_.clear();
      objects.clear();
      components.clear();
      continue;
    }
    if (!sceneGraveyard_.empty()) {
      auto scenes = std::move(sceneGraveyard_);  // after the objects that refer to them
      sceneGraveyard_.clear();
      scenes.clear();
    }
  }
}

void Engine::RegisterSceneBuilder(std::string name, SceneBuilder builder) {
  builders_[std::move(name)] = std::move(builder);
}
bool Engine::HasSceneBuilder(std::string_view name) const { return builders_.find(name) != builders_.end(); }

Scene& Engine::CreateScene(std::string name) {
  scenes_.push_back(std::make_unique<Scene>(*this, std::move(name)));
  if (active_ == nullptr) active_ = scenes_.back().get();
  return *scenes_.back();
}

Scene* Engine::LoadScene(std::string_view name) {
  auto it = builders_.find(name);
  if (it == builders_.end()) return nullptr;
  Scene& scene = CreateScene(std::string(name));
  it->second(scene);
  return &scene;
}

void Engine::UnloadScene(std::string_view name) {
  for (size_t i = 0; i < scenes_.size(); ++i) {
    if (scenes_[i]->name() == name) {
      std::unique_ptr<Scene> scene = std::move(scenes_[i]);
      scenes_.erase(scenes_.begin() + static_cast<std::ptrdiff_t>(i));
      if (active_ == scene.get()) active_ = scenes_.empty() ? nullptr : scenes_.front().get();
      scene->DestroyAll();
      sceneGraveyard_.push_back(std::move(scene));
      // Inside a frame or a running sequence, the caller may belong to the scene.
      if (!inFrame_ && !sequences.IsResuming()) CollectGarbage();
      return;
    }
  }
}

Scene* Engine::FindScene(std::string_view name) const {
  for (auto& s : scenes_) {
    if (s->name() == name) return s.get();
  }
  return nullptr;
}

}  // namespace qm
