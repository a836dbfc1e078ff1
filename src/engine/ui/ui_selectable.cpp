// Selectables and buttons: states, navigation and their events.

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/ui/ui_event_system.h"
#include "engine/ui/ui_graphic.h"
#include "engine/ui/ui_selectable.h"

namespace qm {

// Turns pointer, selection and move events into one visible state, and picks the selectable that a
// directional move goes to. The handlers set the hovered, pressed and selected flags and call
// RefreshState, which ranks them and writes the tint or scale when the result changed. OnMove asks
// the Find… calls for a neighbour, and the directional search runs over a registry that OnEnable
// fills and OnDisable empties. That registry and the list of scopes are shared by all engines, so
// searches compare engines first. The scope enabled last in an engine limits navigation to its
// subtree.
std::string_view NameOf(MoveDirection direction) {
  switch (direction) {
    case MoveDirection::Left: return "Left";
    case MoveDirection::Up: return "Up";
    case MoveDirection::Right: return "Right";
    case MoveDirection::Down: return "Down";
    case MoveDirection::None: return "None";
  }
  // Reached only by a value outside the enumeration, such as one cast from an integer.
  return "None";
}

namespace {
// Created on first use, so it does not depend on the initialization order of globals. The pointers
// are not owned; OnEnable and OnDisable keep the list matched to the enabled components.
std::vector<Selectable*>& Registry() {
  static std::vector<Selectable*> selectables;
  return selectables;
}

// Leaves the scope out on purpose of its callers: FindSelectable and EntrySelectable test it
// themselves, and InReach adds it. Mode::None also keeps a selectable from being a target, not
// just from moving on.
bool Reachable(const Selectable* s) {
  return s != nullptr && s->IsActiveAndEnabled() && s->IsInteractable() && s->navigation.mode != Navigation::Mode::None;
}

// Reachable, and not behind the panel that holds the navigation.
bool InReach(const Selectable* s) { return Reachable(s) && NavigationScope::Allows(s->object()); }

std::vector<NavigationScope*>& Scopes() {
  static std::vector<NavigationScope*> scopes;
  return scopes;
}

// Centre of the selectable's rectangle in canvas units (its position without a RectTransform).
Rect CanvasRectOf(const Selectable& s) {
  if (const RectTransform* rt = s.object().Get<RectTransform>()) return rt->WorldRect();
  const Vec2 p = s.object().WorldPosition().xy();
  return {p.x, p.y, 0.0f, 0.0f};
}
}  // namespace

const std::vector<Selectable*>& Selectable::allSelectables() { return Registry(); }

void Selectable::SetInteractable(bool interactable) {
  if (interactable_ == interactable) return;
  interactable_ = interactable;
  // Drops the press, so turning interaction back on while the button is still held does not show
  // Pressed.
  if (!interactable && pressed_) pressed_ = false;
  RefreshState();
}

bool Selectable::IsInteractable() const { return interactable_ && CanvasGroup::InteractableOf(object()); }

SelectionState Selectable::currentSelectionState() const {
  // The order of the tests is the priority: a selectable both selected and hovered shows Selected,
  // and a disabled one shows Disabled even if a press is still recorded.
  if (!IsInteractable()) return SelectionState::Disabled;
  if (pressed_) return SelectionState::Pressed;
  if (selected_) return SelectionState::Selected;
  if (hovered_) return SelectionState::Highlighted;
  return SelectionState::Normal;
}

void Selectable::RefreshState() {
  // Tried again on each refresh while empty, so a graphic added after Awake is still found.
  if (targetGraphic == nullptr) targetGraphic = object().Get<UIGraphic>();
  const SelectionState state = currentSelectionState();
  // An unchanged state on the same graphic writes nothing, so editing colors or scales shows only
  // at the next change of state. A swapped targetGraphic is written at once.
  if (shownValid_ && state == shown_ && shownGraphic_ == targetGraphic) return;
  shownValid_ = true;
  shown_ = state;
  shownGraphic_ = targetGraphic;
  switch (transition) {
    case Transition::None: break;
    case Transition::ColorTint: {
      if (targetGraphic == nullptr) break;
      const Color* c = &colors.normalColor;
      switch (state) {
        case SelectionState::Normal: c = &colors.normalColor; break;
        case SelectionState::Highlighted: c = &colors.highlightedColor; break;
        case SelectionState::Pressed: c = &colors.pressedColor; break;
        case SelectionState::Selected: c = &colors.selectedColor; break;
        case SelectionState::Disabled: c = &colors.disabledColor; break;
      }
      targetGraphic->tint = *c;
      break;
    }
    case Transition::Scale: {
      float k = scales.normal;
      switch (state) {
        case SelectionState::Normal: k = scales.normal; break;
        case SelectionState::Highlighted: k = scales.highlighted; break;
        case SelectionState::Pressed: k = scales.pressed; break;
        case SelectionState::Selected: k = scales.selected; break;
        case SelectionState::Disabled: k = scales.disabled; break;
      }
      // Scales from the stored base, not the current scale, so repeated presses do not compound: a
      // base of 2 with a factor of 0.9 gives 1.8 each time.
      object().transform.localScale = baseScale_ * k;
      break;
    }
  }
}

void Selectable::Select() {
  if (EventSystem* es = EventSystem::current()) es->SetSelectedGameObject(&object());
}

Selectable* Selectable::FindSelectable(Vec2 dir) const {
  const float len = Length(dir);
  // Written as a negation so that a NaN length is rejected along with zero.
  if (!(len > 0.0f)) return nullptr;
  dir = dir * (1.0f / len);
  const Rect mine = CanvasRectOf(*this);
  // Start from the edge of this rectangle in that direction.
  const float edge = std::max(std::fabs(dir.x), std::fabs(dir.y));
  // Stretches the direction until its larger component is 1, which puts the start point on the
  // rectangle's border. Direction (0.6, 0.8) becomes (0.75, 1), so in a 100 by 40 rectangle the
  // search starts 37.5 right of and 20 below the centre.
  const Vec2 d = dir * (1.0f / edge);
  const Vec2 from = mine.center() + Vec2{mine.w * 0.5f * d.x, mine.h * 0.5f * d.y};
  Selectable* best = nullptr;
  float bestScore = -std::numeric_limits<float>::infinity();
  const NavigationScope* scope = NavigationScope::Current(engine());
  for (Selectable* s : Registry()) {
    if (s == this || &s->engine() != &engine() || !Reachable(s)) continue;
    if (scope != nullptr && !scope->Contains(s->object())) continue;
    const Vec2 v = CanvasRectOf(*s).center() - from;
    const float dot = Dot(dir, v);
    // Drops centres behind or level with the start point; it also guarantees that v is not zero
    // for the division below.
    if (!(dot > 0.0f)) continue;
    // Equals the cosine of the angle divided by the distance, so near and well-aligned targets
    // win. Moving right, v = (10, 0) scores 0.1, while (10, 10) and (20, 0) both score 0.05.
    const float score = dot / Dot(v, v);
    // The strict comparison leaves a tie with the selectable enabled earlier.
    if (score > bestScore) {
      bestScore = score;
      best = s;
    }
  }
  return best;
}

namespace {
// Explicit gives false for both axes; the callers handle that mode before asking.
bool HasAxis(Navigation::Mode mode, bool horizontal) {
  if (mode == Navigation::Mode::Automatic) return true;
  return horizontal ? mode == Navigation::Mode::Horizontal : mode == Navigation::Mode::Vertical;
}
}  // namespace

Selectable* Selectable::FindSelectableOnLeft() {
  if (navigation.mode == Navigation::Mode::Explicit) {
    // An explicit neighbour that cannot be reached ends the move; there is no fallback to the
    // directional search.
    return InReach(navigation.selectOnLeft) ? navigation.selectOnLeft : nullptr;
  }
  return HasAxis(navigation.mode, true) ? FindSelectable({-1.0f, 0.0f}) : nullptr;
}

Selectable* Selectable::FindSelectableOnRight() {
  if (navigation.mode == Navigation::Mode::Explicit) {
    return InReach(navigation.selectOnRight) ? navigation.selectOnRight : nullptr;
  }
  return HasAxis(navigation.mode, true) ? FindSelectable({1.0f, 0.0f}) : nullptr;
}

Selectable* Selectable::FindSelectableOnUp() {
  if (navigation.mode == Navigation::Mode::Explicit) {
    return InReach(navigation.selectOnUp) ? navigation.selectOnUp : nullptr;
  }
  // Canvas y grows downwards, so up is negative.
  return HasAxis(navigation.mode, false) ? FindSelectable({0.0f, -1.0f}) : nullptr;
}

Selectable* Selectable::FindSelectableOnDown() {
  if (navigation.mode == Navigation::Mode::Explicit) {
    return InReach(navigation.selectOnDown) ? navigation.selectOnDown : nullptr;
  }
  return HasAxis(navigation.mode, false) ? FindSelectable({0.0f, 1.0f}) : nullptr;
}

void Selectable::OnPointerEnter(PointerEventData&) {
  hovered_ = true;
  RefreshState();
}

void Selectable::OnPointerExit(PointerEventData&) {
  hovered_ = false;
  RefreshState();
}

void Selectable::OnPointerDown(PointerEventData& eventData) {
  if (eventData.button != MouseButton::Left) return;
  // Mode::None also keeps a press from taking the selection.
  if (IsInteractable() && navigation.mode != Navigation::Mode::None && eventData.eventSystem != nullptr) {
    eventData.eventSystem->SetSelectedGameObject(&object());
  }
  // Recorded even when not interactable; currentSelectionState shows Disabled until interaction is
  // allowed again.
  pressed_ = true;
  RefreshState();
}

void Selectable::OnPointerUp(PointerEventData& eventData) {
  if (eventData.button != MouseButton::Left) return;
  // No interactable check here, so a release clears the press even if the selectable was disabled
  // meanwhile.
  pressed_ = false;
  RefreshState();
}

void Selectable::OnSelect(BaseEventData& eventData) {
  selected_ = true;
  // The state is updated before the event, so listeners already see the new selection state.
  RefreshState();
  onSelect.Raise(eventData);
}

void Selectable::OnDeselect(BaseEventData& eventData) {
  selected_ = false;
  RefreshState();
  onDeselect.Raise(eventData);
}

void Selectable::OnMove(AxisEventData& eventData) {
  // Raised before the neighbour is looked up, so a listener that edits navigation affects this
  // same move.
  onMove.Raise(eventData);
  Selectable* next = nullptr;
  switch (eventData.moveDir) {
    case MoveDirection::Left: next = FindSelectableOnLeft(); break;
    case MoveDirection::Right: next = FindSelectableOnRight(); break;
    case MoveDirection::Up: next = FindSelectableOnUp(); break;
    case MoveDirection::Down: next = FindSelectableOnDown(); break;
    case MoveDirection::None: break;
  }
  // Whoever picked the neighbour (an override of the Find… calls too), it never lies behind the
  // panel that holds the navigation.
  if (next != nullptr && !NavigationScope::Allows(next->object())) next = nullptr;
  if (next != nullptr && eventData.eventSystem != nullptr) {
    eventData.eventSystem->SetSelectedGameObject(&next->object());
  }
}

void Selectable::Awake() {
  // Every scale state is relative to this value; a localScale set later is overwritten at the next
  // Scale transition.
  baseScale_ = object().transform.localScale;
  if (targetGraphic == nullptr) targetGraphic = object().Get<UIGraphic>();
}

void Selectable::OnEnable() {
  Registry().push_back(this);
  // Forces RefreshState to write the look, even if the state equals the one last shown.
  shownValid_ = false;
  RefreshState();
}

void Selectable::OnDisable() {
  std::erase(Registry(), this);
  // Hover and press are forgotten, so neither returns on enabling; selected_ stays, as it follows
  // OnSelect and OnDeselect alone.
  hovered_ = false;
  pressed_ = false;
  shownValid_ = false;
  // Back to the normal look while away.
  if (transition == Transition::ColorTint && targetGraphic != nullptr) targetGraphic->tint = colors.normalColor;
  if (transition == Transition::Scale) object().transform.localScale = baseScale_ * scales.normal;
}

// ---- Navigation scope --------------------------------------------------------------------------

bool NavigationScope::Contains(const SceneObject& o) const {
  for (const SceneObject* at = &o; at != nullptr; at = at->parent()) {
    if (at == &object()) return true;
  }
  return false;
}

Selectable* NavigationScope::EntrySelectable() const {
  // Tests its own Contains instead of Allows, so the answer holds for this scope even while
  // another one has the navigation.
  if (Reachable(firstSelected) && Contains(firstSelected->object())) return firstSelected;
  for (Selectable* s : Registry()) {
    if (&s->engine() == &engine() && Reachable(s) && Contains(s->object())) return s;
  }
  return nullptr;
}

NavigationScope* NavigationScope::Current(const Engine& engine) {
  const std::vector<NavigationScope*>& scopes = Scopes();
  // Searches from the newest. With scopes 1 and 2 enabled in that order, 2 holds the navigation,
  // and disabling it hands it back to 1.
  for (auto it = scopes.rbegin(); it != scopes.rend(); ++it) {
    if (&(*it)->engine() == &engine) return *it;
  }
  return nullptr;
}

bool NavigationScope::Allows(const SceneObject& o) {
  const NavigationScope* scope = Current(o.scene().engine());
  return scope == nullptr || scope->Contains(o);
}

// Enabling a scope again appends it at the end, so it takes the navigation over from those already
// enabled.
void NavigationScope::OnEnable() { Scopes().push_back(this); }

void NavigationScope::OnDisable() { std::erase(Scopes(), this); }

// ---- Button ------------------------------------------------------------------------------------

void UIButton::OnPointerDown(PointerEventData& eventData) {
  // The base runs first, so onDown listeners find the press recorded and the selection already
  // requested.
  Selectable::OnPointerDown(eventData);
  if (eventData.button == MouseButton::Left) onDown.Raise();
}

void UIButton::OnPointerClick(PointerEventData& eventData) {
  // Checked at the click itself, because the button may have been disabled since the press.
  if (eventData.button != MouseButton::Left || !IsActiveAndEnabled() || !IsInteractable()) return;
  onClick.Raise();
}

void UIButton::OnSubmit(BaseEventData& eventData) {
  // Checked once for both events: onSubmit still follows if an onClick listener turns interaction
  // off.
  if (!IsActiveAndEnabled() || !IsInteractable()) return;
  onClick.Raise();
  onSubmit.Raise(eventData);
}

}  // namespace qm
