#include "ui/ingame/map_ui_canvas.h"

#include <algorithm>

#include "engine/core/input_controls_helper.h"
#include "presentation/sprites.h"
#include "simulation/data_helper.h"

namespace qm {

namespace {

using namespace panel_build;

constexpr Vec2 kCentre{0.5f, 0.5f};
constexpr Color kPanelFill{palette::kInk.r, palette::kInk.g, palette::kInk.b, 0.97f};
constexpr Color kDim{0.0f, 0.0f, 0.0f, 0.55f};
constexpr Color kButtonFill{palette::kNight.r, palette::kNight.g, palette::kNight.b, 1.0f};
constexpr Color kWhite{1.0f, 1.0f, 1.0f, 1.0f};

// Replaces the placeholder of a localised text ("Day {0}").
void Fill(std::string& text, std::string_view placeholder, const std::string& value) {
  if (const auto at = text.find(placeholder); at != std::string::npos) text.replace(at, placeholder.size(), value);
}

// A rounded button with a text, its controller highlight added before it.
UIButton& TextButton(SceneObject& parent, std::string name, Vec2 anchor, Vec2 position, Vec2 size,
                     const std::string& text, Color fill = kButtonFill) {
  UIImage& background = Image(parent, std::move(name), anchor, kCentre, position, size, fill, size.y * 0.5f);
  SceneObject& o = background.object();
  UILabel& label = Label(o, "Text", kCentre, kCentre, {}, size, 34.0f, palette::kPaper, TextAlign::Center, true);
  label.style.valign = TextVAlign::Middle;
  label.text = text;
  o.Add<UISelectionVisualizer>();
  auto& button = o.Add<ExtendedButton>();
  button.targetGraphic = &background;
  return button;
}

// A round button of the screen's edge with a picture drawn from plain shapes.
ExtendedButton& RoundButton(SceneObject& parent, std::string name, Vec2 position) {
  constexpr float kSize = 96.0f;
  UIImage& background =
      Image(parent, std::move(name), {0.0f, 1.0f}, {0.0f, 1.0f}, position, {kSize, kSize}, kPanelFill, kSize * 0.5f);
  background.raycastTarget = true;
  SceneObject& o = background.object();
  o.Add<UISelectionVisualizer>();
  auto& button = o.Add<ExtendedButton>();
  button.targetGraphic = &background;
  return button;
}

}  // namespace

// ---- Back panel ---------------------------------------------------------------------------------

BackPanelUIController& BackPanelUIController::Create(SceneObject& parent, const PanelContext& context,
                                                     const IUserData* userData, MapUICanvasController& canvas) {
  SceneObject& root = Stretch(parent, "BackPanel");
  auto& panel = root.Add<BackPanelUIController>();
  panel._context = context;
  panel._userData = userData;
  panel._panel = &root;
  UIImage& dim = root.Add<UIImage>();
  dim.color = kDim;
  dim.raycastTarget = true;  // nothing under the panel takes the pointer

  UIImage& card = Image(root, "Card", kCentre, kCentre, {}, {820.0f, 600.0f}, kPanelFill, 36.0f);
  card.raycastTarget = true;
  SceneObject& c = card.object();
  Label(c, "Title", {0.5f, 0.0f}, kCentre, {0.0f, 70.0f}, {760.0f, 70.0f}, 56.0f, palette::kPaper, TextAlign::Center,
        true)
      .text = context.Translate("ingame/back_title");
  Label(c, "Subtitle", {0.5f, 0.0f}, kCentre, {0.0f, 140.0f}, {760.0f, 40.0f}, 30.0f, palette::kMist,
        TextAlign::Center)
      .text = context.Translate("ingame/back_restart_hint");

  panel._previousButton = &TextButton(c, "Previous", {0.5f, 0.0f}, {-300.0f, 240.0f}, {90.0f, 90.0f}, "<");
  panel._nextButton = &TextButton(c, "Next", {0.5f, 0.0f}, {300.0f, 240.0f}, {90.0f, 90.0f}, ">");
  panel._dayText = &Label(c, "Day", {0.5f, 0.0f}, kCentre, {0.0f, 225.0f}, {460.0f, 60.0f}, 46.0f, palette::kGold,
                          TextAlign::Center, true);
  panel._figuresText = &Label(c, "Figures", {0.5f, 0.0f}, kCentre, {0.0f, 280.0f}, {460.0f, 40.0f}, 30.0f,
                              palette::kMist, TextAlign::Center);
  panel._restartButton = &TextButton(c, "Restart", {0.5f, 0.0f}, {0.0f, 380.0f}, {460.0f, 84.0f},
                                     context.Translate("ingame/back_restart"), palette::kTeal);
  panel._resumeButton = &TextButton(c, "Resume", {0.5f, 0.0f}, {-125.0f, 500.0f}, {220.0f, 76.0f},
                                    context.Translate("ingame/back_resume"));
  panel._quitButton = &TextButton(c, "Quit", {0.5f, 0.0f}, {125.0f, 500.0f}, {220.0f, 76.0f},
                                  context.Translate("ingame/back_quit"));
  for (UILabel* label : {panel._dayText, panel._figuresText}) label->style.valign = TextVAlign::Middle;

  MapUICanvasController* owner = &canvas;
  BackPanelUIController* self = &panel;
  panel._clicks.push_back(panel._previousButton->onClick.Subscribe([self] { self->OnMoveToPreviousButtonClick(); }));
  panel._clicks.push_back(panel._nextButton->onClick.Subscribe([self] { self->OnMoveToNextButtonClick(); }));
  panel._clicks.push_back(panel._restartButton->onClick.Subscribe([owner] { owner->OnRestartButtonClick(); }));
  panel._clicks.push_back(panel._resumeButton->onClick.Subscribe([owner] { owner->OnBackPanelResumeButtonClick(); }));
  panel._clicks.push_back(panel._quitButton->onClick.Subscribe([owner] { owner->OnBackPanelQuitButtonClick(); }));
  root.SetActive(false);
  return panel;
}

int32_t BackPanelUIController::CardCount() const {
  const int32_t last = _userData != nullptr ? _userData->GameSession_LastPlayedMapLastDayIndex() : -1;
  return std::max(0, last) + (last >= 0 ? 2 : 1);
}

void BackPanelUIController::SelectDay(int32_t index) {
  _selectedIndex = std::clamp(index, 0, CardCount() - 1);
  ShowFigures();
}

void BackPanelUIController::ShowFigures() {
  int32_t dayNumber = 1;
  std::string figures;
  if (_selectedIndex > 0 && _userData != nullptr) {
    if (MapDay day = _userData->GetLastPlayedMapDayAtIndex(_selectedIndex - 1)) {
      dayNumber = day->DayIndex + 1;
      figures = _context.Translate("ingame/back_figures");
      Fill(figures, "{0}", DataHelper::FormatMoney(day->CurrentMoney));
      Fill(figures, "{1}", DataHelper::FormatMoney(day->CurrentTotalMoney));
    }
  }
  if (figures.empty()) figures = _context.Translate("ingame/back_fresh_start");
  std::string dayText = _context.Translate("ingame/back_day");
  Fill(dayText, "{0}", std::to_string(dayNumber));
  _dayText->text = dayText;
  _figuresText->text = figures;
  _previousButton->SetInteractable(_selectedIndex > 0);
  _nextButton->SetInteractable(_selectedIndex < CardCount() - 1);
}

void BackPanelUIController::DisplayPanel(bool resumable) {
  _resumable = resumable;
  _resumeButton->object().SetActive(resumable);
  _panel->SetActive(true);
  InputControlsHelper::SetMapsEnabled(true, InputCategory::IG_UIDefault);
  InputControlsHelper::SetMapsEnabled(true, InputCategory::UI);  // moves and submit between the buttons
  const int32_t last = _userData != nullptr ? _userData->GameSession_LastPlayedMapLastDayIndex() : -1;
  if (resumable) {
    InputControlsHelper::SetMapsEnabled(true, InputCategory::IG_UIBackResumable);
    SelectDay(last + 1);  // the day being played
  } else {
    InputControlsHelper::SetMapsEnabled(true, InputCategory::IG_UIBackNotResumable);
    SelectDay(CardCount() - 2);  // the card before the last one
  }
  if (EventSystem* events = EventSystem::current()) events->SetSelectedGameObject(&_restartButton->object());
}

void BackPanelUIController::HidePanel() {
  if (EventSystem* events = EventSystem::current()) events->SetSelectedGameObject(nullptr);
  InputControlsHelper::SetAllMapsEnabled(false);
  _panel->SetActive(false);
}

int32_t BackPanelUIController::GetRestartableDayIndex() const { return _selectedIndex >= 0 ? _selectedIndex : -1; }

void BackPanelUIController::RefreshMapConfig() {
  if (IsDisplayed()) ShowFigures();
}

bool BackPanelUIController::IsDisplayed() const { return _panel != nullptr && _panel->activeSelf(); }

void BackPanelUIController::Update() {
  EventSystem* events = EventSystem::current();
  if (events == nullptr) return;
  if (InputControlsHelper::GetButtonDown(InputAction::SectionExit)) {
    events->SetSelectedGameObject(&_restartButton->object());
  } else if (InputControlsHelper::GetButtonDown(InputAction::SectionResume) && _resumable) {
    events->SetSelectedGameObject(&_resumeButton->object());
  }
}

// ---- Manual panel -------------------------------------------------------------------------------

ManualPanelUIController& ManualPanelUIController::Create(SceneObject& parent, const PanelContext& context,
                                                         MapUICanvasController& canvas) {
  SceneObject& root = Stretch(parent, "ManualPanel");
  auto& panel = root.Add<ManualPanelUIController>();
  panel._panel = &root;
  UIImage& dim = root.Add<UIImage>();
  dim.color = kDim;
  dim.raycastTarget = true;
  UIImage& card = Image(root, "Card", kCentre, kCentre, {}, {1100.0f, 640.0f}, kPanelFill, 36.0f);
  card.raycastTarget = true;
  SceneObject& c = card.object();
  Label(c, "Title", {0.5f, 0.0f}, kCentre, {0.0f, 70.0f}, {1000.0f, 70.0f}, 56.0f, palette::kPaper,
        TextAlign::Center, true)
      .text = context.Translate("ingame/manual_title");
  for (int i = 0; i < 4; ++i) {
    Label(c, "Line" + std::to_string(i + 1), {0.5f, 0.0f}, kCentre, {0.0f, 170.0f + 80.0f * static_cast<float>(i)},
          {1000.0f, 60.0f}, 32.0f, palette::kMist, TextAlign::Center)
        .text = context.Translate("ingame/manual_" + std::to_string(i + 1));
  }
  panel._continueButton = &TextButton(c, "Continue", {0.5f, 0.0f}, {0.0f, 560.0f}, {360.0f, 80.0f},
                                      context.Translate("ingame/manual_continue"), palette::kTeal);
  MapUICanvasController* owner = &canvas;
  panel._click = panel._continueButton->onClick.Subscribe([owner] { owner->OnManualPanelResumeButtonClick(); });
  root.SetActive(false);
  return panel;
}

void ManualPanelUIController::DisplayPanel() {
  _panel->SetActive(true);
  InputControlsHelper::SetMapsEnabled(true, InputCategory::IG_UIDefault);
  InputControlsHelper::SetMapsEnabled(true, InputCategory::IG_UIManual);
  InputControlsHelper::SetMapsEnabled(true, InputCategory::UI);
  if (EventSystem* events = EventSystem::current()) events->SetSelectedGameObject(&_continueButton->object());
}

void ManualPanelUIController::HidePanel() {
  if (EventSystem* events = EventSystem::current()) events->SetSelectedGameObject(nullptr);
  InputControlsHelper::SetAllMapsEnabled(false);
  _panel->SetActive(false);
}

bool ManualPanelUIController::IsDisplayed() const { return _panel != nullptr && _panel->activeSelf(); }

// ---- The canvas ---------------------------------------------------------------------------------

void MapUICanvasController::Awake() {
  _subscriptions.clear();
  for (SceneObject* button : {BackButton, ManualButton}) {
    if (button == nullptr) continue;
    if (auto* visualizer = button->Get<UISelectionVisualizer>()) {
      _subscriptions.push_back(visualizer->OnDeselectEvent.Subscribe(
          [this](UISelectionVisualizer*, const BaseEventData& data) { OnPauseMenuButtonDeselectEvent.Raise(this, data); }));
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
    _subscriptions.push_back(CompletionPanelUIController_->OnPlayButtonClick.Subscribe([this] { OnPlayButtonClick(); }));
    _subscriptions.push_back(
        CompletionPanelUIController_->OnObjectiveDetailButtonClick.Subscribe([this] { OnObjectiveDetailButtonClick(); }));
  }
  if (DailySummaryCapsuleUIController_ != nullptr) {
    _subscriptions.push_back(DailySummaryCapsuleUIController_->OnToggleButtonClick.Subscribe(
        [this](int type) { OnDailySummaryCapsuleToggleButtonClick(type); }));
  }
}

void MapUICanvasController::OnDestroy() { _subscriptions.clear(); }

void MapUICanvasController::OnRestartButtonClick() {
  const int32_t index = BackPanelUIController_ != nullptr ? BackPanelUIController_->GetRestartableDayIndex() : -1;
  OnBackPanelRestartDayEvent.Raise(this, IntEventArgs{index});
}

void MapUICanvasController::OnDailySummaryCapsuleToggleButtonClick(int capsuleToggleTypeAsInt) {
  if (DailySummaryCapsuleUIController_ == nullptr) return;
  const auto type = static_cast<CapsuleToggleType>(capsuleToggleTypeAsInt);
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
  auto x = [](const RectTransform* r) { return r != nullptr ? r->anchoredPosition.x : 0.0f; };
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
  moveX(completion, _originalCompletionPosX + safe.x);
  moveX(back, _originalBackButtonPosX + safe.x);
  moveX(manual, _originalManualButtonPosX + safe.x);
  // The right inset counts only beyond 10 pixels.
  if (render_->canvas.safeArea.right > 10.0f) {
    const float difference = safe.x + safe.w - size.x;
    moveX(money, _originalMoneyPanelPosX + difference);
    moveX(freeShop, _originalFreeShopPanelPosX + difference);
  }
}

MapUICanvasController& BuildMapUICanvas(Scene& scene, const MapCanvasContext& context) {
  SceneObject& root = scene.CreateObject("MapUICanvas");
  root.SetActive(false);
  auto& uiCanvas = root.Add<UICanvas>(context.render);
  uiCanvas.sortingOrder = 100;
  auto& canvas = root.Add<MapUICanvasController>(context.render);
  const PanelContext& panels = context.panels;

  canvas.CompletionPanelUIController_ = &CompletionPanelUIController::Create(root, panels);
  canvas.MoneyPanelUIController_ = &MoneyPanelUIController::Create(root, panels);
  canvas.FreeShopPanelUIController_ = &FreeShopPanelUIController::Create(root, panels, context.freeShopTutorial);
  canvas.DailySummaryCapsuleUIController_ = &DailySummaryCapsuleUIController::Create(root, panels);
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
  for (CapsuleToggleType type : {CapsuleToggleType::Refused, CapsuleToggleType::Revenue, CapsuleToggleType::Occupancy}) {
    canvas.DailySummaryCapsuleUIController_->ToggleButton(type).Button().navigation.mode = Navigation::Mode::None;
  }

  // Pause and manual, at the bottom-left corner.
  ExtendedButton& back = RoundButton(root, "BackButton", {24.0f, -24.0f});
  for (float offset : {-14.0f, 14.0f}) {
    Image(back.object(), "Bar", kCentre, kCentre, {offset, 0.0f}, {14.0f, 40.0f}, palette::kPaper, 4.0f);
  }
  ExtendedButton& manual = RoundButton(root, "ManualButton", {136.0f, -24.0f});
  UILabel& mark = Label(manual.object(), "Mark", kCentre, kCentre, {0.0f, 2.0f}, {96.0f, 96.0f}, 54.0f,
                        palette::kPaper, TextAlign::Center, true);
  mark.style.valign = TextVAlign::Middle;
  mark.text = "?";
  canvas.BackButton = &back.object();
  canvas.ManualButton = &manual.object();

  // The navigation among the map's elements takes the interface's selection while it is used.
  SceneObject& navigation = root.CreateChild("InGameNavigation");
  navigation.Add<RectTransform>().SetSize({0.0f, 0.0f});
  canvas.InGameNavigationController_ = &navigation.Add<InGameNavigationController>();

  canvas.BackPanelUIController_ = &BackPanelUIController::Create(root, panels, context.userData, canvas);
  canvas.ManualPanelUIController_ = &ManualPanelUIController::Create(root, panels, canvas);
  ResultPanelUIController& result = ResultPanelUIController::Create(root, panels);
  canvas.LostAnimationPanelUIController = &result;
  canvas.WonAnimationPanelUIController = &result;

  root.SetActive(true);
  return canvas;
}

}  // namespace qm
