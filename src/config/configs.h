#pragma once
// The authored configuration the simulation and the interface read: a day's emission, shop and
// influencer configs with their levels, the stored solutions, one map milestone (MapConfigSO), the
// weather settings and the game-wide SettingsSO. The loaders fill them from the data files.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "config/enums.h"
#include "config/map_id.h"
#include "engine/runtime/math.h"

namespace qm {

// One day of one emitter: after Delay, NbWalkers walkers leave every Interval seconds.
struct DailyEmissionConfig {
  float Delay = 0.0f;
  int32_t NbWalkers = 0;
  float Interval = 1.0f;
  int32_t WalkerMoney = 0;
  int32_t WalkerDebtCapacity = 0;  // -1: no limit
  float WalkerSpeed = 1.0f;

  std::string ToString() const;
};

struct ShopLevelConfig {
  int32_t BuyingCost = 0;
  int32_t RevenuePerWalker = 0;
  float DismissTime = 1.0f;
  int32_t Windows = 1;  // windows this level adds
};

struct ShopConfig {
  ShopTypeEnum ShopType = ShopTypeEnum::None;
  std::vector<ShopLevelConfig> ShopLevelConfigs;

  // Windows of levels 0 to index (all levels when index is past the last).
  int32_t CumulatedNumberOfWindowsUntilIndex(int index) const;
};

struct InfluencerConfig {
  InfluencerTypeEnum InfluencerType = InfluencerTypeEnum::None;
  int32_t BuyingCost = 0;
};

// A milestone's stored solution, replayed as hints.
struct SoluceHintShop {
  int32_t ID = 0;
  Vec2 Position;
};
struct SoluceShopStep {
  int32_t ShopHintID = 0;
  ShopTypeEnum ShopType = ShopTypeEnum::None;
  int32_t ShopUpgradeLevel = 0;
};
struct SoluceTemplate {
  std::vector<SoluceHintShop> HintShops;
  std::vector<SoluceShopStep> Steps;
};

// Answers whether a leaderboard, by the name milestones give it, can be used on the current
// store. The leaderboard service publishes one in MapConfigSO::LeaderboardDirectory while a store
// binding is installed; the shipped build has none, so no milestone has a leaderboard there.
class ILeaderboardDirectory {
 public:
  virtual ~ILeaderboardDirectory() = default;
  virtual bool IsLeaderboardUsable(const std::string& name) const = 0;
};

// One map milestone.
class MapConfigSO {
 public:
  qm::MapID MapID;
  std::string SceneName;
  std::optional<std::string> OverrideMusic;
  std::vector<int64_t> DailyGoals;
  bool _lastDailyGoalIsObjective = true;
  int64_t StartingMoney = 0;
  int32_t StartingNbFreeShop = 1;
  bool AllowAwaitingAction = true;
  bool Continuable = true;
  bool ForceToAccept = false;
  MapChainingEnum ChainType = MapChainingEnum::None;
  std::optional<std::string> Leaderboard;
  AchievementEnum Achievement = AchievementEnum::None;
  std::optional<SoluceTemplate> Soluce;

  int32_t TotalDaysGoal() const { return static_cast<int32_t>(DailyGoals.size()); }
  // The last daily goal; the list must not be empty.
  int64_t TotalMoneyGoal() const { return DailyGoals.at(DailyGoals.size() - 1); }
  bool HasMoneyGoal() const { return _lastDailyGoalIsObjective && !DailyGoals.empty() && TotalMoneyGoal() > 0; }
  // Every caller tests this before reporting or showing the milestone's leaderboard.
  bool HasLeaderboard() const {
    return Leaderboard && LeaderboardDirectory != nullptr && LeaderboardDirectory->IsLeaderboardUsable(*Leaderboard);
  }

