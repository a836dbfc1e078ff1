// quillmark-sim as a level designer runs it: bad input of every kind is reported on one line
// that names the file, the key at fault and the problem, with exit status 2.

#include <gtest/gtest.h>

#include <sys/wait.h>
#include "support/run_program.h"
#include "support/test_files.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "config/configs.h"
#include "config/enums.h"
#include "config/loaders.h"

namespace qm {
namespace {

using test::TempDir;

namespace fs = std::filesystem;

using ToolRun = test::ProgramRun;

// The arguments travel as one string, unlike the lists used elsewhere, so each path in it should
// go through Quoted to stay a single argument.
ToolRun RunSim(const TempDir& dir, const std::string& arguments) {
  return test::RunProgram(dir, "quillmark-sim", arguments);
}

// Adds the quotes only; a quote inside the path is not escaped.
std::string Quoted(const fs::path& p) { return "\"" + p.string() + "\""; }

// Splices its parameters into the plan as raw JSON. The milestone therefore brings its own quotes,
// and extra has to start with a comma because it follows the last key. PlanText("[]") gives a plan
// with milestone "M0" and no nights.
std::string PlanText(const std::string& nights, const std::string& milestone = "\"M0\"",
                     const std::string& extra = "") {
  return R"({ "entry": "MAP_000", "map": "MAP_000", "milestone": )" + milestone + R"(, "nights": )" + nights +
         R"(, "atMoneyGoal": "continue")" + extra + " }";
}

// A copy of the installed assets in which one file is replaced.
fs::path AssetsWith(const TempDir& dir, const std::string& relative, const std::string& text) {
  const fs::path assets = dir.path() / "assets";
  // Without an overwrite option the copy throws on files that already exist, so this can be called
  // once per TempDir.
  fs::copy(QM_DEFAULT_ASSETS_DIR, assets, fs::copy_options::recursive);
  // The temporary stream closes at the end of this statement, so the text is on disk before the
  // tool is started.
  std::ofstream(assets / relative) << text;
  return assets;
}

// A valid scene named MAP_000 whose emitter has a record for the first day only.
constexpr const char* kShortScene = R"({ "scene": "MAP_000", "walkerPool": { "pooledAmount": 4, "willGrow": true },
  "shopLocations": [ { "id": 1, "position": [0.0, 1.0] } ],
  "entryPoints": [ { "shopLocation": 0, "position": [1.0, 0.5] } ],
  "influencerLocations": [],
  "paths": [ { "positions": [[0.0, 0.0], [10.0, 0.0]], "segmentLengths": [10.0], "unitVectors": [[1.0, 0.0]],
               "entryPointLinks": [ { "entryPoint": 0, "segmentIndex": 0, "distance": 1.0,
                                      "projectVertically": true } ],
               "influencerLinks": [] } ],
  "emitters": [ { "type": "A", "path": 0, "dailyEmissions": [ { "delay": 0.0, "nbWalkers": 1, "interval": 1.0,
      "walkerMoney": 10, "walkerDebtCapacity": 0, "walkerSpeed": 1.0 } ] } ],
  "view": {}, "decor": {}, "tutorial": null, "weather": {}, "specials": {} })";

