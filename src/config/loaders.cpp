// The loaders of the settings, the shop and influencer templates, the catalogue and the map scene
// files: strict reads that fill the authored configs and refuse anything out of range with the
// file, the JSON pointer and the problem.
//
// Contents:
//   settings.json
//   Templates       shop.json and influencer.json
//   catalogue.json
//   Map scenes      maps/SCENE.json and its check against the catalogue

#include "config/loaders.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <utility>

#include "config/enums.h"
#include "config/library_names.h"

namespace qm {

using json::DataError;
using json::Document;
using json::ObjectReader;
using json::Value;

namespace load {

// Gives the shortest decimal text that reads back as the same float, so a limit of 0.1f prints as
// "0.1" in messages. to_chars writes no terminating zero, which is why the string is built from
// the range up to r.ptr.
std::string Num(float f) {
  char buf[32];
  const auto r = std::to_chars(buf, buf + sizeof buf, f);
  return std::string(buf, r.ptr);
}

// Picks the noun by number for messages: 1 gives "1 item", while 0 and 2 give "0 items" and "2
// items". The plural is passed in whole, so irregular plurals work too.
std::string Count(std::size_t n, std::string_view one, std::string_view many) {
  return std::to_string(n) + " " + std::string(n == 1 ? one : many);
}

// Quotes the number from the value's own text instead of from the parsed float, so the message
// shows what the author can search for in the file. A text of up to 40 characters is quoted whole;
// a longer one is cut to its first 40 and marked with "...".
std::string NumberText(const Value& v) {
  constexpr std::size_t kLimit = 40;
  const std::string& text = v.text();
  return text.size() <= kLimit ? text : text.substr(0, kLimit) + "...";
}

// The bound is inclusive: with min 0, the value 0 passes and -3 fails with "must be at least 0,
// found -3". Callers use the result unchecked, so they count on Fail not returning.
int32_t ReadInt32AtLeast(const Document& doc, const Value& v, int32_t min) {
  const int32_t x = json::ReadInt32(doc, v);
  if (x < min) doc.Fail(v, "must be at least " + std::to_string(min) + ", found " + std::to_string(x));
  return x;
}

// The 64-bit twin of ReadInt32AtLeast, used for the money amounts and daily goals of a milestone.
int64_t ReadInt64AtLeast(const Document& doc, const Value& v, int64_t min) {
  const int64_t x = json::ReadInt64(doc, v);
  if (x < min) doc.Fail(v, "must be at least " + std::to_string(min) + ", found " + std::to_string(x));
  return x;
}

// The test is written as a negation so that NaN, for which every ordered comparison is false, is
// refused along with values that are too small.
float ReadFloatAtLeast(const Document& doc, const Value& v, float min) {
  const float x = json::ReadFloat(doc, v);
  if (!(x >= min)) doc.Fail(v, "must be at least " + Num(min) + ", found " + NumberText(v));
  return x;
}

// Unlike ReadFloatAtLeast with a min of 0, this refuses 0 itself. It serves durations, speeds and
// scales for which zero is not an accepted value.
float ReadPositiveFloat(const Document& doc, const Value& v) {
  const float x = json::ReadFloat(doc, v);
  if (!(x > 0.0f)) doc.Fail(v, "must be greater than 0, found " + NumberText(v));
  return x;
}

// Both ends are accepted, so 0 and 1 are valid for a fraction read with lo 0 and hi 1. NaN fails
// the combined test and is refused.
float ReadFloatIn(const Document& doc, const Value& v, float lo, float hi) {
  const float x = json::ReadFloat(doc, v);
  if (!(x >= lo && x <= hi)) {
    doc.Fail(v, "must be between " + Num(lo) + " and " + Num(hi) + ", found " + NumberText(v));
  }
  return x;
}

// Once this returns, the array has exactly `count` items, and callers index it up to count - 1
// without further checks. `expected` is the wording of the whole expectation, such as "[x, y]",
// and the message adds the number found: "expected [x, y], found 3 items".
const std::vector<Value>& ReadArrayOf(const Document& doc, const Value& v, std::size_t count,
                                      std::string_view expected) {
  const auto& items = json::ReadArray(doc, v);
  if (items.size() != count) {
    doc.Fail(v, "expected " + std::string(expected) + ", found " + Count(items.size(), "item", "items"));
  }
  return items;
}

// Guarantees at least one item to the caller. `what` is a singular noun that completes "expected
// at least one ...".
const std::vector<Value>& ReadNonEmptyArray(const Document& doc, const Value& v, std::string_view what) {
  const auto& items = json::ReadArray(doc, v);
  if (items.empty()) doc.Fail(v, "expected at least one " + std::string(what) + ", found an empty array");
  return items;
}

// Braced initialisation evaluates from left to right, so when both components are bad the error
// reported is the one for x. No range is imposed here; ReadPoint adds the one for map coordinates.
Vec2 ReadVec2(const Document& doc, const Value& v) {
  const auto& items = ReadArrayOf(doc, v, 2, "[x, y]");
  return {json::ReadFloat(doc, items[0]), json::ReadFloat(doc, items[1])};
}

Vec3 ReadVec3(const Document& doc, const Value& v) {
  const auto& items = ReadArrayOf(doc, v, 3, "[x, y, z]");
  return {json::ReadFloat(doc, items[0]), json::ReadFloat(doc, items[1]), json::ReadFloat(doc, items[2])};
}

// Channels are fractions from 0 to 1, not bytes: a value of 255 is refused. Alpha must be written
// out, since an array of three items fails the length check.
Color ReadColor(const Document& doc, const Value& v) {
  const auto& items = ReadArrayOf(doc, v, 4, "[r, g, b, a]");
  return {ReadFloatIn(doc, items[0], 0.0f, 1.0f), ReadFloatIn(doc, items[1], 0.0f, 1.0f),
          ReadFloatIn(doc, items[2], 0.0f, 1.0f), ReadFloatIn(doc, items[3], 0.0f, 1.0f)};
}

// Only the empty string is refused. A string of blanks passes, as nothing is trimmed.
std::string ReadNonEmptyString(const Document& doc, const Value& v) {
  std::string s = json::ReadString(doc, v);
  if (s.empty()) doc.Fail(v, "expected a non-empty string");
  return s;
}

}  // namespace load

using namespace load;

namespace {

// Map coordinates are a few dozen world units; far larger ones are typing mistakes, and keeping
// them bounded keeps every length and product of the layout finite.
constexpr float kMaxCoordinate = 1e6f;

// Reads a pair and holds each component to kMaxCoordinate in either direction, the limit itself
// included. [2000000, 0] fails on item 0 and [0, -2000000] on item 1, so the pointer in the
// message leads to the coordinate at fault and not to the whole pair.
Vec2 ReadPoint(const Document& doc, const Value& v) {
  const Vec2 p = ReadVec2(doc, v);
  for (std::size_t i = 0; i < 2; ++i) {
    const float c = i == 0 ? p.x : p.y;
    // The magnitude is compared so that one test covers both signs, and the negated form catches
    // NaN as well.
    if (!(std::fabs(c) <= kMaxCoordinate)) {
      doc.Fail(v.items()[i], "coordinate " + NumberText(v.items()[i]) + " is out of range (at most 1e6 either way)");
    }
  }
  return p;
}

// `what` names the expected thing in the message, for example "a scene name". The name is returned
// exactly as authored; the rule it must meet is IsPlainFileName.
std::string ReadPlainFileName(const Document& doc, const Value& v, std::string_view what) {
  std::string name = json::ReadString(doc, v);
  if (!IsPlainFileName(name)) {
    doc.Fail(v, "expected " + std::string(what) + " (a plain file name), found " + json::Quote(name));
  }
  return name;
}

// The element type is deduced from what `read` returns; the call inside decltype is never run.
// Items keep their order in the file, and an empty array gives an empty vector, so callers that
// need at least one item must use ReadNonEmptyArray.
template <class F>
auto ReadList(const Document& doc, const Value& v, F&& read) {
  std::vector<decltype(read(v))> out;
  for (const Value& item : json::ReadArray(doc, v)) out.push_back(read(item));
  return out;
}

// Joins the names for an error message: the three music clips give "music_a, music_b, music_c".
// The separator goes in before each name except the first, which is recognised by `out` still
// being empty.
std::string KnownNames(std::span<const std::string_view> names) {
  std::string out;
  for (std::string_view n : names) {
    if (!out.empty()) out += ", ";
    out += n;
  }
  return out;
}

// ---------------------------------------------------------------------------------------------
// settings.json

SettingsSO ReadSettings(const Document& doc) {
  // Starts from a default SettingsSO and overwrites it key by key. Each lambda below turns one
  // value into a field's type after checking its range, and the table of opt and req calls pairs a
  // key with a field and one of these readers. A new setting needs a line in that table, since a
  // key that is never asked for is not accounted for when Finish runs.
  SettingsSO s;
  ObjectReader r(doc, doc.root());
  // Absent optional keys keep the record's defaults; authored keys are required.
  auto opt = [&](std::string_view key, auto& field, auto read) {
    // The field is assigned only when the key is present, and only after `read` has accepted the
    // value. A present but bad value is therefore an error and never falls back to the default.
    if (const Value* v = r.Optional(key)) field = read(*v);
  };
  auto req = [&](std::string_view key, auto& field, auto read) { field = read(r.Required(key)); };

  auto fileName = [&](const Value& v) { return ReadPlainFileName(doc, v, "a file name"); };
  auto boolean = [&](const Value& v) { return json::ReadBool(doc, v); };
  auto nonNegative = [&](const Value& v) { return ReadFloatAtLeast(doc, v, 0.0f); };
  auto positive = [&](const Value& v) { return ReadPositiveFloat(doc, v); };
  auto fraction = [&](const Value& v) { return ReadFloatIn(doc, v, 0.0f, 1.0f); };
  auto colour = [&](const Value& v) { return ReadColor(doc, v); };
  auto vec2 = [&](const Value& v) { return ReadVec2(doc, v); };
  // The position in the array stands for the emitter type, A first and D last, so exactly four
  // colours are demanded. A shorter list would leave a type without its colour.
  auto emitterColours = [&](const Value& v) {
    std::vector<Color> colours;
    for (const Value& c : ReadArrayOf(doc, v, 4, "4 colours, one per emitter type A, B, C, D")) {
      colours.push_back(ReadColor(doc, c));
    }
    return colours;
  };
  // Indexed by speed in the order Normal, Speed, ExtraSpeed. Zero is refused for all three, so
  // none of these scales can bring time to a stop.
  auto timeScales = [&](const Value& v) {
    std::vector<float> scales;
    for (const Value& c : ReadArrayOf(doc, v, 3, "3 time scales, for Normal, Speed and ExtraSpeed")) {
      scales.push_back(ReadPositiveFloat(doc, c));
    }
    return scales;
  };
  // Reads one rain preset. The nested object gets an ObjectReader of its own, and all of its keys
  // are required: unlike the top-level options, a preset has no defaults to fall back on.
  // Quantity, Speed and ScaleY may be 0, and Angle has no bounds.
  auto rain = [&](const Value& v) {
    ObjectReader o(doc, v);
    RainSettings x;
    x.Quantity = ReadInt32AtLeast(doc, o.Required("Quantity"), 0);
    x.Angle = json::ReadFloat(doc, o.Required("Angle"));
    x.Speed = ReadFloatAtLeast(doc, o.Required("Speed"), 0.0f);
    x.ScaleY = ReadFloatAtLeast(doc, o.Required("ScaleY"), 0.0f);
    x.Alpha = ReadFloatIn(doc, o.Required("Alpha"), 0.0f, 1.0f);
    x.SoundVolume = ReadFloatIn(doc, o.Required("SoundVolume"), 0.0f, 1.0f);
    x.ThunderRiskPct = ReadFloatIn(doc, o.Required("ThunderRiskPct"), 0.0f, 1.0f);
    o.Finish();
    return x;
  };
  // Same pattern as the rain preset, but Speed is read as a whole number here while rain's Speed
  // is a float.
  auto snow = [&](const Value& v) {
    ObjectReader o(doc, v);
    SnowSettings x;
    x.Angle = json::ReadFloat(doc, o.Required("Angle"));
    x.Quantity = ReadInt32AtLeast(doc, o.Required("Quantity"), 0);
    x.Speed = ReadInt32AtLeast(doc, o.Required("Speed"), 0);
    x.NoiseStrength = ReadFloatAtLeast(doc, o.Required("NoiseStrength"), 0.0f);
    x.Position = ReadVec3(doc, o.Required("Position"));
    o.Finish();
    return x;
  };
  // These lists have no minimum length: the keys themselves are required, yet an empty array is
  // accepted.
  auto rains = [&](const Value& v) { return ReadList(doc, v, rain); };
  auto snows = [&](const Value& v) { return ReadList(doc, v, snow); };
  auto points = [&](const Value& v) { return ReadList(doc, v, vec2); };
  // Names are only checked for being non-empty here, not against a list of known sprites.
  auto spriteNames = [&](const Value& v) {
    return ReadList(doc, v, [&](const Value& item) { return ReadNonEmptyString(doc, item); });
  };

  // The reads run in this order and the first failure ends the load, so a file with several
  // mistakes reports them one at a time.
  opt("SavedGameSessionFileName", s.SavedGameSessionFileName, fileName);
  opt("SavedMapCompletionFileName", s.SavedMapCompletionFileName, fileName);
  opt("SavedGameDataFileName", s.SavedGameDataFileName, fileName);
  opt("GameSessionSaveToCloudIfPossible", s.GameSessionSaveToCloudIfPossible, boolean);
  opt("MapCompletionSaveToCloudIfPossible", s.MapCompletionSaveToCloudIfPossible, boolean);
  opt("GameDataSaveToCloudIfPossible", s.GameDataSaveToCloudIfPossible, boolean);
  opt("TargetFPS", s.TargetFPS, [&](const Value& v) { return ReadInt32AtLeast(doc, v, 1); });
  opt("MaxDurationBetweenClicksForDoubleClick", s.MaxDurationBetweenClicksForDoubleClick, nonNegative);
  opt("MaxDistanceBetweenClicksForDoubleClick", s.MaxDistanceBetweenClicksForDoubleClick, nonNegative);
  opt("MinDistanceForPanning", s.MinDistanceForPanning, nonNegative);
  opt("MinDistanceForZooming", s.MinDistanceForZooming, nonNegative);
  opt("IsMusicOn", s.IsMusicOn, boolean);
  opt("IsSoundOn", s.IsSoundOn, boolean);
  opt("CameraReferenceScreenRatio", s.CameraReferenceScreenRatio, positive);
  opt("CameraPanSpeed", s.CameraPanSpeed, nonNegative);
  opt("CameraPanSpeedJoystick", s.CameraPanSpeedJoystick, nonNegative);
  opt("CameraZoomSpeedTouch", s.CameraZoomSpeedTouch, nonNegative);
  opt("CameraZoomSpeedMouse", s.CameraZoomSpeedMouse, nonNegative);
  opt("CameraZoomSpeedJoystick", s.CameraZoomSpeedJoystick, nonNegative);
  opt("CameraPanTweenDuration", s.CameraPanTweenDuration, nonNegative);
  opt("CameraZoomTweenDuration", s.CameraZoomTweenDuration, nonNegative);
  opt("DoubleClickToResetCamera", s.DoubleClickToResetCamera, boolean);
  opt("CameraOutOfBoundsPanResist", s.CameraOutOfBoundsPanResist, nonNegative);
  opt("AudioAmbientVolume", s.AudioAmbientVolume, fraction);
  req("EmitterTypeColors", s._emitterTypeColors, emitterColours);
  req("EmitterTypeFrequencyLineColors", s._emitterTypeFrequencyLineColors, emitterColours);
  req("TimeScaleDaySpeed", s.TimeScaleDaySpeed, timeScales);
  // -1 is accepted besides the indices from 0 upward, hence the lower bound of -1 in place of 0.
  req("UnLockMapEntryIndex", s.UnLockMapEntryIndex, [&](const Value& v) { return ReadInt32AtLeast(doc, v, -1); });
  req("HighlightColor", s.HighlightColor, colour);
  req("DarkGrayColor", s.DarkGrayColor, colour);
  req("ShopBrowserItem_BGColor", s.ShopBrowserItem_BGColor, colour);
  req("ShopBrowserItem_ManagedColor", s.ShopBrowserItem_ManagedColor, colour);
  req("EntryMapCompleted_BGColor", s.EntryMapCompleted_BGColor, colour);
  req("NegativeColor", s.NegativeColor, colour);
  opt("SceneTransitionDefaultFadeInDuration", s.SceneTransitionDefaultFadeInDuration, nonNegative);
  opt("SceneTransitionDefaultFadeOutDuration", s.SceneTransitionDefaultFadeOutDuration, nonNegative);
  opt("SceneTransitionDefaultColor", s.SceneTransitionDefaultColor, colour);
  opt("DayColorMapSprite", s.DayColorMapSprite, colour);
  opt("DayToBrightColorMapSpriteAnimationDuration", s.DayToBrightColorMapSpriteAnimationDuration, nonNegative);
  opt("DayColorBackgroundGradientDuration", s.DayColorBackgroundGradientDuration, nonNegative);
  opt("DayColorBackgroundGradientDelay", s.DayColorBackgroundGradientDelay, nonNegative);
  opt("BrightColorMapSprite", s.BrightColorMapSprite, colour);
  opt("BrightToNightColorMapSpriteAnimationDuration", s.BrightToNightColorMapSpriteAnimationDuration, nonNegative);
  opt("NightColorMapSprite", s.NightColorMapSprite, colour);
  opt("NightToBrightColorMapSpriteAnimationDuration", s.NightToBrightColorMapSpriteAnimationDuration, nonNegative);
  opt("BrightToDayColorMapSpriteAnimationDuration", s.BrightToDayColorMapSpriteAnimationDuration, nonNegative);
  opt("NightColorBackgroundGradientDuration", s.NightColorBackgroundGradientDuration, nonNegative);
  opt("NightColorBackgroundGradientDelay", s.NightColorBackgroundGradientDelay, nonNegative);
  opt("StarsScaleMinMax", s.StarsScaleMinMax, vec2);
  opt("StarsRotationMinMax", s.StarsRotationMinMax, vec2);
  opt("StarsAlphaMinMax", s.StarsAlphaMinMax, vec2);
  opt("StarsFadeDurationMinMax", s.StarsFadeDurationMinMax, vec2);
  // An interval must be greater than 0, whereas the lighting durations below may be 0.
  opt("LostLightingCheckEveryXSeconds", s.LostLightingCheckEveryXSeconds, positive);
  opt("LostLightingRiskPct", s.LostLightingRiskPct, fraction);
  opt("LostLightingDurationMin", s.LostLightingDurationMin, nonNegative);
  opt("LostLightingDurationMax", s.LostLightingDurationMax, nonNegative);
  // The JSON keys RainSettings and SnowSettings fill the fields named Rain and Snow, so here the
  // key and the field differ in name.
  req("RainSettings", s.Rain, rains);
  req("SnowSettings", s.Snow, snows);
  req("ThunderPositions", s.ThunderPositions, points);
  opt("ThunderCheckEveryXSeconds", s.ThunderCheckEveryXSeconds, positive);
  opt("ThunderDuration", s.ThunderDuration, nonNegative);
  req("ShootingStarSprites", s.ShootingStarSprites, spriteNames);
  opt("ShootingStarTimeStartingFromNight", s.ShootingStarTimeStartingFromNight, nonNegative);
  opt("ShootingStarDirectionMin", s.ShootingStarDirectionMin, vec2);
  opt("ShootingStarDirectionMax", s.ShootingStarDirectionMax, vec2);
  opt("ShootingStarStartPositionMin", s.ShootingStarStartPositionMin, vec2);
  opt("ShootingStarStartPositionMax", s.ShootingStarStartPositionMax, vec2);
  opt("ShootingStarMoveDurationMin", s.ShootingStarMoveDurationMin, nonNegative);
  opt("ShootingStarMoveDurationMax", s.ShootingStarMoveDurationMax, nonNegative);
  // The step must lie above 0 and at or below 0.1 seconds: 0.02 passes, while 0 and 0.2 are
  // refused. The check is written out here because no shared reader has an open lower end and a
  // closed upper one.
  opt("FixedStep", s.FixedStep, [&](const Value& v) {
    const float step = json::ReadFloat(doc, v);
    if (!(step > 0.0f && step <= 0.1f)) {
      doc.Fail(v, "the fixed step must be greater than 0 and at most 0.1 seconds, found " + NumberText(v));
    }
    return step;
  });
  // Has to follow the last opt and req call, because the reader can only judge which keys are left
  // over once all the known ones have been asked for.
  r.Finish();
  return s;
}

// ---------------------------------------------------------------------------------------------
// Templates

std::vector<ShopConfig> ReadShopTemplate(const Document& doc) {
  // Builds one ShopConfig per item of shopConfigs, in file order, each with its list of levels. An
  // item is added only after its own keys are finished, so shops[k] always comes from items[k];
  // the duplicate check below relies on that.
  ObjectReader r(doc, doc.root());
  std::vector<ShopConfig> shops;
  const auto& items = ReadNonEmptyArray(doc, r.Required("shopConfigs"), "shop type");
  for (std::size_t i = 0; i < items.size(); ++i) {
    ObjectReader o(doc, items[i]);
    ShopConfig shop;
    const Value& typeV = o.Required("shopType");
    // None is left out of the accepted names, so a file cannot declare a shop without a type.
    shop.ShopType = json::ReadEnum(doc, typeV, "shop type", NamesWithout(ShopTypeEnum::None));
    // Compares with the shops already read and points the error at the second occurrence, naming
    // the first. If items 0 and 2 share a type, the message is placed on item 2 and mentions item
    // 0.
    for (std::size_t k = 0; k < i; ++k) {
      if (shops[k].ShopType == shop.ShopType) {
        doc.Fail(typeV, "shop type " + std::string(EnumName(shop.ShopType)) + " appears twice (also " +
                            items[k].pointer() + ")");
      }
    }
    // A shop needs at least one level, and the order in the array is the order kept in
    // ShopLevelConfigs. A level has no number of its own in the file, so moving an item changes
    // its level.
    for (const Value& levelV : ReadNonEmptyArray(doc, o.Required("levels"), "level")) {
      ObjectReader l(doc, levelV);
      ShopLevelConfig level;
      level.BuyingCost = ReadInt32AtLeast(doc, l.Required("buyingCost"), 0);
      level.RevenuePerWalker = ReadInt32AtLeast(doc, l.Required("revenuePerWalker"), 0);
      level.DismissTime = ReadPositiveFloat(doc, l.Required("dismissTime"));
      // At least one window is required, while the buying cost and the revenue may both be 0.
      level.Windows = ReadInt32AtLeast(doc, l.Required("windows"), 1);
      l.Finish();
      shop.ShopLevelConfigs.push_back(level);
    }
    o.Finish();
    shops.push_back(std::move(shop));
  }
  r.Finish();
  return shops;
}

std::vector<InfluencerConfig> ReadInfluencerTemplate(const Document& doc) {
  // Follows ReadShopTemplate, with two differences: the list may be empty, and an influencer has a
  // single cost instead of levels. Here too influencers[k] matches items[k], which lets the
  // duplicate message name the earlier item.
  ObjectReader r(doc, doc.root());
  std::vector<InfluencerConfig> influencers;
  const auto& items = json::ReadArray(doc, r.Required("influencerConfigs"));
  for (std::size_t i = 0; i < items.size(); ++i) {
    ObjectReader o(doc, items[i]);
    InfluencerConfig influencer;
    const Value& typeV = o.Required("influencerType");
    influencer.InfluencerType = json::ReadEnum(doc, typeV, "influencer type", NamesWithout(InfluencerTypeEnum::None));
    for (std::size_t k = 0; k < i; ++k) {
      if (influencers[k].InfluencerType == influencer.InfluencerType) {
        doc.Fail(typeV, "influencer type " + std::string(EnumName(influencer.InfluencerType)) +
                            " appears twice (also " + items[k].pointer() + ")");
      }
    }
    influencer.BuyingCost = ReadInt32AtLeast(doc, o.Required("buyingCost"), 0);
    o.Finish();
    influencers.push_back(influencer);
  }
  r.Finish();
  return influencers;
}

// ---------------------------------------------------------------------------------------------
// catalogue.json

std::optional<std::string> ReadLibraryName(const Document& doc, const Value& v, std::string_view what,
                                           bool (*known)(std::string_view), std::span<const std::string_view> names) {
  // JSON null is a valid answer and gives nullopt, meaning no name. Any other string must satisfy
  // `known`. `names` only feeds the error message, so both arguments have to describe the same
  // list, as IsKnownVignette and kVignetteNames do.
  std::optional<std::string> name = json::ReadNullableString(doc, v);
  if (name && !known(*name)) {
    doc.Fail(v, "unknown " + std::string(what) + " " + json::Quote(*name) +
                    " (expected null or one of: " + KnownNames(names) + ")");
  }
  return name;
}

// Shared by the "music" key of an entry and the "overrideMusic" key of a milestone, so both accept
// the same clips and both accept null.
std::optional<std::string> ReadMusic(const Document& doc, const Value& v) {
  return ReadLibraryName(doc, v, "music clip", &IsKnownMusicClip, kMusicClipNames);
}

// The flag only widens the set of accepted milestone names: when true, None is allowed as well.
// ReadMilestone passes false, since a playable map must have a real milestone.
MapID ReadMapID(const Document& doc, const Value& v, bool allowNoMilestone) {
  ObjectReader o(doc, v);
  std::string id = ReadNonEmptyString(doc, o.Required("id"));
  const Value& milestoneV = o.Required("milestone");
  const MilestoneEnum milestone = allowNoMilestone
                                      ? json::ReadEnum(doc, milestoneV, "milestone", EnumNames<MilestoneEnum>())
                                      : json::ReadEnum(doc, milestoneV, "milestone", NamesWithout(MilestoneEnum::None));
  o.Finish();
  return MapID(std::move(id), milestone);
}

std::optional<SoluceTemplate> ReadSoluce(const Document& doc, const Value& v) {
  // Null means the map has no soluce. Otherwise the hint shops are read before the steps, because
  // each step names a hint shop by id and is checked against the ones already collected.
  if (v.isNull()) return std::nullopt;
  ObjectReader o(doc, v);
  SoluceTemplate soluce;
  const auto& hintShops = json::ReadArray(doc, o.Required("hintShops"));
  for (std::size_t i = 0; i < hintShops.size(); ++i) {
    ObjectReader h(doc, hintShops[i]);
    SoluceHintShop shop;
    const Value& idV = h.Required("id");
    shop.ID = json::ReadInt32(doc, idV);
    // Ids must be unique, or a step's shopHintID could mean two shops. The ids may otherwise be
    // any integers and need not be consecutive.
    for (std::size_t k = 0; k < i; ++k) {
      if (soluce.HintShops[k].ID == shop.ID) {
        doc.Fail(idV,
                 "hint shop id " + std::to_string(shop.ID) + " appears twice (also " + hintShops[k].pointer() + ")");
      }
    }
    shop.Position = ReadPoint(doc, h.Required("position"));
    h.Finish();
    soluce.HintShops.push_back(shop);
  }
  for (const Value& stepV : json::ReadArray(doc, o.Required("steps"))) {
    ObjectReader s(doc, stepV);
    SoluceShopStep step;
    const Value& idV = s.Required("shopHintID");
    step.ShopHintID = json::ReadInt32(doc, idV);
    // The lookup is by id and not by position in the array. With hint shops 10 and 20, a step may
    // name 20, but 1 is refused even though there is a second shop.
    const bool known = std::any_of(soluce.HintShops.begin(), soluce.HintShops.end(),
                                   [&](const SoluceHintShop& h) { return h.ID == step.ShopHintID; });
    if (!known) doc.Fail(idV, "no hint shop has the id " + std::to_string(step.ShopHintID));
    step.ShopType = json::ReadEnum(doc, s.Required("shopType"), "shop type", NamesWithout(ShopTypeEnum::None));
    step.ShopUpgradeLevel = ReadInt32AtLeast(doc, s.Required("shopUpgradeLevel"), 0);
    s.Finish();
    soluce.Steps.push_back(step);
  }
  o.Finish();
  return soluce;
}

std::shared_ptr<const MapConfigSO> ReadMilestone(const Document& doc, const Value& v) {
  // Reads one playable map, for the milestones of an entry as well as for a Map of the Moment. The
  // object is filled through a mutable pointer and returned as a pointer to const, so its later
  // holders cannot change it. Absent optional keys leave the defaults of MapConfigSO in place.
  ObjectReader o(doc, v);
  auto m = std::make_shared<MapConfigSO>();
  m->MapID = ReadMapID(doc, o.Required("mapID"), false);
  // Held to a plain file name because LoadCheckedMapScene joins a scene name to the maps
  // directory, and refuses one that is not plain.
  m->SceneName = ReadPlainFileName(doc, o.Required("sceneName"), "a scene name");
  if (const Value* x = o.Optional("overrideMusic")) m->OverrideMusic = ReadMusic(doc, *x);
  // At least one goal is required, each 0 or more. They are kept in file order.
  for (const Value& goal : ReadNonEmptyArray(doc, o.Required("dailyGoals"), "daily goal")) {
    m->DailyGoals.push_back(ReadInt64AtLeast(doc, goal, 0));
  }
  if (const Value* x = o.Optional("lastDailyGoalIsObjective")) m->_lastDailyGoalIsObjective = json::ReadBool(doc, *x);
  if (const Value* x = o.Optional("startingMoney")) m->StartingMoney = ReadInt64AtLeast(doc, *x, 0);
  if (const Value* x = o.Optional("startingNbFreeShop")) m->StartingNbFreeShop = ReadInt32AtLeast(doc, *x, 0);
  if (const Value* x = o.Optional("allowAwaitingAction")) m->AllowAwaitingAction = json::ReadBool(doc, *x);
  if (const Value* x = o.Optional("continuable")) m->Continuable = json::ReadBool(doc, *x);
  if (const Value* x = o.Optional("forceToAccept")) m->ForceToAccept = json::ReadBool(doc, *x);
  if (const Value* x = o.Optional("chainType")) {
    m->ChainType = json::ReadEnum(doc, *x, "chain type", EnumNames<MapChainingEnum>());
  }
  // Null is accepted and means no leaderboard. The empty string is refused, so whenever a name is
  // present it has some text.
  if (const Value* x = o.Optional("leaderboard")) {
    m->Leaderboard = json::ReadNullableString(doc, *x);
    if (m->Leaderboard && m->Leaderboard->empty()) doc.Fail(*x, "expected a leaderboard name or null, found \"\"");
  }
  if (const Value* x = o.Optional("achievement")) {
    m->Achievement = json::ReadEnum(doc, *x, "achievement", EnumNames<AchievementEnum>());
  }
  if (const Value* x = o.Optional("soluce")) m->Soluce = ReadSoluce(doc, *x);
  o.Finish();
  return m;
}

std::shared_ptr<const MapOfTheMomentConfigSO> ReadMapOfTheMoment(const Document& doc, const Value& v,
                                                                 const MapEntryConfigLibrarySO& library) {
  // The library must already hold its entries, since entryID is looked up in it. ReadCatalogue
  // therefore calls this only after its loop over the entries.
  ObjectReader o(doc, v);
  auto motm = std::make_shared<MapOfTheMomentConfigSO>();
  const Value& entryV = o.Required("entryID");
  motm->EntryID = json::ReadString(doc, entryV);
  if (library.GetMapEntry(motm->EntryID) == nullptr) {
    doc.Fail(entryV, "unknown map entry " + json::Quote(motm->EntryID));
  }
  if (const Value* x = o.Optional("calendarEventType")) {
    motm->CalendarEventType = json::ReadEnum(doc, *x, "calendar event type", EnumNames<CalendarSpecialEventTypeEnum>());
  }
  // A Map of the Moment is offered under an entry but may be a map of its own.
  motm->MapConfig = ReadMilestone(doc, o.Required("map"));
  o.Finish();
  return motm;
}

// The caller must have checked that month is 1 to 12, because it indexes the table as month - 1.
// Month 2 gives kDays[1], which is 29.
int32_t DaysInMonth(int32_t month) {
  // The calendar repeats every year, so February has its leap day.
  constexpr int32_t kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return kDays[month - 1];
}

MapEntryConfigLibrarySO ReadCatalogue(const Document& doc) {
  // All four top-level keys are fetched and the reader is finished before any content is read, so
  // a missing or unknown key at the top is reported first. The parts are then read in order of
  // dependence: the entries first, then the Map of the Moment and the calendar, which both refer
  // to entries by id.
  ObjectReader r(doc, doc.root());
  const Value& entriesV = r.Required("entries");
  const Value& motmV = r.Required("mapOfTheMoment");
  const Value& calendarV = r.Required("calendar");
  const Value& obsoleteV = r.Required("obsoleteMaps");
  r.Finish();

  MapEntryConfigLibrarySO library;
  // The loop adds exactly one entry per item, and only at its end. The library's index of an
  // earlier entry is therefore also its index in the JSON array, which the duplicate message uses
  // to find that item's pointer.
  const auto& entries = json::ReadArray(doc, entriesV);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    ObjectReader o(doc, entries[i]);
    auto entry = std::make_shared<MapEntryConfigSO>();
    const Value& idV = o.Required("id");
    entry->ID = ReadNonEmptyString(doc, idV);
    if (library.GetMapEntry(entry->ID) != nullptr) {
      doc.Fail(idV, "map entry id " + json::Quote(entry->ID) + " appears twice (also " +
                        entries[static_cast<std::size_t>(library.GetMapEntryIndex(entry->ID))].pointer() + ")");
    }
    // The title may be empty, unlike the id above. The vignette and music keys must be present but
    // may be null.
    entry->_title = json::ReadString(doc, o.Required("title"));
    entry->Vignette = ReadLibraryName(doc, o.Required("vignette"), "vignette", &IsKnownVignette, kVignetteNames);
    entry->Music = ReadMusic(doc, o.Required("music"));
    const auto& milestones = ReadNonEmptyArray(doc, o.Required("milestones"), "milestone");
    // The first milestone sets the map id, and later ones are compared with it, which is why that
    // test is skipped for k = 0. A milestone is stored only after it has passed the checks against
    // the earlier ones.
    for (std::size_t k = 0; k < milestones.size(); ++k) {
      auto m = ReadMilestone(doc, milestones[k]);
      // The result of find is used without a null test because ReadMilestone has just required
      // this key, along with the id and milestone inside it. Moving this line above that call
      // would lose the guarantee.
      const Value& mapIdV = *milestones[k].find("mapID");
      // The milestones of one entry are the milestones of one map: they share its id.
      if (k > 0 && m->MapID.IdText() != entry->MilestonedMaps.front()->MapID.IdText()) {
        doc.Fail(*mapIdV.find("id"), "map id " + json::Quote(m->MapID.IdText()) +
                                         " differs from the entry's first milestone (" +
                                         json::Quote(entry->MilestonedMaps.front()->MapID.IdText()) + ")");
      }
      // Two milestones of the same kind would be indistinguishable, as they already share the map
      // id. Entry position j matches milestones[j], so the message can name the earlier one.
      for (std::size_t j = 0; j < k; ++j) {
        if (entry->MilestonedMaps[j]->MapID.Milestone == m->MapID.Milestone) {
          doc.Fail(*mapIdV.find("milestone"), "milestone " + std::string(EnumName(m->MapID.Milestone)) +
                                                  " appears twice in this entry (also " + milestones[j].pointer() +
                                                  ")");
        }
      }
      entry->MilestonedMaps.push_back(std::move(m));
    }
    o.Finish();
    library._mapEntryConfigs.push_back(std::move(entry));
  }