  static inline const ILeaderboardDirectory* LeaderboardDirectory = nullptr;
};

struct RainSettings {
  int32_t Quantity = 0;
  float Angle = 0.0f;
  float Speed = 0.0f;
  float ScaleY = 1.0f;
  float Alpha = 1.0f;
  float SoundVolume = 1.0f;
  float ThunderRiskPct = 0.0f;
};

struct SnowSettings {
  float Angle = 0.0f;
  int32_t Quantity = 0;
  int32_t Speed = 0;
  float NoiseStrength = 0.0f;
  Vec3 Position;
};

// Game-wide settings.
class SettingsSO {
 public:
  std::string SavedGameSessionFileName = "SavedGameSession";
  std::string SavedMapCompletionFileName = "SavedMapCompletion";
  std::string SavedGameDataFileName = "SavedGameData";
  bool GameSessionSaveToCloudIfPossible = true;
  bool MapCompletionSaveToCloudIfPossible = true;
  bool GameDataSaveToCloudIfPossible = true;
  int32_t TargetFPS = 30;
  float MaxDurationBetweenClicksForDoubleClick = 0.35f;
  float MaxDistanceBetweenClicksForDoubleClick = 5.0f;
  float MinDistanceForPanning = 1.0f;
  float MinDistanceForZooming = 1.0f;
  bool IsMusicOn = true;
  bool IsSoundOn = true;
  float CameraReferenceScreenRatio = 1.7777778f;
  float CameraPanSpeed = 14.0f;
  float CameraPanSpeedJoystick = 14.0f;
  float CameraZoomSpeedTouch = 0.05f;
  float CameraZoomSpeedMouse = 8.0f;
  float CameraZoomSpeedJoystick = 0.1f;
  float CameraPanTweenDuration = 0.15f;
  float CameraZoomTweenDuration = 0.15f;
  bool DoubleClickToResetCamera = true;
  float CameraOutOfBoundsPanResist = 1.0f;
  float AudioAmbientVolume = 0.05f;
  std::vector<Color> _emitterTypeColors;
  std::vector<Color> _emitterTypeFrequencyLineColors;
  std::vector<float> TimeScaleDaySpeed;
  int32_t UnLockMapEntryIndex = -1;
  Color HighlightColor;
  Color DarkGrayColor;
  Color ShopBrowserItem_BGColor;
  Color ShopBrowserItem_ManagedColor;
  Color EntryMapCompleted_BGColor;
  Color NegativeColor;
  float SceneTransitionDefaultFadeInDuration = 0.4f;
  float SceneTransitionDefaultFadeOutDuration = 0.8f;
  Color SceneTransitionDefaultColor{0.0f, 0.0f, 0.0f, 1.0f};
  Color DayColorMapSprite{1.0f, 1.0f, 1.0f, 1.0f};
  float DayToBrightColorMapSpriteAnimationDuration = 1.0f;
  float DayColorBackgroundGradientDuration = 1.0f;
  float DayColorBackgroundGradientDelay = 0.1f;
  Color BrightColorMapSprite{1.0f, 1.0f, 1.0f, 1.0f};
  float BrightToNightColorMapSpriteAnimationDuration = 1.0f;
  Color NightColorMapSprite{0.0f, 0.0f, 1.0f, 1.0f};
  float NightToBrightColorMapSpriteAnimationDuration = 1.5f;
  float BrightToDayColorMapSpriteAnimationDuration = 1.5f;
  float NightColorBackgroundGradientDuration = 1.5f;
  float NightColorBackgroundGradientDelay = 0.7f;
  Vec2 StarsScaleMinMax{1.0f, 1.5f};
  Vec2 StarsRotationMinMax{-50.0f, 50.0f};
  Vec2 StarsAlphaMinMax{0.2f, 1.0f};
  Vec2 StarsFadeDurationMinMax{0.5f, 2.0f};
  float LostLightingCheckEveryXSeconds = 0.5f;
  float LostLightingRiskPct = 0.15f;
  float LostLightingDurationMin = 0.1f;
  float LostLightingDurationMax = 0.5f;
  std::vector<RainSettings> Rain;
  std::vector<SnowSettings> Snow;
  std::vector<Vec2> ThunderPositions;
  float ThunderCheckEveryXSeconds = 15.0f;
  float ThunderDuration = 0.1f;
  std::vector<std::string> ShootingStarSprites;
  float ShootingStarTimeStartingFromNight = 4.0f;
  Vec2 ShootingStarDirectionMin{1.0f, 1.0f};
  Vec2 ShootingStarDirectionMax{2.0f, 2.0f};
  Vec2 ShootingStarStartPositionMin{-4.0f, 3.0f};
  Vec2 ShootingStarStartPositionMax{4.0f, 5.0f};
  float ShootingStarMoveDurationMin = 1.0f;
  float ShootingStarMoveDurationMax = 2.0f;
  // The engine's fixed simulation step, in seconds.
  float FixedStep = 0.02f;

  Color GetEmitterTypeColor(EmitterTypeEnum type) const;
  Color GetEmitterTypeFrequencyLineColor(EmitterTypeEnum type) const;
  float TimeScaleFor(DaySpeedEnum speed) const;
};

}  // namespace qm
