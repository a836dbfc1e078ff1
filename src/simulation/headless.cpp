// The quiet stand-ins of headless.h. The interface starts the game, stops listening while a day's
// summary or the won panel would be on screen, pauses at the money goal and makes the awaiting-action
// check after every fixed step, as the real one does.

#include "simulation/headless.h"

#include "simulation/game_controller.h"
#include "simulation/shop.h"

namespace qm {

// The co_return is what makes this a coroutine: it yields a Sequence that ends without waiting, so
// a caller that waits for the view's setup is not held up.
Sequence QuietGameView::SetupGame() { co_return; }

// The controller is looked up on the same object. Start and FixedUpdate both test the pointer, so
// they do nothing when it is null.
void HeadlessGameUI::Awake() {
  game = object().Get<GameController>();
  WantFixedUpdate();
}

void HeadlessGameUI::Start() {
  if (game != nullptr) game->StartSequence(game->InitGame());
}

void HeadlessGameUI::FixedUpdate() {
  if (game == nullptr) return;
  const ShopController* shop = game->AwaitingActionShop();
  // The ID is read before the check, because carrying out the action may change which shop
  // AwaitingActionShop() returns. It is 0 when no shop is waiting.
  const int32_t shopID = shop != nullptr ? shop->ID : 0;
  if (game->CheckAwaitingAction(GameController::AwaitingActionCheck::AfterFixedStep, listening, paused) &&
      onAwaitingActionPerformed) {
    onAwaitingActionPerformed(shopID);
  }
}

// Clears the pause and the outcome of an earlier run, so the same object can be set up again after
// a win, a loss or the money goal. Listening is left as it was until StartListeningToUserInput
// turns it on.
void HeadlessGameUI::SetupGame(int64_t currentMoney, int64_t currentTotalMoney, int32_t currentNbFreeShop, int64_t,
                               int32_t currentDayNumber, int32_t, const std::string&) {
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
  // Both flags are handed to CheckAwaitingAction in FixedUpdate, and Resume() reverses them
  // together with the outcome. The chain type and next map are stored so that the code driving the
  // run can choose between continuing and chaining.
  paused = true;
  listening = false;
  outcome = HeadlessOutcome::MoneyGoalReached;
  goalChainType = chainType;
  goalNextMapConfig = nextMapConfig;
  Trace("MoneyGoalIsReached");
  co_return;
}

// Unlike the money goal, the end of the game sets no pause: GameIsPaused() keeps its value and
// just the listening stops.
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
  // SetupGame does not reset this count, so it adds up over restarts on the same object.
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
