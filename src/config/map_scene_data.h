#pragma once
// The validated content of one map scene file (assets/maps/SCENE.json) that the simulation builds a
// map from: shop and influencer locations, entry points, paths with their links, and emitters.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "config/configs.h"
#include "engine/draw/draw.h"
#include "engine/runtime/math.h"
#include "util/json.h"

namespace qm {

struct ShopLocationData {
  int32_t id = 0;
  Vec2 position;
};
struct EntryPointData {
  int32_t shopLocation = 0;  // index into shopLocations
  Vec2 position;
};
struct InfluencerLocationData {
  int32_t id = 0;
  Vec2 position;
  float radius = 1.0f;
};
struct EntryPointLinkData {
  int32_t entryPoint = 0;  // index into entryPoints
  int32_t segmentIndex = 0;
  float distance = 0.0f;
  bool projectVertically = true;
};
struct InfluencerLinkData {
  int32_t influencerLocation = 0;  // index into influencerLocations
  int32_t segmentIndex = 0;
  float distance = 0.0f;
};
struct PathData {
  std::vector<Vec2> positions;
  std::vector<float> segmentLengths;
  std::vector<Vec2> unitVectors;
  std::vector<EntryPointLinkData> entryPointLinks;
  std::vector<InfluencerLinkData> influencerLinks;
};
struct EmitterData {
  EmitterTypeEnum type = EmitterTypeEnum::Unknown;
  int32_t path = 0;  // index into paths
  std::vector<DailyEmissionConfig> dailyEmissions;
};

struct MapSceneData {
  std::string scene;
  int32_t pooledAmount = 64;
  bool willGrow = true;
  std::vector<ShopLocationData> shopLocations;
  std::vector<EntryPointData> entryPoints;
  std::vector<InfluencerLocationData> influencerLocations;
  std::vector<PathData> paths;
  std::vector<EmitterData> emitters;
  // Presentation data, read by the view; never affects the simulation. Null when absent.
  std::shared_ptr<const json::Value> view, decor, tutorial, weather, specials;
};

// The world rectangle holding every path point and location of the scene, grown by `margin` on
// each side; empty (all zero) for a scene without any.
Rect MapSceneExtent(const MapSceneData& data, float margin);

}  // namespace qm
