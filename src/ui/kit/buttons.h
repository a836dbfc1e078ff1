#pragma once

// The interface's button helpers shared by every screen: the keyboard and controller highlight
// of a button, buttons with overridden neighbours, and buttons that react on press.

#include <functional>

#include "engine/runtime/event.h"
#include "engine/runtime/math.h"
#include "engine/runtime/scene.h"
#include "engine/ui/ui.h"

namespace qm {

// The keyboard and game-controller highlight of an interface button. Add it to the button's
// object before the button, so that it sees a move before the button acts on it.
class UISelectionVisualizer : public Component, public ISelectHandler, public IDeselectHandler, public IMoveHandler {
 public:
  // Builds the highlight as a child of the button (the default draws a rounded outline a
  // little larger than the button's rectangle).
  std::function<SceneObject&(SceneObject& button)> _visualizerTemplate;
  bool _hideUntilFirstMove = false;

  Event<UISelectionVisualizer*, const BaseEventData&> OnDeselectEvent;

  bool HideUntilFirstMove() const { return _hideUntilFirstMove; }
  void SetHideUntilFirstMove(bool hide) { _hideUntilFirstMove = hide; }
  SceneObject* Visualizer() const { return _visualizer; }
  bool IsShowing() const { return _visualizer != nullptr && _visualizer->activeSelf(); }

  void OnSelect(BaseEventData& eventData) override;
  void OnDeselect(BaseEventData& eventData) override;
  void OnMove(AxisEventData& eventData) override;
  void OnDisable() override;

  // The default highlight.
  static SceneObject& DefaultVisualizer(SceneObject& button);

 private:
  void Show(bool show);
  SceneObject* _visualizer = nullptr;
  bool _hasMovedOnceSinceEnable = false;
};

// A button whose neighbours can be set per direction. A set neighbour that is not active,
// enabled and interactable hands over to its own neighbour in the same direction.
class CustomSelectableButton : public UIButton {
 public:
  bool _overrideUp = false, _overrideDown = false, _overrideLeft = false, _overrideRight = false;
  Selectable* _upSelectable = nullptr;
  Selectable* _downSelectable = nullptr;
  Selectable* _leftSelectable = nullptr;
  Selectable* _rightSelectable = nullptr;

  Selectable* FindSelectableOnLeft() override;
  Selectable* FindSelectableOnRight() override;
  Selectable* FindSelectableOnUp() override;
  Selectable* FindSelectableOnDown() override;

 private:
  Selectable* FindOverridden(MoveDirection direction);
};

// A button that reacts on press: it raises onDown, plays the button sound and shrinks to 0.85
// of its scale until released.
class ExtendedButton : public UIButton {
 public:
  static constexpr float kPressedScale = 0.85f;

  ExtendedButton() { transition = Transition::ColorTint; }
  // Played on a press while interactable; by default the sound service's button sound.
  std::function<void()> playButtonSound;

  void OnPointerDown(PointerEventData& eventData) override;
  void OnPointerUp(PointerEventData& eventData) override;

 private:
  Vec3 _normalScale{1.0f, 1.0f, 1.0f};
  bool shrunk_ = false;
};
// Shows the highlight of a panel that stands for one selectable (its parent): made once, from
// `visualizerTemplate` (the default highlight without one), as the parent's child at its origin.
void ShowPanelHighlight(SceneObject* parent, SceneObject*& visualizer,
                        const std::function<SceneObject&(SceneObject&)>& visualizerTemplate);

// Gives an event system the game's navigation: moves from the UIHorizontal and UIVertical axes,
// submit from UISubmit and cancel from UICancel pressed, all read through InputControlsHelper.
void UseGameNavigationInput(EventSystem& events);

}  // namespace qm
