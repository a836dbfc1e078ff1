// Components' enabling and disabling, scene objects (activation, components, transforms, children,
// destruction) and scenes.

#include "engine/runtime/scene.h"

#include <cmath>
#include <numbers>

#include "engine/runtime/engine.h"

namespace qm {

// ---- Component ----

Scene& Component::scene() const { return object_->scene(); }
Engine& Component::engine() const { return object_->scene().engine(); }

bool Component::IsActiveAndEnabled() const {
  // Ancestors are walked on each call, so one switched-off ancestor makes this false even with
  // enabled_ set.
  return enabled_ && !destroyed_ && object_ != nullptr && object_->activeInHierarchy();
}

void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled || destroyed_) return;
  enabled_ = enabled;
  // Before Awake only the flag changes: the first activation enables it (or not).
  if (object_ == nullptr || !awoken_) return;
  // Disabling needs no hierarchy check: CallDisable does nothing unless OnEnable has run.
  if (!enabled) {
    CallDisable();
  } else if (object_->activeInHierarchy()) {
    CallEnable();
  }
}

void Component::CallEnable() {
  if (enabledCalled_) return;
  // Set before the callback, so a SetEnabled(false) made inside OnEnable still gets its OnDisable.
  enabledCalled_ = true;
  OnEnable();
  // Checked after OnEnable, which may have destroyed the component.
  if (!started_ && !destroyed_) engine().QueueStart(this);
}

void Component::CallDisable() {
  if (!enabledCalled_) return;
  enabledCalled_ = false;
  OnDisable();
}

SequenceHandle Component::StartSequence(Sequence sequence) {
  return engine().sequences.Start(std::move(sequence), this);
}
void Component::StopAllSequences() { engine().sequences.StopAllOf(this); }
void Component::WantUpdate() { engine().RegisterUpdate(this); }
void Component::WantFixedUpdate() { engine().RegisterFixedUpdate(this); }

// ---- SceneObject ----

SceneObject::SceneObject(Scene& scene, std::string name) : scene_(&scene), name_(std::move(name)) {}

SceneObject::~SceneObject() = default;

// destroying_ is not consulted, so an active object still reads as active while its components get
// OnDisable and OnDestroy.
bool SceneObject::activeInHierarchy() const {
  for (const SceneObject* o = this; o != nullptr; o = o->parent_) {
    if (!o->activeSelf_ || o->destroyed_) return false;
  }
  return true;
}

void SceneObject::SetActive(bool active) {
  if (activeSelf_ == active || destroyed_) return;
  // Under an inactive parent only the flag changes; the parent's later activation reaches this
  // object through that flag.
  const bool parentActive = parent_ == nullptr || parent_->activeInHierarchy();
  activeSelf_ = active;
  if (parentActive) PropagateActivation(active);
}

void SceneObject::PropagateActivation(bool nowActive) {
  // Callbacks may add components, create or destroy children, or flip the activation back:
  // indices are re-checked and the walk stops once the hierarchy's state changed again.
  for (size_t i = 0; i < components_.size(); ++i) {
    if (activeInHierarchy() != nowActive) return;
    Component* c = components_[i].get();
    if (c->destroyed_) continue;
    if (nowActive) {
      if (!c->awoken_) {
        // Set before Awake, so an activation triggered from inside it cannot awake the component
        // twice. Disabled components awake too; only OnEnable depends on enabled_.
        c->awoken_ = true;
        c->Awake();
      }
      // Awake may have disabled or destroyed the component or deactivated the object, so all three
      // are checked again.
      if (c->enabled_ && !c->destroyed_ && activeInHierarchy()) c->CallEnable();
    } else {
      c->CallDisable();
    }
  }
  for (size_t i = 0; i < childView_.size(); ++i) {
    if (activeInHierarchy() != nowActive) return;
    SceneObject* child = childView_[i];
    // A child whose own flag is off was inactive before and stays so, and its subtree needs no
    // callbacks.
    if (child->activeSelf_ && !child->destroyed_) child->PropagateActivation(nowActive);
  }
}

void SceneObject::Attach(std::unique_ptr<Component> component) {
  Component* c = component.get();
  c->object_ = this;
  components_.push_back(std::move(component));
  // On an inactive object the component waits for PropagateActivation to awake it. One added
  // during destruction is never awoken and so gets no OnDestroy.
  if (activeInHierarchy() && !destroying_) {
    c->awoken_ = true;
    c->Awake();
    if (c->enabled_ && !c->destroyed_ && activeInHierarchy()) c->CallEnable();
  }
}

