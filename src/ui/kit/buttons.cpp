// The interface's button helpers: the selection highlight, buttons with overridden neighbours
// and buttons that react on press.

#include "ui/kit/buttons.h"

#include "input/input_controls_helper.h"
#include "presentation/sound_manager.h"
#include "services/registries.h"

namespace qm {

// ---- UISelectionVisualizer ---------------------------------------------------------------------

namespace {
// A highlight is needed only where focus moves without a pointer, so with any other controller
// type OnSelect returns before it builds or shows anything.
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
  // The anchors span the whole button, so this is an addition to its size: a 200 by 60 button gets
  // a 216 by 76 outline, and the outline follows later size changes.
  rect.sizeDelta = {16.0f, 16.0f};
  rect.ignoreLayout = true;
  auto& image = highlight.Add<UIImage>();
  // The highlight lies over the button, so it must not take the pointer's hits from it.
  image.raycastTarget = false;
  image.color = Color{1.0f, 1.0f, 1.0f, 1.0f};
  image.fillCenter = false;  // the outline alone, around the button
  image.outlineWidth = 4.0f;
  image.outlineColor = Color{0.98f, 0.72f, 0.33f, 1.0f};
  image.cornerRadius = 14.0f;
  image.sortingOffset = 5;
  return highlight;
}

// Does nothing until OnSelect has built a highlight, which lets OnDeselect and OnDisable call it
// without checking.
void UISelectionVisualizer::Show(bool show) {
  if (_visualizer != nullptr) _visualizer->SetActive(show);
}

// The highlight is built on the first selection that may show it and kept for later ones, so
// changing the template afterwards has no effect on a highlight already made.
void UISelectionVisualizer::OnSelect(BaseEventData&) {
  if (!HighlightsShow()) return;
  if (_visualizer == nullptr) {
    SceneObject& created = _visualizerTemplate ? _visualizerTemplate(object()) : DefaultVisualizer(object());
    // A template may hand back an object made elsewhere. It is moved under the button and its
    // offset and rotation cleared, so that it sits at the button's origin.
    if (created.parent() != &object()) created.SetParent(&object());
    created.transform.localPosition = Vec3{};
    created.transform.localRotation = 0.0f;
    _visualizer = &created;
  }
  // With _hideUntilFirstMove set, a selection before the first move leaves the highlight built but
  // hidden, ready for OnMove to reveal.
  Show(!(_hideUntilFirstMove && !_hasMovedOnceSinceEnable));
}

// The first move after enabling only reveals the highlight on the selected button. Using up the
// event keeps that same move from also carrying the focus away; later moves return at once and
// navigate as usual.
void UISelectionVisualizer::OnMove(AxisEventData& eventData) {
  if (!_hideUntilFirstMove || _hasMovedOnceSinceEnable) return;
  // Set before the checks below, so a first move that finds no highlight or another selection
  // still counts, and passes on unused.
  _hasMovedOnceSinceEnable = true;
  EventSystem* events = EventSystem::current();
  if (_visualizer != nullptr && events != nullptr && events->currentSelectedGameObject() == &object()) {
    Show(true);
    eventData.Use();
  }
}

void UISelectionVisualizer::OnDeselect(BaseEventData& eventData) {
  // Hidden before the event is raised, so listeners already find IsShowing false.
  Show(false);
  OnDeselectEvent.Raise(this, eventData);
}

void UISelectionVisualizer::OnDisable() {
  if (_hideUntilFirstMove) Show(false);
  // Each enabling starts afresh: the next first move is again the one that reveals.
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
  // Other kinds of selectable have no overrides and give {false, nullptr}. That differs from
  // {true, nullptr}, which means an override set to no neighbour.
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
  // The callers have already checked the override flag for this direction, so only the neighbour
  // is read.
  Selectable* candidate = OverrideOf(*this, direction).second;
  // A chain of unavailable neighbours ends, at the latest, when it comes back round.
  for (size_t steps = 0; candidate != nullptr && steps < Selectable::allSelectables().size() + 8; ++steps) {
    if (candidate->IsActiveAndEnabled() && candidate->IsInteractable()) return candidate;
    const auto [overridden, next] = OverrideOf(*candidate, direction);
    // If A's right is the disabled B, and B overrides its right with C, the search goes on to C.
    // An override of null ends the chain instead of falling back to the automatic search.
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
    // A callback set on the button replaces the sound service's sound. With neither present the
    // press is silent.
    if (playButtonSound) {
      playButtonSound();
    } else if (PersistenceManager::Sound != nullptr) {
      PersistenceManager::Sound->PlayButtonSound();
    }
  }
  // The scale is remembered only when not yet shrunk. Otherwise a second press without a release
  // would take 0.85 as normal and shrink to 0.7225, and the release would not restore the full
  // size.
  if (!shrunk_) _normalScale = object().transform.localScale;
  object().transform.localScale = _normalScale * kPressedScale;
  shrunk_ = true;
}

void ExtendedButton::OnPointerUp(PointerEventData& eventData) {
  UIButton::OnPointerUp(eventData);
  // Without a press before it there is nothing to restore, and _normalScale may still hold its
  // initial ones rather than the object's scale.
  if (eventData.button != MouseButton::Left || !shrunk_) return;
  object().transform.localScale = _normalScale;
  shrunk_ = false;
}
void UseGameNavigationInput(EventSystem& events) {
  // The callbacks capture nothing, so they depend on no object's lifetime, and they read the input
  // afresh at each call.
  events.moveInput = [] {
    return Vec2{InputControlsHelper::GetAxis(InputAction::UIHorizontal),
                InputControlsHelper::GetAxis(InputAction::UIVertical)};
  };
  events.submitInput = [] { return InputControlsHelper::GetButtonDown(InputAction::UISubmit); };
  events.cancelInput = [] { return InputControlsHelper::GetButtonDown(InputAction::UICancel); };
}

void ShowPanelHighlight(SceneObject* parent, SceneObject*& visualizer,
                        const std::function<SceneObject&(SceneObject&)>& visualizerTemplate) {
  // The caller keeps the pointer between calls: the first call fills it, later ones only activate
  // the object. With no parent and no highlight yet, nothing happens.
  if (visualizer == nullptr && parent != nullptr) {
    SceneObject& created =
        visualizerTemplate ? visualizerTemplate(*parent) : UISelectionVisualizer::DefaultVisualizer(*parent);
    if (created.parent() != parent) created.SetParent(parent);
    created.transform.localPosition = Vec3{};
    created.transform.localRotation = 0.0f;
    visualizer = &created;
  }
  if (visualizer != nullptr) visualizer->SetActive(true);
}

}  // namespace qm
