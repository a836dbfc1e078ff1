#pragma once

// Loading of the authored game data under assets/ (the files are described in docs/assets.md).
// Every loader reads one file completely and checks it; any problem throws json::DataError
// whose what() is one line naming the file, the JSON pointer at fault and what is wrong.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "config/catalogue.h"
#include "config/configs.h"
#include "config/enums.h"
#include "config/map_scene_data.h"
#include "util/json_read.h"

namespace qm {

// assets/settings.json.
SettingsSO LoadSettings(const std::filesystem::path& file);
// assets/templates/shop.json: the shop types every shop location offers, in browser order.
std::vector<ShopConfig> LoadShopTemplate(const std::filesystem::path& file);
// assets/templates/influencer.json: the influencer types every influencer location offers.
std::vector<InfluencerConfig> LoadInfluencerTemplate(const std::filesystem::path& file);
// assets/catalogue.json.
MapEntryConfigLibrarySO LoadCatalogue(const std::filesystem::path& file);

// assets/maps/SCENE.json. The file's stem must be the scene's name.
MapSceneData LoadMapScene(const std::filesystem::path& file);
// The same for text; `name` stands for the file name in messages and for the stem check.
MapSceneData LoadMapSceneFromText(const std::string& name, std::string_view text);

// How much of a scene's path layout is read. The map tool recomputes segment lengths, unit
// vectors and links, so it reads scenes whose stored layout is missing or stale.
enum class SceneLayout {
  Stored,   // read and check segmentLengths, unitVectors, entryPointLinks, influencerLinks
  Ignored,  // those four keys may be absent; when present they are not read
};
MapSceneData ReadMapScene(const json::Document& doc, SceneLayout layout = SceneLayout::Stored);

// The segment from a to b as the points give it, in 32-bit floats: the stored lengths and unit
// vectors of a scene must agree with these.
float SegmentLengthOf(Vec2 a, Vec2 b);
Vec2 UnitVectorOf(Vec2 a, Vec2 b);
// How far stored layout values may be from the ones the points give.
inline constexpr float kSceneLayoutTolerance = 1e-4f;

// Problems between a scene and the milestones of the catalogue that play it (entries, Map of
// the Moment, calendar): every emitter needs a daily record for each day of the longest such
// milestone. Each problem is one full message line; `sceneFileName` names the file in them.
std::vector<std::string> CheckSceneAgainstCatalogue(const MapSceneData& scene, const std::string& sceneFileName,
                                                    const MapEntryConfigLibrarySO& catalogue);

// Whether a name can be used as one file name component: not empty, not "." or "..", without
// path separators or control characters.
bool IsPlainFileName(std::string_view name);

// Everything the game loads at start-up.
struct GameConfig {
  SettingsSO settings;
  std::vector<ShopConfig> shopConfigs;
  std::vector<InfluencerConfig> influencerConfigs;
  MapEntryConfigLibrarySO catalogue;
  std::filesystem::path assetsDir;
};

// settings.json, templates/shop.json, templates/influencer.json and catalogue.json of assetsDir.
GameConfig LoadGameConfig(const std::filesystem::path& assetsDir);
// assets/maps/<sceneName>.json, checked against the catalogue; throws the first problem.
MapSceneData LoadCheckedMapScene(const GameConfig& config, const std::string& sceneName);

// Reading helpers shared by the configuration loaders. Each fails through the document with
// what was expected and what was found.
namespace load {
std::string Num(float f);                                                       // shortest text that reads back as f
std::string Count(std::size_t n, std::string_view one, std::string_view many);  // "1 path", "3 paths"
std::string NumberText(const json::Value& number);                              // its source text, cut when very long
int32_t ReadInt32AtLeast(const json::Document& doc, const json::Value& v, int32_t min);
int64_t ReadInt64AtLeast(const json::Document& doc, const json::Value& v, int64_t min);
float ReadFloatAtLeast(const json::Document& doc, const json::Value& v, float min);
float ReadPositiveFloat(const json::Document& doc, const json::Value& v);
float ReadFloatIn(const json::Document& doc, const json::Value& v, float lo, float hi);
// An array of exactly `count` items; `expected` describes them for the message.
const std::vector<json::Value>& ReadArrayOf(const json::Document& doc, const json::Value& v, std::size_t count,
                                            std::string_view expected);
const std::vector<json::Value>& ReadNonEmptyArray(const json::Document& doc, const json::Value& v,
                                                  std::string_view what);
Vec2 ReadVec2(const json::Document& doc, const json::Value& v);
Vec3 ReadVec3(const json::Document& doc, const json::Value& v);
Color ReadColor(const json::Document& doc, const json::Value& v);  // components in 0..1
std::string ReadNonEmptyString(const json::Document& doc, const json::Value& v);

// The names of an enumeration without its leading "nothing" value (None, Unknown), for fields
// where that value cannot be written.
template <class E>
EnumTable<E> NamesWithout(E nothing) {
  const EnumTable<E> all = EnumNames<E>();
  if (!all.empty() && all.front().second == nothing) return all.subspan(1);
  return all;
}
}  // namespace load

}  // namespace qm
