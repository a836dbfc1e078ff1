// Map scene files: any bytes either load or give one DataError line naming the file.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "config/loaders.h"

namespace {

constexpr std::string_view kName = "MAP_000.json";

void ExpectOneLine(const qm::json::DataError& e) {
  const std::string_view message = e.what();
  if (message.substr(0, kName.size() + 2) != "MAP_000.json: " || message.find('\n') != std::string_view::npos) {
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  // Both ways the scene is read: by the game, and by the map tool before it lays out links.
  for (const qm::SceneLayout layout : {qm::SceneLayout::Stored, qm::SceneLayout::Ignored}) {
    try {
      const qm::MapSceneData scene = qm::ReadMapScene(qm::json::Document::FromText(std::string(kName), text), layout);
      // What loads is consistent: every index is in range.
      for (const qm::EmitterData& e : scene.emitters) {
        if (e.path < 0 || static_cast<size_t>(e.path) >= scene.paths.size()) std::abort();
      }
      for (const qm::PathData& p : scene.paths) {
        if (p.positions.size() < 2 || p.segmentLengths.size() != p.positions.size() - 1) std::abort();
      }
    } catch (const qm::json::DataError& e) {
      ExpectOneLine(e);
    }
  }
  return 0;
}
