// Scene objects: the component lifecycle, destruction, look-ups and transforms.
#include <gtest/gtest.h>

#include <string>

#include "engine/engine_test_support.h"
#include "engine/runtime/engine.h"
#include "engine/runtime/scene.h"

namespace qm {
namespace {

using test::Lines;
using test::Log;
using test::Near;
using test::Probe;

// Follows objects and components through their life with probes that write a line to a shared log
// for each callback, and compares the log with the expected order. Frame advances the engine by
// one fixed step, so a running probe adds one FixedUpdate and one Update each time. Destruction
// has two stages that several tests depend on: the callbacks run at once, while the objects are
// freed at the end of a frame. The remaining tests cover look-ups by type and name, world
// transforms and reparenting.
class SceneTest : public ::testing::Test {
 protected:
  SceneTest() : scene(engine.CreateScene("main")) {}
  Log Take() { return std::exchange(log, {}); }
  void Frame() { engine.Frame(engine.time.fixedStep); }  // one fixed step per frame
  // The lifecycle lines of one probe, without the per-frame ones.
  Log Lifecycle(const std::string& name) const {
    Log out;
    for (const auto& l : Lines(log, name + ":")) {
      if (l != "Update" && l != "FixedUpdate") out.push_back(l);
    }
    return out;
  }

  // Declared before the engine and so destroyed after it: probes still write here while the engine
  // goes down.
  Log log;
  Engine engine;
  Scene& scene;
};

TEST_F(SceneTest, AwakeWaitsForTheFirstActivation) {
  SceneObject& o = scene.CreateObject("o");
  o.SetActive(false);
  o.Add<Probe>(log, "p");
  Frame();
  EXPECT_TRUE(log.empty());
  // The flips happen between two frames: OnEnable and OnDisable run inside SetActive, while Start
  // waits for the next frame and runs once.
  o.SetActive(true);
  o.SetActive(false);
  o.SetActive(true);
  Frame();
  EXPECT_EQ(Lifecycle("p"), (Log{"Awake", "OnEnable", "OnDisable", "OnEnable", "Start"}));
}

TEST_F(SceneTest, ActivationChangesReachChildrenThroughTheirParent) {
  SceneObject& parent = scene.CreateObject("parent");
  SceneObject& child = parent.CreateChild("child");
  SceneObject& off = parent.CreateChild("off");
  off.SetActive(false);
  child.Add<Probe>(log, "child");
  off.Add<Probe>(log, "off");
  // Drops the Awake and OnEnable lines that adding the probes has caused.
  Take();
  parent.SetActive(false);
  child.SetActive(false);  // already inactive in the hierarchy: nothing to call
  // Restores the child's own flag; left off, it would keep the parent's activation from reaching
  // the child, as happens with "off".
  child.SetActive(true);
  EXPECT_FALSE(child.activeInHierarchy());
  parent.SetActive(true);
  EXPECT_EQ(Take(), (Log{"child:OnDisable", "child:OnEnable"}));  // "off" stays asleep
  EXPECT_FALSE(off.activeInHierarchy());
}

TEST_F(SceneTest, StartRunsOnceBeforeTheFirstUpdate) {
  SceneObject& o = scene.CreateObject("o");
  Probe& p = o.Add<Probe>(log, "p");
  p.onUpdate = [&](Probe& self) {
    if (self.engine().time.frameCount == 1) {
      self.object().Add<Probe>(log, "late");  // added during Update: starts next frame
      // Switching off and on inside its own Update must neither bring Start back nor give p a
      // second Update in this frame.
      self.SetEnabled(false);
      self.SetEnabled(true);
    }
  };
  Frame();
  Frame();
  EXPECT_EQ(Take(), (Log{"p:Awake", "p:OnEnable", "p:Start", "p:FixedUpdate", "p:Update", "late:Awake", "late:OnEnable",
                         "p:OnDisable", "p:OnEnable", "late:Start", "p:FixedUpdate", "late:FixedUpdate", "p:Update",
                         "late:Update"}));
}

TEST_F(SceneTest, AComponentDisabledBeforeItStartsStartsWhenEnabled) {
  Probe& p = scene.CreateObject("o").Add<Probe>(log, "p");
  p.SetEnabled(false);
  // Awake and OnEnable ran when the probe was added, but Start stays pending for as long as the
  // component is disabled, however many frames pass.
  Frame();
  Frame();
  p.SetEnabled(true);
  Frame();
  EXPECT_EQ(Lifecycle("p"), (Log{"Awake", "OnEnable", "OnDisable", "OnEnable", "Start"}));
  EXPECT_EQ(Lines(log, "p:Update").size(), 1u);
}

TEST_F(SceneTest, EnablingBeforeAwakeOnlySetsTheFlag) {
  SceneObject& o = scene.CreateObject("o");
  o.SetActive(false);
  Probe& p = o.Add<Probe>(log, "p");
  // Before Awake only the final value of the flag matters. It ends up off, so activating the
  // object brings Awake without OnEnable or Start.
  p.SetEnabled(false);
  p.SetEnabled(true);
  p.SetEnabled(false);
  o.SetActive(true);
  Frame();
  EXPECT_EQ(Take(), (Log{"p:Awake"}));
  EXPECT_FALSE(p.IsActiveAndEnabled());
  p.SetEnabled(true);
  Frame();
  EXPECT_EQ(Lifecycle("p"), (Log{"OnEnable", "Start"}));
}

// Makes a list of SetEnabled calls from inside Awake, after the probe has recorded its own Awake
// line.
class TogglesInAwake : public Probe {
 public:
  TogglesInAwake(Log& log, std::vector<bool> setEnabled) : Probe(log, "p"), setEnabled_(std::move(setEnabled)) {}
  void Awake() override {
    Probe::Awake();
    for (bool e : setEnabled_) SetEnabled(e);
  }

