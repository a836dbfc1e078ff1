// Queries and execution of the player's actions. The query reads the same state the presses
// do (the money, the free shops, the location and its browser, the pending won panel), so what it
// says is what executing the action at that moment does.

#include "simulation/player_actions.h"

#include <vector>

#include "simulation/game_controller.h"
#include "simulation/influencer.h"
#include "simulation/shop.h"

namespace qm {

namespace {

// Linear search by ID, null when no shop has it; callers turn that into a refusal.
ShopController* FindShop(const GameController& game, int32_t id) {
  for (ShopController* shop : game.Shops()) {
    if (shop->ID == id) return shop;
  }
  return nullptr;
}

InfluencerController* FindInfluencer(const GameController& game, int32_t id) {
  for (InfluencerController* influencer : game.Influencers()) {
    if (influencer->ID == id) return influencer;
  }
  return nullptr;
}

// Gives the index used both in the config list and as the browser's item number, or -1. A type
// without levels counts as not offered, which lets QueryShopAction read ShopLevelConfigs[0]
// without a check.
int32_t ItemOf(const std::vector<ShopConfig>& configs, ShopTypeEnum type) {
  for (size_t i = 0; i < configs.size(); ++i) {
    if (configs[i].ShopType == type && !configs[i].ShopLevelConfigs.empty()) return static_cast<int32_t>(i);
  }
  return -1;
}

int32_t ItemOf(const std::vector<InfluencerConfig>& configs, InfluencerTypeEnum type) {
  for (size_t i = 0; i < configs.size(); ++i) {
    if (configs[i].InfluencerType == type) return static_cast<int32_t>(i);
  }
  return -1;
}

// The type whose item an action browses: an upgrade browses the shop's own type.
ShopTypeEnum BrowsedType(const ShopController& shop, const PlayerAction& action) {
  // For an upgrade the action's own shopType is not read, so callers may leave it unset.
  return action.kind == PlayerAction::Kind::UpgradeShop ? shop.ShopType() : action.shopType;
}

// The order of the checks decides the answer: location first, then whether the browser would show
// the action, then the money. A shop that is already open therefore answers NotShown to a
// purchase, however little money there is.
ActionQuery QueryShopAction(const GameController& game, const PlayerAction& action) {
  ActionQuery q;
  const ShopController* shop = FindShop(game, action.location);
  if (shop == nullptr) return {ActionRefusal::NoSuchLocation};
  const int32_t item = ItemOf(shop->ShopConfigs(), BrowsedType(*shop, action));
  bool payableWithFreeShop = true;
  switch (action.kind) {
    case PlayerAction::Kind::BuyShop:
      if (shop->IsOpen() || item < 0) return {ActionRefusal::NotShown};
      break;
    case PlayerAction::Kind::ExchangeShop:
      // Exchanging a shop for its current type is not shown, so it can't cost money for no change.
      if (!shop->IsOpen() || item < 0 || action.shopType == shop->ShopType()) return {ActionRefusal::NotShown};
      break;
    // The remaining shop action is the upgrade. It does not depend on the item found above, only
    // on there being a next level.
    default: {
      if (!shop->IsOpen()) return {ActionRefusal::NotShown};
      const ShopLevelConfig* next = shop->NextUpgradeLevelConfig();
      if (next == nullptr) return {ActionRefusal::LastLevel};
      q.cost = next->BuyingCost;
      // Free shops pay for purchases and exchanges, not for upgrades.
      payableWithFreeShop = false;
      break;
    }
  }
  if (payableWithFreeShop) {
    // Both a purchase and an exchange start at the first level, so that level's price is used,
    // whatever level the replaced shop had. The cases above have already turned away a negative
    // item.
    q.cost = shop->ShopConfigs()[static_cast<size_t>(item)].ShopLevelConfigs[0].BuyingCost;
    q.paidWithFreeShop = game.CurrentNbFreeShop() > 0;
  }
  // Having exactly the price is enough: with a cost of 100, 100 passes and 99 is refused. With a
  // free shop left, the money is not compared at all.
  if (!q.paidWithFreeShop && game.CurrentMoney() < q.cost) {
    q.refusal = ActionRefusal::NotEnoughMoney;
    q.proposesWaiting = game.MapConfig != nullptr && game.MapConfig->AllowAwaitingAction;
  }
  return q;
}

ActionQuery QueryInfluencerAction(const GameController& game, const PlayerAction& action) {
  const InfluencerController* influencer = FindInfluencer(game, action.location);
  if (influencer == nullptr) return {ActionRefusal::NoSuchLocation};
  // Destroying needs only an open influencer; no item is looked up and no cost is reported.
  if (action.kind == PlayerAction::Kind::DestroyInfluencer) {
    return {influencer->IsOpen() ? ActionRefusal::None : ActionRefusal::NotShown};
  }
  const int32_t item = ItemOf(influencer->InfluencerConfigs(), action.influencerType);
  // A purchase needs an empty location; an exchange needs an open one with a different type. Both
  // need the type to be offered here.
  const bool shown = item >= 0 && (action.kind == PlayerAction::Kind::BuyInfluencer
                                       ? !influencer->IsOpen()
                                       : influencer->IsOpen() && influencer->InfluencerType() != action.influencerType);
  if (!shown) return {ActionRefusal::NotShown};
  ActionQuery q;
  q.cost = influencer->InfluencerConfigs()[static_cast<size_t>(item)].BuyingCost;
  // Unlike shops, influencers have no free purchases and no offer to wait.
  if (game.CurrentMoney() < q.cost) q.refusal = ActionRefusal::NotEnoughMoney;
  return q;
}

// A chain type alone is not enough: without a next map there is nothing to chain to.
bool Chained(const GameController::MoneyGoalOffer& offer) {
  return offer.chainType != MapChainingEnum::None && offer.nextMapConfig != nullptr;
}

ActionQuery QueryMoneyGoalAnswer(const GameController& game, const PlayerAction& action) {
  const GameController::MoneyGoalOffer& offer = game.PendingMoneyGoalOffer();
  if (!offer.pending || game.MapConfig == nullptr) return {ActionRefusal::NotOffered};
  if (action.kind == PlayerAction::Kind::ContinueAtMoneyGoal) {
    // ForceToAccept removes the choice to continue only when there really is a next map. A
    // continuable map with ForceToAccept set but no next map can still be continued.
    const bool offered = game.MapConfig->Continuable && !(Chained(offer) && game.MapConfig->ForceToAccept);
    return {offered ? ActionRefusal::None : ActionRefusal::NotOffered};
  }
  // Accepting the chain is an answer only for the Continue chain type; other types are refused
  // here even when a next map is set.
  const bool offered = Chained(offer) && offer.chainType == MapChainingEnum::Continue;
  return {offered ? ActionRefusal::None : ActionRefusal::NotOffered};
}

// Opens the location's browser and presses the item until it is the browsed one: a first press
// may only close the detail popup the browser opened with.
template <class Location, class Press>
void OpenAndBrowse(Location& location, int32_t item, Press press) {
  // No press is made for a negative item or one already browsed. The limit of three presses ends
  // the loop even if the item never becomes the browsed one.
  for (int i = 0; i < 3 && item >= 0 && location.BrowseState().browsingIndex != item; ++i) press(item);
}

ActionResult ExecuteShopAction(GameController& game, const PlayerAction& action) {
  ShopController* shop = FindShop(game, action.location);
  if (shop == nullptr) return ActionResult::Refused;
  // The query and the shop's state are taken before any press, because the presses change both.
  // The result is then worked out by comparing the shop with these values.
  const ActionQuery query = QueryAction(game, action);
  const bool shown = query.refusal != ActionRefusal::NotShown;
  const bool wasOpen = shop->IsOpen();
  const ShopTypeEnum wasType = shop->ShopType();
  const int32_t wasLevel = shop->ShopLevel();

  game.StartEditingShop(*shop);
  OpenAndBrowse(*shop, ItemOf(shop->ShopConfigs(), BrowsedType(*shop, action)),
                [&](int32_t item) { game.AttemptInputBrowseShopItem(*shop, item); });
  const auto press = [&] {
    switch (action.kind) {
      case PlayerAction::Kind::BuyShop: game.AttemptInputBuyShop(*shop); break;
      case PlayerAction::Kind::UpgradeShop: game.AttemptInputUpgradeShop(*shop); break;
      default: game.AttemptInputExchangeShop(*shop); break;
    }
  };
  // Only actions the browser does not show are skipped. A press that lacks the money, or an
  // upgrade at the last level, is still made, so the game responds as it would to the player.
  if (shown) {
    press();
    // The second press accepts the offer to wait for the money.
    if (action.await && game.AwaitingActionShop() != shop && shop->IsProposingAwaitingAction()) press();
  }
  // The press may have closed the browser already, so it is closed here only if it is still
  // displayed.
  if (shop->BrowseState().displayed) game.StopEditingShop(*shop);

  // Each action shows up in a different value: a purchase in IsOpen(), an exchange in the type, an
  // upgrade in the level.
  if (shop->IsOpen() != wasOpen || shop->ShopType() != wasType || shop->ShopLevel() != wasLevel) {
    return ActionResult::Done;
  }
  // Tested after the change, so a purchase that went through is Done. A wait already set on this
  // shop before the call also gives Awaiting.
  if (game.AwaitingActionShop() == shop) return ActionResult::Awaiting;
  if (shown && query.refusal == ActionRefusal::NotEnoughMoney) return ActionResult::NotEnoughMoney;
  return ActionResult::Refused;
}

// Follows the same steps as ExecuteShopAction, without the second press, since influencers have no
// waiting.
ActionResult ExecuteInfluencerAction(GameController& game, const PlayerAction& action) {
  InfluencerController* influencer = FindInfluencer(game, action.location);
  if (influencer == nullptr) return ActionResult::Refused;
  const ActionQuery query = QueryAction(game, action);
  const bool shown = query.refusal != ActionRefusal::NotShown;
  const bool wasOpen = influencer->IsOpen();
  const InfluencerTypeEnum wasType = influencer->InfluencerType();

  game.StartEditingInfluencer(*influencer);
  // Destroying acts on the open influencer, so no item has to be browsed first.
  if (action.kind != PlayerAction::Kind::DestroyInfluencer) {
    OpenAndBrowse(*influencer, ItemOf(influencer->InfluencerConfigs(), action.influencerType),
                  [&](int32_t item) { game.AttemptInputBrowseInfluencerItem(*influencer, item); });
  }
  if (shown) {
    switch (action.kind) {
      case PlayerAction::Kind::BuyInfluencer: game.AttemptInputBuyInfluencer(*influencer); break;
      case PlayerAction::Kind::ExchangeInfluencer: game.AttemptInputExchangeInfluencer(*influencer); break;
      default: game.AttemptInputDestroyInfluencer(*influencer); break;
    }
  }
  if (influencer->BrowseState().displayed) game.StopEditingInfluencer(*influencer);

  // Buying and destroying change IsOpen(), exchanging changes the type.
  if (influencer->IsOpen() != wasOpen || influencer->InfluencerType() != wasType) return ActionResult::Done;
  if (shown && query.refusal == ActionRefusal::NotEnoughMoney) return ActionResult::NotEnoughMoney;
  return ActionResult::Refused;
}

}  // namespace

std::string_view ActionResultName(ActionResult result) {
  switch (result) {
    case ActionResult::Done: return "done";
    case ActionResult::Awaiting: return "awaiting";
    case ActionResult::NotEnoughMoney: return "notEnoughMoney";
    case ActionResult::Refused: return "refused";
  }
  // Reached only by a value outside the enum, which is then named like a refusal.
  return "refused";
}

// Shop and influencer kinds are sorted out first, then starting a day and restarting; what remains
// is treated as an answer to the money goal offer.
ActionQuery QueryAction(const GameController& game, const PlayerAction& action) {
  if (action.IsShopAction()) return QueryShopAction(game, action);
  if (action.IsInfluencerAction()) return QueryInfluencerAction(game, action);
  if (action.kind == PlayerAction::Kind::StartDay) {
    if (game.MapState() != MapStateEnum::AtNight) return {ActionRefusal::NotAtNight};
    for (const ShopController* shop : game.Shops()) {
      // One open shop is enough to start the day.
      if (shop->IsOpen()) return {};
    }
    return {ActionRefusal::NoShopOpen};
  }
  if (action.kind == PlayerAction::Kind::Restart) {
    const MapModel* played = game.Services().userData->GameSession_LastPlayedMap();
    const size_t stored = played != nullptr ? played->Days().size() : 0;
    // The day may equal the number of stored days: with 3 stored, 0 to 3 are accepted, 3 being the
    // one right after the last. Without a played map only 0 is. The sign is tested before the
    // cast, as a negative day would turn into a huge size_t.
    const bool known = action.day >= 0 && static_cast<size_t>(action.day) <= stored;
    return {known ? ActionRefusal::None : ActionRefusal::NoSuchDay};
  }
  return QueryMoneyGoalAnswer(game, action);
}

ActionResult ExecuteAction(GameController& game, const PlayerAction& action) {
  if (action.IsShopAction()) return ExecuteShopAction(game, action);
  if (action.IsInfluencerAction()) return ExecuteInfluencerAction(game, action);
  const ActionQuery query = QueryAction(game, action);
  switch (action.kind) {
    case PlayerAction::Kind::StartDay:
      // With every shop closed the press is still made: it shows the locations' arrows.
      if (query.refusal == ActionRefusal::NotAtNight) return ActionResult::Refused;
      game.AttemptInputStartDay();
      // Whether the press worked is read from the map state afterwards, since NoShopOpen also gets
      // this far.
      return game.MapState() == MapStateEnum::AtDay ? ActionResult::Done : ActionResult::Refused;
    case PlayerAction::Kind::ContinueAtMoneyGoal:
      if (!query.Possible()) return ActionResult::Refused;
      game.AttemptInputContinueThisMilestone();
      return ActionResult::Done;
    case PlayerAction::Kind::ChainAtMoneyGoal:
      if (!query.Possible()) return ActionResult::Refused;
      // The chain is offered only when nextMapConfig is set, so the check above also keeps a null
      // map from being passed on.
      game.AttemptInputChainToNextMilestone(game.PendingMoneyGoalOffer().nextMapConfig);
      return ActionResult::Done;
    case PlayerAction::Kind::Restart:
      if (!query.Possible()) return ActionResult::Refused;
      game.AttemptInputRestart(action.day);
      return ActionResult::Done;
    default: return ActionResult::Refused;
  }
}

}  // namespace qm
