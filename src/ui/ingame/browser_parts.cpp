// The pieces both browsers are built from, and where a browser's panel stands on the screen:
// beside its location, toward the middle of the view, clear of the interface's panels, and
// scaled up until its smallest text is readable.

#include "ui/ingame/browser_parts.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <optional>
#include <utility>

#include "config/libraries.h"
#include "engine/runtime/engine.h"
#include "engine/runtime/log.h"
#include "engine/runtime/physics.h"
#include "engine/ui/ui.h"
#include "input/input_controls_helper.h"
#include "presentation/sound_manager.h"
#include "presentation/sprites.h"
#include "simulation/data_helper.h"
#include "simulation/game_controller.h"

namespace qm {

using namespace browser_parts;

// ---- Context -----------------------------------------------------------------------------------

std::string BrowserContext::Translate(std::string_view term) const {
  return translate ? translate(term) : std::string(term);
}

// A callback in the context decides alone when it is set; the controller type is read only without
// one.
bool BrowserContext::ShowsSelectionHighlight() const {
  if (showsSelectionHighlight) return showsSelectionHighlight();
  const ControllerType type = InputControlsHelper::GetControllerType();
  return type == ControllerType::Joystick || type == ControllerType::Keyboard;
}

// A selection made while highlights are not allowed changes nothing here, so a highlight that is
// already visible stays until the element is deselected. Elements without a visualizer may pass
// null.
void DisplayBrowserSelectionHighlight(SceneObject* visualizer, bool selected, const BrowserContext& context) {
  if (visualizer == nullptr) return;
  if (!selected) {
    visualizer->SetActive(false);
  } else if (context.ShowsSelectionHighlight()) {
    visualizer->SetActive(true);
  }
}

// ---- Shared pieces -------------------------------------------------------------------------------

namespace browser_parts {

// The draw functions here pass their renderer's colour through this, so changing the alpha of a
// ShapeRenderer's color has no effect on what they draw; only its red, green and blue count.
Color Opaque(Color c) { return {c.r, c.g, c.b, 1.0f}; }

SceneObject& AddObject(SceneObject& parent, std::string name, Vec2 position) {
  SceneObject& o = parent.CreateChild(std::move(name));
  o.transform.localPosition = {position.x, position.y, 0.0f};
  return o;
}

ShapeRenderer& AddPanelShape(SceneObject& object, Rect rect, float radius, Color fill, int32_t order,
                             float outlineWidth, Color outline) {
  auto& r = object.Add<ShapeRenderer>();
  r.sortingOrder = order;
  r.color = fill;
  // The geometry and the outline colour are copied when the shape is built, but the fill is read
  // from the renderer at each draw. That is what lets SetAffordable recolour a button through
  // _bg->color without building its shape again.
  r.draw = [rect, radius, outlineWidth, outline](DrawList& list, const ShapeRenderer& self, const RenderContext&) {
    list.FillRoundedRect(rect, radius, Opaque(self.color));
    if (outlineWidth > 0.0f) list.StrokeRoundedRect(rect, radius, outlineWidth, outline);
  };
  return r;
}

ShapeRenderer& AddFrame(SceneObject& object, Vec2 size, float radius, float width, Color color, int32_t order) {
  auto& r = object.Add<ShapeRenderer>();
  r.sortingOrder = order;
  r.color = color;
  // The frame is centred on the object's origin, so the object must stand at the middle of what it
  // surrounds.
  const Rect rect{-size.x * 0.5f, -size.y * 0.5f, size.x, size.y};
  r.draw = [rect, radius, width](DrawList& list, const ShapeRenderer& self, const RenderContext&) {
    list.StrokeRoundedRect(rect, radius, width, Opaque(self.color));
  };
  return r;
}

TextRenderer& AddText(SceneObject& parent, std::string name, Vec2 position, float size, Color color, TextAlign align,
                      bool bold) {
  SceneObject& o = AddObject(parent, std::move(name), position);
  auto& t = o.Add<TextRenderer>();
  t.sortingOrder = browser_sorting::kText;
  t.style.size = size;
  t.style.color = color;
  t.style.align = align;
  t.style.valign = TextVAlign::Middle;
  t.style.bold = bold;
  return t;
}

SpriteRenderer& AddSprite(SceneObject& parent, std::string name, Vec2 position, float size, int32_t order) {
  SceneObject& o = AddObject(parent, std::move(name), position);
  auto& s = o.Add<SpriteRenderer>();
  s.size = {size, size};
  s.sortingOrder = order;
  return s;
}

// Only a missing value hides the object; an empty name that is present still leaves it active.
// Hiding works on the whole object, so whatever else hangs on it goes with it.
void SetSprite(SpriteRenderer& renderer, std::optional<std::string_view> sprite) {
  renderer.sprite = sprite ? std::string(*sprite) : std::string();
  renderer.object().SetActive(sprite.has_value());
}

SceneObject& AddHighlight(SceneObject& parent, Vec2 size) {
  SceneObject& o = AddObject(parent, "SelectionVisualizer", {});
  // The frame runs 0.06 outside the element on each side, so it stays visible beside the browsed
  // frame that BuildItemParts draws along the item's own edge.
  AddFrame(o, {size.x + 0.12f, size.y + 0.12f}, 0.14f, 0.05f, palette::kPaper, browser_sorting::kHighlight);
  o.SetActive(false);
  return o;
}

// The collider sits on a child of its own because the map's tap goes by the object's name. Its
// order is one above that of AddTapBlocker, so an item or button ranks over the panel's blocker
// that lies under it.
BoxCollider2D& AddInteractableArea(SceneObject& parent, std::string_view name, Vec2 size) {
  SceneObject& o = AddObject(parent, std::string(name), {});
  auto& c = o.Add<BoxCollider2D>();
  c.size = size;
  c.layer = std::string(browser_names::kInGameUILayer);
  c.sortingOrder = browser_sorting::kBase;
  return c;
}

BoxCollider2D& AddTapBlocker(SceneObject& object, Rect rect) {
  auto& c = object.Add<BoxCollider2D>();
  c.size = {rect.w, rect.h};
  // The offset matters because a panel's rectangle is not centred on its origin: it reaches
  // further down, over the card and the button, than up.
  c.offset = rect.center();
  c.layer = std::string(browser_names::kInGameUILayer);
  c.sortingOrder = browser_sorting::kBase - 1;
  return c;
}

Color ItemBackgroundColor(const BrowserContext& context, bool managed) {
  if (context.settings != nullptr) {
    return managed ? context.settings->ShopBrowserItem_ManagedColor : context.settings->ShopBrowserItem_BGColor;
  }
  return managed ? Color{0.20f, 0.42f, 0.40f, 1.0f} : palette::kNight;
}

void Play(const BrowserContext& context, void (SoundManager::*sound)()) {
  if (context.sound != nullptr) (context.sound->*sound)();
}

std::string PlainNumber(float value) {
  char buffer[32];
  // %g keeps six significant digits and drops trailing zeros: 3.0 gives "3" and 2.50 gives "2.5",
  // while 1234567 turns into "1.23457e+06".
  std::snprintf(buffer, sizeof buffer, "%g", static_cast<double>(value));
  return buffer;
}

// Must run before SetText, Text or ReactNegatively, which use _textField without a check.
// Positions count from the left edge at -1.05: the icon is centred at -0.75 and ends at -0.58, and
// the text starts at -0.47.
void BuildActionButton(BrowserActionButtonUIController& button, Color background, std::string_view icon) {
  SceneObject& o = button.object();
  button._background = background;
  button._bg = &AddPanelShape(o, {-kButtonSize.x * 0.5f, -kButtonSize.y * 0.5f, kButtonSize.x, kButtonSize.y}, 0.16f,
                              background, browser_sorting::kItem, 0.0f, {});
  button._iconSprite = &AddSprite(o, "Icon", {-kButtonSize.x * 0.5f + 0.3f, 0.0f}, 0.34f, browser_sorting::kIcon);
  button._iconSprite->sprite = std::string(icon);
  // Without an icon the text keeps its place, so costs line up across buttons with and without
  // one.
  if (icon.empty()) button._iconSprite->object().SetActive(false);
  button._textField =
      &AddText(o, "Cost", {-kButtonSize.x * 0.5f + 0.58f, 0.0f}, 0.2f, palette::kInk, TextAlign::Left, true);
  button._selectionVisualizer = &AddHighlight(o, kButtonSize);
  AddInteractableArea(o, browser_names::kActionInteractableArea, kButtonSize);
  o.SetActive(false);
}

// Replaces the renderer's draw function and colour, so calling it again on the same renderer
// changes the glyph. Points are fractions of h, half the size, with y pointing up.
void AddGlyph(ShapeRenderer& renderer, Glyph glyph, float size, Color color) {
  renderer.color = color;
  renderer.draw = [glyph, size](DrawList& list, const ShapeRenderer& self, const RenderContext&) {
    const float h = size * 0.5f;
    const Color c = Opaque(self.color);
    switch (glyph) {
      case Glyph::Tick: {
        const std::array<Vec2, 3> p{Vec2{-h * 0.8f, 0.0f}, Vec2{-h * 0.2f, -h * 0.6f}, Vec2{h * 0.85f, h * 0.6f}};
        list.StrokePolyline(p, size * 0.16f, c);
        break;
      }
      case Glyph::Cross: {
        const std::array<Vec2, 2> a{Vec2{-h * 0.7f, -h * 0.7f}, Vec2{h * 0.7f, h * 0.7f}};
        const std::array<Vec2, 2> b{Vec2{-h * 0.7f, h * 0.7f}, Vec2{h * 0.7f, -h * 0.7f}};
        list.StrokePolyline(a, size * 0.16f, c);
        list.StrokePolyline(b, size * 0.16f, c);
        break;
      }
      case Glyph::Arrow: {
        // The shaft stops at 0.6h, inside the head. The head is still about 0.24h high there on
        // each side of the axis, more than the shaft's half width of 0.14h, so the blunt end of
        // the stroke does not show.
        const std::array<Vec2, 2> shaft{Vec2{-h, 0.0f}, Vec2{h * 0.6f, 0.0f}};
        const std::array<Vec2, 3> head{Vec2{h * 0.1f, h * 0.55f}, Vec2{h, 0.0f}, Vec2{h * 0.1f, -h * 0.55f}};
        list.StrokePolyline(shaft, size * 0.14f, c);
        list.FillConvex(head, c);
        break;
      }
    }
  };
}

ShapeRenderer& AddGlyphObject(SceneObject& parent, std::string name, Vec2 position, Glyph glyph, float size,
                              Color color, int32_t order) {
  SceneObject& o = AddObject(parent, std::move(name), position);
  auto& r = o.Add<ShapeRenderer>();
  r.sortingOrder = order;
  AddGlyph(r, glyph, size, color);
  return r;
}

SceneObject& BuildPopupFrame(SceneObject& panel, std::string name, Vec2 position, Vec2 size) {
  SceneObject& o = AddObject(panel, std::move(name), position);
  // Added here so that BasePopupController::Group finds it on the popup's object instead of adding
  // one at the first Show.
  o.Add<RenderAlphaGroup>();
  const Rect rect{-size.x * 0.5f, -size.y * 0.5f, size.x, size.y};
  AddPanelShape(o, rect, 0.16f, kPopupColor, browser_sorting::kPopup, 0.03f, palette::kSlate);
  AddTapBlocker(o, rect);
  o.SetActive(false);
  return o;
}

// Row 0 is the top one, and a last row that is not full stays aligned to the left. With 7 items in
// 3 columns there are 3 rows: index 4 falls in row 1, column 1, at (0, 0), and index 6 in row 2,
// column 0, at (-0.7, -0.7). The count must be at least 1, since rows - 1 is unsigned, and columns
// must not be 0.
Vec2 GridPosition(size_t index, size_t count, size_t columns) {
  const size_t rows = (count + columns - 1) / columns;
  const size_t row = index / columns;
  const size_t column = index % columns;
  const float x = (static_cast<float>(column) - static_cast<float>(columns - 1) * 0.5f) * kItemPitch;
  const float y = (static_cast<float>(rows - 1) * 0.5f - static_cast<float>(row)) * kItemPitch;
  return {x, y};
}

float GridHalfHeight(size_t count, size_t columns) {
  // An empty grid still takes the height of one row, so the panel's layout keeps its shape: 0
  // items give 0.35, 7 items in 3 columns give 1.05.
  const size_t rows = std::max<size_t>(1, (count + columns - 1) / columns);
  return static_cast<float>(rows) * kItemPitch * 0.5f;
}

namespace {

// How far a browser keeps from the edges of its room and from what covers it, in pixels.
constexpr float kRoomMarginPixels = 8.0f;

bool Overlaps(const Rect& a, const Rect& b) {
  // The comparisons are strict, so rectangles that only share an edge do not overlap. PlaceBeside
  // relies on this when it sets a panel's edge exactly on the edge of what covers the map.
  return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

// The world rectangle of a canvas rectangle.
Rect CanvasToWorld(const RenderSettings& render, const Rect& canvasRect) {
  // Goes from canvas units to screen pixels and from there to the world. Taking the minimum and
  // the absolute difference of the two corners keeps the size positive even when an axis changes
  // direction on the way.
  const Affine2 toScreen = render.canvas.CanvasToScreen(render.viewport);
  const Vec2 a = render.camera.ScreenToWorld(toScreen.Apply(canvasRect.min()), render.viewport);
  const Vec2 b = render.camera.ScreenToWorld(toScreen.Apply(canvasRect.max()), render.viewport);
  return {std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y)};
}

// The interface's panels over the map: the graphics that take the pointer, as the event system
// finds them (active, raycast targets, not under a group that lets raycasts through), and the
// images that are drawn (a panel's background hides what lies under it even when taps go
// through it); nothing scaled to nothing. A rectangle as large as half the canvas is a
// full-screen panel, shown only while the map is not played, and is left out.
void CollectCovered(const SceneObject& o, const RenderSettings& render, float canvasArea, bool passThrough,
                    std::vector<Rect>& out) {
  // Leaving here skips the whole branch, children included, as does the zero scale below.
  if (o.destroyed() || !o.activeSelf()) return;
  if (o.transform.localScale.x == 0.0f || o.transform.localScale.y == 0.0f) return;
  // All groups are looked at before any graphic, so the order of the components on the object does
  // not matter. passThrough is this call's own copy: it reaches the object's descendants but not
  // its siblings, and nothing below sets it back to false.
  o.ForEachComponent<Component>([&](Component& c) {
    if (auto* group = dynamic_cast<CanvasGroup*>(&c); group != nullptr && group->enabled() && !group->blocksRaycasts) {
      passThrough = true;
    }
  });
  o.ForEachComponent<UIGraphic>([&](UIGraphic& g) {
    if (!g.IsActiveAndEnabled()) return;
    const auto* image = dynamic_cast<const UIImage*>(&g);
    // The image's colour, its tint and the groups above it multiply, so any one of them near zero
    // makes the image count as not drawn. It may still be kept as a raycast target.
    const bool drawn = image != nullptr && image->color.a * image->tint.a * CanvasGroup::AlphaOf(o) > 0.01f;
    if (!drawn && (passThrough || !g.raycastTarget)) return;
    const RectTransform* rect = g.rectTransform();
    if (rect == nullptr) return;
    const Rect r = rect->WorldRect();
    // Both areas are in canvas units, so the test comes before the conversion to world units. On a
    // canvas of 1920 by 1080, a graphic of 1920 by 540 is exactly half and is left out. The return
    // leaves only this graphic; the object's children are still visited and judged by their own
    // size.
    if (r.w <= 0.0f || r.h <= 0.0f || r.w * r.h >= canvasArea * 0.5f) return;
    out.push_back(CanvasToWorld(render, r));
  });
  for (const SceneObject* child : o.children()) CollectCovered(*child, render, canvasArea, passThrough, out);
}

}  // namespace

BrowserRoom FindBrowserRoom(Engine& engine) {
  BrowserRoom room;
  std::vector<UICanvas*> canvases;
  UICanvas::RootCanvases(engine, canvases);
  const RenderSettings* render = nullptr;
  // The first root canvas that has settings supplies the camera and viewport with which the
  // graphics of all the canvases are converted.
  for (const UICanvas* c : canvases) {
    if (c->settings != nullptr) {
      render = c->settings;
      break;
    }
  }
  // Besides telling callers that there is no room, this keeps the divisions by orthographicSize
  // and pixelsPerUnit below from dividing by zero.
  if (render == nullptr || render->viewport.height <= 0 || render->camera.orthographicSize <= 0.0f) return room;
  room.known = true;
  // orthographicSize is half the height of the view in world units: a viewport 1080 pixels high
  // with a size of 5 shows 10 units, so 108 pixels per unit, and the margin of 8 pixels becomes
  // about 0.074 units.
  room.pixelsPerUnit = static_cast<float>(render->viewport.height) / (2.0f * render->camera.orthographicSize);
  const Rect safe = render->canvas.SafeRect(render->viewport);
  const Rect area = CanvasToWorld(*render, safe);
  const float margin = kRoomMarginPixels / room.pixelsPerUnit;
  // A view smaller than its two margins ends with a width or height of 0, which PlaceBeside treats
  // like an unknown room.
  room.area = {area.x + margin, area.y + margin, std::max(0.0f, area.w - 2.0f * margin),
               std::max(0.0f, area.h - 2.0f * margin)};
  const Vec2 canvasSize = render->canvas.CanvasSize(render->viewport);
  for (const UICanvas* c : canvases) {
    CollectCovered(c->object(), *render, canvasSize.x * canvasSize.y, false, room.covered);
  }
  // Growing the obstacles here, once, builds the distance into them, so PlaceBeside can test for
  // plain overlap.
  for (Rect& r : room.covered) r = {r.x - margin, r.y - margin, r.w + 2.0f * margin, r.h + 2.0f * margin};
  return room;
}

// At 50 pixels per unit the smallest text would be 6 pixels high, so the scale wanted is 10.5 / 6
// = 1.75; if the room is 8 units high and the panel 5, the limit is 1.6 and wins. From 87.5 pixels
// per unit upward the result is 1. The inner maximum keeps the limit from going below 1, so a
// panel taller than the room is not shrunk.
float ReadableScale(const BrowserRoom& room, float height) {
  if (!room.known || room.pixelsPerUnit <= 0.0f) return 1.0f;
  float scale = std::max(1.0f, kMinTextPixels / (kSmallestTextSize * room.pixelsPerUnit));
  if (height > 0.0f && room.area.h > 0.0f) scale = std::min(scale, std::max(1.0f, room.area.h / height));
  return scale;
}

// width, top and bottom must already include the panel's scale. bottom is measured from the
// panel's origin like top, so it is negative for a panel that reaches below it.
void PlaceBeside(SceneObject& holder, SceneObject& panel, const BrowserContext& context, const BrowserRoom& room,
                 float width, float top, float bottom) {
  const Vec3 at = holder.WorldPosition();
  const float offset = kLocationClearance + width * 0.5f;
  if (!room.known || room.area.w <= 0.0f || room.area.h <= 0.0f) {
    const bool hasBounds = context.mapBounds.w > 0.0f && context.mapBounds.h > 0.0f;
    const float middleX = hasBounds ? context.mapBounds.center().x : 0.0f;
    // A location exactly in the middle gets its panel on the right.
    const float side = at.x > middleX ? -1.0f : 1.0f;
    float dy = 0.0f;
    if (hasBounds) {
      const float maxY = context.mapBounds.y + context.mapBounds.h;
      const float minY = context.mapBounds.y;
      // The lower edge is tested after the shift for the upper one and has the last word. With
      // bounds from 0 to 4, a location at 3, top 2 and bottom -3, the first step shifts by -1,
      // which would put the bottom at -1; the second sets the shift to 0, so the panel stands on
      // the lower bound and passes the upper one.
      if (at.y + top > maxY) dy = maxY - (at.y + top);
      if (at.y + bottom + dy < minY) dy = minY - (at.y + bottom);
    }
    panel.SetWorldPosition({at.x + side * offset, at.y + dy, at.z});
    return;
  }

  // On the side that faces the middle of the screen first, then on the other; at the location's
  // height when nothing covers it there, else just above or below what covers it, the nearest
  // first; always inside the room. Best clear of the interface and level with its location, so
  // that it reads as the location's; else clear of the interface.
  const Rect& area = room.area;
  // The range of heights for the panel's origin that keeps the panel in the room. The maximum
  // keeps highest from falling below lowest, which std::clamp requires; a panel taller than the
  // room then stands on its lower edge and reaches out at the top.
  const float lowest = area.y - bottom;
  const float highest = std::max(lowest, area.y + area.h - top);
  const auto inside = [&](float x, float y) {
    const float half = width * 0.5f;
    // A panel wider than the room is centred in it, since the two limits of the clamp would
    // otherwise be in the wrong order.
    return Vec2{area.w >= width ? std::clamp(x, area.x + half, area.x + area.w - half) : area.center().x,
                std::clamp(y, lowest, highest)};
  };
  const float side = at.x > area.center().x ? -1.0f : 1.0f;
  const std::vector<Rect>& obstacles = room.covered;
  // With level set, a place counts only if the location's height lies between the panel's bottom
  // and top. The side is settled before the height: any fitting place on the first side is taken,
  // even when the other side has one nearer to the location's height.
  const auto search = [&](bool level) -> std::optional<Vec2> {
    const auto fits = [&](Vec2 p) {
      if (level && (at.y < p.y + bottom || at.y > p.y + top)) return false;
      const Rect r{p.x - width * 0.5f, p.y + bottom, width, top - bottom};
      return std::none_of(obstacles.begin(), obstacles.end(), [&r](const Rect& c) { return Overlaps(r, c); });
    };
    for (const float s : {side, -side}) {
      const float x = at.x + s * offset;
      // The nearest clear height is either the location's own, a limit of the room, or one where
      // the panel touches an obstacle, so these candidates are enough and no stepping is needed.
      std::vector<float> heights{at.y};
      for (const Rect& c : obstacles) {
        heights.push_back(c.y - top);           // the panel's top under it
        heights.push_back(c.y + c.h - bottom);  // the panel's bottom over it
      }
      std::optional<Vec2> found;
      for (const float y : heights) {
        // The candidate is brought into the room before it is tested, because the clamp can push
        // it back onto an obstacle. The distance below is also taken from the clamped place.
        const Vec2 p = inside(x, y);
        if (!fits(p)) continue;
        // Take a location at 0, top 2, bottom -2 and an obstacle from 1 to 3 in the panel's way.
        // Height 0 overlaps, -1 puts the top at 1 and 5 puts the bottom at 3; -1 is nearer and is
        // kept. At equal distance the earlier candidate stays.
        if (!found || std::fabs(p.y - at.y) < std::fabs(found->y - at.y)) found = p;
      }
      if (found) return found;
    }
    return std::nullopt;
  };
  std::optional<Vec2> best = search(true);
  if (!best) best = search(false);
  // When neither search finds a clear place, the panel goes to the preferred side at the
  // location's height, inside the room but possibly under the interface.
  const Vec2 p = best.value_or(inside(at.x + side * offset, at.y));
  panel.SetWorldPosition({p.x, p.y, at.z});
}

// Works downward from the grid's centre at 0 and then upward, each height resting on the one
// before, so the order matters. For 6 items and popups 1 high: gridHalf 0.7, infoY -1.05, buttonY
// -1.67, panelTop 0.78, panelBottom -2.0, popupY 1.36, popupTop 1.86.
PanelLayout LayoutPanel(size_t itemCount, float popupHeight) {
  PanelLayout l{};
  l.gridHalf = GridHalfHeight(itemCount, kColumns);
  l.infoY = -l.gridHalf - 0.02f - kInfoHeight * 0.5f;
  l.buttonY = l.infoY - kInfoHeight * 0.5f - 0.04f - kButtonSize.y * 0.5f;
  l.panelTop = l.gridHalf + 0.08f;
  l.panelBottom = l.buttonY - kButtonSize.y * 0.5f - 0.08f;
  l.popupY = l.panelTop + 0.08f + popupHeight * 0.5f;
  l.popupTop = l.popupY + popupHeight * 0.5f;
  return l;
}

// The panel must already have its ShapeRenderer. It can be called again when the number of items
// changes, since it replaces the draw function.
void FitPanelBackground(SceneObject& panel, const PanelLayout& layout) {
  const Rect background{-kPanelWidth * 0.5f, layout.panelBottom, kPanelWidth, layout.panelTop - layout.panelBottom};
  auto* shape = panel.Get<ShapeRenderer>();
  shape->sortingOrder = browser_sorting::kPanel;
  shape->color = kPanelColor;
  shape->draw = [background](DrawList& list, const ShapeRenderer& self, const RenderContext&) {
    list.FillRoundedRect(background, 0.2f, Opaque(self.color));
    list.StrokeRoundedRect(background, 0.2f, 0.03f, palette::kSlate);
  };
  // A collider from an earlier call is resized, so repeated calls do not pile up blockers on the
  // panel.
  if (auto* blocker = panel.Get<BoxCollider2D>()) {
    blocker->size = {background.w, background.h};
    blocker->offset = background.center();
  } else {
    AddTapBlocker(panel, background);
  }
}

void OpenPanel(SceneObject& holder, SceneObject& panel, const BrowserContext& context, const PanelLayout& layout) {
  const BrowserRoom room = FindBrowserRoom(holder.scene().engine());
  // The height includes the popups although they may be hidden, so that one shown later still fits
  // in the room and the panel need not move or change its scale.
  const float scale = ReadableScale(room, layout.popupTop - layout.panelBottom);
  const Vec3 parentScale = holder.WorldScale();
  // Dividing by the holder's world scale cancels it, so the panel gets the wanted size in the
  // world: a holder at 0.5 and a scale of 1.75 give a local scale of 3.5. This counts on the panel
  // being a direct child of the holder. A zero scale cannot be cancelled and is left out of the
  // division.
  panel.transform.localScale = {parentScale.x != 0.0f ? scale / parentScale.x : scale,
                                parentScale.y != 0.0f ? scale / parentScale.y : scale, 1.0f};
  // The layout is in unscaled panel units, while PlaceBeside works in world units, hence the
  // factors. The panel is activated only after it has its scale and place.
  PlaceBeside(holder, panel, context, room, kPanelWidth * scale, layout.popupTop * scale, layout.panelBottom * scale);
  panel.SetActive(true);
  Play(context, &SoundManager::PlayStartBrowsingShopSound);
}

void ClosePanel(SceneObject& panel, const BrowserContext& context) {
  panel.SetActive(false);
  Play(context, &SoundManager::PlayStopEditingShopSound);
}

ItemParts BuildItemParts(SceneObject& item, const BrowserContext& context, std::string iconName,
                         std::string badgeName) {
  ItemParts parts;
  parts.bg = &AddPanelShape(item, {-kItemSize * 0.5f, -kItemSize * 0.5f, kItemSize, kItemSize}, 0.1f,
                            ItemBackgroundColor(context, false), browser_sorting::kItem, 0.0f, {});
  parts.icon = &AddSprite(item, std::move(iconName), {0.0f, 0.07f}, 0.36f, browser_sorting::kIcon);
  // Without a badge name parts.badge stays null, so users of the parts must check it.
  if (!badgeName.empty()) {
    parts.badge = &AddSprite(item, std::move(badgeName), {0.19f, 0.2f}, 0.2f, browser_sorting::kText);
    parts.badge->object().SetActive(false);
  }
  parts.price = &AddText(item, "Price", {0.0f, -0.2f}, 0.13f, palette::kMist, TextAlign::Center, false);
  // Two separate marks: this one shows the browsed item, the visualizer below shows where the
  // controller stands. They have their own objects, so either can be switched without the other.
  parts.selection = &AddObject(item, "Selection", {});
  AddFrame(*parts.selection, {kItemSize, kItemSize}, 0.1f, 0.05f, palette::kGold, browser_sorting::kFrame);
  parts.selection->SetActive(false);
  parts.selectionVisualizer = &AddHighlight(item, {kItemSize, kItemSize});
  AddInteractableArea(item, browser_names::kItemInteractableArea, {kItemSize, kItemSize});
  return parts;
}

InfoParts BuildInfoParts(SceneObject& panel, const PanelLayout& layout) {
  InfoParts parts;
  SceneObject& info = AddObject(panel, "BrowsedInfo", {0.0f, layout.infoY});
  parts.name = &AddText(info, "Name", {0.0f, 0.19f}, 0.17f, palette::kPaper, TextAlign::Center, true);
  for (size_t i = 0; i < parts.lines.size(); ++i) {
    // The lines stand at -0.03 and -0.22 from the middle of the card, under the name at 0.19.
    parts.lines[i] = &AddText(info, "Line_" + std::to_string(i), {0.0f, -0.03f - 0.19f * static_cast<float>(i)},
                              kSmallestTextSize, palette::kMist, TextAlign::Center, false);
  }
  return parts;
}

void MoveInfoParts(const InfoParts& parts, const PanelLayout& layout) {
  // The name's parent is the "BrowsedInfo" object that BuildInfoParts made, so moving it carries
  // the two lines along. Putting the name under another object would break this.
  if (parts.name != nullptr) parts.name->object().parent()->transform.localPosition = {0.0f, layout.infoY, 0.0f};
}

void ShowInfo(const InfoParts& parts, std::string name, std::string first, std::string second) {
  parts.name->text = std::move(name);
  parts.lines[0]->text = std::move(first);
  parts.lines[1]->text = std::move(second);
}

void ShowInfoHint(const InfoParts& parts, std::string hint) {
  // In the smaller lines, under an empty name: a hint is read once, a name at every look.
  parts.name->text.clear();
  std::vector<std::string> lines = WrapWords(hint, kInfoLineLength, parts.lines.size());
  // WrapWords may return fewer lines than the card has; the empty ones added here clear what an
  // earlier ShowInfo left in them.
  lines.resize(parts.lines.size());
  for (size_t i = 0; i < parts.lines.size(); ++i) parts.lines[i]->text = std::move(lines[i]);
}

namespace {
size_t CodePoints(std::string_view text) {
  // In UTF-8 each byte of the form 10xxxxxx continues a character, so counting the other bytes
  // counts code points: "é" has two bytes and counts as one.
  return static_cast<size_t>(
      std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0u) != 0x80u; }));
}
}  // namespace

