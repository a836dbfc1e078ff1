#pragma once

// The interface toolkit: a small retained-mode interface on the canvas, built from components on
// scene objects.
//
// Canvas units are reference pixels (x right, y down, origin at the window's top-left; see
// render.h). Every interface object carries a RectTransform that places its rectangle inside
// its parent's rectangle; the root of a tree carries a UICanvas whose rectangle is the whole
// canvas. Anchors and pivots follow the canvas's axes: (0, 0) is the parent's top-left corner,
// (1, 1) its bottom-right corner, and a positive anchoredPosition.y moves down.
//
// Graphics (UIImage, UILabel) are Renderers in Canvas space, so RenderSystem draws them with
// everything else. CanvasGroup fades, blocks or disables the interaction of a whole subtree.
// The EventSystem turns the pointer (mouse and touches) and the UI actions of the input map
// (UIHorizontal, UIVertical, UISubmit, UICancel) into events sent to the components of the
// objects under the pointer or of the selected object: any component that implements one of
// the handler interfaces below receives them.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/draw.h"
#include "engine/core/event.h"
#include "engine/core/math.h"
#include "engine/core/pointer.h"
#include "engine/core/render.h"
#include "engine/core/scene.h"
#include "engine/core/tween.h"

namespace qm {

class EventSystem;
class RectTransform;
class UICanvas;
class UIGraphic;
class Selectable;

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
  int64_t pointerId = -1;       // EventSystem::kMousePointerId or a touch's finger id
  MouseButton button = MouseButton::Left;
  Vec2 screenPosition;          // window pixels
  Vec2 position;                // canvas units
  Vec2 delta;                   // canvas units since the previous frame
  Vec2 pressPosition;           // canvas units where the press began
  SceneObject* pointerEnter = nullptr;     // the object (with a raycast target) under the pointer
  SceneObject* rawPointerPress = nullptr;  // the raycast target hit by the press
  SceneObject* pointerPress = nullptr;     // the press handler that received the press
  SceneObject* pointerDrag = nullptr;      // the drag handler of the press
  bool dragging = false;
  bool eligibleForClick = false;
  int32_t clickCount = 0;
  float scrollDelta = 0.0f;     // wheel, positive away from the player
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

// ---- Layout ------------------------------------------------------------------------------------

// Places an interface object's rectangle in its parent's rectangle:
//   anchor box = parent rect at anchorMin .. anchorMax (fractions of its size),
//   size       = anchor box size + sizeDelta,
//   pivot point = anchor box min + (anchor box size * pivot) + anchoredPosition,
// and the rectangle lies around the pivot point at `pivot` (fractions of its own size).
// The object's transform.localPosition is kept at the pivot point (in the parent's local space),
// so renderers on the object draw in a space whose origin is the pivot; LocalRect() is the
// rectangle in that space. The parent rectangle is the nearest ancestor's RectTransform, or the
// canvas rectangle of a UICanvas (its safe area with fitToSafeArea).
//
// Rectangles are recomputed by UICanvas every frame, and at once by the setters below (which is
// what tweens should drive); writing the fields directly takes effect at the next layout.
class RectTransform : public Component {
 public:
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 anchoredPosition;
  Vec2 sizeDelta{100.0f, 100.0f};
  // Lay this rectangle out in the canvas's safe area instead of the parent's rectangle (for a
  // panel directly under the canvas that holds the interface which must stay clear of notches).
  bool fitToSafeArea = false;
  // Raycasts below this object only hit inside this rectangle, and graphics below it lying
  // wholly outside it are not drawn (scroll view viewports).
  bool clipChildren = false;
  // Layout groups leave this object where it is.
  bool ignoreLayout = false;

  // Setters that lay the object (and its subtree, when its size may change) out at once.
  void SetAnchoredPosition(Vec2 position);
  void SetSizeDelta(Vec2 size);
  void SetAnchors(Vec2 min, Vec2 max);
  void SetPivot(Vec2 pivot);
  // Stretches over the whole parent, inset by the given margins (canvas units).
  void SetStretch(float left = 0.0f, float top = 0.0f, float right = 0.0f, float bottom = 0.0f);
  // Sets the size (sizeDelta = size - anchor box size).
  void SetSize(Vec2 size);

  // The size and rectangles from the last layout.
  Vec2 size() const { return size_; }
  Rect LocalRect() const { return {-pivot.x * size_.x, -pivot.y * size_.y, size_.x, size_.y}; }
  // The rectangle in canvas units, through the transforms of the parent chain (the bounding
  // box when an ancestor is rotated).
  Rect WorldRect() const;
  // The parent rectangle in the parent's local space.
  Rect ParentRect() const;
  // The canvas this object belongs to (nearest UICanvas on it or above it), or nullptr.
  UICanvas* canvas() const;

  // Lays this object and its subtree out now.
  void Apply();
  // Only this object: its size and local position from the parent rectangle as it is now.
  void ApplySelf();

  void Awake() override;
  void OnEnable() override;

