#pragma once

// Shops: the ShopController built on each shop location, its windows, and the location itself
// (ShopPlaceHolderController) with the figures shown above it after a day. A shop takes one walker per
// free window, keeps each for its level's dismiss time and charges it the level's revenue per walker;
// its daily figures (charged, delayed by loans, accepted, refused, occupancy) feed the day's summary.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "config/configs.h"
#include "config/enums.h"
#include "engine/runtime/scene.h"
#include "simulation/awaiting_action.h"
#include "simulation/interfaces.h"

namespace qm {

class WalkerController;

// One window of a shop; the renderer reads its state.
class WindowController {
 public:
  WindowController(ShopTypeEnum type, int32_t level, int32_t indexInLevel)
      : type_(type), level_(level), indexInLevel_(indexInLevel) {}
  WindowStateEnum State() const { return _state; }
  void ChangeState(WindowStateEnum state);
  bool spriteActive() const { return spriteActive_; }
  Color spriteColor() const { return spriteColor_; }
  ShopTypeEnum shopType() const { return type_; }
  int32_t level() const { return level_; }
  int32_t indexInLevel() const { return indexInLevel_; }

 private:
  ShopTypeEnum type_;
  int32_t level_;
  int32_t indexInLevel_;
  WindowStateEnum _state = WindowStateEnum::Unavailable;
  bool spriteActive_ = false;
  Color spriteColor_{0.0f, 0.0f, 0.0f, 1.0f};
};

// The plus marker of an empty location.
struct AddShopVisualState {
  bool visible = true;
  bool tonedDown = false;
};

// The shop built on a shop location.
class ShopController : public Component {
 public:
  ShopController(const GameServices& services, IShopBrowser* browser);
  void Awake() override;
  void Start() override;

  int32_t ID = 0;

  bool IsOpen() const { return _currentShopConfigIndex >= 0; }
  ShopTypeEnum ShopType() const { return IsOpen() ? CurrentConfig().ShopType : ShopTypeEnum::None; }
  int32_t ShopLevel() const { return _currentShopLevelIndex; }
  float DismissTime() const { return _dismissTime; }
  int32_t RevenuePerWalker() const { return _revenuePerWalker; }
  bool CanAcceptWalker() const { return _walkers.size() < _windows.size(); }
  bool CanUpgrade() const { return NextUpgradeLevelConfig() != nullptr; }
  const ShopLevelConfig* NextUpgradeLevelConfig() const;
  const ShopConfig* CurrentlyBrowsedShop() const;
  bool IsProposingAwaitingAction() const { return _browse.proposingAwaitingAction; }
  const std::vector<ShopConfig>& ShopConfigs() const { return *_shopConfigs; }
  int32_t CurrentShopConfigIndex() const { return _currentShopConfigIndex; }
  int32_t WalkersInside() const { return static_cast<int32_t>(_walkers.size()); }
  int32_t WindowCount() const { return static_cast<int32_t>(_windows.size()); }
  const std::vector<WindowController>& Windows() const { return _windows; }

  // False, logged, when the location does not offer the type; the shop then stays closed.
  bool OpenShop(ShopTypeEnum type);
  void UpgradeShop();
  void ExchangeShop(ShopTypeEnum type);
  void CloseShop();
  void ResetDailyData();

  void AcceptWalker(WalkerController* walker);
  void WalkerRefused_Crowded() { DailyData_NbRefusedWalker_ += 1; }
  int32_t DismissAndChargeWalkers(int32_t timeStamp, int32_t& indebted);
  void FreeAllWalkersFromCharge();

  void SetAwaitingAction(std::unique_ptr<AwaitingActionBase> action);
  void ResetAwaitingAction();
  const AwaitingActionBase* AwaitingAction() const { return _awaitingAction.get(); }

  // The browser: its state, changed here and shown by the view when there is one.
  const ShopBrowseState& BrowseState() const { return _browse; }
  void StartManagingShop();
  void CancelManagingShop();
  void StartBrowsingShopTypes(int32_t nbFreeShop);
  void CancelBrowsingShopTypes();
  void StartAskingForExchangeConfirmation();
  void CancelAskingForExchangeConfirmation();
  void StartShopBrowserProposingAwaitingAction();
  void CancelShopBrowserProposingAwaitingAction();
  void NotifyShopBrowserButtonActionRefused();
  void AttemptInputBrowseShopItem(int32_t itemIndex);
  // The browser on screen, or nullptr (tools and tests).
  IShopBrowser* Browser() const { return _shopBrowserUIController; }