std::vector<std::string> WrapWords(std::string_view text, size_t length, size_t maxLines) {
  // A longer word gets a line of its own; the last line takes what is left.
  std::vector<std::string> lines;
  std::string line;
  size_t start = 0;
  while (start < text.size()) {
    const size_t blank = text.find(' ', start);
    const std::string_view word = text.substr(start, blank == std::string_view::npos ? blank : blank - start);
    start = blank == std::string_view::npos ? text.size() : blank + 1;
    // Blanks in a row or at the start give empty words, which are dropped, so the result has
    // single blanks between words.
    if (word.empty()) continue;
    // With length 10 and two lines, "Sells more per visitor" gives "Sells more", exactly 10, then
    // "per visitor": at 11 it is too long, but no further line is allowed, so nothing is cut off.
    // Because a line is closed only when it is not empty, a long word never leaves an empty line
    // before it.
    if (!line.empty() && CodePoints(line) + 1 + CodePoints(word) > length && lines.size() + 1 < maxLines) {
      lines.push_back(std::move(line));
      // A moved-from string has no specified content, so it must be cleared before words are added
      // to it again.
      line.clear();
    }
    if (!line.empty()) line += ' ';
    line += word;
  }
  if (!line.empty()) lines.push_back(std::move(line));
  return lines;
}

