// The colliders' point tests and the PhysicsWorld of an engine, which answers which collider lies
// under a world point on a layer, topmost first.

#include "engine/runtime/physics.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <mutex>

#include "engine/runtime/engine.h"

namespace qm {

// ---- Colliders ---------------------------------------------------------------------------------

void Collider2D::Awake() { PhysicsWorld::Of(engine()).Register(*this); }

void Collider2D::OnDestroy() {
  if (world_ != nullptr) world_->Unregister(*this);
}

bool CircleCollider2D::ContainsWorldPoint(Vec2 world) const {
  const SceneObject& o = object();
  const Vec2 centre = o.LocalToWorld({offset.x, offset.y, 0.0f}).xy();
  const Vec3 s = o.WorldScale();
  const float r = radius * std::max(std::fabs(s.x), std::fabs(s.y));
  const Vec2 d = world - centre;
  return Dot(d, d) <= r * r;
}

bool BoxCollider2D::ContainsWorldPoint(Vec2 world) const {
  const SceneObject& o = object();
  const Vec3 s = o.WorldScale();
  if (s.x == 0.0f || s.y == 0.0f) return false;  // flattened to nothing
  const Vec2 local = o.WorldToLocal({world.x, world.y, 0.0f}).xy() - offset;
  return std::fabs(local.x) <= std::fabs(size.x) * 0.5f && std::fabs(local.y) <= std::fabs(size.y) * 0.5f;
}

// ---- World -------------------------------------------------------------------------------------

PhysicsWorld& PhysicsWorld::Of(Engine& engine) {
  // One world per engine, kept for the program's life: an engine made later at the same address
  // finds it empty, since every collider leaves when its object is destroyed. Engines on other
  // threads (the solver's workers) look their worlds up at the same time, hence the lock; a world
  // itself is only used by its engine's thread.
  static std::mutex mutex;
  static std::map<const Engine*, std::unique_ptr<PhysicsWorld>> worlds;
  const std::lock_guard<std::mutex> lock(mutex);
  auto& w = worlds[&engine];
  if (!w) w = std::make_unique<PhysicsWorld>();
  return *w;
}

void PhysicsWorld::Register(Collider2D& collider) {
  if (collider.world_ == this) return;
  if (collider.world_ != nullptr) collider.world_->Unregister(collider);
  collider.world_ = this;
  collider.registration_ = nextRegistration_++;
  colliders_.push_back(&collider);
}

void PhysicsWorld::Unregister(Collider2D& collider) {
  if (collider.world_ != this) return;
  std::erase(colliders_, &collider);
  collider.world_ = nullptr;
}

namespace {
bool Above(const Collider2D* a, uint64_t ra, const Collider2D* b, uint64_t rb) {
  if (a->sortingOrder != b->sortingOrder) return a->sortingOrder > b->sortingOrder;
  return ra > rb;
}
bool Candidate(const Collider2D& c, Vec2 point, std::string_view layer) {
  return c.layer == layer && c.IsActiveAndEnabled() && c.ContainsWorldPoint(point);
}
}  // namespace

Collider2D* PhysicsWorld::OverlapPoint(Vec2 worldPoint, std::string_view layer) const {
  Collider2D* best = nullptr;
  for (Collider2D* c : colliders_) {
    if (!Candidate(*c, worldPoint, layer)) continue;
    if (best == nullptr || Above(c, c->registration_, best, best->registration_)) best = c;
  }
  return best;
}

void PhysicsWorld::OverlapPointAll(Vec2 worldPoint, std::string_view layer, std::vector<Collider2D*>& out) const {
  out.clear();
  for (Collider2D* c : colliders_) {
    if (Candidate(*c, worldPoint, layer)) out.push_back(c);
  }
  std::sort(out.begin(), out.end(),
            [](const Collider2D* a, const Collider2D* b) { return Above(a, a->registration_, b, b->registration_); });
}

std::vector<Collider2D*> PhysicsWorld::OverlapPointAll(Vec2 worldPoint, std::string_view layer) const {
  std::vector<Collider2D*> out;
  OverlapPointAll(worldPoint, layer, out);
  return out;
}

}  // namespace qm
