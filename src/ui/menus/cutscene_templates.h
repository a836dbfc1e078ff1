#pragma once
// The four cutscene templates the won and lost panels show (named in assets/cutscenes.json):
// fireworks over the town at night and a parade with bunting when a map is won; rain over a
// closed shop and shutters coming down at dusk when it is lost. Each builds a full-screen tree
// of interface objects whose root stretches over its parent, and plays the animation authored
// in assets/sequences/cutscenes/NAME.json (docs/sequences.md).

#include <array>
#include <filesystem>
#include <string_view>

#include "engine/runtime/template.h"

namespace qm {

struct CutsceneTemplateNames {
  static constexpr std::string_view kWinFireworks = "Cutscene_Win_Fireworks";
  static constexpr std::string_view kWinParade = "Cutscene_Win_Parade";
  static constexpr std::string_view kLostRain = "Cutscene_Lost_Rain";
  static constexpr std::string_view kLostShutters = "Cutscene_Lost_Shutters";
  static constexpr std::array<std::string_view, 4> kAll = {kWinFireworks, kWinParade, kLostRain, kLostShutters};
};

// Where a cutscene's sequence file lies under the assets directory.
std::filesystem::path CutsceneSequenceFile(const std::filesystem::path& assetsDir, std::string_view templateName);

// Reads the four sequence files and registers the templates. Throws json::DataError naming the
// file and the problem when a file is missing or malformed, and when a sequence animates an
// object its template does not build.
void RegisterCutsceneTemplates(TemplateLibrary& templates, const std::filesystem::path& assetsDir);

}  // namespace qm