// "{0} of {1}" with "3" and "5" gives "3 of 5". Each value replaces the first occurrence of its
// placeholder only, and a value whose placeholder is not in the text is skipped while the
// numbering goes on.
std::string FillTerm(std::string format, std::initializer_list<std::string> values) {
  size_t index = 0;
  for (const std::string& value : values) {
    const std::string placeholder = "{" + std::to_string(index++) + "}";
    if (const size_t at = format.find(placeholder); at != std::string::npos) {
      format.replace(at, placeholder.size(), value);
    }
  }
  return format;
}

// The order of the list is the order of preference. Its entries must not be null, unlike those of
// ReactNegativelyIfDisplayed.
IInGameBrowserElementSelectable* FirstDisplayed(std::initializer_list<BrowserActionButtonUIController*> buttons) {
  for (BrowserActionButtonUIController* b : buttons) {
    if (b->IsDisplayed()) return b;
  }
  return nullptr;
}

void ReactNegativelyIfDisplayed(std::initializer_list<BrowserActionButtonUIController*> buttons) {
  for (BrowserActionButtonUIController* b : buttons) {
    if (b != nullptr && b->IsDisplayed()) b->ReactNegatively();
  }
}

}  // namespace browser_parts

// ---- Popups --------------------------------------------------------------------------------------

