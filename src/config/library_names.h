#pragma once
// Names of the procedural drawables and music clips that the catalogue may refer to. The sprite
// and audio libraries provide exactly these, so the catalogue's loader can refuse any other name.

#include <string_view>

namespace qm {

inline constexpr std::string_view kVignetteNames[] = {
    "vignette_tuto",    "vignette_map_000", "vignette_map_001",        "vignette_map_002", "vignette_map_003",
    "vignette_map_004", "vignette_map_005", "vignette_map_006",        "vignette_map_007", "vignette_map_008",
    "vignette_map_009", "vignette_motm",    "vignette_motm_halloween",
};
inline constexpr std::string_view kMusicClipNames[] = {"music_a", "music_b", "music_c"};

inline bool IsKnownVignette(std::string_view name) {
  for (auto n : kVignetteNames) {
    if (n == name) return true;
  }
  return false;
}
inline bool IsKnownMusicClip(std::string_view name) {
  for (auto n : kMusicClipNames) {
    if (n == name) return true;
  }
  return false;
}

}  // namespace qm