  // Null means there is no current Map of the Moment, and the field is left at its default.
  if (!motmV.isNull()) library.MapOfTheMoment = ReadMapOfTheMoment(doc, motmV, library);

  const auto& calendar = json::ReadArray(doc, calendarV);
  for (std::size_t i = 0; i < calendar.size(); ++i) {
    ObjectReader o(doc, calendar[i]);
    MotMCalendarItem item;
    const Value& monthV = o.Required("month");
    item._month = json::ReadInt32(doc, monthV);
    // The month is checked before the day because DaysInMonth uses it as an index. Month 2 with
    // day 29 passes, month 2 with day 30 is refused, and month 4 with day 31 is refused.
    if (item._month < 1 || item._month > 12) {
      doc.Fail(monthV, "expected a month from 1 to 12, found " + std::to_string(item._month));
    }
    const Value& dayV = o.Required("day");
    item._day = json::ReadInt32(doc, dayV);
    if (item._day < 1 || item._day > DaysInMonth(item._month)) {
      doc.Fail(dayV, "month " + std::to_string(item._month) + " has no day " + std::to_string(item._day));
    }
    // At most one item may fall on a given month and day. The error is placed on the whole item
    // because the clash lies in the pair, not in either number alone.
    for (std::size_t k = 0; k < library.MotMCalendar.size(); ++k) {
      const MotMCalendarItem& other = library.MotMCalendar[k];
      if (other._month == item._month && other._day == item._day) {
        doc.Fail(calendar[i], "a second calendar item on month " + std::to_string(item._month) + ", day " +
                                  std::to_string(item._day) + " (also " + calendar[k].pointer() + ")");
      }
    }
    // Unlike the top-level key of the same name, null is not treated as absence here: a calendar
    // item has to carry a map.
    item._MotMConfigSO = ReadMapOfTheMoment(doc, o.Required("mapOfTheMoment"), library);
    o.Finish();
    library.MotMCalendar.push_back(std::move(item));
  }

