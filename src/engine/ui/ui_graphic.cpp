// Layout (RectTransform, layout groups, UICanvas), graphics and canvas groups.
//
// Contents:
//   RectTransform
//   Layout groups
//   Canvas
//   Graphics
//   Canvas groups
//   Tweens

#include "engine/ui/ui_graphic.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/runtime/engine.h"
#include "engine/ui/ui_selectable.h"

namespace qm {

namespace {

// Corners of a rectangle in `from`'s local space, mapped into `to`'s local space (nullptr: the
// scene's root space); the bounding box when rotated.
Rect MapRect(const SceneObject* from, const Rect& r, const SceneObject* to) {
  const Vec2 corners[4] = {{r.x, r.y}, {r.x + r.w, r.y}, {r.x, r.y + r.h}, {r.x + r.w, r.y + r.h}};
  // Opposite infinities let the first corner set both bounds, so the loop needs no special first
  // case.
  Vec2 lo{INFINITY, INFINITY};
  Vec2 hi{-INFINITY, -INFINITY};
  for (const Vec2& c : corners) {
    Vec3 p{c.x, c.y, 0.0f};
    if (from != nullptr) p = from->LocalToWorld(p);
    if (to != nullptr) p = to->WorldToLocal(p);
    lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
    hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
  }
  return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

// A disabled RectTransform counts as absent: the parent search passes through its object to the
// next ancestor, and layout groups skip it.
RectTransform* EnabledRect(const SceneObject& o) {
  RectTransform* rt = o.Get<RectTransform>();
  return rt != nullptr && rt->enabled() ? rt : nullptr;
}

UICanvas* EnabledCanvas(const SceneObject& o) {
  UICanvas* c = o.Get<UICanvas>();
  return c != nullptr && c->enabled() ? c : nullptr;
}

// The rectangle an object offers its children, in its own local space; false for plain objects.
bool OwnRect(const SceneObject& o, Rect& out) {
  // The RectTransform is asked first, so an object that also carries a canvas offers its children
  // the laid-out rectangle, not the whole canvas.
  if (const RectTransform* rt = EnabledRect(o)) {
    out = rt->LocalRect();
    return true;
  }
  if (const UICanvas* c = EnabledCanvas(o)) {
    out = c->CanvasRect();
    return true;
  }
  return false;
}

// Keeps climbing after a match, so the outermost enabled canvas wins; UICanvas::Of stops at the
// nearest one instead.
UICanvas* RootCanvasOf(const SceneObject& object) {
  UICanvas* root = nullptr;
  for (const SceneObject* o = &object; o != nullptr; o = o->parent()) {
    if (UICanvas* c = EnabledCanvas(*o)) root = c;
  }
  return root;
}

// Lays out an object and its subtree. `order` is the sorting order of the canvas above.
void LayoutTree(SceneObject& o, int32_t order);

}  // namespace

// ---- RectTransform -----------------------------------------------------------------------------

Rect RectTransform::ParentRect() const {
  const SceneObject* parent = object().parent();
  if (fitToSafeArea) {
    if (const UICanvas* root = RootCanvasOf(object())) {
      // The root canvas's own object has no canvas above it to fit into, so it gets an empty
      // rectangle. Past this check the root is a true ancestor, which means `parent` is not null
      // in the mapping below.
      if (&root->object() == &object()) return {};
      return MapRect(&root->object(), root->SafeRect(), parent);
    }
  }
  // With an empty parent rectangle the anchors have no effect: the size is sizeDelta and the
  // position is anchoredPosition.
  if (parent == nullptr) return {};
  Rect r;
  if (OwnRect(*parent, r)) return r;
  // A plain object in between: the nearest ancestor's rectangle, seen from the parent.
  for (const SceneObject* a = parent->parent(); a != nullptr; a = a->parent()) {
    if (OwnRect(*a, r)) return MapRect(a, r, parent);
  }
  return {};
}

void RectTransform::ApplySelf() {
  // Reads the parent's size from its last layout, so parents must be applied before their
  // children. On one axis: a parent from 0 to 200 with anchors 0.25 and 0.75 gives a box from 50
  // to 150; sizeDelta 20 makes the size 120; pivot 0.5 and anchoredPosition 10 put the pivot at 50
  // + 50 + 10 = 110, so the rectangle spans 50 to 170.
  const Rect pr = ParentRect();
  const Vec2 amin{pr.x + pr.w * anchorMin.x, pr.y + pr.h * anchorMin.y};
  const Vec2 amax{pr.x + pr.w * anchorMax.x, pr.y + pr.h * anchorMax.y};
  size_ = (amax - amin) + sizeDelta;
  const Vec2 p = amin + Vec2{(amax.x - amin.x) * pivot.x, (amax.y - amin.y) * pivot.y} + anchoredPosition;
  // Only x and y belong to the layout; z, rotation and scale stay as others set them.
  object().transform.localPosition.x = p.x;
  object().transform.localPosition.y = p.y;
}

void RectTransform::Apply() {
  // The walk starts in the middle of a tree, so it needs the sorting order of the canvas above;
  // otherwise the graphics below would lose theirs until the next full layout.
  const UICanvas* c = UICanvas::Of(object());
  LayoutTree(object(), c != nullptr ? c->sortingOrder : 0);
}

void RectTransform::SetAnchoredPosition(Vec2 position) {
  anchoredPosition = position;
  ApplySelf();  // a move does not change what the children see
}

void RectTransform::SetSizeDelta(Vec2 size) {
  sizeDelta = size;
  Apply();
}

void RectTransform::SetAnchors(Vec2 min, Vec2 max) {
  anchorMin = min;
  anchorMax = max;
  Apply();
}

void RectTransform::SetPivot(Vec2 p) {
  // The children's space has its origin at this pivot, so moving it shifts the rectangle they are
  // anchored to. That is why the subtree is laid out again, unlike for a plain move.
  pivot = p;
  Apply();
}

void RectTransform::SetStretch(float left, float top, float right, float bottom) {
  anchorMin = {0.0f, 0.0f};
  anchorMax = {1.0f, 1.0f};
  // Rect = anchor box + sizeDelta around the pivot: shift by the pivot-weighted insets.
  sizeDelta = {-(left + right), -(top + bottom)};
  // Example on x: parent width 200, left 10, right 30, pivot 0.5. sizeDelta is -40, so the size is
  // 160; the shift is 5 - 15 = -10, which puts the pivot at 90 and the edges at 10 and 170, the
  // margins asked for.
  anchoredPosition = {left * (1.0f - pivot.x) - right * pivot.x, top * (1.0f - pivot.y) - bottom * pivot.y};
  Apply();
}

void RectTransform::SetSize(Vec2 size) {
  const Rect pr = ParentRect();
  // With anchors 0 and 1 in a parent 200 wide, a size of 150 gives sizeDelta -50. The size holds
  // for the parent as it is now: with anchors apart, a later change of the parent's size changes
  // this one too.
  sizeDelta = {size.x - pr.w * (anchorMax.x - anchorMin.x), size.y - pr.h * (anchorMax.y - anchorMin.y)};
  Apply();
}

Rect RectTransform::WorldRect() const { return MapRect(&object(), LocalRect(), nullptr); }

UICanvas* RectTransform::canvas() const { return UICanvas::Of(object()); }

// Places only this object; OnEnable lays out the subtree as well.
void RectTransform::Awake() { ApplySelf(); }

void RectTransform::OnEnable() { Apply(); }

// ---- Layout groups -----------------------------------------------------------------------------

namespace {

struct AlignmentFractions {
  float x;
  float y;
};

// Relies on ChildAlignment listing three columns per row, top row first. MiddleRight is 5: 5 % 3 =
// 2 gives x = 1, and 5 / 3 = 1 gives y = 0.5. Reordering the enum would break this.
AlignmentFractions Fractions(ChildAlignment a) {
  const auto i = static_cast<int32_t>(a);
  return {static_cast<float>(i % 3) * 0.5f, static_cast<float>(i / 3) * 0.5f};
}

// ContentLength and both passes of Arrange choose children through this one filter, so the count
// and sum match the children that get placed.
template <class F>
void ForEachLaidOutChild(const SceneObject& o, F&& f) {
  for (SceneObject* child : o.children()) {
    if (child->destroyed() || !child->activeSelf()) continue;
    RectTransform* rt = EnabledRect(*child);
    if (rt == nullptr || rt->ignoreLayout) continue;
    f(*rt);
  }
}

}  // namespace

float LayoutGroup::ContentLength() const {
  const RectTransform* rt = EnabledRect(object());
  const bool h = horizontal_;
  const bool controlMain = h ? controlChildWidth : controlChildHeight;
  int32_t n = 0;
  float sum = 0.0f;
  ForEachLaidOutChild(object(), [&](RectTransform& c) {
    ++n;
    // sizeDelta stands for the child's length because Arrange collapses its anchors to a point,
    // where size and sizeDelta are equal.
    sum += h ? c.sizeDelta.x : c.sizeDelta.y;
  });
  const float pad = h ? padding.left + padding.right : padding.top + padding.bottom;
  // When the group sets the children's lengths, their sum says nothing about the space needed, so
  // the group's own length is the answer.
  if (controlMain && rt != nullptr) return h ? rt->size().x : rt->size().y;
  // Three children of 40 with spacing 5 and padding 10 on both ends take 20 + 120 + 10 = 150.
  // Without children only the padding remains.
  return pad + sum + (n > 1 ? spacing * static_cast<float>(n - 1) : 0.0f);
}

void LayoutGroup::Arrange() {
  RectTransform* rt = EnabledRect(object());
  if (rt == nullptr) return;
  const bool h = horizontal_;
  const bool controlMain = h ? controlChildWidth : controlChildHeight;
  const bool controlCross = h ? controlChildHeight : controlChildWidth;

  // Fitting is skipped when the children share the group's length, as each would then depend on
  // the other.
  if (fitToContent && !controlMain) {
    const float want = ContentLength();
    const float have = h ? rt->size().x : rt->size().y;
    // Since size is the anchor box plus sizeDelta, adding the difference to sizeDelta changes the
    // size by just that much: wanting 150 and having 100 adds 50. The pivot point stays put, so
    // the growth spreads around it.
    if (want != have) {
      (h ? rt->sizeDelta.x : rt->sizeDelta.y) += want - have;
      // Refreshes the stored size, which LocalRect reads just below.
      rt->ApplySelf();
    }
  }

  const Rect r = rt->LocalRect();
  const Rect inner{r.x + padding.left, r.y + padding.top, r.w - padding.left - padding.right,
                   r.h - padding.top - padding.bottom};
  const float mainAvail = h ? inner.w : inner.h;
  const float crossAvail = h ? inner.h : inner.w;

  int32_t n = 0;
  float sum = 0.0f;
  ForEachLaidOutChild(object(), [&](RectTransform& c) {
    ++n;
    sum += h ? c.sizeDelta.x : c.sizeDelta.y;
  });
  // Also keeps the gap count from going negative and the division by `n` defined.
  if (n == 0) return;
  const float gaps = spacing * static_cast<float>(n - 1);
  // With 320 available, three children and spacing 10, each gets (320 - 20) / 3 = 100. When the
  // gaps alone exceed the space, the share is 0, not negative.
  const float share = std::max(0.0f, (mainAvail - gaps) / static_cast<float>(n));
  const float total = controlMain ? mainAvail : sum + gaps;
  const AlignmentFractions f = Fractions(childAlignment);
  const float mainFraction = h ? f.x : f.y;
  const float crossFraction = h ? f.y : f.x;
  // Only the free space is split by the alignment: 300 available, 200 used and a fraction of 0.5
  // start the block 50 in. When the children are too long the free space is negative, so a centred
  // block overhangs both ends.
  float cursor = (h ? inner.x : inner.y) + (mainAvail - total) * mainFraction;

  ForEachLaidOutChild(object(), [&](RectTransform& c) {
    Vec2 size = c.sizeDelta;
    // These references write into `size`, so the main and cross axis changes below reach the size
    // stored in the child.
    float& mainSize = h ? size.x : size.y;
    float& crossSize = h ? size.y : size.x;
    if (controlMain) mainSize = share;
    if (controlCross) crossSize = crossAvail;
    const float crossPos = (h ? inner.y : inner.x) + (crossAvail - crossSize) * crossFraction;
    const Vec2 slotMin = h ? Vec2{cursor, crossPos} : Vec2{crossPos, cursor};
    cursor += mainSize + spacing;
    // Both anchors on the same corner make the anchor box a point, so sizeDelta becomes the
    // child's exact size. Anchors set on a child by hand are overwritten at each arrangement.
    c.anchorMin = {0.0f, 0.0f};
    c.anchorMax = {0.0f, 0.0f};
    c.sizeDelta = size;
    // The offset runs from the group's top-left corner to the child's pivot. With the group's left
    // edge at -100, a slot at -90 and a child 40 wide with pivot 0.5, it is -90 + 20 + 100 = 30.
    // Only fields are set here; the child moves when the layout walk reaches it.
    c.anchoredPosition = slotMin + Vec2{c.pivot.x * size.x, c.pivot.y * size.y} - Vec2{r.x, r.y};
  });
}

void LayoutGroup::Layout() {
  // Goes through Apply, not Arrange alone, so the group's own rectangle is fresh first and the
  // children are placed from their new fields afterwards.
  if (RectTransform* rt = EnabledRect(object())) rt->Apply();
}

// ---- Canvas ------------------------------------------------------------------------------------

namespace {

// One list shared by all engines, in the order of enabling; RootCanvases filters it by engine.
std::vector<UICanvas*>& Canvases() {
  static std::vector<UICanvas*> canvases;
  return canvases;
}

// Works from the top down: the object's own rectangle, then its group's settings for the children,
// then the children. Inactive or destroyed subtrees are skipped and keep their last layout.
// `order` is passed by value, so a nested canvas changes it only for its own subtree.
void LayoutTree(SceneObject& o, int32_t order) {
  if (o.destroyed() || !o.activeSelf()) return;
  RectTransform* rt = nullptr;
  LayoutGroup* group = nullptr;
  o.ForEachComponent<Component>([&](Component& c) {
    if (!c.enabled()) return;
    if (auto* r = dynamic_cast<RectTransform*>(&c)) {
      if (rt == nullptr) rt = r;
    } else if (auto* g = dynamic_cast<LayoutGroup*>(&c)) {
      if (group == nullptr) group = g;
    } else if (auto* canvas = dynamic_cast<UICanvas*>(&c)) {
      order = canvas->sortingOrder;
    }
  });
  // Arrange reads the size that ApplySelf stores, so these two cannot be swapped.
  if (rt != nullptr) rt->ApplySelf();
  if (group != nullptr) group->Arrange();
  // A second walk, because a canvas may come after a graphic among the components and the order is
  // settled only once the first walk ends. Disabled graphics get their sorting order too.
  o.ForEachComponent<Component>([&](Component& c) {
    if (auto* g = dynamic_cast<UIGraphic*>(&c)) {
      g->sortingOrder = order + g->sortingOffset;
    } else if (auto* s = dynamic_cast<Selectable*>(&c)) {
      if (s->IsActiveAndEnabled()) s->RefreshState();
    }
  });
  // Indexing with a fresh size each turn keeps no iterator alive across the recursive call.
  for (size_t i = 0; i < o.children().size(); ++i) LayoutTree(*o.children()[i], order);
}

}  // namespace

Rect UICanvas::CanvasRect() const {
  if (settings == nullptr) {
    const CanvasScaler reference;
    return {0.0f, 0.0f, reference.referenceResolution.x, reference.referenceResolution.y};
  }
  const Vec2 s = settings->canvas.CanvasSize(settings->viewport);
  return {0.0f, 0.0f, s.x, s.y};
}

Rect UICanvas::SafeRect() const {
  if (settings == nullptr) return CanvasRect();
  return settings->canvas.SafeRect(settings->viewport);
}

Vec2 UICanvas::ScreenToCanvas(Vec2 pixel) const {
  return settings == nullptr ? pixel : settings->canvas.ScreenToCanvas(pixel, settings->viewport);
}

Vec2 UICanvas::CanvasToScreen(Vec2 canvasPoint) const {
  return settings == nullptr ? canvasPoint : settings->canvas.CanvasToScreen(settings->viewport).Apply(canvasPoint);
}

void UICanvas::LayoutNow() { LayoutTree(object(), sortingOrder); }

// The search includes the object itself, so callers that want to know whether a canvas is nested
// start from its parent.
UICanvas* UICanvas::Of(const SceneObject& object) {
  for (const SceneObject* o = &object; o != nullptr; o = o->parent()) {
    if (UICanvas* c = EnabledCanvas(*o)) return c;
  }
  return nullptr;
}

void UICanvas::RootCanvases(const Engine& engine, std::vector<UICanvas*>& out) {
  // Cleared first, so a caller can reuse one vector from frame to frame.
  out.clear();
  for (UICanvas* c : Canvases()) {
    if (&c->engine() != &engine || !c->IsActiveAndEnabled()) continue;
    const SceneObject* parent = c->object().parent();
    if (parent != nullptr && Of(*parent) != nullptr) continue;  // nested: laid out by its root
    out.push_back(c);
  }
}

void UICanvas::Awake() { WantUpdate(); }

void UICanvas::OnEnable() {
  // Enabling again puts the canvas at the end of the list, which changes its place in
  // RootCanvases.
  Canvases().push_back(this);
  LayoutNow();
}

// The list holds plain pointers, so a canvas must leave it when disabled.
void UICanvas::OnDisable() { std::erase(Canvases(), this); }

void UICanvas::Update() {
  const SceneObject* parent = object().parent();
  // Without this, a nested canvas's subtree would be laid out twice a frame. A canvas whose
  // ancestors' canvases are all disabled counts as a root and does the work itself.
  if (parent != nullptr && Of(*parent) != nullptr) return;  // its root lays it out
  LayoutNow();
}

// ---- Graphics ----------------------------------------------------------------------------------

UIGraphic::UIGraphic() { space = RenderSpace::Canvas; }

RectTransform* UIGraphic::rectTransform() const {
  // A found RectTransform is remembered, while a failed search is repeated, so one added later is
  // still picked up. The pointer is not checked again, so the RectTransform must stay as long as
  // the graphic uses it.
  if (rect_ == nullptr) rect_ = object().Get<RectTransform>();
  return rect_;
}

Rect UIGraphic::LocalRect() const {
  const RectTransform* rt = rectTransform();
  return rt != nullptr ? rt->LocalRect() : Rect{};
}

bool UIGraphic::HitTest(Vec2 canvasPoint) const {
  // A graphic scaled to nothing on an axis (itself or through a parent, as a panel is while it
  // hides) has no area: it would otherwise map every point onto its centre and cover everything.
  for (const SceneObject* o = &object(); o != nullptr; o = o->parent()) {
    if (o->transform.localScale.x == 0.0f || o->transform.localScale.y == 0.0f) return false;
  }
  const Vec3 world{canvasPoint.x, canvasPoint.y, 0.0f};
  if (!LocalRect().Contains(object().WorldToLocal(world).xy())) return false;
  // Starts at the parent, as clipChildren does not limit the object's own graphic. Each test is
  // made in the ancestor's local space, so it stays exact under rotation.
  for (const SceneObject* o = object().parent(); o != nullptr; o = o->parent()) {
    const RectTransform* rt = EnabledRect(*o);
    if (rt != nullptr && rt->clipChildren && !rt->LocalRect().Contains(o->WorldToLocal(world).xy())) return false;
  }
  return true;
}

Color UIGraphic::TintedColor(Color c) const { return {c.r * tint.r, c.g * tint.g, c.b * tint.b, c.a * tint.a}; }

bool UIGraphic::ClippedAway() const {
  const SceneObject* parent = object().parent();
  if (parent == nullptr) return false;
  // A first cheap climb looks for a clipping ancestor, so graphics without one skip the corner
  // mapping.
  bool anyClip = false;
  for (const SceneObject* o = parent; o != nullptr && !anyClip; o = o->parent()) {
    const RectTransform* rt = EnabledRect(*o);
    anyClip = rt != nullptr && rt->clipChildren;
  }
  if (!anyClip) return false;
  const Rect mine = MapRect(&object(), LocalRect(), nullptr);
  for (const SceneObject* o = parent; o != nullptr; o = o->parent()) {
    const RectTransform* rt = EnabledRect(*o);
    if (rt == nullptr || !rt->clipChildren) continue;
    const Rect clip = rt->WorldRect();
    // Touching edges count as outside: a clip from 0 to 100 hides a graphic that starts at 100.
    // These are bounding boxes, so a rotated graphic just outside may still be drawn, but one that
    // overlaps the clip is not dropped.
    if (mine.x >= clip.x + clip.w || mine.y >= clip.y + clip.h || mine.x + mine.w <= clip.x ||
        mine.y + mine.h <= clip.y) {
      return true;
    }
  }
  return false;
}

namespace {
Color MultiplyRgb(Color c, Color by) { return {c.r * by.r, c.g * by.g, c.b * by.b, c.a}; }
}  // namespace

void UIImage::Draw(DrawList& list, const RenderContext& context) {
  Rect r = LocalRect();
  // Written as negated comparisons so that a NaN size is rejected along with zero and negative
  // ones.
  if (!(r.w > 0.0f) || !(r.h > 0.0f) || ClippedAway()) return;
  // `color`'s alpha is already on the list (RenderSystem): only its red, green and blue tint.
  const Color base = TintedColor({color.r, color.g, color.b, 1.0f});

  if (!sprite.empty()) {
    Vec2 size{r.w, r.h};
    // A 200 by 80 rectangle gives an 80 by 80 box around the same centre.
    if (preserveAspect) size = {std::min(r.w, r.h), std::min(r.w, r.h)};
    // Drawables are authored +y up; the canvas runs y down.
    list.PushTransform(Affine2::Translation(r.center()) * Affine2::Scale({size.x, -size.y}));
    // The parameters are tinted in place for the call and put back after it; otherwise the tint
    // would multiply up with each draw.
    const Color saved = params.tint;
    params.tint = MultiplyRgb(params.tint, base);
    params.tint.a *= base.a;
    context.drawables.Draw(sprite, list, params);
    params.tint = saved;
    list.PopTransform();
    // A sprite replaces the whole fill path, so partial fill, gradient, corners and outline do not
    // apply to it.
    return;
  }

  const float amount = Clamp01(fillAmount);
  // An empty gauge draws nothing, not even its outline. With ImageFill::None the amount is
  // ignored.
  if (fillMethod != ImageFill::None && !(amount > 0.0f)) return;
  if (fillMethod == ImageFill::Radial360) {
    const float radius = std::min(r.w, r.h) * 0.5f;
    // In canvas space (y down) growing angles turn clockwise on screen; -90 degrees is the top.
    const float sweep = 360.0f * amount;
    // An amount of 0.25 sweeps 90 degrees: from -90 to 0 (top to right) normally, or from -180 to
    // -90 (left to top) from the end. The pie uses the plain colour and returns before the
    // gradient and outline.
    if (fillFromEnd) {
      list.FillPie(r.center(), radius, -90.0f - sweep, -90.0f, base);
    } else {
      list.FillPie(r.center(), radius, -90.0f, -90.0f + sweep, base);
    }
    return;
  }
  if (fillMethod == ImageFill::Horizontal) {
    const float w = r.w * amount;
    // Needs the full width, so it comes before `r.w` shrinks: width 200 at 0.25 leaves 50,
    // starting 150 further right.
    if (fillFromEnd) r.x += r.w - w;
    r.w = w;
  } else if (fillMethod == ImageFill::Vertical) {
    const float h = r.h * amount;
    if (fillFromEnd) r.y += r.h - h;
    r.h = h;
  }
  // Limited by the rectangle left after the partial fill: a bar 12 wide and 40 high with
  // cornerRadius 10 gets a radius of 6.
  const float radius = std::min(cornerRadius, std::min(r.w, r.h) * 0.5f);
  if (fillCenter && gradient) {
    const Color end = TintedColor(gradientEnd);
    // The gradient spans the filled part, so its end colour shows at the edge of the fill even
    // when the gauge is partly empty.
    const Vec2 to = gradientHorizontal ? Vec2{r.x + r.w, r.y} : Vec2{r.x, r.y + r.h};
    const LinearGradient g({r.x, r.y}, to, base, end);
    if (radius > 0.0f) {
      list.FillRoundedRect(r, radius, g);
    } else {
      list.FillRect(r, g);
    }
  } else if (fillCenter && radius > 0.0f) {
    list.FillRoundedRect(r, radius, base);
  } else if (fillCenter) {
    list.FillRect(r, base);
  }
  // Comes after the fill so that it lies on top, and follows the partly filled rectangle, not the
  // full one.
  if (outlineWidth > 0.0f) {
    const Color outline = TintedColor(outlineColor);
    if (radius > 0.0f) {
      list.StrokeRoundedRect(r, radius, outlineWidth, outline);
    } else {
      list.StrokeRect(r, outlineWidth, outline);
    }
  }
}

UILabel::UILabel() { raycastTarget = false; }

void UILabel::Draw(DrawList& list, const RenderContext& context) {
  (void)context;
  if (text.empty() || ClippedAway()) return;
  const Rect r = LocalRect();
  Vec2 at{r.x, r.y};
  switch (style.align) {
    case TextAlign::Left: at.x = r.x; break;
    case TextAlign::Center: at.x = r.x + r.w * 0.5f; break;
    case TextAlign::Right: at.x = r.x + r.w; break;
  }
  switch (style.valign) {
    case TextVAlign::Top: at.y = r.y; break;
    case TextVAlign::Middle: at.y = r.y + r.h * 0.5f; break;
    // Baseline text is anchored at the bottom edge as well; the style passed on still tells the
    // two alignments apart.
    case TextVAlign::Baseline:
    case TextVAlign::Bottom: at.y = r.y + r.h; break;
  }
  // A copy takes the tint, so the stored style keeps its own colour between draws. The alpha of
  // `color` is left out here, as in UIImage.
  TextStyle s = style;
  s.color = TintedColor(MultiplyRgb(style.color, color));
  list.Text(at, text, s);
}

// ---- Canvas groups -----------------------------------------------------------------------------

float CanvasGroup::AlphaOf(const SceneObject& object) {
  float alpha = 1.0f;
  for (const SceneObject* o = &object; o != nullptr; o = o->parent()) {
    // Asks for the base class, so plain RenderAlphaGroups count as well as CanvasGroups. Two
    // nested groups at 0.5 give 0.25.
    o->ForEachComponent<RenderAlphaGroup>([&](const RenderAlphaGroup& g) {
      if (g.enabled()) alpha *= g.alpha;
    });
  }
  return alpha;
}

bool CanvasGroup::InteractableOf(const SceneObject& object) {
  bool ok = true;
  // One enabled group that turns interaction off decides for everything below it; a group further
  // down cannot turn it back on, so the climb can stop there.
  for (const SceneObject* o = &object; o != nullptr && ok; o = o->parent()) {
    o->ForEachComponent<CanvasGroup>([&](const CanvasGroup& g) {
      if (g.enabled() && !g.interactable) ok = false;
    });
  }
  return ok;
}

bool CanvasGroup::BlocksRaycastsOf(const SceneObject& object) {
  bool ok = true;
  // Same rule as for interaction: a single enabled group that lets raycasts through is enough.
  for (const SceneObject* o = &object; o != nullptr && ok; o = o->parent()) {
    o->ForEachComponent<CanvasGroup>([&](const CanvasGroup& g) {
      if (g.enabled() && !g.blocksRaycasts) ok = false;
    });
  }
  return ok;
}

// ---- Tweens ------------------------------------------------------------------------------------

Tweens::Builder TweenAnchoredPosition(RectTransform& rect, Vec2 to, float duration) {
  // The start value is taken at this call, so later changes to the field do not shift the path.
  const Vec2 from = rect.anchoredPosition;
  // Going through the setter moves the object at each step, without waiting for the next canvas
  // layout.
  return rect.engine().tweens.Start(&rect, duration,
                                    [r = &rect, from, to](float t) { r->SetAnchoredPosition(Lerp(from, to, t)); });
}

Tweens::Builder TweenAlpha(CanvasGroup& group, float to, float duration) {
  const float from = group.alpha;
  // The alpha is written directly, since it does not affect any rectangle.
  return group.engine().tweens.Start(&group, duration,
                                     [g = &group, from, to](float t) { g->alpha = Lerp(from, to, t); });
}

}  // namespace qm
