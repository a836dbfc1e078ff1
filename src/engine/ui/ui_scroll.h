#pragma once

// ScrollView: moves a content rectangle inside a clipping viewport by dragging, the wheel or
// ScrollTo, for content larger than the space that shows it; a released drag glides on and slows
// down.

#include "engine/runtime/event.h"
#include "engine/runtime/math.h"
#include "engine/runtime/scene.h"
#include "engine/ui/ui_events.h"
#include "engine/ui/ui_graphic.h"

namespace qm {

// ---- Scroll view -------------------------------------------------------------------------------

// Moves a content rectangle inside a viewport, along one or both axes, by dragging, the wheel
// or ScrollTo. The position runs from 0 (content's top or left edge at the viewport's) to 1
// (its bottom or right edge at the viewport's). The view pins the content's anchors and pivot
// on the scrolled axes to the viewport's top-left corner and makes the viewport clip.
// While dragged, the view measures how fast the content follows the pointer; with inertia a
// released drag goes on at that speed and slows down until it stops or reaches an end. The speed
// is measured on real time, so the view glides the same while the game is paused.
class ScrollView : public Component,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler,
                   public IScrollHandler {
 public:
  RectTransform* viewport = nullptr;  // the object's own RectTransform when left empty
  RectTransform* content = nullptr;
  bool horizontal = false;
  bool vertical = true;
  float scrollSensitivity = 40.0f;  // canvas units per wheel step
  // Off by default: a released drag leaves the content where the pointer left it.
  bool inertia = false;
  // With inertia, the share of the gliding speed left after one second.
  float decelerationRate = 0.135f;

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

  // How fast the scroll offset changes on each scrolled axis, in canvas units per second of real
  // time: positive while the position grows (the content moving left or up). Measured while
  // dragged, then slowing down as the content glides; 0 at rest, and the wheel, ScrollTo and the
  // setters of the position leave it as it is.
  Vec2 velocity() const { return velocity_; }
  // Stops the glide where the content is.
  void StopMovement() { velocity_ = {}; }
  // Whether the pointer is dragging the content.
  bool dragging() const { return dragging_; }

  void OnBeginDrag(PointerEventData& eventData) override;
  void OnDrag(PointerEventData& eventData) override;
  void OnEndDrag(PointerEventData& eventData) override;
  void OnScroll(PointerEventData& eventData) override;

  void Awake() override;
  void OnDisable() override;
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
  Vec2 velocity_;
  Vec2 previousOffset_;  // at the previous Update, for the speed of a drag
  bool dragging_ = false;
};

}  // namespace qm
