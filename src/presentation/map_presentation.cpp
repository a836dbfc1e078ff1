// The reader of the presentation keys of a map scene file (view, decor, tutorial).

#include "presentation/map_presentation.h"

#include <utility>

#include "config/loaders.h"
#include "util/json_read.h"

namespace qm {

namespace {

using json::Document;
using json::ObjectReader;
using json::Value;

// The presentation objects are kept as values of the scene's document; their pointers still
// say where they were, so a document that only carries the file's name reports them.
Document NamedDocument(const std::string& source) { return Document::FromText(source, "null"); }

// [lo, hi] with lo <= hi.
Vec2 ReadRange(const Document& doc, const Value& v) {
  // Equal ends pass, so [2, 2] is a valid range that leaves a single value, while [3, 1] fails
  // with both numbers in the message.
  const Vec2 r = load::ReadVec2(doc, v);
  if (r.x > r.y) doc.Fail(v, "the lowest value " + load::Num(r.x) + " is above the highest " + load::Num(r.y));
  return r;
}

// The two numbers are read from their own items, so an error is reported against the item that is
// wrong and not against the pair.
Vec2 ReadPositiveVec2(const Document& doc, const Value& v) {
  const auto& items = load::ReadArrayOf(doc, v, 2, "[x, y]");
  return {load::ReadPositiveFloat(doc, items[0]), load::ReadPositiveFloat(doc, items[1])};
}

// A missing key leaves `into` untouched. That is how the defaults in the data structs survive, so
// pass a field that already holds its default.
void ReadOptionalColor(const Document& doc, ObjectReader& o, std::string_view key, Color& into) {
  if (const Value* v = o.Optional(key)) into = load::ReadColor(doc, *v);
}

// The names the file may use for "kind". A new DecorPropKind needs a row here to be readable and a
// case in DrawProp in map_view.cpp to be drawn.
constexpr std::pair<std::string_view, DecorPropKind> kPropKinds[] = {
    {"tree", DecorPropKind::Tree},   {"pine", DecorPropKind::Pine},       {"bush", DecorPropKind::Bush},
    {"house", DecorPropKind::House}, {"bench", DecorPropKind::Bench},     {"lamp", DecorPropKind::Lamp},
    {"pond", DecorPropKind::Pond},   {"flowers", DecorPropKind::Flowers},
};

// The bool goes straight into DecorParticles::night.
constexpr std::pair<std::string_view, bool> kParticleTimes[] = {{"day", false}, {"night", true}};

// The limit holds for one entry of "particles", not for their sum. The renderer draws two circles
// per mote, so a full entry costs 800 circles a frame.
constexpr int32_t kMaxParticles = 400;

}  // namespace

// Starts from the struct's defaults and overwrites just the keys that are present, so a null
// `view` and an empty object give the same result.
MapViewData ReadMapView(const Value* view, const std::string& source) {
  MapViewData data;
  if (view == nullptr) return data;
  const Document doc = NamedDocument(source);
  ObjectReader o(doc, *view);
  if (const Value* v = o.Optional("size")) data.size = load::ReadPositiveFloat(doc, *v);
  if (const Value* v = o.Optional("position")) data.position = load::ReadVec2(doc, *v);
  if (const Value* v = o.Optional("boundsX")) data.boundsX = ReadRange(doc, *v);
  if (const Value* v = o.Optional("boundsY")) data.boundsY = ReadRange(doc, *v);
  if (const Value* v = o.Optional("boundsZoom")) {
    const auto& items = load::ReadArrayOf(doc, *v, 2, "[lo, hi]");
    // These two reads are made for their check alone and their results are dropped. ReadRange then
    // reads the same pair again and checks its order, but it would accept zero or negative zoom
    // factors.
    load::ReadPositiveFloat(doc, items[0]);
    load::ReadPositiveFloat(doc, items[1]);
    data.boundsZoom = ReadRange(doc, *v);
  }
  if (const Value* v = o.Optional("initialZoomPercent")) data.initialZoomPercent = load::ReadPositiveFloat(doc, *v);
  o.Finish();
  return data;
}

// Works like ReadMapView, with a reader of its own for each nested object, finished before the
// next key of the outer object is read. The lists are filled in file order, which is also the
// order in which they are drawn.
MapDecorData ReadMapDecor(const Value* decor, const std::string& source) {
  MapDecorData data;
  if (decor == nullptr) return data;
  const Document doc = NamedDocument(source);
  ObjectReader o(doc, *decor);

  if (const Value* v = o.Optional("ground")) {
    ObjectReader g(doc, *v);
    ReadOptionalColor(doc, g, "dayTop", data.groundDayTop);
    ReadOptionalColor(doc, g, "dayBottom", data.groundDayBottom);
    ReadOptionalColor(doc, g, "nightTop", data.groundNightTop);
    ReadOptionalColor(doc, g, "nightBottom", data.groundNightBottom);
    g.Finish();
  }
  if (const Value* v = o.Optional("tint")) {
    ObjectReader t(doc, *v);
    ReadOptionalColor(doc, t, "day", data.tintDay);
    ReadOptionalColor(doc, t, "bright", data.tintBright);
    ReadOptionalColor(doc, t, "night", data.tintNight);
    t.Finish();
  }
  if (const Value* v = o.Optional("road")) {
    ObjectReader r(doc, *v);
    if (const Value* w = r.Optional("width")) data.roadWidth = load::ReadPositiveFloat(doc, *w);
    // Zero is allowed here, unlike for the width: the map picture then leaves out the edge pass.
    if (const Value* w = r.Optional("edgeWidth")) data.roadEdgeWidth = load::ReadFloatAtLeast(doc, *w, 0.0f);
    ReadOptionalColor(doc, r, "color", data.roadColor);
    ReadOptionalColor(doc, r, "edgeColor", data.roadEdgeColor);
    r.Finish();
  }
  if (const Value* v = o.Optional("patches")) {
    for (const Value& item : json::ReadArray(doc, *v)) {
      ObjectReader p(doc, item);
      DecorPatch patch;
      patch.position = load::ReadVec2(doc, p.Required("position"));
      patch.size = ReadPositiveVec2(doc, p.Required("size"));
      patch.color = load::ReadColor(doc, p.Required("color"));
      p.Finish();
      // Patches are painted in this order, so where two overlap the later one in the file lies on
      // top.
      data.patches.push_back(patch);
    }
  }
  if (const Value* v = o.Optional("props")) {
    for (const Value& item : json::ReadArray(doc, *v)) {
      ObjectReader p(doc, item);
      DecorProp prop;
      prop.kind = json::ReadEnum(doc, p.Required("kind"), "prop kind", kPropKinds);
      prop.position = load::ReadVec2(doc, p.Required("position"));
      if (const Value* s = p.Optional("scale")) prop.scale = load::ReadPositiveFloat(doc, *s);
      if (const Value* f = p.Optional("flip")) prop.flip = json::ReadBool(doc, *f);
      p.Finish();
      data.props.push_back(prop);
    }
  }
  if (const Value* v = o.Optional("particles")) {
    for (const Value& item : json::ReadArray(doc, *v)) {
      ObjectReader p(doc, item);
      DecorParticles particles;
      particles.night = json::ReadEnum(doc, p.Required("when"), "time of day", kParticleTimes);
      const Value& countV = p.Required("count");
      particles.count = load::ReadInt32AtLeast(doc, countV, 1);
      // The lower limit was checked while reading; the upper one is checked here so that the
      // message can name both the limit and the number found.
      if (particles.count > kMaxParticles) {
        doc.Fail(countV,
                 "must be at most " + std::to_string(kMaxParticles) + ", found " + std::to_string(particles.count));
      }
      const Value& areaV = p.Required("area");
      const auto& corners = load::ReadArrayOf(doc, areaV, 2, "[[x0, y0], [x1, y1]]");
      const Vec2 a = load::ReadVec2(doc, corners[0]);
      const Vec2 b = load::ReadVec2(doc, corners[1]);
      // Corners that share an x or a y fail too, so the area has a width and a height above zero.
      if (!(b.x > a.x && b.y > a.y)) doc.Fail(areaV, "the second corner has to lie above and right of the first");
      // The corners [[-4, -2], [4, 3]] become the rectangle x -4, y -2, width 8, height 5.
      particles.area = Rect{a.x, a.y, b.x - a.x, b.y - a.y};
      particles.color = load::ReadColor(doc, p.Required("color"));
      if (const Value* s = p.Optional("size")) particles.size = load::ReadPositiveFloat(doc, *s);
      p.Finish();
      data.particles.push_back(particles);
    }
  }
  o.Finish();
  return data;
}

// Without a "tutorial" object the flag stays false, the same as for a map that has the object but
// not the key.
MapTutorialData ReadMapTutorial(const Value* tutorial, const std::string& source) {
  MapTutorialData data;
  if (tutorial == nullptr) return data;
  const Document doc = NamedDocument(source);
  ObjectReader o(doc, *tutorial);
  if (const Value* v = o.Optional("freeShopTutorial")) data.freeShopTutorial = json::ReadBool(doc, *v);
  o.Finish();
  return data;
}

// A part the scene file lacks arrives here as a null pointer, and its reader answers with the
// defaults. The three parts are read independently of one another.
MapPresentation ReadMapPresentation(const MapSceneData& scene, const std::string& source) {
  MapPresentation p;
  p.view = ReadMapView(scene.view.get(), source);
  p.decor = ReadMapDecor(scene.decor.get(), source);
  p.tutorial = ReadMapTutorial(scene.tutorial.get(), source);
  return p;
}

}  // namespace qm
