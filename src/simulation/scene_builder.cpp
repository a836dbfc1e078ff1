// The map scene builder. Objects get the names scripts and tests find them by ("ShopLocations/
// ShopLocation_3", "Emitters/Emitter_A", "GameRoot"). The walker pool makes its walkers when it wakes,
// after the emitters that draw on it are built, and the root wakes last, so that the GameController
// finds everything in place.

#include "simulation/scene_builder.h"

#include "simulation/emitter.h"
#include "simulation/game_controller.h"
#include "simulation/headless.h"
#include "simulation/influencer.h"
#include "simulation/path.h"
#include "simulation/shop.h"
#include "simulation/walker.h"

namespace qm {

// Gives a value to all three hooks, because BuildMapScene and the factories it makes call them
// without checking for an empty std::function, which would throw std::bad_function_call. A hook
// with nothing to add still has to be there and return nullptr.
MapSceneHooks MapSceneHooks::Headless() {
  MapSceneHooks hooks;
  hooks.addInterfaceAndView = [](SceneObject& root) {
    root.Add<HeadlessGameUI>();
    root.Add<QuietGameView>();
  };
  // No browser on screen: the shops and influencers keep their browse state themselves.
  hooks.addShopBrowser = [](SceneObject&) -> IShopBrowser* { return nullptr; };
  hooks.addInfluencerBrowser = [](SceneObject&) -> IInfluencerBrowser* { return nullptr; };
  return hooks;
}

namespace {
Vec3 At(Vec2 p) { return {p.x, p.y, 0.0f}; }
}  // namespace

BuiltMapScene BuildMapScene(Scene& scene, const MapSceneData& data, const GameServices& services,
                            const MapSceneHooks& hooks) {
  // The result holds plain pointers to components that belong to the scene's objects, so they are
  // good only as long as those objects exist.
  BuiltMapScene built;

  SceneObject& locations = scene.CreateObject("ShopLocations");
  // Locations go into the vector in file order. Entry points and links further down refer to them
  // by that position, not by id: index 0 is the first location listed, even if its id is 3.
  for (const auto& l : data.shopLocations) {
    SceneObject& o = locations.CreateChild("ShopLocation_" + std::to_string(l.id));
    o.transform.localPosition = At(l.position);
    built.shopLocations.push_back(&o.Add<ShopPlaceHolderController>(l.id, services));
  }

  SceneObject& influencers = scene.CreateObject("InfluencerLocations");
  for (const auto& l : data.influencerLocations) {
    SceneObject& o = influencers.CreateChild("InfluencerLocation_" + std::to_string(l.id));
    o.transform.localPosition = At(l.position);
    built.influencerLocations.push_back(&o.Add<InfluencerPlaceHolderController>(l.id, l.radius));
  }

  SceneObject& entries = scene.CreateObject("EntryPoints");
  for (const auto& e : data.entryPoints) {
    SceneObject& o = entries.CreateChild("EntryPoint");
    o.transform.localPosition = At(e.position);
    auto& entry = o.Add<EntryPointController>();
    // An index outside the list makes at() throw std::out_of_range, so a broken map file stops the
    // build here.
    entry.ShopPlaceHolder = built.shopLocations.at(static_cast<size_t>(e.shopLocation));
    built.entryPoints.push_back(&entry);
  }

  SceneObject& paths = scene.CreateObject("Paths");
  for (const auto& p : data.paths) {
    SceneObject& o = paths.CreateChild("Path");
    auto& path = o.Add<PathController>();
    path.Positions = p.positions;
    path.SegmentLength = p.segmentLengths;
    path.UnitVectors = p.unitVectors;
    // Links hold pointers to entry points and influencer locations, which is why both lists are
    // built before the paths.
    for (const auto& l : p.entryPointLinks) {
      path.EntryPointLinks.push_back(
          {built.entryPoints.at(static_cast<size_t>(l.entryPoint)), l.segmentIndex, l.distance, l.projectVertically});
    }
    for (const auto& l : p.influencerLinks) {
      path.InfluencerLinks.push_back(
          {built.influencerLocations.at(static_cast<size_t>(l.influencerLocation)), l.segmentIndex, l.distance});
    }
    // Comes after both link lists are complete, since links added later would not be indexed.
    path.IndexLinks();
    built.paths.push_back(&path);
  }

  SceneObject& poolObject = scene.CreateObject("WalkerPool");
  // Kept inactive while it is put together: _poolContainer is assigned only after Add, and must be
  // set before the pool wakes.
  poolObject.SetActive(false);
  SceneObject& container = poolObject.CreateChild("Walkers");
  auto& pool = poolObject.Add<WalkerPool>(data.pooledAmount, data.willGrow);
  pool._poolContainer = &container;
  built.pool = &pool;

  SceneObject& emitters = scene.CreateObject("Emitters");
  for (const auto& e : data.emitters) {
    SceneObject& o = emitters.CreateChild("Emitter_" + std::string(EnumName(e.type)));
    PathController* path = built.paths.at(static_cast<size_t>(e.path));
    // Needs the path's positions, which the loop above has filled in.
    o.transform.localPosition = At(path->GetDepartureCoord());
    built.emitters.push_back(&o.Add<WalkerEmitterController>(services, e.type, path, &pool, e.dailyEmissions));
  }
  poolObject.SetActive(true);

  SceneObject& root = scene.CreateObject("GameRoot");
  root.SetActive(false);
  // The factories below may run after this function has returned, so they capture a pointer to the
  // services and their own copies of the hooks. The hooks argument may be a temporary, as the
  // default one is, but the services must outlive the GameController.
  const GameServices* svc = &services;
  auto shopBrowser = hooks.addShopBrowser;
  auto influencerBrowser = hooks.addInfluencerBrowser;
  built.game = &root.Add<GameController>(
      services, built.shopLocations, built.emitters, built.influencerLocations, &pool,
      [svc, shopBrowser](SceneObject& o) -> ShopController& {
        // The browser goes on first because the controller takes it in its constructor.
        IShopBrowser* browser = shopBrowser(o);
        return o.Add<ShopController>(*svc, browser);
      },
      [svc, influencerBrowser](SceneObject& o) -> InfluencerController& {
        IInfluencerBrowser* browser = influencerBrowser(o);
        return o.Add<InfluencerController>(*svc, browser);
      });
  // Added while the root is still inactive, so that interface and view are in place when it wakes.
  hooks.addInterfaceAndView(root);
  built.root = &root;
  root.SetActive(true);
  return built;
}

}  // namespace qm
