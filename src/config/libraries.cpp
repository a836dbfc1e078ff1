// The sprite library's names (shop, influencer, emitter and occupancy pictures), the rotations
// through sentences and cutscenes, and the loaders of assets/sentences.json and
// assets/cutscenes.json.

#include "config/libraries.h"

#include <algorithm>
#include <memory>
#include <random>
#include <utility>

#include "util/json_read.h"

namespace qm {

using json::Document;
using json::ObjectReader;
using json::Value;

// ---- Sprites ---------------------------------------------------------------------------------

namespace {

// Supplies sprite names, sentences and cutscenes. Sprite lookups turn an enumeration value into a
// position in a name table and give nullopt outside its range. Sentences and cutscenes are read
// from JSON into plain data by the loaders, then handed to a library that steps through each list
// with its own Rotation. A rotation starts at a random place and then goes in order, so an item
// returns only after the rest of its list has been shown.
constexpr std::size_t kShopTypeCount = 9;  // HorizontalLine (1) to HorizontalLine2Stack (9)

// "ShopIcon_Square", then "ShopLevel_Square_1" to "ShopLevel_Square_3", per shop type.
const std::array<std::array<std::string, SpriteLibrary::kShopIconSlots>, kShopTypeCount>& ShopIconNames() {
  // Built once on first use and kept for the whole run, because the sprite lookups return views
  // into these strings.
  static const auto names = [] {
    std::array<std::array<std::string, SpriteLibrary::kShopIconSlots>, kShopTypeCount> all;
    for (std::size_t i = 0; i < kShopTypeCount; ++i) {
      // Row 0 is shop type 1, as None (0) has no icons.
      const std::string type(EnumName(static_cast<ShopTypeEnum>(i + 1)));
      all[i][0] = "ShopIcon_" + type;
      for (std::size_t slot = 1; slot < all[i].size(); ++slot) {
        all[i][slot] = "ShopLevel_" + type + "_" + std::to_string(slot);
      }
    }
    return all;
  }();
  return names;
}

// Undoes the shift by one: Square is 5 and sits in row 4. None and numbers past the last type give
// null.
const std::array<std::string, SpriteLibrary::kShopIconSlots>* ShopIconsOf(ShopTypeEnum type) {
  const int32_t v = ToInt(type);
  if (v < 1 || v > static_cast<int32_t>(kShopTypeCount)) return nullptr;
  return &ShopIconNames()[static_cast<std::size_t>(v - 1)];
}

// The order must follow EmitterTypeEnum, whose values A to D are used as the index.
constexpr std::array<std::string_view, 4> kEmitterNumberNames = {"EmitterNumber_A", "EmitterNumber_B",
                                                                 "EmitterNumber_C", "EmitterNumber_D"};

}  // namespace

std::optional<std::string_view> SpriteLibrary::GetShopIcon(ShopTypeEnum type) {
  const auto* icons = ShopIconsOf(type);
  if (icons == nullptr) return std::nullopt;
  return (*icons)[0];
}

std::optional<std::string_view> SpriteLibrary::GetShopAndLevelIcon(ShopTypeEnum type, int32_t level,
                                                                   std::optional<std::string_view>& levelIcon) {
  // Cleared before any return, so a caller reusing the variable never keeps the icon of an earlier
  // shop.
  levelIcon.reset();
  const auto* icons = ShopIconsOf(type);
  if (icons == nullptr) return std::nullopt;
  // Slot 0 holds the plain icon, so level 0 or a level past the last slot leaves levelIcon empty
  // while the shop icon is still returned.
  if (level >= 1 && level < kShopIconSlots) levelIcon = (*icons)[static_cast<std::size_t>(level)];
  return (*icons)[0];
}

std::optional<std::string_view> SpriteLibrary::GetInfluencerIcon(InfluencerTypeEnum type) {
  switch (type) {
    case InfluencerTypeEnum::Credit: return kCreditInfluencerIcon;
    case InfluencerTypeEnum::Sales: return kSalesInfluencerIcon;
    case InfluencerTypeEnum::Brainwash: return kBrainwashInfluencerIcon;
    case InfluencerTypeEnum::None: break;
  }
  return std::nullopt;
}

std::optional<std::string_view> SpriteLibrary::GetEmitterNumberSprite(EmitterTypeEnum type) {
  const int32_t v = ToInt(type);
  if (v < 0 || v >= static_cast<int32_t>(kEmitterNumberNames.size())) return std::nullopt;
  return kEmitterNumberNames[static_cast<std::size_t>(v)];
}

// The bounds are strict: exactly 0.75 is still medium high, and exactly 0.25 is low.
std::string_view SpriteLibrary::GetOccupancySprite(float occupancyRate) {
  if (occupancyRate > 0.75f) return kOccupancyHigh;
  if (occupancyRate > 0.5f) return kOccupancyMediumHigh;
  if (occupancyRate > 0.25f) return kOccupancyMediumLow;
  return kOccupancyLow;
}

// The single names are listed by hand, so a new one must be added here as well; shop and emitter
// names follow from their tables.
std::vector<std::string_view> SpriteLibrary::AllNames() {
  std::vector<std::string_view> names = {
      kShopBuyIcon,          kShopUpgradeIcon,     kShopExchangeIcon,
      kCreditInfluencerIcon, kSalesInfluencerIcon, kBrainwashInfluencerIcon,
      kOccupancyLow,         kOccupancyMediumLow,  kOccupancyMediumHigh,
      kOccupancyHigh,        kEmotionFullCrowded,  kEmotionFullVisited,
      kAchievementsButton,   kSignInButton,        kLeftBumperButton,
      kRightBumperButton,
  };
  for (const auto& icons : ShopIconNames()) names.insert(names.end(), icons.begin(), icons.end());
  names.insert(names.end(), kEmitterNumberNames.begin(), kEmitterNumberNames.end());
  return names;
}

// ---- Rotation --------------------------------------------------------------------------------

RandomIndex MakeRandomIndex() {
  // The generator is shared, so copies of the returned function continue one random sequence
  // instead of repeating it.
  auto generator = std::make_shared<std::mt19937>(std::random_device{}());
  // Both bounds are inclusive, hence count - 1. The count must be at least 1, which Rotation::Next
  // ensures by returning early on an empty list.
  return [generator](int32_t count) { return std::uniform_int_distribution<int32_t>(0, count - 1)(*generator); };
}

// A position of -1 means not started, and only then is the random function asked. With three items
// and a random start of 2, the calls give 2, 0, 1, 2.
std::optional<std::size_t> Rotation::Next(std::size_t count, const RandomIndex& random) {
  if (count == 0) return std::nullopt;
  const auto n = static_cast<int32_t>(count);
  if (position_ == -1) position_ = random(n);
  // Keeps the index valid if the list is shorter than at the last call or the random function
  // strays: 7 in a list of 3 becomes 2.
  position_ = std::clamp(position_, 0, n - 1);
  const auto current = static_cast<std::size_t>(position_);
  position_ = (position_ + 1) % n;
  return current;
}

namespace {
// The pointer leads into the list itself and holds only while that list is unchanged. An empty
// list gives null and leaves the rotation where it was.
template <class T>
const T* NextOf(const std::vector<T>& list, Rotation& rotation, const RandomIndex& random) {
  const auto at = rotation.Next(list.size(), random);
  return at ? &list[*at] : nullptr;
}
}  // namespace

// ---- Sentences -------------------------------------------------------------------------------

SentenceLibrary::SentenceLibrary(SentenceData data, RandomIndex random)
    : data_(std::move(data)), random_(std::move(random)) {}

// Every call moves the rotation on, so a caller that needs the same sentence again must keep the
// result. This holds for the other getters below too.
const WinningSentence* SentenceLibrary::GetCurrentWinningSentence() {
  return NextOf(data_.WinningSentences, winning_, random_);
}
const WinContinuingSentence* SentenceLibrary::GetCurrentWinContinuingSentence() {
  return NextOf(data_.WinContinuingSentences, winContinuing_, random_);
}
const LosingSentence* SentenceLibrary::GetCurrentLosingSentence() {
  return NextOf(data_.LosingSentences, losing_, random_);
}
// With no keys loaded the result is an empty string, where the other getters give null.
std::string SentenceLibrary::GetCurrentLightSentenceKey() {
  const std::string* key = NextOf(data_.LightSentenceKeys, light_, random_);
  return key ? *key : std::string();
}

// ---- Cutscenes -------------------------------------------------------------------------------

CutsceneLibrary::CutsceneLibrary(CutsceneData data, RandomIndex random)
    : data_(std::move(data)), random_(std::move(random)) {}

// Any type other than Win draws from the lost list; the two rotations advance independently.
const CutsceneConfig* CutsceneLibrary::GetCurrentCutscene(CutsceneTypeEnum type) {
  return type == CutsceneTypeEnum::Win ? NextOf(data_.WinConfigs, win_, random_)
                                       : NextOf(data_.LostConfigs, lost_, random_);
}

// ---- Loaders ---------------------------------------------------------------------------------

namespace {

// The text in what only names the value in the failure message for an empty string.
std::string ReadName(const Document& doc, const Value& v, std::string_view what) {
  std::string s = json::ReadString(doc, v);
  if (s.empty()) doc.Fail(v, "empty " + std::string(what));
  return s;
}

std::string ReadKey(ObjectReader& r, std::string_view key) { return ReadName(r.doc(), r.Required(key), "term key"); }

WinningSentence ReadWinning(const Document& doc, const Value& v) {
  ObjectReader r(doc, v);
  WinningSentence s;
  s.LongKey = ReadKey(r, "longKey");
  s.BoxKey = ReadKey(r, "boxKey");
  s.FootKey = ReadKey(r, "footKey");
  r.Finish();
  return s;
}

WinContinuingSentence ReadWinContinuing(const Document& doc, const Value& v) {
  ObjectReader r(doc, v);
  WinContinuingSentence s;
  s.ShortKey = ReadKey(r, "shortKey");
  s.NextKey = ReadKey(r, "nextKey");
  s.SideKey = ReadKey(r, "sideKey");
  s.AcceptKey = ReadKey(r, "acceptKey");
  s.RefuseKey = ReadKey(r, "refuseKey");
  r.Finish();
  return s;
}

LosingSentence ReadLosing(const Document& doc, const Value& v) {
  ObjectReader r(doc, v);
  LosingSentence s;
  s.LongKey = ReadKey(r, "longKey");
  s.SideKey = ReadKey(r, "sideKey");
  s.TryAgainKey = ReadKey(r, "tryAgainKey");
  r.Finish();
  return s;
}

CutsceneConfig ReadCutscene(const Document& doc, const Value& v) {
  ObjectReader r(doc, v);
  CutsceneConfig c;
  c.Template = ReadName(doc, r.Required("template"), "template name");
  r.Finish();
  return c;
}

// The element type is deduced from what read returns, so one template serves structs and plain
// strings. Items keep their order in the file, which is the order the rotation follows.
template <class Read>
auto ReadList(const Document& doc, const Value& v, Read read) {
  std::vector<decltype(read(doc, v))> out;
  for (const Value& item : json::ReadArray(doc, v)) out.push_back(read(doc, item));
  return out;
}

}  // namespace

SentenceData LoadSentences(const std::filesystem::path& file) {
  const Document doc = Document::Load(file);
  ObjectReader r(doc, doc.root());
  SentenceData d;
  // Stored apart from winningSentences, so the rotation of GetCurrentWinningSentence does not draw
  // on it.
  d.TutorialWinningSentence = ReadWinning(doc, r.Required("tutorialWinningSentence"));
  d.WinningSentences = ReadList(doc, r.Required("winningSentences"), ReadWinning);
  d.WinContinuingSentences = ReadList(doc, r.Required("winContinuingSentences"), ReadWinContinuing);
  d.LosingSentences = ReadList(doc, r.Required("losingSentences"), ReadLosing);
  // ReadList passes only the document and the value, so the lambda adds the label that ReadName
  // needs.
  d.LightSentenceKeys = ReadList(doc, r.Required("lightSentenceKeys"),
                                 [](const Document& dd, const Value& vv) { return ReadName(dd, vv, "term key"); });
  r.Finish();
  return d;
}

// The two lists are separate; if one is empty, GetCurrentCutscene gives null for that outcome.
CutsceneData LoadCutscenes(const std::filesystem::path& file) {
  const Document doc = Document::Load(file);
  ObjectReader r(doc, doc.root());
  CutsceneData d;
  d.WinConfigs = ReadList(doc, r.Required("winConfigs"), ReadCutscene);
  d.LostConfigs = ReadList(doc, r.Required("lostConfigs"), ReadCutscene);
  r.Finish();
  return d;
}

}  // namespace qm
