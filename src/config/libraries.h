#pragma once

// The shared libraries of pictures, templates, sentences and cutscenes.
//
// Sprites and templates are answered by name: the sprite library gives the names of procedural
// drawables and the template library the names of registered templates. Sentences and cutscenes
// are authored in assets/sentences.json and assets/cutscenes.json; their loaders are strict and
// throw json::DataError naming the file, the JSON pointer at fault and the problem.

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/enums.h"

namespace qm {

// ---- Sprites ---------------------------------------------------------------------------------

// Names of the procedural drawables. nullopt stands for "no picture".
class SpriteLibrary {
 public:
  static constexpr int32_t kShopIconSlots = 4;  // slot 0: the type's icon; slot n: level n's badge

  static constexpr std::string_view kShopBuyIcon = "Shop_BuyIcon";
  static constexpr std::string_view kShopUpgradeIcon = "Shop_UpgradeIcon";
  static constexpr std::string_view kShopExchangeIcon = "Shop_ExchangeIcon";
  static constexpr std::string_view kCreditInfluencerIcon = "Influencer_Credit";
  static constexpr std::string_view kSalesInfluencerIcon = "Influencer_Sales";
  static constexpr std::string_view kBrainwashInfluencerIcon = "Influencer_Brainwash";
  static constexpr std::string_view kOccupancyLow = "Occupancy_Low";
  static constexpr std::string_view kOccupancyMediumLow = "Occupancy_MediumLow";
  static constexpr std::string_view kOccupancyMediumHigh = "Occupancy_MediumHigh";
  static constexpr std::string_view kOccupancyHigh = "Occupancy_High";
  static constexpr std::string_view kEmotionFullCrowded = "Emotion_Full_Crowded";
  static constexpr std::string_view kEmotionFullVisited = "Emotion_Full_Visited";
  static constexpr std::string_view kAchievementsButton = "Button_Achievements";
  static constexpr std::string_view kSignInButton = "Button_SignIn";
  static constexpr std::string_view kLeftBumperButton = "Button_LB";
  static constexpr std::string_view kRightBumperButton = "Button_RB";

  // Slot 0 of the type's icons; nullopt for None or an unknown type.
  static std::optional<std::string_view> GetShopIcon(ShopTypeEnum type);
  // The type's icon, and in `levelIcon` the badge of `level` when it is 1 or more (nullopt
  // below 1 and past the last badge). Both nullopt for None or an unknown type.
  static std::optional<std::string_view> GetShopAndLevelIcon(ShopTypeEnum type, int32_t level,
                                                             std::optional<std::string_view>& levelIcon);
  static std::optional<std::string_view> GetInfluencerIcon(InfluencerTypeEnum type);
  // The number picture of the emitter type; nullopt for Unknown.
  static std::optional<std::string_view> GetEmitterNumberSprite(EmitterTypeEnum type);
  // High above 0.75, MediumHigh above 0.5, MediumLow above 0.25, Low otherwise.
  static std::string_view GetOccupancySprite(float occupancyRate);
  // Every name above, for the drawing code to check it draws them all.
  static std::vector<std::string_view> AllNames();
};

// ---- Templates -------------------------------------------------------------------------------

struct TemplateNames {
  static constexpr std::string_view kShop = "ShopTemplate";
  static constexpr std::string_view kInfluencer = "InfluencerTemplate";
  static constexpr std::string_view kConstructionSmokeEffect = "ConstructionSmokeEffectTemplate";
  static constexpr std::string_view kRaindrop = "RaindropTemplate";
  static constexpr std::string_view kShootingStar = "ShootingStarTemplate";
  static constexpr std::string_view kSnow = "SnowTemplate";
  static constexpr std::array<std::string_view, 3> kThunders = {"ThunderTemplate_0", "ThunderTemplate_1",
                                                                "ThunderTemplate_2"};
};

// ---- Rotation --------------------------------------------------------------------------------

// Gives a random index from 0 to count - 1 (count is at least 1).
using RandomIndex = std::function<int32_t(int32_t count)>;
// A RandomIndex on a generator seeded from the system's entropy.
RandomIndex MakeRandomIndex();

// Position in a list that starts at a random entry on first use and then cycles in order.
class Rotation {
 public:
  // The index of the current entry, then moves on; nullopt (and no move) for an empty list.
  std::optional<std::size_t> Next(std::size_t count, const RandomIndex& random);
  int32_t position() const { return position_; }  // -1 until first used

 private:
  int32_t position_ = -1;
};

// ---- Sentences -------------------------------------------------------------------------------

// Every field is a localisation term key.
struct WinningSentence {
  std::string LongKey, BoxKey, FootKey;
};
struct WinContinuingSentence {
  std::string ShortKey, NextKey, SideKey, AcceptKey, RefuseKey;
};
struct LosingSentence {
  std::string LongKey, SideKey, TryAgainKey;
};

struct SentenceData {
  WinningSentence TutorialWinningSentence;
  std::vector<WinningSentence> WinningSentences;
  std::vector<WinContinuingSentence> WinContinuingSentences;
  std::vector<LosingSentence> LosingSentences;
  std::vector<std::string> LightSentenceKeys;
};

class SentenceLibrary {
 public:
  explicit SentenceLibrary(SentenceData data, RandomIndex random = MakeRandomIndex());

  const WinningSentence& TutorialWinningSentence() const { return data_.TutorialWinningSentence; }
  // Each list rotates on its own; nullptr (or "") for an empty list.
  const WinningSentence* GetCurrentWinningSentence();
  const WinContinuingSentence* GetCurrentWinContinuingSentence();
  const LosingSentence* GetCurrentLosingSentence();
  std::string GetCurrentLightSentenceKey();

  const SentenceData& data() const { return data_; }

 private:
  SentenceData data_;
  RandomIndex random_;
  Rotation winning_, winContinuing_, losing_, light_;
};

// ---- Cutscenes -------------------------------------------------------------------------------

enum class CutsceneTypeEnum : int32_t { Win = 0, Lost = 1 };

struct CutsceneConfig {
  std::string Template;  // name of the cutscene's template
};

struct CutsceneData {
  std::vector<CutsceneConfig> WinConfigs;
  std::vector<CutsceneConfig> LostConfigs;
};

class CutsceneLibrary {
 public:
  explicit CutsceneLibrary(CutsceneData data, RandomIndex random = MakeRandomIndex());
  // The next cutscene of the type, rotating as sentences do; nullptr when there is none.
  const CutsceneConfig* GetCurrentCutscene(CutsceneTypeEnum type);
  const CutsceneData& data() const { return data_; }

 private:
  CutsceneData data_;
  RandomIndex random_;
  Rotation win_, lost_;
};

// ---- Loaders ---------------------------------------------------------------------------------

// assets/sentences.json:
//   { "tutorialWinningSentence": { "longKey", "boxKey", "footKey" },
//     "winningSentences":       [ { "longKey", "boxKey", "footKey" } ],
//     "winContinuingSentences": [ { "shortKey", "nextKey", "sideKey", "acceptKey", "refuseKey" } ],
//     "losingSentences":        [ { "longKey", "sideKey", "tryAgainKey" } ],
//     "lightSentenceKeys":      [ "key", ... ] }
// All keys required; every term key a non-empty string.
SentenceData LoadSentences(const std::filesystem::path& file);
// assets/cutscenes.json: { "winConfigs": [ { "template": "name" } ], "lostConfigs": [ ... ] }.
CutsceneData LoadCutscenes(const std::filesystem::path& file);

}  // namespace qm
