// Templates: building object trees with Instantiate, and the library of templates by name.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "engine/engine_test_support.h"
#include "engine/runtime/template.h"

namespace qm {
namespace {

using test::Log;
using test::Near;

// Notes at Awake what it can already see of its tree.
class Looker : public Component {
 public:
  explicit Looker(Log& log) : log_(&log) {}
  void Awake() override {
    // Reports two things as they stand when Awake runs: whether a Label exists below this object,
    // and the world x cut to an int. A tree that woke before it was fully built or placed would
    // give a different line.
    log_->push_back(object().name() + " sees label: " + (object().GetInChildren<Label>() ? "yes" : "no") + ", at " +
                    std::to_string(static_cast<int>(object().WorldPosition().x)));
  }
  struct Label : Component {};

 private:
  Log* log_;
};

class Templates : public ::testing::Test {
 protected:
  Templates() : scene(engine.CreateScene("main")) {
    shop.name = "Shop";
    // Captures the fixture and reads pad only when the build runs, so pad can be filled in below
    // and altered later by a test.
    shop.build = [this](SceneObject& root) {
      root.Add<Looker>(log);
      SceneObject& sign = root.CreateChild("Sign");
      sign.transform.localPosition = {0.0f, 1.0f, 0.0f};
      sign.Add<Looker::Label>();
      Instantiate(pad, &root, root.WorldPosition());  // a template inside a template
    };
    pad.name = "Pad";
    pad.build = [this](SceneObject& root) { root.Add<Looker>(log); };
  }

  // Looker components keep the address of this log. It is declared before engine so that it is
  // destroyed after it.
  Log log;
  Engine engine;
  Scene& scene;
  Template shop;
  Template pad;
};

TEST_F(Templates, InstantiateBuildsTheTreeAtAWorldPositionBeforeAnythingAwakes) {
  SceneObject& street = scene.CreateObject("Street");
  street.transform.localPosition = {10.0f, 0.0f, 0.0f};
  street.transform.localScale = {2.0f, 2.0f, 1.0f};
  // The position is in world space although the parent is moved and scaled: x becomes local (16 -
  // 10) / 2 = 3, y becomes 4 / 2 = 2. Sign, at local y 1, inherits the scale and lands at 4 + 1 *
  // 2 = 6.
  SceneObject& s = Instantiate(shop, &street, {16.0f, 4.0f, 0.0f});
  EXPECT_EQ(s.name(), "Shop");
  EXPECT_EQ(s.parent(), &street);
  EXPECT_TRUE(Near(s.WorldPosition(), {16.0f, 4.0f, 0.0f}));
  EXPECT_TRUE(Near(s.FindChild("Sign")->WorldPosition(), {16.0f, 6.0f, 0.0f}));
  ASSERT_NE(s.FindChild("Pad"), nullptr);
  EXPECT_TRUE(s.activeSelf());
  // Shop adds its Looker before its Label and still sees the label, so Awake waits for the whole
  // build.
  EXPECT_EQ(log, (Log{"Shop sees label: yes, at 16", "Pad sees label: no, at 16"}));
}

TEST_F(Templates, AnInactiveTemplateOrParentDefersAwake) {
  pad.active = false;
  SceneObject& a = Instantiate(pad, scene, nullptr, {});
  EXPECT_FALSE(a.activeSelf());
  SceneObject& hidden = scene.CreateObject("Hidden");
  hidden.SetActive(false);
  shop.build = [this](SceneObject& root) { root.Add<Looker>(log); };
  SceneObject& b = Instantiate(shop, &hidden, {3.0f, 0.0f, 0.0f});
  EXPECT_TRUE(b.activeSelf());
  EXPECT_TRUE(log.empty());
  // Waking follows activation, not creation: b logs first here although a was built first.
  hidden.SetActive(true);
  a.SetActive(true);
  EXPECT_EQ(log, (Log{"Shop sees label: no, at 3", "Pad sees label: no, at 0"}));
  EXPECT_EQ(scene.roots().size(), 2u);
}

TEST_F(Templates, InstantiateWithoutParentOrSceneIsRefused) {
  EXPECT_THROW(Instantiate(pad, nullptr, {}), std::invalid_argument);
}

TEST_F(Templates, TheLibraryFindsReplacesAndInstantiatesByName) {
  TemplateLibrary library;
  library.Register(shop);
  library.Register(pad);
  EXPECT_EQ(library.size(), 2u);
  ASSERT_NE(library.Find("Pad"), nullptr);
  EXPECT_EQ(library.Find("Missing"), nullptr);
  Template replacement{"Pad", [](SceneObject& root) { root.CreateChild("Replaced"); }, true};
  library.Register(std::move(replacement));
  EXPECT_EQ(library.size(), 2u);
  SceneObject* p = library.Instantiate("Pad", scene, nullptr, {1.0f, 2.0f, 0.0f});
  ASSERT_NE(p, nullptr);
  EXPECT_NE(p->FindChild("Replaced"), nullptr);
  EXPECT_EQ(library.Instantiate("Missing", p, {}), nullptr);
  // The nested Pad of this Shop comes from the fixture's pad, which the build captured, not from
  // the replacement registered above.
  EXPECT_NE(library.Instantiate("Shop", p, {}), nullptr);
}

}  // namespace
}  // namespace qm
