#pragma once

// Awaiting actions: a shop purchase, upgrade or exchange the player asked for without the money to
// pay it, kept on its shop until the money in hand covers the cost. At most one waits at a time on a
// map; the GameController carries it out as soon as it can (by day after a fixed step, by night once
// per frame), and the interface shows the pending one through IAwaitingAction.

#include <cstdint>

#include "config/enums.h"

namespace qm {

class ShopController;

// What the interface shows of a pending awaiting action.
class IAwaitingAction {
 public:
  virtual ~IAwaitingAction() = default;
  virtual AwaitingActionTypeEnum ActionType() const = 0;
  virtual int32_t Cost() const = 0;
  virtual ShopTypeEnum ShopType() const = 0;
};

// A shop purchase that waits until the money in hand covers it.
class AwaitingActionBase : public IAwaitingAction {
 public:
  AwaitingActionBase(AwaitingActionTypeEnum type, ShopController* shop, int32_t cost, ShopTypeEnum shopType)
      : _actionType(type), Shop(shop), _cost(cost), _shopType(shopType) {}
  AwaitingActionTypeEnum ActionType() const override { return _actionType; }
  int32_t Cost() const override { return _cost; }
  ShopTypeEnum ShopType() const override { return _shopType; }

 private:
  AwaitingActionTypeEnum _actionType;

 public:
  ShopController* Shop;

 private:
  int32_t _cost;
  ShopTypeEnum _shopType;
};

class AwaitingActionBuyShop : public AwaitingActionBase {
 public:
  AwaitingActionBuyShop(ShopController* shop, int32_t cost, ShopTypeEnum buyType)
      : AwaitingActionBase(AwaitingActionTypeEnum::Buy, shop, cost, buyType) {}
};
class AwaitingActionUpgradeShop : public AwaitingActionBase {
 public:
  AwaitingActionUpgradeShop(ShopController* shop, int32_t cost)
      : AwaitingActionBase(AwaitingActionTypeEnum::Upgrade, shop, cost, ShopTypeEnum::None) {}
};
class AwaitingActionExchangeShop : public AwaitingActionBase {
 public:
  AwaitingActionExchangeShop(ShopController* shop, int32_t cost, ShopTypeEnum exchangeType)
      : AwaitingActionBase(AwaitingActionTypeEnum::Exchange, shop, cost, exchangeType) {}
};

}  // namespace qm