  for (const Value& obsoleteItem : json::ReadArray(doc, obsoleteV)) {
    // Only the identity of a removed map is kept.
    ObjectReader o(doc, obsoleteItem);
    auto m = std::make_shared<MapConfigSO>();
    std::string id = ReadNonEmptyString(doc, o.Required("id"));
    // Here None is an accepted milestone, unlike in ReadMapID when it is called for a playable
    // map.
    const MilestoneEnum milestone =
        json::ReadEnum(doc, o.Required("milestone"), "milestone", EnumNames<MilestoneEnum>());
    o.Finish();
    m->MapID = MapID(std::move(id), milestone);
    library._obsoleteMapConfigs.push_back(std::move(m));
  }
  return library;
}

// ---------------------------------------------------------------------------------------------
// Map scenes

// Reads an index into a list of `count` elements called `many`.
int32_t ReadIndex(const Document& doc, const Value& v, std::size_t count, std::string_view one, std::string_view many) {
  // With 3 entry points the accepted indices are 0 to 2, and 3 fails with "entry point index 3 is
  // out of range (the scene has 3 entry points)". The sign is tested before the cast, since a
  // negative number turned into size_t would become a huge one. An empty list accepts no index.
  const int32_t index = json::ReadInt32(doc, v);
  if (index < 0 || static_cast<std::size_t>(index) >= count) {
    doc.Fail(v, std::string(one) + " index " + std::to_string(index) + " is out of range (the scene has " +
                    Count(count, one, many) + ")");
  }
  return index;
}

// `seen` must hold the records read from items 0 to i - 1, in the same order, so this is called
// before the new record is added. T can be any record with an `id` member, which lets shop and
// influencer locations share the check.
template <class T>
void CheckUniqueId(const Document& doc, const std::vector<T>& seen, const std::vector<Value>& items, std::size_t i,
                   const Value& idV, int32_t id, std::string_view what) {
  for (std::size_t k = 0; k < i; ++k) {
    if (seen[k].id == id) {
      doc.Fail(idV,
               std::string(what) + " id " + std::to_string(id) + " appears twice (also " + items[k].pointer() + ")");
    }
  }
}

// A link's distance lies on its segment.
float ReadLinkDistance(const Document& doc, const Value& v, float segmentLength, int32_t segmentIndex) {
  // The limit is the segment's length plus kSceneLayoutTolerance, which leaves room for rounding
  // in stored values. The distance is returned as authored, without being clamped to the length.
  const float distance = ReadFloatAtLeast(doc, v, 0.0f);
  if (distance > segmentLength + kSceneLayoutTolerance) {
    doc.Fail(v, "distance " + NumberText(v) + " is past the end of segment " + std::to_string(segmentIndex) +
                    " (length " + Num(segmentLength) + ")");
  }
  return distance;
}

PathData ReadPath(const Document& doc, const Value& v, SceneLayout layout, const MapSceneData& scene) {
  // Reads the points, computes the length and direction of each segment, and then either uses
  // these results or checks the stored ones against them, depending on `layout`. The scene must
  // already contain its entry points and influencer locations, because the links are checked
  // against those lists.
  ObjectReader o(doc, v);
  PathData path;
  const Value& positionsV = o.Required("positions");
  const auto& points = json::ReadArray(doc, positionsV);
  for (const Value& p : points) path.positions.push_back(ReadPoint(doc, p));
  // This has to come before the subtraction below: with no points, size() - 1 would wrap round to
  // a huge unsigned number. Four points give three segments.
  if (points.size() < 2) {
    doc.Fail(positionsV, "a path needs at least 2 points, found " + std::to_string(points.size()));
  }
  const std::size_t segments = points.size() - 1;
  std::vector<float> lengths;
  std::vector<Vec2> units;
  for (std::size_t i = 0; i < segments; ++i) {
    const float length = SegmentLengthOf(path.positions[i], path.positions[i + 1]);
    // Two equal neighbouring points are refused before UnitVectorOf is called, since it divides by
    // this length.
    if (!(length > 0.0f)) {
      doc.Fail(points[i + 1], "point " + std::to_string(i + 1) + " is on point " + std::to_string(i) + ": segment " +
                                  std::to_string(i) + " has no length");
    }
    lengths.push_back(length);
    units.push_back(UnitVectorOf(path.positions[i], path.positions[i + 1]));
  }

  if (layout == SceneLayout::Ignored) {
    // The results are dropped on purpose. Asking for the keys makes them known to the reader, so
    // Finish accepts a file that still contains them, whatever they hold. The links stay empty in
    // this mode, and the lengths and vectors come from the points.
    for (std::string_view key : {"segmentLengths", "unitVectors", "entryPointLinks", "influencerLinks"}) {
      o.Optional(key);
    }
    path.segmentLengths = std::move(lengths);
    path.unitVectors = std::move(units);
    o.Finish();
    return path;
  }

  // Completes the length messages of both arrays. For three points and a single stored length it
  // reads "expected 2 lengths (one per segment of 3 points), found 1 item".
  const std::string perSegment = " (one per segment of " + Count(points.size(), "point", "points") + ")";
  const Value& lengthsV = o.Required("segmentLengths");
  const auto& lengthItems = ReadArrayOf(doc, lengthsV, segments, Count(segments, "length", "lengths") + perSegment);
  for (std::size_t i = 0; i < segments; ++i) {
    const float stored = json::ReadFloat(doc, lengthItems[i]);
    // The stored number must agree with the one computed from the points, within the tolerance.
    // Once accepted, the stored number is the one kept. For points [0, 0] and [4, 0], a stored
    // length of 4 agrees and one of 5 is refused, unless the tolerance were as large as 1.
    if (!(std::fabs(stored - lengths[i]) <= kSceneLayoutTolerance)) {
      doc.Fail(lengthItems[i],
               "stored length " + NumberText(lengthItems[i]) + " disagrees with the points (" + Num(lengths[i]) + ")");
    }
    path.segmentLengths.push_back(stored);
  }
  const Value& unitsV = o.Required("unitVectors");
  const auto& unitItems =
      ReadArrayOf(doc, unitsV, segments, Count(segments, "unit vector", "unit vectors") + perSegment);
  for (std::size_t i = 0; i < segments; ++i) {
    const Vec2 stored = ReadVec2(doc, unitItems[i]);
    // Each component is compared separately, and both must be within the tolerance. A vector
    // stored in the opposite direction, such as [-1, 0] in place of [1, 0], therefore fails even
    // though its length is right.
    if (!(std::fabs(stored.x - units[i].x) <= kSceneLayoutTolerance &&
          std::fabs(stored.y - units[i].y) <= kSceneLayoutTolerance)) {
      doc.Fail(unitItems[i], "stored vector [" + Num(stored.x) + ", " + Num(stored.y) +
                                 "] disagrees with the points ([" + Num(units[i].x) + ", " + Num(units[i].y) + "])");
    }
    path.unitVectors.push_back(stored);
  }

  for (const Value& linkV : json::ReadArray(doc, o.Required("entryPointLinks"))) {
    ObjectReader l(doc, linkV);
    EntryPointLinkData link;
    // Links refer to entry points by position in the scene's list. Reordering entryPoints in a
    // file changes what the links mean.
    link.entryPoint = ReadIndex(doc, l.Required("entryPoint"), scene.entryPoints.size(), "entry point", "entry points");
    link.segmentIndex = ReadIndex(doc, l.Required("segmentIndex"), segments, "segment", "segments");
    // segmentIndex has been range checked just above, so it can index segmentLengths here. Reading
    // the distance first would leave no length to check it against.
    link.distance =
        ReadLinkDistance(doc, l.Required("distance"), path.segmentLengths[static_cast<std::size_t>(link.segmentIndex)],
                         link.segmentIndex);
    if (const Value* x = l.Optional("projectVertically")) link.projectVertically = json::ReadBool(doc, *x);
    l.Finish();
    path.entryPointLinks.push_back(link);
  }
  for (const Value& linkV : json::ReadArray(doc, o.Required("influencerLinks"))) {
    ObjectReader l(doc, linkV);
    InfluencerLinkData link;
    // Same checks as for an entry point link, against the influencer locations, but without the
    // projectVertically option.
    link.influencerLocation = ReadIndex(doc, l.Required("influencerLocation"), scene.influencerLocations.size(),
                                        "influencer location", "influencer locations");
    link.segmentIndex = ReadIndex(doc, l.Required("segmentIndex"), segments, "segment", "segments");
    link.distance =
        ReadLinkDistance(doc, l.Required("distance"), path.segmentLengths[static_cast<std::size_t>(link.segmentIndex)],
                         link.segmentIndex);
    l.Finish();
    path.influencerLinks.push_back(link);
  }
  o.Finish();
  return path;
}

DailyEmissionConfig ReadDailyEmission(const Document& doc, const Value& v) {
  // One day's record for an emitter. The interval and the walker speed must be above 0, while a
  // delay of 0 and a day with 0 walkers are accepted. walkerDebtCapacity is the one field that may
  // go below zero, and only down to -1.
  ObjectReader o(doc, v);
  DailyEmissionConfig c;
  c.Delay = ReadFloatAtLeast(doc, o.Required("delay"), 0.0f);
  c.NbWalkers = ReadInt32AtLeast(doc, o.Required("nbWalkers"), 0);
  c.Interval = ReadPositiveFloat(doc, o.Required("interval"));
  c.WalkerMoney = ReadInt32AtLeast(doc, o.Required("walkerMoney"), 0);
  c.WalkerDebtCapacity = ReadInt32AtLeast(doc, o.Required("walkerDebtCapacity"), -1);
  c.WalkerSpeed = ReadPositiveFloat(doc, o.Required("walkerSpeed"));
  o.Finish();
  return c;
}

std::shared_ptr<const Value> ReadPresentation(const Document& doc, const Value* v, bool nullable) {
  // A null `v` means the key was absent. JSON null counts as absence only if `nullable` is set;
  // otherwise it falls through to the object check and is refused.
  if (v == nullptr || (nullable && v->isNull())) return nullptr;
  if (!v->isObject()) {
    // The reader's own message: "expected an object, found ...".
    ObjectReader check(doc, *v);
  }
  // Makes a copy, because the Document is a temporary in LoadMapScene and is gone once the scene
  // has been returned. The content is kept as raw JSON and is not checked beyond being an object.
  return std::make_shared<const Value>(*v);
}

// A separate table keeps the accepted spellings to these four letters, so Unknown cannot be
// written in a file.
constexpr std::pair<std::string_view, EmitterTypeEnum> kEmitterTypes[] = {
    {"A", EmitterTypeEnum::A}, {"B", EmitterTypeEnum::B}, {"C", EmitterTypeEnum::C}, {"D", EmitterTypeEnum::D}};

}  // namespace