 private:
  Vec2 size_;
};

enum class ChildAlignment : int32_t {
  UpperLeft, UpperCenter, UpperRight,
  MiddleLeft, MiddleCenter, MiddleRight,
  LowerLeft, LowerCenter, LowerRight,
};

struct Padding {
  float left = 0.0f, right = 0.0f, top = 0.0f, bottom = 0.0f;
};

// Lays out the active child RectTransforms of its object (except those with ignoreLayout) in a
// row (left to right) or a column (top to bottom), inside the padding, at every layout of the
// object. The group sets each child's anchors to the parent's top-left corner, keeps its pivot,
// and sets its anchoredPosition (and, with controlChildWidth / controlChildHeight, its
// sizeDelta). The block of children is placed in the free space by childAlignment.
class LayoutGroup : public Component {
 public:
  Padding padding;
  float spacing = 0.0f;
  ChildAlignment childAlignment = ChildAlignment::UpperLeft;
  // Along the main axis: children share the free length equally. Across it: children fill it.
  bool controlChildWidth = false;
  bool controlChildHeight = false;
  // Grows or shrinks the object's own size along the main axis to fit the children (for the
  // content of a scroll view); the object should have equal anchors on that axis.
  bool fitToContent = false;

  // Lays the object and its children out now.
  void Layout();
  // Sets the children's fields from the object's current rectangle (the layout pass calls it
  // before it lays the children out).
  void Arrange();
  // The length the children take along the main axis, with padding and spacing.
  float ContentLength() const;

 protected:
  explicit LayoutGroup(bool horizontal) : horizontal_(horizontal) {}

 private:
  bool horizontal_;
};

class HorizontalLayoutGroup : public LayoutGroup {
 public:
  HorizontalLayoutGroup() : LayoutGroup(true) {}
};

class VerticalLayoutGroup : public LayoutGroup {
 public:
  VerticalLayoutGroup() : LayoutGroup(false) {}
};

// ---- Canvas ------------------------------------------------------------------------------------

// The root of an interface tree. Its rectangle is the whole canvas of `settings` (the window in
// canvas units; the reference resolution without settings). A UICanvas on an object that also
// has a RectTransform is a nested canvas: its rectangle comes from the RectTransform and it only
// sets the sorting of its subtree. Lays its tree out every frame.
class UICanvas : public Component {
 public:
  explicit UICanvas(const RenderSettings* settings_ = nullptr) : settings(settings_) {}

  const RenderSettings* settings = nullptr;
  // The sortingOrder of every graphic below it (up to a nested canvas); canvases with a higher
  // order draw and receive the pointer on top.
  int32_t sortingOrder = 0;

  // The canvas rectangle and its safe area, in canvas units.
  Rect CanvasRect() const;
  Rect SafeRect() const;
  // Window pixels to canvas units and back (identity without settings).
  Vec2 ScreenToCanvas(Vec2 pixel) const;
  Vec2 CanvasToScreen(Vec2 canvasPoint) const;

  // Lays out the whole tree now.
  void LayoutNow();

  // The nearest canvas on the object or above it.
  static UICanvas* Of(const SceneObject& object);
  // The enabled root canvases of an engine, in the order they were enabled.
  static void RootCanvases(const Engine& engine, std::vector<UICanvas*>& out);

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
};

// ---- Graphics ----------------------------------------------------------------------------------

// A renderer in Canvas space that draws inside its object's RectTransform. `color` (from
// Renderer) is the graphic's colour; `tint` is multiplied in by the selectable's transitions.
class UIGraphic : public Renderer {
 public:
  UIGraphic();
  // Whether raycasts of the pointer hit this graphic (and so stop at it).
  bool raycastTarget = true;
  Color tint;
  // Added to the canvas's sortingOrder.
  int32_t sortingOffset = 0;

  RectTransform* rectTransform() const;
  // The drawn rectangle in the object's local space (empty without a RectTransform).
  Rect LocalRect() const;
  // Whether a canvas point hits it: its rectangle, inside every clipping ancestor.
  bool HitTest(Vec2 canvasPoint) const;

 protected:
  // Colour with tint applied.
  Color TintedColor(Color c) const;
  // Whether an ancestor clips it away entirely.
  bool ClippedAway() const;

 private:
  mutable RectTransform* rect_ = nullptr;
};

enum class ImageFill : int32_t { None, Horizontal, Vertical, Radial360 };

// A filled rectangle (rounded, plain colour or a vertical or horizontal gradient, optional
// outline) or a drawable from the registry stretched over the rectangle.
class UIImage : public UIGraphic {
 public:
  float cornerRadius = 0.0f;
  // When set, the named drawable is drawn over the rectangle instead of the fill.
  std::string sprite;
  DrawableParams params;
  bool preserveAspect = false;  // the drawable keeps a square unit box, centred
  // A gradient from `color` to `gradientEnd` (top to bottom, or left to right).
  bool gradient = false;
  bool gradientHorizontal = false;
  Color gradientEnd{1.0f, 1.0f, 1.0f, 1.0f};
  float outlineWidth = 0.0f;
  Color outlineColor{0.0f, 0.0f, 0.0f, 1.0f};
  // Partial fill (timers, gauges): how much of the rectangle is drawn.
  ImageFill fillMethod = ImageFill::None;
  float fillAmount = 1.0f;
  // Horizontal fills grow from the left, vertical ones from the top, radial ones (a disc of the
  // rectangle's smaller side) clockwise from the top; fillFromEnd grows them from the right,
  // from the bottom, or counter-clockwise.
  bool fillFromEnd = false;