 private:
  std::vector<bool> setEnabled_;
};

// OnEnable and OnDisable alternate, whatever Awake does with the enabled flag, whether it
// awakes when added or on a later activation.
TEST_F(SceneTest, EnablingFromAwakeKeepsOnEnableAndOnDisablePaired) {
  struct Case {
    std::vector<bool> setEnabled;
    Log lifecycle;
  };
  // With {false} the component leaves Awake disabled and OnEnable must not run. With {false, true}
  // and {true} it must run exactly once, not once for SetEnabled and again after Awake.
  for (const Case& c :
       {Case{{false}, {"Awake"}}, Case{{false, true}, {"Awake", "OnEnable"}}, Case{{true}, {"Awake", "OnEnable"}}}) {
    for (bool inactiveFirst : {false, true}) {
      // Each round uses the probe name "p", so the lines from destroying the previous object have
      // to go first.
      log.clear();
      SceneObject& o = scene.CreateObject("o");
      if (inactiveFirst) o.SetActive(false);
      o.Add<TogglesInAwake>(log, c.setEnabled);
      // Changes nothing for an object that was active all along; otherwise it is the activation
      // that awakes the component.
      o.SetActive(true);
      EXPECT_EQ(Lifecycle("p"), c.lifecycle);
      o.Destroy();
      Frame();
    }
  }
}

TEST_F(SceneTest, RegisteringForUpdateTwiceUpdatesOncePerFrame) {
  Probe& p = scene.CreateObject("o").Add<Probe>(log, "p");
  // The probe gets its Update without this call, as the other tests show, so this is a second
  // registration.
  p.WantUpdate();
  Frame();
  EXPECT_EQ(Lines(log, "p:Update").size(), 1u);
}

TEST_F(SceneTest, DestroyingDuringAnotherComponentsUpdate) {
  SceneObject& a = scene.CreateObject("a");
  SceneObject& b = scene.CreateObject("b");
  Probe& killer = a.Add<Probe>(log, "a");
  b.Add<Probe>(log, "b");
  Frame();
  // Destroy calls b's OnDisable and OnDestroy on the spot, inside a's Update, which is why their
  // lines directly follow it.
  killer.onUpdate = [&](Probe&) { b.Destroy(); };
  Take();
  Frame();
  // b's Update after a's is skipped in the same frame.
  EXPECT_EQ(Take(), (Log{"a:FixedUpdate", "b:FixedUpdate", "a:Update", "b:OnDisable", "b:OnDestroy"}));
  EXPECT_EQ(scene.Find("b"), nullptr);
  // The callback holds a reference to b, which the frame above has freed, so it must be gone
  // before the next Update.
  killer.onUpdate = nullptr;
  Frame();
  EXPECT_EQ(Take(), (Log{"a:FixedUpdate", "a:Update"}));
}

TEST_F(SceneTest, DestroyingAParentAndItsChildInTheSameFrame) {
  for (bool childFirst : {false, true}) {
    SceneObject& parent = scene.CreateObject("parent");
    SceneObject& child = parent.CreateChild("child");
    child.Add<Probe>(log, "child");
    Take();
    if (childFirst) child.Destroy();
    parent.Destroy();
    EXPECT_TRUE(child.destroyed());
    // The child is destroyed but not yet freed, so these calls are still valid; they must add no
    // callbacks.
    child.Destroy();
    child.SetActive(false);
    EXPECT_EQ(Take(), (Log{"child:OnDisable", "child:OnDestroy"}));
    Frame();  // frees both
    EXPECT_TRUE(scene.roots().empty());
  }
}

// Destroying again from the destruction's own callbacks is harmless.
TEST_F(SceneTest, DestroyingFromOnDisableOrOnDestroy) {
  SceneObject& parent = scene.CreateObject("parent");
  SceneObject& o = parent.CreateChild("o");
  Probe& p = o.Add<Probe>(log, "p");
  Probe& q = o.Add<Probe>(log, "q");
  p.onDisable = [&](Probe& self) { self.object().Destroy(); };
  // Enters destruction again from above: the parent holds o, whose own destruction is still under
  // way, so neither p nor q may be called a second time.
  q.onDestroy = [&](Probe&) {
    parent.Destroy();
    o.Add<Probe>(log, "added");  // never awakes: the object is going
  };
  Take();
  o.Destroy();
  // Each component gets its OnDisable and OnDestroy together before the next one has its turn.
  EXPECT_EQ(Take(), (Log{"p:OnDisable", "p:OnDestroy", "q:OnDisable", "q:OnDestroy"}));
  EXPECT_TRUE(parent.destroyed());
  Frame();
  EXPECT_TRUE(scene.roots().empty());
}

TEST_F(SceneTest, UnloadingItsOwnSceneFromUpdate) {
  Scene& level = engine.CreateScene("level");
  Probe& p = level.CreateObject("o").Add<Probe>(log, "p");
  bool unloaded = false;
  p.onUpdate = [&](Probe& self) {
    self.engine().UnloadScene("level");
    self.Record("still here");  // the component lives until the end of the frame
    unloaded = true;
  };
  Frame();
  EXPECT_TRUE(unloaded);
  EXPECT_EQ(engine.FindScene("level"), nullptr);
  // "still here" comes last because unloading runs OnDisable and OnDestroy inside the call, before
  // it returns to the Update.
  EXPECT_EQ(Lifecycle("p"), (Log{"Awake", "OnEnable", "Start", "OnDisable", "OnDestroy", "still here"}));
  // Runs the engine once more without the level, which nothing may still try to update.
  Frame();
}

// Its destructor destroys another object, as owners of helper objects do.
class DestroysOnFree : public Component {
 public:
  explicit DestroysOnFree(SceneObject& other) : other_(&other) {}
  ~DestroysOnFree() override { other_->Destroy(); }

