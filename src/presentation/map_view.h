#pragma once

// The map as the player sees it: renderer components that draw the simulation's objects each
// frame from the state those objects keep (walkers, shops and their windows, influencers,
// emitters, stat labels), the roads along the paths, and the scene's decor.
//
// AddGameView puts the view and its day and night on the map's root (call it from the
// MapSceneHooks' addInterfaceAndView); AddMapView then attaches the renderers to the built
// scene and hands the pads, buildings and map picture to the background for tinting.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/draw/render.h"
#include "presentation/game_view.h"
#include "presentation/map_presentation.h"
#include "presentation/trails.h"
#include "simulation/scene_builder.h"

namespace qm {

class WalkerPool;
class ShopPlaceHolderController;
class InfluencerPlaceHolderController;
class WalkerEmitterController;
class PathController;
class WalkerController;

// Sorting orders of the map's layers, back to front.
namespace map_layers {
inline constexpr int32_t kGround = -1000;
inline constexpr int32_t kPicture = -900;
inline constexpr int32_t kNightLights = -850;
inline constexpr int32_t kInfluencerRadius = -600;
inline constexpr int32_t kPads = -400;
inline constexpr int32_t kShopLights = -380;
inline constexpr int32_t kEmitters = -300;
inline constexpr int32_t kWalkers = 0;
inline constexpr int32_t kParticles = 150;
inline constexpr int32_t kMarkers = 300;
inline constexpr int32_t kDetails = 450;
inline constexpr int32_t kStats = 500;
}  // namespace map_layers

// The map picture: ground patches, the roads along the paths (rounded, with edges), the
// footpaths from the shop locations to them, and the props.
class MapPictureRenderer : public Renderer {
 public:
  MapPictureRenderer(const MapDecorData& decor, std::vector<const PathController*> paths,
                     std::vector<std::vector<Vec2>> footpaths)
      : decor_(decor), paths_(std::move(paths)), footpaths_(std::move(footpaths)) {}
  void Draw(DrawList& list, const RenderContext& context) override;

 private:
  MapDecorData decor_;
  std::vector<const PathController*> paths_;
  std::vector<std::vector<Vec2>> footpaths_;
};

// Lamps and house windows that glow as night falls (they follow the ground's "_Percent").
class NightLightsRenderer : public Renderer {
 public:
  NightLightsRenderer(std::vector<DecorProp> props, const SkyGradientRenderer* ground)
      : props_(std::move(props)), ground_(ground) {}
  void Draw(DrawList& list, const RenderContext& context) override;

 private:
  std::vector<DecorProp> props_;
  const SkyGradientRenderer* ground_;
};

// Drifting motes (pollen by day, fireflies by night), switched by the background.
class DecorParticlesRenderer : public Renderer, public IParticleEffect {
 public:
  explicit DecorParticlesRenderer(DecorParticles particles);
  void Awake() override { WantUpdate(); }
  void Update() override;
  void Draw(DrawList& list, const RenderContext& context) override;

  void Play() override { playing_ = true; }
  void Stop() override { playing_ = false; }
  bool IsPlaying() const override { return playing_; }
  Color StartColor() const override { return startColor_; }
  void SetStartColor(Color c) override { startColor_ = c; }
  float Visibility() const { return visibility_; }

 private:
  DecorParticles particles_;
  Color startColor_{1.0f, 1.0f, 1.0f, 1.0f};
  bool playing_ = false;
  float visibility_ = 0.0f;  // fades in and out over a second
  float time_ = 0.0f;
};

// A shop location's ground, the plus marker of a closed shop, the open shop's building and its
// level badge (tinted with the map; the building and badge are lit, keeping most of their own
// colour by night).
class ShopLocationRenderer : public Renderer {
 public:
  explicit ShopLocationRenderer(const ShopPlaceHolderController& location) : location_(&location) {}
  void Draw(DrawList& list, const RenderContext& context) override;

 private:
  const ShopPlaceHolderController* location_;
};

// What lights up on a shop: its windows by state, the awaiting-action clock, the selection
// highlight and the smoke puff of a construction or upgrade (not tinted).
class ShopLightsRenderer : public Renderer {
 public:
  explicit ShopLightsRenderer(const ShopPlaceHolderController& location) : location_(&location) {}
  void Awake() override { WantUpdate(); }
  void Update() override;
  void OnDestroy() override;
  void Draw(DrawList& list, const RenderContext& context) override;
  // Progress of the current smoke puff, 0 to 1; 1 when none is playing.
  float SmokeProgress() const { return smoke_; }

