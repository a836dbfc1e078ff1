#pragma once

// The interface's events: the data the event system sends (pointer, move, and the plain data
// of select, submit and cancel), the handler interfaces a component implements to receive them,
// and the helpers that find and call those handlers on an object. The selectables, the scroll
// view and the event system all build on it.

#include <cstdint>
#include <string_view>

#include "engine/input/pointer.h"
#include "engine/runtime/math.h"
#include "engine/runtime/scene.h"

namespace qm {

class EventSystem;

// ---- Event data and handler interfaces ---------------------------------------------------------

enum class MoveDirection : int32_t { Left = 0, Up = 1, Right = 2, Down = 3, None = 4 };
// "Left", "Up", "Right", "Down", "None".
std::string_view NameOf(MoveDirection direction);

struct BaseEventData {
  EventSystem* eventSystem = nullptr;
  // For select and deselect: the object that is (or was) selected; otherwise the selection
  // when the event was sent.
  SceneObject* selectedObject = nullptr;
  bool used = false;
  // Marks the event as handled: the handlers after this one on the same object are skipped.
  void Use() { used = true; }
};

// A move of the navigation: the vector has +x right and +y up (as the axes read), the
// direction is its dominant axis.
struct AxisEventData : BaseEventData {
  Vec2 moveVector;
  MoveDirection moveDir = MoveDirection::None;
};

struct PointerEventData : BaseEventData {
  int64_t pointerId = -1;  // EventSystem::kMousePointerId or a touch's finger id
  MouseButton button = MouseButton::Left;
  Vec2 screenPosition;                     // window pixels
  Vec2 position;                           // canvas units
  Vec2 delta;                              // canvas units since the previous frame
  Vec2 pressPosition;                      // canvas units where the press began
  SceneObject* pointerEnter = nullptr;     // the object (with a raycast target) under the pointer
  SceneObject* rawPointerPress = nullptr;  // the raycast target hit by the press
  SceneObject* pointerPress = nullptr;     // the press handler that received the press
  SceneObject* pointerDrag = nullptr;      // the drag handler of the press
  bool dragging = false;
  bool eligibleForClick = false;
  int32_t clickCount = 0;
  float scrollDelta = 0.0f;  // wheel, positive away from the player
};

class IPointerEnterHandler {
 public:
  virtual ~IPointerEnterHandler() = default;
  virtual void OnPointerEnter(PointerEventData& eventData) = 0;
};
class IPointerExitHandler {
 public:
  virtual ~IPointerExitHandler() = default;
  virtual void OnPointerExit(PointerEventData& eventData) = 0;
};
class IPointerDownHandler {
 public:
  virtual ~IPointerDownHandler() = default;
  virtual void OnPointerDown(PointerEventData& eventData) = 0;
};
class IPointerUpHandler {
 public:
  virtual ~IPointerUpHandler() = default;
  virtual void OnPointerUp(PointerEventData& eventData) = 0;
};
class IPointerClickHandler {
 public:
  virtual ~IPointerClickHandler() = default;
  virtual void OnPointerClick(PointerEventData& eventData) = 0;
};
class IBeginDragHandler {
 public:
  virtual ~IBeginDragHandler() = default;
  virtual void OnBeginDrag(PointerEventData& eventData) = 0;
};
class IDragHandler {
 public:
  virtual ~IDragHandler() = default;
  virtual void OnDrag(PointerEventData& eventData) = 0;
};
class IEndDragHandler {
 public:
  virtual ~IEndDragHandler() = default;
  virtual void OnEndDrag(PointerEventData& eventData) = 0;
};
class IScrollHandler {
 public:
  virtual ~IScrollHandler() = default;
  virtual void OnScroll(PointerEventData& eventData) = 0;
};
class ISelectHandler {
 public:
  virtual ~ISelectHandler() = default;
  virtual void OnSelect(BaseEventData& eventData) = 0;
};
class IDeselectHandler {
 public:
  virtual ~IDeselectHandler() = default;
  virtual void OnDeselect(BaseEventData& eventData) = 0;
};
class IMoveHandler {
 public:
  virtual ~IMoveHandler() = default;
  virtual void OnMove(AxisEventData& eventData) = 0;
};
class ISubmitHandler {
 public:
  virtual ~ISubmitHandler() = default;
  virtual void OnSubmit(BaseEventData& eventData) = 0;
};
class ICancelHandler {
 public:
  virtual ~ICancelHandler() = default;
  virtual void OnCancel(BaseEventData& eventData) = 0;
};

namespace ui_events {

// Calls `f(handler)` for every active, enabled component of `object` implementing `Handler`,
// in the order they were added, stopping once the event is used. Returns whether any ran.
template <class Handler, class Data, class F>
bool Execute(SceneObject& object, Data& eventData, F&& f) {
  bool any = false;
  object.ForEachComponent<Handler>([&](Handler& h) {
    if (eventData.used) return;
    auto* c = dynamic_cast<Component*>(&h);
    if (c == nullptr || !c->IsActiveAndEnabled()) return;
    any = true;
    f(h);
  });
  return any;
}

// Whether the object has an active, enabled component implementing `Handler`.
template <class Handler>
bool Has(const SceneObject& object) {
  bool any = false;
  object.ForEachComponent<Handler>([&](Handler& h) {
    auto* c = dynamic_cast<Component*>(&h);
    if (c != nullptr && c->IsActiveAndEnabled()) any = true;
  });
  return any;
}

// The object itself or its nearest ancestor that handles `Handler`, or nullptr.
template <class Handler>
SceneObject* FindHandler(SceneObject* object) {
  for (SceneObject* o = object; o != nullptr; o = o->parent()) {
    if (Has<Handler>(*o)) return o;
  }
  return nullptr;
}

}  // namespace ui_events

}  // namespace qm
