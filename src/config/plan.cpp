// The reader of quillmark-sim's plans: the map to play and the list of timed player actions,
// refused with the file, the pointer and the problem when malformed.

#include "config/plan.h"

#include <algorithm>
#include <utility>

#include "config/loaders.h"
#include "util/json_read.h"

namespace qm {

using json::DataError;
using json::Document;
using json::ObjectReader;
using json::Value;

namespace {

using Kind = PlanAction::Kind;

// Turns a JSON plan into a Plan and, as a separate step, checks that Plan against a scene and the
// shop and influencer configs. The two loaders differ only in where the Document comes from;
// ReadPlan then reads the top-level keys and hands each entry of a night to ReadAction. Reading
// looks at the plan alone, so an id that no location has passes until ValidatePlan is called.
// ReadAction keeps each action's JSON pointer, because ValidatePlan has no Document to report
// through and words its errors from the Plan.
constexpr std::pair<std::string_view, Kind> kActions[] = {
    {"buyShop", Kind::BuyShop},
    {"upgradeShop", Kind::UpgradeShop},
    {"exchangeShop", Kind::ExchangeShop},
    {"buyInfluencer", Kind::BuyInfluencer},
    {"exchangeInfluencer", Kind::ExchangeInfluencer},
    {"destroyInfluencer", Kind::DestroyInfluencer},
    {"restart", Kind::Restart},
};

constexpr std::pair<std::string_view, AtMoneyGoal> kAtMoneyGoal[] = {
    {"continue", AtMoneyGoal::Continue}, {"chain", AtMoneyGoal::Chain}, {"leave", AtMoneyGoal::Leave}};

// Written as exclusions: a kind added to the enum needs a type unless it is ruled out here.
bool TakesType(Kind kind) {
  return kind != Kind::UpgradeShop && kind != Kind::DestroyInfluencer && kind != Kind::Restart;
}

PlanAction ReadAction(const Document& doc, const Value& v) {
  ObjectReader o(doc, v);
  PlanAction action;
  action.pointer = v.pointer();
  // Read before the other keys, since the kind decides which of them are required, allowed or
  // refused.
  const Value& doV = o.Required("do");
  action.kind = json::ReadEnum(doc, doV, "action", kActions);
  action.doName = doV.text();
  const bool shop = action.IsShopAction();
  if (action.IsRestart()) {
    // Whether the day is stored is known only when the run gets there: out of range, it is refused.
    action.day = json::ReadInt32(doc, o.Required("day"));
  } else {
    // The key is named after the kind of location: upgradeShop needs "shop", destroyInfluencer
    // needs "influencer".
    action.id = json::ReadInt32(doc, o.Required(shop ? "shop" : "influencer"));
  }

  // Fetched as optional for each kind, so that a missing type and an unwanted one both end in a
  // message naming the action.
  const Value* typeV = o.Optional("type");
  if (TakesType(action.kind)) {
    if (typeV == nullptr) doc.Fail(v, "missing key \"type\" (" + action.doName + " needs the type to open)");
    if (shop) {
      action.shopType = json::ReadEnum(doc, *typeV, "shop type", load::NamesWithout(ShopTypeEnum::None));
    } else {
      action.influencerType =
          json::ReadEnum(doc, *typeV, "influencer type", load::NamesWithout(InfluencerTypeEnum::None));
    }
  } else if (typeV != nullptr) {
    doc.Fail(*typeV, "\"type\" is not allowed on " + action.doName);
  }

  if (const Value* awaitV = o.Optional("await")) {
    // The key's presence counts, not its value: even a false is refused on influencer actions and
    // on restart.
    if (!shop) doc.Fail(*awaitV, "\"await\" is allowed on shop actions only, not on " + action.doName);
    action.await = json::ReadBool(doc, *awaitV);
  }
  o.Finish();
  return action;
}

Plan ReadPlan(const Document& doc) {
  ObjectReader r(doc, doc.root());
  Plan plan;
  plan.file = doc.name();
  plan.entry = load::ReadNonEmptyString(doc, r.Required("entry"));
  std::string map = load::ReadNonEmptyString(doc, r.Required("map"));
  const MilestoneEnum milestone =
      json::ReadEnum(doc, r.Required("milestone"), "milestone", load::NamesWithout(MilestoneEnum::None));
  plan.map = MapID(std::move(map), milestone);
  // A night without actions still adds an empty list; skipping it would move the later nights to
  // the wrong day index.
  for (const Value& night : json::ReadArray(doc, r.Required("nights"))) {
    std::vector<PlanAction> actions;
    for (const Value& action : json::ReadArray(doc, night)) actions.push_back(ReadAction(doc, action));
    plan.nights.push_back(std::move(actions));
  }
  plan.atMoneyGoal = json::ReadEnum(doc, r.Required("atMoneyGoal"), "money goal choice", kAtMoneyGoal);
  r.Finish();
  return plan;
}

std::string OfferedList(const std::vector<std::string_view>& names) {
  std::string out;
  for (std::string_view n : names) {
    if (!out.empty()) out += ", ";
    out += n;
  }
  return out.empty() ? "none" : out;
}

// Puts file, pointer and key in front of the problem, as in "plan.json: /nights/0/2/shop: ...".
[[noreturn]] void Fail(const Plan& plan, const PlanAction& action, std::string_view key, const std::string& problem) {
  throw DataError(plan.file + ": " + action.pointer + "/" + std::string(key) + ": " + problem);
}

}  // namespace

Plan LoadPlan(const std::filesystem::path& file) { return ReadPlan(Document::Load(file)); }

Plan LoadPlanFromText(const std::string& name, std::string_view text) {
  return ReadPlan(Document::FromText(name, text));
}

// Goes through the nights and their actions in order and throws at the first mismatch, so one call
// reports one problem.
void ValidatePlan(const Plan& plan, const MapSceneData& scene, const std::vector<ShopConfig>& shopConfigs,
                  const std::vector<InfluencerConfig>& influencerConfigs) {
  for (const auto& night : plan.nights) {
    for (const PlanAction& action : night) {
      // A restart has no location: its id is still the default 0 and must not be looked up.
      if (action.IsRestart()) continue;
      if (action.IsShopAction()) {
        const bool known = std::any_of(scene.shopLocations.begin(), scene.shopLocations.end(),
                                       [&](const ShopLocationData& s) { return s.id == action.id; });
        if (!known) {
          Fail(plan, action, "shop",
               "no shop location has the id " + std::to_string(action.id) + " in scene " + json::Quote(scene.scene));
        }
        // ReadAction sets the type for buyShop and exchangeShop; upgradeShop has none and needs
        // only a known location.
        if (action.shopType) {
          std::vector<std::string_view> offered;
          bool found = false;
          // Runs through all configs even after a match, because the same pass collects the names
          // that the error lists.
          for (const ShopConfig& c : shopConfigs) {
            offered.push_back(EnumName(c.ShopType));
            found = found || c.ShopType == *action.shopType;
          }
          if (!found) {
            Fail(plan, action, "type",
                 "shop location " + std::to_string(action.id) + " does not offer " +
                     std::string(EnumName(*action.shopType)) + " (offered: " + OfferedList(offered) + ")");
          }
        }
      } else {
        const bool known = std::any_of(scene.influencerLocations.begin(), scene.influencerLocations.end(),
                                       [&](const InfluencerLocationData& s) { return s.id == action.id; });
        if (!known) {
          Fail(plan, action, "influencer",
               "no influencer location has the id " + std::to_string(action.id) + " in scene " +
                   json::Quote(scene.scene));
        }
        // Empty for destroyInfluencer, which is finished once its location is known.
        if (action.influencerType) {
          std::vector<std::string_view> offered;
          bool found = false;
          for (const InfluencerConfig& c : influencerConfigs) {
            offered.push_back(EnumName(c.InfluencerType));
            found = found || c.InfluencerType == *action.influencerType;
          }
          if (!found) {
            Fail(plan, action, "type",
                 "influencer location " + std::to_string(action.id) + " does not offer " +
                     std::string(EnumName(*action.influencerType)) + " (offered: " + OfferedList(offered) + ")");
          }
        }
      }
    }
  }
}

}  // namespace qm
