// Point queries on circle and box colliders of real scene objects.
#include "engine/runtime/physics.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/runtime/engine.h"

namespace qm {
namespace {

// Puts box and circle colliders on scene objects and asks the engine's PhysicsWorld which of them
// lie under a point. Collider builds the object and returns the collider, whose shape, transform
// and order the tests then change, so a query has to use the values that hold when it is made. Hit
// reduces the topmost match to its object's name, with an empty string for no match. Frames are
// run only where destroyed objects have to leave the world.
class PhysicsTest : public ::testing::Test {
 protected:
  template <class C>
  C& Collider(std::string name, Vec3 position, std::string layer = "Default", SceneObject* parent = nullptr) {
    SceneObject& o = scene.CreateObject(std::move(name), parent);
    o.transform.localPosition = position;
    auto& c = o.Add<C>();
    c.layer = std::move(layer);
    return c;
  }
  std::string Hit(Vec2 point, std::string_view layer = "Default") {
    const Collider2D* c = PhysicsWorld::Of(engine).OverlapPoint(point, layer);
    return c != nullptr ? c->object().name() : "";
  }

  Engine engine;
  Scene& scene = engine.CreateScene("Map");
};

TEST_F(PhysicsTest, FindsTheShapeUnderAPointOnItsLayerWithTheObjectsTransform) {
  // A 4x2 box turned by 90 degrees and scaled by 2 along its own x: 8 tall, 2 wide in the world.
  auto& box = Collider<BoxCollider2D>("ShopInteractableArea", {10, 0, 0});
  // The half sizes are 2 and 1. Scaling makes the first 4 and the turn lays it along the world's
  // y, so the box covers x from 9 to 11 and y from -4 to 4: (10, 3.9) hits, (10, -4.1) and (11.1,
  // 0) miss.
  box.size = {4, 2};
  box.object().transform.localRotation = 90;
  box.object().transform.localScale = {2, 1, 1};
  // A circle of radius 1 offset by (1, 0) under a parent scaled by 3: radius 3 around (13, 20).
  SceneObject& parent = scene.CreateObject("Influencer");
  parent.transform.localPosition = {10, 20, 0};
  parent.transform.localScale = {3, 3, 1};
  auto& circle = Collider<CircleCollider2D>("InfluencerInteractableArea", {0, 0, 0}, "Default", &parent);
  // The point (15.2, 22.2) is within 3 of the centre on each axis but about 3.11 away in a
  // straight line, so a test against the bounding square would wrongly hit.
  circle.radius = 1;
  circle.offset = {1, 0};
  // Same place, other layer.
  Collider<BoxCollider2D>("BrowserItemInteractableArea", {10, 0, 0}, "InGameUI").size = {1, 1};

  struct Case {
    Vec2 point;
    const char* layer;
    const char* hit;
  };
  // (10, 0) lies in both boxes, so the layer alone decides between them. The last row shows that
  // layer names are compared whole: one that merely contains "Default" finds nothing.
  const Case cases[] = {
      {{10, 0}, "Default", "ShopInteractableArea"},
      {{10, 3.9f}, "Default", "ShopInteractableArea"},
      {{10, -4.1f}, "Default", ""},
      {{11.1f, 0}, "Default", ""},
      {{13, 22.9f}, "Default", "InfluencerInteractableArea"},
      {{10.1f, 20}, "Default", "InfluencerInteractableArea"},
      {{9.9f, 20}, "Default", ""},
      {{15.2f, 22.2f}, "Default", ""},
      {{10.4f, 0.4f}, "InGameUI", "BrowserItemInteractableArea"},
      {{10, 0.6f}, "InGameUI", ""},
      {{10, 0}, "MapAnimated_Default", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Hit(c.point, c.layer), c.hit) << c.point.x << ", " << c.point.y << " on " << c.layer;
  }
}

TEST_F(PhysicsTest, TheTopmostIsTheHighestOrderThenTheLastRegistered) {
  auto& first = Collider<CircleCollider2D>("first", {0, 0, 0});
  auto& second = Collider<CircleCollider2D>("second", {0.2f, 0, 0});
  auto& third = Collider<BoxCollider2D>("third", {0, 0, 0});
  EXPECT_EQ(Hit({0.1f, 0}), "third");
  // A higher order beats later registration, so the collider registered first now wins.
  first.sortingOrder = 1;
  EXPECT_EQ(Hit({0.1f, 0}), "first");
  std::vector<std::string> names;
  for (const Collider2D* c : PhysicsWorld::Of(engine).OverlapPointAll({0.1f, 0}, "Default")) {
    names.push_back(c->object().name());
  }
  // Topmost first: the raised order leads, and the two with equal order follow from the last
  // registered to the first.
  EXPECT_EQ(names, (std::vector<std::string>{"first", "third", "second"}));
  (void)second;
  (void)third;
}

TEST_F(PhysicsTest, SkipsInactiveObjectsDisabledCollidersAndDestroyedOnes) {
  auto& a = Collider<CircleCollider2D>("a", {0, 0, 0});
  auto& b = Collider<CircleCollider2D>("b", {0, 0, 0});
  SceneObject& hidden = scene.CreateObject("hidden");
  hidden.SetActive(false);
  Collider<CircleCollider2D>("c", {0, 0, 0}, "Default", &hidden);  // never awake: not registered yet
  EXPECT_EQ(Hit({0, 0}), "b");
  b.SetEnabled(false);
  EXPECT_EQ(Hit({0, 0}), "a");
  a.object().SetActive(false);
  EXPECT_EQ(Hit({0, 0}), "");
  // Activating the parent awakes c, which registers it only now.
  hidden.SetActive(true);
  EXPECT_EQ(Hit({0, 0}), "c");
  hidden.Destroy();
  engine.Frame(0.02f);
  EXPECT_EQ(Hit({0, 0}), "");
  // The inactive a and the disabled b stay registered although queries skip them; only the
  // destroyed c is gone.
  EXPECT_EQ(PhysicsWorld::Of(engine).colliders().size(), 2u);
  a.object().Destroy();
  b.object().Destroy();
  engine.Frame(0.02f);
  EXPECT_TRUE(PhysicsWorld::Of(engine).colliders().empty());
}

}  // namespace
}  // namespace qm
