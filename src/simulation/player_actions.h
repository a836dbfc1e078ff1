#pragma once

// The player's actions on a map as values: buying, upgrading and exchanging a shop, buying,
// exchanging and destroying an influencer, starting the day, the answer on the won panel when
// the money goal stops play, and restarting at a stored day. Each can be asked about first (QueryAction: what it costs,
// why it would be refused, whether it would be offered to wait for the money) and then done
// (ExecuteAction). A location action is done the way a player does it, through the location's
// browser: open it, press the item of the type until it is the browsed one, press the button
// (twice to accept the offer to wait), and close the browser if it is still open. So
// quillmark-sim, the tests and the hints' solution replay meet the same press rules as taps.

#include <cstdint>
#include <string_view>

#include "config/enums.h"

namespace qm {

class GameController;

struct PlayerAction {
  enum class Kind : uint8_t {
    BuyShop,
    UpgradeShop,
    ExchangeShop,
    BuyInfluencer,
    ExchangeInfluencer,
    DestroyInfluencer,
    StartDay,
    ContinueAtMoneyGoal,  // keep playing this milestone in the same day
    ChainAtMoneyGoal,     // go on into the next milestone in the same day
    Restart,              // the back panel's restart at a stored day
  };

  Kind kind = Kind::StartDay;
  int32_t location = 0;  // the shop or influencer location's id
  ShopTypeEnum shopType = ShopTypeEnum::None;
  InfluencerTypeEnum influencerType = InfluencerTypeEnum::None;
  // A shop action that cannot be paid is left waiting for the money, where the milestone
  // allows it, instead of being refused.
  bool await = false;
  // Restart: the stored days to keep (0 starts the milestone afresh).
  int32_t day = 0;

  static PlayerAction BuyShop(int32_t shop, ShopTypeEnum type, bool await = false) {
    return {Kind::BuyShop, shop, type, InfluencerTypeEnum::None, await};
  }
  static PlayerAction UpgradeShop(int32_t shop, bool await = false) {
    return {Kind::UpgradeShop, shop, ShopTypeEnum::None, InfluencerTypeEnum::None, await};
  }
  static PlayerAction ExchangeShop(int32_t shop, ShopTypeEnum type, bool await = false) {
    return {Kind::ExchangeShop, shop, type, InfluencerTypeEnum::None, await};
  }
  static PlayerAction BuyInfluencer(int32_t influencer, InfluencerTypeEnum type) {
    return {Kind::BuyInfluencer, influencer, ShopTypeEnum::None, type, false};
  }
  static PlayerAction ExchangeInfluencer(int32_t influencer, InfluencerTypeEnum type) {
    return {Kind::ExchangeInfluencer, influencer, ShopTypeEnum::None, type, false};
  }
  static PlayerAction DestroyInfluencer(int32_t influencer) {
    return {Kind::DestroyInfluencer, influencer, ShopTypeEnum::None, InfluencerTypeEnum::None, false};
  }
  static PlayerAction StartDay() { return {Kind::StartDay}; }
  static PlayerAction ContinueAtMoneyGoal() { return {Kind::ContinueAtMoneyGoal}; }
  static PlayerAction ChainAtMoneyGoal() { return {Kind::ChainAtMoneyGoal}; }
  // Restarting is done once the map has set itself up again at that day (a few frames later).
  static PlayerAction Restart(int32_t day) {
    PlayerAction a{Kind::Restart};
    a.day = day;
    return a;
  }

  bool IsShopAction() const { return kind <= Kind::ExchangeShop; }
  bool IsInfluencerAction() const { return kind >= Kind::BuyInfluencer && kind <= Kind::DestroyInfluencer; }
};

// Why an action would not be done.
enum class ActionRefusal : uint8_t {
  None,
  NoSuchLocation,  // no location of the map has the action's id
  NotShown,        // the browser does not show the button (buy on an open shop, exchange for the same type...)
  LastLevel,       // an upgrade of a shop at its last level
  NotEnoughMoney,
  NoShopOpen,  // the day cannot start with every shop closed
  NotAtNight,  // the day has started already
  NotOffered,  // the won panel is not up, or does not offer this answer
  NoSuchDay,   // a restart at a day that is not stored
};

struct ActionQuery {
  ActionRefusal refusal = ActionRefusal::None;
  int64_t cost = 0;               // what the action costs in money, 0 for none
  bool paidWithFreeShop = false;  // a free shop pays it instead of the money
  // Refused for want of money, but the browser offers to wait for it (a second press leaves
  // the action waiting on the shop).
  bool proposesWaiting = false;

  bool Possible() const { return refusal == ActionRefusal::None; }
};

enum class ActionResult : uint8_t {
  Done,            // the location changed, the day started, the answer was taken
  Awaiting,        // the action waits on its shop for the money
  NotEnoughMoney,  // refused with the not-enough-money notice
  Refused,         // refused otherwise
};

// "done", "awaiting", "notEnoughMoney", "refused".
std::string_view ActionResultName(ActionResult result);

ActionQuery QueryAction(const GameController& game, const PlayerAction& action);
ActionResult ExecuteAction(GameController& game, const PlayerAction& action);

}  // namespace qm
