#pragma once

// The GameController: the component on a map's root that runs one milestone. It builds the shops and
// influencers on their locations, restores the stored day to play, runs each day's fixed steps on the
// integer clock, keeps the money, total and debt, stores every ended day and judges the milestone at its
// money goal or on its last day. Every player action (buy, upgrade, exchange, destroy, start the day,
// chain, restart) goes through its AttemptInput... methods, whoever issues it: the interface,
// quillmark-sim or a test.

#include <cstdint>
#include <string>
#include <vector>

#include "config/catalogue.h"
#include "config/configs.h"
#include "engine/runtime/scene.h"
#include "simulation/awaiting_action.h"
#include "simulation/day_history.h"
#include "simulation/interfaces.h"

namespace qm {

class ShopPlaceHolderController;
class ShopController;
class InfluencerPlaceHolderController;
class InfluencerController;
class WalkerEmitterController;
class WalkerController;
class WalkerPool;

// Drives one map milestone: builds the shops and influencers, restores the day to play,
// runs each day on the integer clock in the fixed step, keeps the money accounts, stores
// every ended day and judges the milestone.
class GameController : public Component {
 public:
  // Adds a shop or influencer component to a freshly created object.
  using ShopFactory = std::function<ShopController&(SceneObject&)>;
  using InfluencerFactory = std::function<InfluencerController&(SceneObject&)>;

  GameController(const GameServices& services, std::vector<ShopPlaceHolderController*> shopPlaceHolders,
                 std::vector<WalkerEmitterController*> walkerEmitters,
                 std::vector<InfluencerPlaceHolderController*> influencerPlaceHolders, WalkerPool* walkerPool,
                 ShopFactory makeShop, InfluencerFactory makeInfluencer);

  void Awake() override;
  void FixedUpdate() override;

  // Day loop.
  Sequence InitGame();
  Sequence SetupGameAtSavedDay(int32_t savedDayIndex);
  void StartDay();
  void EndDay();
  void PlayerDoWin(bool isEndOfGame);
  void PlayerDoLose();
  void EarnOrLoseMoney(int32_t amount, int32_t deptPart);
  MapDay GetPastDay() const;

  // Camera forwarding.
  void AttemptZoomCamera(float offset, float speed) { _gameView->ZoomCamera(offset, speed); }
  bool AttemptPanCamera(Vec3 offsetPosition, float speed) { return _gameView->PanCamera(offsetPosition, speed); }
  void RepanCameraInsideBounds() { _gameView->RepanCameraInsideBounds(); }
  void StopAnyViewSounds() { _gameView->StopAnySounds(); }
  void AttemptResetCamera() { _gameView->ResetCamera(); }

  // Player actions.
  void StartEditingShop(ShopController& shop);
  void StopEditingShop(ShopController& shop);
  void AttemptInputBrowseShopItem(ShopController& shop, int32_t itemIndex);
  void AttemptInputBuyShop(ShopController& shop);
  void AttemptInputUpgradeShop(ShopController& shop);
  void AttemptInputExchangeShop(ShopController& shop);
  bool CanBuyShop(const ShopLevelConfig& level) const;
  bool CanUpgradeShop(const ShopLevelConfig* nextLevelConfig) const;
  void StartEditingInfluencer(InfluencerController& influencer);
  void StopEditingInfluencer(InfluencerController& influencer);
  void AttemptInputBrowseInfluencerItem(InfluencerController& influencer, int32_t itemIndex);
  void AttemptInputBuyInfluencer(InfluencerController& influencer);
  void AttemptInputExchangeInfluencer(InfluencerController& influencer);
  bool CanBuyInfluencer(const InfluencerConfig& config) const;
  bool AttemptInputDestroyInfluencer(InfluencerController& influencer);
  void AttemptInputStartDay();
  void DisplayShopPlaceHolderArrows(float delay, float duration);
  void ResetAndHideShopPlaceHolderArrows();
  // Goes on into the next milestone in the same day; returns the part of its goal already made.
  float AttemptInputChainToNextMilestone(const MapConfigSO* nextMapConfig);
  void AttemptInputContinueThisMilestone() {
    _willStopWhenMoneyGoalIsReached = false;
    _moneyGoalOffer = {};
  }
  void AttemptInputRestart(int32_t dayIndex);
  void AttemptInputDisplayWalkerEmitterDetails(WalkerEmitterController& we);
  void AttemptInputDisplayShopDailyData(CapsuleToggleType type);
  void AttemptInputToggleShopDailyData(CapsuleToggleType type);
  void AnimateHideStatData();
  bool TryPerformAwaitingAction();
  // When the interface makes its awaiting-action check, the same rule in the game and in the
  // tools: only while it listens to the player and the game is not paused; by day after every
  // fixed step (so that a day plays the same at every frame rate), by night once per frame.
  enum class AwaitingActionCheck { AfterFixedStep, Frame };
  bool CheckAwaitingAction(AwaitingActionCheck when, bool listening, bool paused);
  void SetAwaitingActionShop(ShopController& shop, std::unique_ptr<AwaitingActionBase> action);
  void ResetAwaitingActionShop();

