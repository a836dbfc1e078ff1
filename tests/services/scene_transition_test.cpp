// The scene transition and the scene helpers, on a real engine with registered scenes.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/configs.h"
#include "engine/runtime/engine.h"
#include "services/application_helper.h"
#include "services/log_capture.h"
#include "services/registries.h"
#include "services/scene_transition.h"

namespace qm {
namespace {

// Steps a real engine in frames of 0.01 s and reads the fade image, the canvas and the list of
// loaded scenes to check how one scene gives way to another. World loads A first and Global
// second, and Global's builder hands out the controller that the tests ask for transitions. A swap
// takes out the active scene and appends the new one, so Global has to stay loaded for as long as
// the controller is used. The last test calls the load helpers directly, with no transition.
constexpr float kFrame = 0.01f;

// A global scene with the transition and two content scenes, "A" (active) and "B".
struct World {
  World() {
    // The manager holds a bare pointer, so a test can still change settings after construction,
    // and the destructor has to clear it before the member goes away.
    ConfigAssetsManager::Settings = &settings;
    for (const char* name : {"Global", "A", "B"}) {
      engine.RegisterSceneBuilder(name, [this](Scene& scene) { built.push_back(scene.name()); });
    }
    engine.RegisterSceneBuilder("Global", [this](Scene& scene) {
      transition = &scene.CreateObject("Global Controllers").Add<SceneTransitionUIController>();
    });
    ApplicationHelper::LoadScene(engine, "A");
    // Loading adds to the loaded scenes by default, so A stays active and a later swap takes out A
    // and not Global.
    ApplicationHelper::LoadScene(engine, "Global");
  }
  ~World() { ConfigAssetsManager::Clear(); }

  // Frames until the transition ends; the seconds it took.
  float RunTransition() {
    float t = 0.0f;
    // The cap ends the loop after about 1000 frames if a transition never finishes, so the checks
    // fail instead of the test hanging.
    while (transition->IsTransitioning() && t < 10.0f) {
      engine.Frame(kFrame);
      t += kFrame;
    }
    return t;
  }
  std::vector<std::string> Loaded() const {
    std::vector<std::string> names;
    for (const auto& s : engine.scenes()) names.push_back(s->name());
    return names;
  }