 private:
  const ShopPlaceHolderController* location_;
  int32_t seenSmokeCount_ = 0;
  float smoke_ = 1.0f;
};

// The day's figures above a shop location and the arrow pointing at it. The occupancy and the
// refused walkers are each an icon beside a number, laid out side by side over the location.
class LocationStatsRenderer : public Renderer {
 public:
  explicit LocationStatsRenderer(const ShopPlaceHolderController& location) : location_(&location) {}
  void Draw(DrawList& list, const RenderContext& context) override;

 private:
  const ShopPlaceHolderController* location_;
};

// An influencer location's round ground, its plus marker and the open influencer's icon
// (tinted with the map; the icon is lit like a shop's building).
class InfluencerLocationRenderer : public Renderer {
 public:
  explicit InfluencerLocationRenderer(const InfluencerPlaceHolderController& location) : location_(&location) {}
  void Draw(DrawList& list, const RenderContext& context) override;

 private:
  const InfluencerPlaceHolderController* location_;
};

// The influencer's area while it is browsed or managed, and its selection highlight.
class InfluencerOverlayRenderer : public Renderer {
 public:
  explicit InfluencerOverlayRenderer(const InfluencerPlaceHolderController& location) : location_(&location) {}
  void Draw(DrawList& list, const RenderContext& context) override;

 private:
  const InfluencerPlaceHolderController* location_;
};

// A walker emitter: the ring filling as walkers leave, its letter and its selection highlight.
class EmitterRenderer : public Renderer {
 public:
  explicit EmitterRenderer(const WalkerEmitterController& emitter) : emitter_(&emitter) {}
  void Draw(DrawList& list, const RenderContext& context) override;

 private:
  const WalkerEmitterController* emitter_;
};

// An emitter's details between days: the coming day's walkers and the gauge of their frequency.
class EmitterDetailsRenderer : public Renderer {
 public:
  explicit EmitterDetailsRenderer(const WalkerEmitterController& emitter) : emitter_(&emitter) {}
  void Draw(DrawList& list, const RenderContext& context) override;

 private:
  const WalkerEmitterController* emitter_;
};

// Every walker in use, on the pool's container: outlined figures coloured by their money,
// drawn in their own order (lower and richer in front), facing their way, hollow when broke,
// with their emotion bubbles over them all.
class WalkersRenderer : public Renderer {
 public:
  explicit WalkersRenderer(const WalkerPool& pool) : pool_(&pool) {}
  void Draw(DrawList& list, const RenderContext& context) override;
  // The outline of a walker with this much of its money left (0 to 1).
  static Color OutlineColor(float moneyFraction);

 private:
  const WalkerPool* pool_;
  std::vector<const WalkerController*> order_;  // reused every frame
};

// What AddGameView needs.
struct GameViewSetup {
  RenderSettings* render = nullptr;
  const SettingsSO* settings = nullptr;
  SoundManager* sound = nullptr;  // may be null
  MapPresentation presentation;
};

// Adds GameViewBackgroundController, the ground gradient (child "Background Gradient") and
// GameViewController to the map's root. Call it before the root becomes active (from the
// hooks' addInterfaceAndView).
GameViewController& AddGameView(SceneObject& root, const GameViewSetup& setup);

// What AddMapView attached.
struct MapView {
  MapPictureRenderer* picture = nullptr;
  NightLightsRenderer* nightLights = nullptr;
  std::vector<DecorParticlesRenderer*> particles;
  WalkersRenderer* walkers = nullptr;
  std::vector<ShopLocationRenderer*> shopLocations;
  std::vector<ShopLightsRenderer*> shopLights;
  std::vector<LocationStatsRenderer*> locationStats;
  std::vector<InfluencerLocationRenderer*> influencerLocations;
  std::vector<InfluencerOverlayRenderer*> influencerOverlays;
  std::vector<EmitterRenderer*> emitters;
  std::vector<EmitterDetailsRenderer*> emitterDetails;
  PathTrailMarkerPool* trailPool = nullptr;
  std::vector<PathTrailController*> trails;  // one per emitter, in emitter order
};

// Attaches the renderers to the built scene's objects, the trail of each emitter and the dot
// pool, and gives the background (on the root, when AddGameView put one there) the map
// picture, the pads and the buildings to tint and the particles to switch.
MapView AddMapView(BuiltMapScene& built, const MapPresentation& presentation, int32_t trailPoolSize = 48);

}  // namespace qm