  // State.
  const MapConfigSO* MapConfig = nullptr;
  const MapEntryConfigSO* MapEntryConfig = nullptr;
  MapStateEnum MapState() const { return _mapState; }
  int32_t CurrentDayIndex() const { return _currentDayIndex; }
  int32_t TotalDaysGoal() const { return _totalDaysGoal; }
  int64_t TotalMoneyGoal() const { return _totalMoneyGoal; }
  int64_t CurrentMoney() const { return _currentMoney; }
  int64_t CurrentTotalMoney() const { return _currentTotalMoney; }
  // The part of the money goal made so far.
  float GoalFraction() const { return static_cast<float>(_currentTotalMoney) / static_cast<float>(_totalMoneyGoal); }
  int64_t CurrentTotalDebt() const { return _currentTotalDebt; }
  int32_t CurrentNbFreeShop() const { return _currentNbFreeShop; }
  int32_t DailyAmountRecoveredLoan() const { return _dailyData_AmountRecoveredLoan; }
  bool WillStopWhenMoneyGoalIsReached() const { return _willStopWhenMoneyGoalIsReached; }
  // What the won panel offers while the money goal has stopped play, until the player answers.
  struct MoneyGoalOffer {
    bool pending = false;
    MapChainingEnum chainType = MapChainingEnum::None;  // None, or how the next milestone follows
    const MapConfigSO* nextMapConfig = nullptr;
  };
  const MoneyGoalOffer& PendingMoneyGoalOffer() const { return _moneyGoalOffer; }
  ShopController* AwaitingActionShop() const { return _awaitingActionShop; }
  float StartDayTimeStamp() const { return START_DAY_TIMESTAMP; }
  // Fixed steps simulated since the start of the current day.
  int32_t DayStepCount() const { return _dayStepCount; }

  const std::vector<ShopPlaceHolderController*>& ShopPlaceHolders() const { return _shopPlaceHolders; }
  const std::vector<WalkerEmitterController*>& WalkerEmitters() const { return _walkerEmitters; }
  const std::vector<ShopController*>& Shops() const { return _shops; }
  const std::vector<InfluencerPlaceHolderController*>& InfluencerPlaceHolders() const {
    return _influencerPlaceHolders;
  }
  const std::vector<InfluencerController*>& Influencers() const { return _influencers; }
  WalkerPool* Pool() const { return _walkerPool; }
  const GameServices& Services() const { return *services_; }

 private:
  const std::string& EntryID() const;
  const MapID& CurrentMapID() const { return MapConfig->MapID; }
  // The shop action that cannot be paid: refuse, propose waiting, or register the wait.
  void ApplyAwaitingActionRule(ShopController& shop, std::unique_ptr<AwaitingActionBase> action);
  // Pays a shop purchase with a free shop or money; false when neither covers it.
  bool PayShopPurchase(int32_t cost);
  // Pays the browsed influencer type and closes the browser; nothing when it cannot be paid.
  const InfluencerConfig* PayInfluencerPurchase(InfluencerController& influencer);

  const GameServices* services_;
  IGameUI* _gameUI = nullptr;
  IGameView* _gameView = nullptr;
  std::vector<ShopPlaceHolderController*> _shopPlaceHolders;
  std::vector<WalkerEmitterController*> _walkerEmitters;
  std::vector<ShopController*> _shops;
  std::vector<InfluencerPlaceHolderController*> _influencerPlaceHolders;
  std::vector<InfluencerController*> _influencers;
  WalkerPool* _walkerPool;
  ShopFactory makeShop_;
  InfluencerFactory makeInfluencer_;

  int32_t _totalDaysGoal = 0;
  int64_t _totalMoneyGoal = -1;
  int32_t _currentDayIndex = 0;
  int64_t _currentMoney = 0;
  int64_t _currentTotalMoney = 0;
  int64_t _currentTotalDebt = 0;
  int32_t _dailyData_AmountRecoveredLoan = 0;
  int32_t _currentNbFreeShop = 0;
  ShopController* _awaitingActionShop = nullptr;
  bool _willStopWhenMoneyGoalIsReached = false;
  MoneyGoalOffer _moneyGoalOffer;
  MapStateEnum _mapState = MapStateEnum::AtNight;
  float START_DAY_TIMESTAMP = 0.0f;
  int32_t _dayStepCount = 0;
};

}  // namespace qm
