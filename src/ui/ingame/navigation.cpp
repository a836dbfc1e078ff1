// Directional selection on a map: the map elements' selectables, InGameNavigationController's
// choice of the next element or browser item by direction, and the small button helpers.

#include "ui/ingame/navigation.h"

#include <cmath>
#include <string>

#include "engine/runtime/engine.h"
#include "engine/runtime/log.h"
#include "input/input_controls_helper.h"
#include "presentation/sound_manager.h"
#include "services/registries.h"
#include "simulation/emitter.h"
#include "simulation/influencer.h"
#include "simulation/shop.h"

namespace qm {

std::string_view NameOf(InGameElementTypeEnum type) {
  switch (type) {
    case InGameElementTypeEnum::Undefined: return "Undefined";
    case InGameElementTypeEnum::Shop: return "Shop";
    case InGameElementTypeEnum::Influencer: return "Influencer";
    case InGameElementTypeEnum::WalkerEmitter: return "WalkerEmitter";
  }
  return "Unknown";
}

std::string_view NameOf(InGameBrowserActionTypeEnum type) {
  switch (type) {
    case InGameBrowserActionTypeEnum::Undefined: return "Undefined";
    case InGameBrowserActionTypeEnum::BuyShop: return "BuyShop";
    case InGameBrowserActionTypeEnum::UpgradeShop: return "UpgradeShop";
    case InGameBrowserActionTypeEnum::ExchangeShop: return "ExchangeShop";
    case InGameBrowserActionTypeEnum::BuyInfluencer: return "BuyInfluencer";
    case InGameBrowserActionTypeEnum::DestroyInfluencer: return "DestroyInfluencer";
    case InGameBrowserActionTypeEnum::ExchangeInfluencer: return "ExchangeInfluencer";
  }
  return "Unknown";
}

void UseGameNavigationInput(EventSystem& events) {
  events.moveInput = [] {
    return Vec2{InputControlsHelper::GetAxis(InputAction::UIHorizontal),
                InputControlsHelper::GetAxis(InputAction::UIVertical)};
  };
  events.submitInput = [] { return InputControlsHelper::GetButtonDown(InputAction::UISubmit); };
  events.cancelInput = [] { return InputControlsHelper::GetButtonDown(InputAction::UICancel); };
}

// ---- MapElementSelectable ----------------------------------------------------------------------

InGameElementSelectableType MapElementSelectable::ElementSelectableType() const {
  if (shop_ != nullptr) return shop_->ElementSelectableType();
  if (influencer_ != nullptr) return influencer_->ElementSelectableType();
  if (emitter_ != nullptr) return emitter_->ElementSelectableType();
  return InGameElementSelectableType::Unknown;
}

Vec2 MapElementSelectable::Position() const {
  if (shop_ != nullptr) return shop_->Position();
  if (influencer_ != nullptr) return influencer_->Position();
  if (emitter_ != nullptr) return emitter_->Position();
  return {};
}

IInGameSelectableBrowser* MapElementSelectable::Browser() const {
  if (shop_ != nullptr) return dynamic_cast<IInGameSelectableBrowser*>(shop_->Browser());
  if (influencer_ != nullptr) return dynamic_cast<IInGameSelectableBrowser*>(influencer_->Browser());
  return nullptr;
}

void MapElementSelectable::DisplaySelectionVisualizer(bool selected) {
  if (shop_ != nullptr) shop_->DisplaySelectionVisualizer(selected);
  if (influencer_ != nullptr) influencer_->DisplaySelectionVisualizer(selected);
  if (emitter_ != nullptr) emitter_->DisplaySelectionVisualizer(selected);
}

// ---- InGameNavigationController ----------------------------------------------------------------

void InGameNavigationController::Awake() {
  if (EventSystem* events = EventSystem::current(); events != nullptr && events->inputActionsPerSecond > 0.0f) {
    _repeatDelay = 1.0f / events->inputActionsPerSecond;
  }
}

double InGameNavigationController::RealNow() const { return engine().time.unscaledTime; }

void InGameNavigationController::InitializeSelectables(std::vector<IInGameElementSelectable*> alwaysSelectables,
                                                       std::vector<IInGameElementSelectable*> nightOnlySelectables) {
  _isAtDay = false;
  SetCurrentBrowserElementSelected(nullptr);
  SetCurrentElementSelected(nullptr);
  _selectables = std::move(alwaysSelectables);
  dailyCount_ = _selectables.size();
  _selectables.insert(_selectables.end(), nightOnlySelectables.begin(), nightOnlySelectables.end());
}

void InGameNavigationController::SetCurrentElementSelected(IInGameElementSelectable* element) {
  if (_currentElementSelected != nullptr) {
    _currentElementSelected->DisplaySelectionVisualizer(false);
    _currentElementSelected = nullptr;
  }
  if (element != nullptr) {
    _currentElementSelected = element;
    element->DisplaySelectionVisualizer(true);
  }
}

void InGameNavigationController::SetCurrentBrowserElementSelected(IInGameBrowserElementSelectable* element) {
  if (_currentBrowserElementSelected != nullptr) {
    _currentBrowserElementSelected->DisplaySelectionVisualizer(false);
    _currentBrowserElementSelected = nullptr;
  }
  if (element != nullptr) {
    _currentBrowserElementSelected = element;
    element->DisplaySelectionVisualizer(true);
  }
}

void InGameNavigationController::SelectDefaultElement() {
  SetCurrentBrowserElementSelected(nullptr);
  IInGameElementSelectable* closest = nullptr;
  float best = 0.0f;
  for (IInGameElementSelectable* element : DailySelectables()) {
    const Vec2 p = element->Position();
    const float d = p.x * p.x + p.y * p.y;
    if (closest == nullptr || d < best) {
      closest = element;
      best = d;
    }
  }
  SetCurrentElementSelected(closest);
}

void InGameNavigationController::OnStartEditingElement(IInGameElementSelectable* element) {
  if (element != _currentElementSelected) {
    SetCurrentBrowserElementSelected(nullptr);
    SetCurrentElementSelected(element);
  }
  if (_currentElementSelected == nullptr) return;
  if (IInGameSelectableBrowser* browser = _currentElementSelected->Browser()) {
    _currentElementSelected->DisplaySelectionVisualizer(false);
    SetCurrentBrowserElementSelected(browser->FirstSelectable());
  }
}

void InGameNavigationController::OnStopEditingElement() {
  if (_currentElementSelected == nullptr || _currentElementSelected->Browser() == nullptr) return;
  SetCurrentBrowserElementSelected(nullptr);
  _currentElementSelected->DisplaySelectionVisualizer(true);
}

void InGameNavigationController::OnBrowsingBrowserItem() {
  if (_currentElementSelected == nullptr || _currentBrowserElementSelected == nullptr) return;
  IInGameSelectableBrowser* browser = _currentElementSelected->Browser();
  if (browser == nullptr) return;
  IInGameBrowserElementSelectable* popup = browser->PopupSelectable();
  SetCurrentBrowserElementSelected(popup != nullptr ? popup : browser->BrowsedItemSelectable());
}

void InGameNavigationController::OnDeselect(BaseEventData& eventData) {
  SetCurrentBrowserElementSelected(nullptr);
  SetCurrentElementSelected(nullptr);
  OnDeselectEvent.Raise(this, eventData);
}

void InGameNavigationController::OnMove(AxisEventData& eventData) { Move(eventData.moveVector, eventData.moveDir); }

namespace {
Vec2 DirectionVector(MoveDirection direction) {
  switch (direction) {
    case MoveDirection::Left: return {-1.0f, 0.0f};
    case MoveDirection::Right: return {1.0f, 0.0f};
    case MoveDirection::Up: return {0.0f, 1.0f};
    case MoveDirection::Down: return {0.0f, -1.0f};
    case MoveDirection::None: break;
  }
  return {};
}
}  // namespace

IInGameElementSelectable* InGameNavigationController::FindBestInDirection(
    const IInGameElementSelectable& from, Vec2 direction, std::span<IInGameElementSelectable* const> candidates) {
  const float length = std::sqrt(direction.x * direction.x + direction.y * direction.y);
  if (length <= 0.0f) return nullptr;
  const Vec2 d{direction.x / length, direction.y / length};
  const Vec2 origin = from.Position();
  IInGameElementSelectable* best = nullptr;
  float bestScore = 0.0f;
  for (IInGameElementSelectable* candidate : candidates) {
    if (candidate == &from) continue;
    const Vec2 p = candidate->Position();
    const Vec2 v{p.x - origin.x, p.y - origin.y};
    const float dot = d.x * v.x + d.y * v.y;
    if (dot <= 0.0f) continue;
    const float score = (dot * 0.75f) / ((v.x * v.x + v.y * v.y) * 0.25f);
    if (best == nullptr || score > bestScore) {
      best = candidate;
      bestScore = score;
    }
  }
  return best;
}

void InGameNavigationController::Move(Vec2 moveVector, MoveDirection moveDir) {
  const double now = RealNow();
  if (moveDir != _lastMoveDirection && now - _lastMoveTimestamp < static_cast<double>(_repeatDelay)) {
    DebugHelper::Log("(InGameNavigationController) This move (" + std::string(NameOf(moveDir)) +
                     ") was ignored because it was too close to last one");
    return;
  }
  if (_currentElementSelected != nullptr) {
    IInGameSelectableBrowser* browser = _currentElementSelected->Browser();
    if (_currentBrowserElementSelected != nullptr && browser != nullptr) {
      if (IInGameBrowserElementSelectable* next =
              browser->FindBrowserSelectable(_currentBrowserElementSelected, moveDir)) {
        SetCurrentBrowserElementSelected(next);
      }
    } else if (_currentBrowserElementSelected == nullptr) {
      const Vec2 direction = (moveVector.x != 0.0f || moveVector.y != 0.0f) ? moveVector : DirectionVector(moveDir);
      const auto candidates = (_filterSelectableDuringDay && _isAtDay) ? DailySelectables() : AllSelectables();
      if (IInGameElementSelectable* best = FindBestInDirection(*_currentElementSelected, direction, candidates)) {
        SetCurrentElementSelected(best);
      }
    }
  }
  _lastMoveDirection = moveDir;
  _lastMoveTimestamp = now;
}

void InGameNavigationController::OnSubmit(BaseEventData&) { Submit(); }

void InGameNavigationController::Submit() {
  if (_currentElementSelected == nullptr) return;
  if (_currentBrowserElementSelected == nullptr) {
    OnElementSubmitEvent.Raise(this, IInGameElementSelectableEventArgs{_currentElementSelected});
    return;
  }
  IInGameBrowserElementSelectable* submitted = _currentBrowserElementSelected;
  if (dynamic_cast<IInGameBrowserDetailPopup*>(submitted) != nullptr) {
    IInGameSelectableBrowser* browser = _currentElementSelected->Browser();
    submitted = browser != nullptr ? browser->BrowsedItemSelectable() : nullptr;
  }
  OnBrowserElementSubmitEvent.Raise(this, IInGameBrowserElementSelectableEventArgs{submitted});
}

// ---- UISelectionVisualizer ---------------------------------------------------------------------

namespace {
bool HighlightsShow() {
  const ControllerType type = InputControlsHelper::GetControllerType();
  return type == ControllerType::Joystick || type == ControllerType::Keyboard;
}
}  // namespace

SceneObject& UISelectionVisualizer::DefaultVisualizer(SceneObject& button) {
  SceneObject& highlight = button.CreateChild("SelectionVisualizer");
  auto& rect = highlight.Add<RectTransform>();
  rect.anchorMin = {0.0f, 0.0f};
  rect.anchorMax = {1.0f, 1.0f};
  rect.sizeDelta = {16.0f, 16.0f};
  rect.ignoreLayout = true;
  auto& image = highlight.Add<UIImage>();
  image.raycastTarget = false;
  image.color = Color{1.0f, 1.0f, 1.0f, 1.0f};
  image.fillCenter = false;  // the outline alone, around the button
  image.outlineWidth = 4.0f;
  image.outlineColor = Color{0.98f, 0.72f, 0.33f, 1.0f};
  image.cornerRadius = 14.0f;
  image.sortingOffset = 5;
  return highlight;
}

void UISelectionVisualizer::Show(bool show) {
  if (_visualizer != nullptr) _visualizer->SetActive(show);
}

void UISelectionVisualizer::OnSelect(BaseEventData&) {
  if (!HighlightsShow()) return;
  if (_visualizer == nullptr) {
    SceneObject& created = _visualizerTemplate ? _visualizerTemplate(object()) : DefaultVisualizer(object());
    if (created.parent() != &object()) created.SetParent(&object());
    created.transform.localPosition = Vec3{};
    created.transform.localRotation = 0.0f;
    _visualizer = &created;
  }
  Show(!(_hideUntilFirstMove && !_hasMovedOnceSinceEnable));
}

void UISelectionVisualizer::OnMove(AxisEventData& eventData) {
  if (!_hideUntilFirstMove || _hasMovedOnceSinceEnable) return;
  _hasMovedOnceSinceEnable = true;
  EventSystem* events = EventSystem::current();
  if (_visualizer != nullptr && events != nullptr && events->currentSelectedGameObject() == &object()) {
    Show(true);
    eventData.Use();
  }
}

void UISelectionVisualizer::OnDeselect(BaseEventData& eventData) {
  Show(false);
  OnDeselectEvent.Raise(this, eventData);
}

void UISelectionVisualizer::OnDisable() {
  if (_hideUntilFirstMove) Show(false);
  _hasMovedOnceSinceEnable = false;
}

// ---- CustomSelectableButton --------------------------------------------------------------------

namespace {
Selectable* AutomaticNeighbour(Selectable& from, MoveDirection direction) {
  switch (direction) {
    case MoveDirection::Left: return from.FindSelectableOnLeft();
    case MoveDirection::Right: return from.FindSelectableOnRight();
    case MoveDirection::Up: return from.FindSelectableOnUp();
    case MoveDirection::Down: return from.FindSelectableOnDown();
    case MoveDirection::None: break;
  }
  return nullptr;
}

// The overriding neighbour of a button in a direction: {overridden, neighbour}.
std::pair<bool, Selectable*> OverrideOf(const Selectable& s, MoveDirection direction) {
  const auto* button = dynamic_cast<const CustomSelectableButton*>(&s);
  if (button == nullptr) return {false, nullptr};
  switch (direction) {
    case MoveDirection::Left: return {button->_overrideLeft, button->_leftSelectable};
    case MoveDirection::Right: return {button->_overrideRight, button->_rightSelectable};
    case MoveDirection::Up: return {button->_overrideUp, button->_upSelectable};
    case MoveDirection::Down: return {button->_overrideDown, button->_downSelectable};
    case MoveDirection::None: break;
  }
  return {false, nullptr};
}
}  // namespace

Selectable* CustomSelectableButton::FindOverridden(MoveDirection direction) {
  Selectable* candidate = OverrideOf(*this, direction).second;
  // A chain of unavailable neighbours ends, at the latest, when it comes back round.
  for (size_t steps = 0; candidate != nullptr && steps < Selectable::allSelectables().size() + 8; ++steps) {
    if (candidate->IsActiveAndEnabled() && candidate->IsInteractable()) return candidate;
    const auto [overridden, next] = OverrideOf(*candidate, direction);
    candidate = overridden ? next : AutomaticNeighbour(*candidate, direction);
  }
  return nullptr;
}

Selectable* CustomSelectableButton::FindSelectableOnLeft() {
  return _overrideLeft ? FindOverridden(MoveDirection::Left) : UIButton::FindSelectableOnLeft();
}
Selectable* CustomSelectableButton::FindSelectableOnRight() {
  return _overrideRight ? FindOverridden(MoveDirection::Right) : UIButton::FindSelectableOnRight();
}
Selectable* CustomSelectableButton::FindSelectableOnUp() {
  return _overrideUp ? FindOverridden(MoveDirection::Up) : UIButton::FindSelectableOnUp();
}
Selectable* CustomSelectableButton::FindSelectableOnDown() {
  return _overrideDown ? FindOverridden(MoveDirection::Down) : UIButton::FindSelectableOnDown();
}

// ---- ExtendedButton ----------------------------------------------------------------------------

void ExtendedButton::OnPointerDown(PointerEventData& eventData) {
  UIButton::OnPointerDown(eventData);
  if (eventData.button != MouseButton::Left) return;
  if (IsInteractable()) {
    if (playButtonSound) {
      playButtonSound();
    } else if (PersistenceManager::Sound != nullptr) {
      PersistenceManager::Sound->PlayButtonSound();
    }
  }
  if (!shrunk_) _normalScale = object().transform.localScale;
  object().transform.localScale = _normalScale * kPressedScale;
  shrunk_ = true;
}

void ExtendedButton::OnPointerUp(PointerEventData& eventData) {
  UIButton::OnPointerUp(eventData);
  if (eventData.button != MouseButton::Left || !shrunk_) return;
  object().transform.localScale = _normalScale;
  shrunk_ = false;
}

}  // namespace qm
