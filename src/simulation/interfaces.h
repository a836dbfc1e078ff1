#pragma once

// What the day simulation needs from the rest of the game: the map interface, the view, the
// sound service, achievements, leaderboards and the user data facade. The simulation only
// talks to these interfaces, so the same objects run in the game, in the tools and in tests.

#include <cstdint>
#include <string>

#include "config/catalogue.h"
#include "config/configs.h"
#include "config/enums.h"
#include "engine/runtime/math.h"
#include "engine/runtime/sequence.h"
#include "simulation/browse_state.h"
#include "simulation/day_history.h"

namespace qm {

class ShopController;
class InfluencerController;
class IAwaitingAction;

enum class NavigationMode : int32_t { Default = 0, Location = 1, Browser = 2 };

class IGameUI {
 public:
  virtual ~IGameUI() = default;
  virtual void OnGameControllerPlaceHoldersInstantiated() = 0;
  virtual void SetupGame(int64_t currentMoney, int64_t currentTotalMoney, int32_t currentNbFreeShop,
                         int64_t totalMoneyGoal, int32_t currentDayNumber, int32_t totalDays,
                         const std::string& mapTitle) = 0;
  virtual void ChangeNavigationMode(NavigationMode mode, bool force) = 0;
  virtual void StartListeningToUserInput() = 0;
  virtual void OnGameControllerStartingDay() = 0;
  virtual void OnGameControllerEndingDay(int32_t dayIndex, int64_t currentTotalMoney, int64_t dailyTotalAmountCharged,
                                         int64_t previousBestTotalMoney, int64_t dailyLoanProfit) = 0;
  virtual void OnGameControllerUpdateTotalMoneyAmount(int64_t currentMoney, int64_t currentTotalMoney,
                                                      float goalPercent) = 0;
  virtual Sequence DoOnGameControllerMoneyGoalIsReached(MapChainingEnum chainType,
                                                        const MapConfigSO* nextMapConfig) = 0;
  virtual Sequence DoOnGameControllerEndOfGameWon(const std::string* leaderboard, int64_t previousMaxTotalMoney,
                                                  int64_t currentTotalMoney, int64_t totalMoneyGoal) = 0;
  virtual Sequence DoOnGameControllerEndOfGameLost(int64_t previousMaxTotalMoney, int64_t currentTotalMoney,
                                                   int64_t totalMoneyGoal) = 0;
  virtual bool GameIsPaused() const = 0;

