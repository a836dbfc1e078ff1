#pragma once

// The shop browser: a small panel drawn on the map beside a shop location. It lists the shop
// types the location offers in a grid three items wide, shows one type at a time, opens a
// detail popup with the type's figures and shows the one action button that applies (buy on an
// empty location, upgrade on the open shop's own type, exchange on another type). It only
// displays: what is browsed and shown is the ShopController's browse state, which the
// GameController changes and the browser draws.
//
// The panel lives in world space, as a child of the shop object, so it stays attached to its
// location while the camera pans and zooms, and a tap reaches it through the same world-point
// query that finds the locations: its items and action buttons carry colliders named
// "BrowserItemInteractableArea" and "BrowserActionInteractableArea" on the "InGameUI" layer,
// which the map's tap tests before the map itself. At the map's default zoom an item is about
// 60 pixels across on a 1080-pixel-high screen, a comfortable finger target.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "config/configs.h"
#include "config/enums.h"
#include "engine/runtime/scene.h"
#include "simulation/interfaces.h"
#include "ui/ingame/browser_parts.h"
#include "ui/ingame/navigation.h"

namespace qm {

// ---- Items -----------------------------------------------------------------------------------

class ShopBrowserItemUIController : public Component,
                                    public IInGameBrowserItem,
                                    public IInGameBrowserElementSelectable {
 public:
  ShopBrowserItemUIController(std::shared_ptr<const BrowserContext> context, int32_t itemIndex);

  int32_t Index() const override { return _itemIndex; }
  InGameElementTypeEnum ElementType() const override { return InGameElementTypeEnum::Shop; }
  ShopTypeEnum ShopType() const { return _shopType; }

  // Shows a type: background ShopBrowserItem_BGColor, the type's plain icon, no level icon, and
  // the first level's price under it.
  void Initialize(const ShopConfig& config);
  // Marks the item as the open shop at `level`: ShopBrowserItem_ManagedColor, the icon of the
  // type at that level and its level badge when the library has one; the price is hidden.
  void SetManaged(int32_t level);
  void ResetManaged();
  void SetSelected(bool selected);
  void DisplaySelectionVisualizer(bool selected) override;

  bool IsManaged() const { return managed_; }
  bool IsSelected() const;

  // Scene parts.
  ShopTypeEnum _shopType = ShopTypeEnum::None;
  SceneObject* _selection = nullptr;  // the browsed frame
  SpriteRenderer* _shopIcon = nullptr;
  SpriteRenderer* _shopLevelIcon = nullptr;
  ShapeRenderer* _bg = nullptr;
  TextRenderer* _priceTextField = nullptr;
  SceneObject* _selectionVisualizer = nullptr;
  int32_t _itemIndex = -1;

 private:
  std::shared_ptr<const BrowserContext> context_;
  bool managed_ = false;
};

class BrowserBuyShopButtonUIController : public BrowserActionButtonUIController {
 public:
  explicit BrowserBuyShopButtonUIController(std::shared_ptr<const BrowserContext> context)
      : BrowserActionButtonUIController(std::move(context), InGameBrowserActionTypeEnum::BuyShop) {}
  // "" for none, the localised "free" for one, "free  (n)" for more.
  void SetNbFreeShop(int32_t nbFreeShop);
  TextRenderer* _freeShopTextField = nullptr;
};

class BrowserUpgradeShopButtonUIController : public BrowserActionButtonUIController {
 public:
  explicit BrowserUpgradeShopButtonUIController(std::shared_ptr<const BrowserContext> context)
      : BrowserActionButtonUIController(std::move(context), InGameBrowserActionTypeEnum::UpgradeShop) {}
  // The next level's cost: cost text shown, "max" hidden, main sprite white, confirm sprite shown.
  void DisplayCost(std::string cost);
  // At the last level: "max" shown, cost hidden, main sprite grey, confirm sprite hidden.
  void DisplayMax();
  bool IsMax() const { return max_; }

  TextRenderer* _maxTextField = nullptr;
  SpriteRenderer* _mainSprite = nullptr;
  ShapeRenderer* _confirmSprite = nullptr;

 private:
  bool max_ = false;
};

// The confirm/cancel pair that replaces the action buttons while an exchange waits for its
// confirmation.
class ShopBrowserConfirmButtonUIController : public Component {
 public:
  void OnEnable() override;
  void OnDestroy() override;
  // Puts both halves back at their recorded positions, then shakes them in place for 0.2 s
  // (strength 0.2, 30 vibrations, no randomness).
  void Shake();