// Applies scale, then rotation, then translation at each level up to the root. With scale 2,
// rotation 90 and position (5, 0), the point (1, 0) becomes (2, 0), then (0, 2), then (5, 2).
Vec3 SceneObject::LocalToWorld(Vec3 p) const {
  for (const SceneObject* o = this; o != nullptr; o = o->parent_) {
    const Transform& t = o->transform;
    p = {p.x * t.localScale.x, p.y * t.localScale.y, p.z * t.localScale.z};
    if (t.localRotation != 0.0f) {
      const float r = t.localRotation * std::numbers::pi_v<float> / 180.0f;
      const float c = std::cos(r);
      const float s = std::sin(r);
      p = {p.x * c - p.y * s, p.x * s + p.y * c, p.z};
    }
    p = p + t.localPosition;
  }
  return p;
}

Vec3 SceneObject::WorldPosition() const {
  // localPosition is already in the parent's space, so this object's own scale and rotation must
  // not be applied to it.
  return parent_ == nullptr ? transform.localPosition : parent_->LocalToWorld(transform.localPosition);
}

// Multiplies scales axis by axis and ignores rotation: a parent scaled (2, 1) and turned 90
// degrees still doubles the child's x.
Vec3 SceneObject::WorldScale() const {
  Vec3 s = transform.localScale;
  for (const SceneObject* o = parent_; o != nullptr; o = o->parent_) {
    s = {s.x * o->transform.localScale.x, s.y * o->transform.localScale.y, s.z * o->transform.localScale.z};
  }
  return s;
}

Vec3 SceneObject::WorldToLocal(Vec3 p) const {
  // The outermost ancestor is undone first, the reverse of the order in LocalToWorld.
  if (parent_ != nullptr) p = parent_->WorldToLocal(p);
  // Undo this object's translation, rotation and scale, in that order.
  const Transform& t = transform;
  p = p - t.localPosition;
  if (t.localRotation != 0.0f) {
    const float r = -t.localRotation * std::numbers::pi_v<float> / 180.0f;
    const float c = std::cos(r);
    const float s = std::sin(r);
    p = {p.x * c - p.y * s, p.x * s + p.y * c, p.z};
  }
  const Vec3 sc = t.localScale;
  // A zero scale has no inverse, so that axis yields 0 instead of a division by zero.
  return {sc.x != 0.0f ? p.x / sc.x : 0.0f, sc.y != 0.0f ? p.y / sc.y : 0.0f, sc.z != 0.0f ? p.z / sc.z : 0.0f};
}

void SceneObject::SetWorldPosition(Vec3 world) {
  // An ancestor axis with zero scale cannot reach every point: under a root at x = 3 with x scale
  // 0, asking for x = 10 stores 0 and reads back as 3.
  transform.localPosition = parent_ == nullptr ? world : parent_->WorldToLocal(world);
}

SceneObject& SceneObject::CreateChild(std::string name) { return scene_->CreateObject(std::move(name), this); }

// Direct children win over deeper matches, even those under an earlier sibling; among direct
// children of the same name the first in the list wins.
SceneObject* SceneObject::FindChild(std::string_view name) const {
  for (auto* c : childView_) {
    if (c->name_ == name) return c;
  }
  for (auto* c : childView_) {
    if (auto* f = c->FindChild(name)) return f;
  }
  return nullptr;
}

namespace {
// Removes the object from both lists, which must stay in step, and returns its ownership. The
// result is null if no owner entry matches; dropping a non-null result deletes the object.
std::unique_ptr<SceneObject> Take(std::vector<std::unique_ptr<SceneObject>>& owners, std::vector<SceneObject*>& view,
                                  SceneObject* o) {
  std::unique_ptr<SceneObject> owned;
  for (size_t i = 0; i < owners.size(); ++i) {
    if (owners[i].get() == o) {
      owned = std::move(owners[i]);
      owners.erase(owners.begin() + static_cast<std::ptrdiff_t>(i));
      break;
    }
  }
  std::erase(view, o);
  return owned;
}
}  // namespace

