// The map's interface canvas: its buttons, the back panel with its day cards, the manual, and
// BuildMapUICanvas, which builds every panel under it.

#include "ui/ingame/map_ui_canvas.h"

#include <algorithm>

#include "input/input_controls_helper.h"
#include "presentation/sprites.h"
#include "simulation/data_helper.h"

namespace qm {

namespace {

using namespace panel_build;

// Serves both as an anchor and as a pivot, which places an element by its middle relative to its
// parent's middle.
constexpr Vec2 kCentre{0.5f, 0.5f};
constexpr Color kPanelFill = palette::kInk;  // opaque: the map does not show through the panels
constexpr Color kDim{0.0f, 0.0f, 0.0f, 0.55f};
constexpr Color kWhite{1.0f, 1.0f, 1.0f, 1.0f};

// A round button of the screen's edge with a picture drawn from plain shapes.
ExtendedButton& RoundButton(SceneObject& parent, std::string name, Vec2 position) {
  constexpr float kSize = 96.0f;
  // Anchor and pivot are both the bottom-left corner, and y grows downwards, so a negative y lifts
  // the button off the edge. The corner radius is half the size, 48 for 96, which turns the square
  // into a disc.
  UIImage& background =
      Image(parent, std::move(name), {0.0f, 1.0f}, {0.0f, 1.0f}, position, {kSize, kSize}, kPanelFill, kSize * 0.5f);
  SceneObject& o = background.object();
  // MapUICanvasController::Awake looks this component up on the back and manual buttons to hear
  // when they lose the selection, so it has to be added here, before the canvas wakes.
  o.Add<UISelectionVisualizer>()._visualizerTemplate = BuildFocusHighlight;
  auto& button = o.Add<ExtendedButton>();
  button.targetGraphic = &background;
  return button;
}

}  // namespace

// ---- Back panel ---------------------------------------------------------------------------------

BackPanelUIController& BackPanelUIController::Create(SceneObject& parent, const PanelContext& context,
                                                     const IUserData* userData,
                                                     const MapEntryConfigLibrarySO* catalogue,
                                                     MapUICanvasController& canvas) {
  SceneObject& root = Stretch(parent, "BackPanel");
  auto& panel = root.Add<BackPanelUIController>();
  panel._userData = userData;
  // The controller sits on the very object it shows and hides, so IsDisplayed and SetActive both
  // concern the whole panel, dim layer included.
  panel._panel = &root;
  UIImage& dim = root.Add<UIImage>();
  dim.color = kDim;
  dim.raycastTarget = true;  // nothing under the panel takes the pointer

  UIImage& card = Image(root, "Card", kCentre, kCentre, {}, {1240.0f, 800.0f}, kPanelFill, 36.0f);
  card.raycastTarget = true;
  SceneObject& c = card.object();
  Label(c, "Title", {0.5f, 0.0f}, kCentre, {0.0f, 64.0f}, {1100.0f, 70.0f}, 56.0f, palette::kPaper, TextAlign::Center,
        true)
      .text = context.Translate("ingame/back_title");
  Label(c, "Subtitle", {0.5f, 0.0f}, kCentre, {0.0f, 128.0f}, {1100.0f, 40.0f}, 30.0f, palette::kMist,
        TextAlign::Center)
      .text = context.Translate("ingame/back_restart_hint");
  // The list covers 160 to 560 from the card's top, which leaves the space below for the restart
  // button at 610 and the quit and resume buttons at 720.
  SceneObject& listArea = Place(c, "Days", {0.5f, 0.0f}, {0.5f, 0.0f}, {0.0f, 160.0f}, {1180.0f, 400.0f});
  panel._savedDayListPanelUIController = &SavedDayListPanelUIController::Create(listArea, context, userData, catalogue);

  panel._restartButton = &TextButton(c, "Restart", {0.5f, 0.0f}, {0.0f, 610.0f}, {460.0f, 84.0f},
                                     context.Translate("ingame/back_restart"), palette::kTeal);
  panel._backToListButton =
      &TextButton(c, "Quit", {0.5f, 0.0f}, {-250.0f, 720.0f}, {300.0f, 76.0f}, context.Translate("ingame/back_quit"));
  panel._resumeButton = &TextButton(c, "Resume", {0.5f, 0.0f}, {250.0f, 720.0f}, {300.0f, 76.0f},
                                    context.Translate("ingame/back_resume"));

  MapUICanvasController* owner = &canvas;
  // The buttons only call the canvas, which raises the matching event; the panel neither restarts,
  // resumes nor quits by itself, and it does not hide on a click.
  panel._clicks.push_back(panel._restartButton->onClick.Subscribe([owner] { owner->OnRestartButtonClick(); }));
  panel._clicks.push_back(panel._resumeButton->onClick.Subscribe([owner] { owner->OnBackPanelResumeButtonClick(); }));
  panel._clicks.push_back(panel._backToListButton->onClick.Subscribe([owner] { owner->OnBackPanelQuitButtonClick(); }));
  // The move data is passed by reference, so the handler can mark it used. The subscription has
  // its own member because OnDestroy resets it separately from the clicks.
  panel._moves = panel._savedDayListPanelUIController->SelectedSavedDayController().OnMoveHandlingEvent.Subscribe(
      [p = &panel](SelectedSavedDayPanelUIController*, AxisEventData& move) { p->OnSelectedDayMove(move); });
  // The keyboard and the controller stay on the panel: the map's buttons behind it are out of
  // reach while it is shown.
  root.Add<NavigationScope>().firstSelected =
      &panel._savedDayListPanelUIController->SelectedSavedDayController().SelectableObject();
  // Hidden only once it is completely built; DisplayPanel is what shows it.
  root.SetActive(false);
  return panel;
}

// Moves the selection without pressing the button: the player still has to submit. Without a
// current event system it does nothing.
void BackPanelUIController::Select(UIButton& button) {
  if (EventSystem* events = EventSystem::current()) events->SetSelectedGameObject(&button.object());
}

// Handles left and right only; a move up or down is left unused for the normal navigation. With
// days 0 to 3 and day 3 selected, Right goes to the resume button if it is shown; on day 1 it goes
// to the list's next day.
void BackPanelUIController::OnSelectedDayMove(AxisEventData& move) {
  SavedDayListPanelUIController& list = *_savedDayListPanelUIController;
  if (move.moveDir == MoveDirection::Right) {
    // The resume button is inactive after a lost or won game, and selecting an inactive button
    // would strand the selection, so the move then goes to the list instead.
    if (list.SelectedSavedDayIsTheLast() && _resumeButton->object().activeSelf()) {
      Select(*_resumeButton);
    } else {
      list.OnMoveToNextButtonClick();
    }
    // Marks the move as handled whichever branch ran, so that it does not also trigger the default
    // navigation.
    move.Use();
  } else if (move.moveDir == MoveDirection::Left) {
    // No activity check is needed as for the resume button: DisplayPanel never hides the quit
    // button.
    if (list.SelectedSavedDayIsTheFirst()) {
      Select(*_backToListButton);
    } else {
      list.OnMoveToPreviousButtonClick();
    }
    move.Use();
  }
}

void BackPanelUIController::DisplayPanel(bool resumable) {
  _resumable = resumable;
  // Set before the panel is activated, so the right set of buttons is in place from the moment it
  // shows.
  _resumeButton->object().SetActive(resumable);
  _panel->SetActive(true);  // the list rebuilds its days as it shows
  InputControlsHelper::SetMapsEnabled(true, InputCategory::IG_UIDefault);
  InputControlsHelper::SetMapsEnabled(true, InputCategory::UI);  // moves and submit between the buttons
  if (EventSystem* events = EventSystem::current()) {
    events->SetSelectedGameObject(
        &_savedDayListPanelUIController->SelectedSavedDayController().SelectableObject().object());
  }
  if (resumable) {
    InputControlsHelper::SetMapsEnabled(true, InputCategory::IG_UIBackResumable);
    // Without user data the last index counts as -1, so the list goes to index 0. With days 0 to 4
    // stored, last is 4 and the list goes to 5, one past the stored days.
    const int32_t last = _userData != nullptr ? _userData->GameSession_LastPlayedMapLastDayIndex() : -1;
    _savedDayListPanelUIController->ForceScrollToSelectedIndex(last + 1);  // the day being played
  } else {
    // Exactly one of the two back categories is enabled per call, so that the resume shortcut goes
    // with a panel that can be resumed.
    InputControlsHelper::SetMapsEnabled(true, InputCategory::IG_UIBackNotResumable);
    _savedDayListPanelUIController->ForceScrollToPenultimate();
  }
}

void BackPanelUIController::HidePanel() {
  // Cleared first so that no button of the hidden panel stays selected. As every input category
  // goes off next, whoever hides the panel must enable the ones the map needs afterwards.
  if (EventSystem* events = EventSystem::current()) events->SetSelectedGameObject(nullptr);
  InputControlsHelper::SetAllMapsEnabled(false);
  _panel->SetActive(false);
}

// Not the same as SelectedIndex: this one can be -1 while the list is moving, so use it for a
// restart and SelectedIndex for the plain selection.
int32_t BackPanelUIController::GetRestartableDayIndex() const {
  return _savedDayListPanelUIController->GetRestartableDayIndex();
}

int32_t BackPanelUIController::SelectedIndex() const { return _savedDayListPanelUIController->CurrentSelectedIndex(); }

void BackPanelUIController::RefreshMapConfig() { _savedDayListPanelUIController->RefreshMapConfig(); }

bool BackPanelUIController::IsDisplayed() const { return _panel != nullptr && _panel->activeSelf(); }

void BackPanelUIController::Update() {
  if (!IsDisplayed()) return;
  // The shortcuts only move the selection to a button. If both go down in one frame the exit wins,
  // and the resume shortcut is ignored when the panel is not resumable, since its button is hidden
  // then.
  if (InputControlsHelper::GetButtonDown(InputAction::SectionExit)) {
    Select(*_backToListButton);
  } else if (InputControlsHelper::GetButtonDown(InputAction::SectionResume) && _resumable) {
    Select(*_resumeButton);
  }
}

void BackPanelUIController::OnDestroy() { _moves = {}; }

// ---- The canvas ---------------------------------------------------------------------------------

void MapUICanvasController::Awake() {
  // Starts from an empty list so that entries do not pile up if it runs again. Each reference is
  // tested, so a canvas lacking some panels still wakes, but the references must be set before:
  // one assigned later is not subscribed to.
  _subscriptions.clear();
  for (SceneObject* button : {BackButton, ManualButton}) {
    if (button == nullptr) continue;
    if (auto* visualizer = button->Get<UISelectionVisualizer>()) {
      _subscriptions.push_back(
          visualizer->OnDeselectEvent.Subscribe([this](UISelectionVisualizer*, const BaseEventData& data) {
            OnPauseMenuButtonDeselectEvent.Raise(this, data);
          }));
    }
  }
  if (BackButton != nullptr) {
    if (auto* button = BackButton->Get<UIButton>()) {
      _subscriptions.push_back(button->onClick.Subscribe([this] { OnBackButtonClick(); }));
    }
  }
  if (ManualButton != nullptr) {
    if (auto* button = ManualButton->Get<UIButton>()) {
      _subscriptions.push_back(button->onClick.Subscribe([this] { OnManualButtonClick(); }));
    }
  }
  if (CompletionPanelUIController_ != nullptr) {
    _subscriptions.push_back(
        CompletionPanelUIController_->OnPlayButtonClick.Subscribe([this] { OnPlayButtonClick(); }));
    _subscriptions.push_back(CompletionPanelUIController_->OnObjectiveDetailButtonClick.Subscribe(
        [this] { OnObjectiveDetailButtonClick(); }));
  }
  if (DailySummaryCapsuleUIController_ != nullptr) {
    // The capsule sends its toggle type as an int; the handler casts it back to CapsuleToggleType.
    _subscriptions.push_back(DailySummaryCapsuleUIController_->OnToggleButtonClick.Subscribe(
        [this](int type) { OnDailySummaryCapsuleToggleButtonClick(type); }));
  }
}

void MapUICanvasController::OnDestroy() { _subscriptions.clear(); }

void MapUICanvasController::OnRestartButtonClick() {
  // The event is raised even with -1, for a missing panel or a list still moving, so listeners
  // must be ready for an index that names no day.
  const int32_t index = BackPanelUIController_ != nullptr ? BackPanelUIController_->GetRestartableDayIndex() : -1;
  OnBackPanelRestartDayEvent.Raise(this, IntEventArgs{index});
}

void MapUICanvasController::OnDailySummaryCapsuleToggleButtonClick(int capsuleToggleTypeAsInt) {
  if (DailySummaryCapsuleUIController_ == nullptr) return;
  const auto type = static_cast<CapsuleToggleType>(capsuleToggleTypeAsInt);
  // Pressing the toggle already selected does nothing: with Revenue selected, a second press on
  // Revenue raises no event. Otherwise the selection changes before the event, so listeners
  // already see the new type.
  if (type == DailySummaryCapsuleUIController_->SelectedToggleType()) return;
  DailySummaryCapsuleUIController_->ChangeSelectedToggleType(type);
  OnDailySummaryCapsuleToggleButtonClickEvent.Raise(this, IntEventArgs{capsuleToggleTypeAsInt});
}

void MapUICanvasController::MoveIntoSafeArea() {
  RectTransform* completion =
      CompletionPanelUIController_ != nullptr ? CompletionPanelUIController_->object().Get<RectTransform>() : nullptr;
  RectTransform* back = BackButton != nullptr ? BackButton->Get<RectTransform>() : nullptr;
  RectTransform* manual = ManualButton != nullptr ? ManualButton->Get<RectTransform>() : nullptr;
  RectTransform* money =
      MoneyPanelUIController_ != nullptr ? MoneyPanelUIController_->object().Get<RectTransform>() : nullptr;
  RectTransform* freeShop =
      FreeShopPanelUIController_ != nullptr ? FreeShopPanelUIController_->object().Get<RectTransform>() : nullptr;
  // A missing element counts as 0; the value is never used, as moveX skips null elements too.
  auto x = [](const RectTransform* r) { return r != nullptr ? r->anchoredPosition.x : 0.0f; };
  // Recorded before the render check, so even a call without render settings fixes the starting
  // positions. Any layout change to these elements has to come before the first call.
  if (!_hasAlreadyModeToSafeArea) {
    _originalCompletionPosX = x(completion);
    _originalBackButtonPosX = x(back);
    _originalManualButtonPosX = x(manual);
    _originalMoneyPanelPosX = x(money);
    _originalFreeShopPanelPosX = x(freeShop);
    _hasAlreadyModeToSafeArea = true;
  }
  if (render_ == nullptr) return;
  const Rect safe = render_->canvas.SafeRect(render_->viewport);
  const Vec2 size = render_->canvas.CanvasSize(render_->viewport);
  auto moveX = [](RectTransform* r, float to) {
    if (r != nullptr) r->SetAnchoredPosition({to, r->anchoredPosition.y});
  };
  // Computed from the recorded start and not from the current position: with a start of 24 and a
  // left edge of 40 the button lands on 64 however often this runs. The y stays as it is.
  moveX(completion, _originalCompletionPosX + safe.x);
  moveX(back, _originalBackButtonPosX + safe.x);
  moveX(manual, _originalManualButtonPosX + safe.x);
  // The right inset counts only beyond 10 pixels.
  if (render_->canvas.safeArea.right > 10.0f) {
    // Zero or negative when the safe area ends at or before the canvas's right edge. For example,
    // a safe area from 40 with width 1840 on a canvas 1920 wide gives -40, which shifts the
    // right-hand panels 40 to the left.
    const float difference = safe.x + safe.w - size.x;
    moveX(money, _originalMoneyPanelPosX + difference);
    moveX(freeShop, _originalFreeShopPanelPosX + difference);
  }
}

MapUICanvasController& BuildMapUICanvas(Scene& scene, const MapCanvasContext& context) {
  SceneObject& root = scene.CreateObject("MapUICanvas");
  // Kept inactive while building, so that the controller's Awake runs only when every panel and
  // button reference it subscribes to has been filled in.
  root.SetActive(false);
  auto& uiCanvas = root.Add<UICanvas>(context.render);
  uiCanvas.sortingOrder = 100;
  auto& canvas = root.Add<MapUICanvasController>(context.render);
  const PanelContext& panels = context.panels;

  canvas.CompletionPanelUIController_ = &CompletionPanelUIController::Create(root, panels);
  canvas.MoneyPanelUIController_ = &MoneyPanelUIController::Create(root, panels);
  canvas.FreeShopPanelUIController_ = &FreeShopPanelUIController::Create(root, panels, context.freeShopTutorial);
  canvas.DailySummaryCapsuleUIController_ = &DailySummaryCapsuleUIController::Create(root, panels);
  // The capsule needs the money panel's marker as the target of its total, so the money panel has
  // to be created before this line.
  canvas.DailySummaryCapsuleUIController_->SetTotalMoneyCloneDestination(
      &canvas.MoneyPanelUIController_->TotalMoneyMarker());
  canvas.DailyInfluencerSummaryPanelUIController_ = &DailyInfluencerSummaryPanelUIController::Create(root, panels);
  canvas.WelcomePanelUIController_ = &WelcomePanelUIController::Create(root, panels);
  canvas.MessagePanelUIController =
      &MapMessagePanelUIController::Create(root, panels, MapMessagePanelUIController::Placement::Message);
  canvas.FootNotePanelUIController =
      &MapMessagePanelUIController::Create(root, panels, MapMessagePanelUIController::Placement::FootNote);

  // The play, objective and capsule buttons act without taking the selection, so that pressing
  // them leaves a browser open.
  canvas.CompletionPanelUIController_->PlayButton().navigation.mode = Navigation::Mode::None;
  canvas.CompletionPanelUIController_->ObjectiveDetailButton().navigation.mode = Navigation::Mode::None;
  for (CapsuleToggleType type :
       {CapsuleToggleType::Refused, CapsuleToggleType::Revenue, CapsuleToggleType::Occupancy}) {
    // All three toggles have to be covered; one left with its default navigation could still take
    // the selection when pressed.
    canvas.DailySummaryCapsuleUIController_->ToggleButton(type).Button().navigation.mode = Navigation::Mode::None;
  }

  // Pause and manual, at the bottom-left corner.
  ExtendedButton& back = RoundButton(root, "BackButton", {24.0f, -24.0f});
  // Two bars 14 wide centred at -14 and 14 cover -21 to -7 and 7 to 21, which draws a pause sign
  // with a gap of 14.
  for (float offset : {-14.0f, 14.0f}) {
    Image(back.object(), "Bar", kCentre, kCentre, {offset, 0.0f}, {14.0f, 40.0f}, palette::kPaper, 4.0f);
  }
  ExtendedButton& manual = RoundButton(root, "ManualButton", {136.0f, -24.0f});
  UILabel& mark = Label(manual.object(), "Mark", kCentre, kCentre, {0.0f, 2.0f}, {96.0f, 96.0f}, 54.0f, palette::kPaper,
                        TextAlign::Center, true);
  mark.style.valign = TextVAlign::Middle;
  mark.text = "?";
  canvas.BackButton = &back.object();
  canvas.ManualButton = &manual.object();

  // The navigation among the map's elements takes the interface's selection while it is used.
  SceneObject& navigation = root.CreateChild("InGameNavigation");
  // Zero size: the object only carries the controller and takes up no room on the canvas.
  navigation.Add<RectTransform>().SetSize({0.0f, 0.0f});
  canvas.InGameNavigationController_ = &navigation.Add<InGameNavigationController>();

  // Takes the canvas itself because its buttons call the canvas's handlers directly, while the
  // manual only offers an event that is connected below.
  canvas.BackPanelUIController_ =
      &BackPanelUIController::Create(root, panels, context.userData, context.catalogue, canvas);
  ManualContext manualContext;
  manualContext.panels = panels;
  manualContext.gameData = context.gameData;
  manualContext.addSolucePage = context.addSolucePage;
  canvas.ManualPanelUIController_ = &ManualPanelUIController::Create(root, manualContext);
  // Kept in its own member and not in _subscriptions, because Awake, which runs after this, clears
  // that list and would drop it.
  canvas._manualClose = canvas.ManualPanelUIController_->OnCloseButtonClick.Subscribe(
      [c = &canvas] { c->OnManualPanelResumeButtonClick(); });
  canvas.LostAnimationPanelUIController_ = &LostAnimationPanelUIController::Create(root, panels);
  canvas.WonAnimationPanelUIController_ = &WonAnimationPanelUIController::Create(root, panels);

  // Has to stay the last step: activating the canvas earlier would wake the controller with
  // references still null, and it would skip their events without any error.
  root.SetActive(true);
  return canvas;
}

}  // namespace qm
