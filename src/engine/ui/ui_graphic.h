#pragma once

// What the interface draws and where: RectTransform and the layout groups that place rectangles
// in their parents', the UICanvas at the root of a tree that lays it out every frame, the
// graphics (UIImage, UILabel) that draw in those rectangles and answer the pointer's hit tests,
// CanvasGroup for fading or disabling a subtree, and tweens of these properties. Canvas units
// are reference pixels, y down (see render.h).

#include <cstdint>
#include <string>
#include <vector>

#include "engine/draw/draw.h"
#include "engine/draw/render.h"
#include "engine/runtime/math.h"
#include "engine/runtime/scene.h"
#include "engine/runtime/tween.h"

namespace qm {

class UICanvas;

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
  UpperLeft,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight,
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
  // Whether raycasts of the pointer hit this graphic (and so stop at it). The target graphic of
  // a selectable is hit whatever this says (Selectable::targetGraphicTakesPointer).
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
  // Off: only the outline is drawn (a frame around something, such as a focus highlight). The
  // image's colour still fades the outline with its alpha, so keep that opaque.
  bool fillCenter = true;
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

}  // namespace qm
