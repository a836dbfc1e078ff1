// The day loop and the player's actions on a map. Everything that changes the money happens here, in
// the order of the fixed step, so that a day plays the same in the game, in the tools and in tests.
//
// Contents:
//   Start-up          Awake, InitGame, SetupGameAtSavedDay: the milestone the menus chose, its shops and
//                     influencers built, the stored day restored
//   The day           StartDay; FixedUpdate (shops dismiss and charge, walkers repay loans and move,
//                     emitters send walkers, the day ends or the money goal is reached); EarnOrLoseMoney;
//                     EndDay
//   The outcome       PlayerDoWin, PlayerDoLose, GetPastDay
//   Player actions    editing and browsing, buying, exchanging and upgrading shops and the rule for what
//                     cannot be paid, influencers, starting the day, chaining, restarting, the night's
//                     figures above the shops
//   Awaiting actions  TryPerformAwaitingAction, CheckAwaitingAction and their bookkeeping

#include "simulation/game_controller.h"

#include "engine/runtime/engine.h"
#include "engine/runtime/log.h"
#include "simulation/data_helper.h"
#include "simulation/date_time_helper.h"
#include "simulation/emitter.h"
#include "simulation/influencer.h"
#include "simulation/shop.h"
#include "simulation/walker.h"

namespace qm {

GameController::GameController(const GameServices& services, std::vector<ShopPlaceHolderController*> shopPlaceHolders,
                               std::vector<WalkerEmitterController*> walkerEmitters,
                               std::vector<InfluencerPlaceHolderController*> influencerPlaceHolders,
                               WalkerPool* walkerPool, ShopFactory makeShop, InfluencerFactory makeInfluencer)
    : services_(&services), _shopPlaceHolders(std::move(shopPlaceHolders)), _walkerEmitters(std::move(walkerEmitters)),
      _influencerPlaceHolders(std::move(influencerPlaceHolders)), _walkerPool(walkerPool),
      makeShop_(std::move(makeShop)), makeInfluencer_(std::move(makeInfluencer)) {}

// Needs a MapEntryConfig, so Awake calls it just after a MapConfig has been found.
const std::string& GameController::EntryID() const { return MapEntryConfig->ID; }

// Resolves the chosen map from the user data, then has each place holder build its shop or
// influencer. Without a MapConfig the place holders are still filled, but InitGame ends at once.
void GameController::Awake() {
  WantFixedUpdate();
  _gameUI = object().Get<IGameUI>();
  _gameView = object().Get<IGameView>();
  IUserData& user = *services_->userData;
  const std::string* entryID = user.GameSession_SelectedMapEntryID();
  DebugHelper::Log("UserDataManager.GameSession_SelectedMapEntryID = " +
                   (entryID != nullptr ? *entryID : std::string()));

  const MapEntryConfigLibrarySO& catalogue = *services_->catalogue;
  MapEntryConfig = entryID != nullptr ? catalogue.GetMapEntry(*entryID) : nullptr;
  const MapID* mapID = user.GameSession_SelectedMapID();
  MapConfig = mapID != nullptr ? catalogue.GetMapConfigInMapEntry(MapEntryConfig, *mapID, true) : nullptr;
  DebugHelper::Log(MapConfig == nullptr ? "MapConfig IS NULL" : "MapConfig is not null");

  if (MapConfig != nullptr) {
    // A continuable map stops at its goal just until the player has once reached it. With a goal
    // of 10000, a best total of 8000 stops the day at 10000, while a best of 12000 lets play run
    // to the last day. A map that is not continuable stops regardless of the best total.
    _willStopWhenMoneyGoalIsReached =
        MapConfig->HasMoneyGoal() &&
        (!MapConfig->Continuable || user.GetMapMaxTotalMoney(EntryID(), CurrentMapID()) < MapConfig->TotalMoneyGoal());
  }
  // _shops takes the order of the place holders, and the fixed step charges shops in that order.
  for (ShopPlaceHolderController* location : _shopPlaceHolders) {
    location->InstanciateShop(makeShop_);
    _shops.push_back(location->Shop);
  }
  for (InfluencerPlaceHolderController* location : _influencerPlaceHolders) {
    location->InstanciateInfluencer(makeInfluencer_);
    _influencers.push_back(location->Influencer);
  }
  // Sent once both lists are complete, so the interface can reach every shop and influencer from
  // here on.
  if (_gameUI != nullptr) _gameUI->OnGameControllerPlaceHoldersInstantiated();
}

// Runs at first start and again from AttemptInputRestart. It picks the day to resume from, waits
// until the map is set up, and just then lets the player's input in.
Sequence GameController::InitGame() {
  if (MapConfig == nullptr) co_return;  // nothing to play; already logged
  _gameView->SetEndOfDay();
  // The map's own music wins over the entry's; with neither, the sound service receives null.
  const std::string* music = MapConfig->OverrideMusic ? &*MapConfig->OverrideMusic
                                                      : (MapEntryConfig->Music ? &*MapEntryConfig->Music : nullptr);
  if (services_->sound != nullptr) {
    services_->sound->CrossfadeMusicTo(music, 1.0f);
    services_->sound->UnMuteAmbientGroup();
  }
  // An action left waiting from before a restart would otherwise be paid out of the restored
  // money.
  ResetAwaitingActionShop();

  IUserData& user = *services_->userData;
  // -1 means a fresh start. The stored day is used when the last played map is this one and the
  // player quit while playing; a different map begins a new history.
  int32_t savedDayIndex = -1;
  const MapModel* last = user.GameSession_LastPlayedMap();
  if (last != nullptr && last->MapID() == CurrentMapID()) {
    savedDayIndex = user.GameSession_HasQuitWhilePlaying() ? user.GameSession_LastPlayedMapLastDayIndex() : -1;
  } else {
    user.StartPlayingANewMap(CurrentMapID());
  }
  co_await SetupGameAtSavedDay(savedDayIndex);
  _gameUI->ChangeNavigationMode(NavigationMode::Default, true);
  _gameUI->StartListeningToUserInput();
}

// Puts money, shops and influencers in the state of a stored day, or of a new game. It opens shops
// without closing any, so AttemptInputRestart has to close them beforehand.
Sequence GameController::SetupGameAtSavedDay(int32_t savedDayIndex) {
  _totalDaysGoal = MapConfig->TotalDaysGoal();
  // -1 marks a map without a money goal; EarnOrLoseMoney then reports the goal as fully met.
  _totalMoneyGoal = MapConfig->HasMoneyGoal() ? MapConfig->TotalMoneyGoal() : -1;
  for (WalkerEmitterController* e : _walkerEmitters) {
    e->ResetPercentIndicator();
    e->HideDetailsAndTrailIfAny();
  }

  MapDay saved = savedDayIndex >= 0 ? services_->userData->GetLastPlayedMapDayAtIndex(savedDayIndex) : nullptr;
  // A stored day that cannot be found is logged, and the map starts from its first day instead.
  if (savedDayIndex >= 0 && saved == nullptr) {
    DebugHelper::LogError("SetupGameAtSavedDay: no saved day at index " + std::to_string(savedDayIndex));
  }
  if (saved == nullptr) {
    _currentDayIndex = 0;
    _currentMoney = MapConfig->StartingMoney;
    _currentNbFreeShop = MapConfig->StartingNbFreeShop;
    _currentTotalMoney = 0;
    _currentTotalDebt = 0;
  } else {
    // Index 0 holds the state after the first day, so play resumes at day index 1, which the
    // interface receives as day 2.
    _currentDayIndex = savedDayIndex + 1;
    _currentMoney = saved->CurrentMoney;
    _currentTotalMoney = saved->CurrentTotalMoney;
    _currentTotalDebt = saved->CurrentTotalDebt;
    _currentNbFreeShop = saved->CurrentNbFreeShop;
    // Shops are matched by ID, and a stored shop with no match is passed over. Nothing is paid
    // here, because the stored money already has the purchases taken off.
    for (const ShopModel& model : saved->Shops()) {
      for (ShopController* shop : _shops) {
        if (shop->ID != model.ShopID) continue;
        shop->OpenShop(model.ShopType);
        // A stored level of 2 is replayed as two upgrades. CanUpgrade ends the loop early if the
        // shop now has fewer levels than were stored.
        for (int32_t l = 0; l < model.UpgradeLevel && shop->CanUpgrade(); ++l) shop->UpgradeShop();
        break;
      }
    }
    for (const InfluencerModel& model : saved->Influencers()) {
      for (InfluencerController* influencer : _influencers) {
        if (influencer->ID != model.InfluencerID) continue;
        influencer->OpenInfluencer(model.InfluencerType);
        break;
      }
    }
  }

  // The view's set-up runs alongside the interface's, which starts after the end of the frame. The
  // last wait keeps InitGame from opening input while the view is still busy.
  SequenceHandle view = StartSequence(_gameView->SetupGame());
  _mapState = MapStateEnum::AtNight;
  co_await EndOfFrame();
  _gameUI->SetupGame(_currentMoney, _currentTotalMoney, _currentNbFreeShop, _totalMoneyGoal, _currentDayIndex + 1,
                     _totalDaysGoal, MapEntryConfig->Title());
  co_await Until([view] { return !view.IsRunning(); });
}

// Yesterday's shop figures stay readable through the night and are cleared here. The clock
// restarts at zero, so time stamps count from the start of the day, and the emitters get their due
// times before the state lets FixedUpdate run.
void GameController::StartDay() {
  for (ShopPlaceHolderController* location : _shopPlaceHolders) {
    location->AnimateHideStatData(0.2f);
    location->Shop->ResetDailyData();
  }
  _dailyData_AmountRecoveredLoan = 0;
  START_DAY_TIMESTAMP = 0.0f;
  _dayStepCount = 0;
  const int32_t t0 = DateTimeHelper::FixedToIntTimeStampConverter(0.0f);
  for (WalkerEmitterController* e : _walkerEmitters) e->StartDay(_currentDayIndex, t0);
  _mapState = MapStateEnum::AtDay;
  _gameView->PlayStartDayAnimation();
  _gameUI->OnGameControllerStartingDay();
}

// The order is part of the rules: shops settle first, then walkers repay and move, then emitters
// send new walkers, and last the end of the day and the goal are tested. Moving a step changes
// when money arrives and so how a day plays out.
void GameController::FixedUpdate() {
  if (_mapState != MapStateEnum::AtDay || _gameUI->GameIsPaused()) return;

  _dayStepCount += 1;
  START_DAY_TIMESTAMP += engine().time.fixedStep;
  // Rounding to 10 ms absorbs the small error the float sum gathers. With steps of 0.02 s, the
  // 50th step gives 1000 even if the sum is slightly off 1.0.
  const int32_t t = DateTimeHelper::FixedToIntTimeStampConverter(START_DAY_TIMESTAMP);

  for (ShopController* shop : _shops) {
    if (!shop->IsOpen()) continue;
    int32_t indebted = 0;
    const int32_t amount = shop->DismissAndChargeWalkers(t, indebted);
    EarnOrLoseMoney(amount, indebted);
  }

  const std::vector<WalkerController*>& walkers = _walkerPool->Walkers();
  // The index is negative when no walker is in use, so the loop is then skipped. It is read again
  // on each pass, and free walkers can lie below it, hence the test inside.
  for (int32_t i = 0; i <= _walkerPool->MaxInUseIndex(); ++i) {
    WalkerController* walker = walkers[static_cast<size_t>(i)];
    if (!walker->IsInUse()) continue;
    int32_t debtPart = 0;
    const int32_t repaid = walker->PayDueLoan(t, debtPart);
    // Kept apart from the shops' takings because the end of the day reports repaid loans
    // separately.
    _dailyData_AmountRecoveredLoan += repaid;
    EarnOrLoseMoney(repaid, debtPart);
    walker->MoveAlong(t);
  }

  // Emitters that were already empty leave this true, and one that turns empty in this very step
  // counts as well.
  bool allEmpty = true;
  for (WalkerEmitterController* e : _walkerEmitters) {
    if (!e->IsEmpty()) {
      e->CheckForWalkerEmission(t);
      allEmpty = allEmpty && e->IsEmpty();
    }
  }

  // Both tests are needed: between two emissions the pool may be empty while walkers are still to
  // come, and after the last emission walkers may still be on their way.
  if (_walkerPool->MaxInUseIndex() < 0 && allEmpty) {
    EndDay();
    // Without this return, a last day that ends in a win could also trigger the goal's win below
    // in the same step.
    return;
  }
  // The goal is measured on the total earned, which purchases do not lower, and not on the money
  // in hand.
  if (_willStopWhenMoneyGoalIsReached && _currentTotalMoney >= _totalMoneyGoal) PlayerDoWin(false);
}

// Called for each open shop and each walker in use on every step, so a zero amount returns early
// and spares the interface an update.
void GameController::EarnOrLoseMoney(int32_t amount, int32_t deptPart) {
  if (amount == 0) return;
  _currentMoney += amount;
  _currentTotalMoney += amount;
  _currentTotalDebt += deptPart;
  // A fraction, not a percentage: 7500 of 10000 gives 0.75, and going past the goal gives more
  // than 1.
  const float goalPercent =
      _totalMoneyGoal < 1 ? 1.0f : static_cast<float>(_currentTotalMoney) / static_cast<float>(_totalMoneyGoal);
  _gameUI->OnGameControllerUpdateTotalMoneyAmount(_currentMoney, _currentTotalMoney, goalPercent);
}

void GameController::EndDay() {
  _mapState = MapStateEnum::AtNight;
  // With a goal of 5 days, day indices 0 to 3 lead to another day and index 4 goes on to the
  // outcome below.
  if (_currentDayIndex < _totalDaysGoal - 1) {
    for (WalkerEmitterController* e : _walkerEmitters) e->ResetPercentIndicator();
    int64_t charged = 0;
    int64_t delayed = 0;
    for (ShopController* shop : _shops) {
      charged += shop->DailyData_AmountCharged();
      delayed += shop->DailyData_AmountDelayedByLoan();
    }
    const int64_t repaid = _dailyData_AmountRecoveredLoan;
    IUserData& user = *services_->userData;
    // Read before UpdateSavedGame, so that today's total is compared with earlier results and not
    // with itself.
    const int64_t previousBest = user.GetMapBestTotalMoneyAtIndex(EntryID(), CurrentMapID(), _currentDayIndex);
    // charged + repaid is what came in today. repaid - delayed is the net effect of loans: 300
    // repaid and 500 delayed give -200.
    _gameUI->OnGameControllerEndingDay(_currentDayIndex, _currentTotalMoney, charged + repaid, previousBest,
                                       repaid - delayed);
    // Has to come before the day index is raised, since GetPastDay numbers the snapshot from it.
    user.UpdateSavedGame(EntryID(), CurrentMapID(), GetPastDay(), false);
    _gameView->PlayEndDayAnimation();
    _currentDayIndex += 1;
    return;
  }
  // A total equal to the goal wins, and a map without a money goal ends in a win whatever the
  // total.
  if (MapConfig->HasMoneyGoal() && _currentTotalMoney < _totalMoneyGoal) {
    PlayerDoLose();
  } else {
    PlayerDoWin(true);
  }
}

// With isEndOfGame the run is over. Otherwise the goal was reached during a day: the map stays
// AtDay, so it is GameIsPaused that can hold the fixed steps while the offer is shown.
void GameController::PlayerDoWin(bool isEndOfGame) {
  IUserData& user = *services_->userData;
  if (isEndOfGame) {
    const std::string* leaderboard = nullptr;
    if (MapConfig->HasLeaderboard() && MapConfig->Leaderboard && services_->leaderboards != nullptr) {
      services_->leaderboards->ReportScore(static_cast<int32_t>(_currentTotalMoney), *MapConfig->Leaderboard);
      leaderboard = &*MapConfig->Leaderboard;
    }
    _mapState = MapStateEnum::AtNight;
    for (WalkerEmitterController* e : _walkerEmitters) e->StopEmission();
    // Fetched before the save, so the end screen can set the new total against the earlier
    // maximum.
    const int64_t previousMax = user.GetMapMaxTotalMoney(EntryID(), CurrentMapID());
    user.UpdateSavedGame(EntryID(), CurrentMapID(), GetPastDay(), true);
    StartSequence(
        _gameUI->DoOnGameControllerEndOfGameWon(leaderboard, previousMax, _currentTotalMoney, _totalMoneyGoal));
  } else {
    user.UpdateSavedGame(EntryID(), CurrentMapID(), GetPastDay(), true);
    const MapConfigSO* next = MapEntryConfig->GetNextMilestonedMapConfig(CurrentMapID());
    MapChainingEnum chainType = MapConfig->ChainType;
    // The two are cleared together, so a chain type other than None is offered just with a map to
    // go on to.
    if (chainType == MapChainingEnum::None || next == nullptr) {
      chainType = MapChainingEnum::None;
      next = nullptr;
    }
    _moneyGoalOffer = {true, chainType, next};
    StartSequence(_gameUI->DoOnGameControllerMoneyGoalIsReached(chainType, next));
  }
  // Applies to both kinds of win, so reaching the goal during a day is enough.
  if (MapConfig->Achievement != AchievementEnum::None && services_->achievements != nullptr) {
    services_->achievements->CompleteAchievement(MapConfig->Achievement);
  }
}

void GameController::PlayerDoLose() {
  IUserData& user = *services_->userData;
  const int64_t previousMax = user.GetMapMaxTotalMoney(EntryID(), CurrentMapID());
  user.UpdateSavedGame(EntryID(), CurrentMapID(), GetPastDay(), true);
  StartSequence(_gameUI->DoOnGameControllerEndOfGameLost(previousMax, _currentTotalMoney, _totalMoneyGoal));
}

// Snapshot of the present state; closed shops and influencers are left out. DayIndex is one more
// than the current index, as it counts days played: during the first day, index 0, it is 1.
MapDay GameController::GetPastDay() const {
  std::vector<ShopModel> shops;
  for (const ShopController* shop : _shops) {
    if (shop->IsOpen()) shops.emplace_back(shop->ID, shop->ShopType(), shop->ShopLevel());
  }
  std::vector<InfluencerModel> influencers;
  for (const InfluencerController* influencer : _influencers) {
    if (influencer->IsOpen()) influencers.emplace_back(influencer->ID, influencer->InfluencerType());
  }
  return std::make_shared<const MapDayModel>(_currentDayIndex + 1, _currentMoney, _currentTotalMoney, _currentTotalDebt,
                                             _currentNbFreeShop, std::move(shops), std::move(influencers));
}

// ---- Player actions ----

void GameController::StartEditingShop(ShopController& shop) {
  // Opening the shop that holds the waiting action cancels that action; one waiting on another
  // shop is kept.
  if (_awaitingActionShop != nullptr && _awaitingActionShop->ID == shop.ID) ResetAwaitingActionShop();
  if (shop.IsOpen()) {
    shop.StartManagingShop();
  } else {
    shop.StartBrowsingShopTypes(_currentNbFreeShop);
  }
  _gameUI->OnGameControllerStartEditingShop(shop);
}

// Picks the cancel call by whether the shop is open now, so it has to run before a purchase
// changes that state.
void GameController::StopEditingShop(ShopController& shop) {
  if (shop.IsOpen()) {
    shop.CancelManagingShop();
  } else {
    shop.CancelBrowsingShopTypes();
  }
  _gameUI->OnGameControllerStopEditingShop();
}

void GameController::AttemptInputBrowseShopItem(ShopController& shop, int32_t itemIndex) {
  shop.AttemptInputBrowseShopItem(itemIndex);
  _gameUI->OnGameControllerBrowseItem();
}

// A free shop is spent first, even when the money would cover the price. Returns false with
// nothing changed when neither is enough; money equal to the cost is enough.
bool GameController::PayShopPurchase(int32_t cost) {
  if (_currentNbFreeShop > 0) {
    _currentNbFreeShop -= 1;
    _gameUI->OnGameControllerUpdateCurrentFreeShopAmount(_currentNbFreeShop);
    return true;
  }
  if (_currentMoney >= cost) {
    _currentMoney -= cost;
    _gameUI->OnGameControllerUpdateCurrentMoneyAmount(_currentMoney);
    return true;
  }
  return false;
}

void GameController::AttemptInputBuyShop(ShopController& shop) {
  const ShopConfig* config = shop.CurrentlyBrowsedShop();
  if (config == nullptr || config->ShopLevelConfigs.empty()) return;
  // The first level's price is the price of the shop itself. When it cannot be paid, the cost and
  // type go into an action that may be carried out later.
  const int32_t cost = config->ShopLevelConfigs[0].BuyingCost;
  if (!PayShopPurchase(cost)) {
    ApplyAwaitingActionRule(shop, std::make_unique<AwaitingActionBuyShop>(&shop, cost, config->ShopType));
    return;
  }
  // The shop must still be closed here; after OpenShop, StopEditingShop would end managing instead
  // of browsing.
  StopEditingShop(shop);
  shop.OpenShop(config->ShopType);
  _gameUI->OnGameControllerBuyShop();
}

// Costs the full first-level price of the new type, with no credit for the old shop, and a free
// shop can pay for it.
void GameController::AttemptInputExchangeShop(ShopController& shop) {
  const ShopConfig* config = shop.CurrentlyBrowsedShop();
  if (config == nullptr || config->ShopLevelConfigs.empty()) return;
  const int32_t cost = config->ShopLevelConfigs[0].BuyingCost;
  if (!PayShopPurchase(cost)) {
    ApplyAwaitingActionRule(shop, std::make_unique<AwaitingActionExchangeShop>(&shop, cost, config->ShopType));
    return;
  }
  StopEditingShop(shop);
  shop.ExchangeShop(config->ShopType);
}

// Free shops do not pay for upgrades. A shop with no further level refuses with the negative sound
// and leaves no action waiting.
void GameController::AttemptInputUpgradeShop(ShopController& shop) {
  const ShopLevelConfig* next = shop.NextUpgradeLevelConfig();
  if (next == nullptr) {
    shop.NotifyShopBrowserButtonActionRefused();
    if (services_->sound != nullptr) services_->sound->PlayNegativeSound();
    return;
  }
  if (_currentMoney >= next->BuyingCost) {
    _currentMoney -= next->BuyingCost;
    _gameUI->OnGameControllerUpdateCurrentMoneyAmount(_currentMoney);
    StopEditingShop(shop);
    shop.UpgradeShop();
    return;
  }
  ApplyAwaitingActionRule(shop, std::make_unique<AwaitingActionUpgradeShop>(&shop, next->BuyingCost));
}

// Works over two attempts where the map allows it: the first makes the shop propose to wait, the
// second confirms and stores the action. An action that is not stored is destroyed on return, and
// just the confirming attempt skips the message about missing money.
void GameController::ApplyAwaitingActionRule(ShopController& shop, std::unique_ptr<AwaitingActionBase> action) {
  if (!MapConfig->AllowAwaitingAction) {
    shop.NotifyShopBrowserButtonActionRefused();
  } else if (shop.IsProposingAwaitingAction()) {
    StopEditingShop(shop);
    SetAwaitingActionShop(shop, std::move(action));
    return;
  } else {
    shop.StartShopBrowserProposingAwaitingAction();
  }
  _gameUI->OnGameControllerNotifyNotEnoughMoney();
}

// Follows the same rule as PayShopPurchase without spending anything, so the two have to change
// together.
bool GameController::CanBuyShop(const ShopLevelConfig& level) const {
  return _currentNbFreeShop > 0 || _currentMoney >= level.BuyingCost;
}

bool GameController::CanUpgradeShop(const ShopLevelConfig* nextLevelConfig) const {
  return nextLevelConfig != nullptr && _currentMoney >= nextLevelConfig->BuyingCost;
}

void GameController::StartEditingInfluencer(InfluencerController& influencer) {
  if (influencer.IsOpen()) {
    influencer.StartManagingInfluencer();
  } else {
    influencer.StartBrowsingInfluencerTypes();
  }
  _gameUI->OnGameControllerStartEditingInfluencer(influencer);
}

void GameController::StopEditingInfluencer(InfluencerController& influencer) {
  if (influencer.IsOpen()) {
    influencer.CancelManagingInfluencer();
  } else {
    influencer.CancelBrowsingInfluencerTypes();
  }
  _gameUI->OnGameControllerStopEditingInfluencer();
}

void GameController::AttemptInputBrowseInfluencerItem(InfluencerController& influencer, int32_t itemIndex) {
  influencer.AttemptInputBrowseInfluencerItem(itemIndex);
  _gameUI->OnGameControllerBrowseItem();
}

// Influencers are bought with money alone: free shops do not count and nothing is left waiting.
// Null means nothing was paid and the caller must not open anything. Editing stops here, before
// the caller changes the influencer.
const InfluencerConfig* GameController::PayInfluencerPurchase(InfluencerController& influencer) {
  const InfluencerConfig* config = influencer.CurrentlyBrowsedInfluencer();
  if (config == nullptr) return nullptr;
  if (_currentMoney < config->BuyingCost) {
    influencer.NotifyInfluencerBrowserButtonActionRefused();
    _gameUI->OnGameControllerNotifyNotEnoughMoney();
    return nullptr;
  }
  _currentMoney -= config->BuyingCost;
  _gameUI->OnGameControllerUpdateCurrentMoneyAmount(_currentMoney);
  StopEditingInfluencer(influencer);
  return config;
}

void GameController::AttemptInputBuyInfluencer(InfluencerController& influencer) {
  if (const InfluencerConfig* config = PayInfluencerPurchase(influencer)) {
    influencer.OpenInfluencer(config->InfluencerType);
    _gameUI->OnGameControllerBuyInfluencer();
  }
}

void GameController::AttemptInputExchangeInfluencer(InfluencerController& influencer) {
  if (const InfluencerConfig* config = PayInfluencerPurchase(influencer)) {
    influencer.ExchangeInfluencer(config->InfluencerType);
  }
}

bool GameController::CanBuyInfluencer(const InfluencerConfig& config) const {
  return _currentMoney >= config.BuyingCost;
}

// Gives no money back. Editing is stopped while the influencer is still open, so the managing
// state is the one cancelled.
bool GameController::AttemptInputDestroyInfluencer(InfluencerController& influencer) {
  StopEditingInfluencer(influencer);
  influencer.CloseInfluencer();
  return true;
}

// A day needs at least one open shop; otherwise the arrows point out the place holders for 4.2 s.
void GameController::AttemptInputStartDay() {
  bool anyOpen = false;
  for (const ShopController* shop : _shops) anyOpen = anyOpen || shop->IsOpen();
  if (anyOpen) {
    if (services_->sound != nullptr) services_->sound->PlayPlaySound(0);
    StartDay();
  } else {
    if (services_->sound != nullptr) services_->sound->PlayNegativeSound();
    DisplayShopPlaceHolderArrows(0.0f, 4.2f);
  }
}

void GameController::DisplayShopPlaceHolderArrows(float delay, float duration) {
  for (ShopPlaceHolderController* location : _shopPlaceHolders) location->AnimateDisplayArrow(delay, duration);
}

void GameController::ResetAndHideShopPlaceHolderArrows() {
  for (ShopPlaceHolderController* location : _shopPlaceHolders) location->ResetAndHideArrow();
}

// Swaps in the next map's goals and leaves money, day index, shops and walkers alone, so the game
// carries on from where it stands. nextMapConfig must not be null, which it is in an offer whose
// chain type is None.
float GameController::AttemptInputChainToNextMilestone(const MapConfigSO* nextMapConfig) {
  _moneyGoalOffer = {};
  MapConfig = nextMapConfig;
  _totalDaysGoal = nextMapConfig->TotalDaysGoal();
  _totalMoneyGoal = nextMapConfig->TotalMoneyGoal();
  services_->userData->StartPlayingNextMilestone(nextMapConfig->MapID);
  return GoalFraction();
}

// Clears the board, then lets InitGame rebuild it from the user data. Setting AtNight first stops
// the fixed steps, and the reloaded day is recorded before InitGame reads where to resume.
void GameController::AttemptInputRestart(int32_t dayIndex) {
  _moneyGoalOffer = {};
  _mapState = MapStateEnum::AtNight;
  _gameView->SetEndOfDay();
  _gameView->ResetCamera();
  services_->userData->UpdateLastReloadedDayIndex(dayIndex);
  for (ShopPlaceHolderController* location : _shopPlaceHolders) location->ResetAndHideStatData();
  for (WalkerEmitterController* e : _walkerEmitters) e->StopEmission();
  for (ShopController* shop : _shops) {
    if (shop->IsOpen()) shop->CloseShop();
  }
  for (InfluencerController* influencer : _influencers) {
    if (influencer->IsOpen()) influencer->CloseInfluencer();
    // Done for closed influencers as well, and before the walkers themselves are reset.
    influencer->ResetAndDetachAllWalkers();
  }
  const std::vector<WalkerController*>& walkers = _walkerPool->Walkers();
  for (int32_t i = 0; i <= _walkerPool->MaxInUseIndex(); ++i) {
    WalkerController* walker = walkers[static_cast<size_t>(i)];
    if (walker->IsInUse()) walker->StopWalkingAndReset();
  }
  StartSequence(InitGame());
}

void GameController::AttemptInputDisplayWalkerEmitterDetails(WalkerEmitterController& we) {
  if (_mapState == MapStateEnum::AtNight) {
    // At night the index has already moved on, so the details describe the coming day.
    we.ToggleDisplayDetails(_currentDayIndex);
  } else if (services_->sound != nullptr) {
    services_->sound->PlayNegativeSound();
  }
}

void GameController::AttemptInputDisplayShopDailyData(CapsuleToggleType type) {
  for (ShopPlaceHolderController* location : _shopPlaceHolders) {
    ShopController* shop = location->Shop;
    if (!shop->IsOpen()) {
      location->ResetAndHideStatData();
      continue;
    }
    float occupancy = shop->DailyData_OccupancyRate();
    // With a rate of zero but a maximum above it, half the maximum is shown: a maximum of 0.4
    // gives 0.2.
    if (occupancy <= 0.0f && shop->DailyData_MaxOccupancy() > 0.0f) occupancy = shop->DailyData_MaxOccupancy() * 0.5f;
    // Sales including the part put off by loans: 800 charged and 200 delayed show as 1 000. The
    // cast makes the sum 64-bit.
    const int64_t value = static_cast<int64_t>(shop->DailyData_AmountCharged()) + shop->DailyData_AmountDelayedByLoan();
    StartSequence(location->DoAnimateDisplayStatData(type, DataHelper::FormatMoney(value),
                                                     shop->DailyData_NbRefusedWalker(), occupancy));
  }
}

void GameController::AttemptInputToggleShopDailyData(CapsuleToggleType type) {
  for (ShopPlaceHolderController* location : _shopPlaceHolders) {
    if (location->Shop->IsOpen()) {
      location->ToggleStatDataType(type);
    } else {
      location->ResetAndHideStatData();
    }
  }
}

void GameController::AnimateHideStatData() {
  for (ShopPlaceHolderController* location : _shopPlaceHolders) location->AnimateHideStatData(0.2f);
}

// Carries out the waiting action once the money covers its cost. Returns true just when something
// was performed; free shops are not used.
bool GameController::TryPerformAwaitingAction() {
  if (_awaitingActionShop == nullptr) return false;
  const AwaitingActionBase* action = _awaitingActionShop->AwaitingAction();
  if (action == nullptr || _currentMoney < action->Cost()) return false;
  _currentMoney -= action->Cost();
  _gameUI->OnGameControllerUpdateCurrentMoneyAmount(_currentMoney);
  ShopController& shop = *_awaitingActionShop;
  switch (action->ActionType()) {
    case AwaitingActionTypeEnum::Exchange: shop.ExchangeShop(action->ShopType()); break;
    case AwaitingActionTypeEnum::Upgrade: shop.UpgradeShop(); break;
    case AwaitingActionTypeEnum::Buy: shop.OpenShop(action->ShopType()); break;
  }
  // Comes after the switch because action belongs to the shop and is read up to that point.
  ResetAwaitingActionShop();
  if (services_->sound != nullptr) services_->sound->PlayPerformAwaitingActionSound();
  return true;
}

// By day the action is due in the check after a fixed step, at night in the other one; a check
// that does not match the state does nothing.
bool GameController::CheckAwaitingAction(AwaitingActionCheck when, bool listening, bool paused) {
  if (!listening || paused) return false;
  const MapStateEnum due = when == AwaitingActionCheck::AfterFixedStep ? MapStateEnum::AtDay : MapStateEnum::AtNight;
  return _mapState == due && TryPerformAwaitingAction();
}

void GameController::SetAwaitingActionShop(ShopController& shop, std::unique_ptr<AwaitingActionBase> action) {
  // One action waits at a time across the whole map, so a new one replaces the old.
  ResetAwaitingActionShop();
  // Taken before the move, which empties the pointer but leaves the object where it is; the
  // reference then relies on the shop keeping the action.
  const AwaitingActionBase& ref = *action;
  shop.SetAwaitingAction(std::move(action));
  _awaitingActionShop = &shop;
  _gameUI->OnGameControllerAddAwaitingAction(ref);
  if (services_->sound != nullptr) services_->sound->PlayAddAwaitingActionSound();
}

void GameController::ResetAwaitingActionShop() {
  // Callers may reset freely: with nothing waiting, the interface is not told.
  if (_awaitingActionShop == nullptr) return;
  _awaitingActionShop->ResetAwaitingAction();
  _awaitingActionShop = nullptr;
  _gameUI->OnGameControllerResetAwaitingAction();
}

}  // namespace qm