  void Draw(DrawList& list, const RenderContext& context) override;
};

// Text in its rectangle: TextStyle gives the size, colour, bold and visible characters; its
// alignments place the text at the rectangle's left, centre or right and top, middle or bottom.
// Not a raycast target by default.
class UILabel : public UIGraphic {
 public:
  UILabel();
  std::string text;
  TextStyle style;
  void Draw(DrawList& list, const RenderContext& context) override;
};

// Fades every renderer on its object and below it (RenderSystem multiplies the alphas of nested
// groups), turns the interaction of the selectables below it off, or lets raycasts pass through
// its graphics.
class CanvasGroup : public RenderAlphaGroup {
 public:
  bool interactable = true;
  bool blocksRaycasts = true;

  // Over the enabled groups on the object and its ancestors.
  static float AlphaOf(const SceneObject& object);
  static bool InteractableOf(const SceneObject& object);
  static bool BlocksRaycastsOf(const SceneObject& object);
};

// Tweens of the usual interface properties on the engine's tweens, from the value they have when
// started; the component is the tween's target, so they die with it.
Tweens::Builder TweenAnchoredPosition(RectTransform& rect, Vec2 to, float duration);
Tweens::Builder TweenAlpha(CanvasGroup& group, float to, float duration);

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

// ---- Scroll view -------------------------------------------------------------------------------

// Moves a content rectangle inside a viewport, along one or both axes, by dragging, the wheel
// or ScrollTo. The position runs from 0 (content's top or left edge at the viewport's) to 1
// (its bottom or right edge at the viewport's). The view pins the content's anchors and pivot
// on the scrolled axes to the viewport's top-left corner and makes the viewport clip.
class ScrollView : public Component, public IBeginDragHandler, public IDragHandler, public IEndDragHandler,
                   public IScrollHandler {
 public:
  RectTransform* viewport = nullptr;  // the object's own RectTransform when left empty
  RectTransform* content = nullptr;
  bool horizontal = false;
  bool vertical = true;
  float scrollSensitivity = 40.0f;  // canvas units per wheel step

  Event<Vec2> onValueChanged;

  // 0..1 on each axis.
  Vec2 normalizedPosition() const;
  void SetNormalizedPosition(Vec2 position);
  float horizontalNormalizedPosition() const { return normalizedPosition().x; }
  float verticalNormalizedPosition() const { return normalizedPosition().y; }
  void SetHorizontalNormalizedPosition(float position);
  void SetVerticalNormalizedPosition(float position);
  // Scrolls the least that brings the child's rectangle (a descendant of the content) wholly into
  // the viewport (its start edge when it is larger than the viewport).
  void ScrollTo(const SceneObject& child);

  void OnBeginDrag(PointerEventData& eventData) override;
  void OnDrag(PointerEventData& eventData) override;
  void OnEndDrag(PointerEventData& eventData) override;
  void OnScroll(PointerEventData& eventData) override;

  void Awake() override;
  void Update() override;

 private:
  RectTransform* Viewport() const;
  // The scroll range (content size - viewport size, at least 0) per axis.
  Vec2 Range() const;
  void SetOffset(Vec2 offset);  // content offset in canvas units (>= 0 scrolled)
  Vec2 Offset() const;
  void Pin();
  Vec2 dragStartOffset_;
  Vec2 dragStartPosition_;
};

// ---- Event system ------------------------------------------------------------------------------

// Owns the selection and sends the pointer and navigation events of its engine's canvases.
// Each frame (Update): the pointer (the touches when there are any, else the mouse) is raycast
// against the raycast targets of every root canvas, topmost first (reverse draw order), and
// enter/exit, down, up, click, drag and scroll go to the nearest handler at or above the object
// hit. A press selects the press handler when it is a selectable that takes the selection; a
// press elsewhere deselects. Then, with a selection, navigation: UIHorizontal/UIVertical (read
// through InputControlsHelper) send moves — at once on a new press, then while held after
// `repeatDelay` seconds and every 1 / `inputActionsPerSecond` seconds (real time); UISubmit
// pressed sends submit, UICancel pressed sends cancel and raises onCancel.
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
  // Where moves come from, +x right and +y up. Empty: the UIHorizontal and UIVertical axes read
  // through InputControlsHelper (their bindings must give signed values for that).
  std::function<Vec2()> moveInput;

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
    bool over = false;   // over a raycast target at the last processing
    bool seen = false;   // still reported this frame
    bool fresh = true;   // not processed yet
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
  // Navigation repeat.
  Vec2 lastMoveVector_;
  double lastMoveTime_ = -1.0e9;
  int32_t consecutiveMoves_ = 0;
};

}  // namespace qm
