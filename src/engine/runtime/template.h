#pragma once
// Templates: named builders of object trees, instantiated whole before any of their components
// awakes, and the library that holds them by name.

#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "engine/runtime/math.h"
#include "engine/runtime/scene.h"

namespace qm {

// A template: a function that builds an object tree (children, components, transforms)
// under the root object it is handed. The root is named after the template.
struct Template {
  std::string name;
  std::function<void(SceneObject& root)> build;
  bool active = true;  // the root's own active flag once built (pooled objects start inactive)
};

// Builds one copy of the template with its root under `parent` (at the roots of `scene` for
// nullptr) at the world `position`. The root is created inactive, built and placed before it
// is activated, so every component of the tree exists, and sits where it belongs, before any
// of them awakes. A build may instantiate other templates inside its tree.
SceneObject& Instantiate(const Template& t, Scene& scene, SceneObject* parent, Vec3 position);
// Under `parent`, in its scene. Throws std::invalid_argument when `parent` is null.
SceneObject& Instantiate(const Template& t, SceneObject* parent, Vec3 position);

// Templates by name.
class TemplateLibrary {
 public:
  // Adds a template, replacing one of the same name.
  void Register(Template t);
  const Template* Find(std::string_view name) const;
  size_t size() const { return templates_.size(); }
  // nullptr when no template has that name.
  SceneObject* Instantiate(std::string_view name, SceneObject* parent, Vec3 position) const;
  SceneObject* Instantiate(std::string_view name, Scene& scene, SceneObject* parent, Vec3 position) const;

 private:
  std::map<std::string, Template, std::less<>> templates_;
};

}  // namespace qm
