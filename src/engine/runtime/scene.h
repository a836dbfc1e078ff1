#pragma once
// The scene model: Component with its lifecycle, SceneObject with its transform, children and
// components, and Scene, a named forest of objects.

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/runtime/math.h"
#include "engine/runtime/sequence.h"

namespace qm {

class Engine;
class Scene;
class SceneObject;

// Behaviour attached to a scene object. Lifecycle: Awake once when the object is first
// active, OnEnable/OnDisable as it turns on and off, Start before the first frame it takes
// part in, Update every frame, FixedUpdate every fixed step (only for components that ask
// for them), OnDestroy when destroyed.
class Component {
 public:
  Component() = default;
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;
  virtual ~Component() = default;

  SceneObject& object() const { return *object_; }
  Scene& scene() const;
  Engine& engine() const;

  bool enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  bool IsActiveAndEnabled() const;

  // Timed sequences run on this component and stop when it is destroyed.
  SequenceHandle StartSequence(Sequence sequence);
  void StopAllSequences();

  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void FixedUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}

 protected:
  // Components opt in to the per-frame and per-step callbacks (most of them need neither).
  void WantUpdate();
  void WantFixedUpdate();

 private:
  friend class SceneObject;
  friend class Engine;
  // OnEnable and OnDisable alternate strictly, whatever the callbacks themselves change.
  void CallEnable();
  void CallDisable();
  SceneObject* object_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool enabledCalled_ = false;  // OnEnable ran and OnDisable has not since
  bool destroyed_ = false;
  bool updateRegistered_ = false;
  bool fixedUpdateRegistered_ = false;
};

struct Transform {
  Vec3 localPosition;
  float localRotation = 0.0f;  // degrees around the view axis
  Vec3 localScale{1.0f, 1.0f, 1.0f};
};

// A named object in a scene tree, with an active flag, a transform and components.
class SceneObject {
 public:
  SceneObject(Scene& scene, std::string name);
  SceneObject(const SceneObject&) = delete;
  SceneObject& operator=(const SceneObject&) = delete;
  ~SceneObject();

  const std::string& name() const { return name_; }
  Scene& scene() const { return *scene_; }
  SceneObject* parent() const { return parent_; }
  const std::vector<SceneObject*>& children() const { return childView_; }

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const;
  void SetActive(bool active);

  Transform transform;
  Vec3 WorldPosition() const;
  Vec3 WorldScale() const;
  Vec3 LocalToWorld(Vec3 local) const;
  // The inverse of LocalToWorld: a world point in this object's local space.
  Vec3 WorldToLocal(Vec3 world) const;
  void SetWorldPosition(Vec3 world);

  // Adds a component; it awakes at once when the object is active.
  template <class T, class... Args>
  T& Add(Args&&... args) {
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *c;
    Attach(std::move(c));
    return ref;
  }
  template <class T>
  T* Get() const {
    for (auto& c : components_) {
      if (auto* t = dynamic_cast<T*>(c.get()); t != nullptr && !c->destroyed_) {
        return t;
      }
    }
    return nullptr;
  }
  // Calls `f` with every live component of type T, in the order they were added.
  template <class T, class F>
  void ForEachComponent(F&& f) const {
    for (auto& c : components_) {
      if (auto* t = dynamic_cast<T*>(c.get()); t != nullptr && !c->destroyed_) f(*t);
    }
  }
  template <class T>
  T* GetInChildren() const {
    if (auto* t = Get<T>()) return t;
    for (auto* child : childView_) {
      if (auto* t = child->GetInChildren<T>()) return t;
    }
    return nullptr;
  }

  SceneObject& CreateChild(std::string name);
  SceneObject* FindChild(std::string_view name) const;  // direct or nested, depth first
  // Moves the object (keeping its local transform) under `parent`, or to the roots of its
  // scene for nullptr. Moving under itself or one of its descendants is ignored.
  void SetParent(SceneObject* parent);

  // Destroys this object, its children and their components.
  void Destroy();
  bool destroyed() const { return destroyed_; }

 private:
  friend class Scene;
  friend class Component;
  void Attach(std::unique_ptr<Component> component);
  void PropagateActivation(bool nowActive);
  void DestroyComponents(std::vector<const void*>& dying);
  void MarkDestroyed();
  void SetScene(Scene* scene);

  Scene* scene_;
  std::string name_;
  SceneObject* parent_ = nullptr;
  std::vector<std::unique_ptr<SceneObject>> children_;
  std::vector<SceneObject*> childView_;
  std::vector<std::unique_ptr<Component>> components_;
  bool activeSelf_ = true;
  bool destroyed_ = false;
  bool destroying_ = false;  // its components are being destroyed
};

// A named scene: a forest of scene objects.
class Scene {
 public:
  Scene(Engine& engine, std::string name);
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;
  ~Scene();

  const std::string& name() const { return name_; }
  Engine& engine() const { return *engine_; }
  SceneObject& CreateObject(std::string name, SceneObject* parent = nullptr);
  SceneObject* Find(std::string_view name) const;
  const std::vector<SceneObject*>& roots() const { return rootView_; }
  template <class T>
  T* FindComponent() const {
    for (auto* r : rootView_) {
      if (auto* t = r->GetInChildren<T>()) return t;
    }
    return nullptr;
  }
  void DestroyAll();

 private:
  friend class SceneObject;
  Engine* engine_;
  std::string name_;
  std::vector<std::unique_ptr<SceneObject>> roots_;
  std::vector<SceneObject*> rootView_;
};

}  // namespace qm
