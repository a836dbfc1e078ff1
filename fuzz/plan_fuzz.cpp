// Plan files of quillmark-sim: any bytes either load and check against a small scene, or give
// one DataError line naming the file.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "config/loaders.h"
#include "config/plan.h"

namespace {

// The message check below needs "plan.json" (9 characters) plus ": ", 11 in all. It spells the
// prefix out again, so change both together.
constexpr std::string_view kName = "plan.json";

struct Fixture {
  qm::MapSceneData scene;
  std::vector<qm::ShopConfig> shops;
  std::vector<qm::InfluencerConfig> influencers;
};

// Built on the first call and then shared, so each later input costs only its own load and check.
// It is handed out const because one input must not change what the next is checked against.
const Fixture& TheFixture() {
  static const Fixture fixture = [] {
    Fixture f;
    f.scene.scene = "MAP_000";
    f.scene.shopLocations = {{1, {-2.0f, 1.5f}}, {2, {1.5f, 3.0f}}};
    f.scene.influencerLocations = {{7, {-4.0f, 0.6f}, 1.0f}};
    f.shops.resize(2);
    f.shops[0].ShopType = qm::ShopTypeEnum::Square;
    f.shops[1].ShopType = qm::ShopTypeEnum::Dot;
    f.influencers.resize(2);
    f.influencers[0].InfluencerType = qm::InfluencerTypeEnum::Credit;
    f.influencers[1].InfluencerType = qm::InfluencerTypeEnum::Sales;
    return f;
  }();
  return fixture;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const Fixture& f = TheFixture();
  try {
    const qm::Plan plan = qm::LoadPlanFromText(std::string(kName), text);
    qm::ValidatePlan(plan, f.scene, f.shops, f.influencers);
  } catch (const qm::json::DataError& e) {
    const std::string_view message = e.what();
    // On a message shorter than the prefix, substr returns what there is, so the comparison fails
    // and aborts instead of throwing. Exceptions of other types are not caught here and leave the
    // target.
    if (message.substr(0, kName.size() + 2) != "plan.json: " || message.find('\n') != std::string_view::npos) {
      std::abort();
    }
  }
  return 0;
}
