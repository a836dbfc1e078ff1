#pragma once

// Quiet stand-ins for the interface and the view: they keep the state the day loop and the tools
// need and show nothing. quillmark-sim and the tests run the real simulation objects with them
// (and without browsers: the browse state is the shops' and influencers' own).

#include <functional>
#include <string>
#include <string_view>

#include "engine/runtime/scene.h"
#include "simulation/interfaces.h"

namespace qm {

class GameController;

class QuietGameView : public Component, public IGameView {
 public:
  void SetEndOfDay() override {}
  Sequence SetupGame() override;
  void PlayStartDayAnimation() override {}
  void PlayEndDayAnimation() override {}
  void ZoomCamera(float, float) override {}
  bool PanCamera(Vec3, float) override { return false; }
  void RepanCameraInsideBounds() override {}
  void StopAnySounds() override {}
  void ResetCamera() override {}
};

// What the headless interface saw of the milestone's end.
enum class HeadlessOutcome { Playing, MoneyGoalReached, Won, Lost };

// The interface without a screen: it starts the game, listens to input as the real one does
// (not while a day-end or the money goal is being shown), pauses at the money goal and
// reports every call to an optional trace.
class HeadlessGameUI : public Component, public IGameUI {
 public:
  void Awake() override;
  void Start() override;
  void FixedUpdate() override;

  void OnGameControllerPlaceHoldersInstantiated() override { Trace("PlaceHoldersInstantiated"); }
  void SetupGame(int64_t currentMoney, int64_t currentTotalMoney, int32_t currentNbFreeShop, int64_t totalMoneyGoal,
                 int32_t currentDayNumber, int32_t totalDays, const std::string& mapTitle) override;
  void ChangeNavigationMode(NavigationMode, bool) override { Trace("ChangeNavigationMode"); }
  void StartListeningToUserInput() override;
  void OnGameControllerStartingDay() override;
  void OnGameControllerEndingDay(int32_t dayIndex, int64_t currentTotalMoney, int64_t dailyTotalAmountCharged,
                                 int64_t previousBestTotalMoney, int64_t dailyLoanProfit) override;
  void OnGameControllerUpdateTotalMoneyAmount(int64_t currentMoney, int64_t currentTotalMoney,
                                              float goalPercent) override;
  Sequence DoOnGameControllerMoneyGoalIsReached(MapChainingEnum chainType, const MapConfigSO* nextMapConfig) override;
  Sequence DoOnGameControllerEndOfGameWon(const std::string* leaderboard, int64_t previousMaxTotalMoney,
                                          int64_t currentTotalMoney, int64_t totalMoneyGoal) override;
  Sequence DoOnGameControllerEndOfGameLost(int64_t previousMaxTotalMoney, int64_t currentTotalMoney,
                                           int64_t totalMoneyGoal) override;
  bool GameIsPaused() const override { return paused; }

  void OnGameControllerStartEditingShop(ShopController&) override { Trace("StartEditingShop"); }
  void OnGameControllerStopEditingShop() override { Trace("StopEditingShop"); }
  void OnGameControllerStartEditingInfluencer(InfluencerController&) override { Trace("StartEditingInfluencer"); }
  void OnGameControllerStopEditingInfluencer() override { Trace("StopEditingInfluencer"); }
  void OnGameControllerBrowseItem() override { Trace("BrowseItem"); }
  void OnGameControllerBuyShop() override { Trace("BuyShop"); }
  void OnGameControllerBuyInfluencer() override { Trace("BuyInfluencer"); }
  void OnGameControllerNotifyNotEnoughMoney() override;
  void OnGameControllerUpdateCurrentMoneyAmount(int64_t currentMoney) override;
  void OnGameControllerUpdateCurrentFreeShopAmount(int32_t currentNbFreeShop) override;
  void OnGameControllerAddAwaitingAction(const IAwaitingAction& action) override;
  void OnGameControllerResetAwaitingAction() override { Trace("ResetAwaitingAction"); }

  // The choice made at the money goal: resume play (after continuing or chaining).
  void Resume() {
    paused = false;
    outcome = HeadlessOutcome::Playing;
    listening = true;
  }

  GameController* game = nullptr;
  std::function<void(std::string_view)> trace;
  // Called when an awaiting action was carried out during a day, with its shop's ID.
  std::function<void(int32_t shopID)> onAwaitingActionPerformed;
  bool listening = false;
  bool paused = false;
  bool setUp = false;
  HeadlessOutcome outcome = HeadlessOutcome::Playing;
  MapChainingEnum goalChainType = MapChainingEnum::None;
  const MapConfigSO* goalNextMapConfig = nullptr;
  int notEnoughMoneyCount = 0;
  int awaitingActionsAdded = 0;
  int64_t shownMoney = 0;
  int64_t shownTotalMoney = 0;
  int32_t shownFreeShops = 0;
  float shownGoalPercent = 0.0f;
  int32_t shownDayNumber = 0;
  int64_t lastPreviousBest = 0;

 private:
  void Trace(std::string_view what) {
    if (trace) trace(what);
  }
};

}  // namespace qm