  ShapeRenderer* _confirmSpriteRenderer = nullptr;
  ShapeRenderer* _cancelSpriteRenderer = nullptr;
  Vec3 _confirmInitialPosition;
  Vec3 _cancelInitialPosition;

 private:
  bool recorded_ = false;
};

// ---- Detail popups ---------------------------------------------------------------------------

// A horizontal gauge: a bar whose horizontal local scale is the value (0..1).
struct BrowserGauge {
  SceneObject* bar = nullptr;
  ShapeRenderer* renderer = nullptr;
  void Set(float value) const;
  float Value() const;
};

class BuyShopDetailPopupUIController : public BasePopupController,
                                       public IInGameBrowserDetailPopup,
                                       public IInGameBrowserElementSelectable {
 public:
  explicit BuyShopDetailPopupUIController(std::shared_ptr<const BrowserContext> context)
      : context_(std::move(context)) {}
  // The type's first level.
  void RefreshView(const ShopConfig& config);
  void DisplaySelectionVisualizer(bool selected) override;

  SpriteRenderer* _shopIcon = nullptr;
  TextRenderer* _capacityTextField = nullptr;
  TextRenderer* _revenuePerWalkerTextField = nullptr;
  TextRenderer* _dismissTimeTextField = nullptr;
  BrowserGauge _capacityGaugeSprite, _revenueGaugeSprite;
  SceneObject* _selectionVisualizer = nullptr;

 private:
  std::shared_ptr<const BrowserContext> context_;
};

class UpgradeShopDetailPopupUIController : public BasePopupController,
                                           public IInGameBrowserDetailPopup,
                                           public IInGameBrowserElementSelectable {
 public:
  explicit UpgradeShopDetailPopupUIController(std::shared_ptr<const BrowserContext> context)
      : context_(std::move(context)) {}
  // The open shop at `levelIndex` against its next level, or in its maximum form at the last.
  void RefreshView(const ShopConfig& config, int32_t levelIndex);
  void DisplaySelectionVisualizer(bool selected) override;

  SpriteRenderer* _shopIcon = nullptr;
  SpriteRenderer* _shopLevelIcon = nullptr;
  ShapeRenderer* _shopArrowIcon = nullptr;
  SpriteRenderer* _upgradedShopIcon = nullptr;
  SpriteRenderer* _upgradedShopLevelIcon = nullptr;
  TextRenderer* _capacityTextField = nullptr;
  TextRenderer* _upgradedCapacityTextField = nullptr;
  TextRenderer* _revenuePerWalkerTextField = nullptr;
  TextRenderer* _upgradedRevenuePerWalkerTextField = nullptr;
  TextRenderer* _dismissTimeTextField = nullptr;
  BrowserGauge _capacityGaugeSprite, _upgradedCapacityGaugeSprite, _revenueGaugeSprite, _upgradedRevenueGaugeSprite;
  SceneObject* _selectionVisualizer = nullptr;

 private:
  std::shared_ptr<const BrowserContext> context_;
};

class ExchangeShopDetailPopupUIController : public BasePopupController,
                                            public IInGameBrowserDetailPopup,
                                            public IInGameBrowserElementSelectable {
 public:
  explicit ExchangeShopDetailPopupUIController(std::shared_ptr<const BrowserContext> context)
      : context_(std::move(context)) {}
  // The open shop (`current` at `currentLevelIndex`) against the first level of `next`.
  void RefreshView(const ShopConfig& current, int32_t currentLevelIndex, const ShopConfig& next);
  void DisplaySelectionVisualizer(bool selected) override;

  SpriteRenderer* _shopIcon = nullptr;
  SpriteRenderer* _shopLevelIcon = nullptr;
  SpriteRenderer* _newShopIcon = nullptr;
  TextRenderer* _capacityTextField = nullptr;
  TextRenderer* _newCapacityTextField = nullptr;
  TextRenderer* _revenuePerWalkerTextField = nullptr;
  TextRenderer* _newRevenuePerWalkerTextField = nullptr;
  TextRenderer* _dismissTimeTextField = nullptr;
  TextRenderer* _newDismissTimeTextField = nullptr;
  BrowserGauge _capacityGaugeSprite, _newCapacityGaugeSprite, _revenueGaugeSprite, _newRevenueGaugeSprite;
  ShapeRenderer* _capacityFrequencySprite = nullptr;
  ShapeRenderer* _revenueFrequencySprite = nullptr;
  SceneObject* _selectionVisualizer = nullptr;

 private:
  std::shared_ptr<const BrowserContext> context_;
};

// ---- The browser -----------------------------------------------------------------------------

class ShopBrowserUIController : public Component, public IShopBrowser, public IInGameSelectableBrowser {
 public:
  explicit ShopBrowserUIController(BrowserContext context);

