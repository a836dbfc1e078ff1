/*
 * Runs the life cycle of a tree of objects and their components, and converts positions between
 * the spaces of that tree. Each level is kept as two lists, owning pointers and raw pointers,
 * which must change together. Activation takes a component through Awake, OnEnable and a queued
 * start, with awoken_ and started_ marking the steps that are not repeated. Destruction calls
 * OnDisable and OnDestroy, drops the engine's hold on the component by its pointer, and hands the
 * detached object to the engine.
 */
#include "engine/core/scene.h"

#include <cmath>
#include <numbers>

#include "engine/core/engine.h"

namespace qm {

// ---- Component ----

Scene& Component::scene() const { return object_->scene(); }
Engine& Component::engine() const { return object_->scene().engine(); }

bool Component::IsActiveAndEnabled() const {
  return enabled_ && !destroyed_ && object_ != nullptr && object_->activeInHierarchy();
}

// While the object is inactive or the component has not awoken, only the flag changes;
// PropagateActivation or Attach reads it later and calls OnEnable then.
void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  if (object_ == nullptr || !object_->activeInHierarchy() || !awoken_) return;
  if (enabled) {
    OnEnable();
    if (!started_) engine().QueueStart(this);
  } else {
    OnDisable();
  }
}

// The component is passed as the owner, which is the key DestroyComponents uses to stop its
// sequences.
SequenceHandle Component::StartSequence(Sequence sequence) { return engine().sequences.Start(std::move(sequence), this); }
void Component::StopAllSequences() { engine().sequences.StopAllOf(this); }
void Component::WantUpdate() { engine().RegisterUpdate(this); }
void Component::WantFixedUpdate() { engine().RegisterFixedUpdate(this); }

// ---- SceneObject ----

SceneObject::SceneObject(Scene& scene, std::string name) : scene_(&scene), name_(std::move(name)) {}

SceneObject::~SceneObject() = default;

// A destroyed ancestor counts as inactive, so the children of a destroyed object read inactive
// although their own flags are unchanged.
bool SceneObject::activeInHierarchy() const {
  for (const SceneObject* o = this; o != nullptr; o = o->parent_) {
    if (!o->activeSelf_ || o->destroyed_) return false;
  }
  return true;
}

// Under an inactive parent only the flag is stored, and callbacks wait until the parent's
// activation reaches this object. The flag must be set before propagating, because
// PropagateActivation asks activeInHierarchy before OnEnable.
void SceneObject::SetActive(bool active) {
  if (activeSelf_ == active || destroyed_) return;
  const bool parentActive = parent_ == nullptr || parent_->activeInHierarchy();
  activeSelf_ = active;
  if (parentActive) PropagateActivation(active);
}

void SceneObject::PropagateActivation(bool nowActive) {
  Engine& e = scene_->engine();
  // Indexing and rereading the size keep the loop valid when a callback attaches a component and
  // the vector reallocates.
  for (size_t i = 0; i < components_.size(); ++i) {
    Component* c = components_[i].get();
    if (c->destroyed_) continue;
    if (nowActive) {
      if (!c->awoken_) {
        c->awoken_ = true;
        c->Awake();
      }
      // Asked again here because Awake may have disabled the component or deactivated the object.
      if (c->enabled_ && activeInHierarchy()) {
        c->OnEnable();
        if (!c->started_) e.QueueStart(c);
      }
    } else if (c->enabled_ && c->awoken_) {
      c->OnDisable();
    }
  }
  for (size_t i = 0; i < childView_.size(); ++i) {
    SceneObject* child = childView_[i];
    if (child->activeSelf_) child->PropagateActivation(nowActive);
  }
}

// The component is linked and owned before Awake, so Awake can already reach its object and scene.
// On an inactive object Awake waits for the first activation.
void SceneObject::Attach(std::unique_ptr<Component> component) {
  Component* c = component.get();
  c->object_ = this;
  components_.push_back(std::move(component));
  if (activeInHierarchy()) {
    c->awoken_ = true;
    c->Awake();
    if (c->enabled_ && !c->destroyed_ && activeInHierarchy()) {
      c->OnEnable();
      if (!c->started_) scene_->engine().QueueStart(c);
    }
  }
}

// Applies scale, then rotation in degrees about z, then translation, at each level from this
// object up to the root. With scale 2, rotation 90 and position (10, 0, 0), the point (1, 0, 0)
// becomes (2, 0, 0), (0, 2, 0) and finally (10, 2, 0).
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

// The object's own scale and rotation have no part in this, since its position is given in the
// parent's space.
Vec3 SceneObject::WorldPosition() const {
  return parent_ == nullptr ? transform.localPosition : parent_->LocalToWorld(transform.localPosition);
}

