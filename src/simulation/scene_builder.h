#pragma once

// Building a map scene from its file: the shop and influencer locations, entry points, paths with their
// links, emitters, the walker pool and the root object with the GameController. The game, quillmark-sim
// and the tests all build maps here; MapSceneHooks say which interface, view and browsers go on them
// (the real ones in the game, the headless ones elsewhere).

#include <functional>
#include <vector>

#include "config/map_scene_data.h"
#include "engine/runtime/scene.h"
#include "simulation/interfaces.h"

namespace qm {

class GameController;
class WalkerPool;
class PathController;
class EntryPointController;
class WalkerEmitterController;
class ShopPlaceHolderController;
class InfluencerPlaceHolderController;

// How a map scene gets its interface, view and browsers: the game adds its real ones,
// the tools and tests the headless ones.
struct MapSceneHooks {
  // Adds the components implementing IGameUI and IGameView to the root (which already
  // carries the GameController).
  std::function<void(SceneObject& root)> addInterfaceAndView;
  // The browsers on screen; nullptr for none.
  std::function<IShopBrowser*(SceneObject& shopObject)> addShopBrowser;
  std::function<IInfluencerBrowser*(SceneObject& influencerObject)> addInfluencerBrowser;

  static MapSceneHooks Headless();
};

struct BuiltMapScene {
  SceneObject* root = nullptr;
  GameController* game = nullptr;
  WalkerPool* pool = nullptr;
  std::vector<PathController*> paths;
  std::vector<EntryPointController*> entryPoints;
  std::vector<ShopPlaceHolderController*> shopLocations;
  std::vector<InfluencerPlaceHolderController*> influencerLocations;
  std::vector<WalkerEmitterController*> emitters;
};

// Turns a map scene file into scene objects: locations, entry points, paths with their
// links, emitters, the walker pool and the root with the day loop. The root is activated
// last, so the day loop finds everything built.
BuiltMapScene BuildMapScene(Scene& scene, const MapSceneData& data, const GameServices& services,
                            const MapSceneHooks& hooks = MapSceneHooks::Headless());

}  // namespace qm
