#pragma once

// Directional selection on a map for the keyboard and game controllers: the selection
// interfaces that map elements and browsers implement and the navigation controller that owns
// the selection; the button helpers it works with are in ui/kit/buttons.h.

#include <cstdint>
#include <functional>
#include <span>
#include <string_view>
#include <vector>

#include "config/enums.h"
#include "engine/runtime/event.h"
#include "engine/runtime/math.h"
#include "engine/runtime/scene.h"
#include "engine/ui/ui.h"
#include "ui/kit/buttons.h"

namespace qm {

class ShopController;
class InfluencerController;
class WalkerEmitterController;
class IInGameSelectableBrowser;

// ---- Selection interfaces ----------------------------------------------------------------------

// A map element the navigation can select: a shop, an influencer or a walker emitter.
class IInGameElementSelectable {
 public:
  virtual ~IInGameElementSelectable() = default;
  virtual InGameElementSelectableType ElementSelectableType() const = 0;
  // Position on the map (world units).
  virtual Vec2 Position() const = 0;
  // The element's browser, or nullptr (walker emitters have none).
  virtual IInGameSelectableBrowser* Browser() const = 0;
  virtual void DisplaySelectionVisualizer(bool selected) = 0;
};

enum class InGameBrowserElementSelectableType : int32_t { Unknown = -1, Item = 0, ActionButton = 1, DetailPopup = 2 };

// An item, action button or detail popup of a browser.
class IInGameBrowserElementSelectable {
 public:
  virtual ~IInGameBrowserElementSelectable() = default;
  virtual void DisplaySelectionVisualizer(bool selected) = 0;
};

// The shop and influencer browsers, as the navigation moves inside them.
class IInGameSelectableBrowser {
 public:
  virtual ~IInGameSelectableBrowser() = default;
  virtual IInGameBrowserElementSelectable* FirstSelectable() = 0;
  // The element reached from `current` in `moveDir`, or nullptr.
  virtual IInGameBrowserElementSelectable* FindBrowserSelectable(IInGameBrowserElementSelectable* current,
                                                                 MoveDirection moveDir) = 0;
  // The browsed item when the browsing index is valid, else nullptr.
  virtual IInGameBrowserElementSelectable* BrowsedItemSelectable() = 0;
  // The detail popup while one is shown, else nullptr.
  virtual IInGameBrowserElementSelectable* PopupSelectable() = 0;
  virtual IInGameBrowserElementSelectable* ActionButtonSelectable() = 0;
};

struct IInGameElementSelectableEventArgs {
  IInGameElementSelectable* Value = nullptr;
};
struct IInGameBrowserElementSelectableEventArgs {
  IInGameBrowserElementSelectable* Selectable = nullptr;
};

// ---- Browser interfaces (shared by the shop and influencer browsers) ---------------------------

enum class InGameElementTypeEnum : int32_t { Undefined = 0, Shop = 1, Influencer = 2, WalkerEmitter = 3 };

enum class InGameBrowserActionTypeEnum : int32_t {
  Undefined = 0,
  BuyShop = 1,
  UpgradeShop = 2,
  ExchangeShop = 3,
  BuyInfluencer = 11,
  DestroyInfluencer = 12,
  ExchangeInfluencer = 13,
};

// "Undefined", "Shop", ... for logs.
std::string_view NameOf(InGameElementTypeEnum type);
std::string_view NameOf(InGameBrowserActionTypeEnum type);

// An item of a browser: its position in the browser and the kind of element it belongs to.
class IInGameBrowserItem {
 public:
  virtual ~IInGameBrowserItem() = default;
  virtual int32_t Index() const = 0;
  virtual InGameElementTypeEnum ElementType() const = 0;
};

// The action button of a browser.
class IInGameBrowserActionButton {
 public:
  virtual ~IInGameBrowserActionButton() = default;
  virtual InGameBrowserActionTypeEnum ActionType() const = 0;
};

// Marks a browser element as a detail popup (submitting it submits the browsed item).
class IInGameBrowserDetailPopup {
 public:
  virtual ~IInGameBrowserDetailPopup() = default;
};

// ---- Map elements as selectables ---------------------------------------------------------------

// Presents a shop, an influencer or a walker emitter of the simulation to the navigation. The
// in-game interface makes one per element when the locations are built.
class MapElementSelectable final : public IInGameElementSelectable {
 public:
  explicit MapElementSelectable(ShopController& shop) : shop_(&shop) {}
  explicit MapElementSelectable(InfluencerController& influencer) : influencer_(&influencer) {}
  explicit MapElementSelectable(WalkerEmitterController& emitter) : emitter_(&emitter) {}

