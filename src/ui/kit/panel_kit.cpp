// The panels' building blocks: the context, placing and tweening, text buttons, the focus
// highlight, the flat pictures and the ring gauge.
//
// Contents:
//   Context
//   Building blocks
//   Buttons
//   Pictures

#include "ui/kit/panel_kit.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numbers>
#include <utility>

#include "engine/runtime/localisation.h"
#include "engine/runtime/text_tween.h"
#include "engine/sequence/sequence_player.h"
#include "presentation/sound_manager.h"
#include "services/registries.h"
#include "simulation/data_helper.h"
#include "ui/kit/buttons.h"

namespace qm {
namespace {

constexpr Color kWhite{1.0f, 1.0f, 1.0f, 1.0f};

// The drawing colour of a graphic: its colour's hue times the tint; the colour's alpha is
// applied by the render system to the whole graphic.
Color Ink(Color color, Color tint) { return {color.r * tint.r, color.g * tint.g, color.b * tint.b, tint.a}; }
// A further colour of the same graphic keeps its own alpha.
Color InkWithAlpha(Color color, Color tint) {
  // A secondary colour of alpha 0.5 under a tint of alpha 0.8 comes out at 0.4, where Ink would
  // give 0.8.
  return {color.r * tint.r, color.g * tint.g, color.b * tint.b, color.a * tint.a};
}

// Writes ten points, so `out` must have room for them. Outer tips fall on even indices and inner
// notches on odd ones, which makes five tips.
void StarPoints(Vec2 centre, float outer, float inner, Vec2* out) {
  for (int i = 0; i < 10; ++i) {
    const float radius = (i % 2 == 0) ? outer : inner;
    // Canvas y points down, so -90 degrees is straight up and the first tip is at the top. Each
    // step of 36 degrees goes clockwise: the first notch is at -54, the second tip at -18.
    const float angle = (-90.0f + 36.0f * static_cast<float>(i)) * std::numbers::pi_v<float> / 180.0f;
    out[i] = {centre.x + radius * std::cos(angle), centre.y + radius * std::sin(angle)};
  }
}

// Points to the right. `h` is half the height: with h = 10 the stroke's points span 20 units
// vertically and 10 horizontally around the centre.
void Chevron(DrawList& list, Vec2 centre, float h, float width, Color c) {
  const Vec2 points[] = {
      {centre.x - h * 0.5f, centre.y - h}, {centre.x + h * 0.5f, centre.y}, {centre.x - h * 0.5f, centre.y + h}};
  list.StrokePolyline(points, width, c);
}

}  // namespace

// ---- Context -----------------------------------------------------------------------------------

const SettingsSO& PanelContext::Settings() const {
  // A static, because the function returns a reference that must stay valid after it ends. It
  // serves only when neither the context nor the asset manager has settings.
  static const SettingsSO kDefaults;
  if (settings != nullptr) return *settings;
  if (ConfigAssetsManager::Settings != nullptr) return *ConfigAssetsManager::Settings;
  return kDefaults;
}

// The context's own sound manager comes before the shared one. The result is null when neither is
// set, so callers must check it.
SoundManager* PanelContext::Sound() const { return sound != nullptr ? sound : PersistenceManager::Sound; }

std::string PanelContext::Translate(std::string_view key) const {
  // Without a localisation the key itself becomes the text, so a panel can still be built and
  // read.
  return localisation != nullptr ? localisation->Translate(key) : std::string(key);
}

// ---- Building blocks ---------------------------------------------------------------------------

namespace panel_build {

SceneObject& Place(SceneObject& parent, std::string name, Vec2 anchor, Vec2 pivot, Vec2 position, Vec2 size) {
  SceneObject& object = parent.CreateChild(std::move(name));
  auto& rect = object.Add<RectTransform>();
  // Both anchors are the same point, so sizeDelta is the full size rather than an addition to the
  // parent's, and `position` runs from that point to the pivot.
  rect.anchorMin = anchor;
  rect.anchorMax = anchor;
  rect.pivot = pivot;
  rect.anchoredPosition = position;
  rect.sizeDelta = size;
  // The fields are written directly, so this comes after the last of them.
  rect.Apply();
  return object;
}

SceneObject& Stretch(SceneObject& parent, std::string name) {
  SceneObject& object = parent.CreateChild(std::move(name));
  object.Add<RectTransform>().SetStretch();
  return object;
}

// Sets up the place and style only; the text is left for the caller to fill in.
UILabel& Label(SceneObject& parent, std::string name, Vec2 anchor, Vec2 pivot, Vec2 position, Vec2 size, float fontSize,
               Color color, TextAlign align, bool bold) {
  SceneObject& object = Place(parent, std::move(name), anchor, pivot, position, size);
  auto& label = object.Add<UILabel>();
  label.style.size = fontSize;
  label.style.color = color;
  label.style.align = align;
  label.style.valign = TextVAlign::Middle;
  label.style.bold = bold;
  return label;
}

UIImage& Image(SceneObject& parent, std::string name, Vec2 anchor, Vec2 pivot, Vec2 position, Vec2 size, Color color,
               float cornerRadius) {
  SceneObject& object = Place(parent, std::move(name), anchor, pivot, position, size);
  auto& image = object.Add<UIImage>();
  image.color = color;
  image.cornerRadius = cornerRadius;
  image.raycastTarget = false;
  return image;
}

// Moves *value from whatever it holds at the first update to `to`. The tween keeps the raw
// pointer, so the value must outlive it. From 2 to 10, a progress of 0.25 gives 4.
Tweens::Builder TweenFloat(Tweens& tweens, const void* target, float* value, float to, float duration) {
  auto builder = tweens.Start(target, duration, [value, to, from = 0.0f, started = false](float t) mutable {
    // std::exchange returns the old flag, so the start is read once, at the first update and not
    // at creation. A tween that begins late therefore starts from the value of that moment,
    // without a jump.
    if (!std::exchange(started, true)) from = *value;
    *value = Lerp(from, to, t);
  });
  builder.SetRealTime();
  return builder;
}

Tweens::Builder TweenColor(Tweens& tweens, const void* target, Color* value, Color to, float duration) {
  auto builder = tweens.Start(target, duration, [value, to, from = Color{}, started = false](float t) mutable {
    // The start colour is taken at the first update, as in TweenFloat; the Color{} in the capture
    // is never shown.
    if (!std::exchange(started, true)) from = *value;
    *value = Lerp(from, to, t);
  });
  builder.SetRealTime();
  return builder;
}

Tweens::Builder TweenVec3(Tweens& tweens, const void* target, Vec3* value, Vec3 to, float duration) {
  auto builder = tweens.Start(target, duration, [value, to, from = Vec3{}, started = false](float t) mutable {
    if (!std::exchange(started, true)) from = *value;
    *value = Lerp(from, to, t);
  });
  builder.SetRealTime();
  return builder;
}

Tweens::Builder TweenAnchoredPosition(Tweens& tweens, const void* target, RectTransform& rect, Vec2 to,
                                      float duration) {
  auto builder = tweens.Start(target, duration, [r = &rect, to, from = Vec2{}, started = false](float t) mutable {
    if (!std::exchange(started, true)) from = r->anchoredPosition;
    // Goes through the setter and not the bare field, which would need a separate Apply as in
    // Place. The tween holds the rect by pointer, so the rect must outlive it.
    r->SetAnchoredPosition(Lerp(from, to, t));
  });
  builder.SetRealTime();
  return builder;
}

// Swings *value around its starting point and brings it back there. The value should be at rest
// when the first update runs, since that is where it will settle.
Tweens::Builder PunchVec3(Tweens& tweens, const void* target, Vec3* value, Vec3 punch, float duration, int vibrato,
                          float elasticity) {
  // The punch reads the linear progress: the oscillation carries its own decay.
  auto builder = tweens.Start(target, duration,
                              [value, punch, vibrato, elasticity, base = Vec3{}, started = false](float t) mutable {
                                // The offset is always added to the remembered base and not to the
                                // current value, so errors do not build up, and at the end the
                                // base is restored exactly.
                                if (!std::exchange(started, true)) base = *value;
                                *value = t >= 1.0f ? base : base + PunchOffset(punch, t, vibrato, elasticity);
                              });
  builder.SetRealTime();
  return builder;
}

// Counts the text from one amount to the other. `text` is written through a raw pointer on every
// update and must outlive the tween.
Tweens::Builder TweenMoneyCounter(Tweens& tweens, const void* target, std::string* text, int64_t from, int64_t to,
                                  float duration, uint32_t seed) {
  auto show = [text, from, to, seed, digits = std::string()](float progress) mutable {
    CounterText(digits, "", from, to, progress, seed);
    // The counter's digits are parsed back into a number so that FormatMoney can format it.
    // std::from_chars leaves its output alone when it finds no number, so unreadable digits show
    // the final amount.
    int64_t shown = to;
    std::from_chars(digits.data(), digits.data() + digits.size(), shown);
    *text = DataHelper::FormatMoney(progress >= 1.0f ? to : shown);
  };
  // Writes the starting text at once, so the old text does not stay until the first update. It
  // must come before the callback is moved into the tween below.
  show(0.0f);
  return Tweens::Builder(tweens, tweens.Start(target, duration, std::move(show))).SetRealTime();
}

}  // namespace panel_build

PanelGlyph& panel_build::Glyph(SceneObject& parent, std::string name, Vec2 anchor, Vec2 position, Vec2 size,
                               PanelGlyphKind kind, Color color) {
  // The pivot is the middle, so `position` places the glyph's centre. Only the main colour is set
  // here; a kind drawn in two colours also uses `secondary`, which the caller can set on the
  // result.
  auto& glyph = Place(parent, std::move(name), anchor, {0.5f, 0.5f}, position, size).Add<PanelGlyph>();
  glyph.kind = kind;
  glyph.color = color;
  glyph.raycastTarget = false;
  return glyph;
}

// Tells the sequence player where an object's colour and opacity are kept. The pointers lead
// straight into the components, so writing through them changes the graphic or group itself. An
// object without the component gives null.
void panel_build::BindInterfaceTracks(SequencePlayer& player) {
  player.colorOf = [](SceneObject& target) -> Color* {
    UIGraphic* graphic = target.Get<UIGraphic>();
    return graphic != nullptr ? &graphic->color : nullptr;
  };
  player.alphaOf = [](SceneObject& target) -> float* {
    CanvasGroup* group = target.Get<CanvasGroup>();
    return group != nullptr ? &group->alpha : nullptr;
  };
}

// ---- Buttons -----------------------------------------------------------------------------------

using namespace panel_build;

SceneObject& BuildFocusHighlight(SceneObject& button) {
  constexpr float kOutset = 8.0f;
  SceneObject& highlight = button.CreateChild("SelectionVisualizer");
  auto& rect = highlight.Add<RectTransform>();
  rect.ignoreLayout = true;
  // Negative insets push each edge outwards: a 200 by 60 button gets a 216 by 76 frame.
  rect.SetStretch(-kOutset, -kOutset, -kOutset, -kOutset);
  auto& frame = highlight.Add<UIImage>();
  frame.raycastTarget = false;
  frame.fillCenter = false;
  frame.color = kWhite;  // opaque: its alpha would fade the frame away
  frame.outlineColor = palette::kPaper;
  frame.outlineWidth = 5.0f;
  const UIImage* picture = button.Get<UIImage>();
  // Adding the outset keeps the frame's corners concentric with the button's. A 60 high button
  // with radius 30 gets a 76 high frame with radius 38, still fully round at the ends. Without a
  // picture the radius is the outset alone.
  frame.cornerRadius = (picture != nullptr ? picture->cornerRadius : 0.0f) + kOutset;
  frame.sortingOffset = 5;
  return highlight;
}

UIButton& panel_build::TextButton(SceneObject& parent, std::string name, Vec2 anchor, Vec2 position, Vec2 size,
                                  const std::string& text, Color fill) {
  // A corner radius of half the height rounds the ends fully, provided the button is at least as
  // wide as it is high.
  UIImage& background = Image(parent, std::move(name), anchor, {0.5f, 0.5f}, position, size, fill, size.y * 0.5f);
  SceneObject& o = background.object();
  UILabel& label =
      Label(o, "Text", {0.5f, 0.5f}, {0.5f, 0.5f}, {}, size, 34.0f, palette::kPaper, TextAlign::Center, true);
  label.style.valign = TextVAlign::Middle;
  label.text = text;
  // Added before the button so that its OnMove gets the first move ahead of the button's. Only the
  // builder is stored here; the frame is made when OnSelect first needs it.
  o.Add<UISelectionVisualizer>()._visualizerTemplate = BuildFocusHighlight;
  // A press scales the whole object, so the label and the focus frame, being its children, shrink
  // with the background.
  auto& button = o.Add<ExtendedButton>();
  button.targetGraphic = &background;
  return button;
}

// ---- Pictures ----------------------------------------------------------------------------------

void PanelGlyph::Draw(DrawList& list, const RenderContext&) {
  const qm::Rect r = LocalRect();
  if (r.w <= 0.0f || r.h <= 0.0f) return;
  const Color c = Ink(color, tint);
  const Color second = InkWithAlpha(secondary, tint);
  const Vec2 o = r.center();
  // Half the shorter side. Most glyphs are measured in fractions of it from the centre, so they
  // keep their shape in a rectangle of any proportions; the cloud and the lightning use the
  // rectangle itself.
  const float s = std::min(r.w, r.h) * 0.5f;
  switch (kind) {
    case PanelGlyphKind::None: break;
    case PanelGlyphKind::Star: {
      Vec2 points[10];
      StarPoints(o, s, s * 0.45f, points);
      // A star is concave at its notches, so it needs FillPolygon; FillConvex is for shapes such
      // as the triangles below.
      list.FillPolygon(points, c);
      break;
    }
    case PanelGlyphKind::Arrow: {
      // The shaft ends inside the head, so no gap shows between them: with s = 50 it runs from -35
      // to 25 and the head from 10 to 40.
      const Vec2 shaft[] = {{o.x - s * 0.7f, o.y}, {o.x + s * 0.5f, o.y}};
      list.StrokePolyline(shaft, s * 0.22f, c);
      const Vec2 head[] = {{o.x + s * 0.8f, o.y}, {o.x + s * 0.2f, o.y - s * 0.45f}, {o.x + s * 0.2f, o.y + s * 0.45f}};
      list.FillConvex(head, c);
      break;
    }
    case PanelGlyphKind::PlayNight: {
      const Vec2 triangle[] = {
          {o.x - s * 0.35f, o.y - s * 0.5f}, {o.x + s * 0.55f, o.y}, {o.x - s * 0.35f, o.y + s * 0.5f}};
      list.FillConvex(triangle, c);
      break;
    }
    case PanelGlyphKind::PlayDay:
    case PanelGlyphKind::PlayDaySpeed:
    case PanelGlyphKind::PlayDayExtraSpeed: {
      const int count = kind == PanelGlyphKind::PlayDay ? 1 : (kind == PanelGlyphKind::PlayDaySpeed ? 2 : 3);
      const float step = s * 0.36f;
      // Centres the row on the glyph. With s = 50 the step is 18: three chevrons stand at -18, 0
      // and 18, two at -9 and 9, and one at 0.
      const float first = o.x - step * static_cast<float>(count - 1) * 0.5f;
      for (int i = 0; i < count; ++i) {
        Chevron(list, {first + step * static_cast<float>(i), o.y}, s * 0.42f, s * 0.16f, c);
      }
      break;
    }
    case PanelGlyphKind::NightAndDayDial: {
      // The sun's half on top, the moon's below; the dial turns a quarter at every change.
      list.FillPie(o, s, 180.0f, 360.0f, c);
      list.FillPie(o, s, 0.0f, 180.0f, second);
      // Each half carries a spot in the other half's colour, so the halves must be filled first.
      list.FillCircle({o.x, o.y - s * 0.5f}, s * 0.2f, second);
      list.FillCircle({o.x, o.y + s * 0.5f}, s * 0.2f, c);
      list.StrokeCircle(o, s, s * 0.08f, c);
      break;
    }
    case PanelGlyphKind::Refused: {
      list.StrokeCircle(o, s * 0.7f, s * 0.16f, c);
      // The bar's ends lie about 0.71 s from the centre, which puts them on the ring of radius 0.7
      // s.
      const Vec2 bar[] = {{o.x - s * 0.5f, o.y + s * 0.5f}, {o.x + s * 0.5f, o.y - s * 0.5f}};
      list.StrokePolyline(bar, s * 0.16f, c);
      break;
    }
    case PanelGlyphKind::Revenue:
    case PanelGlyphKind::Coin: {
      list.FillCircle(o, s * 0.75f, c);
      list.StrokeCircle(o, s * 0.5f, s * 0.1f, second);
      break;
    }
    case PanelGlyphKind::Occupancy: {
      for (int i = 0; i < 4; ++i) {
        const float x = o.x - s * 0.75f + s * 0.4f * static_cast<float>(i);
        // The heights are 0.4, 0.75, 1.1 and 1.45 s. Subtracting the height from a common bottom
        // at 0.7 s makes the bars grow upwards, the last one to 0.75 s above the centre.
        const float h = s * (0.4f + 0.35f * static_cast<float>(i));
        list.FillRect({x, o.y + s * 0.7f - h, s * 0.28f, h}, c);
      }
      break;
    }
    case PanelGlyphKind::ControllerX:
    case PanelGlyphKind::ControllerBack: {
      list.FillCircle(o, s, c);
      if (kind == PanelGlyphKind::ControllerX) {
        const Vec2 a[] = {{o.x - s * 0.4f, o.y - s * 0.4f}, {o.x + s * 0.4f, o.y + s * 0.4f}};
        const Vec2 b[] = {{o.x + s * 0.4f, o.y - s * 0.4f}, {o.x - s * 0.4f, o.y + s * 0.4f}};
        list.StrokePolyline(a, s * 0.2f, second);
        list.StrokePolyline(b, s * 0.2f, second);
      } else {
        // Two overlapping frames, shifted by 0.3 s across and 0.2 s down, which together are
        // centred on the disc.
        list.StrokeRoundedRect({o.x - s * 0.5f, o.y - s * 0.35f, s * 0.7f, s * 0.5f}, s * 0.08f, s * 0.12f, second);
        list.StrokeRoundedRect({o.x - s * 0.2f, o.y - s * 0.15f, s * 0.7f, s * 0.5f}, s * 0.08f, s * 0.12f, second);
      }
      break;
    }
    case PanelGlyphKind::Cloud: {
      // Over the whole rectangle, which is wider than tall: a flat base and three puffs.
      const float h = r.h;
      // The puffs reach down to between 0.74 and 0.78 of the height, inside the slab that covers
      // 0.45 to 1, so no gap opens under them. Their radii depend on the height alone, which keeps
      // them round at any width.
      const float base = r.y + h * 0.78f;
      list.FillRoundedRect({r.x, r.y + h * 0.45f, r.w, h * 0.55f}, h * 0.27f, c);
      list.FillCircle({r.x + r.w * 0.30f, base - h * 0.30f}, h * 0.30f, c);
      list.FillCircle({r.x + r.w * 0.55f, base - h * 0.42f}, h * 0.38f, c);
      list.FillCircle({r.x + r.w * 0.76f, base - h * 0.26f}, h * 0.26f, c);
      break;
    }
    case PanelGlyphKind::Lightning: {
      // A bolt from the top of the rectangle to its bottom, bent three times.
      const Vec2 bolt[] = {{r.x + r.w * 0.55f, r.y},
                           {r.x + r.w * 0.20f, r.y + r.h * 0.48f},
                           {r.x + r.w * 0.48f, r.y + r.h * 0.46f},
                           {r.x + r.w * 0.30f, r.y + r.h},
                           {r.x + r.w * 0.82f, r.y + r.h * 0.38f},
                           {r.x + r.w * 0.54f, r.y + r.h * 0.40f},
                           {r.x + r.w * 0.80f, r.y}};
      // The bolt is concave, hence FillPolygon. Its points are fractions of width and height
      // separately, so it stretches with the rectangle.
      list.FillPolygon(bolt, c);
      break;
    }
    case PanelGlyphKind::NoConnection: {
      // Three arcs of a signal fan over a dot, struck through.
      const Vec2 dot{o.x, o.y + s * 0.55f};
      list.FillCircle(dot, s * 0.14f, c);
      for (int i = 1; i <= 3; ++i) {
        // The radii are 0.35, 0.7 and 1.05 s. From 225 to 315 degrees is a quarter turn around
        // 270, which is straight up here, so the fan opens upwards from the dot.
        list.StrokeArc(dot, s * 0.35f * static_cast<float>(i), 225.0f, 315.0f, s * 0.12f, c);
      }
      const Vec2 bar[] = {{o.x - s * 0.8f, o.y - s * 0.8f}, {o.x + s * 0.8f, o.y + s * 0.8f}};
      list.StrokePolyline(bar, s * 0.16f, second);
      break;
    }
  }
}

// The value lives in the graphic's named parameters, not in a field, and reads as 0 until it is
// set.
float RingGaugeGraphic::Percent() const { return params.Get(kPercentParam, 0.0f); }

void RingGaugeGraphic::SetPercent(float percent) { params.floats[std::string(kPercentParam)] = Clamp01(percent); }

void RingGaugeGraphic::Draw(DrawList& list, const RenderContext&) {
  const qm::Rect r = LocalRect();
  if (r.w <= 0.0f || r.h <= 0.0f) return;
  const Vec2 o = r.center();
  const float outer = std::min(r.w, r.h) * 0.5f;
  // A thickness beyond the radius gives an inner radius of 0 and so a full disc. With an outer
  // radius of 40 and a thickness of 12 the ring runs from 28 to 40.
  const float inner = std::max(0.0f, outer - thickness);
  list.FillRingSector(o, inner, outer, 0.0f, 360.0f, InkWithAlpha(background, tint));
  // Clamped again because the parameter can be written without SetPercent. A value of 0.25 fills
  // from -90 to 0 degrees, from the top to the right-hand side.
  const float percent = Clamp01(Percent());
  if (percent <= 0.0f) return;
  // Clockwise on screen from the top: canvas y points down, so the angles grow clockwise.
  list.FillRingSector(o, inner, outer, -90.0f, -90.0f + 360.0f * percent, Ink(color, tint));
}
}  // namespace qm