// The installed shop template without one of its types.
std::string TemplateWithout(ShopTypeEnum dropped) {
  // Rebuilds the template as JSON text from the loaded configs, leaving out the dropped type and
  // keeping the order and levels of the others.
  std::string text = R"({ "shopConfigs": [)";
  bool first = true;
  for (const ShopConfig& c : LoadShopTemplate(fs::path(QM_DEFAULT_ASSETS_DIR) / "templates" / "shop.json")) {
    if (c.ShopType == dropped) continue;
    // The separator depends on what has been written, not on the position in the list, since the
    // dropped type may be the first one.
    text += first ? "\n  " : ",\n  ";
    first = false;
    text += R"({ "shopType": ")" + std::string(EnumName(c.ShopType)) + R"(", "levels": [)";
    for (size_t i = 0; i < c.ShopLevelConfigs.size(); ++i) {
      const ShopLevelConfig& l = c.ShopLevelConfigs[i];
      // The std::string is needed here: the separator is a plain character pointer, and two of
      // those cannot be added.
      text += (i == 0 ? " " : ", ") + std::string(R"({ "buyingCost": )") + std::to_string(l.BuyingCost) +
              R"(, "revenuePerWalker": )" + std::to_string(l.RevenuePerWalker) + R"(, "dismissTime": )" +
              load::Num(l.DismissTime) + R"(, "windows": )" + std::to_string(l.Windows) + " }";
    }
    text += " ] }";
  }
  return text + " ] }";
}