void SceneObject::SetParent(SceneObject* parent) {
  if (parent == parent_ || destroyed_ || destroying_) return;
  if (parent != nullptr) {
    if (parent->destroyed_) return;
    for (const SceneObject* p = parent; p != nullptr; p = p->parent_) {
      if (p == this) return;  // would make a cycle
    }
  }
  const bool wasActive = activeInHierarchy();
  // The old lists must be bound before parent_ changes, since parent_ selects them.
  auto& fromOwners = parent_ != nullptr ? parent_->children_ : scene_->roots_;
  auto& fromView = parent_ != nullptr ? parent_->childView_ : scene_->rootView_;
  std::unique_ptr<SceneObject> self = Take(fromOwners, fromView, this);
  parent_ = parent;
  if (parent != nullptr && parent->scene_ != scene_) SetScene(parent->scene_);
  auto& toOwners = parent != nullptr ? parent->children_ : scene_->roots_;
  auto& toView = parent != nullptr ? parent->childView_ : scene_->rootView_;
  toOwners.push_back(std::move(self));
  toView.push_back(this);
  // Moving under an inactive parent disables the components, and the other way round.
  const bool nowActive = activeInHierarchy();
  // A move between two active parents, or two inactive ones, runs no callbacks.
  if (nowActive != wasActive) PropagateActivation(nowActive);
}

void SceneObject::SetScene(Scene* scene) {
  scene_ = scene;
  for (auto* child : childView_) child->SetScene(scene);
}

void SceneObject::DestroyComponents(std::vector<const void*>& dying) {
  if (destroying_) return;  // already under way further up the stack
  destroying_ = true;
  Engine& e = scene_->engine();
  // OnDisable and OnDestroy may add components or destroy children: walk by index.
  for (size_t i = 0; i < components_.size(); ++i) {
    Component* c = components_[i].get();
    if (c->destroyed_) continue;
    c->CallDisable();
    if (c->awoken_) c->OnDestroy();
    // Set only after OnDisable and OnDestroy, so Get still finds the component during them.
    c->destroyed_ = true;
    // Comes after the callbacks, so sequences they started on this component are stopped as well.
    e.sequences.StopAllOf(c);
    dying.push_back(c);
    e.ForgetComponent(c);
  }
  dying.push_back(this);
  for (size_t i = 0; i < childView_.size(); ++i) {
    childView_[i]->DestroyComponents(dying);
  }
}

void SceneObject::MarkDestroyed() {
  destroyed_ = true;
  for (auto* child : childView_) child->MarkDestroyed();
}

// Callbacks run while the object is still linked to its parent; only then is it marked, detached
// and handed to the engine.
void SceneObject::Destroy() {
  if (destroyed_ || destroying_) return;
  std::vector<const void*> dying;  // tweens of these targets die with the tree
  DestroyComponents(dying);
  scene_->engine().tweens.KillTargets(dying);
  MarkDestroyed();  // children die with it: destroying one of them later does nothing
  auto& owners = parent_ != nullptr ? parent_->children_ : scene_->roots_;
  auto& view = parent_ != nullptr ? parent_->childView_ : scene_->rootView_;
  std::unique_ptr<SceneObject> self = Take(owners, view, this);
  // Null when DestroyAll, called from one of the callbacks, has already detached and buried this
  // object.
  if (self) scene_->engine().Bury(std::move(self));
}

// ---- Scene ----

Scene::Scene(Engine& engine, std::string name) : engine_(&engine), name_(std::move(name)) {}

// Destruction goes through engine_, so the engine must outlive the scene.
Scene::~Scene() { DestroyAll(); }

// The object belongs to this scene whatever the parent's scene is, so callers must pass a parent
// from this one.
SceneObject& Scene::CreateObject(std::string name, SceneObject* parent) {
  auto o = std::make_unique<SceneObject>(*this, std::move(name));
  SceneObject* raw = o.get();
  raw->parent_ = parent;
  if (parent != nullptr) {
    parent->children_.push_back(std::move(o));
    parent->childView_.push_back(raw);
  } else {
    roots_.push_back(std::move(o));
    rootView_.push_back(raw);
  }
  return *raw;
}

SceneObject* Scene::Find(std::string_view name) const {
  for (auto* r : rootView_) {
    if (r->name() == name) return r;
  }
  for (auto* r : rootView_) {
    if (auto* f = r->FindChild(name)) return f;
  }
  return nullptr;
}

void Scene::DestroyAll() {
  // Callbacks may add or remove roots, so the list is read afresh each round, and roots created
  // meanwhile are destroyed too.
  while (!rootView_.empty()) {
    SceneObject* root = rootView_.back();
    root->Destroy();
    if (!rootView_.empty() && rootView_.back() == root) {
      // Its destruction is under way further up the stack (a callback unloads the scene):
      // detach it here, the outer Destroy finishes the rest.
      if (auto self = Take(roots_, rootView_, root)) engine_->Bury(std::move(self));
    }
  }
}

}  // namespace qm
