#pragma once

// The influencer browser, the shop browser's counterpart on influencer locations: a row of the
// influencer types the location offers, a one-line description popup of the type looked at,
// and the one action that applies (buy on an empty location, destroy on the type in place,
// exchange on another type). Drawn in world space beside its location like the shop browser,
// with the same interactable areas, navigation rules and highlights.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "config/configs.h"
#include "config/enums.h"
#include "engine/draw/render.h"
#include "engine/runtime/scene.h"
#include "simulation/interfaces.h"
#include "ui/ingame/browser_parts.h"
#include "ui/ingame/navigation.h"

namespace qm {

class InfluencerBrowserItemUIController : public Component,
                                          public IInGameBrowserItem,
                                          public IInGameBrowserElementSelectable {
 public:
  InfluencerBrowserItemUIController(std::shared_ptr<const BrowserContext> context, int32_t itemIndex);

  int32_t Index() const override { return _itemIndex; }
  InGameElementTypeEnum ElementType() const override { return InGameElementTypeEnum::Influencer; }
  InfluencerTypeEnum InfluencerType() const { return _influencerType; }

  // Background ShopBrowserItem_BGColor and the type's icon; the price under it.
  void Initialize(InfluencerTypeEnum influencerType, int32_t buyingCost);
  // ShopBrowserItem_ManagedColor while the type is in place, else ShopBrowserItem_BGColor.
  void SetManaged(bool managed);
  void SetSelected(bool selected);
  void DisplaySelectionVisualizer(bool selected) override;

  bool IsManaged() const { return managed_; }
  bool IsSelected() const;

  // Scene parts.
  SceneObject* _selection = nullptr;
  SpriteRenderer* _influencerIcon = nullptr;
  ShapeRenderer* _bg = nullptr;
  TextRenderer* _priceTextField = nullptr;
  SceneObject* _selectionVisualizer = nullptr;
  int32_t _itemIndex = -1;
  InfluencerTypeEnum _influencerType = InfluencerTypeEnum::None;

 private:
  std::shared_ptr<const BrowserContext> context_;
  bool managed_ = false;
};

class InfluencerDetailPopupUIController : public BasePopupController,
                                          public IInGameBrowserDetailPopup,
                                          public IInGameBrowserElementSelectable {
 public:
  explicit InfluencerDetailPopupUIController(std::shared_ptr<const BrowserContext> context)
      : context_(std::move(context)) {}
  // Shows the description, broken into the popup's lines at word boundaries.
  void RefreshView(std::string description);
  void Display() { Show(); }
  void DisplaySelectionVisualizer(bool selected) override;
  const std::string& Description() const { return description_; }

  // The description's lines, top to bottom; the ones not needed are empty.
  std::vector<TextRenderer*> _descriptionTextField;
  SceneObject* _selectionVisualizer = nullptr;

 private:
  std::shared_ptr<const BrowserContext> context_;
  std::string description_;
};

class InfluencerBrowserUIController : public Component, public IInfluencerBrowser, public IInGameSelectableBrowser {
 public:
  explicit InfluencerBrowserUIController(BrowserContext context);

  // Builds the panel (hidden) under the influencer object.
  void Awake() override;
  // While shown, the action buttons follow what the player can afford.
  void Update() override;

  // Called by the InfluencerController (IInfluencerBrowser): the browser draws the influencer's
  // browse state.
  void Init(const std::vector<InfluencerConfig>* influencerConfigs, const InfluencerBrowseState& state) override;
  void ShowBrowseState(const InfluencerBrowseState& before, BrowseEvent event, BrowsePress press) override;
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
  bool IsDisplayingDetailPopup() const { return state_->displayingDetailPopup; }
  bool IsDisplayed() const;
  SceneObject& Panel() const { return *_panel; }

  // Scene parts.
  std::vector<InfluencerBrowserItemUIController*> _influencerItems;
  BrowserActionButtonUIController* _buyButton = nullptr;
  BrowserActionButtonUIController* _destroyButton = nullptr;
  BrowserActionButtonUIController* _exchangeButton = nullptr;
  InfluencerDetailPopupUIController* _detailPopup = nullptr;
  // The browsed type's card: its name and what it does to the walkers in its area.
  browser_parts::InfoParts _browsedInfo;

 private:
  void RefreshAffordability();
  void Build();
  void BuildItems(size_t count);
  void Display();
  void Hide();
  void ShowDetailPopup();
  bool IsBrowsing() const;

  std::shared_ptr<const BrowserContext> context_;
  SceneObject* _panel = nullptr;
  std::vector<InfluencerConfig> _influencerConfigs;
  // The influencer's browse state (a closed one until the influencer hands its own over).
  InfluencerBrowseState closed_;
  const InfluencerBrowseState* state_ = &closed_;
  GameController* game_ = nullptr;
};

// Adds an influencer browser to an influencer object (MapSceneHooks::addInfluencerBrowser).
InfluencerBrowserUIController& AddInfluencerBrowser(SceneObject& influencerObject, const BrowserContext& context);

}  // namespace qm
