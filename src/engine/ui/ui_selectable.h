#pragma once

// What the player can point at, press and reach with the keyboard or a controller: Selectable
// with its navigation and its state transitions (tint or scale), UIButton, and the
// NavigationScope that holds navigation inside a panel shown over the rest of the interface.

#include <cstdint>
#include <vector>

#include "engine/runtime/event.h"
#include "engine/runtime/math.h"
#include "engine/runtime/scene.h"
#include "engine/ui/ui_events.h"
#include "engine/ui/ui_graphic.h"

namespace qm {

class Selectable;

// ---- Selectables -------------------------------------------------------------------------------

struct Navigation {
  enum class Mode : int32_t { None, Horizontal, Vertical, Automatic, Explicit };
  Mode mode = Mode::Automatic;
  // Explicit neighbours (Mode::Explicit).
  Selectable* selectOnUp = nullptr;
  Selectable* selectOnDown = nullptr;
  Selectable* selectOnLeft = nullptr;
  Selectable* selectOnRight = nullptr;
};

struct ColorBlock {
  Color normalColor{1.0f, 1.0f, 1.0f, 1.0f};
  Color highlightedColor{0.96f, 0.96f, 0.96f, 1.0f};
  Color pressedColor{0.78f, 0.78f, 0.78f, 1.0f};
  Color selectedColor{0.96f, 0.96f, 0.96f, 1.0f};
  Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
};

// Local scale factors of the object per state (Transition::Scale), relative to the scale it had
// when it awoke.
struct ScaleBlock {
  float normal = 1.0f;
  float highlighted = 1.0f;
  float pressed = 0.9f;
  float selected = 1.0f;
  float disabled = 1.0f;
};

enum class SelectionState : int32_t { Normal, Highlighted, Pressed, Selected, Disabled };

// Something the player can point at, press and reach by navigation.
class Selectable : public Component,
                   public IPointerEnterHandler,
                   public IPointerExitHandler,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public ISelectHandler,
                   public IDeselectHandler,
                   public IMoveHandler {
 public:
  enum class Transition : int32_t { None, ColorTint, Scale };

  Navigation navigation;
  Transition transition = Transition::ColorTint;
  ColorBlock colors;
  ScaleBlock scales;
  // The graphic tinted by ColorTint; the UIGraphic on the same object when left empty.
  UIGraphic* targetGraphic = nullptr;
  // The pointer reaches the selectable on its targetGraphic even when that graphic's own
  // raycastTarget is off: a button's picture is what the player presses. Off, only the
  // graphics' own flags count (a selectable that only navigation reaches).
  bool targetGraphicTakesPointer = true;

  Event<const BaseEventData&> onSelect;
  Event<const BaseEventData&> onDeselect;
  Event<const AxisEventData&> onMove;

  bool interactable() const { return interactable_; }
  void SetInteractable(bool interactable);
  // Its own flag, and every canvas group above it allows interaction.
  bool IsInteractable() const;
  SelectionState currentSelectionState() const;
  bool IsHighlighted() const { return hovered_; }
  bool IsPressed() const { return pressed_; }

  // Makes it the current selection of the current event system.
  void Select();

  // The neighbours navigation reaches from here: explicit ones in Mode::Explicit (nullptr when
  // the neighbour is not active, enabled and interactable), otherwise the best one in that
  // direction among the active interactable selectables of the same engine.
  virtual Selectable* FindSelectableOnLeft();
  virtual Selectable* FindSelectableOnRight();
  virtual Selectable* FindSelectableOnUp();
  virtual Selectable* FindSelectableOnDown();
  // The best selectable in a canvas direction (y down) from the edge of this rectangle.
  Selectable* FindSelectable(Vec2 canvasDirection) const;

  // The enabled selectables of every engine, in the order they were enabled.
  static const std::vector<Selectable*>& allSelectables();

  void OnPointerEnter(PointerEventData& eventData) override;
  void OnPointerExit(PointerEventData& eventData) override;
  void OnPointerDown(PointerEventData& eventData) override;
  void OnPointerUp(PointerEventData& eventData) override;
  void OnSelect(BaseEventData& eventData) override;
  void OnDeselect(BaseEventData& eventData) override;
  void OnMove(AxisEventData& eventData) override;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

  // Shows the current state (tint or scale) when it changed; the canvas calls it every frame,
  // so a canvas group's interactable flag shows too.
  void RefreshState();

 private:
  SelectionState shown_ = SelectionState::Normal;
  const UIGraphic* shownGraphic_ = nullptr;
  bool shownValid_ = false;
  bool interactable_ = true;
  bool hovered_ = false;
  bool pressed_ = false;
  bool selected_ = false;
  Vec3 baseScale_{1.0f, 1.0f, 1.0f};
};

// A selectable with a click: a press and release on it with the primary button, or a submit
// while it is selected. `onDown` is raised on the primary-button press.
class UIButton : public Selectable, public IPointerClickHandler, public ISubmitHandler {
 public:
  Event<> onClick;
  // Raised on every primary-button press, interactable or not (check interactable() if needed).
  Event<> onDown;
  Event<const BaseEventData&> onSubmit;

  void OnPointerDown(PointerEventData& eventData) override;
  void OnPointerClick(PointerEventData& eventData) override;
  // Raises onClick, then onSubmit (nothing when not interactable).
  void OnSubmit(BaseEventData& eventData) override;
};

// ---- Navigation scope --------------------------------------------------------------------------

// Holds the keyboard and controller navigation inside its object's subtree while it is active and
// enabled, as a panel shown over the rest of the interface wants: moves only reach the
// selectables below it, a move while the selection lies outside it (or while there is none)
// selects its entry selectable, and a selection outside it gets no submit or cancel. When
// several scopes of an engine are enabled, the one enabled last holds the navigation.
class NavigationScope : public Component {
 public:
  // Where a move from outside enters; when it cannot be reached, the first reachable selectable
  // below the scope (in the order they were enabled).
  Selectable* firstSelected = nullptr;

  // Whether the object is the scope's object or lies below it.
  bool Contains(const SceneObject& object) const;
  // The selectable a move from outside selects, or nullptr when none below can be reached.
  Selectable* EntrySelectable() const;

  // The scope holding the navigation of an engine, or nullptr.
  static NavigationScope* Current(const Engine& engine);
  // Whether navigation may reach the object: no scope holds its engine's navigation, or the
  // object lies in the one that does.
  static bool Allows(const SceneObject& object);

  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace qm