  // Builds the panel (hidden) under the shop object.
  void Awake() override;
  // While shown, the action buttons follow what the player can afford.
  void Update() override;

  // Called by the ShopController (IShopBrowser): the browser draws the shop's browse state.
  void Init(const std::vector<ShopConfig>* shopConfigs, const ShopBrowseState& state) override;
  void ShowBrowseState(const ShopBrowseState& before, BrowseEvent event, BrowsePress press) override;
  void NotifyButtonActionRefused() override;
  void RefreshButtonView();

  // Controller navigation (IInGameSelectableBrowser).
  IInGameBrowserElementSelectable* FirstSelectable() override;
  IInGameBrowserElementSelectable* FindBrowserSelectable(IInGameBrowserElementSelectable* current,
                                                         MoveDirection moveDir) override;
  IInGameBrowserElementSelectable* BrowsedItemSelectable() override;
  IInGameBrowserElementSelectable* PopupSelectable() override;
  IInGameBrowserElementSelectable* ActionButtonSelectable() override;

  // The state shown.
  int BrowsingIndex() const { return state_->browsingIndex; }
  int ManagingIndex() const { return state_->managingIndex; }
  int ManagingLevelIndex() const { return state_->managingLevelIndex; }
  bool IsDisplayingDetailPopup() const { return state_->displayingDetailPopup; }
  bool IsWaitingForExchangeConfirmation() const { return state_->waitingForExchangeConfirmation; }
  bool IsProposingAwaitingAction() const { return state_->proposingAwaitingAction; }
  int NbFreeShop() const { return state_->nbFreeShop; }
  bool IsDisplayed() const;
  SceneObject& Panel() const { return *_panel; }
  const BrowserContext& Context() const { return *context_; }

  // Scene parts.
  std::vector<ShopBrowserItemUIController*> _shopItems;
  BrowserBuyShopButtonUIController* _buyButton = nullptr;
  BrowserUpgradeShopButtonUIController* _upgradeButton = nullptr;
  BrowserActionButtonUIController* _exchangeButton = nullptr;
  ShopBrowserConfirmButtonUIController* _askForExchangeConfirmationButton = nullptr;
  BuyShopDetailPopupUIController* _buyPopup = nullptr;
  UpgradeShopDetailPopupUIController* _upgradePopup = nullptr;
  ExchangeShopDetailPopupUIController* _exchangePopup = nullptr;
  SpriteRenderer* _delaySpriteRenderer = nullptr;
  // The browsed type's card: its name, its price per walker, and how many walkers it serves at
  // a time for how long.
  browser_parts::InfoParts _browsedInfo;

 private:
  void Build();
  void BuildItems(size_t count);
  void RefreshButtons();
  void RefreshInfo();
  void RefreshAffordability();
  GameController* Game();
  void Display();
  void Hide();
  void ShowDetailPopup();
  void HideDetailPopups();
  const ShopConfig* ConfigAt(int index) const;
  bool IsActionButton(const IInGameBrowserElementSelectable* element) const;
  bool IsPopup(const IInGameBrowserElementSelectable* element) const;

  std::shared_ptr<const BrowserContext> context_;
  SceneObject* _panel = nullptr;
  SceneObject* _itemGrid = nullptr;
  std::vector<ShopConfig> _shopConfigs;
  // The shop's browse state (a closed one until the shop hands its own over).
  ShopBrowseState closed_;
  const ShopBrowseState* state_ = &closed_;
  GameController* game_ = nullptr;
};

// The localisation term of a shop type's name ("shops/square").
std::string_view ShopTypeTerm(ShopTypeEnum type);

// Adds a shop browser to a shop object (MapSceneHooks::addShopBrowser).
ShopBrowserUIController& AddShopBrowser(SceneObject& shopObject, const BrowserContext& context);

}  // namespace qm