void BasePopupController::Show() {
  shown_ = true;
  Engine& e = engine();
  // Ends a Hide under way before the object is activated; its completion would otherwise
  // deactivate the popup that is being shown.
  e.tweens.KillTarget(this);
  object().SetActive(true);
  RenderAlphaGroup& group = Group();
  // The starting values are set at once and not left to the first tween step, so the popup is not
  // drawn at full size and opacity before the fade begins.
  group.alpha = 0.0f;
  object().transform.localScale = {0.8f, 0.8f, 1.0f};
  e.tweens
      .Start(this, 0.15f,
             [this](float t) {
               Group().alpha = t;
               const float s = Lerp(0.8f, 1.0f, t);
               object().transform.localScale = {s, s, 1.0f};
             })
      .SetRealTime();
}

void BasePopupController::Hide() {
  // Cleared at the start of the fade, while the object stays active for another 0.15 s, so IsShown
  // and the object's active state differ during that time.
  shown_ = false;
  Engine& e = engine();
  e.tweens.KillTarget(this);
  // A popup that is already inactive has nothing to fade. The tween was killed before this check,
  // so no fade is left running in either case.
  if (!object().activeSelf()) return;
  Group().alpha = 1.0f;
  e.tweens
      .Start(this, 0.15f,
             [this](float t) {
               Group().alpha = 1.0f - t;
               const float s = Lerp(1.0f, 0.8f, t);
               object().transform.localScale = {s, s, 1.0f};
             })
      .SetRealTime()
      .OnComplete([this] { object().SetActive(false); });
}

