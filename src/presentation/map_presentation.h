#pragma once

// The presentation data of a map scene file: its "view" (the camera) and its "decor" (what the
// map picture shows). Both objects are optional, and so is every key in them; a missing key
// takes the default below, so a scene with empty presentation objects is valid. These keys are
// described with the rest of the scene file in docs/assets.md (maps/SCENE.json).
//
// "view":
//   "size"               float > 0     half the visible height of the camera at 16:9   (5)
//   "position"           [x, y]        where the camera looks                           ([0, 0])
//   "boundsX"            [lo, hi]      lowest and highest x of the camera position      ([-1, 1])
//   "boundsY"            [lo, hi]      lowest and highest y of the camera position      ([-1, 1])
//   "boundsZoom"         [lo, hi] > 0  zoom factors relative to the initial view        ([0.75, 5])
//   "initialZoomPercent" float > 0     how far out the camera starts before zooming in  (1.25)
//
// "decor" (colours are [r, g, b, a] in 0..1):
//   "ground": { "dayTop", "dayBottom", "nightTop", "nightBottom" }
//        the ground under the map by day and by night, a vertical gradient each
//   "tint": { "day", "bright", "night" }
//        the tint of the map picture, the pads and the buildings by day, at dawn and dusk,
//        and by night (white, white, blue (0, 0, 1, 1))
//   "road": { "width" > 0, "edgeWidth" >= 0, "color", "edgeColor" }
//        the roads drawn along the walker paths
//   "patches": [ { "position": [x, y], "size": [w, h], "color" } ]
//        soft rounded areas of another ground (meadows, squares, sand), under the roads
//   "props": [ { "kind", "position": [x, y], "scale" > 0 (1), "flip": bool (false) } ]
//        small things beside the roads; kind is one of tree, pine, bush, house, bench,
//        lamp, pond, flowers
//   "particles": [ { "when": "day" | "night", "count" 1..400, "area": [[x0, y0], [x1, y1]],
//                    "color", "size" > 0 (0.06) } ]
//        drifting motes played only by day (pollen) or only by night (fireflies)
//
// "tutorial" (null, the default, for a map without one):
//   "freeShopTutorial"   bool          the map introduces free shops: its first day greets the
//                                      player with the free-shop message and the counter
//                                      bounces in                                        (false)
//
// Everything wrong ends in one json::DataError naming the file, the JSON pointer and the problem.

#include <cstdint>
#include <string>
#include <vector>

#include "config/map_scene_data.h"
#include "engine/draw/draw.h"
#include "engine/runtime/math.h"
#include "util/json.h"

namespace qm {

struct MapViewData {
  float size = 5.0f;
  Vec2 position;
  Vec2 boundsX{-1.0f, 1.0f};
  Vec2 boundsY{-1.0f, 1.0f};
  Vec2 boundsZoom{0.75f, 5.0f};
  float initialZoomPercent = 1.25f;
};

enum class DecorPropKind { Tree, Pine, Bush, House, Bench, Lamp, Pond, Flowers };

struct DecorProp {
  DecorPropKind kind = DecorPropKind::Tree;
  Vec2 position;
  float scale = 1.0f;
  bool flip = false;
};

struct DecorPatch {
  Vec2 position;
  Vec2 size{1.0f, 1.0f};
  Color color;
};

struct DecorParticles {
  bool night = true;  // played by night only, else by day only
  int32_t count = 16;
  Rect area;  // world rectangle the motes drift in
  Color color;
  float size = 0.06f;
};

struct MapDecorData {
  Color groundDayTop{0.957f, 0.925f, 0.847f, 1.0f};
  Color groundDayBottom{0.910f, 0.867f, 0.769f, 1.0f};
  Color groundNightTop{0.102f, 0.118f, 0.184f, 1.0f};
  Color groundNightBottom{0.137f, 0.141f, 0.231f, 1.0f};
  Color tintDay{1.0f, 1.0f, 1.0f, 1.0f};
  Color tintBright{1.0f, 1.0f, 1.0f, 1.0f};
  Color tintNight{0.0f, 0.0f, 1.0f, 1.0f};
  float roadWidth = 0.55f;
  float roadEdgeWidth = 0.07f;
  Color roadColor{0.804f, 0.765f, 0.698f, 1.0f};
  Color roadEdgeColor{0.639f, 0.592f, 0.525f, 1.0f};
  std::vector<DecorPatch> patches;
  std::vector<DecorProp> props;
  std::vector<DecorParticles> particles;
};

struct MapTutorialData {
  bool freeShopTutorial = false;
};

struct MapPresentation {
  MapViewData view;
  MapDecorData decor;
  MapTutorialData tutorial;
};

// `source` names the file in messages (the scene file's path). nullptr reads the defaults.
MapViewData ReadMapView(const json::Value* view, const std::string& source);
MapDecorData ReadMapDecor(const json::Value* decor, const std::string& source);
MapTutorialData ReadMapTutorial(const json::Value* tutorial, const std::string& source);
MapPresentation ReadMapPresentation(const MapSceneData& scene, const std::string& source);

}  // namespace qm