 private:
  SceneObject* other_;
};

TEST_F(SceneTest, ObjectsDestroyedWhileTheEngineFreesOthersAreForgottenToo) {
  SceneObject& other = scene.CreateObject("other");
  other.Add<Probe>(log, "other");
  SceneObject& o = scene.CreateObject("o");
  o.Add<DestroysOnFree>(other);
  o.Destroy();
  Frame();  // frees o at its end, which destroys other
  Frame();
  EXPECT_EQ(Lifecycle("other"), (Log{"Awake", "OnEnable", "Start", "OnDisable", "OnDestroy"}));
  // The one Update belongs to the first frame. Destroyed during that frame's freeing, other must
  // not be updated in the second.
  EXPECT_EQ(Lines(log, "other:Update").size(), 1u);
  EXPECT_TRUE(scene.roots().empty());
}

// Empty components for look-ups: a Derived must also be found as a Base, while Other is related to
// neither.
struct Base : Component {};
struct Derived : Base {};
struct Other : Component {};

TEST_F(SceneTest, GetFindsComponentsByTypeOnTheObjectOrBelow) {
  SceneObject& root = scene.CreateObject("root");
  SceneObject& mid = root.CreateChild("mid");
  SceneObject& leaf = mid.CreateChild("leaf");
  Derived& d = leaf.Add<Derived>();
  Other& o = mid.Add<Other>();
  EXPECT_EQ(leaf.Get<Base>(), &d);
  EXPECT_EQ(leaf.Get<Other>(), nullptr);
  EXPECT_EQ(root.Get<Base>(), nullptr);
  EXPECT_EQ(root.GetInChildren<Base>(), &d);
  EXPECT_EQ(root.GetInChildren<Other>(), &o);
  EXPECT_EQ(scene.FindComponent<Derived>(), &d);
  // No frame has run since, so the leaf is not freed yet; look-ups have to leave it out from the
  // moment it is destroyed.
  leaf.Destroy();
  EXPECT_EQ(root.GetInChildren<Base>(), nullptr);
}

TEST_F(SceneTest, FindLooksUpObjectsByName) {
  SceneObject& a = scene.CreateObject("a");
  SceneObject& b = a.CreateChild("b");
  SceneObject& c = b.CreateChild("c");
  SceneObject& top = scene.CreateObject("c");
  EXPECT_EQ(scene.Find("a"), &a);
  EXPECT_EQ(scene.Find("b"), &b);
  EXPECT_EQ(scene.Find("c"), &top);  // roots first
  EXPECT_EQ(a.FindChild("c"), &c);
  EXPECT_EQ(scene.Find("missing"), nullptr);
  // Takes c down with it, so the search below a finds neither of them, even before a frame frees
  // them.
  b.Destroy();
  EXPECT_EQ(a.FindChild("c"), nullptr);
}

struct Level {
  Vec3 position;
  float rotation;
  Vec3 scale;
};
struct TransformCase {
  const char* name;
  std::vector<Level> chain;  // from the root down to the object
  Vec3 world;                // of the object
};

class WorldPosition : public ::testing::TestWithParam<TransformCase> {};

TEST_P(WorldPosition, ComposesParentsAndRoundTrips) {
  const TransformCase& c = GetParam();
  Engine engine;
  Scene& scene = engine.CreateScene("main");
  SceneObject* o = nullptr;
  for (const Level& l : c.chain) {
    // Each level becomes the child of the one before; the first gets a null parent and so is a
    // root.
    o = &scene.CreateObject("level", o);
    o->transform = {l.position, l.rotation, l.scale};
  }
  ASSERT_NE(o, nullptr);
  EXPECT_TRUE(Near(o->WorldPosition(), c.world));
  const Vec3 target{-3.5f, 7.25f, 1.0f};
  // Has to work back through the parents to a local position, which is hardest under a turned or
  // unevenly scaled one.
  o->SetWorldPosition(target);
  EXPECT_TRUE(Near(o->WorldPosition(), target));
  const Vec3 local{0.5f, -2.0f, 0.0f};
  EXPECT_TRUE(Near(o->WorldToLocal(o->LocalToWorld(local)), local));
}

// Positions compose from the object upwards, each parent applying scale, then rotation, then
// translation. In ScaledAndRotated, (1, 0) doubles to (2, 0), turns to (0, 2) and moves to (10,
// 2). In ThreeLevels, (0, 1) becomes (0, 3) and then (1, 3), and the half turn and shift give (4,
// 2). The object's own rotation and scale do not affect its position.
INSTANTIATE_TEST_SUITE_P(
    Chains, WorldPosition,
    ::testing::Values(
        TransformCase{"Root", {{{1, 2, 3}, 45, {2, 2, 2}}}, {1, 2, 3}},
        TransformCase{"Translated", {{{10, 0, 0}, 0, {1, 1, 1}}, {{1, 2, 0}, 0, {1, 1, 1}}}, {11, 2, 0}},
        TransformCase{"ScaledAndRotated", {{{10, 0, 0}, 90, {2, 2, 1}}, {{1, 0, 0}, 0, {1, 1, 1}}}, {10, 2, 0}},
        TransformCase{"NonUniformUnderRotation",
                      {{{0, 0, 0}, 0, {2, 1, 1}}, {{1, 1, 0}, 90, {1, 1, 1}}, {{1, 0, 0}, 0, {1, 1, 1}}},
                      {2, 2, 0}},
        TransformCase{"ThreeLevels",
                      {{{5, 5, 0}, 180, {1, 1, 1}}, {{1, 0, 0}, 0, {3, 3, 1}}, {{0, 1, 0}, 30, {0.5f, 0.5f, 1}}},
                      {4, 2, 0}}),
    [](const ::testing::TestParamInfo<TransformCase>& p) { return std::string(p.param.name); });

TEST_F(SceneTest, ReparentingMovesActivationAndRefusesCycles) {
  SceneObject& off = scene.CreateObject("off");
  off.SetActive(false);
  SceneObject& o = scene.CreateObject("o");
  SceneObject& child = o.CreateChild("child");
  o.Add<Probe>(log, "o");
  Take();
  // The object's own flag stays on, but under an inactive parent it is inactive in the hierarchy.
  // That is why moving it back to the top enables it again.
  o.SetParent(&off);
  EXPECT_EQ(Take(), (Log{"o:OnDisable"}));
  o.SetParent(nullptr);
  EXPECT_EQ(Take(), (Log{"o:OnEnable"}));
  o.SetParent(&child);  // under its own child: ignored
  EXPECT_EQ(o.parent(), nullptr);
  EXPECT_EQ(child.parent(), &o);
  // The roots are "off" and o: the refused move must not have taken o out of the list.
  EXPECT_EQ(scene.roots().size(), 2u);
}

}  // namespace
}  // namespace qm
