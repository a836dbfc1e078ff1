#include "simulation/headless.h"

#include "simulation/game_controller.h"
#include "simulation/shop.h"

namespace qm {

void HeadlessShopBrowser::StartManagingShop(int currentShopConfigIndex, int currentShopLevelIndex) {
  displayed = true;
  managing = true;
  managedConfigIndex = currentShopConfigIndex;
  managedLevelIndex = currentShopLevelIndex;
  browsingIndex = currentShopConfigIndex;
  proposingAwaitingAction = false;
  askingForExchangeConfirmation = false;
}

void HeadlessShopBrowser::CancelManagingShop() {
  displayed = false;
  managing = false;
  proposingAwaitingAction = false;
  askingForExchangeConfirmation = false;
}

void HeadlessShopBrowser::StartBrowsingShopTypes(int free) {
  nbFreeShop = free;
  browsingIndex = -1;
  displayed = true;
  managing = false;
  proposingAwaitingAction = false;
}

void HeadlessShopBrowser::CancelBrowsingShopTypes() {
  displayed = false;
  proposingAwaitingAction = false;
}

void HeadlessShopBrowser::AttemptInputBrowseShopItem(int itemIndex) {
  if (itemIndex != browsingIndex) {
    proposingAwaitingAction = false;
    askingForExchangeConfirmation = false;
  }
  browsingIndex = itemIndex;
}

void HeadlessInfluencerBrowser::StartManagingInfluencer(int currentInfluencerConfigIndex) {
  displayed = true;
  managing = true;
  managedConfigIndex = currentInfluencerConfigIndex;
  browsingIndex = currentInfluencerConfigIndex;
}
void HeadlessInfluencerBrowser::CancelManagingInfluencer() {
  displayed = false;
  managing = false;
}
void HeadlessInfluencerBrowser::StartBrowsingInfluencerTypes() {
  browsingIndex = -1;
  displayed = true;
  managing = false;
}
void HeadlessInfluencerBrowser::CancelBrowsingInfluencerTypes() { displayed = false; }
void HeadlessInfluencerBrowser::AttemptInputBrowseInfluencerItem(int itemIndex) { browsingIndex = itemIndex; }

Sequence QuietGameView::SetupGame() { co_return; }

void HeadlessGameUI::Awake() {
  game = object().Get<GameController>();
  WantFixedUpdate();
}

void HeadlessGameUI::Start() {
  if (game != nullptr) game->StartSequence(game->InitGame());
}

void HeadlessGameUI::FixedUpdate() {
  // The awaiting-action check. The interface makes it in every frame in which it listens;
  // making it after every fixed step instead keeps a day identical at every frame rate.
  if (!listening || paused || game == nullptr || game->MapState() != MapStateEnum::AtDay) return;
  const ShopController* shop = game->AwaitingActionShop();
  const int32_t shopID = shop != nullptr ? shop->ID : 0;
  if (game->TryPerformAwaitingAction() && onAwaitingActionPerformed) onAwaitingActionPerformed(shopID);
}

void HeadlessGameUI::SetupGame(int64_t currentMoney, int64_t currentTotalMoney, int32_t currentNbFreeShop,
                               int64_t, int32_t currentDayNumber, int32_t, const std::string&) {
  shownMoney = currentMoney;
  shownTotalMoney = currentTotalMoney;
  shownFreeShops = currentNbFreeShop;
  shownDayNumber = currentDayNumber;
  setUp = true;
  outcome = HeadlessOutcome::Playing;
  paused = false;
  Trace("SetupGame");
}

void HeadlessGameUI::StartListeningToUserInput() {
  listening = true;
  Trace("StartListeningToUserInput");
}

void HeadlessGameUI::OnGameControllerStartingDay() { Trace("StartingDay"); }

void HeadlessGameUI::OnGameControllerEndingDay(int32_t, int64_t, int64_t, int64_t previousBestTotalMoney, int64_t) {
  // The summary takes the screen; listening resumes with the next night.
  listening = false;
  lastPreviousBest = previousBestTotalMoney;
  Trace("EndingDay");
}

void HeadlessGameUI::OnGameControllerUpdateTotalMoneyAmount(int64_t currentMoney, int64_t currentTotalMoney,
                                                            float goalPercent) {
  shownMoney = currentMoney;
  shownTotalMoney = currentTotalMoney;
  shownGoalPercent = goalPercent;
}

Sequence HeadlessGameUI::DoOnGameControllerMoneyGoalIsReached(MapChainingEnum chainType,
                                                              const MapConfigSO* nextMapConfig) {
  paused = true;
  listening = false;
  outcome = HeadlessOutcome::MoneyGoalReached;
  goalChainType = chainType;
  goalNextMapConfig = nextMapConfig;
  Trace("MoneyGoalIsReached");
  co_return;
}

Sequence HeadlessGameUI::DoOnGameControllerEndOfGameWon(const std::string*, int64_t, int64_t, int64_t) {
  listening = false;
  outcome = HeadlessOutcome::Won;
  Trace("EndOfGameWon");
  co_return;
}

Sequence HeadlessGameUI::DoOnGameControllerEndOfGameLost(int64_t, int64_t, int64_t) {
  listening = false;
  outcome = HeadlessOutcome::Lost;
  Trace("EndOfGameLost");
  co_return;
}

void HeadlessGameUI::OnGameControllerNotifyNotEnoughMoney() {
  notEnoughMoneyCount += 1;
  Trace("NotifyNotEnoughMoney");
}

void HeadlessGameUI::OnGameControllerUpdateCurrentMoneyAmount(int64_t currentMoney) {
  shownMoney = currentMoney;
  Trace("UpdateCurrentMoneyAmount");
}

void HeadlessGameUI::OnGameControllerUpdateCurrentFreeShopAmount(int32_t currentNbFreeShop) {
  shownFreeShops = currentNbFreeShop;
  Trace("UpdateCurrentFreeShopAmount");
}

void HeadlessGameUI::OnGameControllerAddAwaitingAction(const IAwaitingAction&) {
  awaitingActionsAdded += 1;
  Trace("AddAwaitingAction");
}

}  // namespace qm
