#pragma once

// The EventSystem: it owns the selection, raycasts the pointer against the canvases' graphics
// and sends the pointer events to their handlers, and turns the move, submit and cancel input its
// owner hands in into navigation events for the selected object.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "engine/draw/render.h"
#include "engine/input/pointer.h"
#include "engine/runtime/event.h"
#include "engine/runtime/math.h"
#include "engine/runtime/scene.h"
#include "engine/ui/ui_events.h"

namespace qm {

class UICanvas;
class UIGraphic;

// ---- Event system ------------------------------------------------------------------------------

// Owns the selection and sends the pointer and navigation events of its engine's canvases.
// Each frame (Update): the pointer (the touches when there are any, else the mouse) is raycast
// against the raycast targets of every root canvas (graphics with raycastTarget, and the target
// graphics of the selectables, see Selectable::targetGraphicTakesPointer), topmost first
// (reverse draw order), and enter/exit, down, up, click, drag and scroll go to the nearest
// handler at or above the object hit. A press selects the press handler when it is a selectable
// that takes the selection; a press elsewhere deselects. Then, with a selection, navigation:
// the owner's move input (moveInput) sends moves — at once on a new press, then while held after
// `repeatDelay` seconds and every 1 / `inputActionsPerSecond` seconds (real time); its submit
// input (submitInput) sends submit, its cancel input (cancelInput) sends cancel and raises
// onCancel. A NavigationScope keeps the moves, submits and cancels inside its panel.
class EventSystem : public Component {
 public:
  static constexpr int64_t kMousePointerId = -1;

  // `pointer`: the frame's pointer state the backend fills (nullptr: no pointer input).
  // `settings`: how window pixels map to the canvas (nullptr: pixels are canvas units).
  explicit EventSystem(const PointerState* pointer_ = nullptr, const RenderSettings* settings_ = nullptr)
      : pointer(pointer_), settings(settings_) {}
  ~EventSystem() override;

  const PointerState* pointer = nullptr;
  const RenderSettings* settings = nullptr;
  bool sendNavigationEvents = true;
  float inputActionsPerSecond = 10.0f;
  float repeatDelay = 0.5f;
  // An axis counts as pressed beyond this magnitude.
  float moveThreshold = 0.5f;
  // How far (window pixels) a press must move before it becomes a drag.
  float dragThreshold = 10.0f;
  // A press that hits no selectable clears the selection.
  bool deselectOnBackgroundPress = true;
  // Where navigation comes from: the move this frame, +x right and +y up, and whether submit and
  // cancel were pressed this frame. Empty: no moves, no submits, no cancels.
  std::function<Vec2()> moveInput;
  std::function<bool()> submitInput;
  std::function<bool()> cancelInput;

  Event<const BaseEventData&> onCancel;

  // The event system enabled last (nullptr when none is enabled).
  static EventSystem* current();

  SceneObject* currentSelectedGameObject() const { return selected_; }
  // Sends deselect to the old selection, then select to the new one; nothing when unchanged.
  // Calls made from inside a select or deselect handler are ignored.
  void SetSelectedGameObject(SceneObject* object);
  bool alreadySelecting() const { return selecting_; }

  // Whether the pointer (the mouse, or the touch with that finger id) was over a raycast target
  // at this frame's processing; or whether a window point is over one now.
  bool IsPointerOverUI(int64_t pointerId = kMousePointerId) const;
  bool IsPointerOverUI(Vec2 screenPosition) const;
  // The object of the topmost raycast target at a window point / canvas point, or nullptr.
  SceneObject* RaycastScreen(Vec2 screenPosition) const;
  SceneObject* Raycast(Vec2 canvasPoint) const;
  // Every raycast target hit at a canvas point, topmost first (out is cleared first).
  void RaycastAll(Vec2 canvasPoint, std::vector<UIGraphic*>& out) const;

  Vec2 ScreenToCanvas(Vec2 pixel) const;

  // One frame of pointer and navigation processing (Update calls it).
  void Process();

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void Update() override;

 private:
  class Tracker;
  friend class Tracker;
  struct Pointer {
    PointerEventData data;
    Vec2 pressScreenPosition;
    SceneObject* hovered = nullptr;  // the object enter was last worked out for
    bool pressed = false;
    bool over = false;  // over a raycast target at the last processing
    bool seen = false;  // still reported this frame
    bool fresh = true;  // not processed yet
  };
  Pointer& PointerFor(int64_t id);
  void ProcessPointer(size_t index, Vec2 screenPosition, bool down, bool up, bool touch, float wheel);
  void Press(Pointer& p, SceneObject* over);
  void Drag(Pointer& p);
  void Release(Pointer& p, SceneObject* over, bool allowClick);
  void Hover(Pointer& p, SceneObject* over);
  void ProcessNavigation();
  bool SendMove();
  // Sends an event to the handlers on `object`; objects to remember are tracked once it is done.
  template <class Handler, class Data, class F>
  bool Dispatch(SceneObject* object, Data& eventData, F&& f);
  // Remembers to drop every reference to the object when it is destroyed.
  void Track(SceneObject* object);
  void Forget(SceneObject* object);
  void Collect(const SceneObject& object, int32_t order, Vec2 point) const;

  SceneObject* selected_ = nullptr;
  bool selecting_ = false;
  int32_t dispatching_ = 0;
  std::vector<SceneObject*> pendingTracks_;
  std::vector<Tracker*> trackers_;
  std::vector<Pointer> pointers_;
  mutable std::vector<UIGraphic*> hits_;
  mutable std::vector<UICanvas*> canvases_;
  mutable std::vector<std::pair<int32_t, UIGraphic*>> ranked_;
  // The target graphics of the selectables that take the pointer on them (sorted).
  mutable std::vector<const UIGraphic*> selectableGraphics_;
  // Navigation repeat.
  Vec2 lastMoveVector_;
  double lastMoveTime_ = -1.0e9;
  int32_t consecutiveMoves_ = 0;
};

}  // namespace qm
