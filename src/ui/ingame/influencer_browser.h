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

#include "config/enums.h"
#include "config/records.h"
#include "engine/core/render.h"
#include "engine/core/scene.h"
#include "simulation/interfaces.h"
#include "ui/ingame/navigation.h"
#include "ui/ingame/shop_browser.h"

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

  // Called by the InfluencerController (IInfluencerBrowser).
  void Init(const std::vector<InfluencerConfig>* influencerConfigs) override;
  void Initialize(const std::vector<InfluencerConfig>& influencerConfigs);
  void StartBrowsingInfluencerTypes() override;
  void CancelBrowsingInfluencerTypes() override;
  void StartManagingInfluencer(int currentInfluencerConfigIndex) override;
  void CancelManagingInfluencer() override;
  void AttemptInputBrowseInfluencerItem(int itemIndex) override;
  void NotifyButtonActionRefused() override;
  int BrowsingIndex() const override { return _browsingIndex; }
  void CloseAnyDetailPopup();
  void RefreshButtonView();

  // Controller navigation (IInGameSelectableBrowser).
  IInGameBrowserElementSelectable* FirstSelectable() override;
  IInGameBrowserElementSelectable* FindBrowserSelectable(IInGameBrowserElementSelectable* current,
                                                         MoveDirection moveDir) override;
  IInGameBrowserElementSelectable* BrowsedItemSelectable() override;
  IInGameBrowserElementSelectable* PopupSelectable() override;
  IInGameBrowserElementSelectable* ActionButtonSelectable() override;

  // State.
  int ManagingIndex() const { return _managingIndex; }
  bool IsDisplayingDetailPopup() const { return _isDisplayingDetailPopup; }
  bool IsDisplayed() const;
  SceneObject& Panel() const { return *_panel; }

  // Scene parts.
  std::vector<InfluencerBrowserItemUIController*> _influencerItems;
  BrowserActionButtonUIController* _buyButton = nullptr;
  BrowserActionButtonUIController* _destroyButton = nullptr;
  BrowserActionButtonUIController* _exchangeButton = nullptr;
  InfluencerDetailPopupUIController* _detailPopup = nullptr;

 private:
  void Build();
  void BuildItems(size_t count);
  void Display();
  void Hide();
  void SetBrowsingIndex(int newBrowsingIndex);
  void SetManagingIndex(int index);
  void ResetManagingIndex();
  void OpenDetailPopup();

  std::shared_ptr<const BrowserContext> context_;
  SceneObject* _panel = nullptr;
  std::vector<InfluencerConfig> _influencerConfigs;
  int _browsingIndex = -1;
  int _managingIndex = -1;
  bool _isDisplayingDetailPopup = false;
};

// Adds an influencer browser to an influencer object (MapSceneHooks::addInfluencerBrowser).
InfluencerBrowserUIController& AddInfluencerBrowser(SceneObject& influencerObject, const BrowserContext& context);

}  // namespace qm