  InGameElementSelectableType ElementSelectableType() const override;
  Vec2 Position() const override;
  // The shop's or influencer's browser when it implements IInGameSelectableBrowser.
  IInGameSelectableBrowser* Browser() const override;
  void DisplaySelectionVisualizer(bool selected) override;

  ShopController* Shop() const { return shop_; }
  InfluencerController* Influencer() const { return influencer_; }
  WalkerEmitterController* Emitter() const { return emitter_; }

 private:
  ShopController* shop_ = nullptr;
  InfluencerController* influencer_ = nullptr;
  WalkerEmitterController* emitter_ = nullptr;
};

// ---- The navigation controller -----------------------------------------------------------------

// Owns the selection among the map's elements and inside the open element's browser. It lives
// on an object of the in-game canvas and receives the event system's move, submit and deselect
// events while that object is the current selection.
class InGameNavigationController : public Component,
                                   public IMoveHandler,
                                   public ISubmitHandler,
                                   public IDeselectHandler {
 public:
  // During a day, only the always-selectable elements are candidates of a move.
  bool _filterSelectableDuringDay = true;

  Event<InGameNavigationController*, IInGameElementSelectableEventArgs> OnElementSubmitEvent;
  Event<InGameNavigationController*, IInGameBrowserElementSelectableEventArgs> OnBrowserElementSubmitEvent;
  Event<InGameNavigationController*, const BaseEventData&> OnDeselectEvent;

  // Reads the repeat delay from the current event system (1 / its actions per second).
  void Awake() override;

  void InitializeSelectables(std::vector<IInGameElementSelectable*> alwaysSelectables,
                             std::vector<IInGameElementSelectable*> nightOnlySelectables);
  void SetAtDay(bool isAtDay) { _isAtDay = isAtDay; }
  void OnStartEditingElement(IInGameElementSelectable* element);
  void OnStopEditingElement();
  void OnBrowsingBrowserItem();
  void SelectDefaultElement();

  // From the event system.
  void OnMove(AxisEventData& eventData) override;
  void OnSubmit(BaseEventData& eventData) override;
  void OnDeselect(BaseEventData& eventData) override;
  // The same without event data (tests, scripted input); `moveVector` has +y up.
  void Move(Vec2 moveVector, MoveDirection moveDir);
  void Submit();

  std::span<IInGameElementSelectable* const> AllSelectables() const { return _selectables; }
  std::span<IInGameElementSelectable* const> DailySelectables() const {
    return std::span<IInGameElementSelectable* const>(_selectables).first(dailyCount_);
  }
  IInGameElementSelectable* CurrentElementSelected() const { return _currentElementSelected; }
  IInGameBrowserElementSelectable* CurrentBrowserElementSelected() const { return _currentBrowserElementSelected; }
  bool IsAtDay() const { return _isAtDay; }
  float RepeatDelay() const { return _repeatDelay; }
  void SetRepeatDelay(float delay) { _repeatDelay = delay; }

  // The best candidate in a direction from `from` (nullptr when none): candidates in front
  // (positive dot product with the normalised direction) score (d.v * 0.75) / (|v|^2 * 0.25),
  // the highest wins, the first in list order on a tie.
  static IInGameElementSelectable* FindBestInDirection(const IInGameElementSelectable& from, Vec2 direction,
                                                       std::span<IInGameElementSelectable* const> candidates);

 private:
  void SetCurrentElementSelected(IInGameElementSelectable* element);
  void SetCurrentBrowserElementSelected(IInGameBrowserElementSelectable* element);
  double RealNow() const;

  IInGameElementSelectable* _currentElementSelected = nullptr;
  IInGameBrowserElementSelectable* _currentBrowserElementSelected = nullptr;
  std::vector<IInGameElementSelectable*> _selectables;
  size_t dailyCount_ = 0;
  MoveDirection _lastMoveDirection = MoveDirection::None;
  double _lastMoveTimestamp = -1.0e9;
  float _repeatDelay = 0.1f;
  bool _isAtDay = false;
};

}  // namespace qm
