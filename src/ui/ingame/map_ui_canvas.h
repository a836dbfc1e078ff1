#pragma once

// The map's interface canvas: the references to every in-game panel, the events its buttons
// raise for GameUIController, and the move of the edge panels into the screen's safe area.
// BuildMapUICanvas builds the whole canvas: the panels of summary_panels.h and ingame_panels.h,
// the back and manual buttons, the back panel (restart at a stored day, resume, quit), the
// manual, the result panel and the navigation controller.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/event.h"
#include "engine/core/render.h"
#include "engine/core/scene.h"
#include "engine/core/ui.h"
#include "simulation/interfaces.h"
#include "ui/ingame/ingame_panels.h"
#include "ui/ingame/navigation.h"
#include "ui/ingame/summary_panels.h"

namespace qm {

class MapUICanvasController;

// The back panel: pick a day already played to restart from it, resume, or quit the map. The
// days are cards from day 1 (a fresh start) to the day being played; the arrows move between
// them.
class BackPanelUIController : public Component {
 public:
  // Builds the panel (hidden) as a child of `parent`; its buttons call the canvas's handlers.
  static BackPanelUIController& Create(SceneObject& parent, const PanelContext& context, const IUserData* userData,
                                       MapUICanvasController& canvas);

  // Shows the panel with or without its resume button, enables its input categories and selects
  // the day being played (resumable) or the last day played (game over).
  void DisplayPanel(bool resumable);
  // Clears the selection, disables every input category and hides the panel.
  void HidePanel();
  // The number of stored days to keep for a restart: the selected card, -1 when none.
  int32_t GetRestartableDayIndex() const;
  void RefreshMapConfig();

  bool IsDisplayed() const;
  bool IsResumable() const { return _resumable; }
  int32_t CardCount() const;
  int32_t SelectedIndex() const { return _selectedIndex; }
  void SelectDay(int32_t index);
  void OnMoveToPreviousButtonClick() { SelectDay(_selectedIndex - 1); }
  void OnMoveToNextButtonClick() { SelectDay(_selectedIndex + 1); }

  void Update() override;

  UIButton& ResumeButton() const { return *_resumeButton; }
  UIButton& RestartButton() const { return *_restartButton; }
  UIButton& QuitButton() const { return *_quitButton; }
  UILabel& DayText() const { return *_dayText; }
  UILabel& FiguresText() const { return *_figuresText; }

 private:
  void ShowFigures();

  PanelContext _context;
  const IUserData* _userData = nullptr;
  SceneObject* _panel = nullptr;
  UIButton* _resumeButton = nullptr;
  UIButton* _restartButton = nullptr;
  UIButton* _quitButton = nullptr;
  UIButton* _previousButton = nullptr;
  UIButton* _nextButton = nullptr;
  UILabel* _dayText = nullptr;
  UILabel* _figuresText = nullptr;
  std::vector<Subscription> _clicks;
  int32_t _selectedIndex = -1;
  bool _resumable = false;
};

// The manual: how a day works, in a few lines, and a button to go back to the map.
class ManualPanelUIController : public Component {
 public:
  static ManualPanelUIController& Create(SceneObject& parent, const PanelContext& context,
                                         MapUICanvasController& canvas);

  void DisplayPanel();
  void HidePanel();
  void RefreshMapConfig() {}
  bool IsDisplayed() const;

  UIButton& ContinueButton() const { return *_continueButton; }