float SegmentLengthOf(Vec2 a, Vec2 b) { return Length(b - a); }

// The points must differ, or this divides by zero. ReadPath makes sure of that with its length
// check before calling.
Vec2 UnitVectorOf(Vec2 a, Vec2 b) {
  const Vec2 d = b - a;
  const float length = Length(d);
  return {d.x / length, d.y / length};
}

// Refuses empty names, the two directory names, anything with a slash or backslash, and control
// characters. "map_000" passes and "maps/map_000" does not. Dots inside a name are fine.
bool IsPlainFileName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  return std::none_of(name.begin(), name.end(), [](char c) {
    // Without the cast, bytes from 0x80 up are negative where char is signed and would count as
    // below 0x20. With it, names with non-ASCII letters in UTF-8 are accepted.
    const auto u = static_cast<unsigned char>(c);
    return c == '/' || c == '\\' || u < 0x20 || u == 0x7f;
  });
}

// The lists are read in order of dependence: shop locations, then the entry points that index
// them, then influencer locations, then paths that link to both, then emitters that index paths.
// Each index is checked against the finished list it points into, so these blocks cannot be
// reordered freely.
MapSceneData ReadMapScene(const Document& doc, SceneLayout layout) {
  ObjectReader r(doc, doc.root());
  MapSceneData scene;

  const Value& sceneV = r.Required("scene");
  scene.scene = json::ReadString(doc, sceneV);
  // The stem is the last path component without its extension, so "maps/map_003.json" expects the
  // scene to be "map_003". A file that is copied or renamed without editing its scene field is
  // caught here.
  const std::string stem = std::filesystem::path(doc.name()).stem().string();
  if (scene.scene != stem) {
    doc.Fail(sceneV, "scene " + json::Quote(scene.scene) + " does not match the file name (expected " +
                         json::Quote(stem) + ")");
  }

  // Both the object and each key inside it are optional, and whatever is absent keeps the default
  // from MapSceneData.
  if (const Value* poolV = r.Optional("walkerPool")) {
    ObjectReader o(doc, *poolV);
    if (const Value* x = o.Optional("pooledAmount")) scene.pooledAmount = ReadInt32AtLeast(doc, *x, 0);
    if (const Value* x = o.Optional("willGrow")) scene.willGrow = json::ReadBool(doc, *x);
    o.Finish();
  }

  const auto& shops = json::ReadArray(doc, r.Required("shopLocations"));
  for (std::size_t i = 0; i < shops.size(); ++i) {
    ObjectReader o(doc, shops[i]);
    ShopLocationData shop;
    const Value& idV = o.Required("id");
    shop.id = json::ReadInt32(doc, idV);
    CheckUniqueId(doc, scene.shopLocations, shops, i, idV, shop.id, "shop location");
    shop.position = ReadPoint(doc, o.Required("position"));
    o.Finish();
    scene.shopLocations.push_back(shop);
  }

  for (const Value& v : json::ReadArray(doc, r.Required("entryPoints"))) {
    ObjectReader o(doc, v);
    EntryPointData entry;
    // This is a position in shopLocations and not a shop's id. With shops of ids 10 and 20, the
    // index 1 selects the shop with id 20, and writing 20 is refused as out of range.
    entry.shopLocation =
        ReadIndex(doc, o.Required("shopLocation"), scene.shopLocations.size(), "shop location", "shop locations");
    entry.position = ReadPoint(doc, o.Required("position"));
    o.Finish();
    scene.entryPoints.push_back(entry);
  }

  const auto& influencers = json::ReadArray(doc, r.Required("influencerLocations"));
  for (std::size_t i = 0; i < influencers.size(); ++i) {
    ObjectReader o(doc, influencers[i]);
    InfluencerLocationData influencer;
    const Value& idV = o.Required("id");
    influencer.id = json::ReadInt32(doc, idV);
    CheckUniqueId(doc, scene.influencerLocations, influencers, i, idV, influencer.id, "influencer location");
    influencer.position = ReadPoint(doc, o.Required("position"));
    const Value& radiusV = o.Required("radius");
    influencer.radius = ReadPositiveFloat(doc, radiusV);
    // The radius gets the same upper limit as the coordinates, to keep sums and products with them
    // finite.
    if (influencer.radius > kMaxCoordinate)
      doc.Fail(radiusV, "radius " + NumberText(radiusV) + " is out of range (at most 1e6)");
    o.Finish();
    scene.influencerLocations.push_back(influencer);
  }

  for (const Value& v : json::ReadArray(doc, r.Required("paths")))
    scene.paths.push_back(ReadPath(doc, v, layout, scene));

  for (const Value& v : json::ReadArray(doc, r.Required("emitters"))) {
    ObjectReader o(doc, v);
    EmitterData emitter;
    emitter.type = json::ReadEnum(doc, o.Required("type"), "emitter type", kEmitterTypes);
    emitter.path = ReadIndex(doc, o.Required("path"), scene.paths.size(), "path", "paths");
    // Any number of records is accepted at this point, even none, because the scene file does not
    // say how long it is played. CheckSceneAgainstCatalogue compares the count with the
    // milestones.
    for (const Value& day : json::ReadArray(doc, o.Required("dailyEmissions"))) {
      emitter.dailyEmissions.push_back(ReadDailyEmission(doc, day));
    }
    o.Finish();
    scene.emitters.push_back(std::move(emitter));
  }

  // Of these five optional blocks, only the tutorial may be written as null; for the others the
  // key is either left out or holds an object.
  scene.view = ReadPresentation(doc, r.Optional("view"), false);
  scene.decor = ReadPresentation(doc, r.Optional("decor"), false);
  scene.tutorial = ReadPresentation(doc, r.Optional("tutorial"), true);
  scene.weather = ReadPresentation(doc, r.Optional("weather"), false);
  scene.specials = ReadPresentation(doc, r.Optional("specials"), false);
  r.Finish();
  return scene;
}

