// Plan files of quillmark-sim: their structure, and their check against the scene and templates.
#include "config/plan.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>
#include "support/test_files.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "config/loaders.h"

namespace qm {
namespace {

using test::Edit;
// The tests feed one sample plan through the two stages a plan passes. Loading turns the JSON text
// into a Plan and rejects bad structure; validation then takes the loaded Plan and checks its
// locations and types against a scene and the shop and influencer templates. The rejection cases
// edit a single spot of the sample text and compare the resulting json::DataError message, caught
// by this helper, with the expected one. Every case therefore depends on the exact wording and
// spacing of the sample.
inline std::string ErrorOf(const std::function<void()>& load) { return test::ErrorOf<json::DataError>(load); }

using ::testing::HasSubstr;
using ::testing::Not;

namespace fs = std::filesystem;

// The edits further down search for pieces of this text, so a change of spacing, key order or
// action order here can break them or shift the indexes in their expected messages. The first
// night holds six actions, at indexes 0 to 5, and the second is empty on purpose, to show that a
// night without actions is valid.
const std::string kPlan = R"({ "entry": "MAP_000", "map": "MAP_000", "milestone": "M1",
  "nights": [
    [ { "do": "buyShop", "shop": 1, "type": "Square" },
      { "do": "upgradeShop", "shop": 1, "await": true },
      { "do": "exchangeShop", "shop": 2, "type": "Dot" },
      { "do": "buyInfluencer", "influencer": 7, "type": "Sales" },
      { "do": "exchangeInfluencer", "influencer": 7, "type": "Credit" },
      { "do": "destroyInfluencer", "influencer": 7 } ],
    [ ]
  ],
  "atMoneyGoal": "chain" })";

using Kind = PlanAction::Kind;

TEST(LoadPlan, ReadsEveryAction) {
  // The process id keeps test processes running at the same time from sharing a file.
  const fs::path file = fs::temp_directory_path() / ("qm_plan_test_" + std::to_string(::getpid()) + ".json");
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // file before LoadPlan reads it.
  std::ofstream(file) << kPlan;
  const Plan plan = LoadPlan(file);
  // Removed before the checks, so that a failing ASSERT, which returns from the test at once,
  // leaves no file behind.
  fs::remove(file);

  EXPECT_EQ(plan.file, file.string());
  EXPECT_EQ(plan.entry, "MAP_000");
  EXPECT_EQ(plan.map, MapID("MAP_000", MilestoneEnum::M1));
  EXPECT_EQ(plan.atMoneyGoal, AtMoneyGoal::Chain);
  // Must stop the test on a mismatch, because both nights are indexed below.
  ASSERT_EQ(plan.nights.size(), 2u);
  EXPECT_TRUE(plan.nights[1].empty());
  const auto& a = plan.nights[0];
  // The loop below runs to a.size() while indexing the six expected rows, so a different size must
  // end the test here.
  ASSERT_EQ(a.size(), 6u);
  const struct {
    Kind kind;
    const char* doName;
    // Taken from "shop" or "influencer", whichever key the action uses.
    int32_t id;
    // True for upgradeShop alone; the other actions leave the key out and must load as false.
    bool await;
  } expected[] = {{Kind::BuyShop, "buyShop", 1, false},
                  {Kind::UpgradeShop, "upgradeShop", 1, true},
                  {Kind::ExchangeShop, "exchangeShop", 2, false},
                  {Kind::BuyInfluencer, "buyInfluencer", 7, false},
                  {Kind::ExchangeInfluencer, "exchangeInfluencer", 7, false},
                  {Kind::DestroyInfluencer, "destroyInfluencer", 7, false}};
  for (std::size_t i = 0; i < a.size(); ++i) {
    EXPECT_EQ(a[i].kind, expected[i].kind) << i;
    EXPECT_EQ(a[i].doName, expected[i].doName) << i;
    EXPECT_EQ(a[i].id, expected[i].id) << i;
    EXPECT_EQ(a[i].await, expected[i].await) << i;
    // The pointer gives the night's index, then the action's, both from zero: the third action of
    // the first night is "/nights/0/2". Error messages use the same form.
    EXPECT_EQ(a[i].pointer, "/nights/0/" + std::to_string(i));
  }
  EXPECT_EQ(a[0].shopType, ShopTypeEnum::Square);
  // Actions that take no type leave it empty rather than at some default type.
  EXPECT_EQ(a[1].shopType, std::nullopt);
  EXPECT_EQ(a[2].shopType, ShopTypeEnum::Dot);
  EXPECT_EQ(a[3].influencerType, InfluencerTypeEnum::Sales);
  EXPECT_EQ(a[4].influencerType, InfluencerTypeEnum::Credit);
  EXPECT_EQ(a[5].influencerType, std::nullopt);
}