// The tweens hold this pointer in their functions and must not outlive the component.
void BasePopupController::OnDestroy() { engine().tweens.KillTarget(this); }

RenderAlphaGroup& BasePopupController::Group() {
  if (_canvasGroup == nullptr) _canvasGroup = object().Get<RenderAlphaGroup>();
  if (_canvasGroup == nullptr) _canvasGroup = &object().Add<RenderAlphaGroup>();
  return *_canvasGroup;
}

// ---- Action buttons ------------------------------------------------------------------------------

BrowserActionButtonUIController::BrowserActionButtonUIController(std::shared_ptr<const BrowserContext> context,
                                                                 InGameBrowserActionTypeEnum actionType)
    : _actionType(actionType), context_(std::move(context)) {}

void BrowserActionButtonUIController::DisplaySelectionVisualizer(bool selected) {
  DisplayBrowserSelectionHighlight(_selectionVisualizer, selected, *context_);
}

void BrowserActionButtonUIController::Display(bool display) { object().SetActive(display); }
bool BrowserActionButtonUIController::IsDisplayed() const { return object().activeSelf(); }
void BrowserActionButtonUIController::SetText(std::string text) { _textField->text = std::move(text); }
const std::string& BrowserActionButtonUIController::Text() const { return _textField->text; }