// The temporary Document lives until the reader returns, so the readers may use references into it
// while they work, but their results must not keep any. The other Load functions below follow the
// same pattern.
SettingsSO LoadSettings(const std::filesystem::path& file) { return ReadSettings(Document::Load(file)); }

std::vector<ShopConfig> LoadShopTemplate(const std::filesystem::path& file) {
  return ReadShopTemplate(Document::Load(file));
}

std::vector<InfluencerConfig> LoadInfluencerTemplate(const std::filesystem::path& file) {
  return ReadInfluencerTemplate(Document::Load(file));
}

MapEntryConfigLibrarySO LoadCatalogue(const std::filesystem::path& file) { return ReadCatalogue(Document::Load(file)); }

MapSceneData LoadMapScene(const std::filesystem::path& file) { return ReadMapScene(Document::Load(file)); }

// Reads a scene from memory. `name` stands in for the file path, so its stem must still match the
// scene field for ReadMapScene to accept the text.
MapSceneData LoadMapSceneFromText(const std::string& name, std::string_view text) {
  return ReadMapScene(Document::FromText(name, text));
}

// Reports problems as texts instead of throwing, so a caller can see all of them at once. An empty
// result means either that every emitter has enough days or that no milestone in the catalogue
// uses the scene.
std::vector<std::string> CheckSceneAgainstCatalogue(const MapSceneData& scene, const std::string& sceneFileName,
                                                    const MapEntryConfigLibrarySO& catalogue) {
  // The longest milestone played on this scene decides how many days every emitter must cover.
  const MapConfigSO* longest = nullptr;
  for (const MapConfigSO* m : catalogue.AllMilestones()) {
    // The comparison is strict, so among milestones of equal length the first one found is kept
    // and named in the messages.
    if (m->SceneName == scene.scene && (longest == nullptr || m->TotalDaysGoal() > longest->TotalDaysGoal())) {
      longest = m;
    }
  }
  std::vector<std::string> problems;
  if (longest == nullptr) return problems;
  const auto days = static_cast<std::size_t>(longest->TotalDaysGoal());
  for (std::size_t i = 0; i < scene.emitters.size(); ++i) {
    const std::size_t records = scene.emitters[i].dailyEmissions.size();
    // Only too few records is a problem; extra ones are accepted. If the longest milestone plays 5
    // days, an emitter with 3 records is reported, while those with 5 or 8 are not.
    if (records < days) {
      // The JSON pointer is put together by hand because only the parsed scene is available here,
      // not the Document. It relies on emitters having kept their file order.
      problems.push_back(sceneFileName + ": /emitters/" + std::to_string(i) +
                         "/dailyEmissions: " + Count(records, "daily record", "daily records") + ", but milestone " +
                         longest->MapID.ToString() + " plays " + Count(days, "day", "days"));
    }
  }
  return problems;
}

