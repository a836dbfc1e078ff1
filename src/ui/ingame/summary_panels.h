#pragma once

// The money side of the map's interface: the daily summary capsule shown at each day's end, the
// loan balance beside it, the money panel with its awaiting-action badge, the free-shop counter,
// the night-and-day dial and the map summary (town name and objective).
//
// Every view is a component on the root object of its own small tree, built by a static
// Create(parent, context) under the canvas object it is given. The views are passive: the
// in-game interface drives them, and their buttons only raise events. Their tweens and delays
// run on real time, so they play the same at every day speed and while the game is paused.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "config/configs.h"
#include "config/enums.h"
#include "engine/runtime/event.h"
#include "engine/runtime/math.h"
#include "engine/runtime/scene.h"
#include "engine/runtime/sequence.h"
#include "engine/runtime/tween.h"
#include "engine/ui/ui.h"
#include "ui/kit/panel_kit.h"

namespace qm {

class Localisation;
class SoundManager;
class IAwaitingAction;

// ---- Daily summary capsule --------------------------------------------------------------------

// One of the capsule's three toggle buttons; it shows its "on" look when selected.
class CapsuleToggleButtonUIController : public Component {
 public:
  struct Look {
    Color background;
    Color icon;
  };
  UIImage* _buttonImage = nullptr;
  PanelGlyph* _icon = nullptr;
  CapsuleToggleType _toggleType = CapsuleToggleType::Revenue;
  Look _onSprite;
  Look _offSprite;

  CapsuleToggleType ToggleType() const { return _toggleType; }
  bool IsSelected() const { return _isSelected; }
  void SetSelected(bool isSelected);
  UIButton& Button() const { return *_button; }

 private:
  friend class DailySummaryCapsuleUIController;
  UIButton* _button = nullptr;
  bool _isSelected = false;
};

class DailySummaryCapsuleUIController : public Component {
 public:
  static DailySummaryCapsuleUIController& Create(SceneObject& parent, const PanelContext& context);

  // Raised with the CapsuleToggleType (as an int) of the toggle button the player clicked.
  Event<int> OnToggleButtonClick;

  Sequence DoAnimateDisplay(int64_t currentTotalMoney, int64_t dailyTotalAmountCharged, int64_t previousBestTotalMoney);
  void AnimateMoveTotalMoneyToMoneyPanel(int64_t currentTotalMoney, float delay, float duration);
  void AnimateHide(float duration);
  void ResetAndHide();
  void ChangeSelectedToggleType(CapsuleToggleType toggleType);
  CapsuleToggleType SelectedToggleType() const { return _selectedToggleType; }
  bool IsDisplaying() const { return _isDisplaying; }

  // Where the flying copy of the total ends: by default a marker of the capsule; the canvas
  // points it at the money panel's total (MoneyPanelUIController::TotalMoneyMarker()).
  void SetTotalMoneyCloneDestination(SceneObject* marker) { _totalMoneyCloneDestinationMarker = marker; }

  // The views, for the canvas's navigation and for tests.
  UILabel& TotalMoneyText() const { return *_totalMoneyTextField; }
  UILabel& TotalMoneyCloneText() const { return *_totalMoneyTextFieldClone; }
  UILabel& BestTotalMoneyText() const { return *_bestTotalMoneyTextField; }
  UILabel& DailyMoneyText() const { return *_dailyMoneyTextField; }
  PanelGlyph& StarImage() const { return *_starImage; }
  PanelGlyph& TowardImage() const { return *_towardImage; }
  CapsuleToggleButtonUIController& ToggleButton(CapsuleToggleType type) const;
  bool IsDisplayingControllerGlyphs() const { return _isDisplayingControllerGlyphs; }
  UIImage& MoveLeftGlyph() const { return *_moveLeftGlyph; }
  UIImage& MoveRightGlyph() const { return *_moveRightGlyph; }
  // The object that scales open and closed.
  SceneObject& Capsule() const { return *_capsule; }

  void Update() override;

 private:
  void Build(const PanelContext& context);
  void KillTweens();
  Tweens& tweens() const;

  UILabel* _totalMoneyTextField = nullptr;
  UILabel* _totalMoneyTextFieldClone = nullptr;
  SceneObject* _totalMoneyCloneDestinationMarker = nullptr;
  SceneObject* _totalMoneyAnimationIntermediateMarker = nullptr;
  UILabel* _bestTotalMoneyTextField = nullptr;
  UILabel* _dailyMoneyTextField = nullptr;
  PanelGlyph* _starImage = nullptr;
  PanelGlyph* _towardImage = nullptr;
  std::array<CapsuleToggleButtonUIController*, 3> _toggleButtons{};
  CapsuleToggleType _selectedToggleType = CapsuleToggleType::Revenue;
  bool _isDisplaying = false;
  UIImage* _moveLeftGlyph = nullptr;
  UIImage* _moveRightGlyph = nullptr;
  bool _isDisplayingControllerGlyphs = false;

  SceneObject* _capsule = nullptr;
  PanelContext _context;
  Color _highlightColor;
  std::array<Subscription, 3> _toggleClicks;
  uint32_t _counterSeed = 1;
};

// ---- Loan balance -----------------------------------------------------------------------------

class DailyInfluencerSummaryPanelUIController : public Component {
 public:
  static DailyInfluencerSummaryPanelUIController& Create(SceneObject& parent, const PanelContext& context);

  // How far (canvas units) the text bobs above its origin.
  static constexpr float BOB_HEIGHT = 6.0f;