TEST(LoadPlan, RejectsBadStructure) {
  // A missing key is reported at the object that lacks it ("/nights/0/5"), a wrong or unknown one
  // at the key itself ("/nights/0/5/shop"). The restart rows replace the last action, hence index
  // 5, and those about another key still give a day, so that its absence is not the error.
  const struct {
    const char* name;
    const char* from;
    // An empty text deletes the matched piece.
    const char* to;
    const char* message;
  } cases[] = {
      {"top-level key missing", "\"entry\": \"MAP_000\", ", "", "plan.json: missing key \"entry\""},
      {"unknown top-level key", "\"atMoneyGoal\": \"chain\"", "\"atMoneyGoal\": \"chain\", \"speed\": 2",
       "plan.json: /speed: unknown key \"speed\""},
      {"choice by name", "\"chain\"", "\"Chain\"",
       "plan.json: /atMoneyGoal: unknown money goal choice \"Chain\" (expected one of: continue, chain, leave)"},
      {"milestone None", "\"M1\"", "\"None\"", "plan.json: /milestone: unknown milestone \"None\""},
      {"unknown action", "\"do\": \"upgradeShop\"", "\"do\": \"sellShop\"",
       "plan.json: /nights/0/1/do: unknown action \"sellShop\" (expected one of: buyShop, upgradeShop,"},
      {"type missing", "{ \"do\": \"buyShop\", \"shop\": 1, \"type\": \"Square\" }",
       "{ \"do\": \"buyShop\", \"shop\": 1 }", "plan.json: /nights/0/0: missing key \"type\""},
      {"type not allowed", "{ \"do\": \"destroyInfluencer\", \"influencer\": 7 }",
       "{ \"do\": \"destroyInfluencer\", \"influencer\": 7, \"type\": \"Sales\" }",
       "plan.json: /nights/0/5/type: \"type\" is not allowed on destroyInfluencer"},
      {"type on upgrade", "\"await\": true", "\"type\": \"Dot\"",
       "plan.json: /nights/0/1/type: \"type\" is not allowed on upgradeShop"},
      {"await on influencer", "\"influencer\": 7, \"type\": \"Sales\"",
       "\"influencer\": 7, \"type\": \"Sales\", \"await\": true",
       "plan.json: /nights/0/3/await: \"await\" is allowed on shop actions only, not on buyInfluencer"},
      {"shop type None", "\"Square\"", "\"None\"", "plan.json: /nights/0/0/type: unknown shop type \"None\""},
      {"influencer type", "\"Sales\"", "\"Discount\"",
       "plan.json: /nights/0/3/type: unknown influencer type \"Discount\""},
      {"shop key on influencer", "{ \"do\": \"destroyInfluencer\", \"influencer\": 7 }",
       "{ \"do\": \"destroyInfluencer\", \"shop\": 7 }", "plan.json: /nights/0/5: missing key \"influencer\""},
      {"id not an integer", "\"shop\": 2", "\"shop\": \"2\"", "plan.json: /nights/0/2/shop: expected an integer"},
      {"night not a list", "[ ]\n", "{}\n", "plan.json: /nights/1: expected an array, found an object"},
      {"await not a bool", "\"await\": true", "\"await\": 1", "plan.json: /nights/0/1/await: expected true or false"},
      {"restart without its day", "{ \"do\": \"destroyInfluencer\", \"influencer\": 7 }", "{ \"do\": \"restart\" }",
       "plan.json: /nights/0/5: missing key \"day\""},
      {"restart with a type", "{ \"do\": \"destroyInfluencer\", \"influencer\": 7 }",
       "{ \"do\": \"restart\", \"day\": 0, \"type\": \"Dot\" }",
       "plan.json: /nights/0/5/type: \"type\" is not allowed on restart"},
      {"restart with await", "{ \"do\": \"destroyInfluencer\", \"influencer\": 7 }",
       "{ \"do\": \"restart\", \"day\": 0, \"await\": true }",
       "plan.json: /nights/0/5/await: \"await\" is allowed on shop actions only, not on restart"},
      {"restart at a location", "{ \"do\": \"destroyInfluencer\", \"influencer\": 7 }",
       "{ \"do\": \"restart\", \"day\": 0, \"shop\": 1 }", "plan.json: /nights/0/5/shop: unknown key \"shop\""},
  };
  for (const auto& c : cases) {
    // For example, turning "shop": 2 into "shop": "2" alters the third action, so the error names
    // /nights/0/2/shop.
    const std::string message = ErrorOf([&] { LoadPlanFromText("plan.json", Edit(kPlan, c.from, c.to)); });
    // A substring is enough, since the unknown action row stops partway through the list of names.
    EXPECT_THAT(message, HasSubstr(c.message)) << c.name;
    // Each error must stay on one line.
    EXPECT_THAT(message, Not(HasSubstr("\n"))) << c.name;
  }
}

