// Scroll views: the position, dragging with the speed it leaves, the glide and the wheel.

#include <algorithm>
#include <cmath>

#include "engine/runtime/engine.h"
#include "engine/ui/ui_graphic.h"
#include "engine/ui/ui_scroll.h"

namespace qm {

namespace {
// Works out a wanted offset for each kind of input and sends it through SetOffset, which clamps it
// to the range and raises onValueChanged only when the content really moved. No separate scroll
// position is stored: with the anchors and pivot pinned to 0, the offset is the content's negated
// anchoredPosition, so a position of -30 means 30 units scrolled. Drag events move the content
// straight away, while Update measures the speed of that motion and, after release, uses it for
// the glide.
Vec2 ScaleOf(const RectTransform* rt) {
  if (rt == nullptr) return {1.0f, 1.0f};
  const Vec3 s = rt->object().WorldScale();
  return {s.x != 0.0f ? std::fabs(s.x) : 1.0f, s.y != 0.0f ? std::fabs(s.y) : 1.0f};
}
}  // namespace

RectTransform* ScrollView::Viewport() const { return viewport != nullptr ? viewport : object().Get<RectTransform>(); }

void ScrollView::Pin() {
  if (RectTransform* vp = Viewport()) vp->clipChildren = true;
  if (content == nullptr) return;
  if (horizontal) {
    content->anchorMin.x = 0.0f;
    content->anchorMax.x = 0.0f;
    content->pivot.x = 0.0f;
  }
  if (vertical) {
    content->anchorMin.y = 0.0f;
    content->anchorMax.y = 0.0f;
    content->pivot.y = 0.0f;
  }
}

Vec2 ScrollView::Range() const {
  const RectTransform* vp = Viewport();
  if (content == nullptr || vp == nullptr) return {};
  const Vec2 c = content->size();
  const Vec2 v = vp->size();
  // Content 300 tall in a viewport of 200 gives a range of 100; content that fits gives 0, which
  // holds it at the start and keeps the bounds valid for the clamp in SetOffset.
  return {horizontal ? std::max(0.0f, c.x - v.x) : 0.0f, vertical ? std::max(0.0f, c.y - v.y) : 0.0f};
}

Vec2 ScrollView::Offset() const {
  if (content == nullptr) return {};
  return {horizontal ? -content->anchoredPosition.x : 0.0f, vertical ? -content->anchoredPosition.y : 0.0f};
}

void ScrollView::SetOffset(Vec2 offset) {
  if (content == nullptr) return;
  const Vec2 range = Range();
  Vec2 position = content->anchoredPosition;
  if (horizontal) position.x = -std::clamp(offset.x, 0.0f, range.x);
  if (vertical) position.y = -std::clamp(offset.y, 0.0f, range.y);
  // Update calls this every frame, so an unchanged position must return before the event is
  // raised.
  if (position == content->anchoredPosition) return;
  content->SetAnchoredPosition(position);
  onValueChanged.Raise(normalizedPosition());
}

Vec2 ScrollView::normalizedPosition() const {
  const Vec2 range = Range();
  const Vec2 offset = Offset();
  return {range.x > 0.0f ? offset.x / range.x : 0.0f, range.y > 0.0f ? offset.y / range.y : 0.0f};
}

void ScrollView::SetNormalizedPosition(Vec2 position) {
  Pin();
  if (RectTransform* vp = Viewport()) vp->Apply();
  const Vec2 range = Range();
  SetOffset({Clamp01(position.x) * range.x, Clamp01(position.y) * range.y});
}

void ScrollView::SetHorizontalNormalizedPosition(float position) {
  SetNormalizedPosition({position, normalizedPosition().y});
}

void ScrollView::SetVerticalNormalizedPosition(float position) {
  SetNormalizedPosition({normalizedPosition().x, position});
}

void ScrollView::ScrollTo(const SceneObject& child) {
  RectTransform* vp = Viewport();
  const RectTransform* target = child.Get<RectTransform>();
  if (vp == nullptr || content == nullptr || target == nullptr) return;
  Pin();
  vp->Apply();  // sizes and positions as they are now, items added this frame included
  const Rect c = target->WorldRect();
  const Rect v = vp->WorldRect();
  const Vec2 scale = ScaleOf(vp);
  Vec2 offset = Offset();
  // Returns the change of offset that brings the child in, dividing by k to turn world lengths
  // into canvas units. With a viewport from 0 to 200 and k = 2, a child from 180 to 220 gives (220
  // - 200) / 2 = 10.
  auto fit = [](float cMin, float cLen, float vMin, float vLen, float k) {
    if (cLen > vLen || cMin < vMin) return (cMin - vMin) / k;  // its start edge at the viewport's
    if (cMin + cLen > vMin + vLen) return (cMin + cLen - vMin - vLen) / k;
    return 0.0f;
  };
  if (horizontal) offset.x += fit(c.x, c.w, v.x, v.w, scale.x);
  if (vertical) offset.y += fit(c.y, c.h, v.y, v.h, scale.y);
  SetOffset(offset);
}

void ScrollView::OnBeginDrag(PointerEventData& eventData) {
  dragStartOffset_ = Offset();
  dragStartPosition_ = eventData.position;
  // Starts the measurement at the drag's own offset, so earlier movement does not count as pointer
  // speed.
  previousOffset_ = dragStartOffset_;
  velocity_ = {};  // a drag catches a gliding content where it is
  dragging_ = true;
}

void ScrollView::OnDrag(PointerEventData& eventData) {
  const Vec2 scale = ScaleOf(Viewport());
  const Vec2 moved = eventData.position - dragStartPosition_;
  // Counts from the start of the drag, not from the last event, so rounding and clamping do not
  // add up. From offset 50, a pointer moved by -30 at scale 2 gives 65.
  SetOffset({dragStartOffset_.x - moved.x / scale.x, dragStartOffset_.y - moved.y / scale.y});
}

void ScrollView::OnEndDrag(PointerEventData&) { dragging_ = false; }

void ScrollView::OnScroll(PointerEventData& eventData) {
  Vec2 offset = Offset();
  const float step = eventData.scrollDelta * scrollSensitivity;
  // With both axes on, the wheel moves only the vertical one.
  if (vertical) {
    offset.y -= step;
  } else if (horizontal) {
    offset.x -= step;
  }
  SetOffset(offset);
}

void ScrollView::Awake() {
  WantUpdate();
  Pin();
}

void ScrollView::OnDisable() {
  dragging_ = false;
  velocity_ = {};
}

void ScrollView::Update() {
  // Repeated each frame so that content or axes assigned after Awake are pinned too.
  Pin();
  const float dt = engine().time.unscaledDeltaTime;
  Vec2 offset = Offset();
  // The blend weight is dt * 10, at most 1: a move of 10 units in 0.02 s is 500 units per second,
  // and from rest the speed becomes 100.
  if (dragging_) {
    // The speed of the pointer's drag, smoothed over a few frames so one jerky frame does not
    // throw the content.
    if (dt > 0.0f) velocity_ = Lerp(velocity_, (offset - previousOffset_) * (1.0f / dt), std::min(1.0f, dt * 10.0f));
  } else if (!inertia) {
    velocity_ = {};
  } else if (velocity_ != Vec2{}) {
    // Turns the share kept per second into one for this frame, so the slowdown does not depend on
    // the frame rate: two steps of half a second multiply to decelerationRate.
    const float keep = std::pow(decelerationRate, dt);
    for (float* v : {&velocity_.x, &velocity_.y}) {
      *v *= keep;
      // Multiplying alone would only approach 0, so speeds under one unit per second end the
      // glide.
      if (std::fabs(*v) < 1.0f) *v = 0.0f;
    }
    offset += velocity_ * dt;
  }
  SetOffset(offset);  // also clamps to a content that may have shrunk
  // A glide that reaches an end stops there.
  const Vec2 now = Offset();
  if (!dragging_) {
    if (now.x != offset.x) velocity_.x = 0.0f;
    if (now.y != offset.y) velocity_.y = 0.0f;
  }
  // Stored after the clamp, so a correction made here is not measured as drag speed next frame.
  previousOffset_ = now;
}

}  // namespace qm
