// MapSceneExtent: the world rectangle around everything of a map scene.

#include "config/map_scene_data.h"

#include <algorithm>
#include <limits>

namespace qm {

// Widens a running minimum and maximum per axis with each shop location, influencer location and
// path point, then turns them into a corner and a size. Entry points are not counted.
Rect MapSceneExtent(const MapSceneData& data, float margin) {
  float minX = std::numeric_limits<float>::max();
  float minY = minX;
  float maxX = std::numeric_limits<float>::lowest();
  float maxY = maxX;
  auto add = [&](Vec2 p) {
    minX = std::min(minX, p.x);
    minY = std::min(minY, p.y);
    maxX = std::max(maxX, p.x);
    maxY = std::max(maxY, p.y);
  };
  for (const auto& l : data.shopLocations) add(l.position);
  for (const auto& l : data.influencerLocations) add(l.position);
  for (const auto& p : data.paths) {
    for (Vec2 point : p.positions) add(point);
  }
  // No point was added: the extremes still hold their inverted start values.
  if (minX > maxX) return {};
  return {minX - margin, minY - margin, maxX - minX + 2.0f * margin, maxY - minY + 2.0f * margin};
}

}  // namespace qm