  void AnimateDisplay(int64_t dailyLoanProfit);
  void AnimateHide(float duration);
  void ResetAndHide();

  CanvasGroup& LoanCanvasGroup() const { return *_loanCanvasGroup; }
  UILabel& DailyLoanProfitText() const { return *_dailyLoanProfitTextField; }

 private:
  Tweens& tweens() const;

  CanvasGroup* _loanCanvasGroup = nullptr;
  UILabel* _dailyLoanProfitTextField = nullptr;
  bool _posInitialized = false;
  float _loanDataOriginPositionY = 0.0f;
  Color _negativeColor;
};

// ---- Awaiting-action badge and money panel ------------------------------------------------

// The badge of the money panel that shows the purchase waiting for enough money.
class AwaitingActionUIPanelController : public Component {
 public:
  void Display(const IAwaitingAction& awaitingAction);
  void Hide();

  UILabel& CostText() const { return *_costTextField; }
  UIImage& ShopTypeImage() const { return *_shopTypeImage; }
  UIImage& ActionTypeImage() const { return *_actionTypeImage; }
  CanvasGroup& Group() const { return *_canvasGroup; }

 private:
  friend class MoneyPanelUIController;
  UILabel* _costTextField = nullptr;
  UIImage* _shopTypeImage = nullptr;
  UIImage* _actionTypeImage = nullptr;
  CanvasGroup* _canvasGroup = nullptr;
  UIImage* _delayImage = nullptr;
};

class MoneyPanelUIController : public Component {
 public:
  static MoneyPanelUIController& Create(SceneObject& parent, const PanelContext& context);

  void Setup(int64_t currentMoney, int64_t currentTotalMoney, bool displayCurrentTotalMoney);
  void AnimateDisplayCurrentTotalMoney(float delay, float duration);
  void UpdateTotalMoney(int64_t currentMoney, int64_t currentTotalMoney);
  void UpdateCurrentMoney(int64_t currentMoney);
  void NotifyNotEnoughMoney();
  void NotifyAwaitingAction(const IAwaitingAction& awaitingAction);
  void HideAwaitingAction();

  UILabel& CurrentMoneyText() const { return *_currentMoneyTextField; }
  UILabel& CurrentTotalMoneyText() const { return *_currentTotalMoneyTextField; }
  // Fades the total (and its icon).
  CanvasGroup& CurrentTotalMoneyGroup() const { return *_currentTotalMoneyGroup; }
  AwaitingActionUIPanelController& AwaitingAction() const { return *_awaitingActionController; }
  // Over the total's text: where the capsule's copy of the total flies to.
  SceneObject& TotalMoneyMarker() const { return *_totalMoneyMarker; }
  // How many times each text was written (a rewrite of the same value is skipped).
  int CurrentMoneyWrites() const { return _currentMoneyWrites; }
  int TotalMoneyWrites() const { return _totalMoneyWrites; }

 private:
  void ResetNotEnoughMoney();
  Tweens& tweens() const;

  UILabel* _currentMoneyTextField = nullptr;
  UILabel* _currentTotalMoneyTextField = nullptr;
  AwaitingActionUIPanelController* _awaitingActionController = nullptr;
  int64_t _lastCurrentMoney = 0;
  int64_t _lastCurrentTotalMoney = 0;
  int _currentMoneyWrites = 0;
  int _totalMoneyWrites = 0;
  CanvasGroup* _currentTotalMoneyGroup = nullptr;
  SceneObject* _totalMoneyMarker = nullptr;
};

// ---- Free shops ------------------------------------------------------------------------------

// The counter of free shops left to place.
class FreeShopPanelUIController : public Component {
 public:
  // `isTutorial`: this map introduces free shops (its first set-up shows the free-shop message).
  static FreeShopPanelUIController& Create(SceneObject& parent, const PanelContext& context, bool isTutorial);

  void Setup(int32_t nbFreeShop, bool displayTutorial);
  void UpdateCurrentNbFreeShop(int32_t nbFreeShop);
  bool ShouldDisplayFreeShopTutorial() const { return _isTutorial && !_hasBeenSetup; }

  UILabel& CurrentNbFreeShopText() const { return *_currentNbFreeShopTextField; }

 private:
  void ResetAndHide();
  Tweens& tweens() const;

  UILabel* _currentNbFreeShopTextField = nullptr;
  bool _isTutorial = false;
  bool _hasBeenSetup = false;
};

// ---- Night-and-day dial and map summary ---------------------------------------------------------

class NightAndDayUIController : public Component {
 public:
  // Builds the dial as a child of `parent` (a square filling it).
  static NightAndDayUIController& Create(SceneObject& parent);

  static constexpr float ROTATE_DURATION = 1.2f;

  void Reset();
  void Rotate();
  // The rotation the dial is turning to (degrees).
  float TargetRotation() const { return _targetRotation; }
  SceneObject& RotatingPanel() const { return *_rotatingPanel; }

 private:
  SceneObject* _rotatingPanel = nullptr;
  float _targetRotation = 0.0f;
};

class SummaryUIController : public Component {
 public:
  static SummaryUIController& Create(SceneObject& parent, const PanelContext& context);

  void Setup(const std::string& townName, int64_t objective);

  UILabel& TownNameText() const { return *_townName; }
  UILabel& ObjectiveText() const { return *_objective; }

 private:
  UILabel* _townName = nullptr;
  UILabel* _objective = nullptr;
};

}  // namespace qm