TEST(ValidatePlan, LocationsAndTypesMustExistInTheScene) {
  MapSceneData scene;
  scene.scene = "MAP_000";
  // Shop ids 1 and 2 are the ones the sample uses; id 3 is left out for the unknown shop case.
  scene.shopLocations = {{1, {}}, {2, {}}};
  scene.influencerLocations = {{7, {}, 1.0f}};
  // The offered types come from these templates, and the messages list them in this order:
  // "Square, Dot".
  std::vector<ShopConfig> shops(2);
  shops[0].ShopType = ShopTypeEnum::Square;
  shops[1].ShopType = ShopTypeEnum::Dot;
  std::vector<InfluencerConfig> influencers(2);
  influencers[0].InfluencerType = InfluencerTypeEnum::Sales;
  influencers[1].InfluencerType = InfluencerTypeEnum::Credit;

  // The unedited plan must pass first, which ties each error below to its edit.
  EXPECT_NO_THROW(ValidatePlan(LoadPlanFromText("plan.json", kPlan), scene, shops, influencers));

  // These edits keep the structure valid. Diamond, for instance, loads as a shop type, but no
  // template above has it, so only validation refuses it.
  const struct {
    const char* name;
    const char* from;
    const char* to;
    const char* message;
  } cases[] = {
      {"unknown shop", "\"shop\": 2", "\"shop\": 3",
       "plan.json: /nights/0/2/shop: no shop location has the id 3 in scene \"MAP_000\""},
      {"unknown influencer", "{ \"do\": \"destroyInfluencer\", \"influencer\": 7 }",
       "{ \"do\": \"destroyInfluencer\", \"influencer\": 8 }",
       "plan.json: /nights/0/5/influencer: no influencer location has the id 8 in scene \"MAP_000\""},
      {"shop type not offered", "\"Dot\"", "\"Diamond\"",
       "plan.json: /nights/0/2/type: shop location 2 does not offer Diamond (offered: Square, Dot)"},
      {"influencer type not offered", "\"Credit\"", "\"Brainwash\"",
       "plan.json: /nights/0/4/type: influencer location 7 does not offer Brainwash (offered: Sales, Credit)"},
  };
  for (const auto& c : cases) {
    // Loaded outside ErrorOf, so a loading error fails the test instead of passing for a
    // validation error.
    const Plan plan = LoadPlanFromText("plan.json", Edit(kPlan, c.from, c.to));
    // The whole message is compared here, not just a part of it.
    EXPECT_EQ(ErrorOf([&] { ValidatePlan(plan, scene, shops, influencers); }), c.message) << c.name;
  }
}

}  // namespace
}  // namespace qm
