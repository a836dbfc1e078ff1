#pragma once

// quillmark-maptool: lays out the links of a map scene and checks scenes against the catalogue.
//
//   quillmark-maptool link SCENE.json [-o OUT.json]
//   quillmark-maptool check SCENE.json [--assets DIR]

#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

#include "config/map_scene_data.h"
#include "util/json.h"
#include "util/json_read.h"

namespace qm::maptool {

// How far an entry point may be from a path to be linked to it, in world units, unless the
// scene says otherwise with "editor": {"entryPointReach": R}.
inline constexpr float kDefaultEntryPointReach = 1.5f;

// Throws json::DataError when the scene's editor notes give a reach that is not a positive number.
float EntryPointReachOf(const json::Document& scene);

// What the points and locations of one path give.
struct PathLayout {
  std::vector<float> segmentLengths;
  std::vector<Vec2> unitVectors;
  std::vector<EntryPointLinkData> entryPointLinks;  // by segment, then distance
  std::vector<InfluencerLinkData> influencerLinks;  // by segment, then distance
};

// Entry points: on each path, the segment onto which the entry point projects nearest
// (vertically when the segment spans the point's x, else horizontally when it spans its y), if
// that is within reach. Influencer locations: one link per point where a segment crosses the
// circle.
std::vector<PathLayout> ComputeLayout(const MapSceneData& scene, float entryPointReach);

// Differences between the scene's stored layout and the computed one, as full message lines.
std::vector<std::string> CompareLayout(const MapSceneData& scene, const std::vector<PathLayout>& layout,
                                       const std::string& sceneFileName);

// The scene document with every path's layout replaced, as indented JSON text; everything else
// is kept as written.
std::string WriteScene(const json::Value& root, const std::vector<PathLayout>& layout);

// Writes through a temporary file in the same directory, then renames it over `file`.
void WriteFileAtomically(const std::filesystem::path& file, const std::string& text);

// The whole tool; returns the exit status (0 done, 2 bad input or usage, 1 internal error).
int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
        const std::filesystem::path& defaultAssetsDir);

}  // namespace qm::maptool