  // Player actions.
  virtual void OnGameControllerStartEditingShop(ShopController& shop) = 0;
  virtual void OnGameControllerStopEditingShop() = 0;
  virtual void OnGameControllerStartEditingInfluencer(InfluencerController& influencer) = 0;
  virtual void OnGameControllerStopEditingInfluencer() = 0;
  virtual void OnGameControllerBrowseItem() = 0;
  virtual void OnGameControllerBuyShop() = 0;
  virtual void OnGameControllerBuyInfluencer() = 0;
  virtual void OnGameControllerNotifyNotEnoughMoney() = 0;
  virtual void OnGameControllerUpdateCurrentMoneyAmount(int64_t currentMoney) = 0;
  virtual void OnGameControllerUpdateCurrentFreeShopAmount(int32_t currentNbFreeShop) = 0;
  virtual void OnGameControllerAddAwaitingAction(const IAwaitingAction& action) = 0;
  virtual void OnGameControllerResetAwaitingAction() = 0;
};

class IGameView {
 public:
  virtual ~IGameView() = default;
  virtual void SetEndOfDay() = 0;
  virtual Sequence SetupGame() = 0;
  virtual void PlayStartDayAnimation() = 0;
  virtual void PlayEndDayAnimation() = 0;
  virtual void ZoomCamera(float offset, float speed) = 0;
  virtual bool PanCamera(Vec3 offsetPosition, float speed) = 0;
  virtual void RepanCameraInsideBounds() = 0;
  virtual void StopAnySounds() = 0;
  virtual void ResetCamera() = 0;
};

class ISoundService {
 public:
  virtual ~ISoundService() = default;
  virtual void CrossfadeMusicTo(const std::string* clip, float volume) = 0;
  virtual void UnMuteAmbientGroup() = 0;
  virtual void PlayPlaySound(int variant) = 0;
  virtual void PlayNegativeSound() = 0;
  virtual void PlayAddAwaitingActionSound() = 0;
  virtual void PlayPerformAwaitingActionSound() = 0;
};

class IAchievementService {
 public:
  virtual ~IAchievementService() = default;
  virtual void CompleteAchievement(AchievementEnum achievement) = 0;
};

class ILeaderboardService {
 public:
  virtual ~ILeaderboardService() = default;
  virtual void ReportScore(int32_t score, const std::string& leaderboard) = 0;
};

// Game controllers' rumble (a shop's construction shakes every controller that can).
class IVibration {
 public:
  virtual ~IVibration() = default;
  virtual void VibrateAll(float motorLevel, float duration) = 0;
};

// The single facade over the player's persistent state, as the day loop uses it.
class IUserData {
 public:
  virtual ~IUserData() = default;
  virtual const std::string* GameSession_SelectedMapEntryID() const = 0;
  virtual const MapID* GameSession_SelectedMapID() const = 0;
  virtual const MapModel* GameSession_LastPlayedMap() const = 0;
  virtual bool GameSession_HasQuitWhilePlaying() const = 0;
  virtual int32_t GameSession_LastPlayedMapLastDayIndex() const = 0;
  virtual MapDay GetLastPlayedMapDayAtIndex(int32_t index) const = 0;
  virtual void StartPlayingANewMap(const MapID& mapID) = 0;
  virtual void StartPlayingNextMilestone(const MapID& nextMapID) = 0;
  virtual void UpdateLastReloadedDayIndex(int32_t dayIndex) = 0;
  virtual int64_t GetMapMaxTotalMoney(const std::string& entryID, const MapID& mapID) const = 0;
  virtual int64_t GetMapBestTotalMoneyAtIndex(const std::string& entryID, const MapID& mapID, int32_t index) const = 0;
  virtual void UpdateSavedGame(const std::string& entryID, const MapID& mapID, MapDay pastDay, bool isEndOfGame) = 0;
};

// What shows a shop location's browser on screen. The state is the shop's (ShopBrowseState);
// the view is told each time it changes, with the state as it was before, and draws the
// difference. Tools and tests build shops without one.
class IShopBrowser {
 public:
  virtual ~IShopBrowser() = default;
  virtual void Init(const std::vector<ShopConfig>* shopConfigs, const ShopBrowseState& state) = 0;
  virtual void ShowBrowseState(const ShopBrowseState& before, BrowseEvent event, BrowsePress press) = 0;
  // A press of an action button was refused.
  virtual void NotifyButtonActionRefused() = 0;
};

class IInfluencerBrowser {
 public:
  virtual ~IInfluencerBrowser() = default;
  virtual void Init(const std::vector<InfluencerConfig>* influencerConfigs, const InfluencerBrowseState& state) = 0;
  virtual void ShowBrowseState(const InfluencerBrowseState& before, BrowseEvent event, BrowsePress press) = 0;
  virtual void NotifyButtonActionRefused() = 0;
};

// Which input device the player used last; selection highlights only show for keyboard and
// game controllers.
class IInputDevices {
 public:
  virtual ~IInputDevices() = default;
  virtual bool LastActiveIsKeyboardOrController() const = 0;
  virtual bool LastActiveIsController() const = 0;
};

// The services and configuration a map scene's simulation objects use.
struct GameServices {
  const SettingsSO* settings = nullptr;
  const MapEntryConfigLibrarySO* catalogue = nullptr;
  const std::vector<ShopConfig>* shopConfigs = nullptr;
  const std::vector<InfluencerConfig>* influencerConfigs = nullptr;
  IUserData* userData = nullptr;
  ISoundService* sound = nullptr;
  IAchievementService* achievements = nullptr;
  ILeaderboardService* leaderboards = nullptr;
  IVibration* vibration = nullptr;
  IInputDevices* inputDevices = nullptr;
};

}  // namespace qm