  SettingsSO settings;
  Engine engine;
  SceneTransitionUIController* transition = nullptr;
  std::vector<std::string> built;
};

TEST(SceneTransitionTest, FadesInSwapsTheActiveSceneAndFadesOut) {
  for (bool async : {false, true}) {
    SCOPED_TRACE(async ? "async" : "plain");
    World w;
    ASSERT_EQ(w.engine.activeScene()->name(), "A");
    if (async) {
      w.transition->TransitionToSceneAsync("B", 0.2f, 0.3f, Color{1.0f, 0.0f, 0.0f, 1.0f});
    } else {
      w.transition->TransitionToScene("B", 0.2f, 0.3f, Color{1.0f, 0.0f, 0.0f, 1.0f});
    }
    ShapeRenderer* image = w.transition->TransitionImage();
    EXPECT_TRUE(w.transition->TransitionCanvas()->activeSelf());
    EXPECT_EQ(image->color.r, 1.0f);
    // Half-way through the fade-in the old scene still shows under a half-covering image.
    for (int i = 0; i < 12; ++i) w.engine.Frame(kFrame);
    // 0.12 s into a 0.2 s fade-in, a straight ramp would give an alpha of 0.6; the wide bounds
    // leave the shape of the curve open.
    EXPECT_GT(image->color.a, 0.05f);
    EXPECT_LT(image->color.a, 0.95f);
    EXPECT_EQ(w.Loaded(), (std::vector<std::string>{"A", "Global"}));

    const float took = 12 * kFrame + w.RunTransition();
    // The two fades add up to 0.5 s; the bounds of 0.48 s and 0.56 s leave room for frame rounding
    // and for the swap between them.
    EXPECT_GE(took, 0.5f - 2 * kFrame);
    EXPECT_LT(took, 0.5f + 6 * kFrame);
    EXPECT_EQ(w.Loaded(), (std::vector<std::string>{"Global", "B"}));
    EXPECT_EQ(image->color.a, 0.0f);
    EXPECT_FALSE(w.transition->TransitionCanvas()->activeSelf());
  }
}

TEST(SceneTransitionTest, ARequestDuringATransitionWaitsForItAndIsNeverLost) {
  for (bool async : {false, true}) {
    SCOPED_TRACE(async ? "during the start-up's transition" : "during a transition");
    World w;
    // Content scenes make themselves active when they come in, as the game's do.
    for (const char* name : {"A", "B", "C"}) {
      w.engine.RegisterSceneBuilder(name, [&w](Scene& scene) { w.engine.SetActiveScene(&scene); });
    }
    if (async) {
      w.transition->TransitionToSceneAsync("B", 0.2f, 0.3f);
    } else {
      w.transition->TransitionToScene("B", 0.2f, 0.3f);
    }
    // 0.35 s is past the 0.2 s fade-in and the swap, but short of the end of the fade-out at about
    // 0.5 s.
    for (int i = 0; i < 35; ++i) w.engine.Frame(kFrame);  // into the fade-out
    ASSERT_EQ(w.engine.activeScene()->name(), "B");
    w.transition->TransitionToScene("C", 0.2f, 0.3f);
    w.transition->TransitionToScene("A", 0.2f, 0.3f);  // the last request wins
    EXPECT_TRUE(w.transition->IsTransitioning());
    // IsTransitioning has to stay true between the first fade-out and the waiting request, or this
    // would stop with B still loaded.
    w.RunTransition();
    EXPECT_EQ(w.Loaded(), (std::vector<std::string>{"Global", "A"}));
    EXPECT_EQ(w.engine.activeScene()->name(), "A");
    EXPECT_FALSE(w.transition->TransitionCanvas()->activeSelf());
    EXPECT_EQ(w.transition->TransitionImage()->color.a, 0.0f);
  }
}

TEST(SceneTransitionTest, DefaultsComeFromTheSettings) {
  World w;
  w.settings.SceneTransitionDefaultFadeInDuration = 0.1f;
  w.settings.SceneTransitionDefaultFadeOutDuration = 0.1f;
  w.settings.SceneTransitionDefaultColor = Color{0.0f, 0.0f, 1.0f, 1.0f};
  w.transition->TransitionToScene("B");
  EXPECT_EQ(w.transition->TransitionImage()->color.b, 1.0f);
  const float took = w.RunTransition();
  EXPECT_LT(took, 0.2f + 6 * kFrame);
}

TEST(SceneTransitionTest, SceneHelpersLoadOnceUnlessAskedInTheBackground) {
  World w;
  test::LogCapture log;
  ApplicationHelper::LoadScene(w.engine, "A");  // already loaded: nothing
  EXPECT_EQ(w.Loaded(), (std::vector<std::string>{"A", "Global"}));
  EXPECT_EQ(ApplicationHelper::CurrentSceneName(w.engine), "A");

  // In the background a loaded scene is loaded again after one log line, unlike the plain load
  // above, which added neither a scene nor a line to this capture.
  auto operation = ApplicationHelper::LoadSceneAsync(w.engine, "A");
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_EQ(log.lines()[0].message, "Scene A is already loaded");
  operation->allowSceneActivation = false;
  w.engine.Frame(kFrame);
  w.engine.Frame(kFrame);
  // Without permission to activate, the load stays at 0.9; one frame after permission is given it
  // is done and a second A is in the list.
  EXPECT_FLOAT_EQ(operation->progress(), 0.9f);
  EXPECT_FALSE(operation->isDone());
  operation->allowSceneActivation = true;
  w.engine.Frame(kFrame);
  EXPECT_TRUE(operation->isDone());
  EXPECT_EQ(w.Loaded(), (std::vector<std::string>{"A", "Global", "A"}));

  // Not additive: the new scene replaces every loaded one.
  ApplicationHelper::LoadScene(w.engine, "B", false);
  EXPECT_EQ(w.Loaded(), (std::vector<std::string>{"B"}));
}

}  // namespace
}  // namespace qm
