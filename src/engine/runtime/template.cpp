// Instantiating templates under a parent or a scene, and the template library by name.

#include "engine/runtime/template.h"

#include <stdexcept>
#include <utility>

namespace qm {

// The root is still empty when switched off, so no callback runs then. Components added by build
// stay unawoken until the final SetActive, or longer if an ancestor is inactive.
SceneObject& Instantiate(const Template& t, Scene& scene, SceneObject* parent, Vec3 position) {
  SceneObject& root = scene.CreateObject(t.name, parent);
  root.SetActive(false);
  if (t.build) t.build(root);
  // Placed after build, so it overrides any position build gave the root.
  root.SetWorldPosition(position);
  root.SetActive(t.active);
  return root;
}

SceneObject& Instantiate(const Template& t, SceneObject* parent, Vec3 position) {
  if (parent == nullptr) {
    throw std::invalid_argument("Instantiate of template '" + t.name + "' needs a parent or a scene");
  }
  return Instantiate(t, parent->scene(), parent, position);
}

void TemplateLibrary::Register(Template t) {
  // Copied first, because the same call moves t into the map.
  std::string name = t.name;
  templates_.insert_or_assign(std::move(name), std::move(t));
}

const Template* TemplateLibrary::Find(std::string_view name) const {
  // The map's transparent comparator allows lookup by string_view without building a std::string.
  auto it = templates_.find(name);
  return it != templates_.end() ? &it->second : nullptr;
}

SceneObject* TemplateLibrary::Instantiate(std::string_view name, SceneObject* parent, Vec3 position) const {
  const Template* t = Find(name);
  // An unknown name returns null before parent is looked at; a known one with a null parent
  // throws.
  return t != nullptr ? &qm::Instantiate(*t, parent, position) : nullptr;
}

SceneObject* TemplateLibrary::Instantiate(std::string_view name, Scene& scene, SceneObject* parent,
                                          Vec3 position) const {
  const Template* t = Find(name);
  return t != nullptr ? &qm::Instantiate(*t, scene, parent, position) : nullptr;
}

}  // namespace qm
