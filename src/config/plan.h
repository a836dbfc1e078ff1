#pragma once

// The plan file of quillmark-sim: the milestone to play, the actions taken in each night and
// the choice made when the money goal is reached. The format is described in docs/plans.md.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/configs.h"
#include "config/enums.h"
#include "config/map_id.h"
#include "config/map_scene_data.h"

namespace qm {

struct PlanAction {
  enum class Kind { BuyShop, UpgradeShop, ExchangeShop, BuyInfluencer, ExchangeInfluencer, DestroyInfluencer, Restart };
  Kind kind = Kind::BuyShop;
  std::string doName;                                // as written: "buyShop", ...
  int32_t id = 0;                                    // shop or influencer location id
  int32_t day = 0;                                   // restart: the stored days to keep (0: the milestone afresh)
  std::optional<ShopTypeEnum> shopType;              // buyShop, exchangeShop
  std::optional<InfluencerTypeEnum> influencerType;  // buyInfluencer, exchangeInfluencer
  bool await = false;                                // shop actions only
  std::string pointer;                               // JSON pointer of this action, for messages

  bool IsShopAction() const { return kind == Kind::BuyShop || kind == Kind::UpgradeShop || kind == Kind::ExchangeShop; }
  bool IsRestart() const { return kind == Kind::Restart; }
};

enum class AtMoneyGoal { Continue, Chain, Leave };

struct Plan {
  std::string file;  // the name messages use
  std::string entry;
  MapID map;
  std::vector<std::vector<PlanAction>> nights;  // nights[i]: before day index i
  AtMoneyGoal atMoneyGoal = AtMoneyGoal::Continue;
};

// Reads a plan and checks its structure; throws json::DataError.
Plan LoadPlan(const std::filesystem::path& file);
Plan LoadPlanFromText(const std::string& name, std::string_view text);

// Checks the plan's locations and types against the scene it plays and the templates: every
// shop location offers the shop template's types, every influencer location the influencer
// template's. Throws json::DataError naming the plan file and the action's pointer.
void ValidatePlan(const Plan& plan, const MapSceneData& scene, const std::vector<ShopConfig>& shopConfigs,
                  const std::vector<InfluencerConfig>& influencerConfigs);

}  // namespace qm