  // Selection (keyboard and game controller).
  InGameElementSelectableType ElementSelectableType() const { return InGameElementSelectableType::Shop; }
  Vec2 Position() const { return object().WorldPosition().xy(); }
  void DisplaySelectionVisualizer(bool selected);

  int32_t DailyData_AmountCharged() const { return DailyData_AmountCharged_; }
  int32_t DailyData_NbRefusedWalker() const { return DailyData_NbRefusedWalker_; }
  int32_t DailyData_NbAcceptedWalker() const { return DailyData_NbAcceptedWalker_; }
  float DailyData_OccupancyRate() const { return DailyData_OccupancyRate_; }
  float DailyData_MaxOccupancy() const { return DailyData_MaxOccupancy_; }
  int32_t DailyData_AmountDelayedByLoan() const { return DailyData_AmountDelayedByLoan_; }

  // Presentation state.
  bool _delaySpriteVisible = false;
  bool _selectionVisualizerVisible = false;
  AddShopVisualState _addShopVisual;
  int32_t constructionSmokeCount = 0;  // smoke effects started, for the view

 private:
  const ShopConfig& CurrentConfig() const { return (*_shopConfigs)[static_cast<size_t>(_currentShopConfigIndex)]; }

  const GameServices* services_;
  int32_t _currentShopConfigIndex = -1;
  int32_t _currentShopLevelIndex = -1;
  int32_t _revenuePerWalker = 0;
  float _dismissTime = 0.0f;
  std::vector<WalkerController*> _walkers;
  std::vector<WindowController> _windows;
  int32_t DailyData_AmountCharged_ = 0;
  int32_t DailyData_NbRefusedWalker_ = 0;
  int32_t DailyData_NbAcceptedWalker_ = 0;
  float DailyData_OccupancyRate_ = 0.0f;
  float DailyData_MaxOccupancy_ = 0.0f;
  int32_t DailyData_AmountDelayedByLoan_ = 0;
  IShopBrowser* _shopBrowserUIController;
  ShopBrowseState _browse;
  // Applies a change to the browser's state and shows it.
  template <class Change>
  void ChangeBrowse(BrowseEvent event, Change change);
  const std::vector<ShopConfig>* _shopConfigs;
  std::unique_ptr<AwaitingActionBase> _awaitingAction;
};

// A label or icon above a shop location: what the renderer reads.
struct StatElementState {
  bool active = false;
  Vec3 localPosition;
  Vec3 recordedPosition;
  Vec3 scale{0.0f, 0.0f, 1.0f};
  float alpha = 1.0f;
  std::string text;
  std::string sprite;
};

// A shop location of the map.
class ShopPlaceHolderController : public Component {
 public:
  ShopPlaceHolderController(int32_t id, const GameServices& services) : _id(id), services_(&services) {}
  void Awake() override;
  void OnDestroy() override;

  int32_t ID() const { return _id; }
  ShopController* Shop = nullptr;

  // Creates the shop object; `makeShop` adds the shop component to it.
  void InstanciateShop(const std::function<ShopController&(SceneObject&)>& makeShop);
  Sequence DoAnimateDisplayStatData(CapsuleToggleType type, std::string value, int32_t nbRefused, float occupancyRate);
  void ToggleStatDataType(CapsuleToggleType type);
  void AnimateHideStatData(float duration);
  void ResetAndHideStatData();
  void AnimateDisplayArrow(float delay, float duration);
  void ResetAndHideArrow();

  StatElementState _statDataTextField, _occupancyRateTextField, _occupancySprite, _nbRefusedTextField, _refusedEmoticon,
      _arrow, _locationGlyph;
  bool _bgVisible = true;

 private:
  StatElementState* StatElements(size_t i);
  int32_t _id;
  const GameServices* services_;
  std::string _revenueTarget;  // text the revenue counter settles on
  uint32_t _scramble = 0;
};

}  // namespace qm