GameConfig LoadGameConfig(const std::filesystem::path& assetsDir) {
  // Reads the four shared files one after another. An error in any of them leaves by exception, so
  // a caller never receives a partly filled config. Map scenes are not read here but on request,
  // by LoadCheckedMapScene, which needs the assetsDir stored here.
  GameConfig config;
  config.assetsDir = assetsDir;
  config.settings = LoadSettings(assetsDir / "settings.json");
  config.shopConfigs = LoadShopTemplate(assetsDir / "templates" / "shop.json");
  config.influencerConfigs = LoadInfluencerTemplate(assetsDir / "templates" / "influencer.json");
  config.catalogue = LoadCatalogue(assetsDir / "catalogue.json");
  return config;
}

MapSceneData LoadCheckedMapScene(const GameConfig& config, const std::string& sceneName) {
  const std::filesystem::path maps = config.assetsDir / "maps";
  // Tested before the path is built, because a name with separators or ".." could lead out of the
  // maps directory.
  if (!IsPlainFileName(sceneName)) {
    throw DataError(maps.string() + ": scene name " + json::Quote(sceneName) + " is not a plain file name");
  }
  const std::filesystem::path file = maps / (sceneName + ".json");
  MapSceneData scene = LoadMapScene(file);
  const std::vector<std::string> problems = CheckSceneAgainstCatalogue(scene, file.string(), config.catalogue);
  // Only the first problem goes into the exception. Calling CheckSceneAgainstCatalogue directly
  // gives the full list.
  if (!problems.empty()) throw DataError(problems.front());
  return scene;
}

}  // namespace qm
