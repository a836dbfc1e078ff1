#pragma once
// A real map scene for the view tests: the real assets, the real scene builder and simulation
// objects with the headless interface, the game view (AddGameView) and the map view
// (AddMapView), drawn through the real RenderSystem with the game's drawings.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "config/loaders.h"
#include "engine/draw/render.h"
#include "engine/runtime/engine.h"
#include "persistence/in_memory_user_data.h"
#include "presentation/map_view.h"
#include "presentation/sprites.h"
#include "simulation/game_controller.h"
#include "simulation/headless.h"
#include "simulation/scene_builder.h"

namespace qm::test {

inline constexpr float kViewFrame = 0.02f;

class MapViewRig {
 public:
  explicit MapViewRig(const std::string& sceneName = "MAP_000", Viewport viewport = {1600, 900})
      : config(LoadGameConfig(QM_DEFAULT_ASSETS_DIR)), data(LoadCheckedMapScene(config, sceneName)),
        presentation(ReadMapPresentation(data, sceneName + ".json")), renderSystem(drawables) {
    RegisterSpriteDrawings(drawables);
    renderSystem.settings.viewport = viewport;
    for (const auto& entry : config.catalogue._mapEntryConfigs) {
      for (const auto& m : entry->MilestonedMaps) {
        if (m->SceneName == sceneName && !userData.GameSession_SelectedMapID()) userData.SelectMap(entry->ID, m->MapID);
      }
    }
    services.settings = &config.settings;
    services.catalogue = &config.catalogue;
    services.shopConfigs = &config.shopConfigs;
    services.influencerConfigs = &config.influencerConfigs;
    services.userData = &userData;

    MapSceneHooks hooks = MapSceneHooks::Headless();
    hooks.addInterfaceAndView = [this](SceneObject& root) {
      ui = &root.Add<HeadlessGameUI>();
      GameViewSetup setup;
      setup.render = &renderSystem.settings;
      setup.settings = &config.settings;
      setup.presentation = presentation;
      gameView = &AddGameView(root, setup);
    };
    Scene& scene = engine.CreateScene(sceneName);
    engine.SetActiveScene(&scene);
    built = BuildMapScene(scene, data, services, hooks);
    view = AddMapView(built, presentation);
  }

  GameController& game() const { return *built.game; }
  void Frame(float dt = kViewFrame) { engine.Frame(dt); }
  // Frames until `done` holds; fails the test when it never does.
  void RunUntil(const std::function<bool()>& done, int maxFrames = 20000) {
    for (int i = 0; i < maxFrames && !done(); ++i) Frame();
    ASSERT_TRUE(done()) << "still waiting after " << maxFrames << " frames";
  }
  void RunSeconds(float seconds) {
    for (float t = 0.0f; t < seconds; t += kViewFrame) Frame();
  }
  void Draw(DrawList& list) { renderSystem.Build(engine, list); }

  GameConfig config;
  MapSceneData data;
  MapPresentation presentation;
  InMemoryUserData userData;
  GameServices services;
  DrawableRegistry drawables;
  RenderSystem renderSystem;
  // Declared after everything the scene objects point to, so it goes first.
  Engine engine;
  BuiltMapScene built;
  MapView view;
  HeadlessGameUI* ui = nullptr;
  GameViewController* gameView = nullptr;
};

}  // namespace qm::test
