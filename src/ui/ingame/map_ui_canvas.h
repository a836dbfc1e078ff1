#pragma once

// The map's interface canvas: the references to every in-game panel, the events its buttons
// raise for GameUIController, and the move of the edge panels into the screen's safe area.
// BuildMapUICanvas builds the whole canvas: the panels of summary_panels.h and ingame_panels.h,
// the back and manual buttons, the back panel (restart at a stored day, resume, quit), the
// manual (manual_panel.h), the result panel and the navigation controller.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/draw/render.h"
#include "engine/runtime/event.h"
#include "engine/runtime/scene.h"
#include "engine/ui/ui.h"
#include "simulation/interfaces.h"
#include "ui/ingame/end_of_game_panels.h"
#include "ui/ingame/ingame_panels.h"
#include "ui/ingame/manual_panel.h"
#include "ui/ingame/navigation.h"
#include "ui/ingame/saved_days.h"
#include "ui/ingame/summary_panels.h"

namespace qm {

class MapUICanvasController;

// The back panel: pick a day already played in the saved-day list to restart from it, resume, or
// go back to the list of maps. Left and right on the selected day move through the days, and past
// the first or the last one reach the back-to-list and resume buttons.
class BackPanelUIController : public Component {
 public:
  // Builds the panel (hidden) as a child of `parent`; its buttons call the canvas's handlers.
  static BackPanelUIController& Create(SceneObject& parent, const PanelContext& context, const IUserData* userData,
                                       const MapEntryConfigLibrarySO* catalogue, MapUICanvasController& canvas);

  // Shows the panel with or without its resume button, enables its input categories, selects
  // the selected day and moves the list to the day being played (resumable) or to the last day
  // played (game over).
  void DisplayPanel(bool resumable);
  // Clears the selection, disables every input category and hides the panel.
  void HidePanel();
  // The number of stored days to keep for a restart: the selected day, -1 while the list moves.
  int32_t GetRestartableDayIndex() const;
  void RefreshMapConfig();

  bool IsDisplayed() const;
  bool IsResumable() const { return _resumable; }
  int32_t SelectedIndex() const;

  void Awake() override { WantUpdate(); }
  void Update() override;
  void OnDestroy() override;

  SavedDayListPanelUIController& SavedDayList() const { return *_savedDayListPanelUIController; }
  UIButton& ResumeButton() const { return *_resumeButton; }
  UIButton& RestartButton() const { return *_restartButton; }
  UIButton& QuitButton() const { return *_backToListButton; }

 private:
  void OnSelectedDayMove(AxisEventData& move);
  void Select(UIButton& button);

  SavedDayListPanelUIController* _savedDayListPanelUIController = nullptr;
  SceneObject* _panel = nullptr;
  UIButton* _resumeButton = nullptr;
  UIButton* _restartButton = nullptr;
  UIButton* _backToListButton = nullptr;
  const IUserData* _userData = nullptr;
  std::vector<Subscription> _clicks;
  Subscription _moves;
  bool _resumable = false;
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
  LostAnimationPanelUIController* LostAnimationPanelUIController_ = nullptr;
  WonAnimationPanelUIController* WonAnimationPanelUIController_ = nullptr;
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

  Subscription _manualClose;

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
  const IUserData* userData = nullptr;                 // the back panel's stored days
  const MapEntryConfigLibrarySO* catalogue = nullptr;  // the milestones the panels read
  UserDataManager* gameData = nullptr;                 // the manual's pages reached
  // The manual's solution page (ManualContext::addSolucePage); none: a manual without one.
  std::function<IManualSolucePage*(SceneObject& area)> addSolucePage;
  bool freeShopTutorial = false;  // this map introduces free shops
};

// Builds the canvas ("MapUICanvas", with its UICanvas) in `scene` and returns its controller.
MapUICanvasController& BuildMapUICanvas(Scene& scene, const MapCanvasContext& context);

}  // namespace qm