// Each case prepares its files in a fresh directory and gives the arguments, the file to be
// blamed, and pieces of the message for the key and the problem. One loop then checks the same
// rules for all of them.
TEST(QuillmarkSimTool, BadInputIsOneLineNamingTheFileTheKeyAndTheProblem) {
  const std::string buySquare = R"([[{ "do": "buyShop", "shop": 1, "type": "Square" }]])";
  const struct {
    const char* name;
    // Writes what the case needs into the directory; returns the arguments and the file the
    // message must name.
    std::function<std::pair<std::string, fs::path>(const TempDir&)> setUp;
    const char* key;  // JSON pointer, or the position for unreadable text
    const char* problem;
  } cases[] = {
      {"missing plan file",
       [](const TempDir& d) {
         const fs::path p = d.path() / "absent.json";
         return std::make_pair(Quoted(p), p);
       },
       "", "cannot read"},
      {"malformed JSON",
       [&](const TempDir& d) {
         // The action is cut after a comma and PlanText adds another comma, so a key is missing
         // where the parser needs one. No JSON pointer can be given for such text, hence the
         // expected "line ".
         const fs::path p = d.Write("plan.json", PlanText("[[{ \"do\": \"buyShop\", ", "\"M0\""));
         return std::make_pair(Quoted(p), p);
       },
       "line ", "expected"},
      {"unknown key",
       [&](const TempDir& d) {
         // The misspelled key is added beside the correct atMoneyGoal, so the plan is otherwise
         // complete.
         const fs::path p = d.Write("plan.json", PlanText("[]", "\"M0\"", R"(, "atMonyGoal": "leave")"));
         return std::make_pair(Quoted(p), p);
       },
       "/atMonyGoal", "unknown key"},
      {"wrong enumeration name",
       [&](const TempDir& d) {
         const fs::path p = d.Write("plan.json", PlanText("[]", "\"M7\""));
         return std::make_pair(Quoted(p), p);
       },
       "/milestone", "unknown milestone \"M7\""},
      {"unknown shop id",
       [&](const TempDir& d) {
         // The empty first night makes the indexes in the pointer differ: /nights/1/0/shop is the
         // first action of the second night.
         const fs::path p = d.Write("plan.json", PlanText(R"([[], [{ "do": "upgradeShop", "shop": 42 }]])"));
         return std::make_pair(Quoted(p), p);
       },
       "/nights/1/0/shop", "42"},
      {"an influencer type named as a shop type",
       [&](const TempDir& d) {
         const fs::path p = d.Write("plan.json", PlanText(R"([[{ "do": "buyShop", "shop": 1, "type": "Credit" }]])"));
         return std::make_pair(Quoted(p), p);
       },
       "/nights/0/0/type", "Credit"},
      {"a type the template does not offer",
       [&](const TempDir& d) {
         // Diamond is still a valid shop type name, so only the reduced template can cause the
         // refusal. The file blamed is the plan that asks for it, not the template.
         const fs::path assets = AssetsWith(d, "templates/shop.json", TemplateWithout(ShopTypeEnum::Diamond));
         const fs::path p = d.Write("plan.json", PlanText(R"([[{ "do": "buyShop", "shop": 1, "type": "Diamond" }]])"));
         return std::make_pair("--assets " + Quoted(assets) + " " + Quoted(p), p);
       },
       "/nights/0/0/type", "does not offer Diamond"},
      {"a data directory that is a file",
       [&](const TempDir& d) {
         const fs::path file = d.Write("data.bin", "x");
         const fs::path p = d.Write("plan.json", PlanText(buySquare));
         // The plan is valid, and the file returned as the one to be named is the one given as
         // data directory.
         return std::make_pair("--data-dir " + Quoted(file) + " " + Quoted(p), file);
       },
       "", "not a directory"},
      {"an emitter without a record for a day the milestones play",
       [&](const TempDir& d) {
         const fs::path assets = AssetsWith(d, "maps/MAP_000.json", kShortScene);
         const fs::path p = d.Write("plan.json", PlanText(buySquare));
         // Here the fault lies in the assets, so the scene inside the copied directory must be
         // named rather than the plan.
         return std::make_pair("--assets " + Quoted(assets) + " " + Quoted(p), assets / "maps" / "MAP_000.json");
       },
       "/emitters/0/dailyEmissions", "daily record"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new directory for each case keeps files apart and lets AssetsWith make its copy.
    const TempDir dir;
    const auto [arguments, file] = c.setUp(dir);
    const ToolRun run = RunSim(dir, arguments);
    EXPECT_EQ(run.status, 2);
    EXPECT_TRUE(run.out.empty()) << run.out;
    // Has to stop the case here: with an empty message the next check would compare npos with npos
    // and pass.
    ASSERT_FALSE(run.err.empty());
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << "exactly one line: " << run.err;
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test.
    EXPECT_EQ(run.err.rfind(file.string() + ": ", 0), 0u) << run.err;
    EXPECT_NE(run.err.find(c.key), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(c.problem), std::string::npos) << run.err;
  }
}

TEST(QuillmarkSimTool, UsageErrorsExitWith2) {
  const TempDir dir;
  const fs::path plan = dir.Write("plan.json", PlanText("[]"));
  // No arguments, an unknown option, two plans, and --assets without its value. The explicit
  // std::string gives all elements of the braced list one type, which the loop needs to deduce it.
  for (const std::string& arguments :
       {std::string(), "--frobnicate " + Quoted(plan), Quoted(plan) + " " + Quoted(plan), std::string("--assets")}) {
    SCOPED_TRACE(arguments);
    const ToolRun run = RunSim(dir, arguments);
    EXPECT_EQ(run.status, 2);
    EXPECT_TRUE(run.out.empty());
    EXPECT_NE(run.err.find("usage: quillmark-sim"), std::string::npos) << run.err;
  }
}

// Runs one plan twice with the same arguments and compares the whole output, so anything that
// varies between runs, such as an unseeded random choice or a printed time, would show up here.
TEST(QuillmarkSimTool, AGoodPlanRunsToItsEndTheSameWayEachTime) {
  const TempDir dir;
  const fs::path plan = dir.Write("plan.json", PlanText(R"([[{ "do": "buyShop", "shop": 1, "type": "Square" }]])"));
  const ToolRun first = RunSim(dir, Quoted(plan));
  ASSERT_EQ(first.status, 0) << first.err;
  EXPECT_TRUE(first.err.empty()) << first.err;
  // The first line must be the plan's only action. The prefix ends after the type, so the fields
  // that follow it are left open.
  EXPECT_EQ(first.out.rfind(R"({"event":"action","night":0,"index":0,"do":"buyShop","shop":1,"type":"Square",)", 0),
            0u);
  EXPECT_NE(first.out.find(R"({"event":"end","result":")"), std::string::npos);
  const ToolRun second = RunSim(dir, Quoted(plan));
  EXPECT_EQ(second.out, first.out);
}

}  // namespace
}  // namespace qm