// The cost text's colour is recorded only when no reaction is running. During one the current
// colour is a mix with the grey, and recording it would leave the text greyer after each repeated
// press; a repeated press goes back to the recorded colour and starts over.
void BrowserActionButtonUIController::ReactNegatively() {
  Tweens& tweens = engine().tweens;
  if (tweens.IsActive(refusal_)) {
    tweens.Kill(refusal_);
  } else {
    textColor_ = _textField->style.color;
  }
  _textField->style.color = textColor_;
  refusal_ =
      tweens.Start(this, 0.3f, [this](float t) { _textField->style.color = Lerp(textColor_, kRefusedTextColor, t); })
          .SetLoops(4, true)
          .SetRealTime()
          .OnComplete([this] { _textField->style.color = textColor_; });
}

bool BrowserActionButtonUIController::IsReactingNegatively() const { return engine().tweens.IsActive(refusal_); }

void BrowserActionButtonUIController::SetAffordable(bool affordable) {
  affordable_ = affordable;
  // The grey overwrites the drawn colour, so the way back needs _background, which
  // BuildActionButton records.
  if (_bg != nullptr) _bg->color = affordable ? _background : kUnaffordableColor;
  if (_iconSprite != nullptr) _iconSprite->color.a = affordable ? 1.0f : 0.45f;
}

// The refusal tween writes to _textField through this component, so it has to end with it.
void BrowserActionButtonUIController::OnDestroy() { engine().tweens.KillTarget(this); }

// Looks at the root objects themselves, not at their children, and returns the first match.
GameController* FindGameController(const Scene& scene) {
  for (SceneObject* root : scene.roots()) {
    if (auto* game = root->Get<GameController>()) return game;
  }
  return nullptr;
}

}  // namespace qm
