#pragma once

// 2D point queries: circle and box colliders on named layers, and "which collider is under
// this world point on this layer".
//
// Colliders are components; each one registers itself with the PhysicsWorld of its engine
// when it awakes and leaves it when destroyed. Queries only see colliders that are enabled on
// active objects. Shapes follow their object's world position, rotation and scale.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/runtime/math.h"
#include "engine/runtime/scene.h"

namespace qm {

class Engine;
class PhysicsWorld;

class Collider2D : public Component {
 public:
  // Centre of the shape in the object's local space.
  Vec2 offset;
  // The named layer the collider lives on ("Default", "InGameUI", ...).
  std::string layer = "Default";
  // Decides which of several overlapping colliders is on top: the highest wins, and between
  // equal ones the one registered last (the most recently created).
  int32_t sortingOrder = 0;

  // Whether the shape contains the world point (whatever the active and enabled flags).
  virtual bool ContainsWorldPoint(Vec2 world) const = 0;

  void Awake() override;
  void OnDestroy() override;

 private:
  friend class PhysicsWorld;
  uint64_t registration_ = 0;  // the order it registered in
  PhysicsWorld* world_ = nullptr;
};

// A circle of `radius` local units around the offset. The object's scale scales the radius by
// the larger of its absolute world x and y scales (the shape stays a circle).
class CircleCollider2D : public Collider2D {
 public:
  float radius = 0.5f;
  bool ContainsWorldPoint(Vec2 world) const override;
};

// An axis-aligned box of `size` in the object's local space around the offset; the object's
// rotation and scale turn and stretch it in the world.
class BoxCollider2D : public Collider2D {
 public:
  Vec2 size{1.0f, 1.0f};
  bool ContainsWorldPoint(Vec2 world) const override;
};

// The colliders of one engine.
class PhysicsWorld {
 public:
  PhysicsWorld() = default;
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  // The world of an engine, made on first use; it lives as long as the program (an empty
  // world costs nothing), so the reference stays valid.
  static PhysicsWorld& Of(Engine& engine);

  // The topmost active, enabled collider on `layer` whose shape contains the point, or nullptr.
  // Topmost: highest sortingOrder, then the last registered.
  Collider2D* OverlapPoint(Vec2 worldPoint, std::string_view layer) const;
  // Every such collider, topmost first. The second form fills `out` (cleared first) and
  // allocates nothing once it has grown.
  std::vector<Collider2D*> OverlapPointAll(Vec2 worldPoint, std::string_view layer) const;
  void OverlapPointAll(Vec2 worldPoint, std::string_view layer, std::vector<Collider2D*>& out) const;

  // Registered colliders, in registration order (also those that are disabled or inactive).
  const std::vector<Collider2D*>& colliders() const { return colliders_; }

  void Register(Collider2D& collider);
  void Unregister(Collider2D& collider);

 private:
  std::vector<Collider2D*> colliders_;
  uint64_t nextRegistration_ = 1;
};

}  // namespace qm