 private:
  SceneObject* _panel = nullptr;
  UIButton* _continueButton = nullptr;
  Subscription _click;
};

class MapUICanvasController : public Component {
 public:
  // Scene references.
  SceneObject* BackButton = nullptr;
  BackPanelUIController* BackPanelUIController_ = nullptr;
  SceneObject* ManualButton = nullptr;
  ManualPanelUIController* ManualPanelUIController_ = nullptr;
  CompletionPanelUIController* CompletionPanelUIController_ = nullptr;
  MoneyPanelUIController* MoneyPanelUIController_ = nullptr;
  DailySummaryCapsuleUIController* DailySummaryCapsuleUIController_ = nullptr;
  DailyInfluencerSummaryPanelUIController* DailyInfluencerSummaryPanelUIController_ = nullptr;
  WelcomePanelUIController* WelcomePanelUIController_ = nullptr;
  FreeShopPanelUIController* FreeShopPanelUIController_ = nullptr;
  MapMessagePanelUIController* MessagePanelUIController = nullptr;
  MapMessagePanelUIController* FootNotePanelUIController = nullptr;
  // One result panel stands for both the lost and the won animation panels.
  ResultPanelUIController* LostAnimationPanelUIController = nullptr;
  ResultPanelUIController* WonAnimationPanelUIController = nullptr;
  InGameNavigationController* InGameNavigationController_ = nullptr;

  Event<MapUICanvasController*> OnBackButtonClickEvent;
  Event<MapUICanvasController*> OnBackPanelQuitEvent;
  Event<MapUICanvasController*> OnBackPanelResumeEvent;
  Event<MapUICanvasController*, IntEventArgs> OnBackPanelRestartDayEvent;
  Event<MapUICanvasController*> OnPlayButtonClickEvent;
  Event<MapUICanvasController*> OnObjectiveDetailButtonClickEvent;
  Event<MapUICanvasController*> OnManualButtonClickEvent;
  Event<MapUICanvasController*> OnManualPanelResumeEvent;
  Event<MapUICanvasController*, IntEventArgs> OnDailySummaryCapsuleToggleButtonClickEvent;
  Event<MapUICanvasController*, const BaseEventData&> OnPauseMenuButtonDeselectEvent;

  explicit MapUICanvasController(const RenderSettings* render = nullptr) : render_(render) {}

  // Subscribes to the pause-menu buttons' highlight deselection and to the panels' buttons.
  void Awake() override;
  void OnDestroy() override;

  // Button handlers.
  void OnBackButtonClick() { OnBackButtonClickEvent.Raise(this); }
  void OnBackPanelQuitButtonClick() { OnBackPanelQuitEvent.Raise(this); }
  void OnBackPanelResumeButtonClick() { OnBackPanelResumeEvent.Raise(this); }
  void OnRestartButtonClick();
  void OnPlayButtonClick() { OnPlayButtonClickEvent.Raise(this); }
  void OnObjectiveDetailButtonClick() { OnObjectiveDetailButtonClickEvent.Raise(this); }
  void OnManualButtonClick() { OnManualButtonClickEvent.Raise(this); }
  void OnManualPanelResumeButtonClick() { OnManualPanelResumeEvent.Raise(this); }
  void OnDailySummaryCapsuleToggleButtonClick(int capsuleToggleTypeAsInt);

  // Moves the completion panel, the back and manual buttons by the safe area's left edge, and
  // the money and free-shop panels by its right inset when that exceeds 10 pixels. The first
  // call records the starting positions, so repeated calls never add up.
  void MoveIntoSafeArea();

 private:
  const RenderSettings* render_;
  std::vector<Subscription> _subscriptions;
  bool _hasAlreadyModeToSafeArea = false;
  float _originalCompletionPosX = 0.0f;
  float _originalBackButtonPosX = 0.0f;
  float _originalManualButtonPosX = 0.0f;
  float _originalMoneyPanelPosX = 0.0f;
  float _originalFreeShopPanelPosX = 0.0f;
};

// What the canvas is built with.
struct MapCanvasContext {
  const RenderSettings* render = nullptr;  // the canvas's scaler, viewport and safe area
  PanelContext panels;
  const IUserData* userData = nullptr;     // the back panel's stored days
  bool freeShopTutorial = false;           // this map introduces free shops
};

// Builds the canvas ("MapUICanvas", with its UICanvas) in `scene` and returns its controller.
MapUICanvasController& BuildMapUICanvas(Scene& scene, const MapCanvasContext& context);

}  // namespace qm