Vec3 SceneObject::WorldScale() const {
  Vec3 s = transform.localScale;
  for (const SceneObject* o = parent_; o != nullptr; o = o->parent_) {
    s = {s.x * o->transform.localScale.x, s.y * o->transform.localScale.y, s.z * o->transform.localScale.z};
  }
  return s;
}

// Works backwards from LocalToWorld. For a root parent at (10, 0, 0) with rotation 90 and scale 2,
// world (10, 2, 0) gives the offset (0, 2, 0), turned back to (2, 0, 0) and divided to (1, 0, 0).
void SceneObject::SetWorldPosition(Vec3 world) {
  if (parent_ == nullptr) {
    transform.localPosition = world;
    return;
  }
  // Invert the parent's transform (scale, rotation, translation).
  const Vec3 origin = parent_->WorldPosition();
  Vec3 p = world - origin;
  float rot = 0.0f;
  for (const SceneObject* o = parent_; o != nullptr; o = o->parent_) rot += o->transform.localRotation;
  if (rot != 0.0f) {
    const float r = -rot * std::numbers::pi_v<float> / 180.0f;
    const float c = std::cos(r);
    const float s = std::sin(r);
    p = {p.x * c - p.y * s, p.x * s + p.y * c, p.z};
  }
  const Vec3 sc = parent_->WorldScale();
  // A parent axis scaled to 0 yields 0 instead of a division by zero.
  transform.localPosition = {sc.x != 0.0f ? p.x / sc.x : 0.0f, sc.y != 0.0f ? p.y / sc.y : 0.0f,
                             sc.z != 0.0f ? p.z / sc.z : 0.0f};
}

SceneObject& SceneObject::CreateChild(std::string name) { return scene_->CreateObject(std::move(name), this); }

// Direct children are matched before anything deeper; among equal names on one level, the earliest
// in the list wins.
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
// Removes the object from both lists, keeping the others in order, and returns its ownership. The
// caller must hold the result, or the object is deleted at once.
std::unique_ptr<SceneObject> Take(std::vector<std::unique_ptr<SceneObject>>& owners,
                                  std::vector<SceneObject*>& view, SceneObject* o) {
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

// The local transform is kept, so the world position follows the new parent. `self` keeps the
// object alive between leaving one list and joining the other.
void SceneObject::SetParent(SceneObject* parent) {
  if (parent == parent_ || parent == this) return;
  auto& fromOwners = parent_ != nullptr ? parent_->children_ : scene_->roots_;
  auto& fromView = parent_ != nullptr ? parent_->childView_ : scene_->rootView_;
  std::unique_ptr<SceneObject> self = Take(fromOwners, fromView, this);
  parent_ = parent;
  auto& toOwners = parent != nullptr ? parent->children_ : scene_->roots_;
  auto& toView = parent != nullptr ? parent->childView_ : scene_->rootView_;
  toOwners.push_back(std::move(self));
  toView.push_back(this);
}

void SceneObject::DestroyComponents() {
  Engine& e = scene_->engine();
  const bool wasActive = activeInHierarchy();
  for (auto& c : components_) {
    if (c->destroyed_) continue;
    if (wasActive && c->enabled_ && c->awoken_) c->OnDisable();
    if (c->awoken_) c->OnDestroy();
    c->destroyed_ = true;
    e.sequences.StopAllOf(c.get());
    e.tweens.KillTarget(c.get());
    e.ForgetComponent(c.get());
  }
  e.tweens.KillTarget(this);
  // Children go before Destroy sets this object's destroyed_, so active ones still read as active
  // and get their OnDisable.
  for (auto* child : childView_) {
    child->DestroyComponents();
  }
}

void SceneObject::Destroy() {
  if (destroyed_) return;
  DestroyComponents();
  destroyed_ = true;
  auto& owners = parent_ != nullptr ? parent_->children_ : scene_->roots_;
  auto& view = parent_ != nullptr ? parent_->childView_ : scene_->rootView_;
  std::unique_ptr<SceneObject> self = Take(owners, view, this);
  if (self) scene_->engine().Bury(std::move(self));
}

// ---- Scene ----

Scene::Scene(Engine& engine, std::string name) : engine_(&engine), name_(std::move(name)) {}

// The callbacks run here while the scene is still usable, and they reach the engine, so the engine
// must outlive the scene.
Scene::~Scene() { DestroyAll(); }

// The returned reference survives later growth of the lists, because they hold pointers to the
// object.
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
  // Destroy removes the root from rootView_, which is what ends the loop; roots created by
  // callbacks meanwhile are destroyed too.
  while (!rootView_.empty()) {
    rootView_.back()->Destroy();
  }
}

}  // namespace qm
